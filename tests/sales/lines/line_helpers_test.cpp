// The line editor's small services: footer totals kept per thread, the transport-cost rule, the
// order-line bookkeeping, warehouses holding an article, decimals and field positions, the stock
// check at the line's warehouse, the partner discount after an article, and the switches.
#include "sales/lines/line_helpers.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "master/prices/decimals.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "sales/lines/lines_fixture.h"
#include "sales/sales_fixture.h"
#include "ui/form/entry_state.h"

namespace vab::testing {
namespace {

using namespace sales::lines;

class LineHelpersTest : public LineFormTest {
 protected:
  void SetUp() override {
    LineFormTest::SetUp();
    line_helpers_detail::forgetSwitches();
  }
  void TearDown() override {
    // The decimals are the process's: put back the defaults whatever a test wrote.
    std::filesystem::remove(data_ / "SZEKEREK.TXT");
    std::filesystem::remove(data_ / "SZTKEREK.TXT");
    prices::SETKEREKIT();
    line_helpers_detail::forgetSwitches();
    form::entry_state_detail::reset();
    LineFormTest::TearDown();
  }
  void marker(const char* name, bool present) {
    if (present) std::ofstream(data_ / name) << "1";
    else std::filesystem::remove(data_ / name);
  }
  void stock(int warehouse, const char* article, double opening, double in, double out, bool deleted = false) {
    add("raktar", {{"RAKSZAM", Value(warehouse)}, {"RASZAM", Value(article)}, {"RNYITOKM", Value(opening, 3)},
                   {"RNOVEKM", Value(in, 3)}, {"RCSOKKM", Value(out, 3)}},
        deleted);
  }
};

TEST_F(LineHelpersTest, FooterTotalsOfAForintDocument) {
  invoice("K");
  storedLine("K", 1, "A27", 1, 1000, 0, "27");
  onLines();
  // Before any kind 1 of this thread: nothing to show.
  EXPECT_EQ(TETSUMSTR(Value(3)), "        0.00");
  EXPECT_EQ(TETSUMSTR(Value(2)), "        0.00");
  EXPECT_EQ(TETSUMSTR(Value(1)), "     1000.00");
  EXPECT_EQ(TETSUMSTR(Value(2)), "      270.00");
  EXPECT_EQ(TETSUMSTR(Value(3)), "     1270.00");
  // By name, as the footer blocks call it.
  EXPECT_EQ(rt::callFunction("TETSUMSTR", {Value(3)}).stringOr(""), "     1270.00");
}

TEST_F(LineHelpersTest, FooterTotalsOfACurrencyDocument) {
  invoice("E", {{"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(300.5, 5)}});
  storedLine("E", 1, "A27", 1, 10, 0, "27");
  onLines();
  EXPECT_EQ(TETSUMSTR(Value(1), Value(300.5, 5), Value(), Value(true)), "       10.00");
  EXPECT_EQ(TETSUMSTR(Value(2), Value(300.5, 5)), "     3005.00");
}

TEST_F(LineHelpersTest, FooterTotalsBelongToTheirThread) {
  invoice("K");
  storedLine("K", 1, "A27", 1, 1000, 0, "27");
  invoice("L");
  storedLine("L", 1, "A27", 1, 400, 0, "27");
  onLines();
  table::workAreas().currentArea()->goTo(1);
  EXPECT_EQ(TETSUMSTR(Value(1)), "     1000.00");
  {
    rt::Task other("second editor");
    rt::TaskScope in(other);
    rt::setTaskDataDir(data_.string());
    ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1)));
    table::workAreas().currentArea()->goTo(2);
    EXPECT_EQ(TETSUMSTR(Value(1)), "      400.00");
    EXPECT_EQ(TETSUMSTR(Value(3)), "      508.00");
  }
  EXPECT_EQ(TETSUMSTR(Value(3)), "     1270.00");
}

TEST_F(LineHelpersTest, EmptyDocumentShowsZeros) {
  onLines();
  EXPECT_EQ(TETSUMSTR(Value(1)), "        0.00");
  EXPECT_EQ(TETSUMSTR(Value(2)), "        0.00");
  EXPECT_EQ(TETSUMSTR(Value(3)), "        0.00");
  EXPECT_TRUE(SZKTGKELL());
}

TEST_F(LineHelpersTest, TransportCostLineRequiredBelow25000WithoutArticle791) {
  // Unit prices and line values to the fillér for the 24999.99 case.
  std::ofstream(data_ / "SZEKEREK.TXT") << "2\r\n2\r\n";
  std::ofstream(data_ / "SZTKEREK.TXT") << "2\r\n2\r\n";
  prices::SETKEREKIT();
  add("agtor", {{"ASZAM", Value("791")}, {"AAFA", Value("27")}});
  invoice("T");
  struct Line {
    const char* article;
    double price;
  };
  struct Case {
    std::vector<Line> lines;
    bool required;
  } cases[] = {
      {{{"A27", 25000}}, false},
      {{{"A27", 24999.99}}, true},
      {{{"A27", 20000}, {"A27", 4999.99}}, true},
      {{{"A27", 20000}, {"A27", 5000}}, false},
      {{{"A27", 16540.73}, {"A27", 4403.08}, {"A27", 4056.19}}, false},  // 24999.999999999996 added as doubles
      {{{"791", 100}}, false},
      {{{"A27", 100}, {"791", 0}}, false},
  };
  for (const Case& c : cases) {
    onLines();
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1)) {
      ASSERT_TRUE(DB_IO(rt::publics::get("szlatet"), DBIO_RLOCK));
      w->deleteRecord();
      DB_IO(rt::publics::get("szlatet"), DBIO_UNLOCK);
    }
    int item = 0;
    for (const Line& l : c.lines) storedLine("T", ++item, l.article, 1, l.price, 0, " 0");
    onLines();
    w = table::workAreas().currentArea();
    w->goTo(w->lastRec());
    const uint32_t rec = w->recNo();
    EXPECT_EQ(SZKTGKELL(), c.required) << c.lines.size() << " " << c.lines[0].price;
    EXPECT_EQ(w->recNo(), rec);
  }
}

