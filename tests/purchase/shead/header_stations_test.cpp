// The supplier order header form beside another station, each a process of its own: two new
// orders saved at once, a run of "Szállítói rendelések" beside a form save, and a station killed
// before each write of a save or a deletion, whose work the next start of the form finishes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "purchase/shead/supplier_header_fixture.h"
#include "purchase/supplier_orders/header_save.h"
#include "sales/conversions/supplier_orders.h"
#include "station_process.h"

namespace vab::testing {
namespace {

using rt::Value;
namespace fs = std::filesystem;

class SheadStations : public SheadHeaderTest {
 protected:
  fs::path sync(const std::string& name) { return dir_ / name; }
  std::vector<double> sortedNumbers() {
    auto v = liveNumbers();
    std::sort(v.begin(), v.end());
    return v;
  }
  // A clerk who shows what the form numbered, then accepts once the test says so.
  std::function<int()> waitingClerk(const std::string& seen) {
    return [this, seen] {
      touch(sync(seen), std::to_string(static_cast<long long>(aGet.asArray()->at(2).numberOr(0))));
      return waitFor(sync("GO")) ? 3 : 27;
    };
  }
};

TEST_F(SheadStations, TwoStationsSeeOneProvisionalNumberAndStoreTwoDistinctOnes) {
  std::vector<pid_t> kids;
  for (int k : {1, 2})
    kids.push_back(elsewhere([this, k] {
      clerk = waitingClerk("SEEN" + std::to_string(k));
      return form(1) ? 0 : 1;
    }));
  ASSERT_TRUE(waitFor(sync("SEEN1")));
  ASSERT_TRUE(waitFor(sync("SEEN2")));
  EXPECT_EQ(readText(sync("SEEN1")), "2025100001");
  EXPECT_EQ(readText(sync("SEEN2")), "2025100001");
  touch(sync("GO"));
  for (pid_t p : kids) EXPECT_EQ(reap(p), 0);
  EXPECT_EQ(sortedNumbers(), (std::vector<double>{2025100001, 2025100002}));
  EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
}

TEST_F(SheadStations, OrdersMadeFromCustomerItemsAndAFormSavedMeanwhileShareOneSeries) {
  seedCustomerOrderItem();
  const pid_t kid = elsewhere([this] {
    clerk = waitingClerk("SEEN");
    return form(1) ? 0 : 1;
  });
  ASSERT_TRUE(waitFor(sync("SEEN")));
  EXPECT_EQ(readText(sync("SEEN")), "2025100001");
  // "Szállítói rendelések" here while the clerk there still has the form open.
  rt::registerFunction("BVALASZT", [](rt::Args) { return Value(true); });
  answers = {"I", "I"};
  sales::REND_SREND();
  EXPECT_EQ(liveNumbers(), std::vector<double>{2025100001});
  touch(sync("GO"));
  EXPECT_EQ(reap(kid), 0);
  EXPECT_EQ(sortedNumbers(), (std::vector<double>{2025100001, 2025100002}));
  // Both wrote the one counter: the next form shows the number after them.
  form(1);
  EXPECT_EQ(shownNumbers.back().numberOr(0), 2025100003.0);
}

TEST_F(SheadStations, AStationKilledBeforeAnyWriteOfASaveIsFinishedByTheNextForm) {
  double next = 2025100001;
  for (const char* step : {"header", "finish"}) {
    SCOPED_TRACE(step);
    const std::string at = step;
    const pid_t kid = elsewhere([this, at] {
      clerk = [] { return 3; };
      docstore::write_unit_detail::setWriteHook([at](const std::string& s, int) {
        if (s == at) ::_exit(0);
      });
      form(1);
      return 5;
    });
    EXPECT_EQ(reap(kid), 0);
    EXPECT_EQ(docstore::write_unit_detail::journalCount(), 1);
    // The next form: the header is whole under the number drawn, the counter past it.
    form(1);
    const auto stored = sortedNumbers();
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored.back(), next);
    EXPECT_EQ(shownNumbers.back().numberOr(0), next + 1);
    EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
    ++next;
  }
}

TEST_F(SheadStations, ADeletionKilledBeforeAnyWriteIsFinishedByTheNextForm) {
  struct Case {
    const char* step;
    int n;
  } cases[] = {{"header", 0}, {"item", 1}, {"item", 3}};
  double number = 2025100020;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.step) + std::to_string(c.n));
    ++number;
    seedOrder("srendfej", number);
    seedItems("srendtet", number, 3);
    const std::string step = c.step;
    const int at = c.n;
    const pid_t kid = elsewhere([this, step, at, number] {
      purchase::supplier_orders::header_save_detail::setDeleteHook([step, at](const std::string& s, int n) {
        if (s == step && n == at) ::_exit(0);
      });
      form(3, Value::number(number));
      return 5;
    });
    EXPECT_EQ(reap(kid), 0);
    EXPECT_EQ(docstore::write_unit_detail::changeJournalCount(), 1);
    // The next start of the form finishes it: the header and every item gone.
    form(1);
    const auto heads = liveNumbers();
    EXPECT_EQ(std::find(heads.begin(), heads.end(), number), heads.end());
    int left = 0;
    for (const auto& s : stored("srendtet"))
      if (!s.deleted && s.number.numberOr(0) == number) ++left;
    EXPECT_EQ(left, 0);
    EXPECT_EQ(docstore::write_unit_detail::changeJournalCount(), 0);
  }
}

}  // namespace
}  // namespace vab::testing
