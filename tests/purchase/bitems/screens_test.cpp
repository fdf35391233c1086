// The item entry of a new supply on its real screens in a function thread: the open-order picker
// marks rows with "+", the marked rows become the first items (in both row layouts), and the
// real item browse is left with Esc and "Nem" (nothing stored, no work file left) or confirmed
// with Ctrl+Enter and "Igen" (stored under the counter's number).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "purchase/bitems/bitems_fixture.h"
#include "sales/helpers/order_switches.h"
#include "ui/ui_test_support.h"

namespace vab::testing {
namespace {

class BitemsScreens : public BitemsTest {
 protected:
  void SetUp() override {
    start();
    rt::registerFunction("RMAXROW", [](rt::Args) { return Value(30); });
    rt::registerFunction("APPDESKTOPY", [](rt::Args) { return Value(800); });
    rt::registerFunction("ABLAKNYIT", [](rt::Args a) {
      auto w = gui::Window::createDialog(a[2].isArray() ? a[2].asArray()->items[0].stringOr("") : a[2].stringOr(""), {0, 300}, {640, 400});
      return Value(rt::ObjectPtr(w));
    });
    // An item form opened on the way is left as it is.
    rt::registerFunction("AGETINP", [](rt::Args) { return Value(27); });
  }
};

TEST_F(BitemsScreens, MarkedRowsBecomeItemsAndTheSupplyIsStoredOrThrownAway) {
  struct Case {
    bool magerend, store;
  } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.magerend ? "MAGEREND " : "usual ") + (c.store ? "stored" : "thrown away"));
    if (c.magerend) std::ofstream(data_ / "MAGEREND.TXT") << "1";
    else std::filesystem::remove(data_ / "MAGEREND.TXT");
    sales::order_switches_detail::reset();
    boxes.clear();
    if (c.magerend)
      orderRows({{Value(500), Value("Csavar"), Value(12.0, 2), Value("     10.00"), Value(12.5, 2), Value("A1"), Value(1), Value(ymd(2025, 3, 1)), Value(false)},
                 {Value(500), Value("Anya"), Value(8.0, 2), Value("      8.00"), Value(20.0, 2), Value("A2"), Value(2), Value(ymd(2025, 3, 1)), Value(false)}});
    else
      orderRows({{Value("A1"), Value(10.0, 2), Value(500), Value(1), Value("Csavar"), Value(12.5, 2), Value(false)},
                 {Value("A2"), Value(8.0, 2), Value(500), Value(2), Value("Anya"), Value(20.0, 2), Value(false)}});
    newHeader();
    const Value rowsGiven = purchase::supplies::supplyEntryState().aSzRendTet;
    table::workAreas().closeAll();
    int result = -1;
    std::string failure;
    const Value head = headerGet;
    // A thread of the system's thread class: the picker keeps its state among its members.
    auto t = std::make_shared<TestThreadR>();
    t->start([&result, &failure, head, rowsGiven, this] {
      // This task's entry: its own rows and its header work copy open, as the header form leaves them.
      purchase::supplies::supplyEntryState().aSzRendTet = rowsGiven;
      table::OpenSpec spec;
      spec.file = (data_ / "BSZFEJA.DBF").string();
      spec.alias = "BSZFEJA";
      table::workAreas().select(table::workAreas().use(spec, 0));
      table::workAreas().currentArea()->goTop();
      rt::PrivateScope sc;
      sc.declare("aGet", head);
      sc.declare("lJovair", Value(false));
      sc.declare("lBrutto", Value(false));
      try {
        result = run(0, 1);
      } catch (const std::exception& ex) {
        failure = ex.what();
        throw;
      }
    });
    // The picker: both rows marked with "+".
    ASSERT_TRUE(gui::test::waitReading(*t)) << "ended " << gui::test::waitThreadEnd(*t, 10) << " result " << result << " " << failure << " "
                                            << ::testing::PrintToString(boxes);
    gui::test::sendKey(*t, '+');
    ASSERT_TRUE(gui::test::waitReading(*t));
    gui::test::sendKey(*t, '+');
    ASSERT_TRUE(gui::test::waitReading(*t));
    gui::test::sendKey(*t, gui::key::Esc);
    auto w = gui::test::waitWindow(*t, "számú beszállító tételei");
    ASSERT_TRUE(w);
    ASSERT_TRUE(gui::test::pumpUntil([&] { return gui::test::readsInput(*t->task()); }));
    answers = c.store ? std::vector<std::string>{"I"} : std::vector<std::string>{"N"};
    gui::test::sendKey(*t, c.store ? gui::key::CtrlEnter : gui::key::Esc);
    const bool ended = gui::test::waitThreadEnd(*t);
    if (!ended) {
      // Not stored: leave the entry so that the next case starts clean.
      answers = {"N"};
      gui::test::sendKey(*t, gui::key::Esc);
      ASSERT_TRUE(gui::test::waitThreadEnd(*t));
    }
    EXPECT_TRUE(ended);
    ASSERT_FALSE(boxes.empty());
    const std::string asked = c.store ? "Készletmódosítás következik !|" : "Kilépés stornozással|";
    EXPECT_EQ(boxes[0].rfind(asked, 0), 0u) << boxes[0];
    for (const Value& r : rowsGiven.asArray()->items) EXPECT_TRUE(r.asArray()->items.back().logicalOr(false)) << "marked with +";
    EXPECT_FALSE(workFile("BSZFEJ"));
    EXPECT_FALSE(workFile("BSZTET"));
    std::vector<std::string> stored;
    DBSELECT(rt::publics::get("bszfej"), Value(false), Value(1));
    table::WorkArea* h = table::workAreas().currentArea();
    h->goBottom();
    const std::string n = h->eof() ? "?" : rt::fixedText(h->fieldGet(2).numberOr(0), 0);
    for (const std::string& r : rows(rt::publics::get("bsztet")))
      if (r.rfind(n + " ", 0) == 0) stored.push_back(r);
    if (c.store) {
      EXPECT_EQ(stored, (std::vector<std::string>{n + " 1 A1 10.00 12.50", n + " 2 A2 8.00 20.00"}));
      EXPECT_GT(result, 0);
    } else {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(rows(rt::publics::get("bsztet")), std::vector<std::string>{}) << "nothing stored";
    }
    table::workAreas().closeAll();
  }
  std::filesystem::remove(data_ / "MAGEREND.TXT");
  sales::order_switches_detail::reset();
}

}  // namespace
}  // namespace vab::testing
