// The real header form in a function thread: a new supply shows its provisional number and
// forints on its work copy, a second new entry meanwhile is refused while the first form stays
// open, and Esc leaves the form with no supply and no work file.
#include <gtest/gtest.h>

#include "app/menu/dispatch.h"
#include "app/screen/rootwin.h"
#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "purchase/bhead/supply_header_fixture.h"
#include "purchase/screen_root.h"
#include "ui/entry/xget.h"
#include "util/callstack.h"

namespace vab::testing {
namespace {

using rt::Value;
namespace key = gui::key;

class BheadRealForm : public SupplyHeaderTest, public ScreenRoot {
 protected:
  void SetUp() override {
    // The form engine's own routines, before the fixture puts its stand-ins in their place.
    for (const char* n : {"AGETINP", "ABLAKZAR", "GETSET", "RENDVANKIIR"})
      if (const rt::FunctionInfo* f = rt::findFunction(n)) real.push_back(*f);
    SupplyHeaderTest::SetUp();
    for (const rt::FunctionInfo& f : real) rt::registerFunction(f);
    // The help texts of the entries come from the help table, which this data directory lacks.
    rt::registerFunction("HELPCOLL", [](rt::Args) { return Value(""); });
    openRoot();
    seedTable("partner", std::vector<Row>{{{"PSZAM", Value(10)}, {"PNEV", Value("Hazai Beszállító Kft.")}, {"PORSZ", Value("H  ")}}});
    appendRecord("srendfej", Row{{"STELEPKOD", Value(1)}, {"SRENDSZAM", Value::number(500)}, {"SSZALLKOD", Value(10)}, {"SKESZ", Value(0)}});
    appendRecord("srendtet", Row{{"STRENDSZAM", Value::number(500)}, {"STTETSZ", Value(1)}, {"STCIKKSZAM", Value("A1")},
                                 {"STMENNY", Value(10)}, {"STEGYSAR", Value(27)}});
    table::workAreas().closeAll();
  }

  static std::shared_ptr<entry::TdcXget> entryOf(gui::Window& w, int field) {
    for (auto& c : gui::test::controls(w))
      if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c)) {
        const Value sub = x->member("Subscript");
        if (sub.isArray() && !sub.asArray()->items.empty() && sub.asArray()->at(1).numberOr(0) == field) return x;
      }
    return nullptr;
  }
  static int focused(gui::Window& w) {
    for (auto& c : gui::test::controls(w))
      if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c); x && x->hasFocus()) {
        const Value sub = x->member("Subscript");
        return sub.isArray() && !sub.asArray()->items.empty() ? static_cast<int>(sub.asArray()->at(1).numberOr(0)) : -1;
      }
    return 0;
  }
  std::string shown(gui::Window& w, int field) {
    auto e = entryOf(w, field);
    return e ? std::string(rt::alltrim(e->getEditBuffer())) : std::string("<none>");
  }

  void TearDown() override {
    closeScreens();
    SupplyHeaderTest::TearDown();
  }

  std::vector<rt::FunctionInfo> real;
};

TEST_F(BheadRealForm, TheNewSupplyFormShowsItsNumberRefusesASecondEntryAndLeavesNoFileOnEsc) {
  bool result = false;
  thread_ = std::make_shared<THREAD_R>();
  const std::string dir = data_.string();
  thread_->start([&result, dir] {
    rt::setTaskDataDir(dir);
    result = purchase::supplies::BSZKARB(Value(0), 1);
  });
  auto& t = thread_;
  auto w = gui::test::waitWindow(*t, "Beszállító fejléc adatok", 20000);
  ASSERT_TRUE(w) << t->lastError() << " | boxes: " << (boxes.empty() ? "" : boxes[0]) << " | running: " << t->running();
  EXPECT_EQ(shown(*w, 2), "2025100001") << "the provisional number is shown";
  EXPECT_EQ(shown(*w, 6), "HUF");
  // A second new entry while this one is open: refused, this form stays.
  boxes.clear();
  bool second = true;
  auto t2 = gui::test::startThread([&] { second = purchase::supplies::BSZKARB(Value(0), 1); });
  ASSERT_TRUE(gui::test::waitThreadEnd(*t2, 20000));
  EXPECT_FALSE(second);
  EXPECT_EQ(boxes, std::vector<std::string>{"Az adott funkcióból csak egy példány lehet aktív !"});
  EXPECT_TRUE(w->isVisible());
  // Its work copy exists while it is open, and Esc leaves it: no supply, no work file.
  EXPECT_EQ(workFiles(), (std::vector<std::string>{"BSZFEJA.DBF", "BSZFEJA.DBT", "BSZFEJA.NTX"}));
  ASSERT_TRUE(gui::test::pumpUntil([&] { return gui::test::readsInput(*t->task()) && focused(*w) != 0; }, 20000));
  gui::test::sendKey(entryOf(*w, focused(*w)), key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 20000));
  EXPECT_FALSE(result);
  EXPECT_TRUE(itemCalls.empty());
  EXPECT_TRUE(workFiles().empty());
}

}  // namespace
}  // namespace vab::testing
