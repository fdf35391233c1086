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

namespace {

std::string lowerText(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A password written into any part of the address: "user:password@", its percent-encoded
// forms, "?password=", a "password=..." pair in a name. Such an address is refused before
// anything goes to a server, and the message names none of it.
bool holdsPassword(std::string_view decoded) {
  const std::string l = lowerText(decoded);
  for (size_t at = l.find("password"); at != std::string::npos; at = l.find("password", at + 1)) {
    size_t i = at + 8;
    while (i < l.size() && (l[i] == ' ' || l[i] == '\t')) ++i;
    if (i == l.size() || l[i] == '=') return true;
  }
  return false;
}

[[noreturn]] void passwordError() {
  addressError("A database server path may not hold a password: keep it in the password file (~/.pgpass)");
}

bool knownSslMode(const std::string& m) {
  for (const char* k : {"disable", "allow", "prefer", "require", "verify-ca", "verify-full"})
    if (m == k) return true;
  return false;
}

}  // namespace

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
    a.user = percentDecode(user);
    // The password belongs in the user's password file, never in a path that settings, lists
    // and messages show.
    if (a.user.find(':') != std::string::npos || holdsPassword(a.user)) passwordError();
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
  if (holdsPassword(a.host)) passwordError();
  if (slash == std::string::npos) addressError("No database in database server path");
  size_t dbEnd = path.find('/', slash + 1);
  std::string db = path.substr(slash + 1, dbEnd == std::string::npos ? std::string::npos : dbEnd - slash - 1);
  // The connection's settings follow the database as "?key=value&...", each '/' in a value
  // written %2F: only the TLS mode and the authority's certificate are taken.
  std::string query;
  if (size_t q = db.find('?'); q != std::string::npos) {
    query = db.substr(q + 1);
    db.resize(q);
  }
  a.database = percentDecode(db);
  if (holdsPassword(a.database)) passwordError();
  if (a.database.empty()) addressError("No database in database server path");
  for (size_t at = 0; at < query.size();) {
    size_t end = query.find('&', at);
    if (end == std::string::npos) end = query.size();
    const std::string item = query.substr(at, end - at);
    at = end + 1;
    if (item.empty()) continue;
    const size_t eq = item.find('=');
    const std::string key = lowerText(percentDecode(item.substr(0, eq)));
    const std::string value = eq == std::string::npos ? std::string() : percentDecode(item.substr(eq + 1));
    if (key.find("password") != std::string::npos || holdsPassword(value)) passwordError();
    if (key == "sslmode") {
      if (!knownSslMode(value)) addressError("Bad sslmode in database server path");
      a.sslmode = value;
    } else if (key == "sslrootcert") {
      a.sslrootcert = value;
    } else {
      // Named by nothing it holds: an unknown key may be a secret typed in the wrong place.
      addressError("Unknown setting in database server path (only sslmode and sslrootcert are taken)");
    }
  }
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
namespace {

// A limit of the link in whole seconds from the environment; anything but plain digits (a typing
// error) leaves the default.
int secondsSetting(const char* name, int fallback) {
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  long n = 0;
  for (const char* c = v; *c; ++c) {
    if (*c < '0' || *c > '9') return fallback;
    n = n * 10 + (*c - '0');
    if (n > 86400) return fallback;
  }
  return static_cast<int>(n);
}

// Server notices (a lock given back that a lost session no longer held) are nobody's business
// on the station.
void quietNotice(void*, const char*) {}

}  // namespace

Session::Session(const Address& a, bool quiet) : address_(a), quiet_(quiet), location_(a.location), pid_(::getpid()) {
  connect();
}

void Session::connect() {
  const Address& a = address_;
  std::vector<const char*> keys, vals;
  std::deque<std::string> held;  // the values' storage while libpq reads them
  auto add = [&](const char* k, std::string v) {
    if (v.empty()) return;
    keys.push_back(k);
    vals.push_back(held.emplace_back(std::move(v)).c_str());
  };
  // A station whose link dies must not hold the others up: both ends probe a silent link and
  // give it up, the server ends a transaction left idle and no lock is waited for without end.
  const int keepalive = secondsSetting("VAB_DATABASE_KEEPALIVE", 10);
  const int link = secondsSetting("VAB_DATABASE_LINK_TIMEOUT", 30);
  const int idle = secondsSetting("VAB_DATABASE_IDLE_TIMEOUT", 30);
  const int lock = secondsSetting("VAB_DATABASE_LOCK_TIMEOUT", 10);
  lockTimeoutMs_ = lock * 1000;
  std::string options = "-c DateStyle=ISO,YMD -c client_min_messages=warning";
  options += " -c idle_in_transaction_session_timeout=" + std::to_string(idle * 1000);
  options += " -c lock_timeout=" + std::to_string(lock * 1000);
  options += " -c tcp_user_timeout=" + std::to_string(link * 1000);
  if (keepalive > 0)
    options += " -c tcp_keepalives_idle=" + std::to_string(keepalive) + " -c tcp_keepalives_interval=" +
               std::to_string(keepalive) + " -c tcp_keepalives_count=3";
  add("host", a.host);
  add("port", a.port);
  add("dbname", a.database);
  add("user", a.user);
  // The address's TLS mode, else the environment's (PGSSLMODE, which libpq reads itself), else
  // TLS where the server offers it.
  const char* envMode = std::getenv("PGSSLMODE");
  add("sslmode", !a.sslmode.empty() ? a.sslmode : envMode && *envMode ? std::string() : std::string("prefer"));
  add("sslrootcert", a.sslrootcert);
  add("application_name", "vab");
  add("client_encoding", "UTF8");
  add("connect_timeout", "15");
  add("keepalives", keepalive > 0 ? "1" : "0");
  if (keepalive > 0) {
    add("keepalives_idle", std::to_string(keepalive));
    add("keepalives_interval", std::to_string(keepalive));
    add("keepalives_count", "3");
  }
  add("tcp_user_timeout", std::to_string(link * 1000));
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
    e.subCode = kConnectionLost;
    if (quiet_) throw rt::RuntimeError(std::move(e));
    rt::throwError(std::move(e));
  }
  PQsetNoticeProcessor(conn_, quietNotice, nullptr);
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
  // A statement left undone in a pipeline by an earlier one's failure: that failure says why.
  if (msg.empty() && r && PQresultStatus(r) == PGRES_PIPELINE_ABORTED) msg = pipelineError_;
  if (msg.empty()) msg = PQerrorMessage(conn_);
  while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  const bool deadlock = state && std::strcmp(state, "40P01") == 0;
  if (r) PQclear(r);
  const bool inTx = txDepth_ > 0;
  if (inTx) txFailed_ = true;
  rt::ErrorInfo e = rt::makeError(gen ? gen : rt::EG_WRITE, op, "Database server error: " + msg, {}, "SERVER");
  e.fileName = location_;
  if (deadlock) {
    e.subCode = kDeadlock;
    deadlocked_ = true;
  }
  // The locks a lost session held are gone with it; outside a transaction the next statement
  // connects again (see reviveIfLost).
  if (broken()) {
    e.description = "The connection to the database server was lost: " + msg;
    e.subCode = kConnectionLost;
  }
  // Within a transaction these two are the document unit's to answer (it rolls back, tries
  // again or looks up what was stored, and tells the clerk which): no error block sees them
  // on the way.
  if (inTx && e.subCode != 0) throw rt::RuntimeError(std::move(e));
  rt::throwError(std::move(e));
}

