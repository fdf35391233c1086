// The invoice selections' tests share a data directory with the finance tables, open sales (and,
// where asked, supplier) invoices with their links, the messages the windows show, and the
// selection window run in a function thread that a clerk drives with keys.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/dict/catalogue.h"
#include "db/dict/create.h"
#include "master/master_fixture.h"
#include "platform/gui/browse.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/lists/work_tables.h"
#include "util/byname.h"

namespace vab::testing {

using SselRow = std::vector<std::pair<const char*, rt::Value>>;

class SselTest : public MasterTest {
 protected:
  // `supplier`: the installation keeps supplier invoices (BSZLAFEJ from its catalogue entry).
  void open(bool supplier = false) {
    makeDataDir("ssel");
    std::ofstream(data_ / "PENZUGY.TXT") << "1";
    if (supplier)
      for (const auto& t : db::Catalogue::builtin().tables())
        if (t.file == "BSZLAFEJ") db::createCatalogueTable(data_.string(), t);
    openDataDir();
    rt::callFunction("FILES_KP");
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      said.push_back(a[3].stringOr(""));
      return rt::Value(answer);
    });
    // The access layer's retry question on a held record: no retry.
    rt::registerFunction("MESSAGEBOX", [this](rt::Args a) {
      said.push_back(a[3].stringOr(""));
      return rt::Value("N");
    });
    // The links' total of an invoice, where the settlement routines are not built in.
    if (!rt::functionExists("BANKVISZ"))
      rt::registerFunction("BANKVISZ", [](rt::Args a) {
        const bool sales = a[2].stringOr("") == "+";
        const rt::Value links = rt::publics::get(sales ? "kszamban" : "bszamban");
        table::WorkArea* here = table::workAreas().currentArea();
        const int back = here ? here->number() : 0;
        double sum = 0;
        if (DBSELECT(links, rt::Value(false), rt::Value(0))) {
          table::WorkArea* w = table::workAreas().currentArea();
          for (w->goTop(); !w->eof(); w->skip(1)) {
            const rt::Value n = w->fieldGet(1);
            const bool same = n.isNumeric() ? n.asNumber() == a[1].numberOr(-1)
                                            : rt::alltrim(n.stringOr("")) == rt::alltrim(a[1].stringOr(""));
            if (same && !w->deleted()) sum += w->fieldGet(3).numberOr(0);
          }
        }
        if (back) table::workAreas().select(back);
        return rt::Value::number(sum, 2);
      });
  }
  void TearDown() override { closeDataDir(); }

  static rt::Value day(int y, int m, int d) { return rt::Value(rt::Date::fromYmd(y, m, d)); }

  // A sales invoice: number, payer, total, state, reference text, performance date.
  void invoice(const char* number, double payer, double total, int state = 2, const char* ref = "",
               rt::Value perf = day(2019, 2, 1), SselRow more = {}) {
    SselRow r{{"SZAMLSZAM", rt::Value(number)}, {"SZALLDAT", perf},         {"SZAMLDAT", perf},
              {"FIZHAT", perf},                 {"VEVOKOD", rt::Value(payer, 0)}, {"FIZETOKOD", rt::Value(payer, 0)},
              {"VRENDSZAM", rt::Value(ref)},    {"FIZETMOD", rt::Value("AT")}, {"SZOSSZEG", rt::Value::number(total, 2)},
              {"LKESZ", rt::Value(state)}};
    r.insert(r.end(), more.begin(), more.end());
    appendRecord("szlafej", r);
  }
  void salesLink(const char* number, double value, double bank = 1) {
    appendRecord("kszamban", SselRow{{"KSZAMSZAM", rt::Value(number)}, {"KBIZBANK", rt::Value(bank, 0)},
                                     {"KERTEK", rt::Value::number(value, 2)}});
  }
  // A field of the sales invoice `number`.
  rt::Value salesField(const char* number, const char* field) { return fieldOf("szlafej", number, field); }
  rt::Value fieldOf(const char* desc, const rt::Value& number, const char* field) {
    EXPECT_TRUE(DBSELECT(rt::publics::get(desc), rt::Value(false), rt::Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1)) {
      const rt::Value n = w->fieldGet(1);
      if (n.isNumeric() ? n.asNumber() == number.numberOr(-1) : rt::alltrim(n.stringOr("")) == rt::alltrim(number.stringOr("")))
        return w->fieldGet(field);
    }
    return {};
  }

  // Runs `fn` in a function thread; `drive` gets the selection's window once it reads.
  void run(const std::function<void()>& fn, const std::function<void(gui::FunctionThread&, gui::Window&)>& drive,
           const std::string& title = "számlák", bool errorExpected = false) {
    std::string failure;
    auto t = gui::test::startThread([&] {
      try {
        fn();
      } catch (const std::exception& e) {
        failure = e.what();
      }
    });
    if (drive) {
      auto w = gui::test::waitWindow(*t, title, 20000);
      if (!w) if (auto any = gui::test::waitWindow(*t, "", 100)) { std::string all = any->title(); for (auto& s : gui::test::texts(*any)) all += "|" + s; ADD_FAILURE() << "on top: " << all; }
      ASSERT_TRUE(w) << failure << " | said: " << joined();
      ASSERT_TRUE(gui::test::waitReading(*t, 20000));
      drive(*t, *w);
    }
    ASSERT_TRUE(gui::test::waitThreadEnd(*t, 30000)) << joined();
    if (errorExpected) EXPECT_NE(failure, "");
    else EXPECT_EQ(failure, "");
  }
  // Sends a key and waits until the thread reads again.
  static void key(gui::FunctionThread& t, int code) {
    gui::test::sendKey(t, code);
    gui::test::waitReading(t, 20000);
  }
  // The key that ends the thread's window: nothing reads after it.
  static void last(gui::FunctionThread& t, int code) { gui::test::sendKey(t, code); }
  // The rows the selection shows, first `columns` columns, once its browse has filled them (a
  // slow machine reads before the first paint otherwise).
  static std::vector<std::string> rows(gui::Window& w, int columns) {
    for (auto& c : gui::test::controls(w))
      if (auto g = std::dynamic_pointer_cast<gui::BrowseControl>(c)) {
        std::vector<std::string> out;
        gui::Browse& b = g->browse();
        gui::test::pumpUntil([&] { return b.filledRows() > 0; }, 10000);
        gui::test::pump(100);  // the rest of the same fill
        for (int r = 1; r <= b.filledRows(); ++r) {
          std::string row;
          for (int k = 1; k <= columns; ++k) row += (k > 1 ? "|" : "") + std::string(rt::alltrim(b.cellText(r, k)));
          out.push_back(row);
        }
        return out;
      }
    return {};
  }
  std::string joined() const {
    std::string s;
    for (const auto& m : said) s += m + " / ";
    return s;
  }
  // The work tables ("WD…") left in the data and work directories.
  std::vector<std::string> workTablesLeft() const {
    std::vector<std::string> out;
    for (const auto& dir : {data_, dir_, std::filesystem::path(RDRIVE().empty() ? dir_.string() : RDRIVE())})
      if (std::filesystem::exists(dir))
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
          const std::string n = rt::upper(e.path().filename().string());
          if (n.rfind("WD", 0) == 0) out.push_back(n);
        }
    return out;
  }

  std::vector<std::string> said;
  std::string answer = "N";
};

}  // namespace vab::testing
