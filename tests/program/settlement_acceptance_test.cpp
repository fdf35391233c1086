// Customer invoices settled with a new bank document, as the clerk meets it, over a data directory
// made by `vab --create-data` on Monday 4 March 2024 at site 1 with the finance part present
// ("PENZUGY.TXT") and the bank tables made and described: one forint account, the non-bank
// movement kind, customer 7 with two open transfer invoices ("SZ-1" 1,000.00; "SZ-2" 2,000.00 of
// which 400.00 is already paid by an earlier non-bank movement). From the menu row the cash-flow choice "Értékesítési
// számlához kapcsolódik" opens the list of the customer's open invoices on the real selection
// window; "+" marks both (each preset with what is still open), the second one's amount is
// overtyped to 1,000.00; Ctrl+Enter opens the real bank document form preset with the customer,
// today's date, the invoices in the notice and the total (the latest performance date is stored
// as its value date), and PgDn stores it. python3-dbf reads the stored bank
// document and its two links back; the first invoice is settled (nothing open, state 6, the date
// of the payment), the second keeps 600.00 open and a partial state; no work table is left.
//
// F9 in the document's linked documents then removes the first invoice's link: it is open again.
// The partner turnover card (F4 in the partner picker) shows what the links leave to pay.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/menu/dispatch.h"
#include "db/access/access.h"
#include "finance/bank_posting/bank_tables.h"
#include "finance/settlement/paid_amount.h"
#include "master/partners/partner_turnover.h"
#include "platform/gui/browse.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "program/desk_test.h"
#include "program/finance_desk_test.h"
#include "program/form_driver.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"
#include "ui/entry/xget.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Value;
using testing::allTexts;
using testing::FunctionThreadRef;
using testing::onTop;
using testing::top;

bool has(const std::string& text, const std::string& part) { return testing::hasSqueezed(text, part); }

constexpr const char* kAccount = "11700000-00000001";

class AccSettlementAcceptance : public testing::FinanceDeskTest {
 protected:
  void SetUp() override {
    begin("vab-accept-settlement", 2024, 3, 4);
    ASSERT_NO_FATAL_FAILURE(newFinanceFirm({{"SMPBizKell", Value(false)}}));
    ASSERT_TRUE(finance::bank::createBankTables());
    finance::bank::FILESBANKBIZ();
    testing::seedFields("sbank", {{{"SCSEKK", Value(kAccount)}, {"SBANKNEV", Value("OTP Bank")}, {"SDKEREKIT", Value(2)},
                                   {"SDEV", Value("HUF")}}});
    testing::seedFields("bbiztip", {{{"BTKOD", Value("+NBM")}, {"BTNEV", Value("Nem bank mozgás")}},
                                    {{"BTKOD", Value("-NBM")}, {"BTNEV", Value("Nem bank mozgás")}}});
    testing::seedFields("partner", {{{"PSZAM", Value(7)}, {"PNEV", Value("Vevő Kft.")}, {"PRNEV", Value("Vevő")}}});
    invoice("SZ-1", 1000, 2, rt::Date::fromYmd(2024, 2, 10));
    invoice("SZ-2", 2000, 3, rt::Date::fromYmd(2024, 2, 20));
    // 400.00 of the second one was paid earlier by a non-bank movement (on no statement: its own date).
    testing::seedFields("bankbiz", {{{"BBSORSZAM", Value(90, 0)}, {"BBKIVONAT", Value(0, 0)}, {"BBTIPUS", Value("+NBM")},
                                     {"BBSZAM", Value("NB-90")}, {"BBDATUM", Value(rt::Date::fromYmd(2024, 2, 25))},
                                     {"BBPARNER", Value(7, 0)}, {"BBOSSZEG", Value::number(400, 2)}}});
    testing::seedFields("kszamban", {{{"KSZAMSZAM", Value("SZ-2")}, {"KBIZBANK", Value(90, 0)}, {"KERTEK", Value::number(400, 2)}}});
    table::workAreas().closeAll();
    rt::publics::set("nIllKulcs", Value(9));
    rt::publics::set("TelepSzam", Value(1));
    desk_.open();
  }

