// The incoming-supply item list: the value of a line at a rate, its currency and forint columns
// (a line without its document worth 0 forints), the criteria rows and browse columns by the
// optional fields and the installation, and Enter viewing the supply.
#include "db/access/access.h"
#include "platform/rt/strings.h"
#include "reports/doclists/item_lists_fixture.h"
#include "reports/doclists/supply_items.h"

namespace vab::testing {
namespace {

Value at(const Value& a, size_t n) { return a.isArray() && a.asArray()->size() >= n ? a.asArray()->at(n) : Value(); }
size_t sizeOf(const Value& a) { return a.isArray() ? a.asArray()->size() : 0; }
std::string titleOf(const Value& column) { return at(column, 1).stringOr(""); }

class SupplyItems : public ItemListTest {
 protected:
  void SetUp() override {
    ItemListTest::SetUp();
    seed("bszfej", {{{"BSZLSZAM", Value(1)}, {"BDEVIZA", Value("EUR")}, {"BDEVSZORZ", Value(300)}}});
    // 1: 2 × 1.27 of document 1; 2: a negative price; 3: a line of a document that is not there.
    seed("bsztet", {{{"BSZLSZM", Value(1)}, {"BCIKKSZAM", Value("ABCDEFGHIJKLMN")}, {"BEMENNY", Value(2)}, {"BEEGYSAR", Value::number(1.27, 2)}},
                    {{"BSZLSZM", Value(1)}, {"BCIKKSZAM", Value("B")}, {"BEMENNY", Value(3)}, {"BEEGYSAR", Value(-10)}},
                    {{"BSZLSZM", Value(7)}, {"BCIKKSZAM", Value("C")}, {"BEMENNY", Value(1)}, {"BEEGYSAR", Value(5)}}});
  }

