// Carriers given to the rows of a delivery week: the carrier key of a mark, F5 down to the
// current row (rows with a carrier keep it), F5 refused in the carrier order, F6 after its
// question, a row another station holds left and named, and two stations marking the same
// orders at once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "reports/evaluations/carriers.h"
#include "reports/evaluations/delivery_fixture.h"
#include "platform/gui/testdriver.h"
#include "second_station.h"

namespace vab::evaluations::test {

namespace fs = std::filesystem;

class Carriers : public DeliveryTest {
 protected:
  void SetUp() override {
    DeliveryTest::SetUp();
    makeSupplements();
    // Address order: 101 (1111), 104 (8200), supplement 1 (8200), 107 (9021).
    orders({{101, "SZ-1", 2, date(2027, 1, 15), 3},
            {102, "SZ-2", 1, date(2027, 1, 15), 3, "SL"},
            {104, "SZ-4", 1, date(2027, 1, 16), 3},
            {107, "SZ-7", 3, Value(rt::Date()), 3, "  ", " ", 0, 0, "0315_T2"}});
    supplements({{1, date(2027, 1, 3), 3, 1}});
    weeks = {3};
  }
  // The carrier fields of 101, 104, supplement 1 and 107.
  std::vector<std::string> marks() {
    return {fieldText("rendfej", 1, 10), fieldText("rendfej", 3, 10), fieldText("potlas", 1, 13), fieldText("rendfej", 4, 10)};
  }
  void toRow(int n) {
    table::WorkArea* w = table::workAreas().area(work);
    w->goTop();
    w->skip(n - 1);
  }
  std::vector<std::string> workKeys() {
    std::vector<std::string> out;
    table::WorkArea* w = table::workAreas().area(work);
    const uint32_t here = w->recNo();
    const int order = w->order();
    w->setOrder(1);
    for (w->goTop(); !w->eof(); w->skip(1)) out.push_back(w->fieldGet(3).stringOr(""));
    w->setOrder(order);
    w->goTo(here);
    return out;
  }
};

TEST_F(Carriers, TheKeyIsTheSlotDigitAndTheMark) {
  inside = [&] {
    EXPECT_EQ(workKeys(), (std::vector<std::string>{"        ", "        ", "        ", "20315_T2"}));
  };
  SZIRLIST();
  ASSERT_EQ(browsed, 1);
  EXPECT_EQ(carrierMark(rt::Date::fromYmd(2026, 3, 15), 2), "0315_T2");
}

TEST_F(Carriers, F5GivesTheRowsWithoutCarrierDownToTheCurrentOne) {
  std::vector<std::string> afterFirst, afterSecond, keys;
  inside = [&] {
    carrierSlots = {2};
    toRow(1);
    press(-4);
    afterFirst = marks();
    carrierSlots = {1};
    toRow(3);
    press(-4);
    afterSecond = marks();
    keys = workKeys();
    EXPECT_EQ(table::workAreas().area(work)->fieldGet(1).asInt(), 1);  // the browse stays on its row
  };
  SZIRLIST();
  EXPECT_EQ(afterFirst, (std::vector<std::string>{"1105_T2", "", "", "0315_T2"}));
  EXPECT_EQ(afterSecond, (std::vector<std::string>{"1105_T2", "1105_T1", "1105_T1", "0315_T2"}));
  EXPECT_EQ(keys, (std::vector<std::string>{"21105_T2", "11105_T1", "11105_T1", "20315_T2"}));
  EXPECT_EQ(boxTitles, (std::vector<std::string>{"Áruszállító kiválasztás", "Áruszállító kiválasztás"}));
}

TEST_F(Carriers, F5InTheCarrierOrderOnlySaysSoAndNoChoiceChangesNothing) {
  inside = [&] {
    table::workAreas().area(work)->setOrder(2);
    toRow(4);
    press(-4);
    table::workAreas().area(work)->setOrder(1);
    toRow(4);
    carrierSlots = {0};
    press(-4);
  };
  SZIRLIST();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Ebben a rendezettségben nem lehet ügynököt kijelölni !|Álljon át az alap sorrendre (F8) !");
  EXPECT_EQ(boxTitles.size(), 1u);
  EXPECT_EQ(marks(), (std::vector<std::string>{"", "", "", "0315_T2"}));
}

TEST_F(Carriers, F6AsksFirstThenClearsEveryMarkOldOnesToo) {
  std::vector<std::string> afterNo, keys;
  inside = [&] {
    carrierSlots = {4};
    toRow(2);
    press(-4);
    answers = {"N"};
    press(-5);
    afterNo = marks();
    answers = {"I"};
    press(-5);
    keys = workKeys();
  };
  SZIRLIST();
  EXPECT_EQ(afterNo, (std::vector<std::string>{"1105_T4", "1105_T4", "", "0315_T2"}));
  EXPECT_EQ(marks(), (std::vector<std::string>{"", "", "", ""}));
  EXPECT_EQ(keys, (std::vector<std::string>(4, "        ")));
}

TEST_F(Carriers, ARowAnotherStationHoldsIsLeftAndNamed) {
  rt::Task other("other station");
  inside = [&] {
    {
      rt::TaskScope s(other);
      const int a = table::workAreas().use(openSpec(root_ + "/RENDFEJ.DBF", "HOLDER"));
      ASSERT_TRUE(table::workAreas().area(a)->dbrlock(3));
    }
    carrierSlots = {1};
    toRow(4);
    press(-4);
    rt::TaskScope s(other);
    table::workAreas().closeAll();
  };
  SZIRLIST();
  EXPECT_EQ(marks(), (std::vector<std::string>{"1105_T1", "", "1105_T1", "0315_T2"}));
  ASSERT_FALSE(messages.empty());
  EXPECT_NE(messages.back().find("rendelés 104"), std::string::npos) << messages.back();
}

// The other station: this test program again on the same data directory, giving carrier 2 to
// every row of week 3 while this one gives carrier 1.
class CarrierStation : public DeliveryTest {
 protected:
  void SetUp() override {
    if (!std::getenv("VAB_DELIVERY_STATION_DIR")) GTEST_SKIP() << "runs only as the other station of the carrier tests";
    DeliveryTest::SetUp();
  }
  void TearDown() override {
    if (std::getenv("VAB_DELIVERY_STATION_DIR")) DeliveryTest::TearDown();
  }
};

TEST_F(CarrierStation, GivesCarrierTwoToTheWeek) {
  const std::string dir = std::getenv("VAB_DELIVERY_STATION_DIR");
  makeSupplements();
  // The descriptors name their files; the tables are the other station's.
  table::workAreas().closeAll();
  rt::setTaskDataDir(dir);
  weeks = {3};
  carrierSlots = {2};
  inside = [&] {
    std::ofstream(dir + "/station.ready") << "1";
    for (int i = 0; i < 2000 && !fs::exists(dir + "/station.go"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    table::WorkArea* w = table::workAreas().area(work);
    w->goTop();
    w->skip(3);
    press(-4);
  };
  SZIRLIST();
  EXPECT_EQ(browsed, 1);
}

TEST_F(Carriers, TwoStationsMarkingAtOnceLeaveOneMarkPerDocument) {
  gui::test::app();  // the station's end is seen through the event loop
  testing::SecondStation station("VAB_DELIVERY_STATION_DIR", root_, "CarrierStation.*");
  ASSERT_TRUE(station.started());
  std::vector<std::string> keys, shown;
  inside = [&] {
    for (int i = 0; i < 12000 && !fs::exists(root_ + "/station.ready"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(fs::exists(root_ + "/station.ready"));
    std::ofstream(root_ + "/station.go") << "1";
    carrierSlots = {1};
    toRow(4);
    press(-4);
    keys = workKeys();
  };
  SZIRLIST();
  station.finish(60000);
  const std::vector<std::string> m = marks();
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(m[i] == "1105_T1" || m[i] == "1105_T2") << i << ": " << m[i];
    // What this station's list shows is what the document holds: no mark was written over. Only
    // a mark the other station wrote after this list was read may not show in it yet.
    ASSERT_EQ(keys.size(), 4u);
    const bool notSeenYet = m[i] == "1105_T2" && keys[i].find_first_not_of(' ') == std::string::npos;
    if (!notSeenYet) {
      EXPECT_EQ(keys[i], m[i].substr(6, 1) + m[i]) << i;
    }
  }
  EXPECT_EQ(m[3], "0315_T2");
}

}  // namespace vab::evaluations::test
