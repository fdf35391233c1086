// Cash vouchers as the cashier meets them, over a data directory made by `vab --create-data` on
// Monday 4 March 2024 at site 1 with the finance part present ("PENZUGY.TXT"): one forint desk,
// a person who issues, checks, authorises and pays ("KEUP"), the rounding titles on 869 and 969,
// VAT "27" on 466/467, partner 1. A receipt is entered from its menu row on the real voucher
// window: 1233 in its first item, the F7 button adds the rounding item (+2, total 1235); left
// with Esc, python3-dbf finds nothing written to the header or item table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "db/dict/catalogue.h"
#include "finance/cash/voucher_items.h"
#include "finance/cash/voucher_window.h"
#include "platform/gui/browse.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "program/desk_test.h"
#include "program/form_driver.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Value;
using testing::allTexts;
using testing::entries;
using testing::FunctionThreadRef;
using testing::onTop;
using testing::top;

bool has(const std::string& text, const std::string& part) { return testing::hasSqueezed(text, part); }

class AccCashVoucherAcceptance : public testing::DeskTest {
 protected:
  void SetUp() override {
    // The rounding item's titles are read once per run.
    finance::cash::items_detail::resetCaches();
    begin("vab-accept-cash-voucher", 2024, 3, 4);
    ASSERT_EQ(testing::runVab({"--create-data", dir_.string(), "--firm", "Demo Kft.", "--site", "1"}), 0);
    std::ofstream(dir_ / "PENZUGY.TXT", std::ios::binary) << "";
    openData();
    // The finance part's start-up: its tables made and described.
    rt::publics::set("lPenzugy", Value(true));
    rt::publics::set("SMPBizKell", Value(false));
    ASSERT_TRUE(rt::callFunction("FILES_KP").logicalOr(false));
    // The desks and persons an installation keeps, made where the start-up left them out.
    for (const char* name : {"PENZTAR", "SZEMELY", "KPJC"}) {
      const fs::path file = dir_ / (std::string(name) + ".DBF");
      if (fs::exists(file)) continue;
      for (const auto& t : db::Catalogue::builtin().tables())
        if (t.file == name) {
          std::vector<table::FieldDef> fields;
          for (const auto& f : t.fields) fields.push_back({f.name, f.type, f.width, f.decimals});
          table::createTable(file.string(), fields);
        }
      ASSERT_TRUE(fs::exists(file)) << name;
    }
    {
      std::vector<testing::FieldValues> accounts;
      for (const char* a : {"381", "466", "467", "869", "911", "969"})
        accounts.push_back({{"FOKSZAM", Value(a)}, {"FOKNEV", Value(std::string("Számla ") + a)}, {"FOKKARTON", Value(true)}});
      testing::seedFields("foksz", accounts);
    }
    testing::seedFields("penztar", {{{"PTKOD", Value(1)}, {"PTNEV", Value("Házipénztár")}, {"PTFOK", Value("381")}, {"PTDEV", Value("HUF")}}});
    testing::seedFields("szemely", {{{"SZKOD", Value(1)}, {"SZNEV", Value("Kovács Anna")}, {"SZJOG", Value("KEUP")}}});
    testing::seedFields("kpjc", {{{"KPJCKOD", Value("100")}, {"KPJCNEV", Value("Áru eladás")}, {"KPFOK", Value("911")}},
                                 {{"KPJCKOD", Value("869")}, {"KPJCNEV", Value("Kerekítési különbözet")}, {"KPFOK", Value("869")}},
                                 {{"KPJCKOD", Value("969")}, {"KPJCNEV", Value("Kerekítési különbözet")}, {"KPFOK", Value("969")}},
                                 {{"KPJCKOD", Value("466")}, {"KPJCNEV", Value("Előzetes ÁFA")}, {"KPFOK", Value("466")}},
                                 {{"KPJCKOD", Value("467")}, {"KPJCNEV", Value("Fizetendő ÁFA")}, {"KPFOK", Value("467")}}});
    testing::seedFields("Fado", {{{"FAKOD", Value("27")}, {"FASZAZ", Value::number(27, 2)}, {"FABEFOK", Value("466")}, {"FAKIFOK", Value("467")}}});
    testing::seedFields("partner", {{{"PSZAM", Value(1)}, {"PNEV", Value("Vevő Kft.")}, {"PRNEV", Value("Vevő")}}});
    table::workAreas().closeAll();
    rt::publics::set("nIllKulcs", Value(9));
    rt::publics::set("nTphKod", Value(1));
    rt::publics::set("TelepSzam", Value(1));
    rt::publics::set("nRogz", Value(1));
    desk_.open();
  }

