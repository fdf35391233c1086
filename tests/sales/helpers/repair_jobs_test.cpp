// Maintenance jobs: four-digit years in document numbers (once only), stock keeping off, and the
// counter table cleared and reloaded from the tables.
#include "sales/helpers/repair_jobs.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "db/counters/counters.h"
#include "helpers_fixture.h"
#include "platform/rt/dates.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"

namespace vab::sales::repair_jobs_test {

using rt::Value;

TEST(DocumentNumberYears, Conversion) {
  struct Case {
    Value given;
    Value want;
  } cases[] = {{Value("9910005"), Value("199910005")},   {Value("99100005"), Value("1999100005")},
               {Value("0010005"), Value("200010005")},   {Value("00100005"), Value("2000100005")},
               {Value("201900005"), Value("2019000005")}, {Value("123456"), Value("123456")},
               {Value("2019100005"), Value("2019100005")}, {Value("12345678"), Value("12345678")},
               {Value(9910005), Value(199910005)},       {Value(100005), Value(100005)}};
  for (const auto& c : cases) {
    const Value got = AZKIJAV(c.given);
    if (c.given.isString()) EXPECT_EQ(got.stringOr("?"), c.want.asString()) << c.want.asString();
    else EXPECT_EQ(got.numberOr(-1), c.want.asNumber());
  }
}

class RepairJobs : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      questions.push_back(a[3].stringOr(""));
      return Value(answer);
    });
    rt::registerFunction("MOZIZ", [](rt::Args) { return Value(); });
  }
  std::vector<std::string> column(const Value& desc, int field) {
    EXPECT_TRUE(DBSELECT(desc, Value(false), Value(0)));
    table::WorkArea& w = *table::workAreas().currentArea();
    std::vector<std::string> out;
    for (w.goTop(); !w.eof(); w.skip(1)) {
      const Value v = w.fieldGet(field);
      out.emplace_back(v.isString() ? std::string(rt::alltrim(v.asString())) : rt::fixedText(v.numberOr(0), 0));
    }
    table::workAreas().closeAll();
    return out;
  }
  std::string answer = "I";
  std::vector<std::string> questions;
};

TEST_F(RepairJobs, FourDigitYearsOnceAndOnlyWhenAsked) {
  const Value heads = makeTable("SZLAFEJ", "szlafej", {{"SZAMLSZAM", 'C', 10, 0}}, {"SZAMLSZAM"},
                                {{Value("9910005")}, {Value("99100006")}, {Value("2019100007")}});
  answer = "N";
  Y2KJAV();
  EXPECT_EQ(column(heads, 1), (std::vector<std::string>{"9910005", "99100006", "2019100007"}));
  answer = "I";
  rt::callFunction("Y2KJAV");
  const auto once = column(heads, 1);
  EXPECT_EQ(once, (std::vector<std::string>{"1999010005", "1999100006", "2019100007"}));
  Y2KJAV();
  EXPECT_EQ(column(heads, 1), once);
  ASSERT_FALSE(questions.empty());
  EXPECT_NE(questions[0].find("négyjegyű"), std::string::npos);
}

TEST_F(RepairJobs, StockKeepingOffForEveryArticle) {
  std::vector<table::FieldDef> f;
  for (int i = 1; i <= 18; ++i) f.push_back({"F" + std::to_string(i), 'N', 2, 0});
  const Value agtor = makeTable("AGTOR", "agtor", f, {"F1"}, {{Value(1)}, {Value(2)}});
  AGKMSET();
  EXPECT_EQ(column(agtor, 18), (std::vector<std::string>{"1", "1"}));
}