void Session::drain() {
  if (pipeline_) PQclear(sync(false));
}

void Session::bind(const Params& p, std::vector<const char*>& vals, std::vector<int>& lens) {
  vals.resize(p.size());
  lens.resize(p.size());
  for (size_t i = 0; i < p.size(); ++i) {
    vals[i] = p.null_[i] ? nullptr : p.vals_[i].data();
    lens[i] = static_cast<int>(p.vals_[i].size());
  }
}

Result Session::checked(PGresult* r, int gen, const char* op) {
  ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
  if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK) fail(r, gen, op);
  return Result(r);
}

void Session::enterPipeline() {
  if (pipeline_) return;
  if (PQenterPipelineMode(conn_) != 1) fail(nullptr, rt::EG_WRITE, "send");
  pipeline_ = true;
}

void Session::sendQueued(const char* sql, const Params& p, bool prepared, bool inTransaction) {
  enterPipeline();
  ++statements_;
  std::vector<const char*> vals;
  std::vector<int> lens;
  bind(p, vals, lens);
  const int n = static_cast<int>(p.size());
  const int sent = prepared ? PQsendQueryPrepared(conn_, sql, n, vals.data(), lens.data(), p.bin_.data(), 0)
                            : PQsendQueryParams(conn_, sql, n, nullptr, vals.data(), lens.data(), p.bin_.data(), 0);
  if (sent != 1) {
    if (inTransaction) txFailed_ = true;
    fail(nullptr, rt::EG_WRITE, "send");
  }
  queued_.push_back({inTransaction, {}});
}

