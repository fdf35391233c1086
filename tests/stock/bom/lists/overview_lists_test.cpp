// The bill-of-materials browses of the menu: one line per product with its material cost and
// producible quantity (a placeholder product too, at 0), the article list's marks, keys and
// window, deleted records in mode 3, and a data directory without a bill table.
#include "stock/bom/lists/bom_lists_fixture.h"
#include "stock/bom/overview_lists.h"
#include "stock/bom/selective_list.h"

namespace vab::testing {
namespace {

class BomOverview : public BomListTest {
 protected:
  void SetUp() override {
    BomListTest::SetUp();
    // P: 2 S + 3 M1; S: 1 M1 + 4 M2; Q holds only the placeholder row of a new product.
    bill({row("P", "S", 2), row("P", "M1", 3), row("S", "M1", 1), row("S", "M2", 4), row("Q", "", 0)});
    price("S", 50);
    price("M1", 10);
    price("M2", 5);
    // Material warehouse 2: 40 M1 and 40 M2 make 10 S (4 M2 each) and 5 P (8 M2 each through
    // its two S); warehouse 1 does not count.
    seed("raktar", {stock(2, "M1", 40), stock(2, "M2", 40), stock(1, "M2", 400)});
  }
  Value rowColours;
  static void price(const char* article, double p) {
    const Value agtor = rt::publics::get("agtor");
    ASSERT_TRUE(DBSELECT(agtor, Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    ASSERT_TRUE(w->seek(Value(rt::padr(article, 14)), false));
    ASSERT_TRUE(DB_IO(agtor, DBIO_RLOCK));
    w->fieldPut("AELSZAR", Value::number(p, 2));
    DB_IO(agtor, DBIO_COMMIT);
    DB_IO(agtor, DBIO_UNLOCK);
  }
  // Each row of the browsed table's order: field 1 and the values of the computed columns
  // asked for.
  std::vector<std::vector<std::string>> paint(const Value& columns, const std::vector<size_t>& computed) {
    std::vector<std::vector<std::string>> out;
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1)) {
      std::vector<std::string> line{std::string(rt::rtrim(w->fieldGet(1).stringOr("")))};
      for (size_t c : computed) {
        const Value v = cell(columns.asArray()->at(c));
        line.push_back(v.isNumeric() ? rt::fixedText(v.asNumber(), 2) : std::string(rt::rtrim(v.stringOr(""))));
      }
      out.push_back(line);
    }
    return out;
  }
};

TEST_F(BomOverview, ProductsListedOnceWithCostAndProducibleQuantity) {
  std::vector<std::vector<std::string>> painted;
  Value f3;
  inBrowse = [&]() -> Value {
    painted = paint(browses.back().columns, {3, 4});
    f3 = rt::callFunction("SETKEY_R", {Value(-2)});
    return {};
  };
  bom::BEEPU_LST(Value());
  ASSERT_EQ(browses.size(), 1u);
  // P: 2 × 50 + 3 × 10 at settlement prices; Q's placeholder costs nothing and makes nothing.
  ASSERT_EQ(painted.size(), 3u);
  EXPECT_EQ(painted[0], (std::vector<std::string>{"P", "130.00", "5.00"}));
  EXPECT_EQ(painted[1][0], "Q");
  EXPECT_EQ(painted[1][1], "0.00");
  EXPECT_EQ(painted[2], (std::vector<std::string>{"S", "30.00", "10.00"}));
  EXPECT_EQ(browses[0].title, "Beépülési jegyzék");
  const std::string view = rt::callFunction("LMG", {Value(3)}).stringOr("");
  EXPECT_NE(browses[0].help.find("," + view + ":Enter,"), std::string::npos) << "an empty mode is the view mode: " << browses[0].help;
  EXPECT_TRUE(browses[0].help.ends_with(",F3:Új áru"));
  EXPECT_TRUE(f3.isBlock()) << "F3 starts a new product";
  EXPECT_EQ(table::workAreas().areaOf("BEEPUL"), 0) << "the list closes the bill table";
  EXPECT_FALSE(rt::callFunction("SETKEY_R", {Value(-2)}).isBlock()) << "F3 is the caller's again";
}

TEST_F(BomOverview, ArticleListMarksBillsAndOpensTheBillWindows) {
  std::vector<std::vector<std::string>> marks;
  std::vector<bool> keys;
  inBrowse = [&]() -> Value {
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1)) {
      const Value pair = rt::evalBlock(rowColours.asArray()->at(1));
      marks.push_back({std::string(rt::rtrim(w->fieldGet(1).stringOr(""))), rt::fixedText(pair.asArray()->at(1).numberOr(0), 0)});
    }
    for (int k : {-1, -2, -3, -4}) keys.push_back(rt::callFunction("SETKEY_R", {Value(k)}).isBlock());
    return {};
  };
  // The browse's colour array (its eighth argument) is kept by a stand-in of our own.
  rt::registerFunction("KODBROWSE", [this](rt::Args a) {
    BrowseSeen b;
    b.title = TableDesc(a[1]).title();
    b.window = a[2];
    b.help = a[3].isArray() ? a[3].asArray()->at(2).stringOr("") : "";
    b.columns = a[4];
    b.enter = a[12];
    browses.push_back(b);
    rowColours = a[8];
    return inBrowse ? inBrowse() : Value();
  });
  bom::BAGTOR_LST(Value(4));
  ASSERT_EQ(browses.size(), 1u);
  // In name order: Asztal (P), Csavar (M1), Deszka (M2), Lap (S), Szék (Q); P, S and Q have rows.
  EXPECT_EQ(marks, (std::vector<std::vector<std::string>>{{"P", "1"}, {"M1", "3"}, {"M2", "3"}, {"S", "1"}, {"Q", "1"}}));
  EXPECT_EQ(keys, (std::vector<bool>{true, true, true, true}));
  EXPECT_EQ(browses[0].columns.asArray()->size(), 21u);
  EXPECT_EQ(browses[0].window.asArray()->at(3).numberOr(0), 22) << "as tall as the columns, whatever the screen";
  EXPECT_NE(browses[0].help.find(",Enter:Beépülés,F2:Teljes anyaglista,F3:Készlet,F4:Forgalom,F5:Alap anyaglista,"), std::string::npos);
  for (int k : {-1, -2, -3, -4}) EXPECT_FALSE(rt::callFunction("SETKEY_R", {Value(k)}).isBlock()) << "key " << k << " put back";
}

