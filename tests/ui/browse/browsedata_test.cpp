#include "ui/browse/browsedata.h"

#include "ui/browse/browse_fixture.h"
#include "ui/browse/columns.h"

using namespace vab;
using namespace vab::testing;
using browse::BrowseData;
using rt::Value;

namespace {

class BrowseDataTest : public BrowseTest {};

TEST_F(BrowseDataTest, CreateSavesTheOldCodesOfFunctionKeysWithTheirGuiCodes) {
  makeTable("T", 3);
  Value b3 = blk([](rt::Args) { return Value(3); });
  Value b11 = blk([](rt::Args) { return Value(11); });
  hotKeys[-2] = b3;
  hotKeys[-40] = b11;
  hotKeys[65651] = blk([](rt::Args) { return Value(); });  // only under a GUI code: not saved
  auto d = std::make_shared<BrowseData>();
  d->Create(Value(), Value(1), Value(), arr({}), Value());
  const auto& keys = (*d)[BrowseData::aKeys].asArray()->items;
  ASSERT_EQ(keys.size(), 4u);
  const int codes[] = {-2, 65650, -40, 65658};
  const Value* blocks[] = {&b3, &b3, &b11, &b11};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(keys[i].asArray()->items[0].asNumber(), codes[i]);
    EXPECT_EQ(keys[i].asArray()->items[1].asBlock(), blocks[i]->asBlock());
  }
  EXPECT_EQ(hotKeys[-2].asBlock(), b3.asBlock()) << "Create clears no key";
  EXPECT_EQ(d->KeyBlock(Value(65650)).asBlock(), b3.asBlock());
  EXPECT_EQ(d->KeyBlock(Value(-2)).asBlock(), b3.asBlock());
  EXPECT_TRUE(d->KeyBlock(Value(28)).isNil());
}

TEST_F(BrowseDataTest, CreateCopiesTheColumnListsSharingTheirElements) {
  const int area = makeTable("T", 5, "N");
  wa(area).goTo(4);
  Value specs = arr({arr({Value("a")}), Value(2), arr({Value("c")})});
  Value sums = arr({Value(1), Value(3)});
  auto d = std::make_shared<BrowseData>();
  d->Create(Value("db"), Value(area), Value(), specs, sums);
  EXPECT_EQ(d->num(BrowseData::nFile), area);
  EXPECT_EQ(d->num(BrowseData::nRekPos), 4);
  EXPECT_EQ(d->num(BrowseData::nOrdNr), 1);
  for (auto v : {BrowseData::aFldSpecW, BrowseData::aFldSpecSav, BrowseData::aColumn, BrowseData::aColumnParam})
    ASSERT_EQ((*d)[v].asArray()->size(), 3u);
  EXPECT_NE((*d)[BrowseData::aFldSpecW].asArray(), specs.asArray()) << "a new array";
  EXPECT_EQ((*d)[BrowseData::aFldSpecW].asArray()->items[0].asArray(), specs.asArray()->items[0].asArray());
  EXPECT_EQ((*d)[BrowseData::aFldSpecSav].asArray()->items[2].asArray(), specs.asArray()->items[2].asArray());
  EXPECT_TRUE((*d)[BrowseData::aColumnParam].asArray()->items[1].isNil());
  EXPECT_NE((*d)[BrowseData::aSumSpecW].asArray(), sums.asArray());
  EXPECT_EQ((*d)[BrowseData::aSumSpecW].asArray()->size(), 2u);
  EXPECT_EQ(d->getMember("cSearch").asString(), "");
  EXPECT_FALSE(d->getMember("LWORKGEN").asLogical());

  auto noSums = std::make_shared<BrowseData>();
  noSums->Create(Value(), Value(area), Value(), specs, Value());
  EXPECT_TRUE((*noSums)[BrowseData::aSumSpecW].isNil());
}

TEST_F(BrowseDataTest, CreateWithoutAWorkAreaLeavesEveryMemberNil) {
  makeTable("T", 3);
  hotKeys[-2] = blk([](rt::Args) { return Value(); });
  for (Value area : {Value(0), Value()}) {
    auto d = std::make_shared<BrowseData>();
    d->Create(Value("db"), area, Value(), arr({Value(1)}), Value());
    for (int i = 0; i < BrowseData::kVarCount; ++i) EXPECT_TRUE((*d)[BrowseData::Var(i)].isNil()) << i;
  }
}

