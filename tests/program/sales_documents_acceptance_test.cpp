// The sales documents of a clerk's day on the demo firm as `vab --create-data DIR --demo` makes it,
// on the day it is made: a customer order of 10 × K-002 at 32.00 (VAT 27) for partner 2, turned
// from "Vevői rendelések" into a delivery note (F5) and then offered for an invoice (F6); invoice
// lines typed in "Számla felvétele" with the demo's partner discounts (partner 1: 5 %, partner 2:
// 8 % on the group of K-002 and K-004). The real list, header editor, line editor, price box and
// message boxes run in the program's function threads and are typed into as the clerk types;
// python3-dbf reads the tables back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/browse.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "program/desk_test.h"
#include "program/form_driver.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"
#include "sales/lines/line_helpers.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Value;
using testing::allTexts;
using testing::answerUntil;
using testing::button;
using testing::entries;
using testing::fill;
using testing::FunctionThreadRef;
using testing::onTop;
using testing::shown;
using testing::top;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The cell of a list's row under the column whose heading begins with `heading`.
std::string cellUnder(gui::Browse& b, int row, const std::string& heading) {
  for (int c = 1; c <= b.colCount(); ++c)
    if (rt::alltrim(b.headingText(c)).rfind(heading, 0) == 0) return std::string(rt::alltrim(b.cellText(row, c)));
  return "<no column " + heading + ">";
}

class DemoSales : public testing::DeskTest {
 protected:
  void SetUp() override {
    // The demo dates its documents from the real day: the clock stands at 10 of that day.
    rt::clock::setFixed(std::nullopt);
    today_ = rt::clock::today();
    begin("vab-accept-demo-sales", today_.year(), today_.month(), today_.day());
    ASSERT_EQ(testing::runVab({"--create-data", dir_.string(), "--demo"}), 0);
    // Whether the firm keeps partner discounts is decided once a run: an earlier firm's answer
    // goes.
    sales::lines::line_helpers_detail::forgetSwitches();
    openData();
    table::workAreas().closeAll();
    rt::publics::set("nIllKulcs", Value(9));
    rt::publics::set("nTphKod", Value(1));
    desk_.open();
  }

  void TearDown() override {
    testing::DeskTest::TearDown();
    sales::lines::line_helpers_detail::forgetSwitches();
  }

  // The order of partner 2: 10 × K-002 at 32.00, nothing delivered yet. Its number lies past any
  // the demo or a clerk would draw this year, so the order list ends on it.
  void seedOrder() {
    order_ = std::to_string(today_.year()) + "199999";
    testing::seedFields("rendfej", {{{"RTELEPKOD", Value(1)}, {"RRENDSZAM", Value::number(rt::val(order_).value)},
                                     {"RRENDDAT", Value(today_)}, {"RVEVOKOD", Value(2)}, {"RFIZETOKOD", Value(2)},
                                     {"RFIZETMOD", Value("ÁT")}, {"RSZALLMOD", Value(1)}}});
    testing::seedFields("rendtet", {{{"RTRENDSZAM", Value::number(rt::val(order_).value)}, {"RTTETSZ", Value(1)},
                                     {"RTCIKKSZAM", Value("K-002")}, {"RTMENNY", Value::number(10, 2)},
                                     {"RTEGYSAR", Value::number(32, 2)}}});
    table::workAreas().closeAll();
  }

  // The date as the header form's entry takes it.
  std::string typedToday() const {
    char s[9];
    std::snprintf(s, sizeof s, "%04d%02d%02d", today_.year(), today_.month(), today_.day());
    return s;
  }

