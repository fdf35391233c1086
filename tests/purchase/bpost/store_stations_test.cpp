// The store beside other workstations: a record held elsewhere and given up changes nothing; a
// station killed before any write of a save or a delete leaves the supply whole or absent once
// the next start has finished it, posted once; two stations saving at once draw two numbers.
#include <cstdio>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "app/start/startup.h"
#include "bpost_fixture.h"
#include "other_workstation.h"
#include "platform/table/dbf.h"
#include "purchase/supplies/posting.h"
#include "platform/table/index.h"
#include "killed_child.h"
#include "station_process.h"
#include "stock/maintenance/stock_rebuild.h"

namespace vab::testing {
namespace {

namespace fs = std::filesystem;

class Stations : public BpostTest {
 protected:
  // What the save of A1 4 and A2 8 against order 500 leaves, or nothing of it.
  struct Snapshot {
    int headers, items;
    double a1, a2, d1, d2;
    std::string counter;
    double a1Price;
    bool operator==(const Snapshot&) const = default;
  };
  Snapshot snap(const Value& number) {
    return {count("bszfej", number), count("bsztet", number), stock("A1"), stock("A2"), delivered(1), delivered(2), counterText(),
            field("agtor", 1, "AUBESZAR")};
  }
  void pristine() {
    table::workAreas().closeAll();
    keep_ = dir_ / "PRISTINE";
    fs::remove_all(keep_);
    fs::create_directories(keep_);
    for (const auto& e : fs::directory_iterator(data_))
      if (e.is_regular_file()) fs::copy_file(e.path(), keep_ / e.path().filename());
  }
  void restore() {
    table::workAreas().closeAll();
    for (const auto& e : fs::directory_iterator(data_))
      if (e.is_regular_file()) fs::remove(e.path());
    for (const auto& e : fs::directory_iterator(keep_)) fs::copy_file(e.path(), data_ / e.path().filename());
  }
  fs::path keep_;
};

TEST_F(Stations, ARecordHeldElsewhereAndGivenUpChangesNothing) {
  struct Case {
    const char* table;
    const char* file;
    uint32_t record;
  };
  for (const Case& c : std::vector<Case>{{"agtor", "AGTOR.DBF", 2}, {"srendtet", "SRENDTET.DBF", 1}, {"raktar", "RAKTAR.DBF", 1}}) {
    SCOPED_TRACE(c.table);
    orderRows({{"A1", 10}, {"A2", 8}}, {1, 2});
    sup::NewSupply s = supply({{"A1", 4, 1000}, {"A2", 8, 20}});
    table::workAreas().closeAll();
    const Snapshot before = snap(Value());
    OtherWorkstation other(data_ / c.file, OtherWorkstation::Holds::Record, c.record);
    ASSERT_TRUE(other.took());
    Value number;
    EXPECT_EQ(sup::storeSupply(s, number), sup::SupplyOutcome::Abandoned);
    other.release();
    EXPECT_EQ(live("bszfej"), 0);
    EXPECT_EQ(live("bsztet"), 0);
    EXPECT_EQ(snap(Value()), before);
    EXPECT_TRUE(journals().empty());
    // The rows are as they were: the entry saves again and fulfils them.
    EXPECT_EQ(sup::openOfRow(sup::supplyEntryState(), 1), 10);
  }
}

TEST_F(Stations, ADeleteGivenUpLeavesTheSupplyWhole) {
  orderRows({{"A1", 10}, {"A2", 8}}, {1, 2});
  sup::NewSupply s = supply({{"A1", 4, 1000}, {"A2", 8, 20}});
  Value number;
  ASSERT_EQ(sup::storeSupply(s, number), sup::SupplyOutcome::Written);
  const Snapshot whole = snap(number);
  for (const char* file : {"BSZTET.DBF", "SRENDTET.DBF"}) {
    SCOPED_TRACE(file);
    table::workAreas().closeAll();
    OtherWorkstation other(data_ / file, OtherWorkstation::Holds::Record, 2);
    ASSERT_TRUE(other.took());
    EXPECT_EQ(sup::deleteSupply(number), sup::SupplyOutcome::Abandoned);
    other.release();
    EXPECT_EQ(snap(number), whole);
    EXPECT_TRUE(journals().empty());
  }
}

TEST_F(Stations, KilledBeforeEachWriteOfASaveTheSupplyIsWholeOrAbsent) {
  orderRows({{"A1", 10}, {"A2", 8}}, {1, 2});
  pristine();
  const Snapshot absent = snap(Value());
  sup::NewSupply s = supply({{"A1", 4, 1000}, {"A2", 8, 20}});
  const auto save = [&] {
    Value number;
    return sup::storeSupply(s, number) == sup::SupplyOutcome::Written;
  };
  const int writes = runKilledChild(0, save);
  ASSERT_GT(writes, 5);
  table::workAreas().closeAll();
  Value number = Value::number(rt::parseNumber(absent.counter));
  const Snapshot whole = snap(number);
  ASSERT_EQ(whole.items, 2);
  ASSERT_EQ(whole.a1, 9);
  for (int n = 1; n <= writes; ++n) {
    SCOPED_TRACE("killed before write " + std::to_string(n) + " of " + std::to_string(writes));
    restore();
    ASSERT_EQ(runKilledChild(n, save), -1);
    sup::finishBrokenSupplies();
    table::workAreas().closeAll();
    EXPECT_TRUE(journals().empty());
    const Snapshot now = snap(number);
    EXPECT_TRUE(now == whole || now == absent) << now.headers << " " << now.items << " " << now.a1 << " " << now.a2 << " " << now.d1 << " "
                                               << now.d2 << " " << now.counter;
    if (n % 4 == 1 || n == writes) {
      table::workAreas().closeAll();
      stock::KESZLREG(false);
      EXPECT_EQ(stock("A1"), now.a1);
      EXPECT_EQ(stock("A2"), now.a2);
    }
  }
}

TEST_F(Stations, KilledBeforeEachWriteOfADeleteTheSupplyIsWholeOrAbsent) {
  orderRows({{"A1", 10}, {"A2", 8}}, {1, 2});
  const Snapshot absent0 = snap(Value());
  sup::NewSupply s = supply({{"A1", 4, 1000}, {"A2", 8, 20}});
  Value number;
  ASSERT_EQ(sup::storeSupply(s, number), sup::SupplyOutcome::Written);
  const Snapshot whole = snap(number);
  pristine();
  const auto del = [&] { return sup::deleteSupply(number) == sup::SupplyOutcome::Written; };
  const int writes = runKilledChild(0, del);
  ASSERT_GT(writes, 3);
  table::workAreas().closeAll();
  Snapshot absent = snap(number);
  ASSERT_EQ(absent.items, 0);
  ASSERT_EQ(absent.a1, absent0.a1);
  ASSERT_EQ(absent.d1, 0);
  for (int n = 1; n <= writes; ++n) {
    SCOPED_TRACE("killed before write " + std::to_string(n) + " of " + std::to_string(writes));
    restore();
    ASSERT_EQ(runKilledChild(n, del), -1);
    sup::finishBrokenSupplies();
    table::workAreas().closeAll();
    EXPECT_TRUE(journals().empty());
    const Snapshot now = snap(number);
    EXPECT_TRUE(now == whole || now == absent) << now.headers << " " << now.items << " " << now.a1 << " " << now.a2 << " " << now.d1 << " "
                                               << now.d2;
    if (n % 4 == 1 || n == writes) {
      table::workAreas().closeAll();
      stock::KESZLREG(false);
      EXPECT_EQ(stock("A1"), now.a1);
      EXPECT_EQ(stock("A2"), now.a2);
    }
  }
}

// The program's start finishes what a killed save or delete left behind: its journal is gone
// afterwards and the supply is whole or absent, never half.
TEST_F(Stations, TheProgramsStartFinishesAKilledSaveAndDelete) {
  orderRows({{"A1", 10}, {"A2", 8}}, {1, 2});
  pristine();
  const Snapshot absent = snap(Value());
  sup::NewSupply s = supply({{"A1", 4, 1000}, {"A2", 8, 20}});
  const std::function<bool()> save = [&] {
    Value number;
    return sup::storeSupply(s, number) == sup::SupplyOutcome::Written;
  };
  const int saveWrites = runKilledChild(0, save);
  ASSERT_GT(saveWrites, 5);
  table::workAreas().closeAll();
  const Value number = Value::number(rt::parseNumber(absent.counter));
  const Snapshot whole = snap(number);
  ASSERT_EQ(whole.items, 2);
  const std::function<bool()> del = [&] { return sup::deleteSupply(number) == sup::SupplyOutcome::Written; };
  const auto killedThenStarted = [&](const std::function<bool()>& body, int kill, const Snapshot& before, const Snapshot& after) {
    SCOPED_TRACE("killed before write " + std::to_string(kill));
    restore();
    ASSERT_EQ(runKilledChild(kill, body), -1);
    table::workAreas().closeAll();
    ASSERT_FALSE(journals().empty()) << "the killed run leaves its journal";
    finishStoppedDocuments();
    table::workAreas().closeAll();
    EXPECT_TRUE(journals().empty());
    const Snapshot now = snap(number);
    EXPECT_TRUE(now == before || now == after) << now.headers << " " << now.items << " " << now.a1 << " " << now.a2 << " " << now.d1 << " "
                                               << now.d2 << " " << now.counter;
  };
  for (int kill : {saveWrites / 3, saveWrites * 2 / 3}) killedThenStarted(save, kill, absent, whole);

  restore();
  ASSERT_GT(runKilledChild(0, save), 0);
  table::workAreas().closeAll();
  ASSERT_TRUE(snap(number) == whole);
  pristine();
  const int deleteWrites = runKilledChild(0, del);
  ASSERT_GT(deleteWrites, 3);
  table::workAreas().closeAll();
  const Snapshot deleted = snap(number);
  ASSERT_EQ(deleted.items, 0);
  for (int kill : {deleteWrites / 3, deleteWrites * 2 / 3}) killedThenStarted(del, kill, whole, deleted);
}

TEST_F(Stations, TwoStationsSavingAtOnceDrawTwoNumbersAndBothPost) {
  answer = "I";  // a lock wait is waited out
  // The indexes stand before the stations start: building a missing one takes its table to itself.
  for (const char* t : {"bszfej", "bsztet", "agtor", "raktar", "srendtet"})
    if (TableDesc::isDescriptor(rt::publics::get(t))) {
      EXPECT_TRUE(DBSELECT(rt::publics::get(t), Value(false), Value(1))) << t;
    }
  table::workAreas().closeAll();
  const fs::path go = dir_ / "GO";
  const auto station = [&](const char* article) {
    return elsewhere([&, article] {
      waitFor(go);
      sup::NewSupply s = supply({{article, 3, 100}, {"A1", 1, 100}});
      Value number;
      if (const sup::SupplyOutcome o = sup::storeSupply(s, number); o != sup::SupplyOutcome::Written) {
        // A failed save names what it was told, so that a failure shows why.
        std::fprintf(stderr, "station %s: outcome %d, last box: %s\n", article, static_cast<int>(o), boxes.empty() ? "-" : boxes.back().c_str());
        return 1;
      }
      touch(dir_ / ("N" + std::string(article)), rt::fixedText(number.numberOr(0), 0));
      return 0;
    });
  };
  const pid_t one = station("A1"), two = station("A2");
  touch(go);
  EXPECT_EQ(reap(one), 0);
  EXPECT_EQ(reap(two), 0);
  const std::string n1 = readText(dir_ / "NA1"), n2 = readText(dir_ / "NA2");
  EXPECT_NE(n1, n2);
  EXPECT_EQ(count("bszfej", Value::number(rt::parseNumber(n1))), 1);
  EXPECT_EQ(count("bszfej", Value::number(rt::parseNumber(n2))), 1);
  EXPECT_EQ(stock("A1"), 5 + 3 + 1 + 1);
  EXPECT_EQ(stock("A2"), 3);
}

// Another engine reads what the store wrote: python3-dbf opens the supply tables and finds the
// items with their memo.
TEST_F(Stations, AnotherReaderReadsTheTables) {
  if (std::system("/usr/bin/python3 -c 'import dbf' 2>/dev/null") != 0) GTEST_SKIP() << "python3-dbf is not installed";
  orderRows({{"A1", 10}, {"A2", 8}}, {1, 2});
  sup::NewSupply s = supply({{"A1", 4, 1000}, {"A2", 8, 20}});
  Value number;
  ASSERT_EQ(sup::storeSupply(s, number), sup::SupplyOutcome::Written);
  table::workAreas().closeAll();
  const fs::path script = dir_ / "read.py", out = dir_ / "out.txt";
  std::ofstream(script) << "import dbf, sys\n"
                           "d = sys.argv[1]\n"
                           "t = dbf.Table(d + '/BSZTET.DBF'); t.open()\n"
                           "for r in t:\n"
                           "  print(int(r[0]), r[2].strip(), float(r[3]), r[6].strip().replace('\\r\\n', ';'))\n"
                           "h = dbf.Table(d + '/BSZFEJ.DBF'); h.open()\n"
                           "for r in h: print(int(r[1]), r[3])\n";
  ASSERT_EQ(std::system(("/usr/bin/python3 " + script.string() + " " + data_.string() + " > " + out.string()).c_str()), 0);
  std::ifstream in(out);
  std::string all((std::istreambuf_iterator<char>(in)), {});
  const std::string n = rt::fixedText(number.numberOr(0), 0);
  EXPECT_EQ(all, n + " A1 4.0 500, 1:       4.000\n" + n + " A2 8.0 500, 2:       8.000\n" + n + " 2025-03-10\n");
}

}  // namespace
}  // namespace vab::testing
