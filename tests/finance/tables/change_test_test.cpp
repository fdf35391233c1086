// The change test of finance documents over a change trace written by the trace writer itself.
#include <gtest/gtest.h>

#include <string>

#include "db/trace/trace.h"
#include "finance/tables/form_helpers.h"
#include "master/master_fixture.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"

namespace vab::testing {
namespace {

using rt::Value;

class FfChangeTest : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("ffchange");
    makeCatalogueTable("TRANZF", (data_ / "TRANZF.DBF").string());
    makeCatalogueTable("TRANZT", (data_ / "TRANZT.DBF").string());
    trace_detail::reset();
    openDataDir();
    ASSERT_TRUE(TRACEKELL());
    day(2024, 5, 6);
  }
  void TearDown() override {
    TRACEKAPCSOL(Value());
    rt::clock::setFixed(std::nullopt);
    trace_detail::reset();
    closeDataDir();
  }
  static void day(int y, int m, int d) { rt::clock::setFixedLocal(y, m, d, 10, 0, 0); }
  // One traced change: the table's alias, the document's key and the changed fields (a field
  // of another table as {number, alias}).
  static void traced(const char* alias, const char* key, const char* kind, std::vector<Value> fields) {
    std::vector<Value> entry{Value(alias), Value(1), Value(key)};
    for (Value& f : fields) {
      if (f.isArray()) entry.push_back(Value::array({f.asArray()->at(1), Value("régi"), Value("új"), f.asArray()->at(2)}));
      else entry.push_back(Value::array({f, Value("régi"), Value("új")}));
    }
    GTRACE(Value::array(entry), Value(kind));
  }
  static Value desc(const char* table) { return Value::array({Value::array({Value(table), Value(table), Value(false)})}); }
  static bool changed(const char* table, const char* key, Value& kind) {
    return finance::FBIZMOD(desc(table), Value(key), Value(rt::Date::fromYmd(2024, 5, 6)), &kind);
  }
};

TEST_F(FfChangeTest, WatchedFieldsOfTheDayAndTheKindFound) {
  rt::publics::set("nSzDevPos", Value(19));
  traced("SZLAFEJ", "A1", "M", {Value(8)});                 // the note only
  traced("SZLAFEJ", "A2", "M", {Value(8)});
  traced("SZLAFEJ", "A2", "T", {Value(8)});                 // M then T: T
  traced("SZLAFEJ", "A3", "T", {Value(8)});
  traced("SZLAFEJ", "A3", "M", {Value(8)});                 // T then M: stays T
  traced("SZLATET", "A4/2", "M", {Value(5)});               // a line's unit price
  traced("SZLAFEJ", "A6", "M", {Value::array({Value(4), Value("SZLATET")})});  // a line field under the header
  traced("SZLAFEJ", "A7", "M", {Value(20)});                // the currency rate from nSzDevPos
  traced("BANKBIZ", "123", "M", {Value(15)});
  traced("XYZ", "1", "M", {Value(1)});
  day(2024, 5, 5);
  traced("SZLAFEJ", "A5", "M", {Value(12)});                // the day before
  day(2024, 5, 6);
  struct {
    const char* table;
    const char* key;
    bool changed;
    const char* kind;
  } cases[] = {{"SZLAFEJ", "A1", false, "M"}, {"SZLAFEJ", "A2", false, "T"}, {"SZLAFEJ", "A3", false, "T"},
               {"SZLAFEJ", "A4", true, ""},   {"SZLAFEJ", "A5", false, ""},  {"SZLAFEJ", "A6", true, "M"},
               {"SZLAFEJ", "A7", true, "M"},  {"BANKBIZ", "12", false, ""},  {"BANKBIZ", "123", true, "M"},
               {"XYZ", "1", false, "M"},      {"SZLAFEJ", "A9", false, ""}};
  for (auto& c : cases) {
    Value kind("");
    EXPECT_EQ(changed(c.table, c.key, kind), c.changed) << c.table << " " << c.key;
    EXPECT_EQ(kind.stringOr("?"), c.kind) << c.table << " " << c.key;
  }
}

TEST_F(FfChangeTest, TracingOffCountsEveryDocumentChanged) {
  TRACEKAPCSOL(Value(true));
  Value kind("X");
  EXPECT_TRUE(changed("SZLAFEJ", "A1", kind));
  EXPECT_EQ(kind.stringOr(""), "X");
}

}  // namespace
}  // namespace vab::testing
