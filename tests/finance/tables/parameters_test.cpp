// The finance parameters: an old table upgraded, empty settings given their defaults, the
// settings published, and two stations starting on a table without its record.
#include <gtest/gtest.h>
#include <unistd.h>

#include "db/engine/engine.h"
#include "finance/tables/finstru_fixture.h"
#include "platform/rt/types.h"
#include "station_process.h"

namespace vab::finance {
namespace {

using rt::Value;
using namespace finstru_test;

class FinstruParamTest : public FinstruTest {
 protected:
  void SetUp() override {
    FinstruTest::SetUp();
    start();
  }
  // The start values as the catalogue, the dictionary and the log-in leave them.
  void start() {
    rt::publics::set("lFelad", Value(false));
    rt::publics::set("lKett", Value(false));
    rt::publics::set("cPenzfok", Value(""));
    rt::publics::set("nPbnysz", Value(1));
    rt::publics::set("DEVIZAS", Value(true));
    rt::publics::set("nIllKulcs", Value(0));
    PARAMGEN();
  }
  // PARAM with the first `n` fields of its list and one record of the values given.
  void param(size_t n, const std::vector<Value>& row) {
    Structure s = PARSTRU();
    s.resize(n);
    std::vector<Value> r = row;
    r.resize(n);
    make("PARAM", s, {r}, "rparam_file");
  }
  std::string published() {
    const Value p = rt::publics::get("cPenzfok");
    return std::string(rt::publics::get("lFelad").logicalOr(false) ? "F" : "-") +
           (rt::publics::get("lKett").logicalOr(false) ? "K" : "-") + "|" + p.stringOr("?") + "|" +
           std::to_string(static_cast<int>(rt::publics::get("nPbnysz").numberOr(-1))) + "|" +
           (rt::publics::get("DEVIZAS").logicalOr(true) ? "dev" : "huf") + "|" +
           std::to_string(static_cast<int>(rt::publics::get("nIllKulcs").numberOr(-1))) + "|" +
           std::to_string(static_cast<int>(rt::publics::get("lKITetel").numberOr(-1))) +
           (rt::publics::get("lIllKell").logicalOr(false) ? "|ill" : "|-");
  }
};

TEST_F(FinstruParamTest, OldTablesAreUpgradedEmptySettingsGetDefaultsAndTheSettingsArePublished) {
  const Value T(true), F(false);
  const struct {
    size_t fields;
    std::vector<Value> row;  // P1..
    int nIllKulcs;
    const char* table;       // as read back
    const char* published;
  } cases[] = {
      // Ten fields: not converted; empty P7, P8 and a P9 of 0 take their defaults.
      {10, {F, T, T, Value(1), Value(0), T, Value(""), Value(""), Value(0), T}, 0,
       "P1 L P2 L P3 L P4 N(1,0) P5 N(1,0) P6 L P7 C(9) P8 C(1) P9 N(1,0) P10 L\nFalse|True|True|1|0|True|381|A|2|True\n",
       "FK|381      |2|dev|0|1|ill"},
      // Nine fields: converted to ten; a filled account is published as it is; P10 empty: no currencies.
      {9, {F, F, F, Value(0), Value(0), F, Value("3811"), Value("M"), Value(1)}, 5,
       "P1 L P2 L P3 L P4 N(1,0) P5 N(1,0) P6 L P7 C(9) P8 C(1) P9 N(1,0) P10 L\nFalse|False|False|0|0|False|3811|M|1|\n",
       "--|3811     |1|huf|5|0|-"},
      // Seven fields: left as they are; P8 to P10 read empty (nPbnysz kept, no currencies).
      {7, {F, T, F, Value(0), Value(0), F, Value("")}, 0,
       "P1 L P2 L P3 L P4 N(1,0) P5 N(1,0) P6 L P7 C(9)\nFalse|True|False|0|0|False|381\n", "F-|381      |1|huf|0|0|-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.fields) + " fields");
    start();
    rt::publics::release("lKITetel");
    param(c.fields, c.row);
    rt::publics::set("nIllKulcs", Value(c.nIllKulcs));
    rt::callFunction("PARAMALL", std::vector<Value>{Value(false)});
    EXPECT_EQ(read("PARAM"), c.table);
    // The user's right level stays as the log-in set it: an empty level never becomes the highest.
    EXPECT_EQ(published(), c.published);
    EXPECT_EQ(table::workAreas().usedAreas(), std::vector<int>{});
  }
}

TEST_F(FinstruParamTest, WithoutTheTableTheStartValuesStayAndAnEmptyTableGetsOneRecord) {
  std::vector<std::string> told;
  rt::registerFunction("RMESSAGEBOX", [&](rt::Args a) {
    told.push_back(a[3].stringOr(""));
    return Value();
  });
  PARAMALL(false);
  EXPECT_EQ(published(), "--||1|dev|0|-1|-");
  EXPECT_TRUE(told.empty());  // the start-up run only logs
  PARAMALL(true);             // the menu's run says why no window comes
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("(PARAM) nem található"), std::string::npos) << told[0];
  EXPECT_EQ(published(), "--||1|dev|0|-1|-");
  EXPECT_FALSE(std::filesystem::exists(root_ + "/PARAM.DBF"));  // nothing made
  make("PARAM", PARSTRU(), {}, "rparam_file");
  PARAMALL(false);
  EXPECT_EQ(read("PARAM"), "P1 L P2 L P3 L P4 N(1,0) P5 N(1,0) P6 L P7 C(9) P8 C(1) P9 N(1,0) P10 L\n"
                           "||||||381|A|2|\n");
  EXPECT_EQ(published(), "--|381      |2|huf|0|0|-");
}

TEST_F(FinstruParamTest, TheEditedRecordIsWhatIsPublishedAndNoWindowWithoutTheArgument) {
  make("PARAM", PARSTRU(), {}, "rparam_file");
  std::vector<std::string> shown;
  rt::registerFunction("KODBROWSE", [&](rt::Args a) {
    // The browse over the parameter record: the user switches the ledger hand-over on.
    TableDesc d(a[1]);
    const auto& win = a[2].asArray()->items;
    shown.push_back(d.file() + " " + std::to_string(static_cast<int>(win[0].numberOr(0))) + "," +
                    std::to_string(static_cast<int>(win[3].numberOr(0))) + " " + a[3].asArray()->items[0].stringOr("") +
                    (a[9].logicalOr(false) ? " .T." : ""));
    table::WorkArea& w = table::workAreas().need("browse");
    w.goTop();
    EXPECT_TRUE(w.rlock());
    w.fieldPut("P2", Value(true));
    w.commit();
    w.dbrunlock();
    return Value();
  });
  PARAMALL(false);
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(published(), "--|381      |2|huf|0|0|-");
  rt::callFunction("PARAMALL", std::vector<Value>{Value(true)});
  EXPECT_EQ(shown, std::vector<std::string>{"PARAM 2,78 Paraméterek .T."});
  EXPECT_EQ(published(), "F-|381      |2|huf|0|0|-");
  EXPECT_TRUE(rt::isEntryPoint("PARAMALL"));
}

TEST_F(FinstruParamTest, TwoStationsOnAnEmptyTableAppendOneRecordAndReadTheSameDefaults) {
  make("PARAM", PARSTRU(), {}, "rparam_file");
  const std::filesystem::path go = root_ + "/go";
  auto station = [&](int n) {
    return vab::testing::elsewhere([&, n] {
      access_detail::setRetryWait([](int ms) { ::usleep(static_cast<useconds_t>(ms) * 1000); });
      if (!vab::testing::waitFor(go)) return 2;
      PARAMALL(false);
      vab::testing::touch(root_ + "/seen" + std::to_string(n), published());
      return 0;
    });
  };
  const pid_t a = station(1), b = station(2);
  vab::testing::touch(go);
  EXPECT_EQ(vab::testing::reap(a), 0);
  EXPECT_EQ(vab::testing::reap(b), 0);
  EXPECT_EQ(vab::testing::readText(root_ + "/seen1"), "--|381      |2|huf|0|0|-");
  EXPECT_EQ(vab::testing::readText(root_ + "/seen2"), "--|381      |2|huf|0|0|-");
  EXPECT_EQ(read("PARAM"), "P1 L P2 L P3 L P4 N(1,0) P5 N(1,0) P6 L P7 C(9) P8 C(1) P9 N(1,0) P10 L\n"
                           "||||||381|A|2|\n");
}

}  // namespace
}  // namespace vab::finance