// Ends the pipeline: every queued statement's result is read and checked. A failed write of a
// transaction fails the transaction; a statement prepared in a failed pipeline is forgotten.
PGresult* Session::sync(bool keepLast) {
  if (!pipeline_) return nullptr;
  std::vector<Queued> queued;
  queued.swap(queued_);
  ++exchanges_;
  if (PQpipelineSync(conn_) != 1) lost(nullptr);
  queued.push_back({false, {}, true});
  // The caller's own statement is the last before the closing sync point.
  const size_t mine = keepLast && queued.size() >= 2 && !queued[queued.size() - 2].syncPoint ? queued.size() - 2 : queued.size();
  PGresult* last = nullptr;
  pipelineError_.clear();
  for (size_t i = 0; i < queued.size(); ++i) {
    const Queued& q = queued[i];
    if (q.syncPoint) {
      for (int empty = 0;;) {
        PGresult* x = PQgetResult(conn_);
        if (!x) {
          if (PQstatus(conn_) == CONNECTION_BAD || ++empty > 2) lost(last);
          continue;
        }
        const bool done = PQresultStatus(x) == PGRES_PIPELINE_SYNC;
        PQclear(x);
        if (done) break;
      }
      continue;
    }
    PGresult* r = PQgetResult(conn_);
    if (!r) lost(last);
    const ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
      std::string msg = st == PGRES_FATAL_ERROR ? PQresultErrorMessage(r) : "";
      while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
      if (!msg.empty() && pipelineError_.empty()) pipelineError_ = msg;
      if (q.inTransaction && txDepth_ > 0) {
        txFailed_ = true;
        if (queuedError_.empty() && !msg.empty()) queuedError_ = msg;
        const char* state = st == PGRES_FATAL_ERROR ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
        if (state && std::strcmp(state, "40P01") == 0) queuedDeadlock_ = true;
      }
      if (!q.prepared.empty())
        for (auto it = prepared_.begin(); it != prepared_.end(); ++it)
          if (it->second == q.prepared) {
            prepared_.erase(it);
            break;
          }
    }
    if (i == mine) {
      last = r;
    } else {
      PQclear(r);
    }
    // The end of this statement's results.
    while (PGresult* x = PQgetResult(conn_)) PQclear(x);
  }
  if (PQexitPipelineMode(conn_) != 1) lost(last);
  pipeline_ = false;
  return last;
}

// The pipeline broke off (the connection went): nothing of it is known to have been done.
void Session::lost(PGresult* keep) {
  if (keep) PQclear(keep);
  pipeline_ = false;
  queued_.clear();
  prepared_.clear();
  if (txDepth_ > 0) txFailed_ = true;
  // A connection whose pipeline broke off is never used again as it stands (its statements would
  // meet the pipeline left behind): closed, it is made again at the next statement outside a
  // transaction.
  if (conn_ && PQstatus(conn_) != CONNECTION_BAD && PQexitPipelineMode(conn_) != 1) {
    std::string why = PQerrorMessage(conn_);
    PQfinish(conn_);
    conn_ = nullptr;
    rt::ErrorInfo e = rt::makeError(rt::EG_WRITE, "send", "The connection to the database server was lost: " + why, {}, "SERVER");
    e.fileName = location_;
    e.subCode = kConnectionLost;
    if (txDepth_ > 0) throw rt::RuntimeError(std::move(e));
    rt::throwError(std::move(e));
  }
  fail(nullptr, rt::EG_WRITE, "send");
}