TEST_F(BomOverview, ModeThreeShowsDeletedRowsWhileTheListIsOpen) {
  seed("beepul", {row("S", "M9", 1)}, true);
  std::vector<int> rows;
  std::vector<bool> hiding;
  inBrowse = [&]() -> Value {
    hiding.push_back(rt::currentTask().settings.deleted);
    rows.push_back(static_cast<int>(browses.back().rows.size()));
    return {};
  };
  ASSERT_TRUE(rt::currentTask().settings.deleted);
  bom::BEEP_LST(Value(4));
  bom::BEEP_LST(Value(3));
  EXPECT_EQ(rows, (std::vector<int>{5, 6})) << "the deleted row only in mode 3";
  EXPECT_EQ(hiding, (std::vector<bool>{true, false}));
  EXPECT_TRUE(rt::currentTask().settings.deleted) << "the setting is put back";
  ASSERT_EQ(browses.size(), 2u);
  EXPECT_EQ(browses[0].columns.asArray()->size(), 8u);
  EXPECT_EQ(browses[0].window.asArray()->at(3).numberOr(0), 24);
}

class BomOverviewNoBill : public BomListTest {
 protected:
  BomOverviewNoBill() { withBill = false; }
};

TEST_F(BomOverviewNoBill, ListsSayTheBillTableIsMissing) {
  bom::BAGTOR_LST(Value());
  bom::BEEPU_LST(Value());
  bom::BEEP_LST(Value());
  bom::BEEP_LEV(Value(0));
  EXPECT_TRUE(browses.empty());
  EXPECT_TRUE(dialogs.empty());
  EXPECT_EQ(boxes, std::vector<std::string>(4, "A beépülési jegyzék állomány nem található!"));
}

}  // namespace
}  // namespace vab::testing
