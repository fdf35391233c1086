// The document write unit on both back ends, tables in files and on a database server: a
// station killed before each write of a save, two stations saving side by side, and a save that
// stores nothing. Afterwards every document is whole (its lines, its stock postings, its total)
// or absent, no number is held twice or skipped, and the counter stands on the last number held.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "database_server.h"
#include "db/data_dir_fixture.h"
#include "docstore/write_unit.h"
#include "killed_child.h"
#include "station_process.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/table/server.h"
#include "platform/table/table.h"

namespace vab::testing {
namespace {

using rt::Value;

constexpr const char* kKind = "WUPROBA";
const char* const kArticles[] = {"A-1", "B-2", "C-3"};

// What a step of the test's kind is to do wrong, set in the process that saves.
enum class Fault { None, RefuseCheck, FailFinish, ThrowInStep };
Fault gFault = Fault::None;

class WriteUnitTest : public DataDirTest, public ::testing::WithParamInterface<bool> {
 protected:
  WriteUnitTest() : DataDirTest("wunit", "I", [](int) {}) {}

  bool onServer() const { return GetParam(); }

  void SetUp() override {
    DataDirTest::SetUp();
    table::setDefaultEngine(table::Engine::DbfNtx);
    gFault = Fault::None;
    if (onServer()) {
      db_ = std::make_unique<TestDatabase>();
      ASSERT_TRUE(db_->ok()) << db_->error();
      setServerDatabase(db_->location());
    }
    rt::publics::set("lKulcsDbf", Value(true));
    table("ALLOMANY", "allomany", {{"NEV", 'C', 8, 0}, {"SZAM", 'N', 8, 0}, {"EV", 'N', 4, 0}, {"MEGJ", 'C', 5, 0}},
          {"NEV", "NEV+STR(EV,4)"});
    table("WFEJ", "wfej", {{"SZAM", 'C', 10, 0}, {"DATUM", 'D', 8, 0}, {"OSSZEG", 'N', 12, 2}}, {"SZAM"});
    table("WTET", "wtet", {{"SZAM", 'C', 10, 0}, {"SOR", 'N', 3, 0}, {"CIKK", 'C', 10, 0}, {"MENNY", 'N', 10, 2}}, {"SZAM"});
    const Value stock = table("WKESZ", "wkesz", {{"CIKK", 'C', 10, 0}, {"KESZLET", 'N', 12, 2}}, {"CIKK"});
    ASSERT_TRUE(DBSELECT(stock, Value(false), Value(1)));
    table::WorkArea& w = *table::workAreas().currentArea();
    if (onServer()) {
      EXPECT_TRUE(table::server::isServerPath(w.file().path()));
    }
    for (const char* a : kArticles) {
      ASSERT_TRUE(w.append());
      w.fieldPut(1, Value(a));
      w.fieldPut(2, Value::number(100, 2));
      w.unlockAll();
    }
    table::workAreas().closeAll();
    registerSteps();
  }

  void TearDown() override {
    DataDirTest::TearDown();  // the task's sessions end with it
    setServerDatabase(std::nullopt);
    db_.reset();
  }

  Value table(const std::string& file, const std::string& var, const std::vector<table::FieldDef>& fields,
              const std::vector<std::string>& keys) {
    return describedTable(file, var, fields, keys);
  }

  // Adds `delta` to a numeric field of the record found by `key` in the table of `var`, under
  // the record's lock.
  static bool addTo(const char* var, const Value& key, int field, double delta) {
    const Value d = rt::publics::get(var);
    if (!DBSELECT(d, Value(false), Value(1))) return false;
    table::WorkArea& w = *table::workAreas().currentArea();
    if (!w.seek(key, false) || !DB_IO(d, DBIO_RLOCK)) return false;
    w.fieldPut(field, Value::number(w.fieldGet(field).numberOr(0) + delta, 2));
    DB_IO(d, DBIO_COMMIT);
    DB_IO(d, DBIO_UNLOCK);
    return true;
  }

