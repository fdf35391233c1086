// A table held alone walks in index order through copies of the entries ahead (no lookup in the
// order per step). The same moves on a shared handle of an identical table, which asks the order
// at every step, land on the same records: across many index pages, both directions, descending
// orders, stale entries, keys changed in the middle of a walk, deleted records, scopes and seeks.
#include <functional>
#include <random>
#include <set>

#include "table_fixture.h"

using namespace vab;
using namespace vab::table;
using namespace vab::table::testing;
using rt::Value;

namespace {

struct WalkCase {
  const char* name;
  Engine engine;
  bool descending;
};

class ExclusiveWalk : public TableTest, public ::testing::WithParamInterface<WalkCase> {
 protected:
  static constexpr int kRecords = 1500;  // many leaf pages, several copies of entries per walk

  std::string bag(const std::string& table) const {
    return path(table + "K" + (GetParam().engine == Engine::FoxCdx ? ".CDX" : ".NTX"));
  }

  static std::string randomKey(std::mt19937& rng) {
    // Few letters: many equal keys, whose entries follow record order.
    std::string k(3, 'A');
    for (char& c : k) c = char('A' + rng() % 6);
    return k;
  }

  // W.DBF with its index on KOD, and V, a copy of both files.
  void makeTables() {
    const Engine e = GetParam().engine;
    createTable(path("W.DBF"), {{"KOD", 'C', 4, 0}, {"SEQ", 'N', 6, 0}}, e);
    std::mt19937 rng(7);
    {
      WorkArea& a = open("W", false, e);
      WorkArea::IndexCreate ic;
      ic.bagPath = bag("W");
      ic.tag = "KOD";
      ic.keyText = "KOD";
      ic.descending = GetParam().descending;
      a.createIndex(ic);
      for (int i = 1; i <= kRecords; ++i) add(a, {Value(randomKey(rng)), Value(i)});
      workAreas().close(a.number());
    }
    {
      // Changed without the index open: their entries no longer fit their records.
      WorkArea& a = open("W", false, e);
      for (uint32_t r = 3; r <= kRecords; r += 37) {
        a.goTo(r);
        a.fieldPut("KOD", Value(randomKey(rng)));
      }
      workAreas().close(a.number());
    }
    std::filesystem::copy_file(path("W.DBF"), path("V.DBF"));
    std::filesystem::copy_file(bag("W"), bag("V"));
  }

  WorkArea& openWithIndex(const std::string& table, bool shared) {
    WorkArea& a = open(table, shared, GetParam().engine);
    a.addIndexFile(bag(table));
    a.setOrder(1);
    return a;
  }
};

TEST_P(ExclusiveWalk, LandsWhereTheSharedWalkLands) {
  makeTables();
  rt::currentTask().settings.deleted = true;
  WorkArea& alone = openWithIndex("W", false);
  WorkArea& shared = openWithIndex("V", true);
  ASSERT_FALSE(alone.shared());
  ASSERT_TRUE(shared.shared());

  std::mt19937 rng(11);
  std::vector<std::string> log;  // the moves so far, for the failure message
  auto both = [&](const std::string& what, const std::function<void(WorkArea&)>& move) {
    log.push_back(what);
    move(alone);
    move(shared);
    ASSERT_EQ(alone.recNo(), shared.recNo()) << "after " << log.size() << " moves, last " << what;
    ASSERT_EQ(alone.eof(), shared.eof()) << what;
    ASSERT_EQ(alone.bof(), shared.bof()) << what;
  };
  both("top", [](WorkArea& a) { a.goTop(); });
  std::set<uint32_t> landed;
  // Legs of single steps one way, long enough to go through several copies of entries, with
  // changes of keys and deletions among them; between legs, seeks, scopes and jumps.
  for (int leg = 0; leg < 80 && !HasFatalFailure(); ++leg) {
    const int64_t dir = rng() % 4 == 0 ? -1 : 1;
    const unsigned steps = rng() % 500;
    for (unsigned i = 0; i < steps && !HasFatalFailure(); ++i) {
      both("skip " + std::to_string(dir), [dir](WorkArea& a) { a.skip(dir); });
      if (!alone.eof()) landed.insert(alone.recNo());
      const unsigned op = rng() % 100;
      if (op == 0) {
        // The current record's key changes: its entry moves (the walk goes on from its new place).
        const std::string k = randomKey(rng);
        both("key " + k, [&](WorkArea& a) {
          if (a.eof()) return;
          // A table held alone is written without a lock (a lock reads the record again).
          if (a.shared()) {
            ASSERT_TRUE(a.rlock());
          }
          a.fieldPut("KOD", Value(k));
          a.unlockAll();
        });
      } else if (op == 1) {
        both("delete", [](WorkArea& a) {
          if (a.eof()) return;
          if (a.shared()) {
            ASSERT_TRUE(a.rlock());
          }
          a.deleteRecord();
          a.unlockAll();
        });
      }
    }
    switch (rng() % 4) {
      case 0: {
        const int64_t n = int64_t(rng() % 9) - 4;
        both("skip " + std::to_string(n), [n](WorkArea& a) { a.skip(n); });
        break;
      }
      case 1: {
        const std::string k = randomKey(rng).substr(0, 2);
        both("seek " + k, [&](WorkArea& a) { a.seek(Value(k), true); });
        break;
      }
      case 2: {
        // A scope from one letter to another (or none).
        const bool clear = rng() % 2 == 0;
        std::string lo(1, char('A' + rng() % 3)), hi(1, char('C' + rng() % 4));
        if (GetParam().descending) std::swap(lo, hi);
        both(clear ? "no scope" : "scope " + lo + hi, [&](WorkArea& a) {
          a.setScope(0, clear ? Value() : Value(lo));
          a.setScope(1, clear ? Value() : Value(hi));
          a.goTop();
        });
        break;
      }
      default: {
        const bool top = rng() % 2 == 0;
        both(top ? "top" : "bottom", [top](WorkArea& a) { top ? a.goTop() : a.goBottom(); });
      }
    }
  }
  // The moves went far through the order, not just around one page.
  EXPECT_GT(landed.size(), size_t(kRecords) / 2);
}

INSTANTIATE_TEST_SUITE_P(Orders, ExclusiveWalk,
                         ::testing::Values(WalkCase{"DBFNTX", Engine::DbfNtx, false},
                                           WalkCase{"DBFNTX_descending", Engine::DbfNtx, true},
                                           WalkCase{"FOXCDX", Engine::FoxCdx, false},
                                           WalkCase{"FOXCDX_descending", Engine::FoxCdx, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
