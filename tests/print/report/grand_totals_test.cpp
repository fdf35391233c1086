// Grand totals of a screen list: the rows over key prefixes and where they go, year rows of
// month keys, nothing for one-character keys, the buttons found by their keys, and a second F9
// that takes everything back.
#include "print/report/grand_totals.h"

#include "platform/gui/browse.h"
#include "platform/gui/controls.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "print/lists/query_fixture.h"
#include "print/print_area_support.h"
#include "ui/browse/browsedata.h"
#include "ui/browse/kbrowse_registry.h"
#include "util/value_text.h"

namespace vab::test {
namespace {

using Names = std::vector<std::string>;

class GrandTotalsTest : public QueryTest {
 protected:
  void SetUp() override {
    gui::test::app();
    QueryTest::SetUp();
    saved_ = browse::saveKBrowse();
    scope_ = std::make_unique<rt::PrivateScope>();
    window_ = gui::Window::createDialog("Lista", {0, 0}, {600, 300});
    sort_ = gui::makeControl<gui::PushButton>(window_->drawingArea(), gui::Point{5, 5}, gui::Size{150, 24});
    sort_->setCaption("Rendez(akt.oszlopra):F5");
    grand_ = gui::makeControl<gui::PushButton>(window_->drawingArea(), gui::Point{160, 5}, gui::Size{150, 24});
    grand_->setCaption("Főösszegek képzése:F9");
    getwin_ = std::make_unique<StandIn>("GETWIN", [this](rt::Args) { return Value(rt::ObjectPtr(window_)); });
  }
  void TearDown() override {
    getwin_.reset();
    if (grid_) grid_->destroy();
    window_->destroy();
    browse::restoreKBrowse(saved_);
    scope_.reset();
    QueryTest::TearDown();
  }
  // The screen list's work table: key, sum and count; its rows and the total row.
  void workTable(const std::vector<std::pair<std::string, double>>& rows, int keyWidth = 10, const std::string& label = "Összesen:") {
    const std::string file = (dir_ / "WS101010.DBF").string();
    table::createTable(file, {{"W1", 'C', keyWidth, 0}, {"W2", 'N', 10, 2}, {"W3", 'N', 5, 0}}, table::Engine::DbfNtx);
    table::OpenSpec spec;
    spec.file = file;
    spec.shared = false;
    area_ = table::workAreas().use(spec, 0);
    table::WorkArea& w = *table::workAreas().area(area_);
    double total = 0;
    for (const auto& [k, v] : rows) {
      w.append();
      w.fieldPut(1, Value(k));
      w.fieldPut(2, Value::number(v));
      w.fieldPut(3, Value(1));
      total += v;
    }
    w.append();
    w.fieldPut(1, Value(label));
    w.fieldPut(2, Value::number(total));
    w.fieldPut(3, Value(static_cast<int>(rows.size())));
    w.commit();
    w.goTop();
    scope_->declare("nSLastRec", Value(static_cast<int>(rows.size()) + 1));
    data_ = std::make_shared<browse::BrowseData>();
    data_->Create(Value(), Value(area_), Value(), Value::array({Value(1), Value(2), Value(3)}), Value());
    grid_ = std::make_shared<gui::BrowseControl>();
    (*data_)[browse::BrowseData::oBrowse] = Value(rt::ObjectPtr(grid_));
    browse::registerKBrowse(Value(rt::ObjectPtr(grid_)), Value(rt::ObjectPtr(data_)));
  }
  // The rows the browse walks: key and sum.
  Names shownRows() {
    Names out;
    const Value list = (*data_)[browse::BrowseData::cWBFileNev];
    table::WorkArea& w = *table::workAreas().area(area_);
    if (!list.isArray()) {
      for (w.goTop(); !w.eof(); w.skip()) out.push_back(rowText(w));
      return out;
    }
    for (const auto& r : list.asArray()->items) {
      w.goTo(static_cast<uint32_t>(r.asInt()));
      out.push_back(rowText(w));
    }
    return out;
  }
  static std::string rowText(table::WorkArea& w) {
    return std::string(rt::rtrim(w.fieldGet(1).stringOr("?"))) + "=" + LTRIMSTR(w.fieldGet(2)) + "/" + LTRIMSTR(w.fieldGet(3));
  }
  int area_ = 0;
  Value shown = Value(false), nav, caption;
  std::shared_ptr<gui::Window> window_;
  std::shared_ptr<gui::PushButton> sort_, grand_;
  std::shared_ptr<gui::BrowseControl> grid_;
  std::shared_ptr<browse::BrowseData> data_;

 private:
  std::unique_ptr<rt::PrivateScope> scope_;
  std::unique_ptr<StandIn> getwin_;
  browse::KBrowseSlots saved_;
};

TEST_F(GrandTotalsTest, PrefixRowsFollowTheRowsTheySumAndASecondPressRemovesThem) {
  workTable({{"111", 1}, {"112", 2}, {"120", 3}, {"200", 4}});
  FOOSSZEG(shown, nav, caption);
  EXPECT_TRUE(shown.logicalOr(false));
  EXPECT_EQ(shownRows(), (Names{"111=1.00/1", "112=2.00/1", "11=3.00/2", "120=3.00/1", "1=6.00/3", "200=4.00/1", "Összesen:=10.00/4"}));
  EXPECT_FALSE(sort_->isEnabled());
  EXPECT_EQ(grand_->caption(), "Főösszegek törlése:F9");
  EXPECT_EQ(caption.stringOr("?"), "Főösszegek képzése:F9");

  FOOSSZEG(shown, nav, caption);
  EXPECT_FALSE(shown.logicalOr(true));
  EXPECT_TRUE(nav.isNil());
  EXPECT_EQ(table::workAreas().area(area_)->lastRec(), 5u);
  EXPECT_EQ(shownRows(), (Names{"111=1.00/1", "112=2.00/1", "120=3.00/1", "200=4.00/1", "Összesen:=10.00/4"}));
  EXPECT_TRUE(sort_->isEnabled());
  EXPECT_EQ(grand_->caption(), "Főösszegek képzése:F9");
}

TEST_F(GrandTotalsTest, MonthKeysGetYearRows) {
  // The key field of month keys is seven wide; the total row has the short label.
  workTable({{"2023.11", 5}, {"2023.12", 6}, {"2024.01", 7}}, 7, "Össz:");
  FOOSSZEG(shown, nav, caption);
  EXPECT_EQ(shownRows(), (Names{"2023.11=5.00/1", "2023.12=6.00/1", "2023=11.00/2", "2024.01=7.00/1", "Össz:=18.00/3"}));
}

TEST_F(GrandTotalsTest, OneCharacterKeysBuildNothing) {
  workTable({{"A", 1}, {"B", 2}});
  FOOSSZEG(shown, nav, caption);
  EXPECT_FALSE(shown.logicalOr(true));
  EXPECT_TRUE(nav.isNil());
  EXPECT_EQ(table::workAreas().area(area_)->lastRec(), 3u);
  EXPECT_TRUE(sort_->isEnabled());
  EXPECT_EQ(grand_->caption(), "Főösszegek képzése:F9");
}

}  // namespace
}  // namespace vab::test
