// The document write unit on a database server through the server's own failures: its side of
// the session ended at each point of a save, the server restarted, the link cut after the commit
// went through, the link frozen; and two stations posting stock on the same articles in opposite
// order. Each save ends whole or not at all, the clerk is told which, and the window saves on.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "database_server.h"
#include "db/data_dir_fixture.h"
#include "docstore/write_unit.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/strings.h"
#include "platform/table/server.h"
#include "platform/table/table.h"
#include "station_process.h"

namespace vab::testing {
namespace {

using rt::Value;
using Clock = std::chrono::steady_clock;

// A link between the stations and the server that the test can freeze or cut: a socket of its
// own forwarding each connection to the server's socket.
class Link {
 public:
  Link() {
    char tmpl[] = "/tmp/vab-link-XXXXXX";
    if (!::mkdtemp(tmpl)) return;
    dir_ = tmpl;
    auto& srv = DatabaseServer::instance();
    target_ = srv.socketDir() + "/.s.PGSQL." + srv.port();
    listen_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a = address(dir_ + "/.s.PGSQL." + srv.port());
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 16) != 0) return;
    thread_ = std::thread([this] { run(); });
  }
  ~Link() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (auto& [c, s] : pairs_) {
      ::close(c);
      ::close(s);
    }
    if (listen_ >= 0) ::close(listen_);
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  bool ok() const { return thread_.joinable(); }
  std::string location(const std::string& database) const {
    std::string host;
    for (char c : dir_) host += c == '/' ? std::string("%2F") : std::string(1, c);
    auto& srv = DatabaseServer::instance();
    return "postgresql://" + srv.user() + "@" + host + ":" + srv.port() + "/" + database;
  }
  // Nothing passes either way on the connections made so far while frozen; later ones pass.
  void freeze(bool on) {
    frozen_ = on;
    while (on && !snapshot_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The connections the link holds open.
  int open() const { return open_; }
  // The next answer the server sends after a COMMIT went out is never delivered: the link is
  // cut, with the transaction committed.
  void cutAfterCommit() { cutArmed_ = true; }

 private:
  static sockaddr_un address(const std::string& path) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    return a;
  }
  void run() {
    while (!stop_) {
      std::vector<pollfd> fds{{listen_, POLLIN, 0}};
      if (!frozen_) {
        held_.clear();
        snapshot_ = false;
      } else if (!snapshot_) {
        for (auto& [c, s] : pairs_) held_.insert(c);
        snapshot_ = true;
      }
      for (auto& [c, s] : pairs_)
        if (!held_.count(c)) {
          fds.push_back({c, POLLIN, 0});
          fds.push_back({s, POLLIN, 0});
        }
      open_ = static_cast<int>(pairs_.size());
      if (::poll(fds.data(), fds.size(), 10) <= 0) continue;
      if (fds[0].revents & POLLIN) {
        const int c = ::accept(listen_, nullptr, nullptr);
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a = address(target_);
        if (c >= 0 && s >= 0 && ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
          pairs_[c] = s;
        } else {
          if (c >= 0) ::close(c);
          if (s >= 0) ::close(s);
        }
      }
      for (size_t i = 1; i < fds.size(); ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        const bool fromClient = i % 2 == 1;
        const int c = fromClient ? fds[i].fd : fds[i - 1].fd;
        auto it = pairs_.find(c);
        if (it == pairs_.end()) continue;
        const int s = it->second;
        char buf[65536];
        const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
        bool cut = n <= 0;
        if (!cut && fromClient && cutArmed_ && std::string_view(buf, static_cast<size_t>(n)).find("COMMIT") != std::string_view::npos)
          commitSent_ = true;
        if (!cut && !fromClient && commitSent_) {
          cut = true;
          commitSent_ = false;
          cutArmed_ = false;
        }
        if (!cut) cut = !sendAll(fromClient ? s : c, buf, static_cast<size_t>(n));
        if (cut) {
          ::close(c);
          ::close(s);
          pairs_.erase(it);
        }
      }
    }
  }
  static bool sendAll(int fd, const char* p, size_t n) {
    while (n > 0) {
      const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
      if (w <= 0) return false;
      p += w;
      n -= static_cast<size_t>(w);
    }
    return true;
  }
  std::string dir_, target_;
  int listen_ = -1;
  std::map<int, int> pairs_;  // client -> server
  std::set<int> held_;        // the clients frozen
  std::atomic<int> open_{0};
  std::atomic<bool> snapshot_{false};
  std::thread thread_;
  std::atomic<bool> stop_{false}, frozen_{false}, cutArmed_{false}, commitSent_{false};
};

// The settings a test sets, taken back after it.
struct Setting {
  std::string name;
  Setting(std::string n, const char* value) : name(std::move(n)) { ::setenv(name.c_str(), value, 1); }
  ~Setting() { ::unsetenv(name.c_str()); }
};

const char* const kArticles[] = {"A-1", "B-2", "C-3"};

class ServerFaultsTest : public DataDirTest {
 protected:
  ServerFaultsTest() : DataDirTest("srvfault", "I", [](int) {}) {}