  // The test's kind: each line takes its quantity off its article's stock, the finishing step
  // writes the total of the lines into the header.
  static void registerSteps() {
    docstore::registerWriteUnitHeaderCheck(kKind, [](const docstore::WriteUnit&) { return gFault != Fault::RefuseCheck; });
    docstore::registerWriteUnitLineStep(kKind, [](const docstore::WriteUnit& u, int i) {
      const auto& line = u.lines.asArray()->items[static_cast<size_t>(i - 1)].asArray()->items;
      if (gFault == Fault::ThrowInStep && i == 2) throw std::runtime_error("the step gave up");
      addTo("wkesz", line[2], 2, -line[3].asNumber());
    });
    // A line whose step a kill may have cut short: its article's stock made again from the
    // stored lines.
    docstore::registerWriteUnitLineRepair(kKind, [](const docstore::WriteUnit& u, int i) {
      const Value article = u.lines.asArray()->items[static_cast<size_t>(i - 1)].asArray()->items[2];
      double taken = 0;
      if (!DBSELECT(rt::publics::get("wtet"), Value(false), Value(1))) return;
      table::WorkArea& l = *table::workAreas().currentArea();
      for (l.goTop(); !l.eof(); l.skip(1))
        if (rt::rtrim(l.fieldGet(3).stringOr("")) == article.asString()) taken += l.fieldGet(4).numberOr(0);
      const Value d = rt::publics::get("wkesz");
      if (!DBSELECT(d, Value(false), Value(1))) return;
      table::WorkArea& w = *table::workAreas().currentArea();
      if (!w.seek(article, false) || !DB_IO(d, DBIO_RLOCK)) return;
      w.fieldPut(2, Value::number(100 - taken, 2));
      DB_IO(d, DBIO_COMMIT);
      DB_IO(d, DBIO_UNLOCK);
    });
    docstore::registerWriteUnitFinish(kKind, [](const docstore::WriteUnit& u) {
      if (gFault == Fault::FailFinish) return false;
      double total = 0;
      for (const Value& l : u.lines.asArray()->items) total += l.asArray()->items[3].asNumber();
      const Value d = rt::publics::get("wfej");
      if (!DBSELECT(d, Value(false), Value(1))) return false;
      table::WorkArea& w = *table::workAreas().currentArea();
      w.goTo(u.headerRecord);
      if (!DB_IO(d, DBIO_RLOCK)) return false;
      w.fieldPut(3, Value::number(total, 2));
      DB_IO(d, DBIO_COMMIT);
      DB_IO(d, DBIO_UNLOCK);
      return true;
    });
  }

  // A document of three lines, one of each article, its number drawn by the unit.
  static docstore::WriteUnit document(double qty) {
    docstore::WriteUnit u;
    u.kind = kKind;
    u.headerTable = "wfej";
    u.lineTable = "wtet";
    u.numberDate = Value(rt::Date::fromYmd(2024, 5, 15));
    u.header = Value::array({Value(), u.numberDate});
    std::vector<Value> lines;
    for (const char* a : kArticles) lines.push_back(Value::array({Value(), Value(), Value(a), Value::number(qty, 2)}));
    u.lines = Value::array(std::move(lines));
    return u;
  }

  static std::string numberOf(int counter) { return "2024" + std::string("0") + rt::strZero(counter, 5); }

