// The table engine's behaviours that both back ends must share, run on files and on a database
// server: values of every field type, the deleted mark, locks between two sessions, exclusive
// opens; and what only the server has: windows of records instead of a query a record,
// transactions that a killed station never leaves half done, sign-in settings.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <libpq-fe.h>

#include <fstream>
#include <thread>

#include "backend_fixture.h"
#include "platform/rt/error.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"

using namespace vab;
using namespace vab::table;
using namespace vab::table::testing;
using rt::Value;

namespace {

class Backends : public BackendTest {
 protected:
  // Opens `file` in the current task, shared, with the test's engine.
  WorkArea& openHere(const std::string& file, bool shared = true) { return open(file, shared, engine()); }

  // Runs `body` in a task of its own (a second station's session).
  template <class F>
  static void inOtherTask(F&& body) {
    rt::Task task("other");
    rt::TaskScope scope(task);
    body();
    workAreas().closeAll();
  }

  int useIn(const std::string& file, bool shared) {
    OpenSpec s;
    s.file = path(file);
    s.shared = shared;
    s.engine = engine();
    return workAreas().use(s);
  }
};

TEST_P(Backends, FieldsOfEveryTypeComeBackAsWritten) {
  createTable(path("VAL"), {{"NEV", 'C', 12, 0}, {"MENNY", 'N', 12, 3}, {"DB", 'N', 5, 0}, {"DATUM", 'D', 8, 0},
                            {"KESZ", 'L', 1, 0}, {"MEGJ", 'M', 10, 0}},
              engine());
  const std::string memo = std::string(3000, 'x') + " Árvíztűrő tükörfúrógép\r\nőŐűŰ";
  struct Row {
    const char* nev;
    double menny;
    int db;
    rt::Date datum;
    bool kesz;
    std::string megj;
  } rows[] = {{"Árvíztűrő tükörfúrógép", -1234.567, 0, rt::Date::fromYmd(2026, 2, 28), true, memo},
              {"", 0.001, 99999, rt::Date(), false, ""},
              {"  két szó", 0.0, -9999, rt::Date::fromYmd(2000, 2, 29), false, "egy"}};
  {
    WorkArea& a = openHere("VAL");
    for (const Row& r : rows) {
      ASSERT_TRUE(a.append());
      a.fieldPut("NEV", Value(r.nev));
      a.fieldPut("MENNY", Value(r.menny, 3));
      a.fieldPut("DB", Value(r.db));
      a.fieldPut("DATUM", Value(r.datum));
      a.fieldPut("KESZ", Value(r.kesz));
      a.fieldPut("MEGJ", Value(r.megj));
      a.unlockAll();
    }
    // A value too wide for its field is refused and the record keeps what it had.
    a.goTo(2);
    ASSERT_TRUE(a.rlock());
    EXPECT_THROW(a.fieldPut("DB", Value(123456)), rt::RuntimeError);
    a.unlockAll();
    workAreas().closeAll();
  }
  // Read back by another session, from a fresh open.
  inOtherTask([&] {
    ASSERT_NE(useIn("VAL", true), 0);
    WorkArea& b = *workAreas().currentArea();
    ASSERT_EQ(b.lastRec(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(i + 1);
      b.goTo(i + 1);
      const Row& r = rows[i];
      const std::string nev = b.fieldGet("NEV").asString();
      EXPECT_EQ(rt::utf8Length(nev), 12u);  // a character field at its full width
      EXPECT_EQ(rtrim(nev), rtrim(std::string(rt::substr(r.nev, 1, 12))));
      EXPECT_DOUBLE_EQ(b.fieldGet("MENNY").asNumber(), r.menny);
      EXPECT_EQ(b.fieldGet("DB").asInt(), r.db);
      EXPECT_EQ(b.fieldGet("DATUM").asDate(), r.datum);
      EXPECT_EQ(b.fieldGet("KESZ").asLogical(), r.kesz);
      EXPECT_EQ(b.fieldGet("MEGJ").asString(), r.megj);
    }
  });
}

TEST_P(Backends, DeletedMarkHidesAndComesBack) {
  createTable(path("DEL"), {{"KOD", 'N', 3, 0}}, engine());
  WorkArea& a = openHere("DEL");
  for (int k = 1; k <= 4; ++k) add(a, {Value(k)}, k % 2 == 0);
  auto visible = [&] {
    std::vector<uint32_t> seen;
    for (a.goTop(); !a.eof(); a.skip()) seen.push_back(a.recNo());
    return seen;
  };
  rt::currentTask().settings.deleted = true;
  EXPECT_EQ(visible(), (std::vector<uint32_t>{1, 3}));
  a.goTo(2);
  EXPECT_TRUE(a.deleted());
  ASSERT_TRUE(a.rlock());
  a.recall();
  a.unlockAll();
  inOtherTask([&] {
    ASSERT_NE(useIn("DEL", true), 0);
    WorkArea& b = *workAreas().currentArea();
    b.goTo(2);
    EXPECT_FALSE(b.deleted());
    b.goTo(4);
    EXPECT_TRUE(b.deleted());
  });
  EXPECT_EQ(visible(), (std::vector<uint32_t>{1, 2, 3}));
  rt::currentTask().settings.deleted = false;
}

// Record, file and append locks between two sessions (two windows, or two stations), and between
// two work areas of one session, which exclude each other just the same.
TEST_P(Backends, LocksExcludeAnotherSessionAndAnotherArea) {
  createTable(path("LCK"), {{"KOD", 'N', 3, 0}}, engine());
  WorkArea& a = openHere("LCK");
  for (int k = 1; k <= 3; ++k) add(a, {Value(k)});
  WorkArea& same = open("LCK", true, engine(), "SAME");
  rt::Task otherTask("other");
  WorkArea* other = nullptr;
  {
    rt::TaskScope scope(otherTask);
    ASSERT_NE(useIn("LCK", true), 0);
    other = workAreas().currentArea();
  }
  auto there = [&](auto&& f) {
    rt::TaskScope scope(otherTask);
    return f(*other);
  };
  a.goTo(2);
  ASSERT_TRUE(a.rlock());
  EXPECT_FALSE(there([](WorkArea& o) { o.goTo(2); return o.rlock(); }));
  EXPECT_TRUE(there([](WorkArea& o) { o.goTo(3); return o.rlock(); }));
  same.goTo(2);
  EXPECT_FALSE(same.rlock());
  EXPECT_FALSE(same.flock());  // records of the table are locked by others
  EXPECT_FALSE(there([](WorkArea& o) { return o.flock(); }));
  a.unlockAll();
  there([](WorkArea& o) { o.unlockAll(); return true; });
  // A file lock keeps every record and every append of the others out, until it is let go.
  ASSERT_TRUE(a.flock());
  EXPECT_FALSE(there([](WorkArea& o) { o.goTo(1); return o.rlock(); }));
  EXPECT_FALSE(there([](WorkArea& o) { return o.append(); }));
  EXPECT_FALSE(same.rlock());
  EXPECT_TRUE(a.append());  // the holder appends under its own file lock
  a.fieldPut("KOD", Value(4));
  a.unlockAll();
  EXPECT_TRUE(there([](WorkArea& o) { return o.append(); }));
  EXPECT_EQ(there([](WorkArea& o) { return o.recNo(); }), 5u);
  // The header lock (numbering by the highest number) excludes the others too.
  EXPECT_TRUE(there([](WorkArea& o) { return o.lockHeader(); }));
  EXPECT_FALSE(a.file().lockHeader(3));
  there([](WorkArea& o) { o.unlockHeader(); o.unlockAll(); return true; });
  EXPECT_TRUE(a.file().lockHeader(3));
  a.file().unlockHeader();
  EXPECT_EQ(a.lastRec(), 5u);
  {
    rt::TaskScope scope(otherTask);
    workAreas().closeAll();
  }
}

TEST_P(Backends, ExclusiveOpenWaitsForEveryOtherOpen) {
  createTable(path("EXC"), {{"KOD", 'N', 3, 0}}, engine());
  WorkArea& a = openHere("EXC");
  add(a, {Value(1)});
  inOtherTask([&] {
    EXPECT_EQ(useIn("EXC", false), 0);
    EXPECT_TRUE(workAreas().neterr());
  });
  EXPECT_TRUE(tableHeld(path("EXC.DBF")));
  workAreas().closeAll();
  EXPECT_FALSE(tableHeld(path("EXC.DBF")));
  WorkArea& x = openHere("EXC", false);
  x.goTo(1);
  EXPECT_EQ(x.fieldGet("KOD").asInt(), 1);
  inOtherTask([&] { EXPECT_EQ(useIn("EXC", true), 0); });
  // A table that is open is not made anew under it.
  EXPECT_THROW(createTable(path("EXC"), {{"KOD", 'N', 3, 0}}, engine()), rt::RuntimeError);
}

INSTANTIATE_TEST_SUITE_P(Engines, Backends, allBackends(), backendName);

// -- the server alone ---------------------------------------------------------------------------
class ServerBackend : public Backends {
 protected:
  // An order of its own name on `key`.
  void addOrder(WorkArea& a, const std::string& bag, const std::string& key) {
    WorkArea::IndexCreate c;
    c.bagPath = path(bag);
    c.tag = bag;
    c.keyText = key;
    a.createIndex(c);
  }
  // A session of its own to the test's database, beside the engine's: a statement's first value
  // ("ok" for a command done, empty for a failure).
  struct Raw {
    PGconn* conn;
    explicit Raw(const std::string& location) : conn(PQconnectdb(location.c_str())) {}
    ~Raw() { PQfinish(conn); }
    bool ok() const { return PQstatus(conn) == CONNECTION_OK; }
    std::string operator()(const std::string& q) const {
      PGresult* r = PQexec(conn, q.c_str());
      const ExecStatusType st = PQresultStatus(r);
      const std::string v = st == PGRES_TUPLES_OK && PQntuples(r) ? PQgetvalue(r, 0, 0) : st == PGRES_COMMAND_OK ? "ok" : "";
      PQclear(r);
      return v;
    }
  };
};

// 3000 records walked in record order and in key order, with a filter and a scope: the records
// come a window at a time, a few dozen statements for the whole walk, and the walk meets every
// record it should.
TEST_P(ServerBackend, WalksBringRecordsAWindowAtATime) {
  createTable(path("BIG"), {{"KOD", 'N', 6, 0}, {"NEV", 'C', 10, 0}}, engine());
  WorkArea& a = open("BIG", false, engine());
  const int n = 3000;
  for (int i = 1; i <= n; ++i) {
    ASSERT_TRUE(a.append());
    a.fieldPut("KOD", Value((i * 7919) % n));
    a.fieldPut("NEV", Value(i % 3 == 0 ? "három" : "más"));
  }
  a.commit();
  workAreas().closeAll();
  WorkArea& b = openHere("BIG");
  uint64_t before = server::statementCount();
  int seen = 0;
  for (b.goTop(); !b.eof(); b.skip()) ++seen;
  EXPECT_EQ(seen, n);
  EXPECT_LT(server::statementCount() - before, 40u);

  addOrder(b, "BIGKOD", "KOD");
  b.setFilter(nullptr, "NEV = \"három\"");
  b.setScope(0, Value(100));
  b.setScope(1, Value(2099));
  before = server::statementCount();
  std::vector<int> keys;
  for (b.goTop(); !b.eof(); b.skip()) keys.push_back(static_cast<int>(b.fieldGet("KOD").asInt()));
  EXPECT_LT(server::statementCount() - before, 40u);
  std::vector<int> want;
  for (int i = 1; i <= n; ++i)
    if (i % 3 == 0 && (i * 7919) % n >= 100 && (i * 7919) % n <= 2099) want.push_back((i * 7919) % n);
  std::sort(want.begin(), want.end());
  EXPECT_EQ(keys, want);
  // And backwards from the bottom of the scope.
  std::vector<int> back;
  for (b.goBottom(); !b.bof(); b.skip(-1)) back.push_back(static_cast<int>(b.fieldGet("KOD").asInt()));
  std::reverse(back.begin(), back.end());
  EXPECT_EQ(back, want);
}

// The work of a transaction is seen by nobody until it commits, and a rollback leaves nothing:
// no record, no count, no key.
TEST_P(ServerBackend, TransactionIsWholeOrNothing) {
  createTable(path("DOC"), {{"SZAM", 'N', 6, 0}}, engine());
  WorkArea& a = openHere("DOC");
  addOrder(a, "DOCSZAM", "SZAM");
  add(a, {Value(1)});
  for (bool commit : {false, true}) {
    SCOPED_TRACE(commit ? "commit" : "rollback");
    server::beginTransaction(location_);
    for (int k = 2; k <= 4; ++k) add(a, {Value(k)});
    inOtherTask([&] {
      ASSERT_NE(useIn("DOC", true), 0);
      EXPECT_EQ(workAreas().currentArea()->lastRec(), 1u);  // not yet
    });
    if (commit) {
      server::commitTransaction(location_);
    } else {
      server::rollbackTransaction(location_);
    }
    EXPECT_EQ(a.lastRec(), commit ? 4u : 1u);
    EXPECT_EQ(a.seek(Value(3)), commit);
  }
}

// A station killed in the middle of a transaction (its document half stored) leaves nothing of
// it and no lock behind; one that gets to its commit leaves all of it.
TEST_P(ServerBackend, KilledStationLeavesNothingHalfDone) {
  createTable(path("SOR"), {{"SZAM", 'N', 6, 0}, {"SOR", 'N', 3, 0}}, engine());
  for (bool killed : {true, false}) {
    SCOPED_TRACE(killed ? "killed" : "whole");
    const pid_t pid = ::fork();
    if (pid == 0) {
      int rc = 1;
      try {
        rt::Task task("station");
        rt::TaskScope scope(task);
        OpenSpec s;
        s.file = path("SOR");
        s.engine = engine();
        if (workAreas().use(s) != 0) {
          WorkArea& w = *workAreas().currentArea();
          server::beginTransaction(location_);
          for (int line = 1; line <= 10; ++line) {
            if (!w.append()) ::_exit(3);
            w.fieldPut("SZAM", Value(killed ? 1 : 2));
            w.fieldPut("SOR", Value(line));
            w.unlockAll();
            if (killed && line == 6) ::raise(SIGKILL);
          }
          if (!w.flock()) ::_exit(4);
          server::commitTransaction(location_);
          rc = 0;
        }
      } catch (...) {
      }
      ::_exit(rc);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(killed, WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    WorkArea& a = openHere("SOR");
    EXPECT_EQ(a.lastRec(), killed ? 0u : 10u);
    // The dead station's session is gone with its locks (the server notices at once on a
    // socket; a network link would take its keepalive time).
    bool locked = false;
    for (int i = 0; i < 200 && !(locked = a.flock()); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(locked);
    a.unlockAll();
    workAreas().closeAll();
  }
}

// A document of a header and ten lines stored in one transaction goes to the server in a few
// exchanges, not one a statement; within the transaction another work area of the same window
// meets every line as written (by number and by key), and the count is right on both.
TEST_P(ServerBackend, ADocumentGoesOutInAFewExchanges) {
  createTable(path("FEJ"), {{"SZAM", 'N', 6, 0}, {"OSSZEG", 'N', 12, 2}}, engine());
  createTable(path("TET"), {{"SZAM", 'N', 6, 0}, {"SOR", 'N', 3, 0}, {"MENNY", 'N', 12, 3}}, engine());
  WorkArea& head = openHere("FEJ");
  WorkArea& lines = openHere("TET");
  addOrder(lines, "TETKEY", "STR(SZAM,6)+STR(SOR,3)");
  for (int doc = 1; doc <= 2; ++doc) {
    SCOPED_TRACE(doc);
    const uint64_t before = server::exchangeCount();
    server::beginTransaction(location_);
    for (int i = 1; i <= 10; ++i) {
      ASSERT_TRUE(lines.append());
      lines.fieldPut("SZAM", Value(doc));
      lines.fieldPut("SOR", Value(i));
      lines.fieldPut("MENNY", Value(i * 0.125, 3));
      lines.unlockAll();
    }
    ASSERT_TRUE(head.append());
    head.fieldPut("SZAM", Value(doc));
    head.fieldPut("OSSZEG", Value(1234.56 * doc, 2));
    head.unlockAll();
    server::commitTransaction(location_);
    EXPECT_LE(server::exchangeCount() - before, 4u);
    EXPECT_EQ(lines.lastRec(), static_cast<uint32_t>(doc * 10));
    EXPECT_EQ(lines.recNo(), static_cast<uint32_t>(doc * 10));
  }
  // Within a transaction: the other work area asks the server after the lines went out.
  server::beginTransaction(location_);
  ASSERT_TRUE(lines.append());
  lines.fieldPut("SZAM", Value(3));
  lines.fieldPut("SOR", Value(1));
  lines.unlockAll();
  ASSERT_TRUE(lines.append());
  lines.fieldPut("SZAM", Value(3));
  lines.fieldPut("SOR", Value(2));
  lines.fieldPut("MENNY", Value(0.001, 3));
  OpenSpec second;
  second.file = path("TET");
  second.alias = "TET2";
  second.engine = engine();
  WorkArea& again = *workAreas().area(workAreas().use(second));
  again.addIndexFile(path("TETKEY"));
  // Still being filled: a blank record, hidden, as on files.
  EXPECT_EQ(again.lastRec(), 22u);
  again.goTo(22);
  EXPECT_TRUE(again.deleted());
  EXPECT_EQ(again.fieldGet("MENNY").asNumber(), 0);
  lines.unlockAll();
  again.goTo(21);
  again.goTo(22);
  EXPECT_FALSE(again.deleted());
  EXPECT_EQ(again.fieldGet("MENNY").asNumber(), 0.001);
  EXPECT_TRUE(again.seek(Value("     3  2")));
  EXPECT_EQ(again.recNo(), 22u);
  server::commitTransaction(location_);
  workAreas().closeAll();
  inOtherTask([&] {
    ASSERT_NE(useIn("TET", true), 0);
    WorkArea& w = *workAreas().currentArea();
    w.addIndexFile(path("TETKEY"));
    EXPECT_EQ(w.lastRec(), 22u);
    ASSERT_TRUE(w.seek(Value("     2 10")));
    EXPECT_EQ(w.recNo(), 20u);
    EXPECT_EQ(w.fieldGet("MENNY").asNumber(), 1.25);
    ASSERT_NE(useIn("FEJ", true), 0);
    WorkArea& f = *workAreas().currentArea();
    EXPECT_EQ(f.lastRec(), 2u);
    f.goTo(2);
    EXPECT_EQ(f.fieldGet("OSSZEG").asNumber(), 2469.12);
  });
}

// A record whose number another session still holds locked (its own document was rolled back)
// is refused, the transaction's first record (whose number the append asks for) as well as a
// later one (which goes out without waiting for its answer): nothing of the document stays, the
// station is told, and the next document stores whole.
TEST_P(ServerBackend, ARefusedWriteSentWithoutWaitingFailsTheCommit) {
  const Raw sql(location_);
  ASSERT_TRUE(sql.ok()) << PQerrorMessage(sql.conn);
  for (const int held : {1, 2}) {
    SCOPED_TRACE("record " + std::to_string(held) + " held by another session");
    const std::string name = "TET" + std::to_string(held);
    createTable(path(name), {{"SZAM", 'N', 6, 0}, {"SOR", 'N', 3, 0}}, engine());
    const std::string id = sql("SELECT id FROM vab$tables WHERE name = '" + name + "'");
    ASSERT_FALSE(id.empty());
    ASSERT_EQ(sql("SELECT pg_advisory_lock(" + id + ", " + std::to_string(held) + ")"), "");  // a void value
    WorkArea& lines = openHere(name);
    // Lines numbered from `first` to 3 of document `szam`.
    auto storeLines = [&](int szam, int first) {
      for (int i = first; i <= 3; ++i) {
        ASSERT_TRUE(lines.append());
        lines.fieldPut("SZAM", Value(szam));
        lines.fieldPut("SOR", Value(i));
        lines.unlockAll();
      }
    };
    server::beginTransaction(location_);
    // Refused at the append or at the commit, never stored in part nor told a success.
    bool refused = false;
    for (int i = 1; i <= 3 && !refused; ++i) {
      refused = !lines.append();
      if (refused) break;
      lines.fieldPut("SZAM", Value(1));
      lines.fieldPut("SOR", Value(i));
      lines.unlockAll();
    }
    if (refused) {
      server::rollbackTransaction(location_);
    } else {
      try {
        server::commitTransaction(location_);
        ADD_FAILURE() << "the commit was told a success";
      } catch (const rt::RuntimeError& e) {
        EXPECT_NE(e.info().description.find("rolled back"), std::string::npos) << e.info().description;
      }
    }
    EXPECT_FALSE(server::inTransaction(location_));
    const std::string table = rt::lower(name);
    EXPECT_EQ(sql("SELECT count(*) FROM " + table), "0");
    EXPECT_EQ(sql("SELECT reccount FROM vab$tables WHERE id = " + id), "0");
    // Nothing of the refused document keeps the table from another station's file lock.
    EXPECT_EQ(sql("SELECT pg_try_advisory_lock(" + id + ", -1)"), "t");
    sql("SELECT pg_advisory_unlock(" + id + ", -1)");
    if (held == 1) {
      // Refused within a document that goes on: the number stays taken by a blank, deleted
      // record and the next append gets the next number.
      server::beginTransaction(location_);
      EXPECT_FALSE(lines.append());
      storeLines(3, 2);
      server::commitTransaction(location_);
      EXPECT_EQ(sql("SELECT string_agg(recno$ || ':' || deleted$ || ':' || coalesce(sor::text, '-'), ' ' ORDER BY recno$) "
                    "FROM " + table),
                "1:true:- 2:false:2 3:false:3");
    }
    sql("SELECT pg_advisory_unlock(" + id + ", " + std::to_string(held) + ")");
    server::beginTransaction(location_);
    storeLines(2, 1);
    server::commitTransaction(location_);
    EXPECT_EQ(sql("SELECT count(*) FROM " + table + " WHERE szam = 2"), "3");
    EXPECT_EQ(sql("SELECT reccount FROM vab$tables WHERE id = " + id), held == 1 ? "6" : "3");
    workAreas().close(lines.number());
  }
}

// The table's change date that a first write sets is sent without waiting for its answer; outside
// a transaction it is done and committed all the same while this window sends nothing more, and
// the catalog row it changed is free for another station.
TEST_P(ServerBackend, AChangeDateSentWithoutWaitingHoldsNothing) {
  createTable(path("NAP"), {{"SZAM", 'N', 6, 0}}, engine());
  const Raw sql(location_);
  ASSERT_TRUE(sql.ok()) << PQerrorMessage(sql.conn);
  inOtherTask([&] {
    ASSERT_NE(useIn("NAP", true), 0);
    add(*workAreas().currentArea(), {Value(1)});
  });
  ASSERT_EQ(sql("UPDATE vab$tables SET updated = current_date - 1 WHERE name = 'NAP'"), "ok");
  // This window's first write, and nothing after it: the record stays locked.
  WorkArea& a = openHere("NAP");
  a.goTo(1);
  ASSERT_TRUE(a.rlock());
  a.fieldPut("SZAM", Value(2));
  a.commit();
  // Not waited for, so it lands a moment later; held back, it would never land.
  std::string dated;
  for (int i = 0; i < 500 && (dated = sql("SELECT updated = current_date FROM vab$tables WHERE name = 'NAP'")) != "t"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(dated, "t");
  ASSERT_EQ(sql("SET lock_timeout = '5s'"), "ok");
  EXPECT_EQ(sql("UPDATE vab$tables SET reccount = reccount WHERE name = 'NAP'"), "ok") << PQerrorMessage(sql.conn);
  EXPECT_EQ(sql("SELECT szam FROM nap"), "2");
  a.unlockAll();
}

TEST_P(ServerBackend, PathsNeverCarryAPassword) {
  try {
    createTable("postgresql://clerk:titok123@db.example/ceg/T.DBF", {{"KOD", 'N', 3, 0}}, engine());
    ADD_FAILURE() << "a path with a password was taken";
  } catch (const rt::RuntimeError& e) {
    EXPECT_EQ(e.info().genCode, rt::EG_ARG);
    EXPECT_EQ(e.info().description.find("titok123"), std::string::npos);
  }
  // A server that cannot be reached is a clear open error naming the server, not a hang.
  try {
    OpenSpec s;
    s.file = "postgresql://nobody@127.0.0.1:1/none/T.DBF";
    workAreas().use(s);
    ADD_FAILURE() << "opened a table on no server";
  } catch (const rt::RuntimeError& e) {
    EXPECT_EQ(e.info().genCode, rt::EG_OPEN);
    EXPECT_NE(e.info().fileName.find("127.0.0.1:1"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, ServerBackend, serverBackends(), backendName);

}  // namespace

namespace {

// Sign-in by password: from the user's password file alone, and only when nobody else may read
// that file; a password in the environment is not taken, and none is ever part of a message.
TEST_P(ServerBackend, PasswordComesOnlyFromAPrivatePasswordFile) {
  auto& srv = vab::testing::DatabaseServer::instance();
  ASSERT_TRUE(srv.admin("DROP ROLE IF EXISTS clerk_" + db_->name()));
  const std::string role = "clerk_" + db_->name(), secret = "Tit0k-" + db_->name();
  ASSERT_TRUE(srv.admin("CREATE ROLE " + role + " LOGIN PASSWORD '" + secret + "'"));
  ASSERT_TRUE(srv.admin("GRANT ALL ON DATABASE " + db_->name() + " TO " + role));
  ASSERT_TRUE(srv.admin("ALTER DATABASE " + db_->name() + " OWNER TO " + role));
  const std::string file = (dir_ / "pgpass").string();
  {
    std::ofstream out(file);
    out << "127.0.0.1:" << srv.port() << ":" << db_->name() << ":" << role << ":" << secret << "\n";
  }
  struct Env {
    ~Env() {
      ::unsetenv("PGPASSFILE");
      ::unsetenv("PGPASSWORD");
    }
  } env;
  const std::string table = "postgresql://" + role + "@127.0.0.1:" + srv.port() + "/" + db_->name() + "/PW.DBF";
  // Each attempt in a window of its own: a session, once made, stays for its window.
  auto attempt = [&] {
    std::string failure;
    rt::Task task("signin");
    rt::TaskScope scope(task);
    try {
      createTable(table, {{"KOD", 'N', 3, 0}}, engine());
    } catch (const rt::RuntimeError& e) {
      failure = e.info().description + " " + e.info().fileName;
      if (failure.empty()) failure = "failed";
    }
    return failure;
  };
  ::setenv("PGPASSFILE", file.c_str(), 1);
  ::chmod(file.c_str(), 0644);
  std::string why = attempt();
  EXPECT_FALSE(why.empty()) << "a password file others may read was taken";
  EXPECT_EQ(why.find(secret), std::string::npos);
  // A password in the environment is not taken (tried in a process of its own: the
  // environment is the process's).
  ::unsetenv("PGPASSFILE");
  ::setenv("PGPASSWORD", secret.c_str(), 1);
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(attempt().empty() ? 1 : 0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a password from the environment was taken";
  ::unsetenv("PGPASSWORD");
  ::setenv("PGPASSFILE", file.c_str(), 1);
  ::chmod(file.c_str(), 0600);
  EXPECT_EQ(attempt(), "");
  EXPECT_TRUE(server::tableExists(table));
  workAreas().closeAll();
}

}  // namespace

namespace {

// Two stations that each store documents in transactions and count them in a shared counter
// record under its lock: no count is lost, because a lock given back inside a transaction is
// let go only once the transaction is committed.
TEST_P(ServerBackend, CounterUnderLockInTransactionsLosesNoCount) {
  createTable(path("SZAML"), {{"DB", 'N', 8, 0}}, engine());
  createTable(path("DOK"), {{"WHO", 'N', 2, 0}}, engine());
  {
    WorkArea& c = openHere("SZAML");
    add(c, {Value(0)});
    workAreas().closeAll();
  }
  const int stations = 2, each = 25;
  std::vector<pid_t> kids;
  for (int who = 0; who < stations; ++who) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      int rc = 1;
      try {
        rt::Task task("station");
        rt::TaskScope scope(task);
        const int c = useIn("SZAML", true), d = useIn("DOK", true);
        WorkArea& counter = *workAreas().area(c);
        WorkArea& docs = *workAreas().area(d);
        rc = 0;
        for (int i = 0; i < each && rc == 0; ++i) {
          server::beginTransaction(location_);
          counter.goTo(1);
          int tries = 0;
          while (!counter.rlock() && ++tries < 20000) std::this_thread::sleep_for(std::chrono::microseconds(200));
          if (tries >= 20000) rc = 3;
          counter.fieldPut("DB", Value(counter.fieldGet("DB").asNumber() + 1, 0));
          counter.unlockAll();
          if (!docs.append()) rc = 4;
          docs.fieldPut("WHO", Value(who));
          docs.unlockAll();
          server::commitTransaction(location_);
        }
        workAreas().closeAll();
      } catch (...) {
        rc = 2;
      }
      ::_exit(rc);
    }
    kids.push_back(pid);
  }
  for (pid_t pid : kids) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  WorkArea& c = openHere("SZAML");
  c.goTo(1);
  EXPECT_EQ(c.fieldGet("DB").asInt(), stations * each);
  EXPECT_EQ(openHere("DOK").lastRec(), static_cast<uint32_t>(stations * each));
}

}  // namespace