  void SetUp() override {
    DataDirTest::SetUp();
    table::setDefaultEngine(table::Engine::DbfNtx);
    db_ = std::make_unique<TestDatabase>();
    ASSERT_TRUE(db_->ok()) << db_->error();
    // Commits as a user's server keeps them, through a restart without a shutdown too.
    ASSERT_TRUE(DatabaseServer::instance().admin("ALTER DATABASE " + db_->name() + " SET synchronous_commit = on"));
    link_ = std::make_unique<Link>();
    ASSERT_TRUE(link_->ok());
    setServerDatabase(link_->location(db_->name()));
    rt::publics::set("lKulcsDbf", Value(true));
    describedTable("ALLOMANY", "allomany", {{"NEV", 'C', 8, 0}, {"SZAM", 'N', 8, 0}, {"EV", 'N', 4, 0}, {"MEGJ", 'C', 5, 0}},
          {"NEV", "NEV+STR(EV,4)"});
    for (const char* k : {"1", "2"}) {
      describedTable(std::string("SFEJ") + k, std::string("sfej") + k, {{"SZAM", 'C', 10, 0}, {"DATUM", 'D', 8, 0}}, {"SZAM"});
      describedTable(std::string("STET") + k, std::string("stet") + k,
            {{"SZAM", 'C', 10, 0}, {"SOR", 'N', 3, 0}, {"CIKK", 'C', 10, 0}, {"MENNY", 'N', 10, 2}}, {"SZAM"});
    }
    const Value stock = describedTable("SKESZ", "skesz", {{"CIKK", 'C', 10, 0}, {"KESZLET", 'N', 12, 2}}, {"CIKK"});
    ASSERT_TRUE(DBSELECT(stock, Value(false), Value(1)));
    table::WorkArea& w = *table::workAreas().currentArea();
    ASSERT_TRUE(table::server::isServerPath(w.file().path()));
    for (const char* a : kArticles) {
      ASSERT_TRUE(w.append());
      w.fieldPut(1, Value(a));
      w.fieldPut(2, Value::number(100, 2));
      w.unlockAll();
    }
    // Every table opened once, so that its index orders are on the server before any save.
    for (const char* var : {"allomany", "sfej1", "stet1", "sfej2", "stet2"})
      ASSERT_TRUE(DBSELECT(rt::publics::get(var), Value(false), Value(1)));
    table::workAreas().closeAll();
    // Each line takes its quantity off its article's stock under the stock record's lock; a lock
    // not had fails the save.
    for (const char* kind : {"SFKIND1", "SFKIND2"})
      docstore::registerWriteUnitLineStep(kind, [](const docstore::WriteUnit& u, int i) {
        const auto& line = u.lines.asArray()->items[static_cast<size_t>(i - 1)].asArray()->items;
        const Value d = rt::publics::get("skesz");
        if (!DBSELECT(d, Value(false), Value(1))) throw std::runtime_error("no stock table");
        table::WorkArea& s = *table::workAreas().currentArea();
        if (!s.seek(line[2], false) || !DB_IO(d, DBIO_RLOCK)) throw std::runtime_error("stock record not had");
        s.fieldPut(2, Value::number(s.fieldGet(2).numberOr(0) - line[3].asNumber(), 2));
        DB_IO(d, DBIO_COMMIT);
        DB_IO(d, DBIO_UNLOCK);
      });
  }

