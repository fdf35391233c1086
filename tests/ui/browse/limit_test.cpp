#include "ui/browse/limit.h"

#include "platform/gui/browse.h"
#include "platform/gui/controls.h"
#include "platform/gui/testdriver.h"
#include "ui/browse/browse_fixture.h"
#include "ui/browse/headings.h"
#include "ui/browse/navigation.h"

using namespace vab;
using namespace vab::testing;
using browse::BrowseData;
using rt::Value;

namespace {

class LimitTest : public BrowseTest {
 protected:
  void SetUp() override {
    BrowseTest::SetUp();
    gui::test::app();
    area = makeTable("T", 10);
    win = gui::Window::createDialog("t", {0, 0}, {400, 300});
    ctl = gui::makeControl<gui::BrowseControl>(win->drawingArea(), {0, 40}, {400, 250});
    for (const char* h : {"A", "B", "C"}) {
      gui::BrowseColumn c;
      c.heading = h;
      ctl->browse().addColumn(c);
    }
    win->show();
    d = std::make_shared<BrowseData>();
    d->Create(Value(), Value(area), Value(), arr({}), Value());
    (*d)[BrowseData::oBrowse] = Value(rt::ObjectPtr(ctl));
    browse::navBuild(*d, area, Value(), Value());
  }
  Value skip(int n) {
    Value arg(n);
    return rt::evalBlock(Value(ctl->browse().source().skipBlock), std::span<Value>(&arg, 1));
  }
  int area = 0;
};

TEST_F(LimitTest, RowListStartsAtItsFirstRowAndNeverLeavesIt) {
  wa(area).goTo(9);
  Value colours;
  Value saved = browse::SETLIMITED(arr({Value(4), Value(2), Value(7), Value(5)}), {}, {}, Value(rt::ObjectPtr(d)), {}, {}, &colours);
  ASSERT_EQ(saved.asArray()->size(), 15u);
  EXPECT_EQ(d->num(BrowseData::nRow), 1);
  EXPECT_EQ(wa(area).recNo(), 9u) << "the table is not moved";
  EXPECT_EQ(skip(0).asNumber(), 0);
  EXPECT_EQ(wa(area).recNo(), 4u) << "a refresh goes to the list's first record";
  EXPECT_EQ(skip(-5).asNumber(), 0);
  EXPECT_EQ(skip(1).asNumber(), 1);
  EXPECT_EQ(skip(10).asNumber(), 2);
  EXPECT_EQ(d->num(BrowseData::nRow), 4);
  EXPECT_EQ(wa(area).recNo(), 5u);
  EXPECT_EQ(skip(3).asNumber(), 0);
  EXPECT_EQ(d->num(BrowseData::nHScrollUnit), 5);
  EXPECT_EQ(rt::evalBlock(Value(ctl->browse().source().lastPosBlock)).asNumber(), 4);
  // Every heading is painted with the limiting colour; what it had is saved.
  ASSERT_EQ(colours.asArray()->size(), 3u);
  EXPECT_EQ(colours.asArray()->items[0].asNumber(), gui::colour::Default);

  Value big = Value::array(std::vector<Value>(50000, Value(1)));
  browse::SETLIMITED(big, {}, {}, Value(rt::ObjectPtr(d)));
  EXPECT_EQ(d->num(BrowseData::nHScrollUnit), 1000);
}

TEST_F(LimitTest, NestedLimitsRestoreEveryBlockLevelByLevel) {
  const Value self{rt::ObjectPtr(d)};
  const gui::BrowseSource before = ctl->browse().source();
  const Value navBefore = browse::navCurrent(*d);
  const Value unit = (*d)[BrowseData::nHScrollUnit];
  browse::setHeadingBG(*ctl->browse().getColumn(2), browse::AKTINDEXCOLOR());
  auto keres = gui::makeControl<gui::Static>(win->drawingArea(), {0, 0}, {10, 10});
  (*d)[BrowseData::oRendKeres] = Value(rt::ObjectPtr(keres));
  (*d)[BrowseData::cSearch] = Value("AB");
  ASSERT_TRUE(keres->isVisible());

  Value colours1, colours2;
  (*d)[BrowseData::aNavigBlk] = browse::SETLIMITED(arr({Value(3), Value(6)}), {}, {}, self, {}, {}, &colours1);
  EXPECT_FALSE(keres->isVisible()) << "the search is hidden over a list";
  EXPECT_NE(browse::headingBG(*ctl->browse().getColumn(1)), gui::colour::Default) << "painted for the limit";
  Value cond = blk([](rt::Args) { return Value(true); });
  std::vector<std::string> calls;
  provide("FSKIPPER", [&](rt::Args a) {
    calls.push_back("FSKIPPER " + rt::debugString(a[1]));
    return Value(0);
  });
  (*d)[BrowseData::aNavigBlk] = browse::SETLIMITED(Value(), {}, {}, self, cond, {}, &colours2);
  EXPECT_EQ((*d)[BrowseData::bFilter].asBlock(), cond.asBlock());
  EXPECT_TRUE(colours2.isNil()) << "the filtered mode writes no colours";
  skip(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"FSKIPPER 2"}));
  EXPECT_EQ(rt::debugString((*d)[BrowseData::cWBFileNev]), "{3, 6}") << "the filtered mode keeps the list";

  browse::SETLIMITED((*d)[BrowseData::aNavigBlk], Value(true), {}, self, {}, {}, &colours2);
  EXPECT_TRUE((*d)[BrowseData::bFilter].isNil());
  EXPECT_EQ(rt::debugString((*d)[BrowseData::cWBFileNev]), "{3, 6}");
  browse::SETLIMITED((*d)[BrowseData::aNavigBlk], Value(true), {}, self, {}, {}, &colours1);
  EXPECT_TRUE(rt::isEmpty((*d)[BrowseData::aNavigBlk]));
  EXPECT_TRUE((*d)[BrowseData::cWBFileNev].isNil());
  EXPECT_EQ(rt::debugString((*d)[BrowseData::nHScrollUnit]), rt::debugString(unit));
  const gui::BrowseSource after = ctl->browse().source();
  EXPECT_EQ(after.skipBlock, before.skipBlock);
  EXPECT_EQ(after.goTopBlock, before.goTopBlock);
  EXPECT_EQ(after.posBlock, before.posBlock);
  EXPECT_EQ(after.lastPosBlock, before.lastPosBlock);
  for (int i = 1; i <= browse::kNavCount; ++i)
    EXPECT_EQ(browse::navCurrent(*d).asArray()->at(i).asBlock(), navBefore.asArray()->at(i).asBlock()) << i;
  EXPECT_TRUE(keres->isVisible());
  EXPECT_EQ((*d)[BrowseData::cSearch].asString(), "");
  EXPECT_EQ(browse::headingBG(*ctl->browse().getColumn(2)), browse::AKTINDEXCOLOR()) << "saved colours put back";
}

