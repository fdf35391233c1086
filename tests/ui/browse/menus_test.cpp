#include "ui/browse/menus.h"

#include <QApplication>
#include <QMenu>

#include "platform/gui/browse.h"
#include "platform/gui/controls.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/memvar.h"
#include "ui/browse/browse_fixture.h"
#include "ui/browse/browsedata.h"
#include "ui/browse/colfilter.h"
#include "ui/browse/columns.h"
#include "ui/browse/headings.h"
#include "ui/browse/navigation.h"

using namespace vab;
using namespace vab::testing;
using browse::BrowseData;
using rt::Value;

namespace {

// A browse over T with the columns N (numeric) and KOD (text).
class MenusTest : public BrowseTest {
 protected:
  void SetUp() override {
    BrowseTest::SetUp();
    browse::menus_detail::reset();
    gui::test::app();
    area = makeTable("T", 30, "N", 0, [](int i) { return 1000 * (31 - i) + 0.5; });
    openBrowse(area, {{1, "Szám"}, {2, "Kód"}});
    provide("CADATGEN", [this](rt::Args a) { return Value(a[1].asNumber() == 1 ? "  30000.50" : "K1"); });
  }
  void TearDown() override {
    browse::menus_detail::reset();
    BrowseTest::TearDown();
  }
  std::vector<int> enabled(int col) {
    auto m = browse::headerMenu(col, Value(rt::ObjectPtr(ctl)), Value(area));
    std::vector<int> on;
    for (int i = 1; i <= m->numItems(); ++i)
      if (m->isItemEnabled(i)) on.push_back(i);
    return on;
  }
  std::vector<std::string> captions(const std::shared_ptr<gui::Menu>& m) {
    std::vector<std::string> out;
    for (int i = 1; i <= m->numItems(); ++i) out.push_back(m->getItem(i)->caption);
    return out;
  }
  int area = 0;
};

TEST_F(MenusTest, HeaderMenuEnablesByColumnTypeAndFilter) {
  auto m = browse::headerMenu(1, Value(rt::ObjectPtr(ctl)), Value(area));
  EXPECT_EQ(m->title(), "Opciók");
  EXPECT_EQ(captions(m).front(), "~Tagolást alkalmaz");
  EXPECT_EQ(enabled(1), (std::vector<int>{1, 6, 7})) << "numeric, no order, no list";
  EXPECT_EQ(enabled(2), (std::vector<int>{6, 7})) << "a text column";
  browse::BMITEMSELECTED(1, columns[0], Value(area));
  EXPECT_EQ(browse::asColumn(columns[0])->column()->picture, "9,999,999.99");
  EXPECT_EQ(enabled(1), (std::vector<int>{2, 6, 7}));
  browse::BMITEMSELECTED(2, columns[0], Value(area));
  EXPECT_EQ(browse::asColumn(columns[0])->column()->picture, "9999999.99");
  // A column sorted by an order can be sorted on.
  browse::asColumn(columns[1])->column()->headingCargo = Value("KOD");
  EXPECT_EQ(enabled(2), (std::vector<int>{3, 6, 7}));
  // While a filter runs, only its end is offered.
  (*d)[BrowseData::aNavigBlk] = arr({Value(1)});
  EXPECT_EQ(enabled(1), (std::vector<int>{1, 8}));
}

TEST_F(MenusTest, SortingARowListReordersItInPlace) {
  Value list = arr({Value(3), Value(1), Value(2), Value(1)});
  (*d)[BrowseData::cWBFileNev] = list;
  wa(area).goTo(7);
  browse::BMITEMSELECTED(3, columns[0], Value(area));
  // N falls with the record number: ascending N is descending record number; ties keep both.
  EXPECT_EQ(rt::debugString(list), "{3, 2, 1, 1}");
  EXPECT_EQ((*d)[BrowseData::cWBFileNev].asArray(), list.asArray());
  EXPECT_EQ(wa(area).recNo(), 7u);
}

TEST_F(MenusTest, RowMenuEntriesFollowSumsBoundsAndMail) {
  const Value self{rt::ObjectPtr(d)};
  Value fourDesc = arr({Value(), Value(), Value(), Value("index")});
  auto m = browse::CONTEXTMENU(self, Value(), fourDesc, Value(), Value());
  EXPECT_EQ(captions(m), (std::vector<std::string>{" ~Nyomtat ( Ctrl+P )", " ~Rendezettséget vált ( F8 )",
                                                  " ~Lista oszlopot választ ( Ctrl+L )", " ~Állományba nyomtat ( Ctrl+Q )"}));
  m = browse::CONTEXTMENU(self, Value(true), fourDesc, arr({Value(1)}), Value());
  EXPECT_EQ(captions(m)[1], " ~Összesít ( Ctrl+O )");
  for (auto& c : captions(m)) EXPECT_EQ(c.find("F8"), std::string::npos) << "bounded: no order change";

  // Mail is the mail module's (the program's test offers it with the real module): a function
  // of that name outside the module, with the settings table there, offers nothing.
  provide("VANDBFILE", [&](rt::Args a) { return Value(a[1].stringOr("") == "ZT_MAIL"); });
  provide("MAILKULD", [](rt::Args) { return Value(true); });
  browse::menus_detail::reset();
  m = browse::CONTEXTMENU(self, Value(), fourDesc, Value(), Value());
  EXPECT_EQ(captions(m).size(), 4u);
  browse::menus_detail::reset();
}

TEST_F(MenusTest, AltSAfterCtrlSPutsTheHeadingsBack) {
  provide("FEJGEN", [](rt::Args) { return Value("Szám"); });
  provide("ABLAKZAR", [](rt::Args) { return Value(); });
  provide("AGETINP", [](rt::Args) {
    rt::varRef("aGet")->asArray()->items[2] = Value(5000);  // N <= 5000
    return Value(3);
  });
  provide("CADATGEN", [](rt::Args a) {
    a.ref(2) = Value("N");
    return Value("  30000.50");
  });
  // A table scan over a list: give the browse a row list so the headings get the list colour.
  (*d)[BrowseData::cWBFileNev] = arr({Value(29), Value(30), Value(1)});
  browse::setHeadingBG(*ctl->browse().getColumn(1), browse::AKTINDEXCOLOR());
  browse::OSZLOPSZURBE(columns[0]);  // Ctrl+S: the caller keeps no colours
  EXPECT_NE(browse::headingBG(*ctl->browse().getColumn(1)), browse::AKTINDEXCOLOR());
  browse::OSZLOPSZURKI(columns[0]);  // Alt+S
  EXPECT_EQ(browse::headingBG(*ctl->browse().getColumn(1)), browse::AKTINDEXCOLOR());
}

}  // namespace

namespace {

TEST_F(MenusTest, TheHeadingMenuStaysShownAfterTheRightClickIsHandled) {
  win->show();
  browse::HEADERMENU(arr({Value(5), Value(200)}), 1, Value(rt::ObjectPtr(ctl)), Value(area));
  QMenu* shown = nullptr;
  ASSERT_TRUE(gui::test::pumpUntil([&] { return (shown = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }));
  EXPECT_EQ(shown->title().toStdString(), "Opciók");
  shown->hide();
}

}  // namespace
