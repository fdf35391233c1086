// The repeat of the customer's previous order, the frame orders copied for the next delivery
// day (whole after a station killed before any write, distinct numbers beside another station)
// and the warning of a second order for one deadline.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/rt/dates.h"
#include "docstore/write_unit.h"
#include "sales/order_intake/repeat_orders.h"
#include "sales/order_intake/rules/rules_fixture.h"

namespace vab::testing {
namespace {

using rt::Value;
namespace oi = sales::order_intake;

class FrameOrders : public OrderRulesTest {
 protected:
  struct Head {
    double number;
    double customer;
    std::string reference;
    rt::Date date, deadline;
    double state;
  };
  static std::vector<Head> heads() {
    std::vector<Head> out;
    EXPECT_TRUE(DBSELECT(rt::publics::get("rendfej"), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (uint32_t r = 1; r <= w->lastRec(); ++r) {
      w->goTo(r);
      if (w->deleted()) continue;
      out.push_back({w->fieldGet(2).numberOr(0), w->fieldGet(6).numberOr(0), std::string(rt::rtrim(w->fieldGet(5).stringOr(""))),
                     w->fieldGet(3).asDate(), w->fieldGet(8).asDate(), w->fieldGet(14).numberOr(-1)});
    }
    return out;
  }
  static std::vector<Head> copiesFor(const rt::Date& day) {
    std::vector<Head> out;
    for (const Head& h : heads())
      if (h.deadline == day) out.push_back(h);
    return out;
  }
  // Models of the frame period: Tuesdays 9001 (two live items), 9002 (none live), 9003 (one);
  // a Monday 9004 (one item); a Tuesday after the period, 9005.
  void models() {
    header(9001, 11, ymd(2015, 1, 2), "KERET kedd", ymd(2015, 1, 6));
    items(9001, {{1, "A", 2, 10, 5}, {2, "B", 9, 9, 0, 0, true}, {3, "C", 1.5, 3.25}});
    header(9002, 12, ymd(2014, 12, 20), "keret 2", ymd(2014, 12, 30));
    items(9002, {{1, "A", 2, 10, 0, 0, true}});
    header(9003, 13, ymd(2015, 1, 2), "KERET 3", ymd(2015, 1, 6));
    items(9003, {{1, "D", 4, 1}});
    header(9004, 14, ymd(2015, 1, 2), "KERET hétfő", ymd(2015, 1, 5));
    items(9004, {{1, "E", 1, 2}});
    header(9005, 15, ymd(2015, 1, 2), "KERET", ymd(2015, 1, 13));
    items(9005, {{1, "F", 1, 2}});
  }
  bool check(const rt::Date& orderDate) {
    rt::PrivateScope scope;
    scope.declare("aGet", aGetOf({{3, Value(orderDate)}}));
    return rt::callFunction("MKERETELL").logicalOr(false);
  }
};

TEST_F(FrameOrders, TheDeliveryDayIsTheNextDayAndAFridaysIsTheMonday) {
  const struct {
    rt::Date order, delivery;
  } cases[] = {{ymd(2019, 10, 18), ymd(2019, 10, 21)}, {ymd(2019, 10, 17), ymd(2019, 10, 18)}, {ymd(2019, 10, 19), ymd(2019, 10, 20)},
               {ymd(2019, 10, 20), ymd(2019, 10, 21)}};
  for (const auto& c : cases) EXPECT_EQ(oi::frameDeliveryDay(c.order), c.delivery) << rt::dtoc(c.order);
}

TEST_F(FrameOrders, TheWeekdaysModelsAreCopiedOnceForTheDeliveryDay) {
  models();
  header(2025100001, 20, ymd(2025, 3, 9), "sima", ymd(2025, 3, 11));
  const rt::Date tuesday = ymd(2025, 3, 11);
  answers = {"I"};
  EXPECT_TRUE(check(ymd(2025, 3, 10)));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "3 darab keretrendelés rögzítése " + rt::dtoc(tuesday) + " napra indítható ?");
  const auto copies = copiesFor(tuesday);
  ASSERT_EQ(copies.size(), 3u);  // the ordinary order and two copies: the model without items gives none
  std::set<double> numbers;
  for (const Head& h : heads()) numbers.insert(h.number);
  EXPECT_EQ(numbers.size(), heads().size());
  const Head& a = copies[1];
  const Head& b = copies[2];
  EXPECT_EQ(a.customer, 11);
  EXPECT_EQ(a.reference, "KERET kedd");
  EXPECT_EQ(a.date, ymd(2025, 3, 10));
  EXPECT_EQ(a.state, 0);
  EXPECT_EQ(b.customer, 13);
  EXPECT_GT(a.number, 2025000000);
  EXPECT_LT(a.number, 2026000000);
  EXPECT_EQ(b.number, a.number + 1);
  const auto ia = stored(a.number);
  ASSERT_EQ(ia.size(), 2u);
  EXPECT_EQ(ia[0].no, 1);
  EXPECT_EQ(ia[0].code, "A");
  EXPECT_EQ(ia[0].qty, 2);
  EXPECT_EQ(ia[0].price, 10);
  EXPECT_EQ(ia[0].discount, 5);
  EXPECT_EQ(ia[1].no, 2);
  EXPECT_EQ(ia[1].code, "C");
  EXPECT_EQ(ia[1].price, 3.25);
  ASSERT_EQ(stored(b.number).size(), 1u);
  // The models are as they were.
  EXPECT_EQ(stored(9001).size(), 3u);
  // A second order for that day: the copies are there, no question.
  boxes.clear();
  EXPECT_TRUE(check(ymd(2025, 3, 10)));
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(copiesFor(tuesday).size(), 3u);
  EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
}

TEST_F(FrameOrders, AFridayOrderCopiesTheMondayModels) {
  models();
  answers = {"I"};
  EXPECT_TRUE(check(ymd(2025, 3, 14)));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "1 darab keretrendelés rögzítése " + rt::dtoc(ymd(2025, 3, 17)) + " napra indítható ?");
  const auto copies = copiesFor(ymd(2025, 3, 17));
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].customer, 14);
  EXPECT_EQ(copies[0].date, ymd(2025, 3, 14));
  EXPECT_EQ(stored(copies[0].number).size(), 1u);
}

