// The purchase source of a sold item: its links to lots, lots made by other goods movements
// followed back to the incoming supply, suppliers and foreign-currency values, the lines of the
// goods-movement window, and what the walk leaves behind.
#include "stock/lots/cost_of_sales/source_walk.h"

#include "platform/rt/money.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "stock/lots/cos/source_fixture.h"

namespace vab::testing {
namespace {

using stock::cos::BESZKERES;

class SourceWalk : public LotSourceTest {
 protected:
  void SetUp() override {
    LotSourceTest::SetUp();
    supplies({{500, 77, "HUF"}, {501, 88, "EUR"}, {502, 99, "USD"}});
    supplyItems({{500, 1, "A-100", 10, 100}, {501, 1, "A-100", 5, 2.5}, {502, 1, "A-100", 4, 3}});
    std::vector<Lot> l = {{1001, 500, 1},      {1002, 501, 1},  {1003, 502, 1}, {1004, 11111111, 0}, {1005, 7001, 0},
                          {1006, 7000, 0},     {1007, 7002, 0}, {1008, 22222222, 3}, {3000, 9000, 0}};
    // A chain of movement lots: lot 2000+k came in on movement 8000+k, whose first link drew on
    // lot 2001+k; lot 2011 is a supply's.
    for (int k = 0; k <= 10; ++k) l.push_back({2000.0 + k, 8000.0 + k, 0});
    l.push_back({2011, 500, 1});
    lots(l);
    std::vector<Link> m = {{movementDoc(7000), 0, 1001, 4}, {movementDoc(7001), 0, 1006, 4}, {movementDoc(7001), 0, 1004, 1},
                           {movementDoc(9000), 0, 3000, 1}};
    for (int k = 0; k <= 10; ++k) m.push_back({movementDoc(8000 + k), 0, 2001.0 + k, 1});
    links(m);
  }
  // A sold invoice item SZ1/n with its links.
  void sold(int n, const std::vector<Link>& its) {
    seed("szlatet", std::vector<FieldValues>{{{"SZAMLSZM", Value("SZ1")}, {"TETSZ", Value(n)}, {"CIKKSZAM", Value("A-100")}}});
    links(its);
  }
  // Positions the sales-line table on SZ1/n; its area stays current.
  table::WorkArea* at(int n) {
    EXPECT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof() && w->fieldGet("TETSZ").numberOr(0) != n;) w->skip(1);
    EXPECT_FALSE(w->eof()) << n;
    return w;
  }
};

TEST_F(SourceWalk, SuppliersCurrenciesAndLines) {
  struct Case {
    const char* what;
    std::vector<Link> links;
    bool deliveryNote;
    double supplier, eur, other;
    size_t lines;
  };
  const std::string d = "SZ1";
  const Case cases[] = {
      {"a supply in forints", {{d, 1, 1001, 2}}, false, 77, 0, 0, 1},
      {"an invoice item skips a delivery-note link", {{d, 2, 1002, 3, "I"}}, false, 0, 0, 0, 0},
      {"a delivery-note item follows it; EUR adds price x link quantity", {{d, 3, 1002, 3, "I"}}, true, 88, 7.5, 0, 1},
      {"a delivery-note item skips an invoice link", {{d, 4, 1001, 3}}, true, 0, 0, 0, 0},
      {"a deleted link is ignored; USD goes to element 2", {{d, 5, 1001, 1, "", true}, {d, 5, 1003, 2}}, false, 99, 0, 6, 1},
      {"the last link wins, even with opening stock", {{d, 6, 1001, 1}, {d, 6, 1004, 1}}, false, 0, 0, 0, 2},
      {"a lot transferred twice leads back to its supply", {{d, 7, 1005, 2}}, false, 77, 0, 0, 3},
      {"a movement without links", {{d, 8, 1007, 1}}, false, 0, 0, 0, 1},
      {"an uncovered return's lot has no supply header: supplier 0", {{d, 9, 1008, 1}}, false, 0, 0, 0, 1},
      {"ten movements reach the supply", {{d, 10, 2001, 1}}, false, 77, 0, 0, 11},
      {"eleven are too many", {{d, 11, 2000, 1}}, false, 0, 0, 0, 11},
      {"a movement drawing on its own lot ends", {{d, 12, 3000, 1}}, false, 0, 0, 0, 11},
      {"no links", {}, false, 0, 0, 0, 0},
  };
  int n = 0;
  for (const Case& c : cases) sold(++n, c.links);
  n = 0;
  // The caller shows deleted records; the walk hides them for itself only.
  bool& hide = rt::currentTask().settings.deleted;
  struct Back {
    bool& flag;
    bool was;
    ~Back() { flag = was; }
  } back{hide, hide};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    table::WorkArea* line = at(++n);
    const uint32_t rec = line->recNo();
    const int area = table::workAreas().current();
    hide = false;
    rt::PrivateScope scope;
    const Value admin = scope.declare("aAdmin", Value::array());
    const Value currency = Value::array({Value(0), Value(0)});
    const double supplier = BESZKERES(Value(0), currency, Value(), c.deliveryNote);
    EXPECT_EQ(supplier, c.supplier);
    EXPECT_TRUE(rt::money::same(currency.asArray()->at(1).numberOr(-1), c.eur));
    EXPECT_TRUE(rt::money::same(currency.asArray()->at(2).numberOr(-1), c.other));
    EXPECT_EQ(admin.asArray()->size(), c.lines);
    EXPECT_EQ(table::workAreas().current(), area) << "the caller's area is current again";
    EXPECT_EQ(line->recNo(), rec);
    EXPECT_FALSE(hide) << "SET DELETED as the caller had it";
    // The result is the same without a line list.
    scope.declare("aAdmin", Value());
    EXPECT_EQ(BESZKERES(Value(0), Value::array({Value(0), Value(0)}), Value(), c.deliveryNote), c.supplier);
  }
}