  // The field of item row `row`'s element `offset` in the voucher's form.
  static int itemField(int row, int offset) { return finance::cash::rowStart(row) + offset; }

  // Whatever is left of a thread's windows closed: Esc, "N" to a question, until it ends.
  static void leave(const FunctionThreadRef& t) {
    for (int i = 0; i < 12 && t->running(); ++i) {
      if (!gui::test::waitReading(*t, 10000)) continue;
      auto w = gui::Window::topWindowOf(*t->task());
      const std::string shown = w ? allTexts(*w) : "";
      if (has(shown, "?")) gui::test::answer(*t, "N");
      else gui::test::sendKey(*t, key::Esc);
      gui::test::pumpUntil([&] { return !t->running() || gui::Window::topWindowOf(*t->task()) != w; }, 20000);
    }
    EXPECT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);
    table::workAreas().closeAll();
  }

  // The partner's picker, opened on the partner code when it is left (and when the form is saved),
  // chooses the one partner.
  static void choosePartner(const FunctionThreadRef& t, const std::shared_ptr<gui::Window>& form) {
    std::shared_ptr<gui::Window> picker;
    if (gui::test::pumpUntil([&] {
          picker = gui::Window::topWindowOf(*t->task());
          return picker && picker != form && picker->title().find("Partnertörzs") != std::string::npos &&
                 gui::test::readsInput(*t->task());
        }, 5000)) {
      gui::test::sendKey(*t, key::Enter);
      gui::test::pumpUntil([&] { return gui::Window::topWindowOf(*t->task()) != picker; }, 10000);
    }
  }

  // A receipt of 1233 entered from its menu row and rounded with F7; left with Esc, or saved with
  // PgDn ("N" to the print question, the next voucher's window left with Esc). The number it
  // showed ("" when a step failed, reported).
  std::string enterRoundedReceipt(bool save = false) {
    FunctionThreadRef t = desk_.fromMenu("Bevételi pénztárbizonylat");
    if (!t) return "";
    std::string number;
    [&] {
      auto form = top(t, "Bevételi pénztárbizonylat felvitele");
      ASSERT_TRUE(form) << onTop(t);
      ASSERT_TRUE(testing::fill(t, *form, finance::cash::kPartner, "1"));
      choosePartner(t, form);
      ASSERT_TRUE(testing::fill(t, *form, finance::cash::kPartnerName, "Vevő Kft."));
      ASSERT_TRUE(testing::fill(t, *form, itemField(1, finance::cash::kRowTitle), "100"));
      ASSERT_TRUE(testing::fill(t, *form, itemField(1, finance::cash::kRowAmount), "1233"));
      // The rounding button ("F7 : Kerekítés").
      std::shared_ptr<gui::PushButton> f7;
      for (auto& c : gui::test::controls(*form, gui::ControlKind::PushButton))
        if (has(c->caption(), "F7")) f7 = std::dynamic_pointer_cast<gui::PushButton>(c);
      ASSERT_TRUE(f7) << allTexts(*form);
      ASSERT_TRUE(gui::test::pumpUntil([&] { return gui::test::readsInput(*t->task()); }, 30000));
      f7->click();
      ASSERT_TRUE(gui::test::pumpUntil([&] {
        return testing::shown(*form, itemField(2, finance::cash::kRowAmount)) == "2.00";
      }, 30000)) << entries(*form);
      EXPECT_EQ(testing::shown(*form, itemField(2, finance::cash::kRowTitle)), "869") << entries(*form);
      EXPECT_TRUE(has(testing::shown(*form, finance::cash::totalElem()), "1,235.00") ||
                  has(testing::shown(*form, finance::cash::totalElem()), "1235.00")) << entries(*form);
      number = testing::shown(*form, finance::cash::kNumber);
      if (!save) {
        // Left with Esc: nothing is written.
        gui::test::sendKey(*t, key::Esc);
        return;
      }
      gui::test::sendKey(*t, key::PgDn);
      choosePartner(t, form);
      std::shared_ptr<gui::Window> question;
      ASSERT_TRUE(gui::test::pumpUntil([&] {
        question = gui::Window::topWindowOf(*t->task());
        return question && question != form && gui::test::readsInput(*t->task());
      }, 30000)) << onTop(t);
      ASSERT_TRUE(has(allTexts(*question), "Bizonylat nyomtatás indítható ?")) << allTexts(*question);
      ASSERT_TRUE(gui::test::answer(*t, "N"));
      // The next voucher's window opens; Esc ends the entry.
      std::shared_ptr<gui::Window> next;
      ASSERT_TRUE(gui::test::pumpUntil([&] {
        next = gui::Window::topWindowOf(*t->task());
        return next && next != form && next != question && gui::test::readsInput(*t->task()) &&
               next->title().find("Bevételi pénztárbizonylat felvitele") != std::string::npos;
      }, 30000)) << onTop(t);
      gui::test::sendKey(*t, key::Esc);
    }();
    leave(t);
    return number;
  }
};

