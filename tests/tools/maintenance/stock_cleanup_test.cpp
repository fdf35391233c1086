// The clean-up of empty stock rows: only rows whose opening, increases and decreases all hold
// less than 0.01, after the clerk has seen their count; the table packed.
#include <gtest/gtest.h>

#include "master/master_fixture.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "util/workarea_save.h"

namespace vab::testing {
namespace {

using rt::Value;

class StockCleanup : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("tisztit");
    openDataDir();
    const Value d = rt::publics::get("raktar");
    ASSERT_TRUE(DBSELECT(d, Value(false), Value(0)));
    table::WorkArea* a = table::workAreas().currentArea();
    const struct {
      const char* article;
      double q, v, inQ, outQ;
    } rows[] = {// The value field keeps two decimals: 0.004 is stored as 0.00.
                {"URES", 0.004, 0.004, 0, 0}, {"MARAD", 0.006, 0.005, 0, 0}, {"MOZGOTT", 0, 0, 2, 2}, {"NULLA", 0, 0, 0, 0}};
    for (const auto& r : rows) {
      ASSERT_TRUE(a->append());
      a->fieldPut(1, Value(1));
      a->fieldPut(2, Value(r.article));
      a->fieldPut(3, Value::number(r.q, 3));
      a->fieldPut(4, Value::number(r.v, 3));
      a->fieldPut(6, Value::number(r.inQ, 3));
      a->fieldPut(8, Value::number(r.outQ, 3));
    }
    a->commit();
    DB_IO(d, DBIO_CLOSE);
  }
  void TearDown() override { closeDataDir(); }
  std::vector<std::string> articles() {
    std::vector<std::string> out;
    const Value d = rt::publics::get("raktar");
    EXPECT_TRUE(DBSELECT(d, Value(false), Value(0)));
    table::WorkArea* a = table::workAreas().currentArea();
    for (uint32_t r = 1; r <= a->lastRec(); ++r) {
      a->goTo(r);
      out.emplace_back(rt::rtrim(a->fieldGet(2).stringOr("")));
    }
    DB_IO(d, DBIO_CLOSE);
    return out;
  }
};

TEST_F(StockCleanup, OnlyRowsThatHoldNothingGoAfterTheClerkSawTheirCount) {
  std::string asked;
  std::string answer = "N";
  rt::registerFunction("RMESSAGEBOX", [&](rt::Args a) {
    if (asked.empty()) asked = a[3].stringOr("");
    return Value(answer);
  });
  rt::callFunction("TISZTIT");
  EXPECT_NE(asked.find("2 üres készletsor"), std::string::npos) << asked;
  EXPECT_EQ(articles(), (std::vector<std::string>{"URES", "MARAD", "MOZGOTT", "NULLA"})) << "refused: nothing changes";
  answer = "I";
  rt::callFunction("TISZTIT");
  EXPECT_EQ(articles(), (std::vector<std::string>{"MARAD", "MOZGOTT"}));
}

}  // namespace
}  // namespace vab::testing