  void invoice(const char* number, double total, int state, rt::Date date) {
    testing::seedFields("szlafej", {{{"SZAMLSZAM", Value(number)}, {"SZALLDAT", Value(date)}, {"SZAMLDAT", Value(date)},
                                     {"FIZHAT", Value(date)}, {"VEVOKOD", Value(7, 0)}, {"FIZETOKOD", Value(7, 0)},
                                     {"FIZETMOD", Value("AT")}, {"SZOSSZEG", Value::number(total, 2)}, {"LKESZ", Value(state)}}});
  }

  // The open amount FIZET shows for the invoice, its state and settlement date ("|" between).
  std::string settled(const char* number) {
    const Value desc = rt::publics::get("szlafej");
    EXPECT_TRUE(DBSELECT(desc, Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    std::string out = "<none>";
    for (w->goTop(); !w->eof(); w->skip(1))
      if (rt::alltrim(w->fieldGet("SZAMLSZAM").stringOr("")) == number) {
        out = std::string(rt::alltrim(finance::settle::FIZET(Value("K")))) + "|" +
              std::to_string(static_cast<int>(w->fieldGet("LKESZ").numberOr(-1))) + "|" +
              (w->fieldGet("PUTELJDAT").isDate() ? w->fieldGet("PUTELJDAT").asDate().dtos() : std::string("?"));
        break;
      }
    table::workAreas().closeAll();
    return out;
  }

  // The files of the work directory and of the data directory that a selection or view leaves.
  std::vector<std::string> workFilesLeft() {
    std::vector<std::string> left;
    for (const fs::path& d : {dir_, dir_ / "WORK"}) {
      if (!fs::exists(d)) continue;
      for (const auto& e : fs::directory_iterator(d)) {
        const std::string n = rt::upper(e.path().filename().string());
        if (n.starts_with("WD")) left.push_back(e.path().filename().string());
      }
    }
    return left;
  }

  // The entry of the form bound to field position `pos` of the bank document.
  static std::shared_ptr<entry::TdcXget> bankEntry(gui::Window& w, int pos) {
    for (auto& c : gui::test::controls(w))
      if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c)) {
        const Value sub = x->getMember("SUBSCRIPT");
        if (sub.isArray() && sub.asArray()->size() >= 1 && sub.asArray()->at(1).numberOr(0) == pos) return x;
      }
    return nullptr;
  }
  static std::string bankShown(gui::Window& w, int pos) {
    auto e = bankEntry(w, pos);
    return e ? std::string(rt::alltrim(e->getEditBuffer())) : "<no entry>";
  }

  // The captions of the window's choices and buttons.
  static std::string choices(gui::Window& w) {
    std::string all;
    for (auto& c : gui::test::controls(w)) all += "|" + std::string(c->className()) + ":" + c->caption();
    return all;
  }

  // Sends `code` and waits until the thread reads again.
  static void press(const FunctionThreadRef& t, int code) {
    gui::test::sendKey(*t, code);
    gui::test::waitReading(*t, 20000);
  }

  // The tables described again in the test's own task, after python3-dbf read them.
  void reopen() {
    openData();
    rt::publics::set("lPenzugy", Value(true));
    rt::callFunction("FILES_KP");
    finance::bank::FILESBANKBIZ();
  }