TEST_F(RepairJobs, CountersClearedExceptPartnersAndReloadedFromTheirTables) {
  rt::publics::set("lKulcsDbf", Value(true));
  const Value counters =
      makeTable("ALLOMANY", "allomany", {{"NEV", 'C', 10, 0}, {"SZAM", 'N', 10, 0}, {"EV", 'N', 4, 0}},
                {"NEV"}, {{Value("PARTNER"), Value(50), Value(2018)}, {Value("PARTNER"), Value(60), Value(2019)},
                          {Value("FORG"), Value(3), Value(0)}, {Value("NINCSTABLA"), Value(7), Value(0)}});
  makeTable("FORG", "forg", {{"FSZAM", 'N', 6, 0}}, {"FSZAM"}, {{Value(40)}, {Value(41)}});
  ALLSET();
  EXPECT_EQ(column(counters, 1), (std::vector<std::string>{"PARTNER", "PARTNER", "FORG"}));
  EXPECT_EQ(column(counters, 2), (std::vector<std::string>{"50", "60", "41"}));
}

// After the counters are cleared, every counter of the system draws a number that no record of
// its table holds: the transfer vouchers' own counter, the per-site invoice series (a text
// number carries its site's character) and the plain record counters.
TEST_F(RepairJobs, AfterClearingEveryCounterDrawsANumberNoRecordHolds) {
  rt::publics::set("lKulcsDbf", Value(true));
  const Value y2024(2024);
  makeTable("ALLOMANY", "allomany", {{"NEV", 'C', 8, 0}, {"SZAM", 'N', 10, 0}, {"EV", 'N', 4, 0}, {"EZRED", 'C', 1, 0}},
            {"NEV", "NEV+STR(EV,4)"},
            {{Value("PARTNER"), Value(50), Value(0)}, {Value("FORG"), Value(3), Value(0)}, {Value("FORGBIZ"), Value(1), y2024},
             {Value("SZLAFEJ"), Value(1), y2024}, {Value("SZLAFEJ2"), Value(0), y2024}, {Value("AGTOR"), Value(2), Value(0)}});
  const Value forg = makeTable("FORG", "forg", {{"FSZAM", 'N', 6, 0}, {"FBIZSZAM", 'C', 10, 0}}, {"FSZAM"},
                               {{Value(40), Value("2024000001")}, {Value(41), Value("2024000002")}, {Value(42), Value("")}});
  const Value heads = makeTable("SZLAFEJ", "szlafej", {{"SZAMLSZAM", 'C', 10, 0}}, {"SZAMLSZAM"},
                                {{Value("2024100005")}, {Value("2024200009")}, {Value("2024100003")}, {Value("2023100044")}});
  const Value articles = makeTable("AGTOR", "agtor", {{"ASZAM", 'C', 14, 0}}, {"ASZAM"}, {{Value("7")}, {Value("12")}});
  ALLSET();
  table::workAreas().closeAll();
  const Value day = Value(rt::Date::fromYmd(2024, 5, 2));
  const auto text = [](const Value& v) { return v.isString() ? std::string(rt::alltrim(v.asString())) : rt::fixedText(v.numberOr(0), 0); };
  const struct {
    Value drawn;
    const Value* table;
    int field;
    const char* want;
  } cases[] = {
      {UJSORSZ(Value("FORGBIZ"), Value(1), day, Value(true), Value(true), Value(0), Value("C")), &forg, 2, "2024000003"},
      {UJSORSZ(Value("SZLAFEJ"), Value(1), day, Value(true), Value(true), Value(1), Value("C")), &heads, 1, "2024100006"},
      {UJSORSZ(Value("SZLAFEJ2"), Value(1), day, Value(true), Value(true), Value(2), Value("C")), &heads, 1, "2024200010"},
      {UJSORSZ(Value("FORG"), Value(1), Value(), Value(true)), &forg, 1, "43"},
      {UJSORSZ(Value("AGTOR"), Value(1), Value(), Value(true)), &articles, 1, "13"},
      {UJSORSZ(Value("PARTNER"), Value(1), Value(), Value(true)), nullptr, 0, "51"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text(c.drawn), c.want);
    if (!c.table) continue;
    const std::vector<std::string> held = column(*c.table, c.field);
    EXPECT_EQ(std::find(held.begin(), held.end(), text(c.drawn)), held.end()) << text(c.drawn) << " is held already";
  }
}

}  // namespace vab::sales::repair_jobs_test
