// Sessions to a database server (libpq), one per task and server; the statements and the
// advisory-lock bookkeeping the server tables share. Internal to the table engine.
#pragma once

#include <libpq-fe.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/table/server.h"

namespace vab::table::server {

// A statement's result; rows and columns from 0.
class Result {
 public:
  Result() = default;
  explicit Result(PGresult* r) : r_(r) {}
  ~Result() {
    if (r_) PQclear(r_);
  }
  Result(Result&& o) noexcept : r_(std::exchange(o.r_, nullptr)) {}
  Result& operator=(Result&& o) noexcept {
    if (this != &o) {
      if (r_) PQclear(r_);
      r_ = std::exchange(o.r_, nullptr);
    }
    return *this;
  }
  int rows() const { return r_ ? PQntuples(r_) : 0; }
  bool null(int row, int col) const { return PQgetisnull(r_, row, col) != 0; }
  std::string_view text(int row, int col) const {
    return {PQgetvalue(r_, row, col), static_cast<size_t>(PQgetlength(r_, row, col))};
  }
  int64_t number(int row, int col) const;
  bool flag(int row, int col) const { return !null(row, col) && text(row, col) == "t"; }
  // A bytea column in the text form (hex).
  std::string bytes(int row, int col) const;

 private:
  PGresult* r_ = nullptr;
};

// The parameters of a statement: texts, binary values (bytea) and NULLs.
class Params {
 public:
  Params& text(std::string v) {
    vals_.push_back(std::move(v));
    null_.push_back(0);
    bin_.push_back(0);
    return *this;
  }
  Params& num(int64_t v) { return text(std::to_string(v)); }
  Params& bytes(std::string v) {
    vals_.push_back(std::move(v));
    null_.push_back(0);
    bin_.push_back(1);
    return *this;
  }
  Params& null() {
    vals_.emplace_back();
    null_.push_back(1);
    bin_.push_back(0);
    return *this;
  }
  size_t size() const { return vals_.size(); }
  const std::string& value(size_t i) const { return vals_[i]; }
  void clear() {
    vals_.clear();
    null_.clear();
    bin_.clear();
  }

 private:
  friend class Session;
  std::vector<std::string> vals_;
  std::vector<char> null_;
  std::vector<int> bin_;
};

// A double-quoted SQL name.
std::string quoteName(std::string_view name);
// The bytes of a bytea value as a quoted hex literal element for an array text.
std::string hexBytes(std::string_view bytes);

// One session of one task to one server. Not thread-safe: its task alone uses it.
class Session {
 public:
  // `quiet`: a failure to connect is the caller's to answer, raised past the error block.
  explicit Session(const Address& address, bool quiet = false);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const std::string& location() const { return location_; }
  // The server went away under it. Outside a transaction its next statement connects again and
  // takes back the locks its handles hold where they are still free, so the window's open
  // tables work on.
  bool broken() const { return !conn_ || PQstatus(conn_) == CONNECTION_BAD; }
  // Runs a statement; a failure raises a runtime error (`gen`, naming `op`) with the server's
  // message. A statement with a `key` is prepared once per session under that name.
  Result run(const std::string& sql, const Params& params = {}, int gen = 0, const char* op = "SQL");
  Result runPrepared(const std::string& key, const std::function<std::string()>& sql, const Params& params,
                     int gen = 0, const char* op = "SQL");
  // A statement whose result nobody waits for (giving back a lock): sent now, its result read
  // with the next statement's.
  void send(const std::string& sql, const Params& params = {});
  // A write of a transaction whose result nobody waits for: sent now, in one exchange with the
  // statements after it; a failure fails the transaction, whose commit then rolls back.
  void queuePrepared(const std::string& key, const std::function<std::string()>& sql, const Params& params);
  // Writes a handle holds back (an append whose record is still being filled): `send` queues
  // them before any other statement of the session goes out and before a commit; `drop` forgets
  // them at a rollback, which must not leave them to go out on their own afterwards.
  void holdWrites(const void* owner, std::function<void()> send, std::function<void()> drop);
  void releaseWrites(const void* owner);
  // The record count of a table this transaction appended to: nobody else appends to it until
  // the commit (the transaction holds the count's row). 0 when not known.
  uint32_t countInTransaction(int32_t table) const;
  // The count as the server has it after an append there.
  void setCountInTransaction(int32_t table, uint32_t count);
  // One more record appended here: its number. The server's count follows at the commit (or
  // at `settleCount`), checked to have stood where this transaction left it.
  uint32_t nextInTransaction(int32_t table);
  void settleCount(int32_t table);
  void forgetCount(int32_t table) { txCounts_.erase(table); }

  // Transactions of the document write unit (nesting counted here).
  void begin();
  void commit();
  void rollback();
  bool inTransaction() const { return txDepth_ > 0; }
  // The last transaction was ended by the server to break a deadlock.
  bool deadlocked() const { return deadlocked_; }
  // Outside a transaction, after such an end: waits until the lock it waited for is free.
  void awaitDeadlockWinner();