TEST_F(FrameOrders, NoAnswerNoModelsOrAnEarlyDateCopyNothing) {
  models();
  const size_t before = heads().size();
  const struct {
    rt::Date date;
    size_t questions;
  } cases[] = {{ymd(2025, 3, 10), 1},    // "N"
               {ymd(2015, 11, 30), 0},   // before the frame orders
               {ymd(2025, 3, 12), 0},    // Thursday: no Thursday models
               {ymd(2025, 3, 15), 0}};   // Saturday: Sunday models only
  for (const auto& c : cases) {
    boxes.clear();
    answers = {"N"};
    EXPECT_TRUE(check(c.date));
    EXPECT_EQ(boxes.size(), c.questions) << rt::dtoc(c.date);
  }
  EXPECT_EQ(heads().size(), before);
}

TEST_F(FrameOrders, AStationKilledBeforeAnyWriteOfACopyLeavesItWholeForTheNextStart) {
  header(9001, 11, ymd(2015, 1, 2), "KERET kedd", ymd(2015, 1, 6));
  items(9001, {{1, "A", 2, 10, 5}, {2, "C", 1.5, 3.25}});
  ASSERT_TRUE(DBSELECT(rt::publics::get("rendtet"), Value(false), Value(1)));
  ASSERT_TRUE(DBSELECT(rt::publics::get("rendfej"), Value(false), Value(3)));
  table::workAreas().closeAll();
  const rt::Date tuesday = ymd(2025, 3, 11);
  std::vector<double> drawn;
  for (const char* step : {"line1", "line2", "header", "finish"}) {
    SCOPED_TRACE(step);
    // The copies of the earlier cases go: their numbers stay taken.
    for (const Head& h : copiesFor(tuesday)) {
      ASSERT_TRUE(DBSELECT(rt::publics::get("rendfej"), Value(false), Value(1)));
      table::WorkArea* w = table::workAreas().currentArea();
      ASSERT_TRUE(w->seek(Value::number(h.number), false));
      ASSERT_TRUE(w->rlock());
      w->deleteRecord();
      w->commit();
      w->unlockAll();
    }
    table::workAreas().closeAll();
    const std::string at = step;
    const pid_t kid = elsewhere([this, at] {
      docstore::write_unit_detail::setWriteHook([at](const std::string& s, int n) {
        if (s + (s == "line" ? std::to_string(n) : "") == at) ::_exit(0);
      });
      answers = {"I"};
      check(ymd(2025, 3, 10));
      return 5;
    });
    EXPECT_EQ(reap(kid), 0);
    // The next start of the check finishes the copy: no question, one whole copy.
    boxes.clear();
    answers = {"I"};
    EXPECT_TRUE(check(ymd(2025, 3, 10)));
    EXPECT_TRUE(boxes.empty());
    const auto copies = copiesFor(tuesday);
    ASSERT_EQ(copies.size(), 1u);
    const auto s = stored(copies[0].number);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[1].no, 2);
    EXPECT_EQ(s[1].code, "C");
    EXPECT_EQ(copies[0].customer, 11);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), copies[0].number), 0);
    drawn.push_back(copies[0].number);
    EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
  }
}

