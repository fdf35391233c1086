// The customer-order item list on its pass loop: Esc at once, no match, the browse heading and
// the table's own title after, Enter viewing the order, each pass's work table (two passes, two
// windows in one second, the item table's own area), the criteria and columns it offers, the
// quantity still to deliver with its values, and the overdue and undelivered tests.
#include <filesystem>
#include <set>
#include <stdexcept>

#include "db/access/access.h"
#include "platform/rt/strings.h"
#include "reports/doclists/item_lists_fixture.h"
#include "reports/doclists/order_items.h"

namespace vab::testing {
namespace {

Value date(int y, int m, int d) { return Value(rt::Date::fromYmd(y, m, d)); }
Value pair(Value from, Value to) { return Value::array({std::move(from), std::move(to)}); }
std::string sharedTitle(const char* desc) { return rt::publics::get(desc).asArray()->at(1).asArray()->at(2).stringOr(""); }
Value at(const Value& a, size_t n) { return a.isArray() && a.asArray()->size() >= n ? a.asArray()->at(n) : Value(); }
size_t sizeOf(const Value& a) { return a.isArray() ? a.asArray()->size() : 0; }

std::set<std::string> names(const std::vector<std::string>& paths) {
  std::set<std::string> out;
  for (const auto& p : paths)
    if (rt::upper(p).ends_with(".DBF")) out.insert(std::filesystem::path(p).filename().string());
  return out;
}

// Today is 2024-05-15 (the fixture's clock). Orders: 1 due yesterday, 2 due today, 3 due
// yesterday and deleted, 4 due yesterday without lines, 5 due yesterday with a deleted line only.
// Lines (record numbers): 1 order 1 ordered 10 delivered 4 at 100 less 10 %; 2 order 1 ordered 10
// delivered 12; 3 order 2 ordered 5; 4 order 9 (no header) ordered 2; 5 order 1 ordered 3,
// deleted; 6 order 5 ordered 1, deleted.
class OrderItems : public ItemListTest {
 protected:
  void SetUp() override {
    ItemListTest::SetUp();
    seed("rendfej", {{{"RRENDSZAM", Value(1)}, {"RSZALLDAT", date(2024, 5, 14)}, {"RVEVOKOD", Value(1)}},
                     {{"RRENDSZAM", Value(2)}, {"RSZALLDAT", date(2024, 5, 15)}, {"RVEVOKOD", Value(1)}},
                     {{"RRENDSZAM", Value(4)}, {"RSZALLDAT", date(2024, 5, 14)}},
                     {{"RRENDSZAM", Value(5)}, {"RSZALLDAT", date(2024, 5, 14)}}});
    seedTable("rendfej", std::vector<ItemFields>{{{"RRENDSZAM", Value(3)}, {"RSZALLDAT", date(2024, 5, 14)}}}, true);
    seed("rendtet", {{{"RTRENDSZAM", Value(1)}, {"RTCIKKSZAM", Value("A1")}, {"RTMENNY", Value(10)}, {"RTSZME", Value(4)},
                      {"RTEGYSAR", Value(100)}, {"RTARENGEDM", Value(10)}},
                     {{"RTRENDSZAM", Value(1)}, {"RTCIKKSZAM", Value("A2")}, {"RTMENNY", Value(10)}, {"RTSZME", Value(12)},
                      {"RTEGYSAR", Value(50)}},
                     {{"RTRENDSZAM", Value(2)}, {"RTCIKKSZAM", Value("A1")}, {"RTMENNY", Value(5)}, {"RTEGYSAR", Value(10)}},
                     {{"RTRENDSZAM", Value(9)}, {"RTCIKKSZAM", Value("A3")}, {"RTMENNY", Value(2)}}});
    seedTable("rendtet",
              std::vector<ItemFields>{{{"RTRENDSZAM", Value(1)}, {"RTMENNY", Value(3)}}, {{"RTRENDSZAM", Value(5)}, {"RTMENNY", Value(1)}}},
              true);
    rt::registerFunction("SORTBEKER", [this](rt::Args a) {
      ++sorts;
      a.ref(1) = sortOrder;
      return Value();
    });
  }

  // The list's criteria fields as RENDT_LST2 builds them (the window answering Esc).
  Value listFields() {
    const Value setup = rt::callFunction("RENDT_LST2");
    return at(setup, 2);
  }
  // Field `n` of the list fields (a computed column's value) on line record `rec`.
  Value valueOn(const Value& fields, size_t n, uint32_t rec) {
    EXPECT_TRUE(DBSELECT(rt::publics::get("rendtet"), Value(false), Value(1)));
    table::workAreas().currentArea()->goTo(rec);
    return at(at(fields, n), 2).asBlock()->call(rt::Args{});
  }
  bool overdueOn(const char* desc, uint32_t rec) {
    EXPECT_TRUE(DBSELECT(rt::publics::get(desc), Value(false), Value(1)));
    table::workAreas().currentArea()->goTo(rec);
    return rt::callFunction("RDATLEJART").logicalOr(false);
  }

