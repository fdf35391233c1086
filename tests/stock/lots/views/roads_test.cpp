// The lot views reached from the screens that use them: F3 "Árak" of the stock browse, of the
// stock selection and of the article stock list opens the lot stock window; the short selection
// list shows the lot value at gross sale price; the quantity check of a line asks the lot price
// rows and counts the document's other lines.
#include <fstream>

#include "master/articles/stock_list.h"
#include "platform/rt/numbers.h"
#include "stock/forms/stock_browse.h"
#include "stock/forms/stock_selection.h"
#include "stock/lots/views/lot_view_fixture.h"
#include "stock/movements/stock_check.h"

namespace vab::testing {
namespace {

class LotRoads : public LotViewTest {
 protected:
  void SetUp() override {
    LotViewTest::SetUp();
    rt::registerFunction("RMAXROW", [](rt::Args) { return Value(24); });
    seed("raktar", {stock(1, "A-100", 6), stock(1, "B-200", 1)});
    lots({{1, 1, "A-100", 5, 3, 100, 150}, {2, 1, "A-100", 4, 0, 120, 150}, {3, 1, "B-200", 1, 0, 50, 60}});
  }
  // F3 pressed in the browse on the stock record of warehouse 1 and the article.
  void pressF3On(const char* descName, const char* article, int order = 1) {
    inBrowse = [this, descName, article, order] {
      const Value f3 = rt::callFunction("SETKEY_R", {Value(-2)});
      EXPECT_TRUE(f3.isBlock());
      EXPECT_TRUE(DBSELECT(rt::publics::get(descName), Value(false), Value(order)));
      table::WorkArea* w = table::workAreas().currentArea();
      for (w->goTop(); !w->eof() && rt::rtrim(w->fieldGet(descName == std::string("agtor") ? 1 : 2).stringOr("")) != article; w->skip(1)) {
      }
      EXPECT_FALSE(w->eof());
      if (f3.isBlock()) rt::evalBlock(f3);
      return Value();
    };
  }
  // What the lot window showed: its title and the first row's first two numbers.
  std::vector<std::string> shown() const {
    std::vector<std::string> r;
    for (const ChoiceSeen& c : choices)
      r.push_back(c.title + " " + rt::fixedText(c.rows[0].asArray()->at(1).numberOr(0), 2) + "/" +
                  rt::fixedText(c.rows[0].asArray()->at(2).numberOr(0), 3));
    return r;
  }
};

TEST_F(LotRoads, F3OfTheStockListsOpensTheLotStock) {
  pressF3On("raktar", "A-100");
  stock::RAKT_LST(Value(0), Value("A-100"), Value(4));
  ASSERT_EQ(browses.size(), 1u);
  EXPECT_NE(browses[0].help.find("F3:Árak"), std::string::npos);
  EXPECT_EQ(shown(), (std::vector<std::string>{"Csavar (150.00,-) készlete 100.00/2.000"}));

  choices.clear();
  pressF3On("agtor", "B-200");
  rt::publics::set("nTphKod", 1);
  articles::AGKESZLLST();
  EXPECT_EQ(shown(), (std::vector<std::string>{"Anya (80.00,-) készlete 50.00/1.000"}));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(LotRoads, F3OfTheStockSelectionOpensTheLotStock) {
  // The criteria form answers once; the next time it is left.
  int asked = 0;
  rt::registerFunction("GENLEV", [&asked](rt::Args) {
    return ++asked == 1 ? Value::array({Value::array({Value(1), Value(1)})}) : Value::array();
  });
  for (const char* n : {"SORTBEKER", "MMG"}) rt::registerFunction(n, [](rt::Args) { return Value(); });
  rt::registerFunction("GLEVSORT", [](rt::Args) { return Value(""); });
  rt::registerFunction("LEKMMG", [](rt::Args) { return Value(false); });
  rt::registerFunction("TEMPLSTGEN", [](rt::Args) { return Value(table::workAreas().current()); });
  pressF3On("raktar", "A-100");
  stock::RAKT_LEV(Value(1));
  ASSERT_EQ(browses.size(), 1u);
  EXPECT_NE(browses[0].help.find("F3:Árak"), std::string::npos);
  EXPECT_EQ(shown(), (std::vector<std::string>{"Csavar (150.00,-) készlete 100.00/2.000"}));
}

TEST_F(LotRoads, TheShortSelectionListShowsTheLotValueAtGrossSalePrice) {
  rt::publics::set("lFemir", true);
  Value columns;
  rt::registerFunction("GENLEV", [&columns](rt::Args a) {
    columns = a[5];
    return Value::array();
  });
  stock::RAKT_LEV2(Value(1));
  ASSERT_TRUE(columns.isArray());
  Value batch;
  for (const Value& c : columns.asArray()->items)
    if (c.isArray() && c.asArray()->at(1).stringOr("") == "Érték br.elad.áron") batch = c.asArray()->at(2);
  ASSERT_TRUE(batch.isBlock());
  ASSERT_TRUE(DBSELECT(rt::publics::get("raktar"), Value(false), Value(1)));
  table::WorkArea* w = table::workAreas().currentArea();
  for (w->goTop(); !w->eof() && rt::rtrim(w->fieldGet(2).stringOr("")) != "A-100"; w->skip(1)) {
  }
  // 2 at 150 and 4 at 150, at 27 per cent.
  EXPECT_EQ(rt::evalBlock(batch).numberOr(0), 1143);
}

TEST_F(LotRoads, TheLineQuantityCheckAsksTheLotPriceRows) {
  rt::publics::set("lFemir", true);
  std::ofstream((data_ / "KESZLETZ.TXT").string()) << "";
  stock::stock_check_detail::resetForTests();
  seedTable("szlatet", std::vector<FieldValues>{
                           {{"SZAMLSZM", Value("1")}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("A-100")}, {"ELMENNY", Value::number(0, 2)},
                            {"ELEGYSAR", Value::number(150, 2)}, {"STRAKTAR", Value(1)}},
                           {{"SZAMLSZM", Value("1")}, {"TETSZ", Value(2)}, {"CIKKSZAM", Value("A-100")}, {"ELMENNY", Value::number(1, 2)},
                            {"ELEGYSAR", Value::number(150, 2)}, {"STRAKTAR", Value(1)}}});
  struct Case {
    double quantity;
    bool ok;
  };
  // 6 in stock at 150, 1 on the other line: 5 may be sold.
  for (const Case& c : {Case{5, true}, Case{6, false}}) {
    boxes.clear();
    ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1)));
    table::workAreas().currentArea()->goTop();
    activate(Value::number(c.quantity, 2));
    EXPECT_EQ(stock::VANARU(Value(1), Value("A-100"), Value::number(c.quantity, 2), Value(0), Value(), Value(), Value()), c.ok)
        << c.quantity;
    if (!c.ok) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_NE(boxes[0].find("Nincs raktáron a kért mennyiség !"), std::string::npos);
    }
  }
  // The stock record holds 6: the other line's 1 is named when the quantity falls short.
  rt::publics::set("lFemir", false);
  boxes.clear();
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1)));
  table::workAreas().currentArea()->goTop();
  activate(Value::number(6, 2));
  EXPECT_FALSE(stock::VANARU(Value(1), Value("A-100"), Value::number(6, 2), Value(0), Value(), Value(), Value()));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("További tételeken 1.00 felhasználás található !"), std::string::npos);
  stock::stock_check_detail::resetForTests();
}

}  // namespace
}  // namespace vab::testing