  // After a key on the order list: every window the thread puts up until the list reads again,
  // each seen by `look` (its texts) and then answered: a question by `letter` of its texts, a
  // message box or a form with Enter or PgDn, a line list with Esc. The texts seen.
  static std::vector<std::string> untilTheList(const FunctionThreadRef& t, const std::shared_ptr<gui::Window>& list,
                                               const std::function<std::string(const std::string&)>& letter,
                                               const std::function<void(gui::Window&)>& look = {}) {
    std::vector<std::string> seen;
    std::shared_ptr<gui::Window> was;
    for (int i = 0; i < 16; ++i) {
      std::shared_ptr<gui::Window> w;
      if (!gui::test::pumpUntil([&] {
            w = gui::Window::topWindowOf(*t->task());
            return w && w != was && w->isVisible() && gui::test::readsInput(*t->task());
          }, 30000)) {
        ADD_FAILURE() << "nothing reads after " << ::testing::PrintToString(seen) << ": " << onTop(t);
        break;
      }
      if (w == list) return seen;
      seen.push_back(allTexts(*w));
      if (look) look(*w);
      if (auto grid = testing::gridOf(*w)) gui::test::sendKey(grid, key::Esc);
      else if (testing::entryOf(*w, 1)) testing::press(t, *w, key::PgDn);
      else if (const std::string l = letter(seen.back()); !l.empty()) gui::test::answer(*t, l);
      else gui::test::sendKey(*t, key::Enter);
      was = w;
    }
    ADD_FAILURE() << "the list did not come back: " << ::testing::PrintToString(seen);
    return seen;
  }

  // The yes-or-no questions of a conversion: the conversion and the stock change yes, a print no;
  // "" for a message that only tells.
  static std::string yesToMaking(const std::string& text) {
    if (has(text, "nyomtat")) return "N";
    if (has(text, "?")) return "I";
    return "";
  }

  // The seeded order delivered from "Vevői rendelések" (`list`, `grid`): F5 on it, the delivery
  // note made and its editor gone through, the list reading again on the order. `seen` the texts
  // of the windows on the way, `rows` the note's lines as its line list shows them
  // ("article|quantity|VAT|gross").
  FunctionThreadRef deliveredOrder() {
    seedOrder();
    FunctionThreadRef t = listFromMenu("Vevői rendelések", "", list, grid);
    if (!t || !grid) return t;
    EXPECT_TRUE(gui::test::pumpUntil([&] { return grid->browse().filledRows() > 0; })) << onTop(t);
    EXPECT_TRUE(testing::cursorOnto(grid, order_, key::Up)) << onTop(t);
    gui::test::sendKey(grid, key::fn(5));
    seen = untilTheList(t, list, yesToMaking, [&](gui::Window& w) {
      auto lines = testing::gridOf(w);
      if (!lines || !has(w.title(), "számú szállító")) return;
      gui::Browse& b = lines->browse();
      gui::test::pumpUntil([&] { return b.filledRows() > 0; });
      for (int r = 1; r <= b.filledRows(); ++r)
        rows.push_back(cellUnder(b, r, "Árukód") + "|" + cellUnder(b, r, "Menny") + "|" + cellUnder(b, r, "ÁFA") + "|" +
                       cellUnder(b, r, "Bruttó"));
    });
    return t;
  }

  // "Számla felvétele" for `customer` paying by transfer today, up to the form of its first line.
  std::shared_ptr<gui::Window> newInvoice(FunctionThreadRef& t, const std::string& customer) {
    t = desk_.fromMenu("Számla felvétele");
    if (!t) return nullptr;
    auto form = top(t, "Számla fejléc adatok");
    if (!form) {
      ADD_FAILURE() << onTop(t);
      return nullptr;
    }
    for (const auto& [field, text] : std::vector<std::pair<int, std::string>>{{23, "1"}, {5, customer}, {10, "ÁT"}, {2, typedToday()}})
      if (!fill(t, *form, field, text)) return nullptr;
    if (!testing::press(t, *form, key::PgDn)) return nullptr;
    auto line = top(t, "számla tétel felvitele", form);
    if (!line) ADD_FAILURE() << onTop(t);
    return line;
  }

  // In a line form: the article typed and its first price taken from the price box, then the
  // warehouse 1.
  static bool article(const FunctionThreadRef& t, const std::shared_ptr<gui::Window>& line, const std::string& code) {
    if (!fill(t, *line, 3, code)) return false;
    if (!top(t, "Árak", line)) {
      ADD_FAILURE() << "no price box: " << onTop(t);
      return false;
    }
    gui::test::sendKey(*t, key::Enter);
    return fill(t, *line, 12, "1");
  }

