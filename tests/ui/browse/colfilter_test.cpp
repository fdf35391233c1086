#include "ui/browse/colfilter.h"

#include "platform/gui/browse.h"
#include "platform/gui/controls.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "ui/browse/browse_fixture.h"
#include "ui/browse/columns.h"
#include "ui/browse/headings.h"
#include "ui/browse/navigation.h"

using namespace vab;
using namespace vab::testing;
using browse::BrowseData;
using rt::Value;

namespace {

// A table browse over T: columns N (field 1) and KOD (field 2); the dialog answers with
// `answers` for the column asked.
class ColumnFilterTest : public BrowseTest {
 protected:
  void open(int count, const std::string& key, std::function<double(int)> values = {}, bool unique = false) {
    gui::test::app();
    area = makeTable("T", count, unique ? std::string() : key, 0, std::move(values));
    if (unique) {
      table::WorkArea::IndexCreate ic;
      ic.bagPath = (dir_ / "T_U").string();
      ic.keyText = key;
      ic.unique = true;
      wa(area).createIndex(ic);
    }
    wa(area).goTop();
    openBrowse(area, {{1, "Szám"}, {2, "Kód"}});
    provide("FEJGEN", [](rt::Args a) { return Value(a[2].asNumber() == 1 ? "Szám" : "Kód"); });
    provide("CADATGEN", [this](rt::Args a) {
      Value v = wa(area).fieldGet(static_cast<int>(a[1].asNumber()));
      a.ref(2) = Value(std::string(1, rt::typeLetter(v.type())));
      return Value(rt::debugString(v));
    });
    provide("ABLAKZAR", [](rt::Args) { return Value(); });
    provide("MMG", [this](rt::Args a) {
      messages.push_back(static_cast<int>(a[1].numberOr(0)));
      return Value();
    });
    provide("MOZIZ", [this](rt::Args a) {
      progress.push_back(a[1].isString() ? a[1].asString() : "step");
      return Value();
    });
    provide("KIVDBIR", [this](rt::Args a) {
      ++steps;
      if (a.count() >= 4) a.ref(4) = Value(stopAfter > 0 && steps >= stopAfter);
      return Value();
    });
  }
  void answer(std::vector<Value> values) {
    provide("AGETINP", [values](rt::Args) {
      Value* g = rt::varRef("aGet");
      for (size_t i = 0; i < values.size(); ++i) g->asArray()->items[i] = values[i];
      return Value(3);
    });
  }
  std::vector<double> list() {
    std::vector<double> out;
    if ((*d)[BrowseData::cWBFileNev].isArray())
      for (auto& v : (*d)[BrowseData::cWBFileNev].asArray()->items) out.push_back(v.asNumber());
    return out;
  }
  int area = 0;
  std::vector<int> messages;
  std::vector<std::string> progress;
  int steps = 0;
  int stopAfter = 0;
};

TEST_F(ColumnFilterTest, SmallTableQuickMatchUsesTheFilteredMode) {
  open(800, "N");
  answer({Value(0), Value(790)});  // N >= 790
  browse::OSZLOPSZURBE(columns[0]);
  EXPECT_FALSE(rt::isEmpty((*d)[BrowseData::aNavigBlk]));
  EXPECT_TRUE(list().empty());
  EXPECT_TRUE((*d)[BrowseData::bFilter].isBlock());
  EXPECT_EQ(ctl->browse().getColumn(1)->headingFg, browse::kMarkNeutral);
  EXPECT_EQ(ctl->browse().getColumn(1)->headingColor, -1) << "background untouched";
  EXPECT_TRUE(progress.empty());
  EXPECT_TRUE(browse::SZURESAKTIV(columns[1]));
  browse::OSZLOPSZURKI(columns[0]);
  EXPECT_FALSE(browse::SZURESAKTIV(columns[0]));
  EXPECT_TRUE((*d)[BrowseData::bFilter].isNil());
  EXPECT_EQ(ctl->browse().getColumn(1)->headingFg, browse::kMarkOff);
}

TEST_F(ColumnFilterTest, LargeTableGetsARowListInKeyOrder) {
  // N runs backwards, so key order is the reverse of record order.
  open(1001, "N", [](int i) { return 1002 - i; });
  answer({Value(0), Value(0), Value(3)});  // N <= 3
  browse::OSZLOPSZURBE(columns[0]);
  EXPECT_EQ(list(), (std::vector<double>{1001, 1000, 999}));
  EXPECT_EQ(rt::debugString((*d)[BrowseData::aIndKey]), "{1, 2, 3}");
  EXPECT_EQ((*d)[BrowseData::cIndKey].asString(), "N");
  EXPECT_EQ(wa(area).order(), 1) << "the order is put back";
  EXPECT_EQ(progress.front(), "E");
  EXPECT_EQ(progress.back(), "U");
  browse::OSZLOPSZURKI(columns[0]);
  EXPECT_TRUE((*d)[BrowseData::aIndKey].isNil());
  EXPECT_TRUE((*d)[BrowseData::cWBFileNev].isNil());
}

// Hungarian names: the row list comes in the order's own sequence, as the index walk gives it,
// not in the order of the characters' code points.
TEST_F(ColumnFilterTest, RowListOfHungarianNamesFollowsTheIndexWalk) {
  open(1001, "");
  const char* names[] = {"béla", "Ágnes", "alma", "ágota", "Őrs", "zoli", "Ödön", "öt", "Éva", "ezer"};
  table::WorkArea& a = wa(area);
  for (uint32_t i = 0; i < std::size(names); ++i) {
    a.goTo(i + 1);
    ASSERT_TRUE(a.rlock());
    a.fieldPut("KOD", Value(names[i]));
  }
  a.unlockAll();
  table::WorkArea::IndexCreate ic;
  ic.bagPath = (dir_ / "T_KOD").string();
  ic.keyText = "KOD";
  a.createIndex(ic);
  std::vector<double> walk;
  for (a.goTop(); !a.eof(); a.skip(1))
    if (a.fieldGet("N").asNumber() <= 10) walk.push_back(a.recNo());
  ASSERT_EQ(walk.size(), 10u);
  a.goTop();
  answer({Value(0), Value(0), Value(10)});  // N <= 10
  browse::OSZLOPSZURBE(columns[0]);
  EXPECT_EQ(list(), walk);
}

TEST_F(ColumnFilterTest, WithoutAnOrderTheListIsPhysical) {
  open(1001, "", [](int i) { return 1002 - i; });
  answer({Value(0), Value(0), Value(3)});
  browse::OSZLOPSZURBE(columns[0]);
  EXPECT_EQ(list(), (std::vector<double>{999, 1000, 1001}));
  EXPECT_TRUE((*d)[BrowseData::aIndKey].isNil());
}

TEST_F(ColumnFilterTest, EveryRecordIsTestedUnderAUniqueIndexTiesByRecordNumber) {
  // Keys 1,1,2,2,...: a unique index holds only one record of each key.
  open(1200, "N", [](int i) { return (i + 1) / 2; }, true);
  answer({Value(0), Value(0), Value(2)});
  browse::OSZLOPSZURBE(columns[0]);
  EXPECT_EQ(list(), (std::vector<double>{1, 2, 3, 4}));
}

TEST_F(ColumnFilterTest, NoMatchSaysSoAndMovesNothing) {
  open(50, "N");
  wa(area).goTo(17);
  answer({Value(999)});
  browse::OSZLOPSZURBE(columns[0]);
  EXPECT_EQ(messages, std::vector<int>{2});
  EXPECT_TRUE(rt::isEmpty((*d)[BrowseData::aNavigBlk]));
  EXPECT_EQ(wa(area).recNo(), 17u);
  EXPECT_EQ(wa(area).order(), 1);
  EXPECT_EQ(table::workAreas().current(), area);
}

TEST_F(ColumnFilterTest, StopButtonEndsTheScanAndInstallsNothing) {
  open(2000, "N");
  wa(area).goTo(33);
  stopAfter = 3;
  answer({Value(0), Value(1)});
  browse::OSZLOPSZURBE(columns[0]);
  EXPECT_TRUE(rt::isEmpty((*d)[BrowseData::aNavigBlk]));
  EXPECT_TRUE(list().empty());
  EXPECT_TRUE((*d)[BrowseData::bFilter].isNil());
  EXPECT_EQ(wa(area).recNo(), 33u);
  EXPECT_EQ(wa(area).order(), 1);
  EXPECT_EQ(progress.back(), "U");
  EXPECT_TRUE(messages.empty());
}

TEST_F(ColumnFilterTest, ASlowFirstMatchGivesARowList) {
  open(10, "N");
  rt::clock::setFixedLocal(2026, 3, 1, 10, 0, 0);
  // The condition itself takes 0.6 s on the test clock.
  answer({Value(0), Value(5)});
  auto slowCol = browse::newColumn(false);
  slowCol->column()->dataBlock = rt::CodeBlock::fromFunction([this](rt::Args) {
    rt::clock::advance(std::chrono::milliseconds(600));
    return wa(area).fieldGet(1);
  });
  slowCol->adopt(ctl->browse().addColumn(*slowCol->column()), ctl->browse());
  slowCol->xFldSpec = Value(1);
  browse::OSZLOPSZURBE(Value(rt::ObjectPtr(slowCol)));
  rt::clock::setFixed(std::nullopt);
  EXPECT_EQ(list(), (std::vector<double>{5, 6, 7, 8, 9, 10}));
}

TEST_F(ColumnFilterTest, AnExistingRowListIsNarrowedWithProgressFrom500) {
  for (int n : {499, 500}) {
    SCOPED_TRACE(n);
    open(n, "");
    std::vector<Value> rows;
    for (int i = n; i >= 1; --i) rows.emplace_back(i);
    (*d)[BrowseData::cWBFileNev] = Value::array(rows);
    progress.clear();
    answer({Value(0), Value(0), Value(2)});
    browse::OSZLOPSZURBE(columns[0]);
    EXPECT_EQ(list(), (std::vector<double>{2, 1})) << "the old list's order";
    EXPECT_EQ(progress.empty(), n < 500);
    browse::OSZLOPSZURKI(columns[0]);
    EXPECT_EQ((*d)[BrowseData::cWBFileNev].asArray()->size(), static_cast<size_t>(n)) << "the old list comes back";
    table::workAreas().closeAll();
    columns.clear();
  }
}

}  // namespace