bool Session::lostNow() {
  // What the server sent on its own since (its end of the session, at a restart or an
  // administrator's word) is read without waiting: a statement never meets a session known gone.
  for (int i = 0; i < 2 && !broken(); ++i)
    if (PQconsumeInput(conn_) != 1) break;
  return broken();
}

void Session::reviveIfLost() {
  if (txDepth_ > 0 || !lostNow()) return;
  if (conn_) PQfinish(conn_);
  conn_ = nullptr;
  pipeline_ = false;
  queued_.clear();
  prepared_.clear();
  queuedError_.clear();
  pipelineError_.clear();
  txCounts_.clear();
  afterCommit_.clear();  // given back with the old session
  txFailed_ = false;
  connect();  // still no server: refused as any connection is, and tried again next time
  if (locks_.empty()) return;
  // What the window's handles hold (their tables' open locks, a lock on a record) is taken again
  // where it is still free; a lock another station took meanwhile is no longer the handle's.
  std::vector<Release> held;
  for (const auto& [key, h] : locks_) held.push_back({key.first, key.second, h.mode});
  Params p;
  lockArrays(held, p);
  Result r = run("SELECT l.t, l.o FROM unnest($1::int4[], $2::int4[], $3::boolean[]) AS l(t, o, x) "
                 "WHERE NOT (CASE WHEN l.x THEN pg_try_advisory_lock(l.t, l.o) ELSE pg_try_advisory_lock_shared(l.t, l.o) END)",
                 p, rt::EG_LOCK, "lock");
  for (int i = 0; i < r.rows(); ++i)
    locks_.erase(std::make_pair(static_cast<int32_t>(r.number(i, 0)), static_cast<int32_t>(r.number(i, 1))));
}

const std::string& Session::preparedName(const std::string& key, const std::function<std::string()>& sql, const Params& p,
                                         bool inPipeline, int gen, const char* op) {
  auto it = prepared_.find(key);
  if (it != prepared_.end()) return it->second;
  ++statements_;
  const std::string name = "vab" + std::to_string(++preparedCount_);
  if (inPipeline) {
    enterPipeline();
    if (PQsendPrepare(conn_, name.c_str(), sql().c_str(), static_cast<int>(p.size()), nullptr) != 1) {
      if (txDepth_ > 0) txFailed_ = true;
      fail(nullptr, gen, op);
    }
    queued_.push_back({txDepth_ > 0, name});
  } else {
    ++exchanges_;
    PGresult* r = PQprepare(conn_, name.c_str(), sql().c_str(), static_cast<int>(p.size()), nullptr);
    if (!r || PQresultStatus(r) != PGRES_COMMAND_OK) fail(r, gen, op);
    PQclear(r);
  }
  return prepared_.emplace(key, name).first->second;
}

void Session::sendHeld() {
  if (held_.empty()) return;
  std::map<const void*, HeldWrites> held;
  held.swap(held_);
  for (auto& [owner, h] : held) h.send();
}

void Session::holdWrites(const void* owner, std::function<void()> send, std::function<void()> drop) {
  held_[owner] = {std::move(send), std::move(drop)};
}

void Session::releaseWrites(const void* owner) { held_.erase(owner); }

uint32_t Session::countInTransaction(int32_t table) const {
  auto it = txCounts_.find(table);
  return txDepth_ > 0 && it != txCounts_.end() ? it->second.count : 0;
}

void Session::setCountInTransaction(int32_t table, uint32_t count) {
  if (txDepth_ > 0) txCounts_[table] = {count, count};
}

uint32_t Session::nextInTransaction(int32_t table) { return ++txCounts_.at(table).count; }