  // The menu row, the cash-flow choice, both invoices marked (the second one typed over to
  // 1,000.00), Ctrl+Enter and PgDn on the preset bank document: what the list offered and
  // showed once both were marked.
  void settleBothFromMenu(std::vector<std::string>& offered, std::vector<std::string>& marked) {
    FunctionThreadRef t = desk_.fromMenu("Bankbizonylat értékesítési számlákhoz");
    ASSERT_TRUE(t);
    [&] {
      // The cash-flow choice: the first row, "Értékesítési számlához kapcsolódik".
      auto box = nextReading(t, nullptr);
      ASSERT_TRUE(box) << onTop(t);
      ASSERT_TRUE(has(choices(*box), "Értékesítési számlához kapcsolódik")) << choices(*box);
      gui::test::sendKey(*t, key::Enter);
      auto list = top(t, "Vevő utalására váró értékesítési számlák", box);
      ASSERT_TRUE(list) << onTop(t);
      auto grid = testing::gridOf(*list);
      ASSERT_TRUE(grid) << allTexts(*list);
      offered = testing::rowsOf(*grid, 1);
      // Both marked: each preset with what is open; the second one's amount typed over.
      press(t, '+');
      press(t, key::Down);
      press(t, '+');
      // The thread may read again before the grid shows the second mark: wait for the rows.
      gui::test::pumpUntil([&] {
        const auto rows = testing::rowsOf(*grid, 4);
        return rows.size() >= 2 && rows[1].starts_with("->");
      }, 10000);
      marked = testing::rowsOf(*grid, 4);
      for (int i = 0; i < 3; ++i) press(t, key::Right);
      press(t, key::Enter);
      std::shared_ptr<entry::TdcXget> cell;
      ASSERT_TRUE(gui::test::pumpUntil([&] { return (cell = focused(*list)) != nullptr; }, 10000)) << "no cell entry";
      gui::test::sendKeys(cell, "1000");
      gui::test::sendKey(cell, key::Enter);
      gui::test::waitReading(*t, 20000);
      gui::test::sendKey(*t, key::CtrlEnter);
      // The bank document's form, preset from the marked invoices.
      std::shared_ptr<gui::Window> form;
      ASSERT_TRUE(gui::test::pumpUntil([&] {
        form = gui::Window::topWindowOf(*t->task());
        return form && form != list && form != box && bankEntry(*form, finance::bank::kOsszeg) && gui::test::readsInput(*t->task());
      }, 30000)) << onTop(t);
      EXPECT_EQ(bankShown(*form, finance::bank::kParner), "7") << allTexts(*form);
      // The document is today's (the marked invoices' latest performance date becomes its value date).
      EXPECT_TRUE(has(bankShown(*form, finance::bank::kKozlem), "SZ-1;SZ-2")) << allTexts(*form);
      EXPECT_EQ(bankShown(*form, finance::bank::kDatum), "2024.03.04") << allTexts(*form);
      EXPECT_EQ(testing::shownNumber(bankShown(*form, finance::bank::kOsszeg)), 2000) << allTexts(*form);
      gui::test::sendKey(*t, key::PgDn);
    }();
    leave(t);
  }
};

TEST_F(AccSettlementAcceptance, TwoInvoicesMarkedAndSettledWithANewBankDocument) {
  std::vector<std::string> offered, marked;
  settleBothFromMenu(offered, marked);
  // The customer's two open invoices were offered, each marked ("->") with what is still open.
  EXPECT_EQ(offered, (std::vector<std::string>{"SZ-1", "SZ-2"}));
  EXPECT_EQ(marked, (std::vector<std::string>{"->SZ-1|1,000.00|0.00|1,000.00", "->SZ-2|2,000.00|400.00|1,600.00"}));
  const auto stored = testing::readBack(dir_, "BANKBIZ", "BBSORSZAM,BBTIPUS,BBPARNER,BBDATUM,BBTELJ,BBOSSZEG");
  ASSERT_EQ(stored.size(), 2u) << (stored.empty() ? "" : stored.front());
  EXPECT_TRUE(has(stored.back(), "|+NBM|7|2024-03-04|2024-02-20|2000.0")) << stored.back();
  const std::string serial = stored.back().substr(0, stored.back().find('|'));
  EXPECT_NE(serial, "90");
  EXPECT_EQ(testing::readBack(dir_, "KSZAMBAN", "KSZAMSZAM,KBIZBANK,KERTEK"),
            (std::vector<std::string>{"SZ-2|90|400.0", "SZ-1|" + serial + "|1000.0", "SZ-2|" + serial + "|1000.0"}));
  reopen();
  // Paid in full by the new document (a non-bank movement: its own date); the other keeps 600.00
  // open, its payments dated, so partly settled with the settlement date left empty.
  EXPECT_EQ(settled("SZ-1"), "0.00|6|20240304");
  EXPECT_EQ(settled("SZ-2"), "600.00|5|        ");
  EXPECT_TRUE(workFilesLeft().empty()) << workFilesLeft().front();
}