TEST_F(AccCashVoucherAcceptance, ReceiptRoundedWithF7AndLeftWritesNothing) {
  const std::string number = enterRoundedReceipt();
  EXPECT_EQ(number, "2024100001");
  // python3-dbf reads both tables back: the voucher left with Esc stored nothing.
  EXPECT_TRUE(testing::readBack(dir_, "PTARFEJ", "PTSZAM,PTKIBE,PTOSSZEG").empty());
  EXPECT_TRUE(testing::readBack(dir_, "PTARTET", "PTTSOR,PTTTETEL,PTTOSSZEG").empty());
}

// Saved with PgDn: the header holds the number and the rounded total, the items the 1233 and the
// rounding item's 2.
TEST_F(AccCashVoucherAcceptance, RoundedReceiptSavedAndNextWindowLeft) {
  const std::string number = enterRoundedReceipt(true);
  EXPECT_EQ(number, "2024100001");
  EXPECT_EQ(testing::readBack(dir_, "PTARFEJ", "PTSZAM,PTKIBE,PTOSSZEG"), (std::vector<std::string>{"2024100001|B|1235.0"}));
  EXPECT_EQ(testing::readBack(dir_, "PTARTET", "PTTSOR,PTTTETEL,PTTKPJOG,PTTOSSZEG"),
            (std::vector<std::string>{"2024100001|1|100|1233.0", "2024100001|2|869|2.0"}));
}

// The modify, view and delete rows open the voucher list (PTAR_LST) in the row's mode; Enter on
// the one voucher opens it in the voucher window.
class AccCashVoucherListed : public AccCashVoucherAcceptance {
 protected:
  void SetUp() override {
    AccCashVoucherAcceptance::SetUp();
    for (const char* name : {"SZAMVISZ", "KAPOCS", "SZKESZALL"}) {
      if (rt::functionExists(name)) continue;
      added_.push_back(name);
      rt::registerFunction(name, [](rt::Args) { return Value(true); }, 0, 9);
    }
  }
  void restore() override {
    for (const auto& n : added_) rt::unregisterFunction(n);
    added_.clear();
  }

  // The thread's top window once it reads input and differs from `other`.
  static std::shared_ptr<gui::Window> nextReading(const FunctionThreadRef& t, const std::shared_ptr<gui::Window>& other) {
    std::shared_ptr<gui::Window> w;
    if (!gui::test::pumpUntil([&] {
          w = gui::Window::topWindowOf(*t->task());
          return w && w != other && gui::test::readsInput(*t->task());
        }, 30000))
      return nullptr;
    return w;
  }

  // The voucher list of the row, on its one voucher: Enter opens the voucher. The list's window,
  // null when a step failed (reported).
  static std::shared_ptr<gui::Window> openFromList(const FunctionThreadRef& t) {
    auto list = top(t, "Pénztárbizonylat");
    EXPECT_TRUE(list) << onTop(t);
    if (!list) return nullptr;
    auto grid = testing::gridOf(*list);
    EXPECT_TRUE(grid) << allTexts(*list);
    if (!grid) return nullptr;
    EXPECT_TRUE(gui::test::pumpUntil([&] { return grid->browse().filledRows() == 1; })) << onTop(t);
    const auto rows = testing::rowsOf(*grid, 3);
    EXPECT_EQ(rows, (std::vector<std::string>{"2024100001|B|2024.03.04"})) << ::testing::PrintToString(rows);
    gui::test::sendKey(*t, key::Enter);
    return list;
  }

