// The completion state of an order (only rising), the sendable quantities, the article turnover
// of new orders and the contact event of a saved offer, with two stations drawing event numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "sales/order_intake/completion.h"
#include "sales/order_intake/rules/rules_fixture.h"

namespace vab::testing {
namespace {

using rt::Value;
namespace oi = sales::order_intake;

class OrderCompletion : public OrderRulesTest {
 protected:
  static double state(double number) {
    EXPECT_TRUE(DBSELECT(rt::publics::get("rendfej"), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (uint32_t r = 1; r <= w->lastRec(); ++r) {
      w->goTo(r);
      if (w->fieldGet(2).numberOr(0) == number) return w->fieldGet(14).numberOr(-1);
    }
    return -1;
  }
  static void setState(double number, int s) {
    ASSERT_TRUE(DBSELECT(rt::publics::get("rendfej"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    ASSERT_TRUE(w->seek(Value::number(number), false));
    ASSERT_TRUE(w->rlock());
    w->fieldPut(14, Value(s));
    w->commit();
    w->unlockAll();
  }
};

TEST_F(OrderCompletion, TheStateComesFromTheItemsAndOnlyRises) {
  const struct {
    const char* name;
    std::vector<Item> items;
    int before, computed, after;
  } cases[] = {
      {"all delivered within 0.01", {{1, "A", 10, 1, 0, 9.99}, {2, "B", 3, 1, 0, 3}, {3, "C", 1.15, 1, 0, 1.14}}, 0, 2, 2},
      {"0.02 short", {{1, "A", 10, 1, 0, 9.98}, {2, "B", 3, 1, 0, 3}}, 0, 1, 1},
      {"nothing delivered", {{1, "A", 10, 1}, {2, "B", 3, 1}}, 0, 0, 0},
      {"no positive quantity", {{1, "A", 0, 1}, {2, "B", -2, 1}}, 0, 2, 2},
      {"no items", {}, 0, 0, 0},
      {"a deleted open item", {{1, "A", 10, 1, 0, 10}, {2, "B", 5, 1, 0, 0, true}}, 0, 2, 2},
      {"a reversed delivery", {{1, "A", 10, 1}}, 1, 0, 1},
      {"complete stays", {{1, "A", 10, 1}}, 2, 0, 2},
      {"partly to complete", {{1, "A", 10, 1, 0, 10}}, 1, 2, 2},
  };
  double number = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++number;
    header(number, 7, ymd(2025, 3, 1));
    items(number, c.items);
    if (c.before) setState(number, c.before);
    EXPECT_EQ(rt::callFunction("RENDKESZELL", {Value::number(number)}).numberOr(-1), c.computed);
    EXPECT_EQ(state(number), c.after);
  }
  EXPECT_EQ(oi::RENDKESZELL(Value::number(999)), 0);
  EXPECT_EQ(oi::RTETKESZ(Value::number(999)), 0);
}

TEST_F(OrderCompletion, TheHeaderTableIsLeftWhereItStoodOnItsOrderOrTheCallersAreaComesBack) {
  header(1, 7, ymd(2025, 3, 1));
  header(2, 8, ymd(2025, 3, 1));
  items(2, {{1, "A", 1, 1, 0, 1}});
  // Selected in order 2 on another header: left on the order's record, its order put back.
  ASSERT_TRUE(DBSELECT(rt::publics::get("rendfej"), Value(false), Value(2)));
  table::WorkArea* h = table::workAreas().currentArea();
  h->goTo(1);
  EXPECT_EQ(oi::RENDKESZELL(Value(2)), 2);
  EXPECT_EQ(table::workAreas().currentArea(), h);
  EXPECT_EQ(h->order(), 2);
  EXPECT_EQ(h->recNo(), 2u);
  // From the item table: the header's record and order are put back, the items stay current.
  h->goTo(1);
  setState(2, 0);
  ASSERT_TRUE(DBSELECT(rt::publics::get("rendfej"), Value(false), Value(2)));
  h->goTo(1);
  ASSERT_TRUE(DBSELECT(rt::publics::get("rendtet"), Value(false), Value(1)));
  table::WorkArea* t = table::workAreas().currentArea();
  EXPECT_EQ(oi::RENDKESZELL(Value(2)), 2);
  EXPECT_EQ(table::workAreas().currentArea(), t);
  EXPECT_EQ(h->recNo(), 1u);
  EXPECT_EQ(h->order(), 2);
}

TEST_F(OrderCompletion, SendableQuantitiesAreWrittenFromTheCurrentItemToTheOrdersEnd) {
  items(4, {{1, "X", 9, 1}});
  items(5, {{1, "A", 10, 1, 0, 4}, {2, "B", 6, 1, 0, 1.5}, {3, "C", 2, 1, 0, 0, true}, {4, "D", 1.15, 1, 0, 0.15}});
  items(6, {{1, "Y", 9, 1}});
  ASSERT_TRUE(DBSELECT(rt::publics::get("rendtet"), Value(false), Value(1)));
  table::WorkArea* w = table::workAreas().currentArea();
  ASSERT_TRUE(w->seek(Value(5), false));
  w->skip(1);
  const uint32_t at = w->recNo();
  const int pos = w->fieldPos("RTKULDDB");
  rt::callFunction("BUKULDHETOGEN", {Value(pos)});
  EXPECT_EQ(w->recNo(), at);
  const auto s = stored(5);
  EXPECT_EQ(s[0].sendable, 0);  // before the current item: untouched
  EXPECT_EQ(s[1].sendable, 4.5);
  EXPECT_EQ(s[2].sendable, 2);  // deleted items too
  EXPECT_EQ(s[3].sendable, 1);
  EXPECT_EQ(stored(4)[0].sendable, 0);
  EXPECT_EQ(stored(6)[0].sendable, 0);
}

TEST_F(OrderCompletion, TheTurnoverGrowsByEachCallsQuantities) {
  ASSERT_TRUE(oi::createTurnoverTable());
  appendRecord("bforog", Row{{"BFCIKK", Value("A")}, {"BFMENNY", Value::number(5, 2)}});
  appendRecord("bforog", Row{{"BFCIKK", Value("B")}, {"BFMENNY", Value::number(0.1, 2)}});
  items(5, {{1, "A", 2, 1}, {2, "B", 0.2, 1}, {3, "A", 100, 1, 0, 0, true}, {4, "NOSUCH", 3, 1}, {5, "A", 1, 1}});
  const auto turnover = [] {
    std::map<std::string, double> m;
    EXPECT_TRUE(DBSELECT(rt::publics::get("bforog"), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1)) m[std::string(rt::rtrim(w->fieldGet(1).stringOr("")))] = w->fieldGet(2).numberOr(0);
    return m;
  };
  rt::callFunction("BSFOROGUPDATE", {Value(5)});
  EXPECT_EQ(turnover(), (std::map<std::string, double>{{"A", 8}, {"B", 0.3}}));
  oi::BSFOROGUPDATE(Value(5));
  EXPECT_EQ(turnover(), (std::map<std::string, double>{{"A", 11}, {"B", 0.5}}));
  oi::BSFOROGUPDATE(Value(0), Value("B"), Value::number(1.5, 2));
  oi::BSFOROGUPDATE(Value(0), Value("NOSUCH"), Value::number(1.5, 2));
  oi::BSFOROGUPDATE(Value(77));
  EXPECT_EQ(turnover(), (std::map<std::string, double>{{"A", 11}, {"B", 2}}));
}

TEST_F(OrderCompletion, WithoutTheirTablesTheTurnoverAndTheEventDoNothing) {
  items(5, {{1, "A", 2, 1}});
  rt::PrivateScope scope;
  scope.declare("aGet", aGetOf({{2, Value(5)}, {6, Value(7)}}));
  oi::BSFOROGUPDATE(Value(5));
  oi::ESEMBOV();
  EXPECT_FALSE(std::filesystem::exists(data_ / "ESEMENY.DBF"));
  EXPECT_FALSE(std::filesystem::exists(data_ / "BFOROG.DBF"));
}

struct Event {
  double number;
  double partner;
  rt::Date date, followUp;
  double kind, user;
  std::string text;
};
std::vector<Event> events() {
  std::vector<Event> out;
  EXPECT_TRUE(DBSELECT(rt::publics::get("esemeny"), Value(false), Value(0)));
  table::WorkArea* w = table::workAreas().currentArea();
  for (uint32_t r = 1; r <= w->lastRec(); ++r) {
    w->goTo(r);
    out.push_back({w->fieldGet(1).numberOr(0), w->fieldGet(2).numberOr(0), w->fieldGet(3).asDate(), w->fieldGet(7).asDate(),
                   w->fieldGet(4).numberOr(0), w->fieldGet(8).numberOr(0), std::string(rt::rtrim(w->fieldGet(5).stringOr("")))});
  }
  return out;
}

TEST_F(OrderCompletion, AnOfferSavedTwiceHasOneEventWhoseFollowUpMoves) {
  ASSERT_TRUE(oi::createEventTable());
  // Another partner's event of the same offer number, and a deleted event holding number 9.
  appendRecord("esemeny", Row{{"ESSZAM", Value(3)}, {"ESPARTKOD", Value(8)}, {"ESSZOVEG", Value("   2025005 ajánlat")}});
  appendRecord("esemeny", Row{{"ESSZAM", Value(9)}, {"ESPARTKOD", Value(8)}}, true);
  appendRecord("esemeny", Row{{"ESSZAM", Value(4)}, {"ESPARTKOD", Value(7)}, {"ESSZOVEG", Value("telefon")}});
  rt::publics::set("nRogz", 12);
  rt::PrivateScope scope;
  scope.declare("aGet", aGetOf({{2, Value(2025005)}, {6, Value(7)}}));
  rt::callFunction("ESEMBOV");
  auto e = events();
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[3].number, 10);
  EXPECT_EQ(e[3].partner, 7);
  EXPECT_EQ(e[3].text, "   2025005 ajánlat");
  EXPECT_EQ(e[3].date, ymd(2025, 3, 10));
  EXPECT_EQ(e[3].followUp, ymd(2025, 3, 15));
  EXPECT_EQ(e[3].kind, 1);
  EXPECT_EQ(e[3].user, 12);
  rt::clock::setFixedLocal(2025, 3, 12, 9);
  rt::publics::set("nRogz", 13);
  oi::ESEMBOV();
  e = events();
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[3].number, 10);
  EXPECT_EQ(e[3].date, ymd(2025, 3, 12));
  EXPECT_EQ(e[3].followUp, ymd(2025, 3, 17));
  EXPECT_EQ(e[3].user, 13);
  EXPECT_EQ(rt::rtrim(e[0].text), "   2025005 ajánlat");
  EXPECT_EQ(e[0].partner, 8);
}

TEST_F(OrderCompletion, TwoStationsSavingOffersAtOnceDrawDistinctEventNumbers) {
  ASSERT_TRUE(oi::createEventTable());
  ASSERT_TRUE(DBSELECT(rt::publics::get("esemeny"), Value(false), Value(1)));  // indexes built before the stations start
  table::workAreas().closeAll();
  std::vector<pid_t> kids;
  for (int k : {1, 2})
    kids.push_back(elsewhere([this, k] {
      if (!waitFor(dir_ / "GO")) return 2;
      for (int i = 1; i <= 15; ++i) {
        rt::PrivateScope scope;
        scope.declare("aGet", aGetOf({{2, Value(k * 1000 + i)}, {6, Value(k)}}));
        oi::ESEMBOV();
      }
      return 0;
    }));
  touch(dir_ / "GO");
  for (pid_t p : kids) EXPECT_EQ(reap(p), 0);
  std::set<double> numbers;
  const auto e = events();
  for (const auto& ev : e) numbers.insert(ev.number);
  EXPECT_EQ(e.size(), 30u);
  EXPECT_EQ(numbers.size(), 30u);
  EXPECT_EQ(*numbers.begin(), 1);
  EXPECT_EQ(*numbers.rbegin(), 30);
}

}  // namespace
}  // namespace vab::testing
