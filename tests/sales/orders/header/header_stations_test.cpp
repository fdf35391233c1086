// The order header form beside another station, each a process of its own: two new orders
// saved at once, an order edited on one station and opened on the other, and a station killed
// before each write of a save, whose work the next start of the form finishes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/rt/memvar.h"
#include "docstore/write_unit.h"
#include "sales/orders/header/order_header_fixture.h"
#include "sales/orders/order_totals.h"
#include "station_process.h"

namespace vab::testing {
namespace {

using rt::Value;
namespace fs = std::filesystem;

class OrderStations : public OrderHeaderTest {
 protected:
  std::vector<double> numbers() {
    std::vector<double> out;
    for (const auto& s : stored("rendfej"))
      if (!s.deleted) out.push_back(s.number.numberOr(0));
    std::sort(out.begin(), out.end());
    return out;
  }
  fs::path sync(const std::string& name) { return dir_ / name; }
};

TEST_F(OrderStations, TwoStationsSavingAtOnceGetConsecutiveNumbersAfterOneProvisional) {
  std::vector<pid_t> kids;
  for (int k : {1, 2}) {
    kids.push_back(elsewhere([this, k] {
      clerk = [this, k] {
        touch(sync("SEEN" + std::to_string(k)), std::to_string(static_cast<long long>(aGet.asArray()->at(2).numberOr(0))));
        return waitFor(sync("GO")) ? 3 : 27;
      };
      return form(1) ? 0 : 1;
    }));
  }
  ASSERT_TRUE(waitFor(sync("SEEN1")));
  ASSERT_TRUE(waitFor(sync("SEEN2")));
  EXPECT_EQ(readText(sync("SEEN1")), "2025100001");
  EXPECT_EQ(readText(sync("SEEN2")), "2025100001");
  touch(sync("GO"));
  for (pid_t p : kids) EXPECT_EQ(reap(p), 0);
  EXPECT_EQ(numbers(), (std::vector<double>{2025100001, 2025100002}));
  EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
}

TEST_F(OrderStations, AnOrderEditedOnOneStationIsViewedButNotChangedOnTheOther) {
  seedTable("rendfej", std::vector<Row>{{{"RRENDSZAM", Value::number(2025100005)}, {"RVEVOKOD", Value(1)}}});
  const pid_t kid = elsewhere([this] {
    clerk = [this] {
      touch(sync("EDITING"));
      return waitFor(sync("GO")) ? 27 : 27;
    };
    return form(2, Value::number(2025100005)) ? 1 : 0;
  });
  ASSERT_TRUE(waitFor(sync("EDITING")));
  EXPECT_FALSE(form(2, Value::number(2025100005)));
  EXPECT_EQ(forms, 0);
  EXPECT_TRUE(form(4, Value::number(2025100005)));
  EXPECT_EQ(forms, 1);
  touch(sync("GO"));
  EXPECT_EQ(reap(kid), 0);
}

TEST_F(OrderStations, AStationKilledBeforeAnyWriteOfTheSaveIsFinishedByTheNextForm) {
  struct Case {
    const char* step;  // the write the station dies before: the unit's, or "total" after the items
    double total;      // the stored total afterwards
  } cases[] = {{"header", 0}, {"finish", 0}, {"total", 2540}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    table::workAreas().closeAll();
    // The earlier cases' documents are deleted: their numbers stay taken.
    for (const char* t : {"rendfej", "rendtet"}) {
      ASSERT_TRUE(DBSELECT(rt::publics::get(t), Value(false), Value(1)));
      table::WorkArea* w = table::workAreas().currentArea();
      for (uint32_t r = 1; r <= w->lastRec(); ++r) {
        w->goTo(r);
        ASSERT_TRUE(w->rlock());
        w->deleteRecord();
        w->commit();
        w->unlockAll();
      }
    }
    table::workAreas().closeAll();
    // The number this save will draw.
    clerk = {};
    form(1);
    const double drawn = shownNumbers.back().numberOr(0);
    const std::string step = c.step;
    const pid_t kid = elsewhere([this, step] {
      clerk = [] { return 3; };
      docstore::write_unit_detail::setWriteHook([step](const std::string& s, int) {
        if (s == step) ::_exit(0);
      });
      itemEntry = [step](const Value& number, int) {
        seedTable("rendtet", std::vector<Row>{{{"RTRENDSZAM", number}, {"RTTETSZ", Value(1)}, {"RTMENNY", Value(2)}}});
        if (step == "total") ::_exit(0);
        return Value(1);
      };
      form(1);
      return 5;
    });
    EXPECT_EQ(reap(kid), 0);
    // The next start of the form: the header is whole under its number, the counter past it,
    // and the stored total made from the items.
    const rt::Seam<double(const sales::orders::OrderTotalsCall&)>::Scope totals(
        sales::orders::orderTotals(), [](const sales::orders::OrderTotalsCall& call) { return call.net ? 0.0 : 2540.0; });
    clerk = {};
    shownNumbers.clear();
    form(1);
    EXPECT_EQ(numbers(), std::vector<double>{drawn});
    ASSERT_FALSE(shownNumbers.empty());
    EXPECT_EQ(shownNumbers.back().numberOr(0), drawn + 1);
    for (const auto& h : stored("rendfej", {"ROSSZERTEK"}))
      if (!h.deleted) {
        EXPECT_EQ(h.field("ROSSZERTEK").numberOr(-1), c.total);
      }
    EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
    EXPECT_EQ(docstore::write_unit_detail::changeJournalCount(), 0);
  }
}

// Under RIGEP the clerk types the number: two stations typing the same one at once store it once,
// and the other is told and stores nothing.
TEST_F(OrderStations, TwoStationsTypingOneNumberStoreItOnceAndTheOtherIsTold) {
  std::vector<pid_t> kids;
  for (int k : {1, 2}) {
    kids.push_back(elsewhere([this, k] {
      rt::registerFunction("RIGEP", [](rt::Args) { return Value(true); });
      clerk = [this, k] {
        aGet.asArray()->items[1] = Value::number(555);
        touch(sync("TYPED" + std::to_string(k)));
        return waitFor(sync("GO")) ? 3 : 27;
      };
      const bool saved = form(1);
      const bool told = std::any_of(boxes.begin(), boxes.end(), [](const std::string& b) { return b.find("555 számú bizonylat már létezik") != std::string::npos; });
      return saved ? 10 : told ? 20 : 30;
    }));
  }
  ASSERT_TRUE(waitFor(sync("TYPED1")));
  ASSERT_TRUE(waitFor(sync("TYPED2")));
  touch(sync("GO"));
  std::vector<int> codes;
  for (pid_t p : kids) codes.push_back(reap(p));
  std::sort(codes.begin(), codes.end());
  EXPECT_EQ(codes, (std::vector<int>{10, 20})) << "one stored, the other told";
  EXPECT_EQ(numbers(), std::vector<double>{555});
  EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
}

// A typed number's save killed before each write of the unit: the next start of the form on
// another station stores it whole under the typed number, once.
TEST_F(OrderStations, ATypedNumbersSaveKilledBeforeEachWriteIsWholeAfterTheNextForm) {
  for (const char* step : {"header", "finish"}) {
    SCOPED_TRACE(step);
    table::workAreas().closeAll();
    for (const char* t : {"rendfej", "rendtet"}) {
      ASSERT_TRUE(DBSELECT(rt::publics::get(t), Value(true), Value(1)));
      table::workAreas().currentArea()->zap();
      table::workAreas().closeAll();
    }
    const std::string at = step;
    const pid_t kid = elsewhere([this, at] {
      rt::registerFunction("RIGEP", [](rt::Args) { return Value(true); });
      clerk = [this] {
        aGet.asArray()->items[1] = Value::number(555);
        return 3;
      };
      docstore::write_unit_detail::setWriteHook([at](const std::string& s, int) {
        if (s == at) ::_exit(0);
      });
      form(1);
      return 5;
    });
    EXPECT_EQ(reap(kid), 0);
    EXPECT_EQ(docstore::write_unit_detail::journalCount(), 1);
    clerk = {};
    form(1);
    EXPECT_EQ(numbers(), std::vector<double>{555});
    EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
  }
}

}  // namespace
}  // namespace vab::testing