TEST_F(FrameOrders, TwoStationsCopyingAtOnceDrawDistinctNumbers) {
  models();
  ASSERT_TRUE(DBSELECT(rt::publics::get("rendtet"), Value(false), Value(1)));
  ASSERT_TRUE(DBSELECT(rt::publics::get("rendfej"), Value(false), Value(3)));
  table::workAreas().closeAll();
  std::vector<pid_t> kids;
  for (int k : {0, 1})
    kids.push_back(elsewhere([this, k] {
      if (!waitFor(dir_ / "GO")) return 2;
      rt::PrivateScope scope;
      scope.declare("aGet", aGetOf({{3, Value(ymd(2025, 3, 10))}}));
      for (int week = 0; week < 4; ++week)
        oi::KRENDGEN(ymd(2025, 3, 11) + 7 * (2 * week + k), Value::array({Value(9001), Value(9003)}));
      return 0;
    }));
  touch(dir_ / "GO");
  for (pid_t p : kids) EXPECT_EQ(reap(p), 0);
  std::set<double> numbers;
  size_t copies = 0;
  for (const Head& h : heads()) {
    numbers.insert(h.number);
    if (h.number > 9999) {
      ++copies;
      EXPECT_EQ(stored(h.number).size(), h.customer == 11 ? 2u : 1u);
    }
  }
  EXPECT_EQ(copies, 16u);
  EXPECT_EQ(numbers.size(), heads().size());
}