// F9 in the new bank document's linked documents ("Bankbizonylatok számlakapcsolatai", Enter on
// the document) removes the first invoice's link once "Megszünteti az összerendelést ?" is
// answered yes: the link is deleted and the invoice is open again (state 2); the other link stays.
TEST_F(AccSettlementAcceptance, F9InTheLinkedDocumentsOpensTheInvoiceAgain) {
  std::vector<std::string> offered, marked;
  settleBothFromMenu(offered, marked);
  const auto stored = testing::readBack(dir_, "BANKBIZ", "BBSORSZAM");
  ASSERT_EQ(stored.size(), 2u);
  const std::string serial = stored.back();
  reopen();
  ASSERT_EQ(settled("SZ-1"), "0.00|6|20240304");
  std::vector<std::string> linked;
  FunctionThreadRef t = desk_.fromMenu("Bankbizonylatok számlakapcsolatai");
  ASSERT_TRUE(t);
  [&] {
    auto list = nextReading(t, nullptr);
    ASSERT_TRUE(list) << onTop(t);
    auto grid = testing::gridOf(*list);
    ASSERT_TRUE(grid) << allTexts(*list);
    ASSERT_TRUE(testing::cursorOnto(grid, serial, key::Down)) << testing::rowsOf(*grid, 2).size();
    gui::test::sendKey(*t, key::Enter);
    auto view = top(t, serial + " bankbizonylathoz kapcsolt számlák", list);
    ASSERT_TRUE(view) << onTop(t);
    auto rows = testing::gridOf(*view);
    ASSERT_TRUE(rows) << allTexts(*view);
    linked = testing::rowsOf(*rows, 3);
    // The row of the first invoice (its number in the second column).
    gui::Browse& b = rows->browse();
    const auto onIt = [&] { return std::string(rt::alltrim(b.cellText(b.rowPos(), 2))) == "SZ-1"; };
    for (int i = 0; i < 3 && !onIt(); ++i) press(t, key::Up);
    ASSERT_TRUE(onIt()) << testing::rowsOf(*rows, 3).front();
    gui::test::sendKey(*t, key::fn(9));
    answer(t, view, "Megszünteti az összerendelést ?", "I");
  }();
  leave(t);
  EXPECT_EQ(linked, (std::vector<std::string>{"Ért. számla|SZ-1|2024.02.10", "Ért. számla|SZ-2|2024.02.20"}));
  EXPECT_EQ(testing::readBack(dir_, "KSZAMBAN", "KSZAMSZAM,KBIZBANK,KERTEK"),
            (std::vector<std::string>{"SZ-2|90|400.0", "SZ-1|" + serial + "|1000.0|*", "SZ-2|" + serial + "|1000.0"}));
  reopen();
  EXPECT_EQ(settled("SZ-1").substr(0, 9), "1000.00|2");
  EXPECT_EQ(settled("SZ-2"), "600.00|5|        ");
  EXPECT_TRUE(workFilesLeft().empty()) << workFilesLeft().front();
}

// "Bankbizonylat számlakapcsolatának törlése": the clerk picks the document in the list of bank
// documents with their invoices; Enter lists its two invoices, Enter on the first takes it, Esc
// leaves the list, and "Valóban töröljük a kapcsolatot ?" answered yes removes that link alone.
TEST_F(AccSettlementAcceptance, TheMenuRowRemovesOneLinkOfTheChosenDocument) {
  std::vector<std::string> offered, marked;
  settleBothFromMenu(offered, marked);
  const auto stored = testing::readBack(dir_, "BANKBIZ", "BBSORSZAM");
  ASSERT_EQ(stored.size(), 2u);
  const std::string serial = stored.back();
  reopen();
  FunctionThreadRef t = desk_.fromMenu("Bankbizonylat számlakapcsolatának törlése");
  ASSERT_TRUE(t);
  [&] {
    auto list = nextReading(t, nullptr);
    ASSERT_TRUE(list) << onTop(t);
    auto grid = testing::gridOf(*list);
    ASSERT_TRUE(grid) << allTexts(*list);
    EXPECT_TRUE(testing::hasSqueezed(allTexts(*list), "Kapcsolat törlése")) << allTexts(*list);
    ASSERT_TRUE(testing::cursorOnto(grid, serial, key::Down)) << testing::rowsOf(*grid, 2).size();
    gui::test::sendKey(*t, key::Enter);
    auto invoices = top(t, serial + ".számú bankbizonylathoz tartozó számlák", list);
    ASSERT_TRUE(invoices) << onTop(t);
    auto rows = testing::gridOf(*invoices);
    ASSERT_TRUE(rows) << allTexts(*invoices);
    gui::Browse& b = rows->browse();
    ASSERT_TRUE(gui::test::pumpUntil([&] { return b.filledRows() >= 2; }));
    const auto onIt = [&] { return std::string(rt::alltrim(b.cellText(b.rowPos(), 1))) == "SZ-1"; };
    for (int i = 0; i < 3 && !onIt(); ++i) press(t, key::Up);
    ASSERT_TRUE(onIt()) << testing::rowsOf(*rows, 2).front();
    press(t, key::Enter);
    ASSERT_EQ(gui::Window::topWindowOf(*t->task()), invoices) << "Enter takes the invoice, the list stays: " << onTop(t);
    gui::test::sendKey(*t, key::Esc);
    answer(t, invoices, "Valóban töröljük a kapcsolatot ?", "I");
    // Back in the list of documents.
    ASSERT_TRUE(gui::test::pumpUntil([&] { return gui::Window::topWindowOf(*t->task()) == list && gui::test::readsInput(*t->task()); }, 20000))
        << onTop(t);
  }();
  leave(t);
  EXPECT_EQ(testing::readBack(dir_, "KSZAMBAN", "KSZAMSZAM,KBIZBANK,KERTEK"),
            (std::vector<std::string>{"SZ-2|90|400.0", "SZ-1|" + serial + "|1000.0|*", "SZ-2|" + serial + "|1000.0"}));
  reopen();
  EXPECT_EQ(settled("SZ-1").substr(0, 9), "1000.00|2");
  EXPECT_EQ(settled("SZ-2"), "600.00|5|        ");
}

