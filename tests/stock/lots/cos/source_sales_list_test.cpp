// The sales list of one article: only that article's rows of the report's sales-line table,
// whichever way one scrolls; its title, columns, margin and totals; Enter opening the goods
// movements only where exact purchase prices are kept; the caller's state given back.
#include "stock/lots/cost_of_sales/sales_list.h"

#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "stock/lots/cos/source_fixture.h"

namespace vab::testing {
namespace {

class SourceSalesList : public LotSourceTest {
 protected:
  void SetUp() override {
    LotSourceTest::SetUp();
    seed("agtor", std::vector<FieldValues>{{{"ASZAM", Value("A-100")}, {"ANEV", Value("Csavar")}},
                                           {{"ASZAM", Value("B-200")}, {"ANEV", Value("Anya")}}});
    table::createTable((data_ / "WSLIST.DBF").string(), {{"W1", 'C', 14, 0}, {"SZAMLSZM", 'C', 10, 0}, {"TETSZ", 'N', 3, 0},
                                                         {"W4", 'N', 11, 2}, {"W5", 'N', 11, 2}, {"W6", 'N', 13, 2},
                                                         {"W7", 'N', 11, 2}, {"W8", 'N', 13, 2}});
    lines = makeDescriptor({"WSLIST", "", false}, Value::array(), Value::array(), {IndexSpec{"WSLIST", "W1"}});
    ASSERT_TRUE(DBSELECT(lines, Value(false), Value(1), Value(), &area));
    struct Row {
      const char* article;
      const char* doc;
      int item;
      double w6, w8;
    } rows[] = {{"C-300", "SZ4", 1, 5, 4}, {"B-200", "SZ1", 2, 100, 80}, {"A-100", "SZ1", 1, 10, 8},
                {"B-2000", "SZ3", 1, 7, 7}, {"B-200", "SZ2", 3, 50, 70}};
    for (const Row& r : rows) {
      ASSERT_TRUE(DB_IO(lines, DBIO_APPEND));
      table::WorkArea* w = table::workAreas().currentArea();
      w->fieldPut("W1", Value(r.article));
      w->fieldPut("SZAMLSZM", Value(r.doc));
      w->fieldPut("TETSZ", Value(r.item));
      w->fieldPut("W6", Value::number(r.w6, 2));
      w->fieldPut("W8", Value::number(r.w8, 2));
      DB_IO(lines, DBIO_COMMIT);
      DB_IO(lines, DBIO_UNLOCK);
    }
    rt::registerFunction("SAVSETK", [](rt::Args) { return Value::array({Value("saved keys")}); });
    rt::registerFunction("RESTSETK", [this](rt::Args a) {
      restored = a[1];
      return Value();
    });
    rt::registerFunction("BARUMOZG", [this](rt::Args a) {
      opened.push_back(a[1].stringOr("") + "|" + a[2].stringOr("") + "|" + std::to_string(a[3].asInt()) + "|" +
                       (a[4].logicalOr(false) ? "T" : "F"));
      return Value();
    });
    // The browse as the skipper moves it: from where the list stands, down while the lower bound
    // lets it, and up from there while the upper bound lets it.
    inBrowse = [this] {
      const BrowseSeen& b = browses.back();
      table::WorkArea* w = table::workAreas().area(static_cast<int>(area.numberOr(0)));
      const uint32_t start = w->recNo();
      const auto bound = [](const Value& blk) { return rt::evalBlock(blk).logicalOr(true); };
      std::vector<std::string> down, up;
      for (; !w->eof() && !bound(b.bottom); w->skip(1)) down.push_back(row(*w));
      EXPECT_TRUE(bound(b.bottom)) << "at the end: bounded";
      w->goTo(start);
      for (w->skip(-1); !w->bof() && !bound(b.top); w->skip(-1)) up.push_back(row(*w));
      EXPECT_TRUE(bound(b.top));
      shown.push_back(down);
      shownAbove.push_back(up);
      w->goTo(start);
      return Value();
    };
  }
  static std::string row(table::WorkArea& w) {
    return std::string(rt::rtrim(w.fieldGet("W1").stringOr(""))) + "/" + std::string(rt::rtrim(w.fieldGet("SZAMLSZM").stringOr("")));
  }
  void list(const char* article, bool deliveryNotes = false) {
    ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
    here = table::workAreas().current();
    stock::cos::SZLALST(Value(article), area, lines, Value(deliveryNotes));
  }
  Value lines, area, restored;
  int here = 0;
  std::vector<std::string> opened;
  std::vector<std::vector<std::string>> shown, shownAbove;
};

TEST_F(SourceSalesList, OnlyTheArticlesRowsWhicheverWayOneScrolls) {
  list("B-200");
  list("A-100");
  list("D-400");
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0], (std::vector<std::string>{"B-200/SZ1", "B-200/SZ2"}));
  EXPECT_EQ(shown[1], (std::vector<std::string>{"A-100/SZ1"}));
  EXPECT_TRUE(shown[2].empty()) << "an article without rows";
  for (const auto& above : shownAbove) EXPECT_TRUE(above.empty());
  // Each bound on the rows of the neighbours, either side.
  const BrowseSeen& b = browses[0];
  table::WorkArea* w = table::workAreas().area(static_cast<int>(area.numberOr(0)));
  for (w->goTop(); !w->eof(); w->skip(1)) {
    const bool own = rt::rtrim(w->fieldGet("W1").stringOr("")) == "B-200";
    EXPECT_EQ(rt::evalBlock(b.top).logicalOr(true), !own) << row(*w);
    EXPECT_EQ(rt::evalBlock(b.bottom).logicalOr(true), !own) << row(*w);
  }
}