TEST_F(LineHelpersTest, OrderLineRowsRecordTheLinesTheyMade) {
  std::vector<Value> items(10, Value(0));
  items.emplace_back(true);
  const Value row = Value::array(items);
  EXPECT_FALSE(SZLATETPOS(row, Value(4)));  // not taken over yet
  SZLATETSAV(row, Value(4));
  EXPECT_EQ(row.asArray()->at(11).numberOr(0), 4);
  EXPECT_TRUE(SZLATETPOS(row, Value(4)));
  SZLATETSAV(row, Value(5));
  SZLATETSAV(row, Value(9));
  const Value made = row.asArray()->at(11);
  ASSERT_TRUE(made.isArray());
  ASSERT_EQ(made.asArray()->size(), 3u);
  EXPECT_EQ(made.asArray()->at(1).numberOr(0), 4);
  EXPECT_EQ(made.asArray()->at(2).numberOr(0), 5);
  EXPECT_EQ(made.asArray()->at(3).numberOr(0), 9);
  EXPECT_TRUE(SZLATETPOS(row, Value(5)));
  EXPECT_FALSE(SZLATETPOS(row, Value(6)));
  // As stock posting asks, by name.
  EXPECT_TRUE(rt::callFunction("SZLATETPOS", {row, Value(9)}).logicalOr(false));
  // A row of another shape is left alone.
  const Value text = Value::array({Value("x")});
  SZLATETSAV(text, Value(1));
  EXPECT_EQ(text.asArray()->size(), 1u);
  EXPECT_FALSE(SZLATETPOS(text, Value(1)));
}