void Session::queueCount(int32_t table, TxCount& c) {
  if (c.count == c.server) return;
  Params p;
  p.num(table).num(c.count).num(c.server);
  static const std::string sql =
      "WITH u AS (UPDATE vab$tables SET reccount = $2 WHERE id = $1 AND reccount = $3 RETURNING id) "
      "SELECT (CASE WHEN count(*) = 1 THEN 'true' ELSE 'the record count of table ' || $1 || ' moved' END)::boolean FROM u";
  queuePrepared(sql, [] { return sql; }, p);
  c.server = c.count;
}

void Session::settleCount(int32_t table) {
  auto it = txCounts_.find(table);
  if (txDepth_ > 0 && it != txCounts_.end()) queueCount(table, it->second);
}

// A statement with those queued before it, in one exchange; nullptr when a write sent without
// waiting failed before it outside a transaction, and the statement is to go again alone.
PGresult* Session::withQueued(const char* sql, const Params& p, bool prepared) {
  sendQueued(sql, p, prepared, txDepth_ > 0);
  PGresult* r = sync(true);
  if (r && PQresultStatus(r) == PGRES_PIPELINE_ABORTED && txDepth_ == 0) {
    PQclear(r);
    return nullptr;
  }
  return r;
}

Result Session::run(const std::string& sql, const Params& p, int gen, const char* op) {
  reviveIfLost();
  sendHeld();
  if (pipeline_ && p.size() > 0)
    if (PGresult* r = withQueued(sql.c_str(), p, false)) return checked(r, gen, op);
  drain();
  ++statements_;
  std::vector<const char*> vals;
  std::vector<int> lens;
  bind(p, vals, lens);
  ++exchanges_;
  return checked(p.size() == 0 ? PQexec(conn_, sql.c_str())
                               : PQexecParams(conn_, sql.c_str(), static_cast<int>(p.size()), nullptr, vals.data(),
                                              lens.data(), p.bin_.data(), 0),
                 gen, op);
}

Result Session::runPrepared(const std::string& key, const std::function<std::string()>& sql, const Params& p, int gen,
                            const char* op) {
  reviveIfLost();
  sendHeld();
  if (pipeline_)
    if (PGresult* r = withQueued(preparedName(key, sql, p, true, gen, op).c_str(), p, true)) return checked(r, gen, op);
  drain();
  const std::string name = preparedName(key, sql, p, false, gen, op);
  ++statements_;
  std::vector<const char*> vals;
  std::vector<int> lens;
  bind(p, vals, lens);
  ++exchanges_;
  return checked(PQexecPrepared(conn_, name.c_str(), static_cast<int>(p.size()), vals.data(), lens.data(), p.bin_.data(), 0),
                 gen, op);
}

void Session::send(const std::string& sql, const Params& p) {
  reviveIfLost();
  sendHeld();
  sendQueued(sql.c_str(), p, false, txDepth_ > 0);
  if (txDepth_ == 0) {
    // Outside a transaction it is done and committed at once, whoever reads its result later:
    // the rows it touched must not stay held until this window's next statement.
    if (PQpipelineSync(conn_) != 1) fail(nullptr, rt::EG_WRITE, "send");
    queued_.push_back({false, {}, true});
  }
}

void Session::queuePrepared(const std::string& key, const std::function<std::string()>& sql, const Params& p) {
  // A long run of writes is read back now and then: the server must never wait on answers the
  // station has not read while the station waits on the server to take more.
  reviveIfLost();
  if (queued_.size() >= kMaxQueued) drain();
  const std::string name = preparedName(key, sql, p, true, rt::EG_WRITE, "write");
  sendQueued(name.c_str(), p, true, txDepth_ > 0);
}

void Session::begin() {
  if (txDepth_ == 0) reviveIfLost();
  if (txDepth_++ == 0) {
    txFailed_ = false;
    queuedError_.clear();
    queuedDeadlock_ = false;
    deadlocked_ = false;
    waitedFor_.reset();
    txCounts_.clear();
    try {
      sendHeld();
      // Goes out with the transaction's first statement.
      sendQueued("BEGIN", {}, false, true);
    } catch (...) {
      txDepth_ = 0;
      throw;
    }
  }
}

