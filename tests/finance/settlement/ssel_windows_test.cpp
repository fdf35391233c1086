// Two windows at once over the settlement routines: each a task on a fiber of the one GUI
// thread, interleaving at the points a real clerk's windows do (a wait, a question).
#include "finance/settlement/run_open.h"
#include "finance/settlement/selection.h"
#include "finance/settlement/settle_detail.h"
#include "finance/settlement/ssel_fixture.h"

namespace vab::testing {
namespace {

using rt::Value;
using namespace vab::finance::settle;
using namespace vab::finance::settle::selection_detail;

class SselWindows : public SselTest {
 protected:
  // Lets the other windows run until `step` has reached `n` (a window's wait for its clerk).
  static void awaitStep(const int& step, int n) {
    for (int i = 0; step < n && i < 20000; ++i) gui::sleep(1);
    EXPECT_GE(step, n) << "the other window never got there";
  }
  static std::string trimmed(const Value& v) { return std::string(rt::alltrim(v.stringOr("?"))); }
  // The payer's name of the first sales invoice as an offer's column reads it.
  static std::string payerName() {
    EXPECT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    w->goTop();
    return trimmed(partnerName(w->fieldPos("FIZETOKOD")));
  }
  void renamePartner(const char* name) {
    ASSERT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    w->goTop();
    ASSERT_TRUE(DB_IO(Value(w->number()), DBIO_RLOCK));
    w->fieldPut("PNEV", Value(name));
    w->fieldPut("PRNEV", Value(name));
    w->commit();
    w->unlockAll();
  }
  static void finished(const std::shared_ptr<gui::FunctionThread>& t) {
    ASSERT_TRUE(gui::test::waitThreadEnd(*t, 30000));
    EXPECT_EQ(t->lastError(), "");
  }
};

// Two offers, the first ending while the second still runs: each reads names through its own,
// and once both are over nothing of either is left behind for the program: a partner renamed
// afterwards reads by its new name in any window.
TEST_F(SselWindows, OffersEndingOutOfOrderLeaveNoNamesBehind) {
  open();
  appendRecord("partner", SselRow{{"PSZAM", Value(5, 0)}, {"PNEV", Value("Régi Kft.")}, {"PRNEV", Value("Régi Kft.")}});
  invoice("A1", 5, 100);
  int step = 0;
  std::string readByFirst, readBySecond;
  auto first = gui::test::startThread([&] {
    {
      OfferRun run;
      readByFirst = payerName();
      step = 1;
      awaitStep(step, 2);
    }
    step = 3;  // the first offer is over, the second is not
  });
  auto second = gui::test::startThread([&] {
    awaitStep(step, 1);
    OfferRun run;
    step = 2;
    awaitStep(step, 3);
    readBySecond = payerName();
  });
  finished(first);
  finished(second);
  EXPECT_EQ(readByFirst, "Régi Kft.");
  EXPECT_EQ(readBySecond, "Régi Kft.");

  renamePartner("Új Kft.");
  std::string readAfter, readInRun;
  auto third = gui::test::startThread([&] {
    readAfter = payerName();
    OfferRun run;
    readInRun = payerName();
  });
  finished(third);
  EXPECT_EQ(readAfter, "Új Kft.") << "a name read by an offer that ended stays behind";
  EXPECT_EQ(readInRun, "Új Kft.");
  EXPECT_EQ(payerName(), "Új Kft.");
}

// One window's run keeps the link table open for its reads; a second window's own link table,
// in its own order on its own record, is read as any table outside a run is: put back.
TEST_F(SselWindows, AnotherWindowsRunLeavesThisWindowsLinkTableWhereItWas) {
  open();
  invoice("A1", 5, 100);
  invoice("A2", 5, 200);
  salesLink("A1", 40, 3);
  salesLink("A2", 50, 1);
  salesLink("A2", 60, 2);
  int step = 0;
  double runTotal = 0;
  int order = -1;
  uint32_t record = 0, recordBefore = 0;
  double readTotal = 0;
  auto first = gui::test::startThread([&] {
    RunOpen links("kszamban");
    step = 1;
    awaitStep(step, 2);
    for (const finance::settle::detail::Link& l : finance::settle::detail::invoiceLinks(Value("A2"), true)) runTotal += l.value;
  });
  auto second = gui::test::startThread([&] {
    awaitStep(step, 1);
    ASSERT_TRUE(DBSELECT(rt::publics::get("kszamban"), Value(false), Value(2)));
    table::WorkArea* w = table::workAreas().currentArea();
    w->goTop();  // bank 1: the second link of A2
    recordBefore = w->recNo();
    // A third table current: the read goes by the link table's alias.
    ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1)));
    for (const finance::settle::detail::Link& l : finance::settle::detail::invoiceLinks(Value("A1"), true)) readTotal += l.value;
    order = w->order();
    record = w->recNo();
    step = 2;
  });
  finished(first);
  finished(second);
  EXPECT_DOUBLE_EQ(runTotal, 110);
  EXPECT_DOUBLE_EQ(readTotal, 40);
  EXPECT_EQ(recordBefore, 2u);
  EXPECT_EQ(order, 2) << "the window's link table was moved to the run's order";
  EXPECT_EQ(record, recordBefore);
}

}  // namespace
}  // namespace vab::testing