TEST_F(LineHelpersTest, WarehousesHoldingAnArticle) {
  stock(1, "A27", 5, 0, 0);
  stock(2, "A27", 0, 0, 0);
  stock(3, "A27", 0, 0, 1);
  stock(4, "A27", 3, 0, 0, true);
  stock(5, "A27", 0, 4, 2);
  stock(1, "A28", 9, 0, 0);
  stock(6, "A18", 0, 1, 1);
  onLines();
  const int lines = table::workAreas().current();
  const Value got = SZKESZLR(Value(rt::padr("A27", 14)));
  EXPECT_EQ(table::workAreas().current(), lines);
  ASSERT_TRUE(got.isArray());
  ASSERT_EQ(got.asArray()->size(), 2u);
  EXPECT_EQ(got.asArray()->at(1).asArray()->at(1).numberOr(0), 1);
  EXPECT_EQ(got.asArray()->at(1).asArray()->at(2).numberOr(0), 5);
  EXPECT_EQ(got.asArray()->at(2).asArray()->at(1).numberOr(0), 5);
  EXPECT_EQ(got.asArray()->at(2).asArray()->at(2).numberOr(0), 2);
  EXPECT_EQ(SZKESZLR(Value(rt::padr("A18", 14))).asArray()->size(), 0u);
  EXPECT_EQ(SZKESZLR(Value(rt::padr("NINCS", 14))).asArray()->size(), 0u);
}

TEST_F(LineHelpersTest, DecimalsAndFieldPositions) {
  EXPECT_EQ(NUMDEC(Value(5)), 0);
  EXPECT_EQ(NUMDEC(Value(1.5, 2)), 2);
  EXPECT_EQ(NUMDEC(Value(12.0, 3)), 3);
  storedLine("K", 1, "A27", 1.5, 1000, 0, "27");
  onLines();
  table::WorkArea* w = table::workAreas().currentArea();
  w->goTop();
  EXPECT_EQ(NUMDEC(w->fieldGet("ELMENNY")), 2);
  EXPECT_EQ(MEGJMEZOPOS(), w->fieldPos("TMEGJ"));
  EXPECT_EQ(VOSERAKPOS(), w->fieldPos("STRAKTAR"));
  DBSELECT(rt::publics::get("raktar"));
  const int raktar = table::workAreas().current();
  EXPECT_EQ(MEGJMEZOPOS(), 0);
  EXPECT_GT(VOSERAKPOS(), 0);
  EXPECT_EQ(table::workAreas().current(), raktar);
}

