// Record keys of the cash tables: the next key with and without the counter table, its
// reservation beside a second station, the voucher line key and its index, and the clean-up of
// the selections' work tables.
#include "finance/tables/record_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "db/access/access.h"
#include "db/data_dir_fixture.h"
#include "db/counters/counters.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "print/lists/work_tables.h"
#include "station_process.h"

namespace vab::finance {
namespace {

using rt::Value;
using vab::testing::ix;

class FincatKeys : public vab::testing::DataDirTest {
 protected:
  FincatKeys() : DataDirTest("fincat_keys", "I", [](int) { ::usleep(1000); }) {}
  void resetState() override { counters_detail::resetForTests(); }

  // A voucher header table keyed on field 1 (numeric or text of 10).
  Value headers(char type, std::initializer_list<int> keys, int deletedLast = 0) {
    table::createTable(root_ + "/PTARFEJ.DBF", {{"PTSZAM", type, 10, 0}, {"PTKIBE", 'C', 1, 0}});
    const Value d = makeDescriptor(TableHead{"PTARFEJ", "Vouchers", false, {}}, Value::array(), {}, {ix("PTF_SZ", "PTSZAM")});
    rt::publics::set("ptarfej", d);
    EXPECT_TRUE(DBSELECT(d, Value(false), Value(1)));
    table::WorkArea* wa = table::workAreas().currentArea();
    int n = 0;
    for (int k : keys) {
      EXPECT_TRUE(wa->append());
      wa->fieldPut(1, type == 'N' ? Value(k) : Value(rt::str(k, 10)));
      if (++n == deletedLast) wa->deleteRecord();
      wa->commit();
    }
    wa->unlockAll();
    return d;
  }
  std::vector<double> keys() {
    table::WorkArea* wa = table::workAreas().currentArea();
    std::vector<double> out;
    for (uint32_t r = 1; r <= wa->lastRec(); ++r) {
      wa->goTo(r);
      out.push_back(wa->fieldGet(1).numberOr(-1));
    }
    return out;
  }
};

TEST_F(FincatKeys, NextKeyWithoutTheCounterTable) {
  // An empty table gives 1; a deleted last record still counts; looking takes nothing.
  Value d = headers('N', {});
  EXPECT_EQ(UJKULCS(d).numberOr(-1), 1);
  table::workAreas().closeAll();
  d = headers('N', {3, 9, 12}, 3);
  const bool deletedWas = rt::currentTask().settings.deleted;
  EXPECT_EQ(UJKULCS(d).numberOr(-1), 13);
  EXPECT_EQ(UJKULCS(d).numberOr(-1), 13);
  EXPECT_EQ(rt::currentTask().settings.deleted, deletedWas);
  // Reserving appends the record that holds it.
  EXPECT_EQ(UJKULCS(d, true).numberOr(-1), 13);
  EXPECT_EQ(UJKULCS(d, true).numberOr(-1), 14);
  EXPECT_EQ(keys(), (std::vector<double>{3, 9, 12, 13, 14}));
  // Called by name, as the voucher forms call it.
  EXPECT_EQ(rt::callFunction("UJKULCS", {d}).numberOr(-1), 15);
}

TEST_F(FincatKeys, TextKeysWithAndWithoutTheCounterTable) {
  Value d = headers('C', {5, 41});
  EXPECT_EQ(UJKULCS(d).stringOr("?"), "        42");
  // The counter's number comes back as text of 10, right-aligned.
  table::createTable(root_ + "/ALLOMANY.DBF", {{"ALLNEV", 'C', 8, 0}, {"ALLSORSZ", 'N', 10, 0}, {"ALLEV", 'N', 4, 0}});
  rt::publics::set("allomany", makeDescriptor(TableHead{"ALLOMANY", "Counters", false, {}}, Value::array(), {},
                                              {ix("ALL_NEV", "ALLNEV"), ix("ALL_NEVS", "ALLNEV+STR(ALLEV,4)")}));
  rt::publics::set("lKulcsDbf", Value(true));
  const Value first = UJKULCS(d, true);
  ASSERT_TRUE(first.isString());
  EXPECT_EQ(first.asString().size(), 10u);
  const Value second = UJKULCS(d, true);
  ASSERT_TRUE(second.isString());
  EXPECT_EQ(rt::parseNumber(second.asString()), rt::parseNumber(first.asString()) + 1);
  EXPECT_EQ(UJKULCS(d).stringOr("?"), rt::str(rt::parseNumber(second.asString()) + 1, 10));
}

TEST_F(FincatKeys, TwoStationsReservingNeverShareAKey) {
  Value d = headers('N', {1});
  table::workAreas().closeAll();
  const int each = 25;
  auto reserveMany = [d] {
    if (!DBSELECT(d, Value(false), Value(1))) return 2;
    for (int i = 0; i < each; ++i)
      if (UJKULCS(d, true).numberOr(0) <= 1) return 1;
    return 0;
  };
  const pid_t kid = vab::testing::elsewhere(reserveMany);
  EXPECT_EQ(reserveMany(), 0);
  EXPECT_EQ(vab::testing::reap(kid), 0);
  const std::vector<double> all = keys();
  ASSERT_EQ(all.size(), static_cast<size_t>(1 + 2 * each));
  EXPECT_EQ(std::set<double>(all.begin(), all.end()).size(), all.size());
  EXPECT_EQ(*std::max_element(all.begin(), all.end()), 1 + 2 * each);
}

TEST_F(FincatKeys, LineKeyAndTheLineIndexBuiltFromIt) {
  EXPECT_EQ(PTIND(703), "         703");
  EXPECT_EQ(PTIND(123456789012), "123456789012");
  // Compiled in restricted mode, as every index key is.
  EXPECT_EQ(rt::macroEval("PtInd(7*100+3)", rt::MacroMode::Restricted).stringOr(""), "         703");
  table::createTable(root_ + "/PTARTET.DBF", {{"PTTSOR", 'N', 10, 0}, {"PTTTETEL", 'N', 2, 0}, {"PTTSZOVEG", 'C', 10, 0}});
  const Value d = makeDescriptor(TableHead{"PTARTET", "Items", false, {}}, Value::array(), {},
                                 {ix("PTT_S", "PTTSOR"), ix("PTT_SZ", "PtInd(PTTSOR*100+PTTTETEL)")});
  ASSERT_TRUE(DBSELECT(d, Value(false), Value(2)));
  table::WorkArea* wa = table::workAreas().currentArea();
  for (auto [sor, tetel] : {std::pair{12, 2}, {7, 3}, {7, 1}}) {
    ASSERT_TRUE(wa->append());
    wa->fieldPut(1, Value(sor));
    wa->fieldPut(2, Value(tetel));
    wa->fieldPut(3, Value("L" + std::to_string(sor * 100 + tetel)));
    wa->commit();
  }
  wa->unlockAll();
  ASSERT_TRUE(wa->seek(Value(PTIND(703))));
  EXPECT_EQ(rt::rtrim(wa->fieldGet(3).stringOr("")), "L703");
  std::vector<std::string> walk;
  for (wa->goTop(); !wa->eof(); wa->skip()) walk.push_back(std::string(rt::rtrim(wa->fieldGet(3).stringOr(""))));
  EXPECT_EQ(walk, (std::vector<std::string>{"L701", "L703", "L1202"}));
}

TEST_F(FincatKeys, SelectionWorkTablesAreDeletedBySide) {
  for (const char* v : {"cIds", "cIdsJ", "cIdb", "cIdbJ"}) rt::publics::set(v, Value(""));
  for (const char* v : {"nWorks", "nWorksJ", "nWorkb", "nWorkbJ"}) rt::publics::set(v, Value(0));
  // Two work tables of the sales selection, made as the selection makes them; none of the
  // incoming side.
  auto work = [](const char* id, const char* area) {
    Value name(std::string("SEL"));
    const Value a = WORKGENA(name, Value::array({Value(1), Value(2)}));
    rt::publics::set(id, name);
    rt::publics::set(area, a);
    return name.stringOr("");
  };
  const std::string dir = RDRIVE().empty() ? root_ + "/" : RDRIVE();
  const std::string one = dir + "WD" + work("cIds", "nWorks") + ".DBF";
  const std::string two = dir + "WD" + work("cIdsJ", "nWorksJ") + ".DBF";
  ASSERT_TRUE(std::filesystem::exists(one)) << one;
  ASSERT_TRUE(std::filesystem::exists(two)) << two;
  SELWDEL("B");
  EXPECT_TRUE(std::filesystem::exists(one));
  SELWDEL("X");
  EXPECT_TRUE(std::filesystem::exists(one));
  rt::callFunction("SELWDEL", {Value("M")});
  EXPECT_FALSE(std::filesystem::exists(one));
  EXPECT_FALSE(std::filesystem::exists(two));
  // The names stay: a second call tries again and finds nothing.
  EXPECT_FALSE(rt::publics::get("cIds").stringOr("").empty());
  rt::callFunction("SELWDEL", {Value("K")});
}

}  // namespace
}  // namespace vab::finance