  std::vector<std::string> added_;
};

TEST_F(AccCashVoucherListed, SavedReceiptModifiedViewedAndDeleted) {
  ASSERT_EQ(enterRoundedReceipt(true), "2024100001");
  {
    SCOPED_TRACE("modify");
    FunctionThreadRef t = desk_.fromMenu("Pénztárbizonylat módosítása");
    ASSERT_TRUE(t);
    [&] {
      auto list = openFromList(t);
      ASSERT_TRUE(list);
      auto form = top(t, "Bevételi pénztárbizonylat", list);
      ASSERT_TRUE(form) << onTop(t);
      EXPECT_EQ(testing::shown(*form, finance::cash::kPartnerName), "Vevő Kft.") << entries(*form);
      ASSERT_TRUE(testing::fill(t, *form, finance::cash::kPartner, "1"));
      choosePartner(t, form);
      ASSERT_TRUE(testing::fill(t, *form, finance::cash::kPartnerName, "Vevő Zrt."));
      gui::test::sendKey(*t, key::PgDn);
      choosePartner(t, form);
      auto question = nextReading(t, form);
      ASSERT_TRUE(question) << onTop(t);
      ASSERT_TRUE(has(allTexts(*question), "Bizonylat nyomtatás indítható ?")) << allTexts(*question);
      ASSERT_TRUE(gui::test::answer(*t, "N"));
    }();
    leave(t);
    EXPECT_EQ(testing::readBack(dir_, "PTARFEJ", "PTSZAM,PTPARTNER,PTOSSZEG"), (std::vector<std::string>{"2024100001|Vevő Zrt.|1235.0"}));
    EXPECT_EQ(testing::readBack(dir_, "PTARTET", "PTTSOR,PTTTETEL,PTTOSSZEG"),
              (std::vector<std::string>{"2024100001|1|1233.0", "2024100001|2|2.0"}));
  }
  {
    SCOPED_TRACE("view");
    FunctionThreadRef t = desk_.fromMenu("Pénztárbizonylat áttekintés");
    ASSERT_TRUE(t);
    [&] {
      auto list = openFromList(t);
      ASSERT_TRUE(list);
      auto form = top(t, "Bevételi pénztárbizonylat", list);
      ASSERT_TRUE(form) << onTop(t);
      const std::string shown = allTexts(*form);
      EXPECT_TRUE(has(shown, "Vevő Zrt.")) << shown;
      EXPECT_TRUE(has(shown, "1233") || has(shown, "1,233")) << shown;
      gui::test::sendKey(*t, key::Esc);
    }();
    leave(t);
    EXPECT_EQ(testing::readBack(dir_, "PTARFEJ", "PTSZAM,PTPARTNER,PTOSSZEG"), (std::vector<std::string>{"2024100001|Vevő Zrt.|1235.0"}));
  }
  {
    SCOPED_TRACE("delete");
    FunctionThreadRef t = desk_.fromMenu("Pénztárbizonylat törlése");
    ASSERT_TRUE(t);
    [&] {
      auto list = openFromList(t);
      ASSERT_TRUE(list);
      auto question = nextReading(t, list);
      ASSERT_TRUE(question) << onTop(t);
      ASSERT_TRUE(has(allTexts(*question), "?")) << allTexts(*question);
      ASSERT_TRUE(has(allTexts(*question), "Valóban törölni akarja ?")) << allTexts(*question);
      ASSERT_TRUE(gui::test::answer(*t, "I"));
    }();
    leave(t);
    EXPECT_EQ(testing::readBack(dir_, "PTARFEJ", "PTSZAM,PTOSSZEG"), (std::vector<std::string>{"2024100001|1235.0|*"}));
    for (const auto& row : testing::readBack(dir_, "PTARTET", "PTTSOR,PTTTETEL")) EXPECT_TRUE(row.ends_with("|*")) << row;
  }
}

}  // namespace
}  // namespace vab
