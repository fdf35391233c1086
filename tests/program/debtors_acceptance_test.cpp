// The debtor list as the clerk meets it, over a data directory made by `vab --create-data` on
// Friday 15 March 2024 with the finance part present ("PENZUGY.TXT"): overdue invoices of three
// payers, two of them namesakes ("Kovács", codes 7 and 8), one invoice not yet due and one paid.
// From the menu row the empty form is accepted and "Csak a lejárt…" answered yes: the list
// "Tartozó cégek listája, fizetési felszólítások" shows the payers' invoices with days late, due
// date, number and state. F5 on payer 7's first row hands the notice printing (a stand-in that
// marks the invoices it covers, as the correspondence printing does) the work table's row: both
// of its invoices show notice 1 of today, the namesake's stays unmarked. A day later F6 gives the
// second notice, F9 takes one back; Esc leaves no work table behind.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/gui/browse.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "program/desk_test.h"
#include "program/finance_desk_test.h"
#include "program/form_driver.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Value;
using testing::allTexts;
using testing::FunctionThreadRef;
using testing::onTop;
using testing::top;

class DadosDebtorsAcceptance : public testing::FinanceDeskTest {
 protected:
  void SetUp() override {
    begin("vab-accept-debtors", 2024, 3, 15);
    ASSERT_NO_FATAL_FAILURE(newFinanceFirm());
    testing::seedFields("partner", {{{"PSZAM", Value(5)}, {"PNEV", Value("Alfa Kft.")}, {"PRNEV", Value("Alfa")}, {"PORSZ", Value("H")}},
                                    {{"PSZAM", Value(7)}, {"PNEV", Value("Kovács Bt.")}, {"PRNEV", Value("Kovács")}, {"PORSZ", Value("H")}},
                                    {{"PSZAM", Value(8)}, {"PNEV", Value("Kovács Kft.")}, {"PRNEV", Value("Kovács")}, {"PORSZ", Value("H")}}});
    invoice("A-1", 5, rt::Date::fromYmd(2024, 2, 15));
    invoice("K7-1", 7, rt::Date::fromYmd(2024, 3, 1));
    invoice("K7-2", 7, rt::Date::fromYmd(2024, 3, 10));
    invoice("K8-1", 8, rt::Date::fromYmd(2024, 2, 20));
    invoice("K7-9", 7, rt::Date::fromYmd(2024, 3, 20));
    invoice("PAID", 7, rt::Date::fromYmd(2024, 2, 1), 6);
    table::workAreas().closeAll();
    rt::publics::set("nIllKulcs", Value(9));
    rt::publics::set("TelepSzam", Value(1));
    // The notice printing: the invoices of the rows from the given one on that share its sort
    // key get the mark of the level, under the record lock, as the correspondence printing marks them.
    standIn("FIZFEL", [this](rt::Args a) {
      levels.push_back(a[4].stringOr(""));
      table::WorkArea* h = table::workAreas().currentArea();
      table::WorkArea* w = table::workAreas().area(static_cast<int>(a[1].numberOr(0)));
      const uint32_t back = w->recNo(), hb = h->recNo();
      w->goTo(static_cast<uint32_t>(a[2].numberOr(0)));
      const std::string key = w->fieldGet(2).stringOr("");
      const rt::Date today = rt::clock::today();
      for (; !w->eof() && w->fieldGet(2).stringOr("") == key; w->skip(1)) {
        h->goTo(static_cast<uint32_t>(w->fieldGet(1).numberOr(0)));
        const rt::Date base = h->fieldGet(3).asDate();
        const std::string old = rt::padr(h->fieldGet(8).stringOr(""), 5);
        DB_IO(rt::publics::get("szlafej"), DBIO_RLOCK);
        h->fieldPut(8, Value(old + rt::padl(rt::fixedText(static_cast<double>(today.julian() - base.julian()), 0), 6) + a[4].stringOr("1")));
        DB_IO(rt::publics::get("szlafej"), DBIO_COMMIT);
        DB_IO(rt::publics::get("szlafej"), DBIO_UNLOCK);
      }
      w->goTo(back);
      h->goTo(hb);
      return Value();
    });
    desk_.open();
  }

  void invoice(const char* number, int payer, rt::Date due, int state = 2) {
    testing::seedFields("szlafej", {{{"SZAMLSZAM", Value(number)}, {"SZALLDAT", Value(due - 8)}, {"SZAMLDAT", Value(due - 8)},
                                     {"FIZHAT", Value(due)}, {"VEVOKOD", Value(payer, 0)}, {"FIZETOKOD", Value(payer, 0)},
                                     {"FIZETMOD", Value("AT")}, {"SZOSSZEG", Value::number(1000, 2)}, {"LKESZ", Value(state)}}});
  }

  std::vector<std::string> workFilesLeft() {
    std::vector<std::string> left;
    for (const fs::path& d : {dir_, dir_ / "WORK"}) {
      if (!fs::exists(d)) continue;
      for (const auto& e : fs::directory_iterator(d)) {
        const std::string n = rt::upper(e.path().filename().string());
        if (n.starts_with("WD") && n.ends_with(".DBF")) left.push_back(e.path().filename().string());
      }
    }
    return left;
  }

  static void press(const FunctionThreadRef& t, int code) {
    gui::test::sendKey(*t, code);
    gui::test::waitReading(*t, 20000);
  }