// F4 on the customer in the partner picker, "V" for the selection by customer: the turnover card
// lists both invoices with what the links leave to pay (nothing and 600.00 of the 1,400.00 paid).
TEST_F(AccSettlementAcceptance, PartnerTurnoverShowsThePaidAmountsFromTheLinks) {
  std::vector<std::string> offered, marked;
  settleBothFromMenu(offered, marked);
  reopen();
  partners::turnover_detail::resetForTests();
  auto thread = std::make_shared<THREAD_R>();
  const std::string dataDir = dir_.string();
  thread->start([dataDir] {
    rt::setTaskDataDir(dataDir);
    rt::callFunction("VEVOEDIT", {rt::publics::get("partner")});
  });
  std::vector<std::string> card;
  std::string footers;
  [&] {
    ASSERT_TRUE(gui::test::pumpUntil([&] { return thread->task() && gui::Window::topWindowOf(*thread->task()); }, 10000));
    ASSERT_TRUE(gui::test::waitReading(*thread, 10000));
    const auto picker = gui::Window::topWindowOf(*thread->task());
    gui::test::sendKey(*thread, key::fn(4));
    ASSERT_TRUE(gui::test::pumpUntil([&] { return gui::Window::topWindowOf(*thread->task()) != picker; }, 10000));
    ASSERT_TRUE(gui::test::waitReading(*thread, 10000));
    ASSERT_TRUE(gui::test::answer(*thread, "V"));
    auto w = top(thread, "Vevő Kft. részletes forgalma", picker);
    ASSERT_TRUE(w) << onTop(thread);
    auto grid = testing::gridOf(*w);
    ASSERT_TRUE(grid);
    gui::Browse& b = grid->browse();
    ASSERT_TRUE(gui::test::pumpUntil([&] { return b.filledRows() == 2; }));
    b.forceStable();
    card = testing::rowsOf(*grid, b.colCount());
    for (int c = 1; c <= b.colCount(); ++c) footers += "|" + std::string(rt::alltrim(b.footingText(c)));
  }();
  leave(thread);
  partners::turnover_detail::resetForTests();
  ASSERT_EQ(card.size(), 2u) << footers;
  // Number, dates, payment mode, total, what is left to pay after the links, the settlement date
  // and the days late (due 10 February, settled 4 March).
  EXPECT_TRUE(has(card[0], "|SZ-1|2024.02.10|2024.02.10|AT|1,000.00|0.00|2024.03.04|23")) << card[0];
  EXPECT_TRUE(has(card[1], "|SZ-2|2024.02.20|2024.02.20|AT|2,000.00|600.00|")) << card[1];
  EXPECT_TRUE(has(footers, "|3,000.00|600.00|")) << footers;
}

}  // namespace
}  // namespace vab