TEST_F(SourceWalk, LinesOfTheWalk) {
  sold(1, {{"SZ1", 1, 1005, 2}});
  sold(2, {{"SZ1", 2, 1001, 1}, {"SZ1", 2, 1004, 1}, {"SZ1", 2, 1007, 1}});
  const auto walk = [&](int n) {
    at(n);
    rt::PrivateScope scope;
    const Value admin = scope.declare("aAdmin", Value::array());
    BESZKERES(Value(0), Value::array({Value(0), Value(0)}), Value(), false);
    std::vector<std::string> shown;
    for (const Value& row : admin.asArray()->items) shown.push_back(row.asArray()->at(1).stringOr(""));
    return shown;
  };
  EXPECT_EQ(walk(1), (std::vector<std::string>{
                         "Ért.számla:SZ1         1   Me.:       2.000 Bevét:      7001 forg Bsz.:      1005",
                         "Egyéb forg.:      7001.sz. Me.:       4.000 Bevét:      7000 forg Bsz.:      1006",
                         "Egyéb forg.:      7000.sz. Me.:       4.000 Bevét:       500/   1 Bsz.:      1001",
                     }));
  EXPECT_EQ(walk(2), (std::vector<std::string>{
                         "Ért.számla:SZ1         2   Me.:       1.000 Bevét:       500/   1 Bsz.:      1001",
                         "Ért.számla:SZ1         2   Me.:       1.000 Bevét:  11111111 nyk. Bsz.:      1004",
                         "Ért.számla:SZ1         2   Me.:       1.000 Bevét:      7002 forg Bsz.:      1007",
                     }));
}

TEST_F(SourceWalk, SingleStepsAndMissingRecords) {
  EXPECT_EQ(stock::cos::DEVBESZAR(Value(501), Value(1)), 2.5);
  EXPECT_EQ(stock::cos::DEVBESZAR(Value(501), Value(2)), 0) << "no such item";
  EXPECT_EQ(stock::cos::DEVBESZAR(Value(600), Value(1)), 0) << "no such supply";
  EXPECT_EQ(stock::cos::BESZADAT(Value(4711)), " Bevét: Hibás kód !");
  EXPECT_EQ(stock::cos::BESZKOD(Value(4711), Value(1), Value()), 0) << "a missing lot";
  // BSZKERES works in the lot table's area and leaves it and the link table where they stood.
  ASSERT_TRUE(DBSELECT(rt::publics::get("kgykszl"), Value(false), Value(1)));
  table::WorkArea* l = table::workAreas().currentArea();
  l->goTo(2);
  ASSERT_TRUE(DBSELECT(rt::publics::get("beszall"), Value(false), Value(3)));
  table::WorkArea* b = table::workAreas().currentArea();
  b->goTo(4);
  EXPECT_TRUE(rt::valuesEqual(stock::cos::BSZKERES(Value(7001)), Value(1001), true));
  EXPECT_TRUE(stock::cos::BSZKERES(Value(7002)).isNil()) << "a movement without links";
  EXPECT_TRUE(stock::cos::BSZKERES(Value(9000)).isNil()) << "a circle";
  EXPECT_EQ(table::workAreas().currentArea(), b);
  EXPECT_EQ(b->recNo(), 4u);
  EXPECT_EQ(b->order(), 3);
  EXPECT_EQ(l->recNo(), 2u);
}

TEST_F(SourceWalk, TheGoodsMovementWindow) {
  sold(1, {{"SZ1", 1, 1005, 2}});
  sold(2, {});
  std::vector<Value> shown;
  rt::registerFunction("BVALASZT", [&](rt::Args a) {
    shown = {a[1], a[2], a[3], a[4], a[5]};
    return Value(false);
  });
  at(2);
  stock::cos::BARUMOZG(Value("A-100"), Value("SZ1"), Value(2), Value(false));
  EXPECT_TRUE(shown.empty()) << "no line: no window";
  at(1);
  stock::cos::BARUMOZG(Value("A-100"), Value("SZ1"), Value(1), Value(false));
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(shown[1].asArray()->at(1).stringOr(""), "Árumozgás");
  EXPECT_EQ(shown[2].asArray()->size(), 3u);
  EXPECT_EQ(shown[3].asArray()->at(1).stringOr(""), "Bizonylat");
  EXPECT_FALSE(shown[4].logicalOr(true));
  const Value& w = shown[0];
  EXPECT_EQ(w.asArray()->at(1).numberOr(-1), 0);
  EXPECT_EQ(w.asArray()->at(2).numberOr(-1), 20);
  EXPECT_EQ(w.asArray()->at(3).numberOr(-1), 23);
  EXPECT_EQ(w.asArray()->at(4).numberOr(-1), 60);
  EXPECT_FALSE(rt::varExists("aAdmin")) << "the window's line list is its own";
}

}  // namespace
}  // namespace vab::testing
