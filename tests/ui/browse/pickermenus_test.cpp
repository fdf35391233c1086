#include "ui/browse/pickermenus.h"

#include "platform/gui/browse.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/memvar.h"
#include "ui/browse/abrowsedata.h"
#include "ui/browse/browse_fixture.h"
#include "ui/browse/colfilter.h"
#include "ui/browse/columns.h"
#include "ui/browse/menus.h"

using namespace vab;
using namespace vab::testing;
using browse::ABrowseData;
using rt::Value;

namespace {

// A picker in the current thread over rows {name, amount}: column 1 one-line "Név", column 2
// two-line "Össz;eg". The condition dialog answers amount <= `upTo`.
class PickerMenusTest : public BrowseTest {
 protected:
  void SetUp() override {
    BrowseTest::SetUp();
    browse::menus_detail::reset();
    gui::test::app();
    win = gui::Window::createDialog("t", {0, 0}, {400, 300});
    ctl = gui::makeControl<gui::BrowseControl>(win->drawingArea(), {0, 40}, {400, 250});
    provide("ABLAKZAR", [](rt::Args) { return Value(); });
    provide("MMG", [this](rt::Args a) {
      messages.push_back(static_cast<int>(a[1].numberOr(0)));
      return Value();
    });
    provide("MOZIZ", [this](rt::Args a) {
      progress.push_back(a[1].stringOr("?"));
      return Value();
    });
    provide("KIVDBIR", [this](rt::Args a) {
      updates.push_back(static_cast<int>(a[1].numberOr(0)));
      return Value();
    });
    provide("AGETINP", [this](rt::Args) {
      rt::varRef("aGet")->asArray()->items[2] = Value::number(upTo);
      return Value(3);
    });
  }
  void TearDown() override {
    browse::setPickerSlot(Value());
    browse::menus_detail::reset();
    BrowseTest::TearDown();
  }
  void open(std::vector<double> amounts) {
    std::vector<Value> r;
    for (size_t i = 0; i < amounts.size(); ++i) r.push_back(arr({Value("r" + std::to_string(i + 1)), Value::number(amounts[i])}));
    rows = Value::array(r);
    s = std::make_shared<ABrowseData>();
    s->Create(Value(), rows, 2);
    (*s)[ABrowseData::oBrowse] = Value(rt::ObjectPtr(ctl));
    const Value state{rt::ObjectPtr(s)};
    for (int i = 1; i <= 2; ++i) {
      auto c = browse::newColumn(i == 2);
      c->column()->heading = i == 1 ? "Név" : "Össz;eg";
      c->column()->dataBlock = browse::ABROWSEBLOCK(state, i).asBlock();
      c->adopt(ctl->browse().addColumn(*c->column()), ctl->browse());
      columns.push_back(Value(rt::ObjectPtr(c)));
    }
    browse::setPickerSlot(state);
  }
  gui::BrowseColumn& col(int i) { return *ctl->browse().getColumn(i); }
  std::vector<int> enabled(int c) {
    auto m = browse::aHeaderMenu(c, Value(rt::ObjectPtr(ctl)));
    std::vector<int> on;
    for (int i = 1; i <= m->numItems(); ++i)
      if (m->isItemEnabled(i)) on.push_back(i);
    return on;
  }
  // The names of the rows the picker shows.
  std::string shown() {
    std::string out;
    for (const Value& r : (*s)[ABrowseData::aArray].asArray()->items) out += r.asArray()->items[0].asString() + " ";
    return out;
  }
  std::string callers() {
    std::string out;
    for (const Value& r : rows.asArray()->items) out += r.asArray()->items[0].asString() + " ";
    return out;
  }
  std::shared_ptr<ABrowseData> s;
  Value rows;
  double upTo = 0;
  std::vector<int> messages, updates;
  std::vector<std::string> progress;
};

TEST_F(PickerMenusTest, FilterKeepsTheCallersRowsAndItsEndPutsThemBack) {
  open({30, 10, 40, 20});
  (*s)[ABrowseData::nRow] = 3;
  upTo = 25;
  browse::AMITEMSELECTED(3, columns[1]);
  EXPECT_EQ(shown(), "r2 r4 ");
  EXPECT_EQ((*s)[ABrowseData::aArray].asArray()->items[0].asArray(), rows.asArray()->items[1].asArray()) << "the same row";
  EXPECT_EQ((*s)[ABrowseData::aArraySav].asArray(), rows.asArray());
  EXPECT_EQ((*s)[ABrowseData::nRow].asNumber(), 1);
  EXPECT_EQ(col(2).headingFg, browse::kMarkNeutral);
  EXPECT_EQ(col(2).headingFg2, browse::kMarkNeutral) << "both lines of a two-line heading";
  EXPECT_EQ(col(1).headingFg, gui::colour::Default);
  EXPECT_EQ(enabled(2), (std::vector<int>{4}));
  EXPECT_EQ(enabled(1), (std::vector<int>{1, 3}));
  EXPECT_TRUE(progress.empty() && messages.empty());

  browse::AMITEMSELECTED(4, columns[1]);
  EXPECT_EQ((*s)[ABrowseData::aArray].asArray(), rows.asArray());
  EXPECT_TRUE((*s)[ABrowseData::aArraySav].isNil());
  EXPECT_EQ(col(2).headingFg, browse::kMarkOff);
  EXPECT_EQ(col(2).headingFg2, browse::kMarkOff);
  EXPECT_EQ(enabled(2), (std::vector<int>{1, 3}));
  EXPECT_EQ(callers(), "r1 r2 r3 r4 ");
}

TEST_F(PickerMenusTest, NoMatchLeavesTheRowsAndEmptiesTheSavedCopy) {
  open({30, 10, 40, 20});
  browse::AOSZLOPSORT(columns[1]);
  (*s)[ABrowseData::nRow] = 3;
  upTo = 5;
  browse::AMITEMSELECTED(3, columns[1]);
  EXPECT_EQ(messages, (std::vector<int>{2}));
  EXPECT_EQ((*s)[ABrowseData::aArray].asArray(), rows.asArray());
  EXPECT_EQ(shown(), "r2 r4 r1 r3 ");
  EXPECT_EQ((*s)[ABrowseData::nRow].asNumber(), 3);
  EXPECT_EQ(col(2).headingFg, gui::colour::Default);
  EXPECT_TRUE(col(2).cargo.isNil());
  EXPECT_TRUE((*s)[ABrowseData::aArraySav].isNil());
  // Ending with no saved copy changes nothing.
  browse::AOSZLOPSORT(columns[1], Value(true));
  browse::AOSZLOPSZURKI(columns[1]);
  EXPECT_EQ((*s)[ABrowseData::aArray].asArray(), rows.asArray());
  EXPECT_EQ(shown(), "r2 r4 r1 r3 ");
}

TEST_F(PickerMenusTest, LongListsShowProgressAboutEveryHundredthRow) {
  struct Case {
    int rows;
    size_t updates;
    int first;
  };
  for (const Case& c : {Case{499, 0, 0}, Case{500, 101, 5}, Case{1234, 103, 12}}) {
    browse::setPickerSlot(Value());
    while (ctl->browse().colCount() > 0) ctl->browse().delColumn(1);
    columns.clear();
    progress.clear();
    updates.clear();
    open(std::vector<double>(static_cast<size_t>(c.rows), 1));
    upTo = 1;
    browse::AOSZLOPSZURBE(columns[1]);
    EXPECT_EQ((*s)[ABrowseData::aArray].asArray()->size(), static_cast<size_t>(c.rows));
    EXPECT_EQ(updates.size(), c.updates) << c.rows;
    EXPECT_EQ(progress.size(), c.updates ? 2u : 0u) << c.rows;
    if (c.updates) {
      EXPECT_EQ(progress.front() + progress.back(), "EU");
    }
    if (c.updates) {
      EXPECT_EQ(updates.front(), c.first);
      EXPECT_EQ(updates.back(), c.rows) << "once more at the end";
    }
  }
}

TEST_F(PickerMenusTest, SortReordersTheCallersArrayAndItsEndPutsTheOrderBack) {
  open({30, 10, 40, 20});
  const Value third = rows.asArray()->items[2];
  browse::AMITEMSELECTED(1, columns[1]);
  EXPECT_EQ((*s)[ABrowseData::aArray].asArray(), rows.asArray()) << "sorted in place";
  EXPECT_EQ(callers(), "r2 r4 r1 r3 ");
  EXPECT_EQ((*s)[ABrowseData::aArraySav].asArray()->items[2].asArray(), third.asArray()) << "the copy holds the same rows";
  EXPECT_EQ(enabled(2), (std::vector<int>{2}));
  EXPECT_EQ(enabled(1), (std::vector<int>{1, 3}));
  // An edit while sorted reaches the caller's row.
  (*s)[ABrowseData::nRow] = 4;
  Value put("changed");
  rt::evalBlock(browse::ABROWSEBLOCK(Value(rt::ObjectPtr(s)), 1), std::span<Value>(&put, 1));
  EXPECT_EQ(third.asArray()->items[0].asString(), "changed");

  browse::AMITEMSELECTED(2, columns[1]);
  EXPECT_EQ((*s)[ABrowseData::aArray].asArray(), rows.asArray());
  EXPECT_EQ(callers(), "r1 r2 changed r4 ");
  EXPECT_TRUE((*s)[ABrowseData::aArraySav].isNil());
  EXPECT_EQ(enabled(2), (std::vector<int>{1, 3}));

  // Names sort as text, numbers numerically; a value of another type does not break the sort.
  rows.asArray()->items[1].asArray()->items[1] = Value("x");
  browse::AOSZLOPSORT(columns[1]);
  EXPECT_EQ(callers(), "r2 r4 r1 changed ");
  browse::AOSZLOPSORT(columns[0]);
  EXPECT_EQ(callers(), "changed r1 r2 r4 ");
}

TEST_F(PickerMenusTest, EndingASortAfterAFilterGivesBackTheFilteredRows) {
  open({30, 10, 40, 20});
  upTo = 35;
  browse::AOSZLOPSZURBE(columns[1]);
  EXPECT_EQ(shown(), "r1 r2 r4 ");
  browse::AOSZLOPSORT(columns[1]);
  EXPECT_EQ(shown(), "r2 r4 r1 ");
  EXPECT_EQ(callers(), "r1 r2 r3 r4 ") << "the caller's rows keep their order";
  browse::AOSZLOPSORT(columns[1], Value(true));
  EXPECT_EQ(shown(), "r1 r2 r4 ");
  EXPECT_TRUE((*s)[ABrowseData::aArraySav].isNil());
  // The header menu still offers the filter's end: it changes no rows, only the mark goes.
  browse::AMITEMSELECTED(4, columns[1]);
  EXPECT_EQ(shown(), "r1 r2 r4 ");
  EXPECT_EQ(col(2).headingFg, browse::kMarkOff);
  EXPECT_TRUE(col(2).cargo.isNil());
}

TEST_F(PickerMenusTest, DataAreaMenuOffersLayoutsOnlyWithTheirTable) {
  open({1});
  const Value state{rt::ObjectPtr(s)};
  auto captions = [&] {
    std::vector<std::string> out;
    auto m = browse::ACONTEXTMENU(state, Value());
    for (int i = 1; i <= m->numItems(); ++i) out.push_back(m->getItem(i)->caption);
    return out;
  };
  EXPECT_EQ(captions(), (std::vector<std::string>{" ~Nyomtat ( Ctrl+P )", " ~Lista oszlopot választ ( Ctrl+L )",
                                                  " ~Állományba nyomtat ( Ctrl+Q )"}));
  provide("VANDBFILE", [](rt::Args a) { return Value(a[1].stringOr("") == "KIMUTVEZ"); });
  EXPECT_EQ(captions(), (std::vector<std::string>{" ~Nyomtat ( Ctrl+P )", " ~Lista oszlopot választ ( Ctrl+L )",
                                                  " ~Lista formátum megőrzés  ( Alt+F )", " Lista ~formátum betöltés  ( Ctrl+F )",
                                                  " ~Állományba nyomtat ( Ctrl+Q )"}));
  auto m = browse::ACONTEXTMENU(state, Value());
  gui::clearEvents();
  rt::evalBlock(m->getItem(2)->action);
  EXPECT_EQ(gui::peekEvent().code, gui::ev::Keyboard);
  EXPECT_EQ(gui::peekEvent().mp1.numberOr(0), 12);
  EXPECT_EQ(gui::peekEvent().target.get(), ctl.get());
  gui::clearEvents();
  browse::ABRGOBOTTOM();
  EXPECT_EQ(gui::peekEvent().mp1.numberOr(0), 589858);
  gui::clearEvents();
}

}  // namespace