void Session::commit() {
  if (txDepth_ == 0) return;
  if (--txDepth_ > 0) return;
  ++txDepth_;  // the writes held back and the counts belong to the transaction
  try {
    sendHeld();
    for (auto& [table, c] : txCounts_) queueCount(table, c);
  } catch (...) {
    txFailed_ = true;
  }
  --txDepth_;
  txCounts_.clear();
  auto failed = [this] {
    const std::string why = queuedError_;
    const bool deadlock = queuedDeadlock_;
    txFailed_ = false;
    queuedError_.clear();
    queuedDeadlock_ = false;
    rollBackOnServer("COMMIT");
    rt::ErrorInfo e = rt::makeError(rt::EG_WRITE, "COMMIT",
                                    "Database server error: the transaction failed and was rolled back" +
                                        (why.empty() ? std::string() : ": " + why),
                                    {}, "SERVER");
    e.fileName = location_;
    if (deadlock) {
      e.subCode = kDeadlock;
      deadlocked_ = true;
      throw rt::RuntimeError(std::move(e));  // the unit's to try again
    }
    rt::throwError(std::move(e));
  };
  if (txFailed_) failed();
  // The commit goes out with the writes queued before it; one of them failing leaves the
  // transaction aborted and the commit undone. The locks given back within the transaction go
  // with it, waited for as ever; should the commit fail, they are given back after the rollback.
  ++txDepth_;
  sendQueued("COMMIT", {}, false, true);
  if (!afterCommit_.empty()) {
    Params p;
    const std::string& sql = unlockStatement(afterCommit_, p);
    sendQueued(preparedName(sql, [&] { return sql; }, p, true, rt::EG_LOCK, "unlock").c_str(), p, true, false);
  }
  try {
    drain();
  } catch (...) {
    --txDepth_;
    throw;
  }
  --txDepth_;
  if (txFailed_) failed();
  afterCommit_.clear();
}

void Session::rollback() {
  if (txDepth_ == 0) return;
  txDepth_ = 0;
  txFailed_ = false;
  queuedError_.clear();
  txCounts_.clear();
  std::map<const void*, HeldWrites> held;
  held.swap(held_);
  for (auto& [owner, h] : held) h.drop();
  rollBackOnServer("ROLLBACK");
}