TEST_F(BrowseDataTest, SetPutsAreaOrderRecordAndKeysBack) {
  const int own = makeTable("T", 6, "N", 1, [](int i) { return 7 - i; });
  const int work = makeTable("W", 4, {}, 2);
  wa(work).goTo(3);
  table::workAreas().select(own);
  wa(own).goTo(2);
  Value b5 = blk([](rt::Args) { return Value(); });
  hotKeys[-4] = b5;
  auto d = std::make_shared<BrowseData>();
  d->Create(Value(), Value(work), Value(), arr({}), Value());
  // Another function moves everything.
  wa(own).setOrder(0);
  wa(own).goTo(5);
  wa(work).goTo(1);
  table::workAreas().select(work);
  hotKeys.clear();
  d->Set();
  EXPECT_EQ(table::workAreas().current(), own);
  EXPECT_EQ(wa(own).order(), 1);
  EXPECT_EQ(wa(own).recNo(), 2u);
  EXPECT_EQ(wa(work).recNo(), 3u);
  EXPECT_EQ(hotKeys[-4].asBlock(), b5.asBlock());
  EXPECT_EQ(hotKeys[65652].asBlock(), b5.asBlock());

  // The same area for rows and table: the one area is put back only once.
  auto same = std::make_shared<BrowseData>();
  same->Create(Value(), Value(own), Value(), arr({}), Value());
  wa(own).goTo(6);
  same->Set();
  EXPECT_EQ(wa(own).recNo(), 2u);
}

TEST_F(BrowseDataTest, DestroyEmptiesTheObjectAndTheClassAnswersByName) {
  makeTable("T", 2);
  Value cls = rt::callFunction("BROWSEDATA");
  Value obj = cls.asObject()->callMethod("new", {});
  std::vector<Value> args = {Value(), Value(1), Value(), arr({Value(1)}), Value()};
  obj.asObject()->callMethod("Create", rt::Args(std::span<Value>(args)));
  EXPECT_EQ(obj.asObject()->getMember("nFile").asNumber(), 1);
  obj.asObject()->callMethod("Destroy", {});
  auto d = browse::asBrowseData(obj);
  for (int i = 0; i < BrowseData::kVarCount; ++i) EXPECT_TRUE((*d)[BrowseData::Var(i)].isNil()) << i;
  EXPECT_THROW(obj.asObject()->getMember("nNoSuchThing"), rt::RuntimeError);
}

// ------------------------------------------------------------------ columns

TEST(BrowseColumns, ColourConversion) {
  struct Case {
    Value in;
    Value out;
  };
  const Case cases[] = {
      {arr({Value(1), Value(2)}), arr({Value(7), Value(15)})},
      {arr({Value(4), Value(2)}), arr({Value(4), Value(15)})},
      {arr({Value(), Value(2)}), arr({Value(), Value(15)})},
      {arr({Value(3), Value(6)}), arr({Value(14), Value(15)})},
      {arr({Value(), Value(6)}), arr({Value(14), Value(15)})},
      {arr({Value(1), Value(4)}), arr({Value(), Value()})},
      {arr({Value(), Value(3)}), arr({Value(), Value()})},
      {arr({Value(2), Value(8)}), arr({Value(2), Value(8)})},
      {arr({Value(1), Value(15)}), arr({Value(1), Value(15)})},
      {arr({Value(1), Value(0)}), arr({Value(1), Value(0)})},
      {arr({Value(2), Value(-1)}), arr({Value(2), Value(-1)})},
      {arr({Value(1), Value(2), Value(3)}), arr({Value(1), Value(2), Value(3)})},
      {arr({}), arr({})},
      {Value(4), Value(4)},
      {Value(), Value()},
  };
  for (const Case& c : cases) {
    Value in = c.in;
    Value got = browse::BR_SZINCONV(blk([in](rt::Args) { return in; }));
    EXPECT_EQ(rt::debugString(got), rt::debugString(c.out)) << rt::debugString(c.in);
  }
}

TEST(BrowseColumns, ColourBlockRunsAtEveryPaintAndDestroyClearsTheOrigin) {
  int calls = 0;
  auto col = browse::newColumn(false);
  col->SetColorBlk(blk([&](rt::Args) {
    ++calls;
    return arr({Value(1), Value(2)});
  }));
  EXPECT_EQ(calls, 0) << "stored, not evaluated";
  Value got = rt::evalBlock(col->colorBlock, {});
  EXPECT_EQ(rt::debugString(got), rt::debugString(arr({Value(7), Value(15)})));
  rt::evalBlock(col->colorBlock, {});
  EXPECT_EQ(calls, 2);

  Value two = rt::callFunction("MULTILINECOLUMNR").asObject()->callMethod("new", {});
  auto multi = browse::asColumn(two);
  ASSERT_TRUE(multi);
  EXPECT_EQ(multi->headingRows(), 2);
  EXPECT_EQ(col->headingRows(), 0);
  EXPECT_EQ(two.asObject()->className(), "MultiLineColumnR");
  two.asObject()->setMember("xFldSpec", Value(3));
  two.asObject()->setMember("cDataType", Value("N"));
  two.asObject()->setMember("aSzazalek", arr({}));
  multi->column()->headingCargo = Value("NEV");
  two.asObject()->callMethod("Destroy", {});
  for (const char* m : {"xFldSpec", "cDataType", "aSzazalek"}) EXPECT_TRUE(two.asObject()->getMember(m).isNil()) << m;
  EXPECT_TRUE(multi->column()->headingCargo.isNil());
}

}  // namespace
