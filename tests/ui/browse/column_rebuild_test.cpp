#include "ui/browse/column_rebuild.h"

#include "platform/rt/strings.h"
#include "ui/browse/browse_fixture.h"
#include "ui/browse/columns.h"

using namespace vab;
using namespace vab::testing;
using rt::Value;
using BD = browse::BrowseData;

namespace {

class ColumnRebuildTest : public BrowseTest {
 protected:
  // A browse built with one column per field 1..4 (aColumn holds their objects); footer blocks
  // show their column's field number times 10.
  void SetUp() override {
    BrowseTest::SetUp();
    provide("FLDEGYEZIK", [](rt::Args a) {
      return Value(a[1].type() == a[2].type() && a[1].isNumeric() && a[1].asNumber() == a[2].asNumber());
    });
    openBrowse(makeTable("T", 3), {{1, "Szám"}, {2, "Kód"}, {3, "Log"}, {4, "Össz"}});
    (*d)[BD::aColumn] = arr(columns);
    for (int i = 1; i <= 4; ++i) browse::asColumn(columns[static_cast<size_t>(i - 1)])->column()->headingCargo = Value(i * 100);
  }
  // Shows the working list given by field numbers.
  void show(std::vector<int> fields, const Value& sums = {}) {
    std::vector<Value> w;
    for (int f : fields) w.emplace_back(f);
    (*d)[BD::aFldSpecW] = arr(w);
    browse::BROSZLUPDATE(Value(rt::ObjectPtr(d)), sums);
  }
  // What the grid shows: per column its object's field, checked against the heading cargo.
  std::vector<int> shown() {
    std::vector<int> out;
    gui::Browse& b = ctl->browse();
    for (int i = 1; i <= b.colCount(); ++i) {
      auto obj = std::dynamic_pointer_cast<browse::BrowseColumnR>(b.getColumn(i)->object.lock());
      const int f = obj ? static_cast<int>(obj->xFldSpec.numberOr(0)) : 0;
      EXPECT_EQ(b.getColumn(i)->headingCargo.numberOr(0), f * 100) << i;
      out.push_back(f);
    }
    return out;
  }
  std::vector<gui::BrowseColumnPtr> grid() {
    std::vector<gui::BrowseColumnPtr> out;
    for (int i = 1; i <= ctl->browse().colCount(); ++i) out.push_back(ctl->browse().getColumn(i));
    return out;
  }
  static Value footerList(std::vector<int> cols) {
    std::vector<Value> out;
    for (int c : cols)
      out.push_back(arr({Value(c), blk([](rt::Args a) {
                          return Value::number(a[1].asObject()->getMember("XFLDSPEC").numberOr(0) * 10);
                        })}));
    return arr(out);
  }
  static std::vector<int> displayed(const Value& sums) {
    std::vector<int> out;
    for (const Value& e : sums.asArray()->items) out.push_back(static_cast<int>(e.asArray()->items[0].numberOr(-1)));
    return out;
  }
};

TEST_F(ColumnRebuildTest, LeadingColumnsStayAndTheRestIsRebuiltInOrder) {
  struct Case {
    std::vector<int> fields;
    std::vector<int> want;
    size_t kept;  // leading grid columns that are the very same as before
  } cases[] = {
      {{1, 2, 3, 4}, {1, 2, 3, 4}, 4},
      {{1, 2, 3}, {1, 2, 3}, 3},
      {{1, 2, 3, 4}, {1, 2, 3, 4}, 3},  // one added at the end
      {{2, 1, 3, 4}, {2, 1, 3, 4}, 0},  // the first two swapped: all added again
      {{1, 2, 9, 4}, {1, 2, 4}, 0},     // no such field: no column for it
      {{}, {1, 2, 4}, 3},               // an empty list changes nothing
  };
  for (const Case& c : cases) {
    ctl->browse().setColPos(2);
    const auto before = grid();
    show(c.fields);
    SCOPED_TRACE(c.fields.size());
    EXPECT_EQ(shown(), c.want);
    const auto after = grid();
    size_t same = 0;
    while (same < std::min(before.size(), after.size()) && before[same] == after[same]) ++same;
    EXPECT_EQ(same, c.kept);
    EXPECT_EQ(ctl->browse().colPos(), c.fields.empty() ? 2 : 1);
    EXPECT_TRUE(ctl->isVisible() || !win->isVisible());
  }
}

// A column's settings leave with it and come back with it: the record is taken once, at its
// first removal, and put back when the column returns (the two-line heading's second line too).
TEST_F(ColumnRebuildTest, SettingsComeBackWithTheColumn) {
  auto third = browse::asColumn(columns[2]);
  third->column()->heading = "Log;ikai";
  third->aSzazalek = Value(7);
  show({1, 2});
  const Value record = (*d)[BD::aColumnParam].asArray()->items[2];
  ASSERT_TRUE(record.isArray());
  EXPECT_EQ(record.asArray()->items[1].numberOr(0), 7);
  EXPECT_EQ(record.asArray()->items[5].stringOr("?"), "");  // one-line columns keep no second line
  // Changed while away: the record wins when the column returns.
  third->aSzazalek = Value(8);
  third->column()->headingCargo = Value("más");
  show({1, 3});
  EXPECT_EQ(shown(), (std::vector<int>{1, 3}));
  EXPECT_EQ(third->aSzazalek.numberOr(0), 7);

  const Value twoLine = browse::COLPARSAV1(columns[2], true);
  EXPECT_EQ(twoLine.asArray()->items[5].stringOr(""), "ikai");
  third->column()->heading = "Log;xx";
  browse::COLPARSET1(columns[2], twoLine);
  EXPECT_EQ(third->column()->heading, "Log;ikai");
  browse::COLPARSET1(columns[2], arr({}));  // an empty record changes nothing
  EXPECT_EQ(third->aSzazalek.numberOr(0), 7);
}

TEST_F(ColumnRebuildTest, FootersFollowTheirColumns) {
  const Value sums = footerList({3, 2});
  show({1, 2, 4}, sums);
  EXPECT_EQ(displayed(sums), (std::vector<int>{0, 2}));
  EXPECT_EQ(sums.asArray()->items[0].asArray()->items[2].numberOr(0), 3);  // home column kept
  EXPECT_EQ(rt::alltrim(ctl->browse().getColumn(2)->footing), "20");
  ctl->browse().getColumn(2)->footing = "";
  show({1, 3}, sums);
  EXPECT_EQ(displayed(sums), (std::vector<int>{2, 0}));
  EXPECT_EQ(rt::alltrim(ctl->browse().getColumn(2)->footing), "30");
  show({}, sums);
  EXPECT_EQ(displayed(sums), (std::vector<int>{0, 0}));
}

}  // namespace
