// The sort-order menu: its box beside the top window and as wide as the longest name, the names
// cleaned of heading breaks, the start on the current order, Esc or the same order changing
// nothing, and the block's own copy of the names.
#include "finance/settlement/order_menu.h"
#include "finance/settlement/sview_fixture.h"

namespace vab::testing::sview {
namespace {

using finance::settle::ORDVALT;
using finance::settle::ORDVALTBLK;

class SviewOrderMenu : public SviewTest {
 protected:
  void SetUp() override {
    SviewTest::SetUp();
    makeTable("SORREND", "sorrend", {{"A", 'C', 5, 0}, {"B", 'C', 5, 0}, {"C", 'C', 5, 0}}, {"A", "B", "C"},
              {{Value("3"), Value("x"), Value("m")}, {Value("1"), Value("z"), Value("k")}, {Value("2"), Value("y"), Value("l")}});
    EXPECT_TRUE(DBSELECT(rt::publics::get("sorrend"), Value(false), Value(1)));
    area = table::workAreas().current();
    topWindow = Value::array({Value(3), Value(10), Value(20), Value(60), Value(), Value(false)});
    rt::registerFunction("GETABLAK", [this](rt::Args) { return topWindow; });
    rt::registerFunction("BOXMENU", [this](rt::Args a) {
      boxes.push_back({a[1], a[2], a[3], a[4], a[5]});
      return Value(choice);
    });
    rt::registerFunction("MENUZAR", [this](rt::Args) {
      ++closed;
      return Value();
    });
  }
  std::vector<std::string> menuNames(size_t n) const {
    std::vector<std::string> out;
    for (const Value& m : boxes.at(n)[0].asArray()->items) out.push_back(m.asArray()->at(1).stringOr(""));
    return out;
  }
  static Value names(std::vector<const char*> list) {
    std::vector<Value> v;
    for (const char* s : list) v.emplace_back(s);
    return Value::array(v);
  }
  double winAt(size_t n, size_t i) const { return boxes.at(n)[4].asArray()->at(i).numberOr(-1); }

  int area = 0, choice = 0, closed = 0;
  Value topWindow;
  std::vector<std::vector<Value>> boxes;
};

TEST_F(SviewOrderMenu, TheBoxAndItsNames) {
  const struct {
    const char* what;
    Value list;
    std::vector<std::string> shown;
    double right;  // the box's right column: its left column (10 + 2) + nLen + 4
  } cases[] = {
      {"supplier selection: 20 characters at most",
       names({"Szállítói számlaszám", "Szállító neve", "Számla összege", "Saját számlaszám", "Fizetési határidő"}),
       {"Szállítói számlaszám", "Szállító neve", "Számla összege", "Saját számlaszám", "Fizetési határidő"},
       12 + 25 + 4},
      {"three short names", names({"Kód", "Név", "Dátum"}), {"Kód", "Név", "Dátum"}, 12 + 20 + 4},
      {"heading breaks and arrays", Value::array({Value("Számla;összege"), Value::array({Value("Bizonylat-;szám"), Value(2)}), Value("C")}),
       {"Számla összege", "Bizonylatszám", "C"}, 12 + 20 + 4},
  };
  size_t n = 0;
  for (const auto& c : cases) {
    EXPECT_FALSE(ORDVALT(Value(area), c.list)) << c.what;
    ASSERT_EQ(boxes.size(), n + 1) << c.what;
    EXPECT_EQ(menuNames(n), c.shown) << c.what;
    EXPECT_EQ(boxes[n][2].stringOr(""), "Rendezettség beállítás");
    EXPECT_EQ(boxes[n][3].numberOr(0), 1) << "starts on the current order";
    EXPECT_EQ(winAt(n, 1), 4);
    EXPECT_EQ(winAt(n, 2), 12);
    EXPECT_EQ(winAt(n, 3), 8);
    EXPECT_EQ(winAt(n, 4), c.right) << c.what;
    EXPECT_TRUE(boxes[n][4].asArray()->at(6).logicalOr(false));
    EXPECT_EQ(winAt(n, 7), 9);
    EXPECT_EQ(winAt(n, 8), 1);
    EXPECT_EQ(winAt(n, 9), -1);
    ++n;
  }
  EXPECT_EQ(closed, 3) << "each box closed";
  EXPECT_EQ(topWindow.asArray()->at(1).numberOr(0), 3) << "the top window's record stays as it was";
  EXPECT_EQ(topWindow.asArray()->size(), 6u);
}

TEST_F(SviewOrderMenu, ChoosingAnOrder) {
  table::WorkArea& w = *table::workAreas().area(area);
  w.setOrder(2);
  w.goTo(3);
  const struct {
    const char* what;
    Value list;
    int choice;
    bool result;
    int order;
  } cases[] = {
      {"Esc", names({"A", "B", "C"}), 0, false, 2},
      {"the order in force", names({"A", "B", "C"}), 2, false, 2},
      {"another order", names({"A", "B", "C"}), 3, true, 3},
      {"no names", Value::array(), 1, false, 3},
      {"no array", Value("A"), 1, false, 3},
  };
  for (const auto& c : cases) {
    choice = c.choice;
    EXPECT_EQ(ORDVALT(Value(area), c.list), c.result) << c.what;
    EXPECT_EQ(w.order(), c.order) << c.what;
    EXPECT_EQ(w.recNo(), 3u) << "the row stays: " << c.what;
  }
  EXPECT_EQ(boxes.size(), 3u) << "no menu without names";
  EXPECT_EQ(boxes[2][3].numberOr(0), 2) << "the menu starts on the area's order";
}

TEST_F(SviewOrderMenu, TheBlockKeepsItsOwnNames) {
  const Value list = Value::array({Value("Első"), Value::array({Value("Második"), Value(1)})});
  const Value block = ORDVALTBLK(Value(area), list, Value(true));
  list.asArray()->at(1) = Value("Más");
  list.asArray()->at(2).asArray()->at(1) = Value("Megváltozott");
  choice = 2;
  ASSERT_TRUE(block.isBlock());
  EXPECT_TRUE(rt::evalBlock(block).logicalOr(false));
  EXPECT_EQ(menuNames(0), (std::vector<std::string>{"Első", "Második"}));
  EXPECT_EQ(table::workAreas().area(area)->order(), 2);
}

}  // namespace
}  // namespace vab::testing::sview
