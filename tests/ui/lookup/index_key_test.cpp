// Search values turned into index keys, typed values that must never run as code, and dates
// completed from their first digits.
#include "ui/lookup/index_key.h"

#include "platform/rt/dates.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "ui/lookup/lookup_fixture.h"

namespace vab::testing {
namespace {

using lookup::INDEXCONV;
using rt::Value;

class IndexKeyTest : public LookupTest {
 protected:
  // A table KULCS {KOD N 4, NEV C 12, DATUM D} with one index on `key`, current.
  table::WorkArea& keyed(const std::string& key) {
    table::createTable(root_ + "/KULCS.DBF", {{"KOD", 'N', 4, 0}, {"NEV", 'C', 12, 0}, {"DATUM", 'D', 8, 0}});
    table::OpenSpec spec;
    spec.file = root_ + "/KULCS.DBF";
    const int n = table::workAreas().use(spec, 0);
    table::WorkArea& w = *table::workAreas().area(n);
    EXPECT_TRUE(w.append());
    w.fieldPut("KOD", Value(1));
    w.fieldPut("NEV", Value("abc"));
    w.unlockAll();
    table::WorkArea::IndexCreate ic;
    ic.bagPath = root_ + "/KULCS1";
    ic.keyText = key;
    w.createIndex(ic);
    return w;
  }
};

TEST_F(IndexKeyTest, KeyExpressionsTakeTheValue) {
  table::WorkArea& w = keyed("STR(KOD,6)");
  EXPECT_EQ(INDEXCONV(Value("42")).asString(), "    42");
  EXPECT_EQ(INDEXCONV(Value(42)).asString(), "    42");
  w.clearIndexes();
  table::WorkArea::IndexCreate ic;
  ic.bagPath = root_ + "/KULCS2";
  ic.keyText = "DTOS(DATUM)";
  w.createIndex(ic);
  EXPECT_EQ(INDEXCONV(Value("20190512")).asString(), "20190512");
  EXPECT_EQ(INDEXCONV(Value(20190512)).asString(), "20190512");  // a number of the form yyyymmdd
  EXPECT_EQ(INDEXCONV(Value(rt::Date::fromYmd(2020, 2, 29))).asString(), "20200229");
  w.clearIndexes();
  ic.bagPath = root_ + "/KULCS3";
  ic.keyText = "upper(NEV)";
  w.createIndex(ic);
  EXPECT_EQ(INDEXCONV(Value("abc")).asString(), "ABC");
  EXPECT_EQ(INDEXCONV(Value("o\"neil")).asString(), "O\"NEIL");
  // A plain field key gives back the value itself, whatever its type.
  w.clearIndexes();
  ic.bagPath = root_ + "/KULCS4";
  ic.keyText = "NEV";
  w.createIndex(ic);
  EXPECT_EQ(INDEXCONV(Value(3)).asNumber(), 3);
  EXPECT_EQ(INDEXCONV(Value("abc")).asString(), "abc");
}

TEST_F(IndexKeyTest, TypedValuesNeverRunAsCode) {
  keyed("UPPER(NEV)");
  int runs = 0;
  rt::registerFunction("BOOM", [&runs](rt::Args) {
    ++runs;
    return Value("");
  });
  rt::PrivateScope scope;
  scope.declare("x", Value("BOOM()"));
  const char* hostile[] = {"a\"+BOOM()+'b", "'+BOOM()+'", "\"+BOOM()+\"", "&x", "&(x)", "x\")+BOOM()+(\""};
  for (const char* text : hostile) {
    EXPECT_EQ(INDEXCONV(Value(text)).asString(), rt::upper(text)) << text;
    EXPECT_FALSE(rt::varExists("cMakro"));  // released after the call
  }
  EXPECT_EQ(runs, 0);
  rt::unregisterFunction("BOOM");
}

TEST_F(IndexKeyTest, DigitsCompleteADate) {
  struct Case {
    const char* digits;
    rt::Date date;
  } longYears[] = {{"2", rt::Date::fromYmd(2000, 1, 1)},    {"201", rt::Date::fromYmd(2010, 1, 1)},
                   {"2019", rt::Date::fromYmd(2019, 1, 1)}, {"20195", rt::Date()},
                   {"201905", rt::Date::fromYmd(2019, 5, 1)}, {"2019050", rt::Date::fromYmd(2019, 5, 1)},
                   {"2019051", rt::Date::fromYmd(2019, 5, 10)}, {"20190512", rt::Date::fromYmd(2019, 5, 12)}};
  for (const auto& c : longYears) EXPECT_EQ(lookup::DCCTOD(c.digits), c.date) << c.digits;
  rt::setDateFormat(rt::currentTask().settings, "yy.mm.dd");
  EXPECT_EQ(lookup::DCCTOD("19"), rt::Date::fromYmd(2019, 1, 1));
  EXPECT_EQ(lookup::DCCTOD("1905"), rt::Date::fromYmd(2019, 5, 1));
  EXPECT_EQ(lookup::DCCTOD("19051"), rt::Date::fromYmd(2019, 5, 10));
}

}  // namespace
}  // namespace vab::testing