// What is still out is read and the transaction rolled back, whatever fails on the way; then the
// locks given back within it are let go.
void Session::rollBackOnServer(const char* op) {
  if (broken()) {
    // The transaction went with the connection, and the locks with it.
    pipeline_ = false;
    queued_.clear();
    afterCommit_.clear();
    return;
  }
  try {
    drain();
  } catch (...) {
  }
  try {
    run("ROLLBACK", {}, rt::EG_WRITE, op);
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
  if (!run(sql, p, rt::EG_LOCK, "lock").flag(0, 0)) {
    if (mode != Mode::Exclusive || object <= 0 || txDepth_ == 0 || !waitLock(table, object)) return false;
  }
  Held& h = locks_[key];
  h.mode = mode;
  h.owners[owner] = 1;
  return true;
}

bool Session::waitLock(int32_t table, int32_t object) {
  // In a savepoint of its own: a wait given up (the lock timeout) leaves the transaction as it
  // was, and the caller's wait goes on as with any lock not had. A wait the server ends to break
  // a deadlock fails the transaction (fail() marks it for the unit to try again).
  // Each wait short (the server looks for a deadlock after a second), so that the caller's
  // retries and its question to the clerk come as they do on files.
  const int waitMs = lockTimeoutMs_ > 0 ? std::min(lockTimeoutMs_, kLockWaitMs) : kLockWaitMs;
  run("SAVEPOINT vab$wait; SET LOCAL lock_timeout = " + std::to_string(waitMs), {}, rt::EG_LOCK, "lock");
  Params p;
  p.num(table).num(object);
  std::vector<const char*> vals;
  std::vector<int> lens;
  bind(p, vals, lens);
  ++statements_;
  ++exchanges_;
  PGresult* r = PQexecParams(conn_, "SELECT pg_advisory_lock($1::int4, $2::int4)", 2, nullptr, vals.data(), lens.data(),
                             p.bin_.data(), 0);
  if (r && PQresultStatus(r) == PGRES_TUPLES_OK) {
    PQclear(r);
    run("RELEASE SAVEPOINT vab$wait; SET LOCAL lock_timeout = " + std::to_string(lockTimeoutMs_), {}, rt::EG_LOCK, "lock");
    return true;
  }
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  if (state && std::strcmp(state, "55P03") == 0) {
    PQclear(r);
    run("ROLLBACK TO SAVEPOINT vab$wait", {}, rt::EG_LOCK, "lock");
    return false;
  }
  waitedFor_ = std::make_pair(table, object);
  fail(r, rt::EG_LOCK, "lock");
}

void Session::awaitDeadlockWinner() {
  const auto lock = waitedFor_;
  waitedFor_.reset();
  if (!lock || txDepth_ > 0 || broken()) return;
  try {
    drain();
  } catch (...) {
    return;
  }
  Params p;
  p.num(lock->first).num(lock->second);
  std::vector<const char*> vals;
  std::vector<int> lens;
  bind(p, vals, lens);
  // Had only once the holder's transaction is over (or given up at the lock timeout), and given
  // back at once: nothing of this is the session's.
  for (const char* sql : {"SELECT pg_advisory_lock($1::int4, $2::int4)", "SELECT pg_advisory_unlock($1::int4, $2::int4)"}) {
    ++statements_;
    ++exchanges_;
    PGresult* r = PQexecParams(conn_, sql, 2, nullptr, vals.data(), lens.data(), p.bin_.data(), 0);
    const bool had = r && PQresultStatus(r) == PGRES_TUPLES_OK;
    if (r) PQclear(r);
    if (!had) return;
  }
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

// One statement for any number of locks, prepared once.
const std::string& Session::unlockStatement(const std::vector<Release>& locks, Params& p) {
  static const std::string sql =
      "SELECT count(*) FROM unnest($1::int4[], $2::int4[], $3::boolean[]) AS l(t, o, x) "
      "WHERE NOT (CASE WHEN l.x THEN pg_advisory_unlock(l.t, l.o) ELSE pg_advisory_unlock_shared(l.t, l.o) END)";
  lockArrays(locks, p);
  return sql;
}

void Session::lockArrays(const std::vector<Release>& locks, Params& p) {
  std::string tables = "{", objects = "{", exclusive = "{";
  for (const Release& l : locks) {
    if (tables.size() > 1) {
      tables += ',';
      objects += ',';
      exclusive += ',';
    }
    tables += std::to_string(l.table);
    objects += std::to_string(l.object);
    exclusive += l.mode == Mode::Exclusive ? 't' : 'f';
  }
  p.text(tables + "}").text(objects + "}").text(exclusive + "}");
}

void Session::giveBack(const std::vector<Release>& locks) {
  if (locks.empty()) return;
  if (lostNow()) return;  // gone with the session: nothing to connect again for
  if (txDepth_ > 0) {
    afterCommit_.insert(afterCommit_.end(), locks.begin(), locks.end());
    return;
  }
  // Waited for: another session that asks next must find the locks free.
  Params p;
  const std::string& sql = unlockStatement(locks, p);
  runPrepared(sql, [&] { return sql; }, p, rt::EG_LOCK, "unlock");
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
  // A session that lost its server connects again itself: the window's open tables hold it.
  if (it != mine.byLocation.end()) return it->second;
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
namespace {
// A sum over the calling task's sessions.
uint64_t summed(uint64_t (Session::*what)() const) {
  TaskSessions* mine = sessions().find(rt::currentTask().id());
  if (!mine) return 0;
  uint64_t n = 0;
  for (const auto& [loc, s] : mine->byLocation) n += ((*s).*what)();
  return n;
}
}  // namespace

uint64_t statementCount() { return summed(&Session::statements); }
uint64_t exchangeCount() { return summed(&Session::exchanges); }
}  // namespace vab::table::server