TEST_F(SourceSalesList, TitleColumnsMarginAndTheCallersState) {
  const std::string back = rt::callFunction("WMG", {Value("K")}).stringOr("");
  struct Case {
    bool exact, deliveryNotes;
    std::string help;
    std::vector<std::string> opened;
  } cases[] = {{true, false, back + ",Árumozgás áttekintése:Enter", {"B-200|SZ2       |3|F"}},
               {true, true, back + ",Árumozgás áttekintése:Enter", {"B-200|SZ2       |3|T"}},
               {false, false, back, {}}};
  for (const Case& c : cases) {
    browses.clear();
    opened.clear();
    restored = Value();
    rt::publics::set("lEgzaktAr", Value(c.exact));
    list("B-200", c.deliveryNotes);
    ASSERT_EQ(browses.size(), 1u);
    // The caller's work area, hot keys and descriptor as they were.
    EXPECT_EQ(table::workAreas().current(), here);
    ASSERT_TRUE(restored.isArray());
    EXPECT_EQ(restored.asArray()->at(1).stringOr(""), "saved keys");
    EXPECT_EQ(TableDesc(lines).title(), "") << "the report's descriptor keeps its title";
    const BrowseSeen& b = browses[0];
    EXPECT_EQ(b.title, "Anya áru értékesítése");
    EXPECT_EQ(b.help, c.help);
    const Value& win = b.window;
    EXPECT_EQ(win.asArray()->at(1).numberOr(0), 3);
    EXPECT_EQ(win.asArray()->at(2).numberOr(0), 2);
    EXPECT_EQ(win.asArray()->at(3).numberOr(0), 24);
    EXPECT_EQ(win.asArray()->at(4).numberOr(0), 50);
    const auto& cols = b.columns.asArray()->items;
    ASSERT_EQ(cols.size(), 8u);
    for (int f = 2; f <= 8; ++f) EXPECT_EQ(cols[static_cast<size_t>(f - 2)].numberOr(0), f);
    const Value margin = cols[7];
    EXPECT_EQ(margin.asArray()->at(1).stringOr(""), "Árrés");
    const auto& sums = b.sums.asArray()->items;
    ASSERT_EQ(sums.size(), 3u);
    EXPECT_EQ(sums[0].numberOr(0), 6);
    EXPECT_EQ(sums[1].numberOr(0), 8);
    EXPECT_TRUE(sums[2].isArray());
    for (const Value& e : b.edit.asArray()->items) EXPECT_FALSE(e.logicalOr(true)) << "nothing editable";
    // On the second row: its margin is negative, and Enter shows its goods movements.
    table::WorkArea* w = table::workAreas().area(static_cast<int>(area.numberOr(0)));
    ASSERT_TRUE(w->seek(Value("B-200"), false));
    EXPECT_EQ(rt::evalBlock(margin.asArray()->at(2)).numberOr(0), 20);
    w->skip(1);
    EXPECT_EQ(rt::evalBlock(margin.asArray()->at(2)).numberOr(0), -20);
    EXPECT_EQ(b.enter.isNil(), !c.exact);
    if (c.exact) rt::evalBlock(b.enter);
    EXPECT_EQ(opened, c.opened);
  }
}

}  // namespace
}  // namespace vab::testing
