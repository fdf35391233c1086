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
#include "db/access/access.h"
#include "util/workarea_save.h"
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
using testing::entries;
using testing::FunctionThreadRef;
using testing::onTop;
using testing::top;

bool has(const std::string& text, const std::string& part) { return testing::hasSqueezed(text, part); }

class AccCashVoucherAcceptance : public testing::FinanceDeskTest {
 protected:
  void SetUp() override {
    // The rounding item's titles are read once per run.
    finance::cash::items_detail::resetCaches();
    begin("vab-accept-cash-voucher", 2024, 3, 4);
    ASSERT_NO_FATAL_FAILURE(newFinanceFirm({{"SMPBizKell", Value(false)}}));
    // The desks and persons an installation keeps, made where the start-up left them out.
    makeMissingTables({"PENZTAR", "SZEMELY", "KPJC"});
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

// A gross item split with F6: 1270 in the first item, F6 in the next row's title chooses the rate
// "27" in the VAT-rate look-up; the item keeps 1000, the row below takes the VAT item on 466 with
// the text "27% ÁFA, Alap:1000.00" and 270. Saved with PgDn.
TEST_F(AccCashVoucherAcceptance, GrossItemSplitWithF6AndSaved) {
  FunctionThreadRef t = desk_.fromMenu("Bevételi pénztárbizonylat");
  ASSERT_TRUE(t);
  [&] {
    auto form = top(t, "Bevételi pénztárbizonylat felvitele");
    ASSERT_TRUE(form) << onTop(t);
    ASSERT_TRUE(testing::fill(t, *form, finance::cash::kPartner, "1"));
    choosePartner(t, form);
    ASSERT_TRUE(testing::fill(t, *form, finance::cash::kPartnerName, "Vevő Kft."));
    ASSERT_TRUE(testing::fill(t, *form, itemField(1, finance::cash::kRowTitle), "100"));
    ASSERT_TRUE(testing::fill(t, *form, itemField(1, finance::cash::kRowAmount), "1270"));
    // Enter took the cursor to the next row's title: F6 there.
    ASSERT_TRUE(testing::focusOn(t, *form, itemField(2, finance::cash::kRowTitle)));
    ASSERT_TRUE(testing::press(t, *form, key::fn(6)));
    std::shared_ptr<gui::Window> rates;
    ASSERT_TRUE(gui::test::pumpUntil([&] {
      rates = gui::Window::topWindowOf(*t->task());
      return rates && rates != form && rates->title().find("ÁFA kulcsok") != std::string::npos && gui::test::readsInput(*t->task());
    }, 30000)) << onTop(t);
    gui::test::sendKey(*t, key::Enter);
    ASSERT_TRUE(gui::test::pumpUntil([&] {
      return testing::shown(*form, itemField(2, finance::cash::kRowAmount)) == "270.00";
    }, 30000)) << entries(*form);
    EXPECT_EQ(testing::shown(*form, itemField(1, finance::cash::kRowAmount)), "1000.00") << entries(*form);
    EXPECT_EQ(testing::shown(*form, itemField(2, finance::cash::kRowTitle)), "100") << entries(*form);
    EXPECT_EQ(testing::shown(*form, itemField(2, finance::cash::kRowAccount)), "466") << entries(*form);
    EXPECT_EQ(testing::shown(*form, itemField(2, finance::cash::kRowText)), "27% ÁFA, Alap:1000.00") << entries(*form);
    EXPECT_TRUE(has(testing::shown(*form, finance::cash::totalElem()), "1,270.00")) << entries(*form);
    // Accepted once the form reads again (the split lets the pending events through first).
    ASSERT_TRUE(gui::test::pumpUntil([&] { return gui::Window::topWindowOf(*t->task()) == form; }, 30000)) << onTop(t);
    ASSERT_TRUE(testing::press(t, *form, key::PgDn));
    choosePartner(t, form);
    std::shared_ptr<gui::Window> question;
    ASSERT_TRUE(gui::test::pumpUntil([&] {
      question = gui::Window::topWindowOf(*t->task());
      return question && question != form && gui::test::readsInput(*t->task());
    }, 30000)) << onTop(t) << entries(*form);
    ASSERT_TRUE(has(allTexts(*question), "Bizonylat nyomtatás indítható ?")) << allTexts(*question);
    ASSERT_TRUE(gui::test::answer(*t, "N"));
  }();
  leave(t);
  EXPECT_EQ(testing::readBack(dir_, "PTARFEJ", "PTSZAM,PTKIBE,PTOSSZEG"), (std::vector<std::string>{"2024100001|B|1270.0"}));
  EXPECT_EQ(testing::readBack(dir_, "PTARTET", "PTTSOR,PTTTETEL,PTTKPJOG,PTTFOKSZ,PTTSZOVEG,PTTOSSZEG"),
            (std::vector<std::string>{"2024100001|1|100|911|Áru eladás|1000.0", "2024100001|2|100|466|27% ÁFA, Alap:1000.00|270.0"}));
}

// Invoices paid in cash. Invoice 1002 of partner 1 for 1002 Ft, open ("KPJOGCIM.TXT" gives a
// receipt for a sales invoice the title 100). The invoice selection is the real one: "+" marks
// invoice 1002 and Ctrl+Enter opens the voucher window with it. The links' routines stand in
// here, registered only while they are missing, and do the least the voucher needs of them:
// KAPOCS writes a voucher's link records in KSZAMBAN (1), tells whether a voucher
// has none (2) and removes them (3); SZKESZALL marks an invoice paid (LKESZ 6, PUTELJDAT the
// day) while its links cover its total and open (2) otherwise.
class AccCashVoucherInvoices : public AccCashVoucherAcceptance {
 protected:
  void SetUp() override {
    AccCashVoucherAcceptance::SetUp();
    if (HasFatalFailure()) return;
    std::ofstream(dir_ / "KPJOGCIM.TXT", std::ios::binary) << "100\r\n";
    // The legal titles of the note are read by the finance part's start-up.
    ASSERT_TRUE(rt::callFunction("FILES_KP").logicalOr(false));
    testing::seedFields("szlafej", {{{"SZAMLSZAM", Value("1002")}, {"SZALLDAT", Value(rt::Date::fromYmd(2024, 3, 1))},
                                     {"SZAMLDAT", Value(rt::Date::fromYmd(2024, 3, 1))}, {"FIZHAT", Value(rt::Date::fromYmd(2024, 3, 4))},
                                     {"VEVOKOD", Value(1)}, {"FIZETOKOD", Value(1)}, {"FIZETMOD", Value("K")},
                                     {"SZOSSZEG", Value::number(1002, 2)}, {"LKESZ", Value(2)}}});
    table::workAreas().closeAll();
    stand("KAPOCS", [](rt::Args a) { return Value(links(a[1].stringOr("+"), a[2], a[3], a[4], static_cast<int>(a[5].numberOr(0)))); });
    stand("SZKESZALL", [](rt::Args a) {
      settle(a[1]);
      return Value();
    });
  }
  void restore() override {
    for (const auto& n : added_) rt::unregisterFunction(n);
    added_.clear();
  }
  void stand(const char* name, rt::NativeFn fn) {
    if (rt::functionExists(name)) return;
    added_.push_back(name);
    rt::registerFunction(name, std::move(fn), 0, 9);
  }

  // The link records of the voucher `number` in the sales links (the stand-in of KAPOCS).
  static bool links(const std::string& dir, const Value& invoices, const Value& number, const Value& amounts, int mode) {
    if (dir != "+") return mode == 2;
    CurrentAreaBack back;
    const Value d = rt::publics::get("kszamban");
    if (!DBSELECT(d)) return false;
    table::WorkArea* w = table::workAreas().currentArea();
    bool any = false;
    if (mode == 1) {
      for (size_t i = 1; invoices.isArray() && i <= invoices.asArray()->size(); ++i) {
        if (!DB_IO(d, DBIO_APPEND)) return false;
        w->fieldPut("KSZAMSZAM", invoices.asArray()->at(i));
        w->fieldPut("KERTEK", amounts.asArray()->at(i));
        w->fieldPut("KPENZTSZ", number);
        DB_IO(d, DBIO_COMMIT);
        DB_IO(d, DBIO_UNLOCK);
      }
      return true;
    }
    for (w->goTop(); !w->eof(); w->skip(1)) {
      if (w->deleted() || w->fieldGet("KPENZTSZ").numberOr(0) != number.numberOr(-1)) continue;
      any = true;
      if (mode == 3 && w->dbrlock(w->recNo())) {
        w->deleteRecord();
        w->commit();
        w->dbrunlock(w->recNo());
      }
    }
    return mode == 2 ? !any : true;
  }
  // The settled state of the invoices (the stand-in of SZKESZALL).
  static void settle(const Value& invoices) {
    CurrentAreaBack back;
    for (size_t i = 1; invoices.isArray() && i <= invoices.asArray()->size(); ++i) {
      const std::string inv(rt::alltrim(invoices.asArray()->at(i).stringOr("")));
      double linked = 0;
      if (!DBSELECT(rt::publics::get("kszamban"))) return;
      table::WorkArea* k = table::workAreas().currentArea();
      for (k->goTop(); !k->eof(); k->skip(1))
        if (!k->deleted() && rt::alltrim(k->fieldGet("KSZAMSZAM").stringOr("")) == inv) linked += k->fieldGet("KERTEK").numberOr(0);
      if (!DBSELECT(rt::publics::get("szlafej"))) return;
      table::WorkArea* h = table::workAreas().currentArea();
      for (h->goTop(); !h->eof(); h->skip(1)) {
        if (rt::alltrim(h->fieldGet("SZAMLSZAM").stringOr("")) != inv || !h->dbrlock(h->recNo())) continue;
        const bool paid = linked >= h->fieldGet("SZOSSZEG").numberOr(0);
        h->fieldPut("LKESZ", Value(paid ? 6 : 2));
        h->fieldPut("PUTELJDAT", paid ? Value(rt::clock::today()) : Value(rt::Date()));
        h->commit();
        h->dbrunlock(h->recNo());
      }
    }
  }

  std::vector<std::string> added_;
};

// The sales invoice's cash voucher from its menu row: the invoice 1002 chosen, the receipt opens
// pre-filled (partner 1, title 100, 1002 with the text "1002 számla.kiegy.", the rounding row
// −2 on 969), saved with PgDn: the voucher of 1000, its link to invoice 1002, the invoice paid.
TEST_F(AccCashVoucherInvoices, InvoicePaidInCashIsLinkedAndPaid) {
  FunctionThreadRef t = desk_.fromMenu("Értékesítési számla pénztárbizonylata");
  ASSERT_TRUE(t);
  [&] {
    // The kind of the link: the sales invoice (the first entry).
    std::shared_ptr<gui::Window> choice;
    ASSERT_TRUE(gui::test::pumpUntil([&] {
      choice = gui::Window::topWindowOf(*t->task());
      return choice && gui::test::readsInput(*t->task());
    }, 30000)) << onTop(t);
    ASSERT_TRUE(has(allTexts(*choice), "Számlakapcsolat jellege")) << allTexts(*choice);
    gui::test::sendKey(*t, key::Enter);
    auto selection = top(t, "Pénztárbizonylat kiállítására váró értékesítési számlák");
    ASSERT_TRUE(selection) << onTop(t);
    gui::test::sendKey(*t, '+');
    ASSERT_TRUE(gui::test::waitReading(*t, 20000)) << onTop(t);
    gui::test::sendKey(*t, key::CtrlEnter);
    auto form = top(t, "Bevételi pénztárbizonylat felvitele");
    ASSERT_TRUE(form) << onTop(t);
    EXPECT_EQ(testing::shown(*form, finance::cash::kPartner), "1") << entries(*form);
    EXPECT_EQ(testing::shown(*form, finance::cash::kPartnerName), "Vevő Kft.") << entries(*form);
    EXPECT_EQ(testing::shown(*form, itemField(1, finance::cash::kRowTitle)), "100") << entries(*form);
    EXPECT_EQ(testing::shown(*form, itemField(1, finance::cash::kRowText)), "1002 számla.kiegy.") << entries(*form);
    EXPECT_EQ(testing::shown(*form, itemField(1, finance::cash::kRowAmount)), "1002.00") << entries(*form);
    EXPECT_EQ(testing::shown(*form, itemField(2, finance::cash::kRowTitle)), "969") << entries(*form);
    EXPECT_EQ(testing::shown(*form, itemField(2, finance::cash::kRowAmount)), "-2.00") << entries(*form);
    ASSERT_TRUE(testing::press(t, *form, key::PgDn));
    choosePartner(t, form);
    std::shared_ptr<gui::Window> question;
    ASSERT_TRUE(gui::test::pumpUntil([&] {
      question = gui::Window::topWindowOf(*t->task());
      return question && question != form && gui::test::readsInput(*t->task());
    }, 30000)) << onTop(t) << entries(*form);
    ASSERT_TRUE(has(allTexts(*question), "Bizonylat nyomtatás indítható ?")) << allTexts(*question);
    ASSERT_TRUE(gui::test::answer(*t, "N"));
  }();
  leave(t);
  EXPECT_EQ(testing::readBack(dir_, "PTARFEJ", "PTSZAM,PTKIBE,PTPARKOD,PTOSSZEG"),
            (std::vector<std::string>{"2024100001|B|1|1000.0"}));
  EXPECT_EQ(testing::readBack(dir_, "PTARTET", "PTTSOR,PTTTETEL,PTTKPJOG,PTTSZOVEG,PTTOSSZEG"),
            (std::vector<std::string>{"2024100001|1|100|1002 számla.kiegy.|1002.0", "2024100001|2|969|Kerekítési különbözet|-2.0"}));
  EXPECT_EQ(testing::readBack(dir_, "KSZAMBAN", "KSZAMSZAM,KERTEK,KPENZTSZ"), (std::vector<std::string>{"1002|1002.0|2024100001"}));
  EXPECT_EQ(testing::readBack(dir_, "SZLAFEJ", "SZAMLSZAM,LKESZ,PUTELJDAT"), (std::vector<std::string>{"1002|6|2024-03-04"}));
}

// A cash invoice through "Számla felvétele" with the cash vouchers of cash invoices on
// ("SMPBizKell"): one A-100 at 1000 + 27% to partner 1, paid "KP". After its lines and the print
// question, "Pénztárbizonylatot kiállít a számlához ?" Igen opens the receipt pre-filled with the
// payer and 1270; saved, it is linked to the invoice, which is paid. Deleting the voucher from
// its menu row (the voucher list stands in while it is missing) removes the link and leaves the
// invoice open again.
class AccCashVoucherCashInvoice : public AccCashVoucherInvoices {
 protected:
  void SetUp() override {
    AccCashVoucherInvoices::SetUp();
    if (HasFatalFailure()) return;
    testing::seedFields("fizmod", {{{"FIKOD", Value("KP")}, {"FINEV", Value("Készpénz")}}});
    {
      // Partner 1 is a domestic customer.
      const Value partner = rt::publics::get("partner");
      ASSERT_TRUE(DBSELECT(partner, Value(false), Value(1)));
      ASSERT_TRUE(DB_IO(partner, DBIO_RLOCK));
      table::workAreas().currentArea()->fieldPut("PORSZ", Value("HU"));
      DB_IO(partner, DBIO_COMMIT);
      DB_IO(partner, DBIO_UNLOCK);
      DB_IO(partner, DBIO_CLOSE);
    }
    testing::seedFields("agtor", {{{"ASZAM", Value("A-100")}, {"ANEV", Value("Csavar M6")}, {"AMEE", Value("db")}, {"AAFA", Value("27")},
                                   {"AAR1", Value::number(1000, 2)}, {"AELSZAR", Value::number(600, 2)}}});
    testing::seedFields("raktar", {{{"RAKSZAM", Value(1)}, {"RASZAM", Value("A-100")}, {"RNYITOKM", Value::number(10, 3)}}});
    table::workAreas().closeAll();
    rt::publics::set("SMPBizKell", Value(true));
  }
  void TearDown() override {
    AccCashVoucherInvoices::TearDown();
    rt::publics::set("SMPBizKell", Value(false));
  }
  static std::shared_ptr<gui::PushButton> button(gui::Window& w, const std::string& caption) {
    for (auto& c : gui::test::controls(w, gui::ControlKind::PushButton))
      if (rt::alltrim(c->caption()) == caption) return std::dynamic_pointer_cast<gui::PushButton>(c);
    return nullptr;
  }
};

TEST_F(AccCashVoucherCashInvoice, CashInvoiceGetsItsVoucherAndTheDeletedVoucherLeavesItOpen) {
  std::string number;
  {
    SCOPED_TRACE("invoice");
    FunctionThreadRef t = desk_.fromMenu("Számla felvétele");
    ASSERT_TRUE(t);
    [&] {
      auto form = top(t, "Számla fejléc adatok");
      ASSERT_TRUE(form) << onTop(t);
      for (const auto& [field, text] : std::vector<std::pair<int, std::string>>{{23, "1"}, {5, "1"}, {10, "KP"}, {2, "20240304"}})
        ASSERT_TRUE(testing::fill(t, *form, field, text)) << field;
      number = testing::shown(*form, 1);
      ASSERT_TRUE(testing::press(t, *form, key::PgDn));
      auto line = top(t, "számla tétel felvitele", form);
      ASSERT_TRUE(line) << onTop(t);
      ASSERT_TRUE(testing::fill(t, *line, 3, "A-100"));
      auto prices = top(t, "Árak", line);
      ASSERT_TRUE(prices) << onTop(t);
      gui::test::sendKey(*t, key::Enter);
      ASSERT_TRUE(testing::fill(t, *line, 12, "1"));
      ASSERT_TRUE(testing::fill(t, *line, 4, "1"));
      ASSERT_TRUE(testing::press(t, *line, key::PgDn));
      auto next = top(t, "számla tétel felvitele", line);
      ASSERT_TRUE(next) << onTop(t);
      gui::test::sendKey(*t, key::Esc);
      auto lines = top(t, "számú számla tételei", next);
      ASSERT_TRUE(lines) << onTop(t);
      auto accept = button(*lines, "Jóváhagy : CTRL+Enter");
      ASSERT_TRUE(accept) << allTexts(*lines);
      if (auto grid = testing::gridOf(*lines)) gui::test::pumpUntil([&] { return grid->browse().filledRows() >= 1; }, 30000);
      ASSERT_TRUE(gui::test::pumpUntil([&] { return gui::test::readsInput(*t->task()); }, 30000));
      for (int i = 0; i < 5 && gui::Window::topWindowOf(*t->task()) == lines; ++i) {
        accept->click();
        gui::test::pumpUntil([&] { return gui::Window::topWindowOf(*t->task()) != lines; }, 5000);
      }
      // The questions after the lines until the voucher's: "N" to the others.
      std::shared_ptr<gui::Window> receipt;
      for (int i = 0; i < 10 && !receipt; ++i) {
        std::shared_ptr<gui::Window> w;
        ASSERT_TRUE(gui::test::pumpUntil([&] {
          w = gui::Window::topWindowOf(*t->task());
          return w && w != lines && gui::test::readsInput(*t->task());
        }, 30000)) << onTop(t);
        const std::string shownText = allTexts(*w);
        if (has(w->title(), "Bevételi pénztárbizonylat felvitele")) receipt = w;
        else if (has(shownText, "Pénztárbizonylatot kiállít a számlához ?") || has(shownText, "Készletmódosítás következik"))
          gui::test::answer(*t, "I");
        else if (has(shownText, "?")) gui::test::answer(*t, "N");
        else gui::test::sendKey(*t, key::Enter);
        if (!receipt) gui::test::pumpUntil([&] { return gui::Window::topWindowOf(*t->task()) != w; }, 30000);
      }
      ASSERT_TRUE(receipt) << onTop(t);
      EXPECT_EQ(testing::shown(*receipt, finance::cash::kPartner), "1") << entries(*receipt);
      EXPECT_EQ(testing::shown(*receipt, finance::cash::kPartnerName), "Vevő Kft.") << entries(*receipt);
      EXPECT_EQ(testing::shown(*receipt, itemField(1, finance::cash::kRowAmount)), "1270.00") << entries(*receipt);
      EXPECT_EQ(testing::shown(*receipt, itemField(1, finance::cash::kRowText)), std::string(rt::alltrim(number)) + " számla.kiegy.")
          << entries(*receipt);
      ASSERT_TRUE(testing::press(t, *receipt, key::PgDn));
      choosePartner(t, receipt);
      std::shared_ptr<gui::Window> question;
      ASSERT_TRUE(gui::test::pumpUntil([&] {
        question = gui::Window::topWindowOf(*t->task());
        return question && question != receipt && gui::test::readsInput(*t->task());
      }, 30000)) << onTop(t) << entries(*receipt);
      ASSERT_TRUE(has(allTexts(*question), "Bizonylat nyomtatás indítható ?")) << allTexts(*question);
      ASSERT_TRUE(gui::test::answer(*t, "N"));
    }();
    leave(t);
  }
  const std::string inv(rt::alltrim(number));
  EXPECT_EQ(testing::readBack(dir_, "PTARFEJ", "PTSZAM,PTKIBE,PTPARKOD,PTOSSZEG"), (std::vector<std::string>{"2024100001|B|1|1270.0"}));
  EXPECT_EQ(testing::readBack(dir_, "KSZAMBAN", "KSZAMSZAM,KERTEK,KPENZTSZ"), (std::vector<std::string>{inv + "|1270.0|2024100001"}));
  EXPECT_EQ(testing::readBack(dir_, "SZLAFEJ", "SZAMLSZAM,FIZETMOD,SZOSSZEG,LKESZ"),
            (std::vector<std::string>{"1002|K|1002.0|2", inv + "|KP|1270.0|6"}));
  {
    SCOPED_TRACE("delete");
    FunctionThreadRef t = desk_.fromMenu("Pénztárbizonylat törlése");
    ASSERT_TRUE(t);
    [&] {
      // The voucher list of the row, on its one voucher: Enter opens it for deletion.
      auto list = top(t, "Pénztárbizonylat");
      ASSERT_TRUE(list) << onTop(t);
      auto grid = testing::gridOf(*list);
      ASSERT_TRUE(grid) << allTexts(*list);
      ASSERT_TRUE(gui::test::pumpUntil([&] { return grid->browse().filledRows() == 1; })) << onTop(t);
      gui::test::sendKey(*t, key::Enter);
      std::shared_ptr<gui::Window> question;
      ASSERT_TRUE(gui::test::pumpUntil([&] {
        question = gui::Window::topWindowOf(*t->task());
        return question && gui::test::readsInput(*t->task()) && has(allTexts(*question), "Valóban törölni akarja ?");
      }, 30000)) << onTop(t);
      ASSERT_TRUE(gui::test::answer(*t, "I"));
    }();
    leave(t);
  }
  EXPECT_EQ(testing::readBack(dir_, "PTARFEJ", "PTSZAM,PTOSSZEG"), (std::vector<std::string>{"2024100001|1270.0|*"}));
  for (const auto& row : testing::readBack(dir_, "KSZAMBAN", "KSZAMSZAM,KPENZTSZ")) EXPECT_TRUE(row.ends_with("|*")) << row;
  EXPECT_EQ(testing::readBack(dir_, "SZLAFEJ", "SZAMLSZAM,LKESZ"), (std::vector<std::string>{"1002|2", inv + "|2"}));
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
