#include "ui/browse/datablocks.h"

#include "ui/browse/browse_fixture.h"
#include "platform/rt/strings.h"
#include "ui/browse/columns.h"

using namespace vab;
using namespace vab::testing;
using browse::BrowseData;
using rt::Value;

namespace {

class DataBlocksTest : public BrowseTest {};

TEST_F(DataBlocksTest, ScrollUnit) {
  const int three = makeTable("A", 3);
  const int many = makeTable("B", 750);
  const int none = makeTable("C", 0);
  EXPECT_EQ(browse::HSUNITCALC(arr({})), 5);
  EXPECT_EQ(browse::HSUNITCALC(Value(none)), 5);
  EXPECT_EQ(browse::HSUNITCALC(Value(three)), 5);
  EXPECT_EQ(browse::HSUNITCALC(Value(many)), 750);
  EXPECT_EQ(browse::HSUNITCALC(Value::array(std::vector<Value>(50000))), 1000);
  EXPECT_EQ(table::workAreas().current(), none) << "the selection stays";
}

TEST_F(DataBlocksTest, RowListFollowsTheIndexAndStopsAtTheEnd) {
  // Field N runs backwards, so the index order is the reverse of the record order.
  const int area = makeTable("T", 250, "N", 0, [](int i) { return 251 - i; });
  auto d = std::make_shared<BrowseData>();
  wa(area).goTop();
  const uint32_t first = wa(area).recNo();
  browse::WBGYUJT(*d, blk([](rt::Args) { return Value(false); }));  // never true: the table's end stops it
  const auto& rows = (*d)[BrowseData::cWBFileNev].asArray()->items;
  ASSERT_EQ(rows.size(), 250u);
  EXPECT_EQ(rows[0].asNumber(), 250);
  EXPECT_EQ(rows[249].asNumber(), 1);
  EXPECT_EQ(wa(area).recNo(), first);

  browse::WBGYUJT(*d, blk([](rt::Args) { return Value(true); }));
  EXPECT_EQ((*d)[BrowseData::cWBFileNev].asArray()->size(), 0u);
  EXPECT_EQ(wa(area).recNo(), first);

  // A bounded range: up to the first record whose N exceeds 3.
  browse::WBGYUJT(*d, blk([area](rt::Args) { return Value(wa(area).fieldGet(1).asNumber() > 3); }));
  EXPECT_EQ(rt::debugString((*d)[BrowseData::cWBFileNev]), "{250, 249, 248}");
}

TEST_F(DataBlocksTest, LogicalMarks) {
  const int area = makeTable("T", 2);
  Value b = browse::LOGDATALINK(3);
  wa(area).goTo(1);
  EXPECT_EQ(rt::evalBlock(b, {}).asString(), "N");
  wa(area).goTo(2);
  EXPECT_EQ(rt::evalBlock(b, {}).asString(), "I");
  struct Case {
    Value assign;
    bool stored;
  };
  for (const Case& c : {Case{Value("N"), false}, Case{Value("I"), true}, Case{Value("Nem"), false},
                        Case{Value(true), true}, Case{Value(false), false}}) {
    Value arg = c.assign;
    ASSERT_TRUE(wa(area).rlock());
    rt::evalBlock(b, std::span<Value>(&arg, 1));
    EXPECT_EQ(wa(area).fieldGet(3).asLogical(), c.stored) << rt::debugString(c.assign);
  }
}

TEST_F(DataBlocksTest, CodeLookupKeysAndKeptConversion) {
  const int area = makeTable("T", 3);
  std::vector<std::string> kept;
  provide("KODKIF0", [&](rt::Args a) {
    
    kept.push_back(rt::debugString(a[5]));
    a.ref(5) = Value(7);
    a.ref(6) = Value(true);
    return Value("text of " + std::string(rt::rtrim(a[2].stringOr(""))));
  });
  provide("KODKIF00", [&](rt::Args a) { return Value("fast " + std::string(rt::rtrim(a[2].stringOr(""))) + rt::debugString(a[4])); });
  Value byField = browse::KKIF0(Value(5), Value(2), Value(3), Value());
  Value byText = browse::KKIF0(Value(5), Value("A12"), Value(3), Value());
  wa(area).goTo(2);
  EXPECT_EQ(rt::evalBlock(byField, {}).asString(), "text of K2");
  wa(area).goTo(3);
  EXPECT_EQ(rt::evalBlock(byField, {}).asString(), "text of K3");
  EXPECT_EQ(rt::evalBlock(byText, {}).asString(), "text of A12");
  EXPECT_EQ(kept, (std::vector<std::string>{"NIL", "7", "NIL"})) << "each block keeps its own conversion";
  EXPECT_EQ(rt::evalBlock(browse::KKIF00(Value(5), Value(2), Value(3), Value(true)), {}).asString(), "fast K3.T.");
}

TEST_F(DataBlocksTest, EachMemoColumnShowsItsOwnMemo) {
  provide("MEMOJELZ", [](rt::Args a) { return Value("[" + a[1].stringOr("") + "/" + rt::debugString(a[2]) + "]"); });
  Value first = browse::MEMODATALINKKM(blk([](rt::Args) { return Value("one"); }), Value(10));
  Value second = browse::MEMODATALINKKM(blk([](rt::Args) { return Value("two"); }), Value(4));
  EXPECT_EQ(rt::evalBlock(first, {}).asString(), "[one/10]");
  EXPECT_EQ(rt::evalBlock(second, {}).asString(), "[two/4]");
  EXPECT_EQ(browse::MEMODATAKM().asString(), "two") << "the saved block is the last one";
}

TEST_F(DataBlocksTest, WorkTableFieldsAreReadWithoutChangingTheSelection) {
  const int work = makeTable("W", 3);
  wa(work).goTo(2);
  const int other = makeTable("O", 1);
  provide("ADATGEN", [](rt::Args a) {
    return Value("area " + std::to_string(table::workAreas().current()) + " spec " + rt::debugString(a[1]));
  });
  EXPECT_EQ(rt::evalBlock(browse::MFLDGETBLK(work, Value(2)), {}).asString(), "K2        ");
  EXPECT_EQ(table::workAreas().current(), other);
  EXPECT_EQ(rt::evalBlock(browse::MFLDGETBLK(work, arr({Value(1)})), {}).asString(),
            "area " + std::to_string(work) + " spec {1}");
  EXPECT_EQ(table::workAreas().current(), other);
}

TEST_F(DataBlocksTest, ThousandSeparatorColumns) {
  auto col = browse::newColumn(false);
  Value c{rt::ObjectPtr(col)};
  for (auto [pic, want] : {std::pair{"999,999.99", true}, {"999999.99", false}, {"", false}}) {
    col->column()->picture = pic;
    EXPECT_EQ(browse::COLTAGOLT(c), want) << pic;
  }
}

}  // namespace