TEST_F(LineHelpersTest, StockCheckAtTheLinesOwnWarehouse) {
  stock(1, "A27", 5, 0, 0);
  stock(2, "A27", 9, 0, 0);
  onLines();
  rt::PrivateScope scope;
  scope.declare("lJovair", Value(false));
  auto quantity = fakeObj({{"value", Value(8.0, 2)}});
  form::SETOGETACTIVE(val(quantity));
  entry("K", 1, rt::padr("A27", 14).c_str(), 8, 100, 0);
  // Enough at the line's own warehouse: nothing asked, nothing changed.
  set(12, Value(2));
  EXPECT_TRUE(VANARUGR(Value(12)));
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(quantity->count("SETDATA"), 0);
  // Short there: the question, and on no the entry is cut to the stock.
  set(12, Value(1));
  EXPECT_TRUE(VANARUGR(Value(12)));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes.back().find("Nincs raktáron"), std::string::npos);
  EXPECT_EQ(quantity->members["VALUE"].numberOr(0), 5);
  // The document's warehouse.
  EXPECT_TRUE(VANARUG(Value(2)));
  EXPECT_EQ(boxes.size(), 1u);
  // A credit note takes goods back: no check.
  scope.declare("lJovair", Value(true));
  set(4, Value(80.0, 2));
  EXPECT_TRUE(VANARUG(Value(1)));
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(LineHelpersTest, PartnerDiscountOnlyAfterAChangedArticle) {
  rt::registerFunction("PARTKEDVAD", [](rt::Args a) {
    return Value::number(a[1].numberOr(0) == 1 && rt::rtrim(a[2].stringOr("")) == "A27" ? 7.5 : 0);
  }, 2, 2);
  header(5, Value(1));
  entry("K", 1, "A27", 1, 100, 3);
  auto discount = fakeObj({{"Subscript", Value::array({Value(6)})}, {"value", Value(3.0, 1)}});
  form::SETAGETLIST(Value::array({val(discount)}));
  auto article = fakeObj({{"changed", Value(false)}});
  form::SETOGETACTIVE(val(article));
  onLines();
  struct Case {
    bool tableThere, changed;
    const char* articleCode;
    double shown;
  } cases[] = {
      {true, false, "A27", 3},    // left unchanged: the typed discount stays
      {false, true, "A27", 3},    // no partner-discount table: nothing asked
      {true, true, "A18", 3},     // no discount for that article
      {true, true, "A27", 7.5},
  };
  for (const Case& c : cases) {
    line_helpers_detail::forgetSwitches();
    marker("PARTKEDV.DBF", c.tableThere);
    article->members["CHANGED"] = Value(c.changed);
    discount->members["VALUE"] = Value(3.0, 1);
    set(3, Value(c.articleCode));
    EXPECT_TRUE(KEDVSET());
    EXPECT_EQ(discount->members["VALUE"].numberOr(-1), c.shown) << c.tableThere << c.changed << c.articleCode;
  }
  // The table's presence is decided once for the run.
  marker("PARTKEDV.DBF", false);
  discount->members["VALUE"] = Value(3.0, 1);
  EXPECT_TRUE(KEDVSET());
  EXPECT_EQ(discount->members["VALUE"].numberOr(-1), 7.5);
}

TEST_F(LineHelpersTest, WeightAfterAChangedArticle) {
  add("agtor", {{"ASZAM", Value("W1")}, {"AAFA", Value("27")}, {"ANEVN", Value("2.5")}});
  auto weight = fakeObj({{"Subscript", Value::array({Value(15)})}});
  form::SETAGETLIST(Value::array({val(weight)}));
  auto article = fakeObj({{"changed", Value(true)}});
  form::SETOGETACTIVE(val(article));
  onLines();
  const int lines = table::workAreas().current();
  entry("K", 1, "W1");
  EXPECT_TRUE(SULYBEALL());
  EXPECT_EQ(rt::rtrim(weight->members["VALUE"].stringOr("")), "2.5");
  EXPECT_EQ(table::workAreas().current(), lines);
  weight->members.erase("VALUE");
  article->members["CHANGED"] = Value(false);
  EXPECT_TRUE(SULYBEALL());
  EXPECT_TRUE(weight->members["VALUE"].isNil());
}

TEST_F(LineHelpersTest, SwitchesFromMarkersAndVariants) {
  // The combined order intake: decided on the first call, kept for the run.
  EXPECT_FALSE(OSSZREND());
  marker("OSSZREND.TXT", true);
  EXPECT_FALSE(OSSZREND());
  line_helpers_detail::forgetSwitches();
  EXPECT_TRUE(OSSZREND());
  // The commercial range needs the installation variant first.
  EXPECT_FALSE(KERAGTOR());
  rt::registerFunction("LSULAVA", [](rt::Args) { return Value(true); }, 0, 0);
  EXPECT_FALSE(KERAGTOR());  // no AGTORK table
  // The customer's tax number: always on invoices, off on delivery notes under the marker.
  onLines();
  marker("SZALLFAN.TXT", true);
  EXPECT_TRUE(KELLFADO());
  onLines("szalltet");
  EXPECT_FALSE(KELLFADO());
  marker("SZALLFAN.TXT", false);
  EXPECT_TRUE(KELLFADO());
  EXPECT_TRUE(TARHVAL());
  // The header discount of the document being edited.
  headerDiscount(5);
  EXPECT_EQ(TSZFENG().numberOr(0), 5);
}

}  // namespace
}  // namespace vab::testing
