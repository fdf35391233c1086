#include "platform/table/server_session.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "platform/rt/error.h"
#include "platform/rt/per_task.h"
#include "platform/rt/strings.h"

namespace vab::table::server {

namespace {

[[noreturn]] void addressError(const std::string& what) {
  rt::throwError(rt::makeError(rt::EG_ARG, "open", what, {}, "SERVER"));
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

size_t schemeLength(std::string_view path) {
  if (startsWithNoCase(path, "postgresql://")) return 13;
  if (startsWithNoCase(path, "postgres://")) return 11;
  return 0;
}

std::string percentDecode(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out.push_back(static_cast<char>(std::strtol(std::string(s.substr(i + 1, 2)).c_str(), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

}  // namespace

bool isServerPath(std::string_view path) { return schemeLength(path) != 0; }

Address parseAddress(std::string_view path0) {
  std::string path(path0);
  for (char& c : path)
    if (c == '\\') c = '/';
  const size_t scheme = schemeLength(path);
  if (scheme == 0) addressError("Not a database server path");
  Address a;
  size_t slash = path.find('/', scheme);
  std::string authority = path.substr(scheme, slash == std::string::npos ? std::string::npos : slash - scheme);
  if (size_t at = authority.rfind('@'); at != std::string::npos) {
    std::string user = authority.substr(0, at);
    // The password belongs in the user's password file, never in a path that settings, lists
    // and messages show.
    if (user.find(':') != std::string::npos)
      addressError("A database server path may not hold a password: keep it in the password file (~/.pgpass)");
    a.user = percentDecode(user);
    authority.erase(0, at + 1);
  }
  // host[:port]; a socket folder is written percent-encoded.
  if (size_t colon = authority.rfind(':'); colon != std::string::npos && authority.find(']') == std::string::npos) {
    a.port = authority.substr(colon + 1);
    authority.resize(colon);
    if (a.port.empty() || !std::all_of(a.port.begin(), a.port.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
      addressError("Bad port in database server path");
  }
  a.host = percentDecode(authority);
  if (slash == std::string::npos) addressError("No database in database server path");
  size_t dbEnd = path.find('/', slash + 1);
  a.database = percentDecode(path.substr(slash + 1, dbEnd == std::string::npos ? std::string::npos : dbEnd - slash - 1));
  if (a.database.empty()) addressError("No database in database server path");
  a.location = path.substr(0, dbEnd == std::string::npos ? path.size() : dbEnd);
  if (dbEnd != std::string::npos) {
    std::string name = path.substr(dbEnd + 1);
    // Only the last component names the table: a folder part of a stored path means nothing here.
    if (size_t last = name.rfind('/'); last != std::string::npos) name.erase(0, last + 1);
    a.name = rt::upper(name);
  }
  return a;
}

std::string normalPath(std::string_view path) {
  Address a = parseAddress(path);
  return a.name.empty() ? a.location : a.location + "/" + a.name;
}

std::string pathOf(const std::string& location, std::string_view name) {
  std::string l = location;
  while (!l.empty() && l.back() == '/') l.pop_back();
  return l + "/" + rt::upper(name);
}

std::string quoteName(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

std::string hexBytes(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out = "\"\\\\x";
  out.reserve(bytes.size() * 2 + 6);
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  out.push_back('"');
  return out;
}

int64_t Result::number(int row, int col) const {
  if (null(row, col)) return 0;
  return std::strtoll(PQgetvalue(r_, row, col), nullptr, 10);
}

std::string Result::bytes(int row, int col) const {
  std::string_view t = text(row, col);
  std::string out;
  if (t.size() < 2 || t[0] != '\\' || t[1] != 'x') return out;
  out.reserve((t.size() - 2) / 2);
  auto nib = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  for (size_t i = 2; i + 1 < t.size(); i += 2) out.push_back(static_cast<char>((nib(t[i]) << 4) | nib(t[i + 1])));
  return out;
}

// ---------------------------------------------------------------------------------------------
Session::Session(const Address& a) : location_(a.location), pid_(::getpid()) {
  std::vector<const char*> keys, vals;
  std::deque<std::string> held;  // the values' storage while libpq reads them
  auto add = [&](const char* k, std::string v) {
    if (v.empty()) return;
    keys.push_back(k);
    vals.push_back(held.emplace_back(std::move(v)).c_str());
  };
  const std::string options = "-c DateStyle=ISO,YMD -c client_min_messages=warning";
  add("host", a.host);
  add("port", a.port);
  add("dbname", a.database);
  add("user", a.user);
  add("sslmode", "prefer");
  add("application_name", "vab");
  add("client_encoding", "UTF8");
  add("connect_timeout", "15");
  add("options", options);
  // A password comes from the password file alone: libpq would take one from the environment
  // before the file, so the environment's goes.
  ::unsetenv("PGPASSWORD");
  keys.push_back(nullptr);
  vals.push_back(nullptr);
  conn_ = PQconnectdbParams(keys.data(), vals.data(), 0);
  if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
    std::string msg = conn_ ? PQerrorMessage(conn_) : "out of memory";
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
    if (conn_) PQfinish(conn_);
    conn_ = nullptr;
    rt::ErrorInfo e = rt::makeError(rt::EG_OPEN, "connect", "Cannot reach the database server: " + msg, {}, "SERVER");
    e.fileName = location_;
    rt::throwError(std::move(e));
  }
  Result have = run("SELECT to_regclass('vab$orders') IS NOT NULL", {}, rt::EG_OPEN, "connect");
  if (!have.flag(0, 0)) {
    // Two stations may set up a new database at once: one of them makes the catalog.
    begin();
    try {
      run("SELECT pg_advisory_xact_lock(0, 1)", {}, rt::EG_CREATE, "connect");
      run("CREATE TABLE IF NOT EXISTS vab$tables (id serial PRIMARY KEY, name text UNIQUE NOT NULL, "
          "engine text NOT NULL, fields text NOT NULL, reccount bigint NOT NULL DEFAULT 0, updated date)",
          {}, rt::EG_CREATE, "connect");
      run("CREATE TABLE IF NOT EXISTS vab$orders (id serial PRIMARY KEY, "
          "tbl integer NOT NULL REFERENCES vab$tables(id) ON DELETE CASCADE, bag text NOT NULL, "
          "tag text NOT NULL, key_expr text NOT NULL, for_expr text NOT NULL, uniq boolean NOT NULL, "
          "descending boolean NOT NULL, key_type text NOT NULL, key_len integer NOT NULL, key_dec integer NOT NULL, "
          "UNIQUE (bag, tag))",
          {}, rt::EG_CREATE, "connect");
      commit();
    } catch (...) {
      rollback();
      throw;
    }
  }
}

Session::~Session() {
  // A forked process's copy shares the parent's socket: closing it would end the parent's session.
  if (conn_ && pid_ == ::getpid()) PQfinish(conn_);
}

void Session::fail(PGresult* r, int gen, const char* op) {
  std::string msg = r ? PQresultErrorMessage(r) : PQerrorMessage(conn_);
  if (msg.empty()) msg = PQerrorMessage(conn_);
  while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
  if (r) PQclear(r);
  if (txDepth_ > 0) txFailed_ = true;
  rt::ErrorInfo e = rt::makeError(gen ? gen : rt::EG_WRITE, op, "Database server error: " + msg, {}, "SERVER");
  e.fileName = location_;
  // A session that lost its server is not connected again behind the window's back: the locks
  // it held are gone with it, so its tables are opened again by a new window (a new session).
  if (PQstatus(conn_) == CONNECTION_BAD) e.description = "The connection to the database server was lost: " + msg;
  rt::throwError(std::move(e));
}

void Session::drain() {
  while (pending_ > 0) {
    PGresult* r;
    bool failed = false;
    while ((r = PQgetResult(conn_)) != nullptr) {
      if (PQresultStatus(r) != PGRES_TUPLES_OK && PQresultStatus(r) != PGRES_COMMAND_OK) failed = true;
      PQclear(r);
    }
    --pending_;
    if (failed && txDepth_ > 0) txFailed_ = true;
  }
}

Result Session::run(const std::string& sql, const Params& p, int gen, const char* op) {
  drain();
  ++statements_;
  std::vector<const char*> vals(p.size());
  std::vector<int> lens(p.size());
  for (size_t i = 0; i < p.size(); ++i) {
    vals[i] = p.null_[i] ? nullptr : p.vals_[i].data();
    lens[i] = static_cast<int>(p.vals_[i].size());
  }
  PGresult* r = p.size() == 0 ? PQexec(conn_, sql.c_str())
                              : PQexecParams(conn_, sql.c_str(), static_cast<int>(p.size()), nullptr, vals.data(),
                                             lens.data(), p.bin_.data(), 0);
  ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
  if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK) fail(r, gen, op);
  return Result(r);
}

Result Session::runPrepared(const std::string& key, const std::function<std::string()>& sql, const Params& p, int gen,
                            const char* op) {
  drain();
  auto it = prepared_.find(key);
  if (it == prepared_.end()) {
    ++statements_;
    const std::string name = "vab" + std::to_string(prepared_.size() + 1);
    PGresult* r = PQprepare(conn_, name.c_str(), sql().c_str(), static_cast<int>(p.size()), nullptr);
    if (!r || PQresultStatus(r) != PGRES_COMMAND_OK) fail(r, gen, op);
    PQclear(r);
    it = prepared_.emplace(key, name).first;
  }
  const std::string& name = it->second;
  ++statements_;
  std::vector<const char*> vals(p.size());
  std::vector<int> lens(p.size());
  for (size_t i = 0; i < p.size(); ++i) {
    vals[i] = p.null_[i] ? nullptr : p.vals_[i].data();
    lens[i] = static_cast<int>(p.vals_[i].size());
  }
  PGresult* r = PQexecPrepared(conn_, name.c_str(), static_cast<int>(p.size()), vals.data(), lens.data(),
                               p.bin_.data(), 0);
  ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
  if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK) fail(r, gen, op);
  return Result(r);
}

void Session::send(const std::string& sql, const Params& p) {
  drain();
  ++statements_;
  std::vector<const char*> vals(p.size());
  std::vector<int> lens(p.size());
  for (size_t i = 0; i < p.size(); ++i) {
    vals[i] = p.null_[i] ? nullptr : p.vals_[i].data();
    lens[i] = static_cast<int>(p.vals_[i].size());
  }
  if (PQsendQueryParams(conn_, sql.c_str(), static_cast<int>(p.size()), nullptr, vals.data(), lens.data(),
                        p.bin_.data(), 0) == 1) {
    ++pending_;
    return;
  }
  run(sql, p);  // could not be sent: run it the ordinary way, which reports the failure
}

void Session::begin() {
  if (txDepth_++ == 0) {
    txFailed_ = false;
    try {
      run("BEGIN", {}, rt::EG_WRITE, "BEGIN");
    } catch (...) {
      txDepth_ = 0;
      throw;
    }
  }
}

void Session::commit() {
  if (txDepth_ == 0) return;
  if (--txDepth_ > 0) return;
  if (txFailed_) {
    txFailed_ = false;
    run("ROLLBACK", {}, rt::EG_WRITE, "COMMIT");
    runAfterCommit();
    rt::throwError(rt::makeError(rt::EG_WRITE, "COMMIT", "Database server error: the transaction failed and was rolled back",
                                 {}, "SERVER"));
  }
  run("COMMIT", {}, rt::EG_WRITE, "COMMIT");
  runAfterCommit();
}

void Session::rollback() {
  if (txDepth_ == 0) return;
  txDepth_ = 0;
  txFailed_ = false;
  try {
    run("ROLLBACK", {}, rt::EG_WRITE, "ROLLBACK");
  } catch (...) {
  }
  runAfterCommit();
}

bool Session::tryLock(int32_t table, int32_t object, Mode mode, const void* owner) {
  auto key = std::make_pair(table, object);
  auto it = locks_.find(key);
  if (it != locks_.end()) {
    Held& h = it->second;
    bool mineOnly = h.owners.size() == 1 && h.owners.count(owner);
    if (h.mode == Mode::Exclusive || mode == Mode::Exclusive) {
      if (!mineOnly) return false;
      if (mode == Mode::Exclusive && h.mode == Mode::Shared) {
        // Held shared by this handle alone: the server must give the exclusive lock too.
        Params p;
        p.num(table).num(object);
        if (!run("SELECT pg_try_advisory_lock($1::int4, $2::int4)", p, rt::EG_LOCK, "lock").flag(0, 0)) return false;
        run("SELECT pg_advisory_unlock_shared($1::int4, $2::int4)", p, rt::EG_LOCK, "lock");
        h.mode = Mode::Exclusive;
      }
    }
    ++h.owners[owner];
    return true;
  }
  Params p;
  p.num(table).num(object);
  const char* sql = mode == Mode::Exclusive ? "SELECT pg_try_advisory_lock($1::int4, $2::int4)"
                                            : "SELECT pg_try_advisory_lock_shared($1::int4, $2::int4)";
  if (!run(sql, p, rt::EG_LOCK, "lock").flag(0, 0)) return false;
  Held& h = locks_[key];
  h.mode = mode;
  h.owners[owner] = 1;
  return true;
}

void Session::unlock(int32_t table, int32_t object, const void* owner) { unlockMany(table, {object}, owner); }

std::vector<Session::Release> Session::released(int32_t table, const std::vector<int32_t>& objects, const void* owner) {
  std::vector<Release> out;
  for (int32_t object : objects) {
    auto it = locks_.find(std::make_pair(table, object));
    if (it == locks_.end()) continue;
    auto o = it->second.owners.find(owner);
    if (o == it->second.owners.end()) continue;
    if (--o->second > 0) continue;
    it->second.owners.erase(o);
    if (!it->second.owners.empty()) continue;
    out.push_back({table, object, it->second.mode});
    locks_.erase(it);
  }
  return out;
}

void Session::giveBack(const std::vector<Release>& locks) {
  if (locks.empty()) return;
  if (txDepth_ > 0) {
    afterCommit_.insert(afterCommit_.end(), locks.begin(), locks.end());
    return;
  }
  // Waited for: another session that asks next must find the locks free.
  std::string sql;
  Params p;
  for (const Release& l : locks) {
    sql += sql.empty() ? "SELECT " : ", ";
    p.num(l.table).num(l.object);
    sql += std::string(l.mode == Mode::Exclusive ? "pg_advisory_unlock" : "pg_advisory_unlock_shared") + "($" +
           std::to_string(p.size() - 1) + "::int4, $" + std::to_string(p.size()) + "::int4)";
  }
  run(sql, p, rt::EG_LOCK, "unlock");
}

void Session::runAfterCommit() {
  std::vector<Release> todo;
  todo.swap(afterCommit_);
  try {
    giveBack(todo);
  } catch (...) {
  }
}

void Session::unlockMany(int32_t table, const std::vector<int32_t>& objects, const void* owner) {
  giveBack(released(table, objects, owner));
}

void Session::noteLock(int32_t table, int32_t object, Mode mode, const void* owner) {
  Held& h = locks_[std::make_pair(table, object)];
  if (h.owners.empty()) h.mode = mode;
  ++h.owners[owner];
}

bool Session::heldByOther(int32_t table, int32_t object, const void* owner, bool exclusiveOnly) const {
  auto it = locks_.find(std::make_pair(table, object));
  if (it == locks_.end()) return false;
  if (exclusiveOnly && it->second.mode != Mode::Exclusive) return false;
  for (const auto& [o, n] : it->second.owners)
    if (o != owner && n > 0) return true;
  return false;
}

bool Session::heldBy(int32_t table, int32_t object, const void* owner) const {
  auto it = locks_.find(std::make_pair(table, object));
  return it != locks_.end() && it->second.owners.count(owner) > 0;
}

bool Session::otherRecordLocks(int32_t table, const void* owner) const {
  for (auto it = locks_.lower_bound(std::make_pair(table, 1)); it != locks_.end() && it->first.first == table; ++it)
    for (const auto& [o, n] : it->second.owners)
      if (o != owner && n > 0) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------
namespace {
struct TaskSessions {
  std::map<std::string, std::shared_ptr<Session>> byLocation;
  pid_t pid = 0;
};

rt::PerTask<TaskSessions>& sessions() {
  static rt::PerTask<TaskSessions> s;
  return s;
}
}  // namespace

std::shared_ptr<Session> sessionFor(const Address& a) {
  TaskSessions& mine = sessions().mine();
  if (mine.pid != ::getpid()) {
    // A process forked from one that had sessions: theirs are the parent's sockets, which the
    // child must neither use nor close.
    mine.byLocation.clear();
    mine.pid = ::getpid();
  }
  auto it = mine.byLocation.find(a.location);
  if (it != mine.byLocation.end() && !it->second->broken()) return it->second;
  auto s = std::make_shared<Session>(a);
  mine.byLocation[a.location] = s;
  return s;
}

std::shared_ptr<Session> findSession(const std::string& location) {
  TaskSessions* mine = sessions().find(rt::currentTask().id());
  if (!mine || mine->pid != ::getpid()) return nullptr;
  auto it = mine->byLocation.find(location);
  return it == mine->byLocation.end() ? nullptr : it->second;
}

}  // namespace vab::table::server

namespace vab::table::server {
uint64_t statementCount() {
  TaskSessions* mine = sessions().find(rt::currentTask().id());
  if (!mine) return 0;
  uint64_t n = 0;
  for (const auto& [loc, s] : mine->byLocation) n += s->statements();
  return n;
}
}  // namespace vab::table::server