  // The list's first pass: its criteria window and its browse.
  void onePass() {
    answers = {rowsWith({{1, Value::array({Value(1), Value(7)})}})};
    rt::callFunction("BSZT_LST");
    ASSERT_EQ(browses.size(), 1u);
  }
  Value valueOn(const Value& column, uint32_t rec) {
    EXPECT_TRUE(DBSELECT(rt::publics::get("bsztet"), Value(false), Value(1)));
    table::workAreas().currentArea()->goTo(rec);
    return at(column, 2).asBlock()->call(rt::Args{});
  }
};

TEST_F(SupplyItems, ValueAtARateRoundsToOneDecimal) {
  ASSERT_TRUE(DBSELECT(rt::publics::get("bsztet"), Value(false), Value(1)));
  table::WorkArea* w = table::workAreas().currentArea();
  struct Case {
    uint32_t rec;
    double rate;
    const char* text;
  };
  const Case cases[] = {{1, 1, "        2.50"}, {1, 300, "      762.00"}, {2, 1, "      -30.00"}, {1, 0, "        0.00"}};
  for (const Case& c : cases) {
    w->goTo(c.rec);
    EXPECT_EQ(rt::callFunction("BSZERT", {Value::number(c.rate)}).stringOr(""), c.text) << c.rec << " at " << c.rate;
  }
}

TEST_F(SupplyItems, NineRowsTheStandardColumnsAndTheirValues) {
  onePass();
  ASSERT_EQ(windows.size(), 2u);
  const Window& w = windows[0];
  EXPECT_EQ(w.title.stringOr(""), "Árubeérkezések listája");
  EXPECT_EQ(itemFieldNumbers(w.fields), (std::vector<int>{1, 104, 105, 106, 3, -1, 5, -1, -1}));
  EXPECT_EQ(titleOf(at(w.fields, 8)), "Érték (Dev)");
  EXPECT_EQ(titleOf(at(w.fields, 9)), "Érték (Ft.)");
  const Value currency = at(w.specs, 4);
  EXPECT_TRUE(at(currency, 1).isNil()) << "one value";
  EXPECT_TRUE(at(currency, 2).isBlock());
  EXPECT_EQ(at(currency, 3).stringOr(""), "@!");
  EXPECT_EQ(at(at(w.specs, 6), 4).stringOr(""), "BEMENNY");
  EXPECT_EQ(at(at(w.specs, 8), 4).stringOr(""), "SZTETDEV");
  EXPECT_EQ(at(at(w.specs, 9), 4).stringOr(""), "SZTETFT");

  const Browse& b = browses[0];
  EXPECT_EQ(itemFieldNumbers(b.columns), (std::vector<int>{1, 104, 10503, 106, 302, -1, 5, -1, -1, 303}));
  ASSERT_EQ(sizeOf(b.sums), 3u);
  EXPECT_EQ(titleOf(at(b.sums, 2)), "Érték (Dev)");
  EXPECT_EQ(titleOf(at(b.sums, 3)), "Érték (Ft.)");
  struct Case {
    uint32_t rec;
    double currencyValue, forints;
  };
  const Case cases[] = {{1, 2.5, 762}, {2, -30, -9000}, {3, 5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("line " + std::to_string(c.rec));
    EXPECT_EQ(valueOn(at(b.columns, 8), c.rec).numberOr(-1), c.currencyValue);
    EXPECT_EQ(valueOn(at(b.columns, 9), c.rec).numberOr(-1), c.forints);
  }
  EXPECT_EQ(valueOn(at(b.columns, 6), 2).numberOr(-1), 0) << "the quantity of a negative-price line shows 0";
  EXPECT_TRUE(workFiles().empty());
}

TEST_F(SupplyItems, EnterViewsTheSupply) {
  std::vector<std::pair<double, double>> viewed;
  rt::registerFunction("BSZKARB", [&](rt::Args a) {
    viewed.emplace_back(a[1].numberOr(-1), a[2].numberOr(-1));
    return Value(true);
  });
  inBrowse = [&] {
    table::workAreas().currentArea()->goTo(3);
    browses.back().enter.asBlock()->call(rt::Args{});
  };
  onePass();
  EXPECT_EQ(viewed, (std::vector<std::pair<double, double>>{{7, 4}}));
}

class SupplyItemsWithOptionalFields : public SupplyItems {
 protected:
  void replaceTables() override {
    replaceTable("BSZTET", itemLayout("BSZTET", 9, {{"BTMEGJ", 'C', 20, 0}, {"BGYARISZAM", 'C', 15, 0}, {"BSZDISP", 'N', 8, 0}}));
  }
};

TEST_F(SupplyItemsWithOptionalFields, RowsAndColumnsByInstallation) {
  struct Case {
    const char* variant;
    std::vector<int> rows;
    std::vector<int> columns;
    size_t sums;
  };
  const Case cases[] = {
      {"", {1, 104, 105, 106, 3, -1, 5, -1, -1, 10, 11, 12}, {1, 104, 10503, 106, 302, -1, 5, -1, -1, 10, 303, 11, 12}, 3},
      {"LVOZOVE",
       {1, 104, 105, 106, 3, -1, 5, -1, -1, 10, 331, 308, -1, -1, 11, 12},
       {1, 104, 10503, 106, 302, -1, 5, -1, -1, 10, 328, -1, 11, 12},
       4},
      {"RIFOPEZI", {1, 104, 105, 106, 3, -1, 5, -1, -1, 10, 11, 12}, {1, 104, 10503, 3, 302, -1, -1, -1, -1, 11, 12}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variant[0] ? c.variant : "standard");
    windows.clear();
    browses.clear();
    const std::string on = c.variant;
    for (const char* v : {"LVOZOVE", "RIFOPEZI"})
      rt::registerFunction(v, [on, v](rt::Args) { return Value(on == v); }, 0, 0);
    onePass();
    const Window& w = windows[0];
    EXPECT_EQ(itemFieldNumbers(w.fields), c.rows);
    EXPECT_EQ(itemFieldNumbers(browses[0].columns), c.columns);
    EXPECT_EQ(sizeOf(browses[0].sums), c.sums);
    // Each optional row keeps its own options whatever the installation adds.
    const size_t n = sizeOf(w.fields);
    EXPECT_EQ(at(at(w.specs, n - 1), 3).stringOr(""), "@!") << "serial number in upper case";
    EXPECT_EQ(at(at(w.specs, n), 1).logicalOr(false), true);
    EXPECT_TRUE(at(at(w.specs, n), 3).isNil());
    if (on == "LVOZOVE") {
      const Value letters = at(w.specs, 13);
      EXPECT_EQ(titleOf(at(w.fields, 13)), "KINELUZ (I/N)");
      EXPECT_TRUE(at(letters, 2).isBlock());
      EXPECT_EQ(at(letters, 3).stringOr(""), "!");
      EXPECT_EQ(titleOf(at(browses[0].sums, 4)), "Hektoliter");
    }
    if (on == "RIFOPEZI") {
      std::vector<std::string> parts;
      for (size_t k : {7, 8, 9}) {
        parts.push_back(valueOn(at(browses[0].columns, k), 1).stringOr(""));
        EXPECT_EQ(titleOf(at(browses[0].columns, k)), "Cikkszám " + std::to_string(k - 6));
      }
      EXPECT_EQ(parts, (std::vector<std::string>{"ABCD", "ABCDEFGH", "ABCDEFGHIJKL"}));
    }
  }
}

}  // namespace
}  // namespace vab::testing