  // The line saved with PgDn and the next, empty line form left with Esc; the line list, once
  // it reads.
  static std::shared_ptr<gui::Window> saveLastLine(const FunctionThreadRef& t, const std::shared_ptr<gui::Window>& line) {
    if (!testing::press(t, *line, key::PgDn)) return nullptr;
    auto next = top(t, "számla tétel felvitele", line);
    if (!next) {
      ADD_FAILURE() << entries(*line) << " | " << onTop(t);
      return nullptr;
    }
    gui::test::sendKey(*t, key::Esc);
    auto lines = top(t, "számú számla tételei", next);
    if (!lines) ADD_FAILURE() << onTop(t);
    return lines;
  }

  // The lines accepted ("Jóváhagy"), every question after it answered by `letter` of its texts,
  // until the function ends; the texts of the questions.
  static std::vector<std::string> accept(const FunctionThreadRef& t, gui::Window& lines,
                                         const std::function<std::string(const std::string&)>& letter) {
    std::vector<std::string> seen;
    auto ok = button(lines, "Jóváhagy : CTRL+Enter");
    if (!ok) {
      ADD_FAILURE() << allTexts(lines);
      return seen;
    }
    ok->click();
    seen = answerUntil(t, nullptr, letter);
    EXPECT_TRUE(gui::test::waitThreadEnd(*t, 30000)) << onTop(t);
    return seen;
  }
  // The stock change yes, a print and a correction no, the next empty header form left.
  static std::string saving(const std::string& text) {
    if (has(text, "Készletmódosítás következik")) return "I";
    if (has(text, "?")) return "N";
    return "";
  }

  // The invoices' heads and lines as python3-dbf reads them.
  std::vector<std::string> invoices() { return testing::readBack(dir_, "SZLAFEJ", "SZAMLSZAM,VEVOKOD"); }
  std::vector<std::string> invoiceLines() {
    return testing::readBack(dir_, "SZLATET", "SZAMLSZM,CIKKSZAM,ELMENNY,ELEGYSAR,ARENGEDM");
  }

  rt::Date today_;
  std::string order_;
  std::shared_ptr<gui::Window> list;
  std::shared_ptr<gui::BrowseControl> grid;
  std::vector<std::string> seen, rows;
};

// F5 on the order: the delivery note's line carries the order line's VAT, so its gross is the
// net of 320.00 with 27 % on it (whole forints, as the demo rounds), in the list and as stored.
TEST_F(DemoSales, ADeliveryNoteFromAnOrderCarriesTheVat) {
  FunctionThreadRef t = deliveredOrder();
  ASSERT_TRUE(t && list && grid);
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(has(seen.front(), "A szállító készíthető ?")) << seen.front();
  EXPECT_EQ(rows, std::vector<std::string>{"K-002|10.00|27|406.00"}) << ::testing::PrintToString(seen);
  EXPECT_EQ(testing::readBack(dir_, "SZALLTET", "CIKKSZAM,ELMENNY,ELEGYSAR,SZTAFA"), std::vector<std::string>{"K-002|10.0|32.0|27"});
  gui::test::sendKey(grid, key::Esc);
  EXPECT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);
}

// The order delivered in full by its note: F6 and "A számla készíthető ?" answered yes say that
// nothing is left to invoice and store no invoice, as often as the clerk asks.
TEST_F(DemoSales, AnOrderDeliveredInFullGivesNoEmptyInvoice) {
  FunctionThreadRef t = deliveredOrder();
  ASSERT_TRUE(t && list && grid);
  ASSERT_EQ(testing::readBack(dir_, "SZALLTET", "CIKKSZAM,ELMENNY").size(), 1u);
  const auto before = invoices();
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(testing::cursorOnto(grid, order_, key::Up)) << onTop(t);
    gui::test::sendKey(grid, key::fn(6));
    seen = untilTheList(t, list, yesToMaking);
    ASSERT_EQ(seen.size(), 2u) << ::testing::PrintToString(seen);
    EXPECT_TRUE(has(seen[0], "A számla készíthető ?")) << seen[0];
    EXPECT_TRUE(has(seen[1], "A rendelés minden tétele teljesítve, nincs mit számlázni !")) << seen[1];
    EXPECT_EQ(invoices(), before);
  }
  gui::test::sendKey(grid, key::Esc);
  EXPECT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);
  EXPECT_EQ(testing::readBack(dir_, "RENDTET", "RTCIKKSZAM,RTMENNY,RTSZME"), std::vector<std::string>{"K-002|10.0|10.0"});
}