  // What the tables hold, checked whole: every header with its three lines and its total, the
  // numbers held once each from the first on, the stock what the lines took, the counter on the
  // last number. The number of documents.
  int stored() {
    table::workAreas().closeAll();
    bool& hide = rt::currentTask().settings.deleted;
    const bool was = hide;
    hide = false;
    std::map<std::string, double> total;
    std::vector<std::string> numbers;
    EXPECT_TRUE(DBSELECT(rt::publics::get("wfej"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    // A record whose append a kill cut short on files stays blank and deleted: part of no
    // document. Any other record counts, deleted or not.
    for (w->goTop(); !w->eof(); w->skip(1)) {
      const std::string n(rt::rtrim(w->fieldGet(1).stringOr("")));
      if (n.empty() && w->deleted()) continue;
      EXPECT_FALSE(w->deleted()) << n;
      numbers.push_back(n);
      total[n] = w->fieldGet(3).numberOr(0);
    }
    std::map<std::string, std::vector<int>> lines;
    std::map<std::string, double> taken;
    EXPECT_TRUE(DBSELECT(rt::publics::get("wtet"), Value(false), Value(1)));
    w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1)) {
      const std::string n(rt::rtrim(w->fieldGet(1).stringOr("")));
      if (n.empty() && w->deleted()) continue;
      EXPECT_FALSE(w->deleted()) << n;
      lines[n].push_back(static_cast<int>(w->fieldGet(2).numberOr(0)));
      const double q = w->fieldGet(4).numberOr(0);
      taken[std::string(rt::rtrim(w->fieldGet(3).stringOr("")))] += q;
      total[n] -= q;
    }
    hide = was;
    // Every number once, from the first on without a gap; each with its lines and its total.
    std::sort(numbers.begin(), numbers.end());
    for (size_t k = 0; k < numbers.size(); ++k) EXPECT_EQ(numbers[k], numberOf(static_cast<int>(k + 1)));
    EXPECT_EQ(lines.size(), numbers.size()) << "lines without their header, or a header without lines";
    for (const auto& [n, sor] : lines) EXPECT_EQ(sor, (std::vector<int>{1, 2, 3})) << n;
    for (const auto& [n, rest] : total) EXPECT_NEAR(rest, 0, 0.001) << n << ": its total is not its lines'";
    EXPECT_TRUE(DBSELECT(rt::publics::get("wkesz"), Value(false), Value(1)));
    w = table::workAreas().currentArea();
    for (const char* a : kArticles) {
      EXPECT_TRUE(w->seek(Value(a), false)) << a;
      EXPECT_NEAR(w->fieldGet(2).numberOr(0), 100 - taken[a], 0.001) << a;
    }
    EXPECT_TRUE(DBSELECT(rt::publics::get("allomany"), Value(false), Value(1)));
    w = table::workAreas().currentArea();
    double counter = 0;
    for (w->goTop(); !w->eof(); w->skip(1)) counter += w->fieldGet(2).numberOr(0);
    EXPECT_EQ(counter, static_cast<double>(numbers.size())) << "the counter is not on the last number held";
    EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
    table::workAreas().closeAll();
    return static_cast<int>(numbers.size());
  }

  std::unique_ptr<TestDatabase> db_;
};

// A station killed before each write of its save, then the next start of another station and a
// save of its own: the document is there whole or not at all, the next one numbered on from
// there. On the server nothing is ever left for the next start.
TEST_P(WriteUnitTest, KilledBeforeEachWriteTheDocumentIsWholeOrAbsent) {
  int documents = 0, finished = 0, killAt = 1, wereStored = 0;
  for (;; ++killAt) {
    SCOPED_TRACE("killed before write " + std::to_string(killAt));
    const int writes = runKilledChild(killAt, [] {
      docstore::WriteUnit u = document(1.5);
      return docstore::writeUnitWrite(u) == docstore::WriteOutcome::Written && u.number.stringOr("").size() == 10;
    });
    finished += docstore::writeUnitsFinish();
    const int now = stored();
    ASSERT_TRUE(now == documents || now == documents + 1) << now << " documents after " << documents;
    wereStored += now > documents;
    documents = now;
    // Another station saves on: the next number.
    docstore::WriteUnit u = document(0.5);
    ASSERT_EQ(docstore::writeUnitWrite(u), docstore::WriteOutcome::Written);
    EXPECT_EQ(u.number.stringOr(""), numberOf(documents + 1));
    documents = stored();
    if (writes >= 0) break;  // the run was not killed: every write was swept
    if (killAt > 300) break;
  }
  EXPECT_GT(killAt, 10);
  EXPECT_LE(killAt, 300) << "the sweep reached no run that was not killed";
  if (onServer()) {
    EXPECT_EQ(finished, 0);  // no journal there: nothing is finished at the next start
    EXPECT_EQ(wereStored, 1) << "a killed run stored its document";
  } else {
    EXPECT_GT(finished, 0);
  }
}

// Two stations saving at once, each its documents one after the other: every document whole,
// every number once.
TEST_P(WriteUnitTest, TwoStationsSavingAtOnceNeverShareANumber) {
  constexpr int kSaves = 6;
  table::workAreas().closeAll();
  for (const int code : testing::atOnce(2, [&](int) {
         for (int i = 0; i < kSaves; ++i) {
           docstore::WriteUnit u = document(1);
           if (docstore::writeUnitWrite(u) != docstore::WriteOutcome::Written) return 2;
         }
         table::workAreas().closeAll();
         return 0;
       }))
    EXPECT_EQ(code, 0);
  EXPECT_EQ(stored(), 2 * kSaves);
}

// A save that stores nothing gives its number back: the next save draws it. On the server a
// failed write, a finishing step given up or a runtime error in a step is rolled back whole too.
TEST_P(WriteUnitTest, ASaveThatStoresNothingLeavesNothingAndTheNumberFree) {
  struct Case {
    const char* what;
    Fault fault;
    docstore::WriteOutcome want;
    bool raises;
    bool serverOnly;  // on files the journal keeps such a run for the next start
  } cases[] = {
      {"refused by its check", Fault::RefuseCheck, docstore::WriteOutcome::Refused, false, false},
      {"its finishing step given up", Fault::FailFinish, docstore::WriteOutcome::Undone, false, true},
      {"a runtime error in a line's step", Fault::ThrowInStep, docstore::WriteOutcome::Written, true, true},
  };
  docstore::WriteUnit first = document(2);
  ASSERT_EQ(docstore::writeUnitWrite(first), docstore::WriteOutcome::Written);
  int documents = 1;
  for (const Case& c : cases) {
    if (c.serverOnly && !onServer()) continue;
    SCOPED_TRACE(c.what);
    gFault = c.fault;
    docstore::WriteUnit u = document(3);
    if (c.raises) {
      EXPECT_ANY_THROW(docstore::writeUnitWrite(u));
    } else {
      EXPECT_EQ(docstore::writeUnitWrite(u), c.want);
    }
    gFault = Fault::None;
    EXPECT_EQ(stored(), documents);
    if (onServer()) {
      EXPECT_FALSE(table::server::inTransaction(db_->location()));
    }
    docstore::WriteUnit next = document(1);
    ASSERT_EQ(docstore::writeUnitWrite(next), docstore::WriteOutcome::Written);
    EXPECT_EQ(next.number.stringOr(""), numberOf(documents + 1));
    EXPECT_EQ(stored(), ++documents);
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, WriteUnitTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Server" : "Files"; });

}  // namespace
}  // namespace vab::testing
