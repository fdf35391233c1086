// The expected turnover of an article (its stock, then the open customer-order and
// supplier-order items by deadline with a running balance, each balance coloured by its sign)
// and the stock list against the orders due by a period end; F4 of each line, the period form.
#include <gtest/gtest.h>

#include "sales/order_intake/stock/stock_orders_fixture.h"

namespace vab::testing {
namespace {

using rt::Value;
using namespace sales::order_intake;

class ExpectedTurnover : public StockOrdersTest {
 protected:
  // The processing notice: its text, and the windows closed.
  std::vector<std::string> notices;
  int closed = 0;
  NamedStandIn notice_{"MUKJELZ", [this](rt::Args a) {
                         notices.push_back(a[1].stringOr(""));
                         return Value();
                       }};
  NamedStandIn close_{"ABLAKZAR", [this](rt::Args) {
                        ++closed;
                        return Value();
                      }};
  // Per row: kind text, quantity, balance, date, partner, order number (trimmed but the kind).
  static std::vector<std::string> row(const PickerSeen& s, size_t r) {
    std::vector<std::string> out;
    const auto& cells = s.rows.at(r);
    out.push_back(text(cells.at(0)));
    for (size_t i = 1; i < 6; ++i) out.push_back(trimmedText(cells.at(i)));
    return out;
  }
};

TEST_F(ExpectedTurnover, BalancesAndColoursInEveryLanguage) {
  struct Case {
    int lang;
    std::vector<std::string> kinds;  // stock, customer order, supplier order, as padded
    std::vector<std::string> headings;
    std::string title, help, notice;
  };
  const std::vector<Case> cases{
      {1, {"Akt.készlet ", "Megrendelés ", "Száll.megr. "}, {"Típus", "Mennyiség", "Egyenleg", "Dátum", "Partner", "Rend.szám"},
       "Csavar várható forgalma", "F4:Rendelés", "Feldolgozás folyik"},
      {2, {"Lagermenge   ", "Bestellung   ", "Lieferantbest"}, {"Typ", "Menge", "Bilanz", "Datum", "Kunde", "Bestell.nr."}, "Csavar",
       "F4:Bestellung", "Datenbearbeitung"},
      {3, {"Stock amount ", "Cust.order   ", "Suppl.order  "}, {"Type", "Amount", "Balance", "Date", "Customer", "Order no."}, "Csavar",
       "F4:Order", "Data processing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    language(c.lang);
    pickers.clear();
    notices.clear();
    stockQueries.clear();
    closed = 0;
    RENDLISTA(Value(0), Value("A1"));
    ASSERT_EQ(pickers.size(), 1u);
    const PickerSeen& s = pickers[0];
    ASSERT_EQ(s.rows.size(), 4u);
    const std::string d12 = DATATOSTR(date(2025, 3, 12)), d15 = DATATOSTR(date(2025, 3, 15)), d20 = DATATOSTR(date(2025, 3, 20));
    EXPECT_EQ(row(s, 0), (std::vector<std::string>{c.kinds[0], "10.00", "10.00", "", "", ""}));
    EXPECT_EQ(row(s, 1), (std::vector<std::string>{c.kinds[1], "4.00", "6.00", d12, "Első", "50"}));
    EXPECT_EQ(row(s, 2), (std::vector<std::string>{c.kinds[2], "6.00", "12.00", d15, "Szállító", "700"}));
    EXPECT_EQ(row(s, 3), (std::vector<std::string>{c.kinds[1], "15.00", "-3.00", d20, "Második", "52"}));
    // Quantity in the quantity picture, the balance two places wider.
    EXPECT_EQ(text(s.rows[3][1]), "     15.00");
    EXPECT_EQ(text(s.rows[3][2]), "       -3.00");
    // The stock row's blanks set the widths of the columns it has no value for.
    EXPECT_EQ(text(s.rows[0][3]).size(), 10u);
    EXPECT_EQ(text(s.rows[0][4]).size(), 15u);
    EXPECT_EQ(s.headings, c.headings);
    for (size_t r = 0; r < 3; ++r) EXPECT_EQ(colourOf(s, r, 3), "-1,15") << r;
    EXPECT_EQ(colourOf(s, 3, 3), "7,8");
    EXPECT_TRUE(s.colours.asArray()->at(1).isNil());
    EXPECT_TRUE(s.colours.asArray()->at(2).isNil());
    EXPECT_EQ(s.title, c.title);
    EXPECT_NE(s.help.find(c.help), std::string::npos) << s.help;
    EXPECT_EQ(s.help.rfind(",F4:"), s.help.size() - c.help.size() - 1);
    EXPECT_EQ(trimmedText(s.window.asArray()->at(1)) + "," + trimmedText(s.window.asArray()->at(2)) + "," +
                  trimmedText(s.window.asArray()->at(3)) + "," + trimmedText(s.window.asArray()->at(4)),
              "5,10,17,67");
    EXPECT_EQ(stockQueries, std::vector<std::string>{"0/A1/T"});
    EXPECT_EQ(notices, std::vector<std::string>{c.notice});
    EXPECT_EQ(closed, 1);  // the notice closed before the list shows
  }
}

TEST_F(ExpectedTurnover, AZeroBalanceIsDrawnAsANegativeOne) {
  stock["A1"] = 4;
  RENDLISTA(Value(0), Value("A1"));
  ASSERT_EQ(pickers.size(), 1u);
  const PickerSeen& s = pickers[0];
  EXPECT_EQ(trimmedText(s.rows[1][2]), "0.00");
  EXPECT_EQ(colourOf(s, 0, 3), "-1,15");
  EXPECT_EQ(colourOf(s, 1, 3), "7,8");
  EXPECT_EQ(colourOf(s, 2, 3), "-1,15");
  EXPECT_EQ(colourOf(s, 3, 3), "7,8");
}

TEST_F(ExpectedTurnover, F4OpensTheLineOfEachKindAndComesBack) {
  const Value mine = lookup::common::block([] { return Value(); }, "{||NIL}");
  lookup::common::setKey(kKeyF4, mine);
  std::vector<bool> boundMeanwhile;
  inPicker = [&](PickerSeen& s) {
    ASSERT_TRUE(s.f4.isBlock());
    for (const auto& r : s.rows) {
      Value aRow = Value::array(r);
      rt::evalBlock(s.f4, std::span<Value>(&aRow, 1));
      boundMeanwhile.push_back(f4WhileOpen);
      // Back in the list, F4 is the list's again.
      EXPECT_EQ(lookup::common::keyOf(kKeyF4).asBlock().get(), s.f4.asBlock().get());
    }
  };
  RENDLISTA(Value(0), Value("A1"));
  EXPECT_EQ(opened, (std::vector<std::string>{"RAKT_LST 0/A1/4", "RENDFKARB 50/4/F", "SRENDFKARB 700/4/F", "RENDFKARB 52/4/F"}));
  EXPECT_EQ(boundMeanwhile, (std::vector<bool>{false, false, false, false}));  // no second level
  EXPECT_EQ(lookup::common::keyOf(kKeyF4).asBlock().get(), mine.asBlock().get());
}

TEST_F(ExpectedTurnover, OnlyTheStockRowWhenNothingIsOpen) {
  RENDLISTA(Value(0), Value("A3"));
  ASSERT_EQ(pickers.size(), 1u);
  ASSERT_EQ(pickers[0].rows.size(), 1u);
  EXPECT_EQ(row(pickers[0], 0), (std::vector<std::string>{"Akt.készlet ", "5.00", "5.00", "", "", ""}));
}

TEST_F(ExpectedTurnover, AnOrderWithoutDeadlineComesFirstWithABlankDate) {
  seedTable("srendtet", std::vector<Row>{{{"STRENDSZAM", Value(700)}, {"STTETSZ", Value(4)}, {"STCIKKSZAM", Value("A2")}, {"STMENNY", Value(3)}}});
  RENDLISTA(Value(0), Value("A2"));
  ASSERT_EQ(pickers.size(), 1u);
  const PickerSeen& s = pickers[0];
  ASSERT_EQ(s.rows.size(), 3u);
  EXPECT_EQ(row(s, 1), (std::vector<std::string>{"Megrendelés ", "2.00", "-2.00", "", "Második", "53"}));
  EXPECT_EQ(text(s.rows[1][3]), std::string(10, ' '));
  EXPECT_EQ(row(s, 2), (std::vector<std::string>{"Száll.megr. ", "3.00", "1.00", DATATOSTR(date(2025, 3, 15)), "Szállító", "700"}));
}

TEST_F(ExpectedTurnover, TheNoteColumnOfTwoInstallations) {
  ASSERT_TRUE(DBSELECT(rt::publics::get("rendfej"), Value(false), Value(1)));
  table::WorkArea* heads = table::workAreas().currentArea();
  ASSERT_TRUE(heads->seek(Value(50), false));
  ASSERT_TRUE(heads->rlock());
  heads->fieldPut(13, Value("Sürgős, hétfőn reggel hozzák el a raktárból"));
  heads->commit();
  heads->unlockAll();
  table::workAreas().closeAll();
  for (const char* firmName : {"Demo Kft.", "RIFOPEZ Kft."}) {
    SCOPED_TRACE(firmName);
    firm(firmName);
    pickers.clear();
    RENDLISTA(Value(0), Value("A1"));
    ASSERT_EQ(pickers.size(), 1u);
    const PickerSeen& s = pickers[0];
    const bool note = std::string(firmName) != "Demo Kft.";
    ASSERT_EQ(s.headings.size(), note ? 7u : 6u);
    if (!note) continue;
    EXPECT_EQ(s.headings[6], "Megjegyz./Megrend.száma");
    EXPECT_EQ(text(s.rows[0][6]), std::string(20, ' '));
    EXPECT_EQ(text(s.rows[1][6]), "Sürgős, hétfőn regge");  // cut to 20
    EXPECT_EQ(text(s.rows[3][6]), std::string(20, ' '));
  }
}

// ---- the stock list against orders --------------------------------------------------------

class StockAgainstOrders : public ExpectedTurnover {
 protected:
  void SetUp() override {
    ExpectedTurnover::SetUp();
    rt::registerFunction("ABLAKNYIT", [this](rt::Args a) {
      windows.push_back(a[2].asArray()->at(1).stringOr(""));
      return Value();
    });
    for (const char* f : {"SAYGEN", "HELPCOLLECT", "MOZIZ"}) rt::registerFunction(f, [](rt::Args) { return Value(); });
    rt::registerFunction("GETGEN", [this](rt::Args a) {
      fields.push_back({a[8], a[7]});
      return Value();
    });
    rt::registerFunction("READMODALR", [this](rt::Args) {
      const auto [typed, key] = script.at(reads++);
      for (size_t i = 0; i < typed.size() && i < fields.size(); ++i) {
        Value v = typed[i];
        rt::evalBlock(fields[i].first, std::span<Value>(&v, 1));
        accepted.push_back(rt::evalBlock(fields[i].second).logicalOr(false));
      }
      fields.clear();
      return Value(key);
    });
  }
  // Per read: what the clerk types into the two fields, then the key that ends the read.
  std::vector<std::pair<std::vector<Value>, int>> script;
  size_t reads = 0;
  std::vector<std::pair<Value, Value>> fields;  // data block, VALID block
  std::vector<bool> accepted;                   // each typed value's VALID answer
  std::vector<std::string> windows;
  // Per row: article, name, stock, customer-ordered, supplier-ordered, balance, trimmed.
  static std::vector<std::string> cells(const PickerSeen& s, size_t r) {
    std::vector<std::string> out;
    for (const Value& v : s.rows.at(r)) out.push_back(trimmedText(v));
    return out;
  }
};

TEST_F(StockAgainstOrders, ThePeriodEndAndTheRunningOutSwitchChooseTheArticles) {
  using Rows = std::vector<std::vector<std::string>>;
  struct Case {
    Value end;
    const char* answer;
    Rows rows;
  };
  const std::vector<Case> cases{
      // Due by 03-14: order 50 and the order without a deadline; the supplier order not yet.
      {date(2025, 3, 14), "N", Rows{{"A1", "Csavar", "10.00", "4.00", "0.00", "6.00"}, {"A2", "Anya", "0.00", "2.00", "0.00", "-2.00"}}},
      {date(2025, 3, 31), "N",
       Rows{{"A1", "Csavar", "10.00", "19.00", "6.00", "-3.00"}, {"A2", "Anya", "0.00", "2.00", "0.00", "-2.00"},
            {"A5", "Szeg", "0.00", "0.00", "1.00", "1.00"}}},
      {date(2025, 3, 31), "I", Rows{{"A1", "Csavar", "10.00", "19.00", "6.00", "-3.00"}, {"A2", "Anya", "0.00", "2.00", "0.00", "-2.00"}}},
      {date(2025, 5, 1), "N",
       Rows{{"A1", "Csavar", "10.00", "19.00", "6.00", "-3.00"}, {"A2", "Anya", "0.00", "2.00", "0.00", "-2.00"},
            {"A4", "Rugó", "1.00", "0.00", "5.00", "6.00"}, {"A5", "Szeg", "0.00", "0.00", "1.00", "1.00"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(DATATOSTR(c.end) + c.answer);
    pickers.clear();
    reads = 0;
    script = {{{c.end, Value(c.answer)}, 3}};
    RKESZLLIST();
    ASSERT_EQ(pickers.size(), 1u);
    const PickerSeen& s = pickers[0];
    Rows got;
    for (size_t r = 0; r < s.rows.size(); ++r) got.push_back(cells(s, r));
    EXPECT_EQ(got, c.rows);
    EXPECT_EQ(text(s.rows[0][2]).size(), 11u);  // "9" + the quantity picture
    EXPECT_EQ(s.headings, (std::vector<std::string>{"Árukód", "Árunév", "Aktuális;készlet", "Rendelt;mennyiség", "Szállítói;megrend.", "Egyenleg"}));
    const bool runningOut = std::string(c.answer) == "I";
    if (runningOut) {
      EXPECT_TRUE(s.colours.isNil());
      EXPECT_EQ(s.title, "Készlet lista rendelés adatokkal\u00A0(csak a negatív készletbe forduló áruk)");
    } else {
      EXPECT_EQ(s.title, "Készlet lista rendelés adatokkal");
      for (size_t r = 0; r < s.rows.size(); ++r)
        EXPECT_EQ(colourOf(s, r, 6), s.rows[r][5].asString().find('-') == std::string::npos ? "-1,15" : "7,8") << r;
    }
    EXPECT_NE(s.help.find(",F4:Részletek"), std::string::npos);
  }
  EXPECT_EQ(windows.back(), "Vizsgált időszak vége");
}

TEST_F(StockAgainstOrders, ThePeriodFormRefusesADayBeforeTodayAndEscEndsQuietly) {
  // Yesterday and an empty date are refused, so is an answer other than I or N; the form is
  // read again until it is left.
  script = {{{date(2025, 3, 9), Value("X")}, 13}, {{Value(rt::Date()), Value("N")}, 13}, {{date(2025, 3, 10), Value("N")}, 27}};
  RKESZLLIST();
  EXPECT_EQ(accepted, (std::vector<bool>{false, false, false, true, true, true}));
  EXPECT_EQ(reads, 3u);
  EXPECT_TRUE(pickers.empty());
  EXPECT_TRUE(boxes.empty());
}

TEST_F(StockAgainstOrders, NothingToListSaysSo) {
  stock["A2"] = 5;
  script = {{{date(2025, 3, 10), Value("I")}, 3}};
  RKESZLLIST();
  EXPECT_TRUE(pickers.empty());
  EXPECT_EQ(boxes, std::vector<std::string>{"Nincs a kérésnek megfelelő adat !"});
}

TEST_F(StockAgainstOrders, F4OpensTheExpectedTurnoverOfTheLine) {
  script = {{{date(2025, 3, 31), Value("N")}, 3}};
  inPicker = [&](PickerSeen& s) {
    Value aRow = Value::array(s.rows.at(1));
    rt::evalBlock(s.f4, std::span<Value>(&aRow, 1));
  };
  RKESZLLIST();
  ASSERT_EQ(pickers.size(), 2u);
  EXPECT_EQ(pickers[1].title, "Anya várható forgalma");
  EXPECT_EQ(pickers[1].rows.size(), 2u);
  EXPECT_TRUE(lookup::common::keyOf(kKeyF4).isNil());  // the list's F4 is gone with it
}

TEST_F(StockAgainstOrders, TheCollectionGivesTheCallersAreaBack) {
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(1)));
  const int here = table::workAreas().current();
  bool negative = false;
  const Value row = RKGYUJT(date(2025, 3, 31), Value("A1"), negative);
  EXPECT_TRUE(negative);
  EXPECT_EQ(table::workAreas().current(), here);
  EXPECT_EQ(row.asArray()->at(6).numberOr(0), -3);
  EXPECT_TRUE(row.asArray()->at(1).isNil());  // the article's own cells are the caller's
  // Through the registry, as a code block calls it: the flag by reference.
  std::vector<Value> args{date(2025, 3, 14), Value("A1"), Value(true)};
  rt::callFunction("RKGYUJT", rt::Args(std::span<Value>(args)));
  EXPECT_FALSE(args[2].logicalOr(true));
}

}  // namespace
}  // namespace vab::testing