  // The menu row, the empty form accepted, the questions answered: the list on top and its rows
  // (name, previous notice, notice number, days late, due date, number); keys pressed on the
  // row of `onRow` (its invoice number) after the first look, then the rows again.
  void runList(std::vector<std::string>& before, std::vector<std::string>& after, const std::string& onRow, const std::vector<int>& keys) {
    FunctionThreadRef t = desk_.fromMenu("Tartozó cégek listája");
    ASSERT_TRUE(t);
    [&] {
      auto form = top(t, "Tartozó cégek listája");
      ASSERT_TRUE(form) << onTop(t);
      gui::test::sendKey(*t, key::PgDn);
      answer(t, form, "Csak a lejárt határidejű", "I");
      answer(t, form, "A jóváíró számlákat is listázza", "N");
      answer(t, form, "banki tételeket is kér", "N");
      std::shared_ptr<gui::Window> list;
      ASSERT_TRUE(gui::test::pumpUntil([&] {
        list = gui::Window::topWindowOf(*t->task());
        if (list && gui::test::readsInput(*t->task()) && list->title().find("Számlák köre") != std::string::npos) {
          gui::test::sendKey(*t, key::Enter);
          return false;
        }
        return list && list->title().find("fizetési felszólítások") != std::string::npos && gui::test::readsInput(*t->task());
      }, 30000)) << onTop(t);
      title = list->title();
      auto grid = testing::gridOf(*list);
      ASSERT_TRUE(grid) << allTexts(*list);
      const auto cells = [&] {
        std::vector<std::string> out;
        gui::Browse& b = grid->browse();
        for (int r = 1; r <= b.filledRows(); ++r) {
          std::string row;
          for (int c : {1, 5, 6, 7, 8, 9}) row += (c > 1 ? "|" : "") + std::string(rt::alltrim(b.cellText(r, c)));
          out.push_back(row);
        }
        return out;
      };
      before = cells();
      if (!onRow.empty()) {
        gui::Browse& b = grid->browse();
        for (int i = 0; i < 5 && std::string(rt::alltrim(b.cellText(b.rowPos(), 9))) != onRow; ++i) press(t, key::Down);
        ASSERT_EQ(std::string(rt::alltrim(b.cellText(b.rowPos(), 9))), onRow);
        for (int k : keys) press(t, k);
        gui::test::pumpUntil([&] { return cells() != before; }, 5000);
        // The browse redraws its rows after the keys are read, one key's change at a time: the
        // rows are taken once they stand still, not at the first change.
        auto last = cells();
        auto since = std::chrono::steady_clock::now();
        gui::test::pumpUntil([&] {
          auto now = cells();
          if (now != last) {
            last = std::move(now);
            since = std::chrono::steady_clock::now();
          }
          return std::chrono::steady_clock::now() - since > std::chrono::milliseconds(1000);
        }, 5000);
      }
      after = cells();
      gui::test::sendKey(*t, key::Esc);
    }();
    leave(t);
  }

  std::vector<std::string> levels;
  std::string title;
};

TEST_F(DadosDebtorsAcceptance, NoticesFromTheListMarkThePayersInvoicesOnly) {
  std::vector<std::string> before, after;
  runList(before, after, "K7-1", {key::fn(5)});
  EXPECT_TRUE(title.starts_with("Tartozó cégek listája, fizetési felszólítások")) << title;
  // By payer (namesakes apart), days late, due date, number; the one not yet due and the paid one out.
  ASSERT_EQ(before.size(), 4u);
  EXPECT_TRUE(before[0].starts_with("Alfa|||29|2024.02.15|A-1")) << before[0];
  EXPECT_TRUE(before[1].starts_with("Kovács|||14|2024.03.01|K7-1")) << before[1];
  EXPECT_TRUE(before[2].starts_with("Kovács|||5|2024.03.10|K7-2")) << before[2];
  EXPECT_TRUE(before[3].starts_with("Kovács|||24|2024.02.20|K8-1")) << before[3];
  EXPECT_EQ(levels, (std::vector<std::string>{"1"}));
  ASSERT_EQ(after.size(), 4u);
  EXPECT_TRUE(after[1].starts_with("Kovács|2024.03.15|1|14")) << after[1];
  EXPECT_TRUE(after[2].starts_with("Kovács|2024.03.15|1|5")) << after[2];
  EXPECT_EQ(after[3], before[3]);
  EXPECT_EQ(after[0], before[0]);
  EXPECT_TRUE(workFilesLeft().empty()) << workFilesLeft().front();

  // A day later: the second notice on the same payer, then the first of its invoices taken back.
  rt::clock::setFixedLocal(2024, 3, 16, 10);
  runList(before, after, "K7-1", {key::fn(6), key::fn(9)});
  EXPECT_EQ(levels, (std::vector<std::string>{"1", "2"}));
  ASSERT_EQ(after.size(), 4u);
  EXPECT_TRUE(after[1].starts_with("Kovács|||15")) << after[1];
  EXPECT_TRUE(after[2].starts_with("Kovács|2024.03.16|2|6")) << after[2];
  EXPECT_TRUE(after[3].starts_with("Kovács|||25")) << after[3];
  EXPECT_TRUE(workFilesLeft().empty()) << workFilesLeft().front();
}

}  // namespace
}  // namespace vab