  int sorts = 0;
};

TEST_F(OrderItems, EscAtOnceClosesTheWindowAndMakesNothing) {
  const std::string title = sharedTitle("rendtet");
  rt::callFunction("RENDT_LST");
  EXPECT_EQ(windows.size(), 1u);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(sorts, 0);
  EXPECT_TRUE(browses.empty());
  EXPECT_TRUE(workFiles().empty());
  EXPECT_EQ(sharedTitle("rendtet"), title);
}

TEST_F(OrderItems, NoMatchSaysSoAndOffersTheCriteriaAgain) {
  answers = {rowsWith({{1, pair(Value(700), Value(800))}})};
  rt::callFunction("RENDT_LST");
  EXPECT_EQ(noData, 1);
  EXPECT_EQ(windows.size(), 2u);
  EXPECT_TRUE(browses.empty());
  EXPECT_TRUE(workFiles().empty());
}

TEST_F(OrderItems, BrowseHeadingIsTitleCriteriaAndSortTheTableKeepsItsOwn) {
  const std::string title = sharedTitle("rendtet");
  const Value desc = rt::publics::get("rendtet");
  sortOrder = Value::array({Value("1")});
  answers = {rowsWith({{1, pair(Value(1), Value(2))}})};
  std::string seenShared;
  inBrowse = [&] { seenShared = sharedTitle("rendtet"); };
  rt::callFunction("RENDT_LST");
  ASSERT_EQ(browses.size(), 1u);
  const std::string sortText = rt::callFunction("GLEVSORT", {desc, windows[0].fields, sortOrder}).stringOr("");
  ASSERT_NE(sortText.find("Rendezettség"), std::string::npos) << sortText;
  EXPECT_EQ(browses[0].title, "Vevői megrendelések (1)" + sortText);
  EXPECT_NE(browses[0].help.find(','), std::string::npos);
  EXPECT_EQ(seenShared, title) << "another window sees the table's own title meanwhile";
  EXPECT_EQ(sharedTitle("rendtet"), title);
  EXPECT_EQ(TableDesc(taskView(desc)).title(), title);
  EXPECT_EQ(browses[0].records, (std::vector<uint32_t>{1, 2, 3}));
}

TEST_F(OrderItems, AnErrorInTheBrowseLeavesNoHeadingAndNoWorkTable) {
  const Value desc = rt::publics::get("rendtet");
  const std::string title = sharedTitle("rendtet");
  answers = {rowsWith({{1, pair(Value(1), Value(2))}})};
  inBrowse = [] { throw std::runtime_error("the browse failed"); };
  EXPECT_ANY_THROW(rt::callFunction("RENDT_LST"));
  ASSERT_EQ(browses.size(), 1u);
  EXPECT_EQ(sharedTitle("rendtet"), title);
  EXPECT_EQ(TableDesc(taskView(desc)).title(), title);
  EXPECT_TRUE(workFiles().empty());
}

TEST_F(OrderItems, EnterViewsTheRowsOrderOrSaysTheFormIsMissing) {
  std::vector<std::pair<double, double>> viewed;
  std::vector<std::string> said;
  rt::registerFunction("RENDFKARB", [&](rt::Args a) {
    viewed.emplace_back(a[1].numberOr(-1), a[2].numberOr(-1));
    return Value();
  });
  rt::registerFunction("RMESSAGEBOX", [&](rt::Args a) {
    said.push_back(a[3].stringOr(""));
    return Value();
  });
  answers = {rowsWith({{1, pair(Value(2), Value(2))}}), rowsWith({{1, pair(Value(2), Value(2))}})};
  bool second = false;
  inBrowse = [&] {
    table::workAreas().currentArea()->goTo(browses.back().records.at(0));
    if (second) rt::unregisterFunction("RENDFKARB");
    browses.back().enter.asBlock()->call(rt::Args{});
    second = true;
  };
  rt::callFunction("RENDT_LST");
  EXPECT_EQ(viewed, (std::vector<std::pair<double, double>>{{2, 4}}));
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("nem érhető el ebben a változatban"), std::string::npos) << said[0];
}

TEST_F(OrderItems, EachPassHasItsOwnWorkTableGoneAtItsEnd) {
  answers = {rowsWith({{1, pair(Value(1), Value(2))}}), rowsWith({{1, pair(Value(1), Value(2))}})};
  std::vector<std::set<std::string>> during;
  inBrowse = [&] {
    during.push_back(names(workFiles()));
    rt::clock::advance(std::chrono::seconds(1));
  };
  rt::callFunction("RENDT_LST");
  ASSERT_EQ(during.size(), 2u);
  ASSERT_EQ(during[0].size(), 1u);
  ASSERT_EQ(during[1].size(), 1u);
  EXPECT_NE(*during[0].begin(), *during[1].begin());
  EXPECT_TRUE(workFiles().empty());
}

// A second list opened from the first one's browse in the same second (as another window would)
// gets a table of its own and, ending, leaves the first one's alone.
TEST_F(OrderItems, AListInTheSameSecondKeepsToItsOwnTable) {
  seed("srendtet", {{{"STRENDSZAM", Value(1)}, {"STMENNY", Value(1)}}});
  answers = {rowsWith({{1, pair(Value(1), Value(2))}}), rowsWith({{1, pair(Value(1), Value(1))}})};
  std::set<std::string> inner, afterInner;
  bool nested = false;
  inBrowse = [&] {
    if (nested) {
      inner = names(workFiles());
      return;
    }
    nested = true;
    rt::callFunction("SRENDT_LST");
    afterInner = names(workFiles());
  };
  rt::callFunction("RENDT_LST");
  EXPECT_EQ(browses.size(), 2u);
  EXPECT_EQ(inner.size(), 2u);
  EXPECT_EQ(afterInner.size(), 1u);
  EXPECT_TRUE(afterInner.empty() || inner.count(*afterInner.begin()));
  EXPECT_TRUE(workFiles().empty());
}

// Without a criterion or a sort the browse walks the item table itself, and a work table that
// another window made under this second's name is not touched.
TEST_F(OrderItems, OwnAreaResultDeletesNothing) {
  const std::filesystem::path planted = work_ / "WD120000.DBF";
  table::createTable(planted.string(), {{"REKSZAM", 'N', 10, 0}});
  answers = {rowsWith({})};
  rt::callFunction("RENDT_LST");
  ASSERT_EQ(browses.size(), 1u);
  EXPECT_EQ(browses[0].records, (std::vector<uint32_t>{1, 2, 3, 4}));
  EXPECT_TRUE(std::filesystem::exists(planted));
}

TEST_F(OrderItems, CriteriaRowsColumnsAndSums) {
  rt::callFunction("RENDT_LST");
  ASSERT_EQ(windows.size(), 1u);
  const Window& w = windows[0];
  EXPECT_EQ(w.title.stringOr(""), "Vevői megrendelések");
  EXPECT_EQ(itemFieldNumbers(w.fields), (std::vector<int>{1, 108, 106, 3, 4, 7, -1, -1, -1, -1, 115, -1}));
  std::vector<std::string> computedTitles;
  for (size_t n : {7, 8, 9, 10, 12}) computedTitles.push_back(at(at(w.fields, n), 1).stringOr(""));
  EXPECT_EQ(computedTitles, (std::vector<std::string>{"Szállítandó", "Eladási ár", "Tétel értéke", "Sz.me.értéke", "Lejárt h.idejű"}));
  struct Row {
    size_t n;
    bool range, check;
    Value picture, help;
  };
  const Row rows[] = {{1, true, false, {}, {}},           {3, true, true, {}, {}},
                      {4, true, true, rt::publics::get("P_ASZAM_"), {}},
                      {7, true, false, {}, Value("SZALLIT")}, {8, true, false, {}, Value("RTEGYSAR")},
                      {9, true, false, {}, Value("SZTETERT")}, {10, true, false, {}, Value("SZSZERT")},
                      {11, false, true, Value("@!"), {}},   {12, false, true, Value("@!"), {}}};
  for (const Row& r : rows) {
    SCOPED_TRACE("row " + std::to_string(r.n));
    const Value spec = at(w.specs, r.n);
    EXPECT_EQ(at(spec, 1).logicalOr(false), r.range);
    EXPECT_EQ(at(spec, 2).isBlock(), r.check);
    EXPECT_EQ(at(spec, 3).stringOr("-"), r.picture.stringOr("-"));
    EXPECT_EQ(at(spec, 4).stringOr("-"), r.help.stringOr("-"));
  }
  EXPECT_EQ(at(w.window, 1).numberOr(0), 5);
  EXPECT_EQ(at(w.window, 4).numberOr(0), 66);
  EXPECT_EQ(w.width.numberOr(0), 20);

  answers = {rowsWith({{1, pair(Value(1), Value(1))}})};
  rt::callFunction("RENDT_LST");
  ASSERT_EQ(browses.size(), 1u);
  EXPECT_EQ(itemFieldNumbers(browses[0].columns), (std::vector<int>{1, 108, 10603, 3, 302, 4, 7, -1, -1, -1, -1, 115, 116}));
  EXPECT_EQ(itemFieldNumbers(browses[0].sums), (std::vector<int>{4, 7, -1, -1, -1}));
  std::vector<std::string> sumTitles;
  for (size_t n : {3, 4, 5}) sumTitles.push_back(at(at(browses[0].sums, n), 1).stringOr(""));
  EXPECT_EQ(sumTitles, (std::vector<std::string>{"Szállítandó", "Tétel értéke", "Sz.me.értéke"}));
}

TEST_F(OrderItems, QuantityToDeliverAndItsValues) {
  const Value fields = listFields();
  ASSERT_EQ(sizeOf(fields), 12u);
  struct Case {
    uint32_t rec;
    double toDeliver, unit, net, toDeliverValue;
  };
  // 100 less 10 % is 90; 10 × 90 = 900; 6 still due × 90 = 540. Over-delivered: nothing due.
  const Case cases[] = {{1, 6, 90, 900, 540}, {2, 0, 50, 500, 0}, {3, 5, 10, 50, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE("line " + std::to_string(c.rec));
    EXPECT_EQ(valueOn(fields, 7, c.rec).numberOr(-1), c.toDeliver);
    EXPECT_EQ(valueOn(fields, 8, c.rec).numberOr(-1), c.unit);
    EXPECT_EQ(valueOn(fields, 9, c.rec).numberOr(-1), c.net);
    EXPECT_EQ(valueOn(fields, 10, c.rec).numberOr(-1), c.toDeliverValue);
  }
}

TEST_F(OrderItems, OverdueLinesAndOrders) {
  struct Case {
    const char* desc;
    uint32_t rec;
    bool overdue;
    const char* why;
  };
  const Case cases[] = {
      {"rendtet", 1, true, "due yesterday, 6 undelivered"},
      {"rendtet", 2, false, "fully delivered"},
      {"rendtet", 3, false, "due today"},
      {"rendtet", 4, false, "no header"},
      {"rendtet", 5, false, "deleted line"},
      {"rendfej", 1, true, "order 1 has an undelivered line"},
      {"rendfej", 2, false, "order 2 is due today"},
      {"rendfej", 3, false, "order 4 has no lines"},
      {"rendfej", 4, false, "order 5 has a deleted line only"},
      {"rendfej", 5, false, "order 3 is deleted"},
  };
  for (const Case& c : cases) EXPECT_EQ(overdueOn(c.desc, c.rec), c.overdue) << c.desc << " " << c.rec << ": " << c.why;
  rt::clock::setFixedLocal(2024, 5, 16, 0);
  EXPECT_TRUE(overdueOn("rendtet", 3)) << "due yesterday now";
}

TEST_F(OrderItems, UndeliveredTestLeavesTheCallerWhereItStood) {
  ASSERT_TRUE(DBSELECT(rt::publics::get("rendtet"), Value(false), Value(3)));
  table::WorkArea* lines = table::workAreas().currentArea();
  lines->goTo(3);
  ASSERT_TRUE(DBSELECT(rt::publics::get("rendfej"), Value(false), Value(2)));
  table::WorkArea* head = table::workAreas().currentArea();
  head->goTo(1);
  EXPECT_TRUE(rt::callFunction("RMEMARADT").logicalOr(false));
  EXPECT_EQ(table::workAreas().currentArea(), head);
  EXPECT_EQ(head->order(), 2);
  EXPECT_EQ(head->recNo(), 1u);
  EXPECT_EQ(lines->order(), 3);
  EXPECT_EQ(lines->recNo(), 3u);
  for (uint32_t rec : {3u, 4u}) {  // order 4 without lines, order 5 with a deleted line only
    head->goTo(rec);
    EXPECT_FALSE(rt::callFunction("RMEMARADT").logicalOr(true)) << rec;
  }
}

TEST_F(OrderItems, OverdueCriterionSelects) {
  struct Case {
    const char* letter;
    std::vector<uint32_t> lines;
  };
  const Case cases[] = {{"I", {1}}, {"N", {2, 3, 4}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letter);
    browses.clear();
    answers = {rowsWith({{12, pair(Value(c.letter), Value(c.letter))}})};
    rt::callFunction("RENDT_LST");
    ASSERT_EQ(browses.size(), 1u);
    EXPECT_EQ(browses[0].records, c.lines);
  }
  EXPECT_TRUE(workFiles().empty());
}

}  // namespace
}  // namespace vab::testing