class RepeatOrder : public FrameOrders {
 protected:
  // The previous order of customer 7, another customer's, and the new header just saved.
  void orders() {
    header(2025100001, 7, ymd(2025, 3, 1));
    items(2025100001, {{1, "A", 2, 10, 5}, {2, "B", 9, 9, 0, 0, true}, {3, "C", 1.5, 3.25, -2}, {5, "D", 0, 0}});
    header(2025100002, 8, ymd(2025, 3, 2));
    items(2025100002, {{1, "X", 1, 1}});
    header(2025100003, 7, ymd(2025, 3, 10));
  }
  // The header form after its save: the header table current on the new header, in order 1.
  void repeat(double number, const Value& customer) {
    ASSERT_TRUE(DBSELECT(rt::publics::get("rendfej"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    ASSERT_TRUE(w->seek(Value::number(number), false));
    const uint32_t rec = w->recNo();
    rt::PrivateScope scope;
    scope.declare("aGet", aGetOf({{2, Value::number(number)}, {6, customer}}));
    rt::callFunction("FEZORENDISM");
    EXPECT_EQ(table::workAreas().currentArea(), w);
    EXPECT_EQ(w->recNo(), rec);
    EXPECT_EQ(w->order(), 1);
  }
  void expectCopied(double number) {
    const auto s = stored(number);
    ASSERT_EQ(s.size(), 3u);
    const struct {
      int no;
      const char* code;
      double qty, price, discount;
    } want[] = {{1, "A", 2, 10, 5}, {2, "C", 1.5, 3.25, -2}, {3, "D", 0, 0, 0}};
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(s[i].no, want[i].no);
      EXPECT_EQ(s[i].code, want[i].code);
      EXPECT_EQ(s[i].qty, want[i].qty);
      EXPECT_EQ(s[i].price, want[i].price);
      EXPECT_EQ(s[i].discount, want[i].discount);
      EXPECT_FALSE(s[i].deleted);
    }
  }
};

TEST_F(RepeatOrder, ThePreviousOrdersLiveItemsBecomeTheNewOrdersItems) {
  orders();
  repeat(2025100003, Value(7));
  EXPECT_TRUE(boxes.empty());
  expectCopied(2025100003);
  EXPECT_EQ(stored(2025100001).size(), 4u);
}

TEST_F(RepeatOrder, WithoutACustomerOrAPreviousOrderNothingIsCopied) {
  orders();
  header(2025100004, 9, ymd(2025, 3, 10));
  repeat(2025100004, Value(9));
  repeat(2025100004, Value(0));
  EXPECT_EQ(boxes, (std::vector<std::string>{"A vevőnek nincs még rendelése !", "A funkció csak a vevőkód kitöltése után alkalmazható !"}));
  EXPECT_TRUE(stored(2025100004).empty());
}

TEST_F(RepeatOrder, AStationKilledBeforeAnItemIsWrittenLeavesTheRepeatForTheNextStart) {
  for (int at = 1; at <= 3; ++at) {
    SCOPED_TRACE(at);
    table::workAreas().closeAll();
    closeDataDir();
    start();
    orders();
    ASSERT_TRUE(DBSELECT(rt::publics::get("rendtet"), Value(false), Value(1)));
    table::workAreas().closeAll();
    const pid_t kid = elsewhere([this, at] {
      oi::repeat_orders_detail::setWriteHook([at](int i) {
        if (i == at) ::_exit(0);
      });
      repeat(2025100003, Value(7));
      return 5;
    });
    EXPECT_EQ(reap(kid), 0);
    EXPECT_EQ(stored(2025100003).size(), static_cast<size_t>(at - 1));
    // The next repeat (of another order) finishes it first.
    header(2025100009, 8, ymd(2025, 3, 10));
    repeat(2025100009, Value(8));
    expectCopied(2025100003);
    EXPECT_EQ(stored(2025100009).size(), 1u);
    EXPECT_EQ(docstore::write_unit_detail::changeJournalCount(), 0);
  }
}

TEST_F(FrameOrders, ASecondOrderOfTheCustomerForTheDeadlineIsQuestioned) {
  header(2025100001, 7, ymd(2025, 3, 9), "", ymd(2025, 3, 12));
  header(2025100002, 8, ymd(2025, 3, 9), "", ymd(2025, 3, 13));
  bool fezofuz = true;
  rt::registerFunction("FEZOFUZ", [&fezofuz](rt::Args) { return Value(fezofuz); });
  const struct {
    bool variant;
    int mode;
    double customer;
    const char* answer;
    bool accepted;
    bool asked;
  } cases[] = {{true, 1, 7, "N", false, true}, {true, 1, 7, "I", true, true}, {true, 1, 8, "N", true, false},
               {true, 2, 7, "N", true, false}, {false, 1, 7, "N", true, false}};
  for (const auto& c : cases) {
    fezofuz = c.variant;
    boxes.clear();
    answers = {c.answer};
    rt::PrivateScope scope;
    scope.declare("aGet", aGetOf({{6, Value::number(c.customer)}, {8, Value(ymd(2025, 3, 12))}}));
    EXPECT_EQ(rt::callFunction("MRDATELL", {Value(c.mode)}).logicalOr(false), c.accepted);
    EXPECT_EQ(boxes.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(boxes[0], "Van már a vevőnek rendelése erre a napra !|Az új rendelés felvitelét folytatja ?");
    }
  }
}

}  // namespace
}  // namespace vab::testing