// Letters in a line's quantity, and PgDn on the quantity of 0 they make, are refused with a word
// and the cursor stays, so the 5 typed next is the quantity, the price staying 32.00; the line is
// stored with 5.
TEST_F(DemoSales, LettersInALinesQuantityAreRefusedAndTheNextFigureIsTheQuantity) {
  FunctionThreadRef t;
  auto line = newInvoice(t, "2");
  ASSERT_TRUE(line);
  ASSERT_TRUE(article(t, line, "K-002"));
  ASSERT_TRUE(testing::focusOn(t, *line, 4));
  const auto refused = [&](const char* what) {
    EXPECT_TRUE(gui::test::pumpUntil([&] {
      return gui::test::readsInput(*t->task()) && testing::focusedField(*line) == 4 && has(allTexts(*line), "A mennyiség nem lehet nulla !");
    }, 30000)) << what << ": " << entries(*line) << " | " << allTexts(*line);
  };
  auto quantity = testing::entryOf(*line, 4);
  gui::test::sendKeys(quantity, "abc");
  gui::test::sendKey(quantity, key::Enter);
  refused("abc");
  gui::test::sendKey(quantity, key::PgDn);
  refused("PgDn");
  gui::test::sendKeys(quantity, "5");
  gui::test::sendKey(quantity, key::Enter);
  ASSERT_TRUE(testing::focusOn(t, *line, 5));
  EXPECT_EQ(shown(*line, 4), "5.00");
  EXPECT_EQ(shown(*line, 5), "32.00");
  auto lines = saveLastLine(t, line);
  ASSERT_TRUE(lines);
  accept(t, *lines, saving);
  const auto stored = invoiceLines();
  ASSERT_FALSE(stored.empty());
  EXPECT_EQ(stored.back().substr(stored.back().find('|') + 1).rfind("K-002|5.0|32.0|", 0), 0u) << stored.back();
}

// The partner's discount on the article's group fills the invoice line's "Árengedmény" as the
// article is entered, and the line is stored with it.
TEST_F(DemoSales, ThePartnersDiscountFillsTheInvoiceLine) {
  struct Case {
    const char *customer, *code, *discount;
  };
  for (const Case& c : {Case{"2", "K-002", "8.0"}, Case{"1", "K-004", "5.0"}}) {
    SCOPED_TRACE(c.code);
    FunctionThreadRef t;
    auto line = newInvoice(t, c.customer);
    ASSERT_TRUE(line);
    ASSERT_TRUE(article(t, line, c.code));
    EXPECT_EQ(shown(*line, 6), c.discount) << entries(*line);
    ASSERT_TRUE(fill(t, *line, 4, "10"));
    auto lines = saveLastLine(t, line);
    ASSERT_TRUE(lines);
    accept(t, *lines, saving);
    const auto stored = invoiceLines();
    ASSERT_FALSE(stored.empty());
    const std::string last = stored.back().substr(stored.back().find('|') + 1);
    EXPECT_EQ(last.substr(0, last.find('|')), c.code);
    EXPECT_EQ(last.substr(last.rfind('|') + 1), c.discount);
  }
}

// A line of -3 is taken (a return may stand on an invoice beside what is sold), but an invoice of
// nothing but a return is refused when its lines are accepted ("Érték hiba !"), and nothing of it
// is stored.
TEST_F(DemoSales, AnInvoiceOfOnlyAReturnIsRefused) {
  const auto before = invoices();
  FunctionThreadRef t;
  auto line = newInvoice(t, "2");
  ASSERT_TRUE(line);
  ASSERT_TRUE(article(t, line, "K-002"));
  ASSERT_TRUE(fill(t, *line, 4, "-3"));
  auto lines = saveLastLine(t, line);
  ASSERT_TRUE(lines);
  const auto seen = accept(t, *lines, saving);
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const std::string& s) { return has(s, "Érték hiba !|Negatív vagy 0 érték !"); }))
      << ::testing::PrintToString(seen);
  EXPECT_EQ(invoices(), before);
}

}  // namespace
}  // namespace vab