  void TearDown() override {
    docstore::write_unit_detail::setWriteHook({});
    DataDirTest::TearDown();
    setServerDatabase(std::nullopt);
    link_.reset();
    db_.reset();
  }

  // A document of kind 1 or 2 (its own header and line tables), a line for each article in the
  // order given, its number drawn by the unit.
  static docstore::WriteUnit document(int kind, const std::vector<std::string>& articles, double qty = 1) {
    docstore::WriteUnit u;
    u.kind = "SFKIND" + std::to_string(kind);
    u.headerTable = "sfej" + std::to_string(kind);
    u.lineTable = "stet" + std::to_string(kind);
    u.numberDate = Value(rt::Date::fromYmd(2024, 5, 15));
    u.header = Value::array({Value(), u.numberDate});
    std::vector<Value> lines;
    for (const std::string& a : articles) lines.push_back(Value::array({Value(), Value(), Value(a), Value::number(qty, 2)}));
    u.lines = Value::array(std::move(lines));
    return u;
  }
  static std::vector<std::string> forward() { return {kArticles[0], kArticles[1], kArticles[2]}; }

  // What the tables hold, read afresh in a window of its own: every header of both kinds with
  // all its lines, no line without its header, each number once, and the stock what the lines
  // took. The number of documents.
  int stored() {
    rt::Task task("check");
    rt::TaskScope scope(task);
    rt::setTaskDataDir(root_);
    std::map<std::string, double> taken;
    int documents = 0;
    for (const char* k : {"1", "2"}) {
      std::map<std::string, int> lines;
      EXPECT_TRUE(DBSELECT(rt::publics::get(std::string("stet") + k), Value(false), Value(1)));
      table::WorkArea* w = table::workAreas().currentArea();
      for (w->goTop(); !w->eof(); w->skip(1)) {
        ++lines[std::string(rt::rtrim(w->fieldGet(1).stringOr("")))];
        taken[std::string(rt::rtrim(w->fieldGet(3).stringOr("")))] += w->fieldGet(4).numberOr(0);
      }
      EXPECT_TRUE(DBSELECT(rt::publics::get(std::string("sfej") + k), Value(false), Value(1)));
      w = table::workAreas().currentArea();
      std::map<std::string, int> headers;
      for (w->goTop(); !w->eof(); w->skip(1)) ++headers[std::string(rt::rtrim(w->fieldGet(1).stringOr("")))];
      for (const auto& [n, count] : headers) {
        EXPECT_EQ(count, 1) << n << " stored twice";
        EXPECT_EQ(lines[n], 3) << n << ": not whole";
      }
      for (const auto& [n, count] : lines) EXPECT_EQ(headers.count(n), 1u) << n << ": lines without their header";
      documents += static_cast<int>(headers.size());
    }
    EXPECT_TRUE(DBSELECT(rt::publics::get("skesz"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (const char* a : kArticles) {
      EXPECT_TRUE(w->seek(Value(a), false)) << a;
      EXPECT_NEAR(w->fieldGet(2).numberOr(0), 100 - taken[a], 0.001) << a << ": stock not what the lines took";
    }
    table::workAreas().closeAll();
    return documents;
  }

  // The session's side on the server ended, as an administrator's pg_terminate_backend does;
  // back once the server has let it go.
  void endSessions() {
    PGconn* c = PQconnectdb(db_->location().c_str());
    ASSERT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
    auto value = [&](const char* sql) {
      PGresult* r = PQexec(c, sql);
      std::string v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) ? PQgetvalue(r, 0, 0) : "";
      PQclear(r);
      return v;
    };
    value("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE datname = current_database() AND "
          "application_name = 'vab'");
    for (int i = 0; i < 500 && value("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND "
                                     "application_name = 'vab'") != "0";
         ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    PQfinish(c);
    // ... and its end passed on to the station.
    for (int i = 0; i < 500 && link_->open() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  // What the clerk is told of a save of kind 1: nothing when it was written, else the error's
  // text (or the outcome).
  static std::string toldOfSave() {
    docstore::WriteUnit u = document(1, forward());
    try {
      const docstore::WriteOutcome got = docstore::writeUnitWrite(u);
      return got == docstore::WriteOutcome::Written ? "" : "outcome " + std::to_string(static_cast<int>(got));
    } catch (const rt::RuntimeError& e) {
      return e.info().description;
    }
  }
  // The window saves on after a fault: its next save is written whole.
  void savesOn(int documents) {
    EXPECT_EQ(toldOfSave(), "");
    EXPECT_EQ(stored(), documents + 1);
  }

  std::unique_ptr<TestDatabase> db_;
  std::unique_ptr<Link> link_;
};

// A fault at each point of a save: the document is whole or absent, the clerk told which (the
// save written, or an error that says it was not stored), and the window's next save works.
TEST_F(ServerFaultsTest, AFaultAtTheConnectionEndsInAWholeDocumentOrNoneAndTheClerkIsTold) {
  enum class Fault { EndSession, RestartFast, RestartImmediate, CutAfterCommit };
  struct Case {
    const char* what;
    Fault fault;
    const char* step;  // the unit's write before which it strikes; "" before the save begins
    int n;
    bool stands;
  } cases[] = {
      {"ended while the window idles", Fault::EndSession, "", 0, true},
      {"ended at the transaction's first write", Fault::EndSession, "line", 1, false},
      {"ended among the lines", Fault::EndSession, "step", 2, false},
      {"ended at the header", Fault::EndSession, "header", 0, false},
      {"ended before the commit", Fault::EndSession, "finish", 0, false},
      {"a fast restart among the lines", Fault::RestartFast, "step", 2, false},
      {"an immediate restart at the header", Fault::RestartImmediate, "header", 0, false},
      {"restarted while the window idles", Fault::RestartFast, "", 0, true},
      {"the link cut once the commit was done", Fault::CutAfterCommit, "finish", 0, true},
  };
  // The window's tables open before the fault: they must work on after it.
  ASSERT_EQ(toldOfSave(), "");
  int documents = stored();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto strike = [&] {
      switch (c.fault) {
        case Fault::EndSession: endSessions(); break;
        case Fault::RestartFast: ASSERT_TRUE(DatabaseServer::instance().restart(false)); break;
        case Fault::RestartImmediate: ASSERT_TRUE(DatabaseServer::instance().restart(true)); break;
        case Fault::CutAfterCommit: link_->cutAfterCommit(); break;
      }
    };
    bool struck = false;
    if (*c.step == 0) {
      strike();
      struck = true;
    } else {
      docstore::write_unit_detail::setWriteHook([&](const std::string& step, int n) {
        if (struck || step != c.step || n != c.n) return;
        struck = true;
        strike();
      });
    }
    const std::string told = toldOfSave();
    docstore::write_unit_detail::setWriteHook({});
    EXPECT_TRUE(struck);
    const int now = stored();
    if (c.stands) {
      EXPECT_EQ(told, "") << "a stored document told as failed";
      EXPECT_EQ(now, documents + 1);
    } else {
      EXPECT_NE(told.find("was not stored"), std::string::npos) << told;
      EXPECT_EQ(now, documents);
    }
    // The same window saves on, its tables open as they were.
    savesOn(now);
    documents = now + 1;
  }
}

// A station whose link freezes in the middle of a save holds nobody up for long: the server ends
// its transaction (the idle limit set short here), another station saves the same kind, and the
// frozen one, its link back, is told that its document was not stored.
TEST_F(ServerFaultsTest, AFrozenLinkEndsWithinTheIdleLimitAndTheOthersSaveOn) {
  Setting idle("VAB_DATABASE_IDLE_TIMEOUT", "1");
  table::workAreas().closeAll();
  const std::filesystem::path go = std::filesystem::path(root_) / "go";
  // The other station, started now while this one has nothing open; it saves once told to.
  const pid_t other = elsewhere([&] {
    ::alarm(30);
    if (!waitFor(go)) return 3;
    docstore::WriteUnit u = document(1, forward());
    try {
      return docstore::writeUnitWrite(u) == docstore::WriteOutcome::Written ? 0 : 2;
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
      return 4;
    }
  });
  // This station's save in a window of its own, whose session takes the short idle limit.
  rt::Task window("frozen");
  rt::TaskScope scope(window);
  rt::setTaskDataDir(root_);
  int otherCode = -2;
  double otherSeconds = 0;
  docstore::write_unit_detail::setWriteHook([&](const std::string& step, int n) {
    if (step != "step" || n != 2 || otherCode != -2) return;
    link_->freeze(true);
    const auto from = Clock::now();
    { std::ofstream(go.string()) << "go"; }
    otherCode = reap(other);
    otherSeconds = std::chrono::duration<double>(Clock::now() - from).count();
    link_->freeze(false);
  });
  const std::string told = toldOfSave();
  docstore::write_unit_detail::setWriteHook({});
  EXPECT_EQ(otherCode, 0) << "the other station could not save beside the frozen one";
  EXPECT_LT(otherSeconds, 10);
  EXPECT_NE(told.find("was not stored"), std::string::npos) << told;
  EXPECT_EQ(stored(), 1);
  savesOn(1);
  table::workAreas().closeAll();
}

// A row the server locks for another session (an administrator's open transaction on the lines'
// catalog row) is waited for only as long as the lock timeout says: the save ends rolled back,
// the clerk told, and saves on once the row is free.
TEST_F(ServerFaultsTest, AWaitOnTheServerEndsAtTheLockTimeout) {
  Setting lock("VAB_DATABASE_LOCK_TIMEOUT", "1");
  rt::Task window("locked");  // a window of its own, whose session takes the short limit
  rt::TaskScope scope(window);
  rt::setTaskDataDir(root_);
  PGconn* admin = PQconnectdb(db_->location().c_str());
  ASSERT_EQ(PQstatus(admin), CONNECTION_OK) << PQerrorMessage(admin);
  auto exec = [&](const char* sql) { PQclear(PQexec(admin, sql)); };
  exec("BEGIN");
  exec("SELECT 1 FROM vab$tables WHERE name = 'STET1' FOR UPDATE");
  const auto from = Clock::now();
  const std::string told = toldOfSave();
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - from).count(), 8);
  EXPECT_NE(told.find("lock timeout"), std::string::npos) << told;
  exec("ROLLBACK");
  PQfinish(admin);
  EXPECT_EQ(stored(), 0);
  savesOn(0);
  table::workAreas().closeAll();
}

// Two stations saving documents of two kinds whose lines post stock on the same articles in
// opposite order, each holding its first article when the other reaches for it: the server ends
// one of them, which is rolled back and saved again; both documents end whole.
TEST_F(ServerFaultsTest, TwoStationsPostingInOppositeOrderBothFinish) {
  // Each kind's counter in place, as any firm's are after its first documents.
  for (int kind : {1, 2}) {
    docstore::WriteUnit u = document(kind, forward());
    ASSERT_EQ(docstore::writeUnitWrite(u), docstore::WriteOutcome::Written);
  }
  table::workAreas().closeAll();
  const std::filesystem::path dir(root_);
  const auto codes = atOnce(2, [&](int k) {
    ::alarm(30);  // a wait without end fails the test instead of holding it
    bool met = false;
    docstore::write_unit_detail::setWriteHook([&](const std::string& step, int n) {
      if (met || step != "step" || n != 2) return;
      met = true;  // the first run only: the run tried again goes straight through
      { std::ofstream((dir / ("at" + std::to_string(k))).string()) << "x"; }
      waitFor(dir / ("at" + std::to_string(1 - k)));
    });
    std::vector<std::string> articles = forward();
    if (k == 1) std::reverse(articles.begin(), articles.end());
    docstore::WriteUnit u = document(k + 1, articles);
    try {
      return docstore::writeUnitWrite(u) == docstore::WriteOutcome::Written ? 0 : 2;
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
      return 3;
    }
  });
  EXPECT_EQ(codes, (std::vector<int>{0, 0}));
  EXPECT_EQ(stored(), 4);
}

}  // namespace
}  // namespace vab::testing
