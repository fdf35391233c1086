// The count list against the frozen stock (differences, values, the two price columns with and
// without the prices kept in the copy), the stock-not-counted list (only uncounted, goods group,
// counted beside book quantity, the no-data notice) and the merge of an article's lines.
#include "other_workstation.h"
#include "stock/stocktaking/lists.h"
#include "stock/stocktaking/lists/count_lists_fixture.h"

namespace vab::testing {
namespace {

using namespace stock::count;

class LstCountLists : public LstCountTest {
 protected:
  // Evaluates every column of the browse on each record of the current area (the lines, or the
  // stock records the work table points to) as texts: numbers with their decimals.
  std::vector<std::vector<std::string>> cells;
  void evaluateColumns() {
    cells.clear();
    const BrowseSeen& b = browses.back();
    table::WorkArea* shown = table::workAreas().currentArea();
    auto row = [&] {
      std::vector<std::string> r;
      for (const Value& c : b.columns.asArray()->items) {
        if (!c.isArray() || c.asArray()->size() < 2 || !c.asArray()->at(2).isBlock()) continue;
        const Value v = rt::evalBlock(c.asArray()->at(2));
        r.push_back(rt::fixedText(v.numberOr(0), v.isNumeric() ? v.decimals() : 0));
      }
      r.insert(r.begin(), std::string(rt::rtrim(shown->fieldGet(2).stringOr(""))));
      cells.push_back(r);
    };
    const int work = static_cast<int>(b.area.numberOr(0));
    if (work > 0) {
      table::WorkArea* w = table::workAreas().area(work);
      for (w->goTop(); !w->eof(); w->skip(1)) {
        shown->goTo(static_cast<uint32_t>(w->fieldGet(1).numberOr(0)));
        row();
      }
    } else {
      for (shown->goTop(); !shown->eof(); shown->skip(1)) row();
    }
  }
  static std::vector<std::string> headings(const Value& columns) {
    std::vector<std::string> r;
    for (const Value& c : columns.asArray()->items)
      r.push_back(c.isArray() && c.asArray()->at(1).isString() ? c.asArray()->at(1).asString() : "-");
    return r;
  }
  // The goods group typed into the selection window.
  void typeGroup(const char* group) {
    rt::registerFunction("READMODALR", [group](rt::Args) {
      rt::assignVar("cCsop", Value(rt::padr(group, 6)));
      return Value(3);
    });
  }
  void TearDown() override {
    rt::unregisterFunction("READMODALR");
    rt::unregisterFunction("ELSZARAS");
    LstCountTest::TearDown();
  }
};

TEST_F(LstCountLists, CountListShowsEachLineAgainstTheWholeBookQuantity) {
  makeCount(1);
  frozen(1, "A-100", 10, 250);
  frozen(1, "B-200", 10, 100);
  frozen(2, "C-300", 50, 100);  // another warehouse's record is no book quantity of this count
  lines({{"A-100", 3}, {"B-200", 12}, {"A-100", 5}, {"C-300", 4}});
  const Value callerF5(rt::CodeBlock::fromFunction([](rt::Args) { return Value(); }));
  rt::callFunction("SETKEY_R", {Value(-4), callerF5});
  std::string fileInList;
  inBrowse = [&] {
    fileInList = linesFileNow();
    evaluateColumns();
    return Value();
  };
  LELTARLST();
  ASSERT_EQ(browses.size(), 1u) << (boxes.empty() ? "" : boxes.back());
  const BrowseSeen& b = browses[0];
  EXPECT_EQ(fileInList, "LEL40315");
  EXPECT_EQ(b.title, "Leltár adatok (1.raktár)");
  EXPECT_EQ(b.help, rt::callFunction("WMG", {Value("KP")}).stringOr("") + ",F5:Módósít");
  EXPECT_EQ(headings(b.columns), (std::vector<std::string>{"-", "-", "-", "-", "Gépi;készlet", "Menny.;eltérés", "Fellelt;érték",
                                                            "Eltérés;értéke", "Fellelt érték;beszerz.áron", "Fellelt érték;elad.áron"}));
  EXPECT_EQ(b.sums.asArray()->size(), 4u);
  ASSERT_EQ(b.edit.asArray()->size(), 10u);
  for (size_t i = 1; i <= 10; ++i) EXPECT_EQ(b.edit.asArray()->at(i).isNil(), i == 4) << "only the counted quantity edits, column " << i;
  // By article: book, difference, found value, difference value, at settlement price, at sale price.
  EXPECT_EQ(cells, (std::vector<std::vector<std::string>>{
                       {"A-100", "10.000", "-7.000", "75.0", "-175.0", "66.00", "90.00"},
                       {"A-100", "10.000", "-5.000", "125.0", "-125.0", "110.00", "150.00"},
                       {"B-200", "10.000", "2.000", "120.0", "20.0", "132.00", "180.00"},
                       {"C-300", "0.000", "4.000", "0.0", "0.0", "12.00", "20.00"}}))
      << "C-300 has no frozen record in warehouse 1: no book quantity, no average price";
  // After the list: the caller's F5 and the base names.
  EXPECT_EQ(rt::callFunction("SETKEY_R", {Value(-4)}).asBlock(), callerF5.asBlock());
  EXPECT_EQ(linesFileNow(), "LELTAR");
  EXPECT_EQ(TableDesc(rt::publics::get("leltar")).title(), "Leltár adatok");
}

TEST_F(LstCountLists, PricesOfTheCountListByModeAndByWhatTheCopyKeeps) {
  struct Case {
    bool keptPrices, settlementMode;
    std::vector<std::string> row;  // found value, at settlement price, at sale price
  } cases[] = {
      // 4 of 10 worth 250: average 25.
      {false, false, {"100.0", "88.00", "120.00"}},
      // The prices kept when the count was opened, not today's ones.
      {true, false, {"100.0", "80.00", "100.00"}},
      // Settlement mode values what was found at the article's settlement price.
      {false, true, {"88.0", "88.00", "120.00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.keptPrices) + std::to_string(c.settlementMode));
    makeCount(1, c.keptPrices);
    frozen(1, "A-100", 10, 250, c.keptPrices ? 20 : -1, c.keptPrices ? 25 : -1);
    lines({{"A-100", 4}});
    if (c.settlementMode) rt::registerFunction("ELSZARAS", [](rt::Args) { return Value(true); });
    else rt::unregisterFunction("ELSZARAS");
    browses.clear();
    inBrowse = [&] {
      evaluateColumns();
      return Value();
    };
    LELTARLST();
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ((std::vector<std::string>{cells[0][3], cells[0][5], cells[0][6]}), c.row);
  }
}

TEST_F(LstCountLists, NotCountedStockOfTheCountsWarehouse) {
  makeCount(1);
  frozen(1, "A-100", 10, 250);
  frozen(1, "B-200", 4, 40);
  frozen(1, "C-300", 7, 14);
  frozen(2, "B-200", 9, 90);
  frozen(1, "A-100", 99, 99, -1, -1, true);
  lines({{"A-100", 3}, {"A-100", 5}, {"C-300", 1, true}});
  typeGroup("");
  std::string workFile;
  int workArea = 0;
  inBrowse = [&] {
    evaluateColumns();
    workArea = static_cast<int>(browses.back().area.numberOr(0));
    if (table::WorkArea* w = table::workAreas().area(workArea)) workFile = w->file().path();
    return Value();
  };
  answers = {"I"};
  LKESZLLST();
  ASSERT_EQ(browses.size(), 1u) << (boxes.empty() ? "" : boxes.back());
  EXPECT_EQ(browses[0].title, "Árukészlet (1.raktár) fel nem leltározott árui");
  EXPECT_EQ(articles(browses[0].rows), (std::vector<std::string>{"1/B-200", "1/C-300"}))
      << "A-100 is counted; C-300's only line is deleted; warehouse 2 is no part of the count";
  EXPECT_EQ(browses[0].sums.asArray()->size(), 0u);
  EXPECT_EQ(boxes.front(), "Csak a gépi nyilvántartásban készlettel rendelkező,|de fel nem leltározott árukat kéri ?");
  EXPECT_FALSE(workFile.empty());
  EXPECT_FALSE(std::filesystem::exists(workFile)) << "the work table goes with the list";
  EXPECT_EQ(table::workAreas().area(workArea), nullptr);
  EXPECT_TRUE(rt::callFunction("SETKEY_R", {Value(-7)}).isNil()) << "F8 put back";

  // All records, the counted quantity beside the book quantity; only the goods group KIS.
  browses.clear();
  answers = {"N"};
  LKESZLLST();
  ASSERT_EQ(browses.size(), 1u);
  EXPECT_EQ(browses[0].title, "Árukészlet (1.raktár)");
  EXPECT_EQ(cells, (std::vector<std::vector<std::string>>{{"A-100", "8.000", "10.000", "200.0"},
                                                          {"B-200", "0.000", "4.000", "40.0"},
                                                          {"C-300", "0.000", "7.000", "14.0"}}))
      << "A-100's two lines together; the value at the last purchase price";
  EXPECT_EQ(browses[0].sums.asArray()->size(), 3u);
  typeGroup("KIS");
  browses.clear();
  answers = {"N"};
  LKESZLLST();
  ASSERT_EQ(browses.size(), 1u);
  EXPECT_EQ(articles(browses[0].rows), (std::vector<std::string>{"1/C-300"}));
  EXPECT_EQ(linesFileNow(), "LELTAR");
}

TEST_F(LstCountLists, NotCountedListOfACountThatCoversEveryArticle) {
  makeCount(1);
  frozen(1, "A-100", 10, 250);
  lines({{"A-100", 10}});
  typeGroup("");
  int notices = 0;
  rt::registerFunction("MMG", [&](rt::Args a) {
    if (a[1].numberOr(0) == 2) ++notices;
    return Value(false);
  });
  answers = {"I"};
  LKESZLLST();
  EXPECT_TRUE(browses.empty());
  EXPECT_EQ(notices, 1) << "the notice of no matching data";
}

TEST_F(LstCountLists, ListsAndMergeStopWithoutACount) {
  // No count file: the choice says so, and nothing works on the base table.
  typeGroup("");
  LELTARLST();
  LKESZLLST();
  LELTAREGY();
  EXPECT_TRUE(browses.empty());
  EXPECT_EQ(boxes, std::vector<std::string>(3, "Nincs leltár kijelölve !"));
}

TEST_F(LstCountLists, MergeSumsEachArticlesLinesIntoItsFirst) {
  const std::string none = "A leltárban nincs ismétlődő tétel, nem volt mit összevonni.";
  struct Case {
    const char* what;
    std::vector<LstLine> rows;
    std::vector<std::string> after;
    std::string told;
  } cases[] = {
      {"two lines of A with B between", {{"A-100", 3}, {"B-200", 1}, {"A-100", 5}}, {"A-100 8.000#1", "B-200 1.000#2"},
       "Az ismétlődő tételek összevonva: 1 sor beolvadt."},
      {"no repeated article", {{"A-100", 3}, {"B-200", 1}}, {"A-100 3.000#1", "B-200 1.000#2"}, none},
      {"the last lines one article", {{"B-200", 1}, {"C-300", 2}, {"C-300", 2.5}, {"C-300", 0.5}}, {"B-200 1.000#1", "C-300 5.000#2"},
       "Az ismétlődő tételek összevonva: 2 sor beolvadt."},
      {"a line deleted before", {{"A-100", 3}, {"A-100", 100, true}, {"A-100", 1}}, {"A-100 4.000#1"},
       "Az ismétlődő tételek összevonva: 1 sor beolvadt."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    makeCount(1);
    lines(c.rows);
    boxes.clear();
    LELTAREGY();
    EXPECT_EQ(countRows(), c.after);
    EXPECT_EQ(boxes, std::vector<std::string>{c.told});
    EXPECT_EQ(linesFileNow(), "LELTAR");
  }
}

TEST_F(LstCountLists, MergeBesideAStationThatHasTheCountOpenLeavesTheLinesHidden) {
  makeCount(1);
  lines({{"A-100", 3}, {"B-200", 1}, {"A-100", 5}});
  std::vector<std::string> layerBoxes;
  {
    OtherWorkstation other(data_ / "LEL40315.DBF", OtherWorkstation::Holds::Open);
    ASSERT_TRUE(other.took());
    // The layer's box naming the table held elsewhere: not waited on.
    rt::registerFunction("MESSAGEBOX", [&](rt::Args a) {
      layerBoxes.push_back(a[3].stringOr(""));
      return Value("N");
    });
    LELTAREGY();
    rt::unregisterFunction("MESSAGEBOX");
    table::workAreas().closeAll();
  }
  EXPECT_EQ(countRows(), (std::vector<std::string>{"A-100 8.000#1", "B-200 1.000#2", "*A-100 0.000#3"}))
      << "merged, the repeated line deleted and kept in the file";
  EXPECT_FALSE(layerBoxes.empty());
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), "Az összevont sorok törölve, de a leltár állomány nem tömöríthető, mert más is használja.");
  // Once the count is free the next merge packs it.
  boxes.clear();
  LELTAREGY();
  EXPECT_EQ(countRows(), (std::vector<std::string>{"A-100 8.000#1", "B-200 1.000#2"}));
}

}  // namespace
}  // namespace vab::testing
