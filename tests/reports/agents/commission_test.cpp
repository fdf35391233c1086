// The commission of a line (the base-price rule and the flat percentage read once a run), the
// product-group test and the period dialog, and the settlement list over a real query: item
// kind "2" never listed, the agent's name and the period in the title, the totals of value and
// commission, the sort by article, and the shared titles untouched.
#include <fstream>
#include <set>
#include <span>

#include "db/dict/dictionary.h"

#include "reports/agents/agents_fixture.h"
#include "reports/agents/commission.h"
#include "reports/agents/period_dialog.h"
#include "platform/rt/dates.h"

namespace vab::testing {
namespace {

Value range(Value from, Value to) { return Value::array({std::move(from), std::move(to)}); }

class Commission : public AgentsTest {
 protected:
  void TearDown() override {
    agents::detail::forgetCommissionPercent();
    AgentsTest::TearDown();
  }
  // The line of invoice `no` with item `item` current, its article found in the article area.
  int onLine(const char* no, int item) {
    const int art = areaOf("agtor", 1);
    const int lines = areaOf("szlatet", 1);
    table::WorkArea* l = table::workAreas().area(lines);
    for (l->goTop(); !l->eof(); l->skip(1))
      if (rt::rtrim(l->fieldGet(1).stringOr("")) == no && l->fieldGet(2).asInt() == item) break;
    EXPECT_FALSE(l->eof()) << no << "/" << item;
    table::workAreas().area(art)->seek(l->fieldGet(3), false);
    table::workAreas().select(lines);
    return art;
  }
  static int areaOf(const char* desc, int order) {
    EXPECT_TRUE(DBSELECT(rt::publics::get(desc), Value(false), Value(order)));
    return table::workAreas().current();
  }
  void writeMarker(const std::string& text) {
    std::ofstream(data_ / "UJUTSZAZ.TXT") << text;
    agents::detail::forgetCommissionPercent();
  }
};

TEST_F(Commission, BasePriceRuleAndFlatPercentage) {
  seed("agtor", {article("A1", "Alma", "G1", "", 80, 10, 0)});
  seed("szlafej", {invoice("I1", date(2024, 5, 10), 1, 1)});
  seed("szlatet", {line("I1", 1, "A1", 2, 100, 0), line("I1", 2, "A1", 2, 70, 0), line("I1", 3, "A1", 2, -5, 0),
                   line("I1", 4, "A1", -2, 100, 0), line("I1", 5, "A1", 1, 1234.56, 0)});
  struct Case {
    int item;
    double expected;
    const char* why;
  } cases[] = {{1, 26.4, "4 % of 80 and half of the 20 above it, twice"},
               {2, 6.4, "below the base price only the 4 %"},
               {3, 0, "a negative net unit price"},
               {4, -26.4, "a negative quantity"}};
  for (const Case& c : cases) {
    const int art = onLine("I1", c.item);
    EXPECT_NEAR(agents::JUTALEK(art), c.expected, 1e-9) << c.why;
  }
  struct Marker {
    const char* content;  // nullptr: no file
    double percent;
  } markers[] = {{nullptr, 3}, {"2.5", 2.5}, {"  4\r\n", 4}, {"0", 3}, {"szöveg", 3}};
  for (const Marker& m : markers) {
    std::filesystem::remove(data_ / "UJUTSZAZ.TXT");
    if (m.content) writeMarker(m.content);
    else agents::detail::forgetCommissionPercent();
    EXPECT_EQ(agents::JUTALEKSZ(), m.percent) << (m.content ? m.content : "no file");
  }
  writeMarker("3");
  onLine("I1", 5);
  EXPECT_EQ(rt::fixedText(agents::JUTALEKH(), 2), "37.00");  // round(37.0368, 1)
  // Read once a run: a changed file counts from the next run on.
  std::ofstream(data_ / "UJUTSZAZ.TXT") << "10";
  EXPECT_EQ(agents::JUTALEKSZ(), 3);
}

TEST_F(Commission, GroupTestAndPeriodDialog) {
  seed("agtor", {article("A1", "Alma", "G1", "", 1, 0, 0), article("B2", "Birs", "G2", "", 1, 0, 0)});
  seed("szlatet", {line("I1", 1, "A1", 1, 1, 0), line("I1", 2, "B2", 1, 1, 0), line("I1", 3, "NINCS", 1, 1, 0)});
  const Value none("    "), g1("G1  "), g2("G2  ");
  struct Case {
    Value from, to;
    bool a1, b2, missing;
    const char* why;
  } cases[] = {{none, none, true, true, true, "no lower code: every line"},
               {none, g1, true, true, true, "an upper code alone is ignored"},
               {g1, none, true, false, false, "a lower code alone: that group"},
               {g1, g2, true, true, false, "both: the inclusive range"},
               {g2, g1, false, false, false, "a lower bound above the upper one"}};
  for (const Case& c : cases) {
    int item = 0;
    for (bool expected : {c.a1, c.b2, c.missing}) {
      const int art = onLine("I1", ++item);
      EXPECT_EQ(agents::AGKELL(art, c.from, c.to), expected) << c.why << ", line " << item;
    }
  }
  // The dialog: the group fields as wide as the group code, both dates empty at first.
  dialog = {{"DDATOL", date(2024, 5, 1)}, {"CTOL", g1}};
  agents::PeriodGroupCriteria got = agents::ADATBEKERO("Cím");
  EXPECT_EQ(got.key, 3);
  EXPECT_EQ(got.first, rt::Date::fromYmd(2024, 5, 1));
  EXPECT_TRUE(got.last.empty());
  EXPECT_EQ(got.groupFrom.stringOr("?"), "G1  ");
  EXPECT_EQ(got.groupTo.stringOr("?"), "    ");
  // The last date's check refuses a first date after it; an empty one on either side passes.
  const Value check = validOf["DDATIG"];
  ASSERT_TRUE(check.isBlock());
  auto put = [&](const char* name, Value v) {
    std::vector<Value> args{std::move(v)};
    fieldsByName[name].asBlock()->call(rt::Args(std::span<Value>(args)));
  };
  put("DDATOL", date(2024, 5, 31));
  put("DDATIG", date(2024, 5, 1));
  EXPECT_FALSE(check.asBlock()->call(rt::Args{}).logicalOr(true));
  put("DDATIG", Value(rt::Date()));
  EXPECT_TRUE(check.asBlock()->call(rt::Args{}).logicalOr(false));
  dialogKey = 27;
  EXPECT_EQ(agents::ADATBEKERO("").key, 27);
}

TEST_F(Commission, SettlementListOfAnAgent) {
  seedHistory();
  seed("szlatet", {line("I1", 9, "A1", 5, 100, 60, "2")});  // item kind 2: never listed
  const std::string shared = TableDesc(rt::publics::get("szlatet")).title();
  std::string heading;

  answers = {[](const Value& fields) {
    EXPECT_EQ(fields.asArray()->size(), 3u);
    return Value::array({range(date(2024, 5, 1), date(2024, 5, 31)), range(Value(1), Value()), range(Value::number(0, 2), Value::number(999.99, 2))});
  }};
  answer = "N";
  rt::registerFunction("KODBROWSE", [&](rt::Args a) {
    shownLists.push_back(read(a));
    const rt::Array* h = db::headingsOf(rt::publics::get("agtor"));
    heading = h && h->size() >= 7 ? h->at(7).stringOr("") : "";
    return Value();
  }, 0, -1);
  rt::callFunction("UGYNOKLST");
  ASSERT_EQ(shownLists.size(), 1u);
  const Shown& s = shownLists[0];
  EXPECT_EQ(s.title, "Kovács ügynök jutalék-elszámolása.\u00A0(Időszak = " + rt::dtoc(rt::Date::fromYmd(2024, 5, 1)) + "-" +
                         rt::dtoc(rt::Date::fromYmd(2024, 5, 31)) + " )");
  // The customer's agent 1: invoice I1 (the kind-2 line left out) and I5; I3 is of April.
  std::multiset<std::string> numbers;
  for (const auto& row : s.rows) numbers.insert(std::string(rt::rtrim(row[0].stringOr(""))));
  EXPECT_EQ(numbers, (std::multiset<std::string>{"I1", "I1", "I1", "I5"}));
  ASSERT_EQ(s.totals.size(), 2u);
  EXPECT_EQ(rt::fixedText(s.totals[0], 2), "1484.50");  // 200 + 50 + 0 + 1234.50
  EXPECT_EQ(rt::fixedText(s.totals[1], 2), "186.85");   // 26.4 + 2 + 1.2 + 157.25
  EXPECT_EQ(questions, (std::vector<std::string>{"Rendezettséget kér ?"}));
  EXPECT_EQ(heading, "Bázis ár");
  const rt::Array* after = db::headingsOf(rt::publics::get("agtor"));
  ASSERT_TRUE(after);
  EXPECT_NE(after->at(7).stringOr(""), "Bázis ár");
  EXPECT_EQ(TableDesc(rt::publics::get("szlatet")).title(), shared);
  EXPECT_TRUE(workFiles().empty());
  EXPECT_TRUE(table::workAreas().areaOf("SZLATET") == 0 ||
              table::workAreas().area(table::workAreas().areaOf("SZLATET"))->filterText().empty());
}

TEST_F(Commission, SortByArticleAndAllAgents) {
  seedHistory();
  answers = {[](const Value&) {
    return Value::array({range(date(2024, 5, 1), date(2024, 5, 31)), range(Value(), Value()), range(Value::number(0, 2), Value::number(999.99, 2))});
  }};
  answer = "C";
  rt::callFunction("UGYNOKLST");
  ASSERT_EQ(shownLists.size(), 1u);
  const Shown& s = shownLists[0];
  // Every agent's May lines with a header and an article; by article code, then by agent.
  std::vector<std::string> names;
  for (const auto& row : s.rows) names.push_back(std::string(rt::rtrim(row[2].stringOr(""))));
  EXPECT_EQ(names, (std::vector<std::string>{"Alma", "Alma", "Alma", "Birs", "Birs", "Citrom", "Szállítás"}));
  EXPECT_EQ(s.title.rfind(" ügynök jutalék-elszámolása.", 0), 0u) << s.title;
  EXPECT_TRUE(workFiles().empty());
}

}  // namespace
}  // namespace vab::testing