  // Advisory locks: (table id, object). Within the session the server does not keep handles
  // apart, so the session does: a lock is held for one handle (or, shared, for several), and
  // another handle of the same session is refused it as another station would be.
  enum class Mode { Shared, Exclusive };
  bool tryLock(int32_t table, int32_t object, Mode mode, const void* owner);
  void unlock(int32_t table, int32_t object, const void* owner);
  // Gives back several locks of `owner` in one statement.
  void unlockMany(int32_t table, const std::vector<int32_t>& objects, const void* owner);
  // A lock a statement of the caller's took on the server (in its RETURNING list, say).
  void noteLock(int32_t table, int32_t object, Mode mode, const void* owner);
  // Whether another handle of this session holds the lock (in any mode, or exclusively).
  bool heldByOther(int32_t table, int32_t object, const void* owner, bool exclusiveOnly = false) const;
  bool heldBy(int32_t table, int32_t object, const void* owner) const;
  // The records of `table` whose locks another handle of this session holds.
  bool otherRecordLocks(int32_t table, const void* owner) const;

  uint64_t statements() const { return statements_; }
  uint64_t exchanges() const { return exchanges_; }

  // Writes to a table through any handle of this session, counted: what one handle brought ahead
  // (a window of records) is dropped when another handle of the session wrote the table since.
  void wrote(int32_t table) { ++writes_[table]; }
  uint64_t writes(int32_t table) const {
    auto it = writes_.find(table);
    return it == writes_.end() ? 0 : it->second;
  }

 private:
  void connect();
  void reviveIfLost();
  bool lostNow();
  // Within a transaction a record lock another session holds is waited for on the server (as
  // long as the lock timeout allows), so that the server sees two stations waiting on each
  // other and ends one of them.
  bool waitLock(int32_t table, int32_t object);
  static constexpr int kLockWaitMs = 1500;
  int lockTimeoutMs_ = 0;
  Address address_;
  bool quiet_ = false;
  void drain();  // reads the results of statements sent without waiting
  [[noreturn]] void fail(PGresult* r, int gen, const char* op);
  // Statements go out in a pipeline once one is sent without waiting; `sync` ends it, reading
  // every result (the caller's own, when `keepLast`, is handed back).
  struct Queued {
    bool inTransaction = false;  // a failure fails the transaction
    std::string prepared;        // a statement prepared in the pipeline (forgotten if that failed)
    bool syncPoint = false;      // a point where the server ended what came before (and committed it)
  };
  static void bind(const Params& p, std::vector<const char*>& vals, std::vector<int>& lens);
  Result checked(PGresult* r, int gen, const char* op);
  PGresult* withQueued(const char* sql, const Params& p, bool prepared);
  void enterPipeline();
  void rollBackOnServer(const char* op);
  void sendQueued(const char* sql, const Params& p, bool prepared, bool inTransaction);
  PGresult* sync(bool keepLast);
  [[noreturn]] void lost(PGresult* keep);
  const std::string& preparedName(const std::string& key, const std::function<std::string()>& sql, const Params& p,
                                  bool inPipeline, int gen, const char* op);
  void sendHeld();
  PGconn* conn_ = nullptr;
  std::string location_;
  pid_t pid_ = 0;
  bool pipeline_ = false;
  std::vector<Queued> queued_;
  std::string queuedError_;     // the first failure of a queued write of this transaction
  bool queuedDeadlock_ = false;  // ... was the server's end of a deadlock
  bool deadlocked_ = false;
  std::optional<std::pair<int32_t, int32_t>> waitedFor_;  // the lock the deadlock's wait was for
  std::string pipelineError_;   // the first failure of the last pipeline
  size_t preparedCount_ = 0;
  static constexpr size_t kMaxQueued = 256;
  struct HeldWrites {
    std::function<void()> send, drop;
  };
  std::map<const void*, HeldWrites> held_;
  struct TxCount {
    uint32_t server = 0, count = 0;  // as the server has it, as this transaction has it
  };
  std::map<int32_t, TxCount> txCounts_;
  void queueCount(int32_t table, TxCount& c);
  int txDepth_ = 0;
  bool txFailed_ = false;
  uint64_t statements_ = 0;
  uint64_t exchanges_ = 0;
  std::map<std::string, std::string> prepared_;  // statement text -> prepared name
  struct Held {
    Mode mode = Mode::Shared;
    std::map<const void*, int> owners;  // handle -> count
  };
  struct Release {
    int32_t table, object;
    Mode mode;
  };
  // The locks of `owner` among `objects` that the server is to give back (held by no other
  // handle of the session), taken off the session's books.
  std::vector<Release> released(int32_t table, const std::vector<int32_t>& objects, const void* owner);
  std::map<std::pair<int32_t, int32_t>, Held> locks_;
  std::map<int32_t, uint64_t> writes_;
  // Within a transaction a lock is given back on the server only after the commit (or the
  // rollback): another station must not read what the lock guards before it is committed.
  std::vector<Release> afterCommit_;
  void giveBack(const std::vector<Release>& locks);
  static const std::string& unlockStatement(const std::vector<Release>& locks, Params& p);
  // The locks as a statement's three array parameters: tables, objects, exclusive.
  static void lockArrays(const std::vector<Release>& locks, Params& p);
  void runAfterCommit();
};

// The calling task's session to the server of `location` (made on first use).
std::shared_ptr<Session> sessionFor(const Address& address);
// The same by location, nullptr when the task has none.
std::shared_ptr<Session> findSession(const std::string& location);

// Lock objects of a table besides its records (record numbers are positive).
inline constexpr int32_t kHeaderLock = 0;
inline constexpr int32_t kFileLock = -1;
inline constexpr int32_t kOpenLock = -2;

}  // namespace vab::table::server
