// The real header form in a function thread, typed into as the clerk does: a new supply for a
// domestic supplier is proposed forints and its provisional number, accepted with PgDn onto the
// work copy, and handed to the item entry (a stand-in here); a second new entry meanwhile is
// refused while the first form stays open.
#include <gtest/gtest.h>

#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "purchase/bhead/supply_header_fixture.h"
#include "ui/entry/xget.h"
#include "util/callstack.h"

namespace vab::testing {
namespace {

using rt::Value;
namespace key = gui::key;

class BheadRealForm : public SupplyHeaderTest {
 protected:
  void SetUp() override {
    // The form engine's own routines, before the fixture puts its stand-ins in their place.
    for (const char* n : {"AGETINP", "ABLAKZAR", "GETSET", "RENDVANKIIR"})
      if (const rt::FunctionInfo* f = rt::findFunction(n)) real.push_back(*f);
    SupplyHeaderTest::SetUp();
    for (const rt::FunctionInfo& f : real) rt::registerFunction(f);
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
  // Down from the focused entry to the entry of `field`, then types `text` over it and leaves
  // it with Enter.
  bool typeInto(gui::FunctionThread& t, gui::Window& w, int field, const std::string& text) {
    for (int steps = 0; steps < 20; ++steps) {
      if (!gui::test::pumpUntil([&] { return gui::test::readsInput(*t.task()) && focused(w) != 0; }, 20000)) return false;
      const int at = focused(w);
      auto e = entryOf(w, at);
      if (at == field) {
        gui::test::sendKey(e, key::Home);
        for (size_t i = e->getEditBuffer().size(); i > 0; --i) gui::test::sendKey(e, key::Del);
        gui::test::sendKeys(e, text);
        gui::test::sendKey(e, key::Enter);
        return gui::test::pumpUntil([&] { return focused(w) != field || !gui::test::readsInput(*t.task()); }, 20000);
      }
      gui::test::sendKey(e, key::Down);
      gui::test::pumpUntil([&] { return focused(w) != at; }, 20000);
    }
    return false;
  }
  std::string shown(gui::Window& w, int field) {
    auto e = entryOf(w, field);
    return e ? std::string(rt::alltrim(e->getEditBuffer())) : std::string("<none>");
  }

  std::vector<rt::FunctionInfo> real;
};

TEST_F(BheadRealForm, ANewSupplyIsTypedAcceptedOntoItsWorkCopyAndASecondEntryIsRefused) {
  std::map<std::string, Value> work;
  std::string formTexts;
  itemEntry = [&](const Value&, int) {
    table::WorkArea* w = table::workAreas().currentArea();
    for (const char* n : {"BSZLSZAM", "BSZALLKOD", "BDEVIZA", "BDEVSZORZ", "BSZLDAT"}) work[n] = w->fieldGet(n);
    if (auto win = gui::Window::topWindowOf(rt::currentTask())) formTexts = win->title();
    return Value(0);
  };
  bool result = false;
  auto t = gui::test::startThread([&] { result = purchase::supplies::BSZKARB(Value(0), 1); });
  auto w = gui::test::waitWindow(*t, "Beszállító fejléc adatok", 20000);
  ASSERT_TRUE(w);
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
  // The clerk types the supplier and accepts the form.
  ASSERT_TRUE(typeInto(*t, *w, 5, "10"));
  EXPECT_EQ(shown(*w, 7), "1.00000") << "a domestic supplier's rate";
  ASSERT_TRUE(gui::test::pumpUntil([&] { return gui::test::readsInput(*t->task()); }, 20000));
  gui::test::sendKey(entryOf(*w, focused(*w)), key::PgDn);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 20000));
  EXPECT_TRUE(result);
  ASSERT_EQ(itemCalls, (std::vector<std::pair<double, double>>{{2025100001, 1}}));
  EXPECT_NE(formTexts.find("Beszállító fejléc adatok"), std::string::npos) << "the form stays under the items: " << formTexts;
  EXPECT_EQ(work["BSZLSZAM"].numberOr(0), 2025100001);
  EXPECT_EQ(work["BSZALLKOD"].numberOr(0), 10);
  EXPECT_EQ(work["BDEVIZA"].stringOr(""), "HUF");
  EXPECT_EQ(work["BDEVSZORZ"].numberOr(0), 1);
  EXPECT_EQ(work["BSZLDAT"].asDate(), ymd(2025, 3, 10));
  EXPECT_EQ(purchase::supplies::supplyEntryState().aSzRendTet.asArray()->size(), 0u) << "the rows are the entering task's own";
  EXPECT_TRUE(workFiles().empty());
}

}  // namespace
}  // namespace vab::testing