TEST_F(LimitTest, HeadingColoursComeBackOnlyWhereSaved) {
  const Value self{rt::ObjectPtr(d)};
  browse::setHeadingBG(*ctl->browse().getColumn(1), browse::AKTINDEXCOLOR());
  Value colours;
  Value saved = browse::SETLIMITED(arr({Value(1)}), {}, {}, self, {}, {}, &colours);
  const long limiting = browse::headingBG(*ctl->browse().getColumn(1));
  EXPECT_NE(limiting, browse::AKTINDEXCOLOR());
  EXPECT_EQ(browse::headingBG(*ctl->browse().getColumn(3)), limiting);
  // A restore without colours leaves the limiting colour.
  Value none;
  browse::SETLIMITED(saved, Value(true), {}, self, {}, {}, &none);
  EXPECT_EQ(browse::headingBG(*ctl->browse().getColumn(1)), limiting);
  // Saved colours shorter than the columns: only those columns are recoloured.
  saved = browse::SETLIMITED(arr({Value(1)}), {}, {}, self, {}, {}, &colours);
  Value shortColours = arr({Value(browse::AKTINDEXCOLOR())});
  browse::SETLIMITED(saved, Value(true), {}, self, {}, {}, &shortColours);
  EXPECT_EQ(browse::headingBG(*ctl->browse().getColumn(1)), browse::AKTINDEXCOLOR());
  EXPECT_EQ(browse::headingBG(*ctl->browse().getColumn(2)), limiting);
}

TEST_F(LimitTest, IntersectionKeepsTheNewOrderOrSaysNoData) {
  const Value self{rt::ObjectPtr(d)};
  std::vector<int> messages;
  provide("MMG", [&](rt::Args a) {
    messages.push_back(static_cast<int>(a[1].numberOr(0)));
    return Value();
  });
  browse::SETLIMITED(arr({Value(2), Value(4), Value(6), Value(8)}), {}, {}, self);
  browse::SETLIMITED(arr({Value(8), Value(3), Value(2), Value(8)}), {}, Value(true), self);
  EXPECT_EQ(rt::debugString((*d)[BrowseData::cWBFileNev]), "{8, 2, 8}");
  EXPECT_EQ(wa(area).recNo(), 8u);
  browse::SETLIMITED(arr({Value(1)}), {}, Value(true), self);
  EXPECT_EQ(messages, std::vector<int>{2});
  EXPECT_EQ(rt::debugString((*d)[BrowseData::cWBFileNev]), "{8, 2, 8}");
  // A start record in the list becomes current.
  browse::SETLIMITED(arr({Value(5), Value(9)}), {}, {}, self, {}, Value(9));
  EXPECT_EQ(d->num(BrowseData::nRow), 2);
  EXPECT_EQ(wa(area).recNo(), 9u);
}

}  // namespace
