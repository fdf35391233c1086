// What the acceptance tests of the branch transfer share: a branch of site 3 and its head office
// as `vab --create-data` makes them, the branch's invoices, lines and partners, the copy lines
// the transfer writes, "Adat összemásolás" driven through its dialog, and a table read back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "program/finance_desk_test.h"
#include "program/form_driver.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"

namespace vab::testing {

class BranchDeskTest : public FinanceDeskTest {
 protected:
  // The head office's data directory (site 1) in `office_` and the branch's (site 3) in `dir_`,
  // neither opened.
  void newBranchAndOffice(const std::string& officeName) {
    office_ = freshDir(officeName);
    ASSERT_EQ(runVab({"--create-data", office_.string(), "--firm", "Demo Kft.", "--site", "1"}), 0);
    ASSERT_EQ(runVab({"--create-data", dir_.string(), "--firm", "Demo Kft.", "--site", "3"}), 0);
  }

  // The open branch's partners 31 and 32, invoices S0301 and S0302 with their lines (the second
  // line of the first deleted: it travels with its mark), and "FELADCEL.TXT" naming the head
  // office's directory.
  void seedBranch() {
    seedFields("partner", {{{"PSZAM", rt::Value(31)}, {"PNEV", rt::Value("Fiók Vevő Kft")}},
                           {{"PSZAM", rt::Value(32)}, {"PNEV", rt::Value("Második Bt")}}});
    seedFields("szlafej", {invoice("S0301", 31), invoice("S0302", 32)});
    seedFields("szlatet", {line("S0301", 1), line("S0301", 2), line("S0302", 1)});
    const rt::Value lines = rt::publics::get("szlatet");
    ASSERT_TRUE(DBSELECT(lines, rt::Value(true)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1))
      if (w->fieldGet("TETSZ").numberOr(0) == 2) w->deleteRecord();
    DB_IO(lines, DBIO_COMMIT);
    DB_IO(lines, DBIO_CLOSE);
    table::workAreas().closeAll();
    std::ofstream(dir_ / "FELADCEL.TXT", std::ios::binary) << office_.string() << "/\r\n";
  }
  static FieldValues invoice(const char* no, int customer) {
    return {{"SZAMLSZAM", rt::Value(no)}, {"SZAMLDAT", rt::Value(rt::Date::fromYmd(2026, 3, 2))},
            {"VEVOKOD", rt::Value(customer)}, {"KTELEPKOD", rt::Value(3)}};
  }
  static FieldValues line(const char* no, int item) {
    return {{"SZAMLSZM", rt::Value(no)}, {"TETSZ", rt::Value(item)}, {"ELMENNY", rt::Value::number(1, 2)}};
  }

  // The station works as site `n`.
  static void site(int n) {
    rt::publics::set("nIllKulcs", rt::Value(9));
    rt::publics::set("nTphKod", rt::Value(n));
    rt::publics::set("TelepSzam", rt::Value(n));
  }

  // The copy window's lines kept in `written_` as the window writer puts them there; the
  // clerk's Esc, as the keyboard gives it, while the line `escWhile_` is written.
  void recordCopyLines() {
    const rt::FunctionInfo* writer = rt::findFunction("ABLAKIR");
    ASSERT_TRUE(writer);
    standIn("ABLAKIR", [this, fn = writer->fn](rt::Args a) {
      written_.push_back(a[3].stringOr(""));
      const rt::Value shown = fn(a);
      if (!escWhile_.empty() && written_.back() == escWhile_) gui::postKey(rt::currentTask(), gui::key::Esc);
      return shown;
    });
  }

  // "Adat összemásolás" from the menu: branch and source typed into its dialog; the texts of
  // the boxes it shows on the way, each left with Esc.
  std::vector<std::string> importFromMenu(const std::string& branch, const std::string& source) {
    std::vector<std::string> said;
    FunctionThreadRef t = desk_.fromMenu("Adat összemásolás");
    if (!t) {
      ADD_FAILURE() << "no thread";
      return said;
    }
    auto form = top(t, "Adat összemásolás");
    if (!form) {
      ADD_FAILURE() << onTop(t);
      return said;
    }
    for (const std::string& text : {branch, source}) {
      std::shared_ptr<entry::TdcXget> e;
      if (!gui::test::pumpUntil([&] { return (e = focused(*form)) && gui::test::readsInput(*t->task()); }, 30000)) {
        ADD_FAILURE() << onTop(t);
        return said;
      }
      gui::test::sendKeys(e, text);
      gui::test::sendKey(e, text == source ? gui::key::PgDn : gui::key::Enter);  // PgDn accepts the dialog
    }
    return boxesUntilTheEnd(t, form);
  }

  // The texts of the boxes a running import shows, each left with Esc, until it ends.
  std::vector<std::string> boxesUntilTheEnd(const FunctionThreadRef& t, const std::shared_ptr<gui::Window>& form) {
    std::vector<std::string> said;
    for (int i = 0; i < 4 && t->running(); ++i) {
      std::shared_ptr<gui::Window> box;
      gui::test::pumpUntil([&] {
        box = t->running() && t->task() ? gui::Window::topWindowOf(*t->task()) : nullptr;
        return !t->running() || (box && box != form && gui::test::readsInput(*t->task()));
      }, 60000);
      if (!t->running() || !box) break;
      said.push_back(allTexts(*box));
      gui::test::sendKey(*t, gui::key::Esc);
      gui::test::pumpUntil([&] { return !t->running() || gui::Window::topWindowOf(*t->task()) != box; }, 20000);
    }
    EXPECT_TRUE(gui::test::waitThreadEnd(*t, 60000)) << onTop(t);
    table::workAreas().closeAll();
    return said;
  }

  // Every record of a table file: the field's value trimmed, "*" before a deleted one.
  static std::vector<std::string> records(const std::filesystem::path& file, const char* field) {
    std::vector<std::string> out;
    table::OpenSpec spec;
    spec.file = file.string();
    spec.alias = "PEEK";
    spec.readOnly = true;
    const int n = table::workAreas().use(spec, 0);
    table::WorkArea* w = table::workAreas().area(n);
    for (uint32_t r = 1; w && r <= w->lastRec(); ++r) {
      w->goTo(r);
      const rt::Value v = w->fieldGet(field);
      const std::string text = v.isString() ? std::string(rt::alltrim(v.asString())) : rt::fixedText(v.numberOr(0), 0);
      out.push_back((w->deleted() ? "*" : "") + text);
    }
    table::workAreas().close(n);
    return out;
  }

  std::filesystem::path office_;
  std::vector<std::string> written_;
  std::string escWhile_;  // the copy line during which Esc is pressed
};

}  // namespace vab::testing
