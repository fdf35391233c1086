// Tables, memos and index orders on a database server, under the engine's DbfFile and IndexFile
// interfaces (see server.h for the layout on the server).
#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <optional>
#include <thread>
#include <unordered_map>

#include "platform/rt/codepage.h"
#include "platform/rt/error.h"
#include "platform/rt/strings.h"
#include "platform/table/index.h"
#include "platform/table/server.h"
#include "platform/table/server_session.h"

namespace vab::table::server {

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void tableError(int gen, const char* op, const std::string& what, const std::string& file,
                             Engine engine = Engine::DbfNtx) {
  rt::ErrorInfo e = rt::makeError(gen, op, what, {}, engineName(engine));
  e.fileName = file;
  rt::throwError(std::move(e));
}

// The table's name on the server: the path's name without its extension, in lower case.
std::string stemOf(const std::string& name) {
  std::string n = name;
  if (size_t dot = n.rfind('.'); dot != std::string::npos) n.resize(dot);
  return n;
}

std::string sqlNameOf(const std::string& upperStem) {
  std::string n = upperStem;
  for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return quoteName(n);
}

std::string fieldColumn(const std::string& fieldName) { return sqlNameOf(fieldName); }
std::string keyColumn(int32_t orderId) { return "\"k$" + std::to_string(orderId) + "\""; }

std::string structureText(const std::vector<FieldDef>& fields) {
  std::string out;
  for (const FieldDef& f : fields) {
    if (!out.empty()) out += ';';
    out += f.name + ':' + f.type + ':' + std::to_string(f.len) + ':' + std::to_string(f.dec);
  }
  return out;
}

std::vector<FieldDef> structureOf(std::string_view text) {
  std::vector<FieldDef> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(';', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view item = text.substr(at, end - at);
    FieldDef f;
    size_t a = item.find(':'), b = item.find(':', a + 1), c = item.find(':', b + 1);
    if (a == std::string_view::npos || b == std::string_view::npos || c == std::string_view::npos) break;
    f.name = std::string(item.substr(0, a));
    f.type = item[a + 1];
    f.len = std::atoi(std::string(item.substr(b + 1, c - b - 1)).c_str());
    f.dec = std::atoi(std::string(item.substr(c + 1)).c_str());
    out.push_back(f);
    at = end + 1;
  }
  return out;
}

std::string columnType(const FieldDef& f) {
  switch (f.type) {
    case 'C': case 'M': return "text";
    case 'N': case 'F': return "numeric";
    case 'D': return "date";
    case 'L': return "boolean";
    default: return "bytea";
  }
}

struct TableInfo {
  int32_t id = 0;
  std::string name;  // upper case, without extension
  std::string sql;   // the quoted SQL name
  Engine engine = Engine::DbfNtx;
  std::vector<FieldDef> fields;
};

std::optional<TableInfo> loadInfo(Session& s, const std::string& name) {
  Params p;
  p.text(name);
  static const std::string sql = "SELECT id, engine, fields FROM vab$tables WHERE name = $1";
  Result r = s.runPrepared(sql, [] { return sql; }, p, rt::EG_OPEN, "open");
  if (r.rows() == 0) return std::nullopt;
  TableInfo t;
  t.id = static_cast<int32_t>(r.number(0, 0));
  t.name = name;
  t.sql = sqlNameOf(name);
  t.engine = r.text(0, 1) == "FOXCDX" ? Engine::FoxCdx : Engine::DbfNtx;
  t.fields = structureOf(r.text(0, 2));
  return t;
}

uint32_t memoBlock(const DbfFile::FieldInfo& f, const uint8_t* rec) {
  if (f.len == 4) {
    return uint32_t(rec[f.offset]) | (uint32_t(rec[f.offset + 1]) << 8) | (uint32_t(rec[f.offset + 2]) << 16) |
           (uint32_t(rec[f.offset + 3]) << 24);
  }
  std::string s(reinterpret_cast<const char*>(rec + f.offset), static_cast<size_t>(f.len));
  return static_cast<uint32_t>(std::strtoul(s.c_str(), nullptr, 10));
}

void putMemo(const DbfFile::FieldInfo& f, uint8_t* rec, uint32_t block) {
  uint8_t* p = rec + f.offset;
  if (f.len == 4) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(block >> (8 * i));
    return;
  }
  const size_t len = static_cast<size_t>(f.len);
  std::string s = block == 0 ? std::string(len, ' ') : std::to_string(block);
  if (s.size() < len) s.insert(0, len - s.size(), ' ');
  std::memcpy(p, s.data(), len);
}

bool isNumberText(std::string_view t) {
  size_t i = 0;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
  bool digit = false, dot = false;
  for (; i < t.size(); ++i) {
    if (t[i] >= '0' && t[i] <= '9') {
      digit = true;
    } else if (t[i] == '.' && !dot) {
      dot = true;
    } else {
      return false;
    }
  }
  return digit;
}

bool validDate(int y, int m, int d) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1 || m < 1 || m > 12 || d < 1) return false;
  int dm = days[m - 1] + (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0) ? 1 : 0);
  return d <= dm;
}

std::string trimmed(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  return std::string(s.substr(b, e - b));
}

// The smallest byte string above every string that begins with `p`; empty when there is none.
std::string successor(std::string p) {
  while (!p.empty() && static_cast<uint8_t>(p.back()) == 0xFF) p.pop_back();
  if (!p.empty()) p.back() = static_cast<char>(static_cast<uint8_t>(p.back()) + 1);
  return p;
}

// Memo texts of a server table: a record image in memory names each memo by a slot that this
// handle hands out as it reads or is given a text; the text goes to the server with the record.
class ServerMemo : public MemoFile {
 public:
  std::string read(uint32_t block) override {
    auto it = slots_.find(block);
    return it == slots_.end() ? std::string() : it->second;
  }
  uint32_t write(std::string_view bytes) override {
    if (bytes.empty()) return 0;
    uint32_t slot = next_++;
    if (next_ == 0 || next_ > 999999999u) next_ = 1;
    slots_[slot] = std::string(bytes);
    // Only the records a walk last brought need their texts; an old record image whose text
    // was let go writes its memo as it stands on the server (see known()).
    while (slots_.size() > kKept) slots_.erase(slots_.begin());
    return slot;
  }
  std::string entry(uint32_t block) override { return read(block); }
  uint32_t blockSize() const override { return 512; }
  bool known(uint32_t block) const { return block == 0 || slots_.count(block) > 0; }

 private:
  static constexpr size_t kKept = 8192;
  std::map<uint32_t, std::string> slots_;
  uint32_t next_ = 1;
};

class ServerBag;

// A table on the server, as the work area's DbfFile.
class ServerTable : public DbfFile {
 public:
  ServerTable(std::shared_ptr<Session> s, TableInfo info, const std::string& path, Engine engine, bool exclusive,
              bool readOnly)
      : s_(std::move(s)), info_(std::move(info)) {
    path_ = path;
    engine_ = engine;
    exclusive_ = exclusive;
    readOnly_ = readOnly;
    version_ = engine == Engine::FoxCdx ? 0x30 : 0x03;
    codePage_ = rt::CodePage::Cp852;
    int off = 1;
    bool memo = false;
    for (const FieldDef& f : info_.fields) {
      FieldInfo fi;
      static_cast<FieldDef&>(fi) = f;
      fi.offset = off;
      off += f.len;
      fields_.push_back(fi);
      memo = memo || f.type == 'M';
    }
    recordLen_ = off;
    headerLen_ = 32 + 32 * static_cast<int>(fields_.size()) + 1;
    if (memo) {
      auto m = std::make_unique<ServerMemo>();
      memoSrv_ = m.get();
      memo_ = std::move(m);
    }
    select_ = "recno$, deleted$";
    for (const FieldInfo& f : fields_) select_ += ", " + fieldColumn(f.name);
  }

  ~ServerTable() override {
    try {
      flushPending();
    } catch (...) {
    }
    s_->releaseWrites(this);
    try {
      unlockAll();
      if (headerDepth_ > 0 && !exclusive_) s_->unlock(info_.id, kHeaderLock, this);
      headerDepth_ = 0;
      if (openLocked_) s_->unlock(info_.id, kOpenLock, this);
    } catch (...) {
    }
  }

  bool takeOpenLock() {
    openLocked_ = s_->tryLock(info_.id, kOpenLock, exclusive_ ? Session::Mode::Exclusive : Session::Mode::Shared, this);
    return openLocked_;
  }

  Session& session() { return *s_; }
  const TableInfo& info() const { return info_; }
  bool onServer() const override { return true; }

  // -- records ----------------------------------------------------------------------------------
  rt::Date lastUpdate() const override {
    Params p;
    p.num(info_.id);
    Result r = s_->run("SELECT to_char(updated, 'YYYYMMDD') FROM vab$tables WHERE id = $1", p, rt::EG_READ, "read");
    if (r.rows() == 0 || r.null(0, 0)) return rt::Date();
    return rt::Date::stod(r.text(0, 0));
  }

  uint32_t refreshCount() override {
    flushPending();
    // Appended to in this transaction: nobody else appends before the commit.
    if (const uint32_t n = s_->countInTransaction(info_.id)) return recCount_ = n;
    Params p;
    p.num(info_.id);
    static const std::string sql = "SELECT reccount FROM vab$tables WHERE id = $1";
    Result r = s_->runPrepared(sql, [] { return sql; }, p, rt::EG_READ, "read");
    if (r.rows() > 0) recCount_ = static_cast<uint32_t>(r.number(0, 0));
    countHold_ = holdId_;
    return recCount_;
  }

  uint32_t heldCount() override {
    // Held alone, nobody else appends; within a hold of the header lock, nobody else either.
    if (exclusive_ || (holdId_ != 0 && countHold_ == holdId_)) return recCount_;
    if (const uint32_t n = s_->countInTransaction(info_.id)) return recCount_ = n;
    return refreshCount();
  }

  void readRecord(uint32_t recno, uint8_t* buf) override {
    flushPending();
    countReads(1);
    if (takeCached(recno, buf)) {
      lastRead_ = recno;
      return;
    }
    // A walk in record order brings a window of records at a time, growing as it goes on.
    bool forward = true;
    uint32_t n = 1;
    if (lastRead_ != 0 && recno == lastRead_ + 1) {
      run_ = runForward_ ? std::min<uint32_t>(run_ * 4, kMaxWindow) : 8;
      runForward_ = true;
      n = run_;
    } else if (lastRead_ != 0 && recno + 1 == lastRead_) {
      run_ = !runForward_ ? std::min<uint32_t>(run_ * 4, kMaxWindow) : 8;
      runForward_ = false;
      forward = false;
      n = run_;
    } else {
      run_ = 1;
    }
    lastRead_ = recno;
    Params p;
    p.num(recno).num(n);
    const std::string sql = "SELECT " + select_ + " FROM " + info_.sql + " WHERE recno$ " + (forward ? ">=" : "<=") +
                            " $1 ORDER BY recno$ " + (forward ? "ASC" : "DESC") + " LIMIT $2";
    Result r = s_->runPrepared(sql, [&] { return sql; }, p, rt::EG_READ, "read");
    cacheRows(r, -1, nullptr);
    if (!takeCached(recno, buf)) {
      // No such record on the server (another station's append that was rolled back): a blank
      // record marked deleted, as a reader meets a record not written yet.
      blankRecord(buf);
      buf[0] = '*';
    }
  }

  void readRecords(uint32_t first, uint32_t count, uint8_t* buf) override {
    flushPending();
    countReads(count);
    const size_t len = static_cast<size_t>(recordLen_);
    for (uint32_t i = 0; i < count; ++i) {
      blankRecord(buf + i * len);
      buf[i * len] = '*';
    }
    Params p;
    p.num(first).num(first + count - 1);
    const std::string sql = "SELECT " + select_ + " FROM " + info_.sql + " WHERE recno$ BETWEEN $1 AND $2 ORDER BY recno$";
    Result r = s_->runPrepared(sql, [&] { return sql; }, p, rt::EG_READ, "read");
    std::vector<std::string> memos;
    for (int row = 0; row < r.rows(); ++row) {
      uint32_t recno = static_cast<uint32_t>(r.number(row, 0));
      if (recno < first || recno >= first + count) continue;
      decodeRow(r, row, buf + size_t(recno - first) * len, memos);
      placeMemos(buf + size_t(recno - first) * len, memos);
    }
  }

  void prefetchRecord(uint32_t) const override {}
  void beginBlockReads(bool, bool) override {}
  void endBlockReads() override {}

  void writeRecord(uint32_t recno, const uint8_t* buf) override {
    if (readOnly_) tableError(rt::EG_READONLY, "write", "Table is read-only", path_, engine_);
    if (pendRecno_ != 0 && pendRecno_ != recno) flushPending();
    pendRecno_ = recno;
    pendImage_.assign(buf, buf + recordLen_);
    hasImage_ = true;
    rows_.erase(recno);
    if (updateDepth_ == 0) flushPending();
  }

  // One statement: the append waits for no lock here (another station's file lock refuses it,
  // its header lock is waited out), the count moves on and the record goes in, locked for this
  // handle. The shared locks it takes on the header and file are the transaction's: let go at
  // once, or at the commit of a document written in one.
  uint32_t appendRecord(const uint8_t* buf) override {
    if (readOnly_) tableError(rt::EG_READONLY, "append", "Table is read-only", path_, engine_);
    flushPending();
    if (!exclusive_ && !fileLocked_ && s_->heldByOther(info_.id, kFileLock, this, true)) return 0;
    const bool lockIt = !exclusive_ && !fileLocked_;
    if (const uint32_t known = s_->countInTransaction(info_.id); known != 0 && !memoSrv_) {
      // This transaction appended to the table already: it holds the count, so the record's
      // number is known here, and the record goes to the server once it is filled.
      if (s_->heldByOther(info_.id, kHeaderLock, this)) return 0;
      DbfFile::writePoint();
      const uint32_t got = s_->nextInTransaction(info_.id);
      holdAppend(got, buf, lockIt && !sharedFile_, lockIt);
      appended(got, lockIt);
      return got;
    }
    // The transaction's first append to the table takes the count and the new number's locks,
    // and the record goes to the server once it is filled, as the appends after it do.
    if (s_->inTransaction() && !memoSrv_) return reserveAppend(buf, lockIt);
    if (appendSql_.empty()) {
      std::string cols = "recno$, deleted$", vals = "c.reccount, $2::boolean";
      int n = 3;
      for (const FieldInfo& f : fields_) {
        cols += ", " + fieldColumn(f.name);
        vals += ", $" + std::to_string(n++) + "::" + columnType(f);
      }
      const std::string lockCheck = "pg_try_advisory_xact_lock_shared($1::int4, 0) AS h, "
                                    "pg_try_advisory_xact_lock_shared($1::int4, -1) AS f";
      appendSql_ =
          "WITH g AS (SELECT " + lockCheck + "), "
          "c AS (UPDATE vab$tables SET reccount = reccount + 1 WHERE id = $1 AND (SELECT h AND f FROM g) RETURNING reccount), "
          "i AS (INSERT INTO " + info_.sql + " (" + cols + ") SELECT " + vals + " FROM c RETURNING recno$) "
          "SELECT g.h, g.f, i.recno$, (CASE WHEN $" + std::to_string(n) + "::boolean THEN pg_try_advisory_lock_shared($1::int4, -1) "
          "ELSE true END) AND (CASE WHEN $" + std::to_string(n + 1) + "::boolean THEN pg_try_advisory_lock($1::int4, i.recno$::int4) "
          "ELSE true END) FROM g LEFT JOIN i ON true";
    }
    Params p;
    p.num(info_.id);
    bindImage(buf, p, true);
    p.text(lockIt && !sharedFile_ ? "t" : "f").text(lockIt ? "t" : "f");
    bool numberLocked = false;
    const uint32_t got = runAppend(appendSql_, p, numberLocked);
    if (got == 0) return 0;
    if (lockIt && !numberLocked) {
      // A session whose document was rolled back still holds the lock of the record number it
      // had: the record stays blank and deleted, and the append is refused.
      refuseAppend();
      return 0;
    }
    s_->setCountInTransaction(info_.id, got);
    appended(got, lockIt);
    return got;
  }

  // Runs an append's statement, waiting out another station's header lock: the number it got (0
  // when another station's file lock or this window's other hold of the header refuses it), and
  // whether the lock of that number was had.
  uint32_t runAppend(const std::string& sql, const Params& p, bool& numberLocked) {
    const bool sameHeaderHolder = s_->heldByOther(info_.id, kHeaderLock, this);
    DbfFile::writePoint();
    for (int tries = 0; tries < 2000 && !sameHeaderHolder; ++tries) {
      Result r = s_->runPrepared(sql, [&] { return sql; }, p, rt::EG_WRITE, "append");
      if (r.rows() == 0 || !r.flag(0, 1)) return 0;  // another station's file lock
      if (!r.flag(0, 0)) {                         // another station's header lock: waited out
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      const uint32_t got = static_cast<uint32_t>(r.number(0, 2));
      if (got == 0) tableError(rt::EG_CORRUPTION, "append", "Table missing on the server", path_, engine_);
      numberLocked = r.flag(0, 3);
      return got;
    }
    return 0;
  }

  // An append refused after its statement took the shared file lock: that lock is given back
  // with the rest, not kept by the session until it ends.
  void refuseAppend() {
    if (!exclusive_ && !fileLocked_ && !sharedFile_) {
      s_->noteLock(info_.id, kFileLock, Session::Mode::Shared, this);
      sharedFile_ = true;
    }
    unlockAll();
  }

  // The record under its number, held back until it is filled; its statement takes the locks
  // named here.
  void holdAppend(uint32_t recno, const uint8_t* buf, bool fileLock, bool recordLock) {
    pendRecno_ = recno;
    pendImage_.assign(buf, buf + recordLen_);
    appendImage_ = pendImage_;
    hasImage_ = true;
    pendInsert_ = true;
    insertFileLock_ = fileLock;
    insertRecordLock_ = recordLock;
    s_->holdWrites(this, [this] { flushPending(); }, [this] { dropPending(false); });
  }

  uint32_t reserveAppend(const uint8_t* buf, bool lockIt) {
    static const std::string sql =
        "WITH g AS (SELECT pg_try_advisory_xact_lock_shared($1::int4, 0) AS h, "
        "pg_try_advisory_xact_lock_shared($1::int4, -1) AS f), "
        "c AS (UPDATE vab$tables SET reccount = reccount + 1 WHERE id = $1 AND (SELECT h AND f FROM g) RETURNING reccount) "
        "SELECT g.h, g.f, c.reccount, (CASE WHEN $2::boolean THEN pg_try_advisory_lock_shared($1::int4, -1) ELSE true END) "
        "AND (CASE WHEN $3::boolean THEN pg_try_advisory_lock($1::int4, c.reccount::int4) ELSE true END) "
        "FROM g LEFT JOIN c ON true";
    Params p;
    p.num(info_.id).text(lockIt && !sharedFile_ ? "t" : "f").text(lockIt ? "t" : "f");
    bool numberLocked = false;
    const uint32_t got = runAppend(sql, p, numberLocked);
    if (got == 0) return 0;
    s_->setCountInTransaction(info_.id, got);
    if (lockIt && !numberLocked) {
      // A session whose document was rolled back still holds the lock of the number: the
      // number is taken by a blank, deleted record, and the append is refused.
      Params q;
      q.num(got);
      const std::string blank = "INSERT INTO " + info_.sql + " (recno$, deleted$) VALUES ($1, true)";
      s_->queuePrepared(blank, [&] { return blank; }, q);
      refuseAppend();
      return 0;
    }
    holdAppend(got, buf, false, false);
    appended(got, lockIt);
    return got;
  }

  // The books of an append: the locks the new record came with, the count.
  void appended(uint32_t got, bool lockIt) {
    if (lockIt) {
      if (!sharedFile_) {
        s_->noteLock(info_.id, kFileLock, Session::Mode::Shared, this);
        sharedFile_ = true;
      }
      s_->noteLock(info_.id, static_cast<int32_t>(got), Session::Mode::Exclusive, this);
      locked_.insert(got);
    }
    rows_.erase(got);
    recCount_ = got;
    countHold_ = holdId_;
    noteWrite();
    touchDate();
  }

  bool appendable() override {
    return exclusive_ || fileLocked_ || !s_->heldByOther(info_.id, kFileLock, this, true);
  }

  void zap() override {
    flushPending();
    s_->settleCount(info_.id);
    s_->begin();
    try {
      s_->run("DELETE FROM " + info_.sql, {}, rt::EG_WRITE, "ZAP");
      Params p;
      p.num(info_.id);
      s_->run("UPDATE vab$tables SET reccount = 0 WHERE id = $1", p, rt::EG_WRITE, "ZAP");
      s_->commit();
    } catch (...) {
      s_->rollback();
      throw;
    }
    rows_.clear();
    recCount_ = 0;
    s_->forgetCount(info_.id);
    noteWrite();
  }

  void renameField(int index, std::string_view name) override {
    std::string n = rt::upper(trimmed(name));
    bool ok = !n.empty() && n.size() <= 10;
    for (size_t i = 0; i < fields_.size(); ++i) ok = ok && (static_cast<int>(i) == index || fields_[i].name != n);
    if (!ok) tableError(rt::EG_ARG, "RENAME", "Invalid field name: " + n, path_, engine_);
    FieldInfo& f = fields_.at(static_cast<size_t>(index));
    s_->begin();
    try {
      s_->run("ALTER TABLE " + info_.sql + " RENAME COLUMN " + fieldColumn(f.name) + " TO " + fieldColumn(n), {},
              rt::EG_WRITE, "RENAME");
      info_.fields[static_cast<size_t>(index)].name = n;
      Params p;
      p.text(structureText(info_.fields)).num(info_.id);
      s_->run("UPDATE vab$tables SET fields = $1 WHERE id = $2", p, rt::EG_WRITE, "RENAME");
      s_->commit();
    } catch (...) {
      s_->rollback();
      info_.fields[static_cast<size_t>(index)].name = f.name;
      throw;
    }
    f.name = n;
    select_ = "recno$, deleted$";
    for (const FieldInfo& g : fields_) select_ += ", " + fieldColumn(g.name);
    appendSql_.clear();
    insertSql_.clear();
  }

  uint32_t pack(const std::function<bool(uint32_t, const uint8_t*)>& keep, const std::vector<uint32_t>* sequence,
                const std::function<void(int)>& step) override {
    if (sequence) tableError(rt::EG_UNSUPPORTED, "PACK", "A pack in another order is not done on the server", path_, engine_);
    flushPending();
    const uint32_t n = refreshCount();
    std::string drop = "{";
    const uint32_t per = 4096;
    std::vector<uint8_t> block(size_t(per) * size_t(recordLen_));
    for (uint32_t first = 1; first <= n; first += per) {
      const uint32_t count = std::min(per, n - first + 1);
      readRecords(first, count, block.data());
      for (uint32_t i = 0; i < count; ++i)
        if (!keep(first + i, block.data() + size_t(i) * size_t(recordLen_))) {
          if (drop.size() > 1) drop += ',';
          drop += std::to_string(first + i);
        }
    }
    drop += '}';
    if (step) step(1);
    s_->settleCount(info_.id);
    s_->begin();
    uint32_t left = 0;
    try {
      Params p;
      p.text(drop);
      s_->run("DELETE FROM " + info_.sql + " WHERE recno$ = ANY($1::int8[])", p, rt::EG_WRITE, "PACK");
      s_->run("UPDATE " + info_.sql + " t SET recno$ = -n.rn FROM (SELECT recno$ AS r, row_number() OVER (ORDER BY recno$) AS rn FROM " +
                  info_.sql + ") n WHERE t.recno$ = n.r",
              {}, rt::EG_WRITE, "PACK");
      s_->run("UPDATE " + info_.sql + " SET recno$ = -recno$", {}, rt::EG_WRITE, "PACK");
      Params q;
      q.num(info_.id);
      Result r = s_->run("UPDATE vab$tables SET reccount = (SELECT count(*) FROM " + info_.sql +
                             ") WHERE id = $1 RETURNING reccount",
                         q, rt::EG_WRITE, "PACK");
      left = static_cast<uint32_t>(r.number(0, 0));
      s_->commit();
    } catch (...) {
      s_->rollback();
      throw;
    }
    for (int k = 2; k <= 5; ++k)
      if (step) step(k);
    rows_.clear();
    recCount_ = left;
    s_->forgetCount(info_.id);
    noteWrite();
    return left;
  }

  void replaceWith(const std::string&, const std::string&, const std::string&) override {
    tableError(rt::EG_UNSUPPORTED, "replace", "A server table is not replaced by files", path_, engine_);
  }

  void writeBack() override { flushPending(); }
  void writeBackThrough(uint32_t) override { flushPending(); }
  uint32_t dropUnwritten() override { return 0; }
  void flush() override { flushPending(); }

  // -- locks ----------------------------------------------------------------------------------
  bool lockRecord(uint32_t recno) override {
    if (exclusive_ || fileLocked_ || locked_.count(recno)) return true;
    if (recno == 0 || (recno > recCount_ && recno > refreshCount())) return false;
    return lockRecordUnchecked(recno);
  }

  void unlockRecord(uint32_t recno) override {
    flushPending();
    if (!locked_.erase(recno)) return;
    s_->unlock(info_.id, static_cast<int32_t>(recno), this);
    if (locked_.empty() && sharedFile_) {
      s_->unlock(info_.id, kFileLock, this);
      sharedFile_ = false;
    }
  }

  bool lockFile() override {
    if (exclusive_) return fileLocked_ = true;
    if (fileLocked_) return true;
    flushPending();
    if (!locked_.empty()) unlockAll();
    if (!s_->tryLock(info_.id, kFileLock, Session::Mode::Exclusive, this)) return false;
    fileLocked_ = true;
    rows_.clear();
    return true;
  }

  void unlockAll() override {
    // The record first, in a statement of its own: a lock given back within the statement that
    // writes the record would let another station read it before the write is committed.
    flushPending();
    std::vector<int32_t> objects;
    for (uint32_t r : locked_) objects.push_back(static_cast<int32_t>(r));
    if (sharedFile_ || (fileLocked_ && !exclusive_)) objects.push_back(kFileLock);
    locked_.clear();
    sharedFile_ = false;
    fileLocked_ = false;
    s_->unlockMany(info_.id, objects, this);
  }

  void unlockAllWithHeader() override {
    unlockAll();
    if (headerDepth_ == 1) {
      headerDepth_ = 0;
      holdId_ = 0;
      if (!exclusive_) s_->unlock(info_.id, kHeaderLock, this);
    }
  }

  void keepWriteLock(bool) override {}

  bool isRecordLocked(uint32_t recno) const override { return exclusive_ || fileLocked_ || locked_.count(recno) > 0; }

  bool recordHeldElsewhere(uint32_t recno) const override {
    if (s_->heldByOther(info_.id, static_cast<int32_t>(recno), this) || s_->heldByOther(info_.id, kFileLock, this, true))
      return true;
    Params p;
    p.num(info_.id).num(recno);
    Result r = s_->run(
        "SELECT EXISTS (SELECT 1 FROM pg_locks WHERE locktype = 'advisory' AND objsubid = 2 AND granted AND "
        "pid <> pg_backend_pid() AND classid::bigint = $1::bigint AND objid::bigint IN ($2::bigint, 4294967295))",
        p, rt::EG_READ, "lock");
    return r.flag(0, 0);
  }

  bool lockHeader(int tries) override {
    if (exclusive_) return true;
    if (headerDepth_ > 0) {
      ++headerDepth_;
      return true;
    }
    flushPending();
    for (int i = 0; i < std::max(1, tries); ++i) {
      if (s_->tryLock(info_.id, kHeaderLock, Session::Mode::Exclusive, this)) {
        headerDepth_ = 1;
        holdId_ = ++holds_;
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  void unlockHeader() override {
    if (exclusive_ || headerDepth_ == 0) return;
    if (--headerDepth_ > 0) return;
    holdId_ = 0;
    try {
      flushPending();
    } catch (...) {
      // The lock goes back whatever became of the write: a held header lock would stop every
      // other station appending here.
      s_->unlock(info_.id, kHeaderLock, this);
      throw;
    }
    s_->unlock(info_.id, kHeaderLock, this);
  }

  // -- index files ------------------------------------------------------------------------------
  std::unique_ptr<IndexFile> openIndexFile(const std::string& path, IndexFormat format, const OpenOptions& options) override;
  std::unique_ptr<IndexFile> createIndexFile(const std::string& path, IndexFormat format) override;
  bool indexFileExists(const std::string& path) override {
    Params p;
    p.text(parseAddress(path).name);
    return s_->run("SELECT 1 FROM vab$orders WHERE bag = $1 LIMIT 1", p, rt::EG_OPEN, "open").rows() > 0;
  }
  bool removeIndexFile(const std::string& path) override {
    dropBagOrders(parseAddress(path).name);
    return true;
  }
  bool renameIndexFile(const std::string& from, const std::string& to) override {
    const std::string a = parseAddress(from).name, b = parseAddress(to).name;
    s_->begin();
    try {
      dropBagOrders(b);
      Params p;
      p.text(a).text(b);
      s_->run("UPDATE vab$orders SET bag = $2 WHERE bag = $1", p, rt::EG_WRITE, "rename");
      s_->commit();
    } catch (...) {
      s_->rollback();
      throw;
    }
    return true;
  }

  // -- what the orders ask --------------------------------------------------------------------
  // The orders' key changes of the record being written go out with it in one statement.
  void beginUpdate() { ++updateDepth_; }
  void endUpdate(bool ended) {
    if (updateDepth_ == 0) return;
    if (--updateDepth_ > 0) return;
    if (ended) {
      flushPending();
    } else {
      dropPending();
    }
  }
  void setKey(int32_t orderId, uint32_t recno, std::optional<std::string> key) {
    if (pendRecno_ != 0 && pendRecno_ != recno) flushPending();
    pendRecno_ = recno;
    pendKeys_[orderId] = std::move(key);
    if (updateDepth_ == 0) flushPending();
  }
  void flushPending() {
    Params p;
    std::string sql;
    uint32_t recno = 0;
    if (pendInsert_) {
      pendingInsert(sql, p, recno);
      s_->releaseWrites(this);
    } else if (!pendingUpdate(sql, p, recno)) {
      return;
    }
    DbfFile::writePoint();
    // Within a transaction nothing waits for a write: it goes out with what follows, and a
    // failure fails the transaction.
    if (s_->inTransaction()) {
      s_->queuePrepared(sql, [&] { return sql; }, p);
    } else {
      s_->runPrepared(sql, [&] { return sql; }, p, rt::EG_WRITE, "write");
    }
    wroteRecord(recno);
  }

  // The statement that appends the held-back record with its values and keys under the number
  // it was given, taking the locks it came with; anything else fails the transaction. The count
  // follows at the commit.
  void pendingInsert(std::string& sql, Params& p, uint32_t& recno) {
    recno = pendRecno_;
    p.num(info_.id);
    bindImage(pendImage_.data(), p, true);
    std::vector<int32_t> keys;
    for (const auto& [id, key] : pendKeys_) {
      keys.push_back(id);
      if (key) {
        p.bytes(*key);
      } else {
        p.null();
      }
    }
    p.num(recno).text(insertFileLock_ ? "t" : "f").text(insertRecordLock_ ? "t" : "f");
    // The statement's text depends only on the fields and the keys the record goes in with.
    if (insertSql_.empty() || keys != insertKeys_) {
      std::string cols = "recno$, deleted$", vals = "$2::boolean";
      int n = 3;
      for (const FieldInfo& f : fields_) {
        cols += ", " + fieldColumn(f.name);
        vals += ", $" + std::to_string(n++) + "::" + columnType(f);
      }
      for (int32_t id : keys) {
        cols += ", " + keyColumn(id);
        vals += ", $" + std::to_string(n++) + "::bytea";
      }
      const std::string at = "$" + std::to_string(n), fileLock = "$" + std::to_string(n + 1),
                        recordLock = "$" + std::to_string(n + 2);
      insertSql_ = "WITH i AS (INSERT INTO " + info_.sql + " (" + cols + ") VALUES (" + at + "::bigint, " + vals +
                   ") RETURNING recno$) "
                   "SELECT (CASE WHEN (CASE WHEN " + fileLock + "::boolean THEN pg_try_advisory_lock_shared($1::int4, -1) ELSE true END) "
                   "AND (CASE WHEN " + recordLock + "::boolean THEN pg_try_advisory_lock($1::int4, i.recno$::int4) ELSE true END) "
                   "THEN 'true' ELSE 'record ' || i.recno$ || ' could not be locked' END)::boolean FROM i";
      insertKeys_ = std::move(keys);
    }
    sql = insertSql_;
    pendInsert_ = false;
    dropPending();
  }

  // The statement that writes the pending record and keys (false when there is nothing to
  // write); the pending write is taken.
  bool pendingUpdate(std::string& sql, Params& p, uint32_t& recno) {
    if (pendRecno_ == 0) return false;
    recno = pendRecno_;
    sql = "UPDATE " + info_.sql + " SET ";
    int n = 1;
    bool any = false;
    auto comma = [&] {
      if (any) sql += ", ";
      any = true;
    };
    if (hasImage_) {
      const uint8_t* buf = pendImage_.data();
      comma();
      sql += "deleted$ = $" + std::to_string(n++);
      p.text(buf[0] == '*' ? "t" : "f");
      for (size_t i = 0; i < fields_.size(); ++i) {
        const FieldInfo& f = fields_[i];
        // A memo whose text this handle let go is left as it stands on the server.
        if (f.type == 'M' && memoSrv_ && !memoSrv_->known(memoBlock(f, buf))) continue;
        comma();
        sql += fieldColumn(f.name) + " = $" + std::to_string(n++) + "::" + columnType(f);
        bindField(f, buf, p);
      }
    }
    for (const auto& [id, key] : pendKeys_) {
      comma();
      sql += keyColumn(id) + " = $" + std::to_string(n++) + "::bytea";
      if (key) {
        p.bytes(*key);
      } else {
        p.null();
      }
    }
    sql += " WHERE recno$ = $" + std::to_string(n);
    p.num(recno);
    dropPending();
    return any;
  }

  void wroteRecord(uint32_t recno) {
    rows_.erase(recno);
    noteWrite();
    touchDate();
  }

  // A keyset query in an order: rows with their keys, cached for the reads that follow; the
  // entries (key, recno) in the order the query gives them.
  enum class From { All, AtOrAbove, Below, After, Exactly };
  void fetchKeys(int32_t orderId, From from, const std::string& key, uint32_t recno, bool physForward, uint32_t limit,
                 std::vector<std::pair<std::string, uint32_t>>& out, int64_t offset = 0) {
    flushPending();
    out.clear();
    const std::string k = keyColumn(orderId);
    std::string where;
    Params p;
    switch (from) {
      case From::All: where = k + " IS NOT NULL"; break;
      case From::AtOrAbove: where = k + " >= $1"; p.bytes(key); break;
      case From::Below: where = k + " < $1"; p.bytes(key); break;
      case From::After:
        where = "(" + k + ", recno$) " + (physForward ? ">" : "<") + " ($1, $2::bigint)";
        p.bytes(key).num(recno);
        break;
      case From::Exactly:
        where = k + " = $1 AND recno$ = $2::bigint";
        p.bytes(key).num(recno);
        break;
    }
    const std::string dir = physForward ? " ASC" : " DESC";
    const int lim = static_cast<int>(p.size()) + 1;
    p.num(limit);
    std::string sql = "SELECT " + select_ + ", " + k + " FROM " + info_.sql + " WHERE " + where + " ORDER BY " + k +
                      dir + ", recno$" + dir + " LIMIT $" + std::to_string(lim);
    if (offset > 0) {
      sql += " OFFSET $" + std::to_string(lim + 1);
      p.num(offset);
    }
    Result r = s_->runPrepared(sql, [&] { return sql; }, p, rt::EG_READ, "seek");
    cacheRows(r, static_cast<int>(fields_.size()) + 2, &out);
  }

  Result query(const std::string& sql, const Params& p, const char* op) {
    flushPending();
    return s_->runPrepared(sql, [&] { return sql; }, p, rt::EG_READ, op);
  }
  void exec(const std::string& sql, const Params& p, const char* op) {
    flushPending();
    s_->run(sql, p, rt::EG_WRITE, op);
  }
  void forgetRows() { rows_.clear(); }

  // Where the writes to the table through this session stood when something was brought ahead.
  struct WriteMark {
    uint64_t all = 0, own = 0;
  };
  WriteMark writeMark() const { return {s_->writes(info_.id), ownWrites_}; }
  // Whether another handle of this session wrote the table since `m`.
  bool othersWroteSince(const WriteMark& m) const { return s_->writes(info_.id) - m.all != ownWrites_ - m.own; }

  // Every key of an order at once (a build): the column emptied, then filled in batches.
  void fillKeys(int32_t orderId, std::vector<std::pair<std::string, uint32_t>>& entries, bool unique) {
    flushPending();
    const std::string k = keyColumn(orderId);
    if (unique) {
      // The first record of a key keeps it.
      std::unordered_map<std::string, bool> seen;
      std::vector<std::pair<std::string, uint32_t>> kept;
      for (auto& e : entries)
        if (seen.emplace(e.first, true).second) kept.push_back(std::move(e));
      entries.swap(kept);
    }
    s_->begin();
    try {
      s_->run("UPDATE " + info_.sql + " SET " + k + " = NULL WHERE " + k + " IS NOT NULL", {}, rt::EG_WRITE, "INDEX");
      const size_t per = 20000;
      for (size_t at = 0; at < entries.size(); at += per) {
        std::string recnos = "{", keys = "{";
        for (size_t i = at; i < std::min(entries.size(), at + per); ++i) {
          if (i > at) {
            recnos += ',';
            keys += ',';
          }
          recnos += std::to_string(entries[i].second);
          keys += hexBytes(entries[i].first);
        }
        recnos += '}';
        keys += '}';
        Params p;
        p.text(recnos).text(keys);
        s_->run("UPDATE " + info_.sql + " t SET " + k + " = u.k FROM unnest($1::int8[], $2::bytea[]) AS u(r, k) " +
                    "WHERE t.recno$ = u.r",
                p, rt::EG_WRITE, "INDEX");
      }
      s_->commit();
    } catch (...) {
      s_->rollback();
      throw;
    }
    rows_.clear();
    noteWrite();
  }

  void dropBagOrders(const std::string& bag) {
    Params p;
    p.text(bag);
    Result r = s_->run("SELECT o.id, t.name FROM vab$orders o JOIN vab$tables t ON t.id = o.tbl WHERE o.bag = $1", p,
                       rt::EG_WRITE, "erase");
    if (r.rows() == 0) return;
    s_->begin();
    try {
      for (int i = 0; i < r.rows(); ++i)
        s_->run("ALTER TABLE " + sqlNameOf(std::string(r.text(i, 1))) + " DROP COLUMN IF EXISTS " +
                    keyColumn(static_cast<int32_t>(r.number(i, 0))),
                {}, rt::EG_WRITE, "erase");
      s_->run("DELETE FROM vab$orders WHERE bag = $1", p, rt::EG_WRITE, "erase");
      s_->commit();
    } catch (...) {
      s_->rollback();
      throw;
    }
  }

 private:
  static constexpr uint32_t kMaxWindow = 1024;

  bool lockRecordUnchecked(uint32_t recno) {
    if (exclusive_ || fileLocked_) return true;
    flushPending();
    if (!sharedFile_) {
      if (!s_->tryLock(info_.id, kFileLock, Session::Mode::Shared, this)) return false;
      sharedFile_ = true;
    }
    if (!s_->tryLock(info_.id, static_cast<int32_t>(recno), Session::Mode::Exclusive, this)) {
      if (locked_.empty()) {
        s_->unlock(info_.id, kFileLock, this);
        sharedFile_ = false;
      }
      return false;
    }
    locked_.insert(recno);
    rows_.erase(recno);  // read fresh once locked
    return true;
  }

  void noteWrite() {
    ++ownWrites_;
    s_->wrote(info_.id);
  }

  void touchDate() {
    if (dateTouched_) return;
    dateTouched_ = true;
    Params p;
    p.num(info_.id);
    s_->send("UPDATE vab$tables SET updated = current_date WHERE id = $1 AND updated IS DISTINCT FROM current_date", p);
  }

  // What is held back is forgotten; an append held back keeps its blank record unless the
  // transaction is rolled back (`keepAppend` false).
  void dropPending(bool keepAppend = true) {
    if (pendInsert_ && keepAppend) {
      pendImage_ = appendImage_;
      pendKeys_.clear();
      return;
    }
    if (pendInsert_) s_->releaseWrites(this);
    pendInsert_ = false;
    pendRecno_ = 0;
    hasImage_ = false;
    pendKeys_.clear();
  }

  void bindField(const FieldInfo& f, const uint8_t* buf, Params& p) {
    std::string_view raw(reinterpret_cast<const char*>(buf + f.offset), static_cast<size_t>(f.len));
    switch (f.type) {
      case 'C': {
        size_t e = raw.size();
        while (e > 0 && raw[e - 1] == ' ') --e;
        if (e == 0) {
          p.null();
          return;
        }
        std::string t = rt::toUtf8(raw.substr(0, e), codePage_);
        // A text value cannot hold a NUL byte: such bytes (never typed) are stored as blanks.
        std::replace(t.begin(), t.end(), '\0', ' ');
        p.text(std::move(t));
        return;
      }
      case 'N':
      case 'F': {
        std::string t = trimmed(raw);
        if (isNumberText(t)) {
          p.text(std::move(t));
        } else {
          p.null();
        }
        return;
      }
      case 'D': {
        if (raw.size() == 8 && std::all_of(raw.begin(), raw.end(), [](char c) { return c >= '0' && c <= '9'; })) {
          int y = std::atoi(std::string(raw.substr(0, 4)).c_str()), m = std::atoi(std::string(raw.substr(4, 2)).c_str()),
              d = std::atoi(std::string(raw.substr(6, 2)).c_str());
          if (validDate(y, m, d)) {
            p.text(std::string(raw.substr(0, 4)) + "-" + std::string(raw.substr(4, 2)) + "-" + std::string(raw.substr(6, 2)));
            return;
          }
        }
        p.null();
        return;
      }
      case 'L': {
        char c = raw[0];
        if (c == 'T' || c == 't' || c == 'Y' || c == 'y') {
          p.text("t");
        } else if (c == 'F' || c == 'f' || c == 'N' || c == 'n') {
          p.text("f");
        } else {
          p.null();
        }
        return;
      }
      case 'M': {
        uint32_t block = memoBlock(f, buf);
        std::string bytes = block ? memoSrv_->read(block) : std::string();
        if (bytes.empty()) {
          p.null();
        } else {
          std::string t = rt::toUtf8(bytes, codePage_);
          std::replace(t.begin(), t.end(), '\0', ' ');
          p.text(std::move(t));
        }
        return;
      }
      default: p.bytes(std::string(raw)); return;
    }
  }

  void bindImage(const uint8_t* buf, Params& p, bool withDeleted) {
    if (withDeleted) p.text(buf[0] == '*' ? "t" : "f");
    for (const FieldInfo& f : fields_) bindField(f, buf, p);
  }

  // A row of a query that selected select_ first, into a record image; memo texts go to `memos`
  // (one per field, empty for others) until the image is handed out.
  void decodeRow(const Result& r, int row, uint8_t* img, std::vector<std::string>& memos) {
    blankRecord(img);
    img[0] = r.flag(row, 1) ? '*' : ' ';
    memos.assign(fields_.size(), std::string());
    for (size_t i = 0; i < fields_.size(); ++i) {
      const FieldInfo& f = fields_[i];
      const int col = static_cast<int>(i) + 2;
      if (r.null(row, col)) continue;
      std::string_view t = r.text(row, col);
      uint8_t* at = img + f.offset;
      const size_t len = static_cast<size_t>(f.len);
      switch (f.type) {
        case 'C': {
          std::string b = rt::fromUtf8Subst(t, codePage_);
          std::memcpy(at, b.data(), std::min(len, b.size()));
          break;
        }
        case 'N':
        case 'F': {
          if (t.size() <= len) {
            std::memcpy(at + (len - t.size()), t.data(), t.size());
          } else {
            std::memset(at, '*', len);
          }
          break;
        }
        case 'D': {
          std::string d;
          for (char c : t.substr(0, 10))
            if (c >= '0' && c <= '9') d.push_back(c);
          if (d.size() == 8) std::memcpy(at, d.data(), 8);
          break;
        }
        case 'L': *at = t == "t" ? 'T' : 'F'; break;
        case 'M': memos[i] = rt::fromUtf8Subst(t, codePage_); break;
        default: {
          std::string b = r.bytes(row, col);
          std::memcpy(at, b.data(), std::min(len, b.size()));
        }
      }
    }
  }

  void placeMemos(uint8_t* img, std::vector<std::string>& memos) {
    if (!memoSrv_) return;
    for (size_t i = 0; i < fields_.size(); ++i)
      if (fields_[i].type == 'M') putMemo(fields_[i], img, memoSrv_->write(memos[i]));
  }

  struct Cached {
    std::vector<uint8_t> image;
    std::vector<std::string> memos;
    Clock::time_point at;
  };

  void cacheRows(const Result& r, int keyCol, std::vector<std::pair<std::string, uint32_t>>* keys) {
    if (rows_.size() > 4 * kMaxWindow || othersWroteSince(cacheMark_)) rows_.clear();
    cacheMark_ = writeMark();
    const auto now = Clock::now();
    for (int row = 0; row < r.rows(); ++row) {
      const uint32_t recno = static_cast<uint32_t>(r.number(row, 0));
      Cached c;
      c.image.resize(static_cast<size_t>(recordLen_));
      decodeRow(r, row, c.image.data(), c.memos);
      c.at = now;
      rows_[recno] = std::move(c);
      if (keys) keys->emplace_back(r.bytes(row, keyCol), recno);
    }
  }

  // A record a query brought a moment ago, used once: a second read of it asks the server.
  bool takeCached(uint32_t recno, uint8_t* buf) {
    if (!rows_.empty() && othersWroteSince(cacheMark_)) rows_.clear();
    auto it = rows_.find(recno);
    if (it == rows_.end()) return false;
    const bool fresh = Clock::now() - it->second.at < std::chrono::seconds(2);
    if (fresh) {
      std::memcpy(buf, it->second.image.data(), it->second.image.size());
      placeMemos(buf, it->second.memos);
    }
    rows_.erase(it);
    return fresh;
  }

  std::shared_ptr<Session> s_;
  TableInfo info_;
  std::string select_, appendSql_;
  // The held-back append's statement, for the keys it was made with.
  std::string insertSql_;
  std::vector<int32_t> insertKeys_;
  ServerMemo* memoSrv_ = nullptr;
  bool openLocked_ = false;
  bool sharedFile_ = false;  // the shared lock that keeps a file lock out while records are locked
  std::unordered_map<uint32_t, Cached> rows_;
  uint32_t lastRead_ = 0;
  uint32_t run_ = 1;
  bool runForward_ = true;
  uint32_t pendRecno_ = 0;
  bool hasImage_ = false;
  std::vector<uint8_t> pendImage_;
  // An append of a transaction held back until its record is filled: it goes out as one
  // statement with the record's values and keys (the blank image stays for a dropped update).
  bool pendInsert_ = false;
  bool insertFileLock_ = false, insertRecordLock_ = false;
  std::vector<uint8_t> appendImage_;
  std::map<int32_t, std::optional<std::string>> pendKeys_;
  int updateDepth_ = 0;
  uint64_t ownWrites_ = 0;
  WriteMark cacheMark_;  // where the writes stood when the cached rows were brought
};

// ---------------------------------------------------------------------------------------------
class ServerOrder : public Order {
 public:
  ServerOrder(ServerTable* table, int32_t id, OrderSpec spec) : t_(table), id_(id), spec_(std::move(spec)) {}

  int32_t id() const { return id_; }
  const OrderSpec& spec() const override { return spec_; }
  void setKeyType(char type) override { spec_.key.type = type; }

  bool insert(std::string_view key, uint32_t recno) override {
    need();
    std::string k = normKey(key);
    if (spec_.unique) {
      Params p;
      p.bytes(k).num(recno);
      if (t_->query("SELECT 1 FROM " + t_->info().sql + " WHERE " + keyColumn(id_) + " = $1 AND recno$ <> $2::bigint LIMIT 1",
                    p, "index update")
              .rows() > 0)
        return false;
    }
    changed();
    t_->setKey(id_, recno, std::move(k));
    return true;
  }
  void reserve() override {}
  bool erase(std::string_view, uint32_t recno) override {
    need();
    changed();
    t_->setKey(id_, recno, std::nullopt);
    return true;
  }
  bool contains(std::string_view key, uint32_t recno) override {
    need();
    Params p;
    p.bytes(normKey(key)).num(recno);
    return t_->query("SELECT 1 FROM " + t_->info().sql + " WHERE " + keyColumn(id_) + " = $1 AND recno$ = $2::bigint", p,
                     "index")
               .rows() > 0;
  }

  bool seek(std::string_view key0, bool soft, bool last) override {
    need();
    std::string key(key0.substr(0, spec_.key.length));
    const bool desc = spec_.descending;
    const std::string succ = successor(key);
    auto prefixEq = [&](const std::string& k) { return k.compare(0, key.size(), key) == 0; };
    const bool physFirst = desc ? last : !last;
    if (physFirst) {
      // The first entry at or above the key.
      fetch(ServerTable::From::AtOrAbove, key, 0, true, kSeekWindow);
      bool found = !window_.empty() && prefixEq(window_.front().first);
      if (found) return takeFront();
      if (!soft) return setEof();
      if (!desc) return window_.empty() ? setEof() : takeFront();
      // Next in descending order: the greatest key below.
      fetch(ServerTable::From::Below, key, 0, false, kSeekWindow);
      return window_.empty() ? setEof() : takeFront();
    }
    // The last entry that begins with the key: the one before the first above all of them.
    if (succ.empty()) {
      fetch(ServerTable::From::All, {}, 0, false, kSeekWindow);
    } else {
      fetch(ServerTable::From::Below, succ, 0, false, kSeekWindow);
    }
    bool found = !window_.empty() && prefixEq(window_.front().first);
    if (found) return takeFront();
    if (!soft) return setEof();
    if (desc) return window_.empty() ? setEof() : takeFront();
    if (succ.empty()) return setEof();
    fetch(ServerTable::From::AtOrAbove, succ, 0, true, kSeekWindow);
    return window_.empty() ? setEof() : takeFront();
  }

  bool first() override {
    need();
    fetch(ServerTable::From::All, {}, 0, !spec_.descending, kWalkWindow);
    return window_.empty() ? setEof() : takeFront();
  }
  bool last() override {
    need();
    fetch(ServerTable::From::All, {}, 0, spec_.descending, kWalkWindow);
    return window_.empty() ? setEof() : takeFront();
  }
  bool next() override {
    need();
    if (!onEntry_) return false;
    if (step(!spec_.descending)) return true;
    return setEof();
  }
  bool prev() override {
    need();
    if (!onEntry_) return eof_ ? last() : false;
    if (step(spec_.descending)) return true;
    first();
    bof_ = true;
    return false;
  }
  bool gotoEntry(std::string_view key, uint32_t recno) override {
    need();
    std::string k = normKey(key);
    if (onEntry_ && curRecno_ == recno && curKey_ == k) {
      eof_ = bof_ = false;
      return true;
    }
    fetch(ServerTable::From::Exactly, k, recno, true, 1);
    return window_.empty() ? setEof() : takeFront();
  }
  double position() override {
    need();
    if (!onEntry_) return 0;
    Params p;
    p.bytes(curKey_).num(curRecno_);
    const std::string k = keyColumn(id_);
    Result r = t_->query("SELECT count(*) FILTER (WHERE (" + k + ", recno$) < ($1, $2::bigint)), count(" + k + ") FROM " +
                             t_->info().sql,
                         p, "position");
    const double before = static_cast<double>(r.number(0, 0)), total = static_cast<double>(r.number(0, 1));
    if (total <= 1) return 0;
    const double f = before / (total - 1);
    return spec_.descending ? 1 - f : f;
  }
  bool goPosition(double fraction) override {
    need();
    Result r = t_->query("SELECT count(" + keyColumn(id_) + ") FROM " + t_->info().sql, {}, "position");
    const int64_t total = r.number(0, 0);
    if (total == 0) return setEof();
    fraction = std::clamp(fraction, 0.0, 1.0);
    const int64_t at = static_cast<int64_t>(fraction * static_cast<double>(total - 1) + 0.5);
    fetch(ServerTable::From::All, {}, 0, !spec_.descending, kSeekWindow, at);
    return window_.empty() ? setEof() : takeFront();
  }

  bool eof() const override { return eof_; }
  bool bof() const override { return bof_; }
  std::string_view currentKey() const override { return onEntry_ ? std::string_view(curKey_) : std::string_view(); }
  uint32_t currentRecno() const override { return onEntry_ ? curRecno_ : 0; }
  size_t peek(bool, size_t, std::string& keys, std::vector<uint32_t>& recnos) override {
    keys.clear();
    recnos.clear();
    return 0;
  }
  uint64_t changes() const override { return changes_; }

  void build(const std::function<bool(std::string& key, uint32_t& recno)>& next, const BuildProgress& progress) override {
    need();
    std::vector<std::pair<std::string, uint32_t>> entries;
    std::string key;
    uint32_t recno = 0;
    while (next(key, recno)) {
      entries.emplace_back(normKey(key), recno);
      if (progress.every && progress.callback && entries.size() % progress.every == 0) progress.callback(entries.size());
    }
    changed();
    t_->fillKeys(id_, entries, spec_.unique);
  }
  void buildBlocks(const KeyBlocks& next, size_t expected, const BuildProgress& progress, const uint8_t* byteMap) override {
    need();
    const size_t klen = spec_.key.length, room = 4096;
    std::vector<char> keys(room * klen);
    std::vector<uint32_t> recnos(room);
    std::vector<std::pair<std::string, uint32_t>> entries;
    entries.reserve(expected);
    uint64_t done = 0;
    for (;;) {
      const size_t n = next(keys.data(), recnos.data(), room);
      if (n == 0) break;
      for (size_t i = 0; i < n; ++i) {
        std::string k(keys.data() + i * klen, klen);
        if (byteMap)
          for (char& c : k) c = static_cast<char>(byteMap[static_cast<uint8_t>(c)]);
        entries.emplace_back(std::move(k), recnos[i]);
        ++done;
        if (progress.every && progress.callback && done % progress.every == 0) progress.callback(done);
      }
    }
    changed();
    t_->fillKeys(id_, entries, spec_.unique);
  }
  void zap() override {
    need();
    changed();
    t_->exec("UPDATE " + t_->info().sql + " SET " + keyColumn(id_) + " = NULL WHERE " + keyColumn(id_) + " IS NOT NULL", {},
             "ZAP");
  }
  VerifyResult verify() override {
    need();
    Result r = t_->query("SELECT count(" + keyColumn(id_) + ") FROM " + t_->info().sql, {}, "verify");
    return {static_cast<uint64_t>(r.number(0, 0)), true};
  }
  void refresh() override { window_.clear(); }
  void setReadGuard(ReadGuard) override {}

 private:
  static constexpr uint32_t kSeekWindow = 8;
  static constexpr uint32_t kWalkWindow = 32;
  static constexpr uint32_t kMaxWindow = 1024;

  void need() const {
    if (!t_) tableError(rt::EG_UNSUPPORTED, "index", "Index order opened without its table", spec_.tag);
  }

  std::string normKey(std::string_view key) const {
    std::string k(key.substr(0, spec_.key.length));
    if (k.size() < spec_.key.length) k.append(spec_.key.length - k.size(), spec_.key.type == 'C' ? ' ' : '\0');
    return k;
  }

  void changed() {
    ++changes_;
    window_.clear();
  }

  void fetch(ServerTable::From from, const std::string& key, uint32_t recno, bool physForward, uint32_t limit,
             int64_t offset = 0) {
    std::vector<std::pair<std::string, uint32_t>> got;
    t_->fetchKeys(id_, from, key, recno, physForward, limit, got, offset);
    window_.assign(got.begin(), got.end());
    mark_ = t_->writeMark();
    windowForward_ = physForward;
    asked_ = limit;
  }

  bool takeFront() {
    curKey_ = std::move(window_.front().first);
    curRecno_ = window_.front().second;
    window_.pop_front();
    onEntry_ = true;
    eof_ = bof_ = false;
    return true;
  }

  bool setEof() {
    onEntry_ = false;
    eof_ = true;
    bof_ = false;
    curKey_.clear();
    curRecno_ = 0;
    window_.clear();
    return false;
  }

  // One entry on in the physical direction given; false at the end.
  bool step(bool physForward) {
    if (!window_.empty() && t_->othersWroteSince(mark_)) window_.clear();
    if (!window_.empty() && windowForward_ == physForward) return takeFront();
    const uint32_t limit = windowForward_ == physForward ? std::min(kMaxWindow, std::max(kWalkWindow, asked_ * 4)) : kWalkWindow;
    fetch(ServerTable::From::After, curKey_, curRecno_, physForward, limit);
    if (window_.empty()) return false;
    return takeFront();
  }

  ServerTable* t_;
  int32_t id_;
  OrderSpec spec_;
  bool onEntry_ = false, eof_ = true, bof_ = false;
  std::string curKey_;
  uint32_t curRecno_ = 0;
  std::deque<std::pair<std::string, uint32_t>> window_;
  ServerTable::WriteMark mark_;
  bool windowForward_ = true;
  uint32_t asked_ = 0;
  uint64_t changes_ = 0;
};

class ServerBag : public IndexFile {
 public:
  ServerBag(ServerTable* table, std::shared_ptr<Session> s, int32_t tableId, std::string name, std::string path,
            IndexFormat format)
      : t_(table), s_(std::move(s)), tableId_(tableId), name_(std::move(name)), path_(std::move(path)), format_(format) {}

  // The orders the catalog holds for this bag.
  void load() {
    Params p;
    p.text(name_);
    Result r = s_->run(
        "SELECT id, tbl, tag, key_expr, for_expr, uniq, descending, key_type, key_len, key_dec FROM vab$orders "
        "WHERE bag = $1 ORDER BY id",
        p, rt::EG_OPEN, "open");
    for (int i = 0; i < r.rows(); ++i) {
      if (tableId_ >= 0 && static_cast<int32_t>(r.number(i, 1)) != tableId_)
        tableError(rt::EG_CORRUPTION, "open", "Corruption detected: index of another table", path_);
      OrderSpec o;
      o.tag = std::string(r.text(i, 2));
      o.keyExpr = std::string(r.text(i, 3));
      o.forExpr = std::string(r.text(i, 4));
      o.unique = r.flag(i, 5);
      o.descending = r.flag(i, 6);
      o.key.type = r.text(i, 7).empty() ? 'C' : r.text(i, 7)[0];
      o.key.length = static_cast<uint16_t>(r.number(i, 8));
      o.key.decimals = static_cast<uint16_t>(r.number(i, 9));
      orders_.push_back(std::make_unique<ServerOrder>(t_, static_cast<int32_t>(r.number(i, 0)), std::move(o)));
    }
  }

  IndexFormat format() const override { return format_; }
  const std::string& path() const override { return path_; }
  size_t orderCount() override { return orders_.size(); }
  Order& order(size_t index0) override { return *orders_.at(index0); }
  Order* findOrder(std::string_view tag) override {
    if (format_ == IndexFormat::Ntx) return orders_.empty() ? nullptr : orders_.front().get();
    std::string t = rt::upper(tag);
    for (auto& o : orders_)
      if (rt::upper(o->tag()) == t) return o.get();
    return nullptr;
  }

  Order& addOrder(const OrderSpec& spec0) override {
    if (!t_) tableError(rt::EG_UNSUPPORTED, "INDEX ON", "Index opened without its table", path_);
    OrderSpec spec = spec0;
    spec.tag = rt::upper(spec.tag);
    s_->begin();
    try {
      if (format_ == IndexFormat::Ntx) {
        while (!orders_.empty()) dropOrder(0);
      } else {
        for (size_t i = 0; i < orders_.size(); ++i)
          if (rt::upper(orders_[i]->tag()) == spec.tag) {
            dropOrder(i);
            break;
          }
      }
      Params p;
      p.num(tableId_).text(name_).text(spec.tag).text(spec.keyExpr).text(spec.forExpr);
      p.text(spec.unique ? "t" : "f").text(spec.descending ? "t" : "f").text(std::string(1, spec.key.type));
      p.num(spec.key.length).num(spec.key.decimals);
      Result r = s_->run(
          "INSERT INTO vab$orders (tbl, bag, tag, key_expr, for_expr, uniq, descending, key_type, key_len, key_dec) "
          "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) RETURNING id",
          p, rt::EG_CREATE, "INDEX ON");
      const int32_t id = static_cast<int32_t>(r.number(0, 0));
      const std::string table = t_->info().sql, col = keyColumn(id);
      s_->run("ALTER TABLE " + table + " ADD COLUMN " + col + " bytea", {}, rt::EG_CREATE, "INDEX ON");
      s_->run("CREATE INDEX ON " + table + " (" + col + ", recno$)", {}, rt::EG_CREATE, "INDEX ON");
      s_->commit();
      orders_.push_back(std::make_unique<ServerOrder>(t_, id, spec));
    } catch (...) {
      s_->rollback();
      throw;
    }
    t_->forgetRows();
    return *orders_.back();
  }

  bool removeOrder(std::string_view tag) override {
    if (format_ == IndexFormat::Ntx)
      tableError(rt::EG_UNSUPPORTED, "ORDDESTROY", "An index file of one order has no tags to remove", path_);
    std::string t = rt::upper(tag);
    for (size_t i = 0; i < orders_.size(); ++i)
      if (rt::upper(orders_[i]->tag()) == t) {
        s_->begin();
        try {
          dropOrder(i);
          s_->commit();
        } catch (...) {
          s_->rollback();
          throw;
        }
        return true;
      }
    return false;
  }

  void flush() override {
    if (t_) t_->flushPending();
  }
  void setBeforeStore(std::function<void()>) override {}
  void release() override {}
  void discard() override {
    if (!t_) return;
    try {
      t_->dropBagOrders(name_);
    } catch (...) {
    }
    orders_.clear();
  }
  bool interrupted() override { return false; }
  void beginRepair() override {}
  void beginUpdate() override {
    if (t_) t_->beginUpdate();
  }
  void endUpdate(bool ended) override {
    if (t_) t_->endUpdate(ended);
  }
  // A new record's keys go in with its first write: the blank record (marked deleted until then)
  // is in no order meanwhile.
  bool beginAppend(uint32_t) override { return t_ != nullptr; }
  void endAppend(uint32_t) override {}
  void setAppendCheck(std::function<bool(uint32_t)>) override {}

 private:
  void dropOrder(size_t i) {
    Params p;
    p.num(orders_[i]->id());
    s_->run("ALTER TABLE " + t_->info().sql + " DROP COLUMN IF EXISTS " + keyColumn(orders_[i]->id()), {}, rt::EG_CREATE,
            "INDEX ON");
    s_->run("DELETE FROM vab$orders WHERE id = $1", p, rt::EG_CREATE, "INDEX ON");
    orders_.erase(orders_.begin() + static_cast<long>(i));
  }

  ServerTable* t_;
  std::shared_ptr<Session> s_;
  int32_t tableId_;
  std::string name_, path_;
  IndexFormat format_;
  std::vector<std::unique_ptr<ServerOrder>> orders_;
};

std::unique_ptr<IndexFile> ServerTable::openIndexFile(const std::string& path, IndexFormat format, const OpenOptions&) {
  flushPending();
  Address a = parseAddress(path);
  auto bag = std::make_unique<ServerBag>(this, s_, info_.id, a.name, normalPath(path), format);
  bag->load();
  if (bag->orderCount() == 0) tableError(rt::EG_OPEN, "open", "Open error: no such index", normalPath(path), engine_);
  return bag;
}

std::unique_ptr<IndexFile> ServerTable::createIndexFile(const std::string& path, IndexFormat format) {
  flushPending();
  Address a = parseAddress(path);
  dropBagOrders(a.name);
  return std::make_unique<ServerBag>(this, s_, info_.id, a.name, normalPath(path), format);
}

// The catalog's changes (tables made, replaced, dropped) one at a time.
constexpr int kCatalogLock = 2;

}  // namespace

// ---------------------------------------------------------------------------------------------
void createTable(const std::string& path, const std::vector<FieldDef>& in, Engine engine) {
  Address a = parseAddress(path);
  std::vector<FieldDef> fields = checkedStructure(in, engine);
  if (a.name.empty()) tableError(rt::EG_CREATE, "create", "Create error: no table name", path, engine);
  const std::string name = stemOf(a.name);
  auto s = sessionFor(a);
  const int marker = 0;  // owns the open lock while the table is replaced
  int32_t oldId = 0;
  s->begin();
  try {
    s->run("SELECT pg_advisory_xact_lock(0, " + std::to_string(kCatalogLock) + ")", {}, rt::EG_CREATE, "create");
    if (auto old = loadInfo(*s, name)) {
      oldId = old->id;
      // An existing table is replaced only when nobody has it open.
      if (!s->tryLock(oldId, kOpenLock, Session::Mode::Exclusive, &marker)) {
        oldId = 0;
        tableError(rt::EG_SHARED, "create", "Table in use", normalPath(path), engine);
      }
      s->run("DROP TABLE IF EXISTS " + sqlNameOf(name), {}, rt::EG_CREATE, "create");
      Params p;
      p.num(old->id);
      s->run("DELETE FROM vab$tables WHERE id = $1", p, rt::EG_CREATE, "create");
    }
    // An SQL table of that name that the catalog does not know is somebody else's: it stays, and
    // the CREATE refuses the name.
    std::string cols = "recno$ bigint PRIMARY KEY, deleted$ boolean NOT NULL DEFAULT false";
    for (const FieldDef& f : fields) cols += ", " + fieldColumn(f.name) + " " + columnType(f);
    s->run("CREATE TABLE " + sqlNameOf(name) + " (" + cols + ")", {}, rt::EG_CREATE, "create");
    Params p;
    p.text(name).text(engineName(engine)).text(structureText(fields));
    s->run("INSERT INTO vab$tables (name, engine, fields, reccount, updated) VALUES ($1, $2, $3, 0, current_date)", p,
           rt::EG_CREATE, "create");
    s->commit();
  } catch (...) {
    s->rollback();
    if (oldId) s->unlock(oldId, kOpenLock, &marker);
    throw;
  }
  if (oldId) s->unlock(oldId, kOpenLock, &marker);
}

std::unique_ptr<DbfFile> openTable(const std::string& path0, Engine engine, bool exclusive, bool readOnly, bool* shared) {
  if (shared) *shared = false;
  const std::string path = normalPath(path0);
  Address a = parseAddress(path);
  auto s = sessionFor(a);
  auto info = loadInfo(*s, stemOf(a.name));
  if (!info) tableError(rt::EG_OPEN, "open", "Open error: no such table on the server", path, engine);
  auto t = std::make_unique<ServerTable>(s, std::move(*info), path, engine, exclusive, readOnly);
  if (!t->takeOpenLock()) {
    if (shared) *shared = true;
    return nullptr;
  }
  t->refreshCount();
  return t;
}

bool tableHeld(const std::string& path) {
  Address a = parseAddress(path);
  auto s = sessionFor(a);
  auto info = loadInfo(*s, stemOf(a.name));
  if (!info) return false;
  const int probe = 0;
  if (s->heldByOther(info->id, kOpenLock, &probe)) return true;
  if (!s->tryLock(info->id, kOpenLock, Session::Mode::Exclusive, &probe)) return true;
  s->unlock(info->id, kOpenLock, &probe);
  return false;
}

bool tableExists(const std::string& path) {
  Address a = parseAddress(path);
  auto s = sessionFor(a);
  return loadInfo(*s, stemOf(a.name)).has_value();
}

bool fileExists(const std::string& path) {
  Address a = parseAddress(path);
  auto s = sessionFor(a);
  const size_t dot = a.name.rfind('.');
  if (dot == std::string::npos || a.name.substr(dot) == ".DBF") return loadInfo(*s, stemOf(a.name)).has_value();
  Params p;
  p.text(a.name);
  return s->run("SELECT 1 FROM vab$orders WHERE bag = $1 LIMIT 1", p, rt::EG_OPEN, "open").rows() > 0;
}

Engine tableEngine(const std::string& path) {
  Address a = parseAddress(path);
  auto info = loadInfo(*sessionFor(a), stemOf(a.name));
  if (!info) tableError(rt::EG_OPEN, "open", "Open error: no such table on the server", normalPath(path));
  return info->engine;
}

void dropTable(const std::string& path) {
  Address a = parseAddress(path);
  auto s = sessionFor(a);
  const std::string name = stemOf(a.name);
  auto info = loadInfo(*s, name);
  if (!info) return;
  const int marker = 0;
  if (s->heldByOther(info->id, kOpenLock, &marker) || !s->tryLock(info->id, kOpenLock, Session::Mode::Exclusive, &marker))
    tableError(rt::EG_SHARED, "erase", "Table in use", normalPath(path));
  s->begin();
  try {
    s->run("SELECT pg_advisory_xact_lock(0, " + std::to_string(kCatalogLock) + ")", {}, rt::EG_WRITE, "erase");
    s->run("DROP TABLE IF EXISTS " + sqlNameOf(name), {}, rt::EG_WRITE, "erase");
    Params p;
    p.num(info->id);
    s->run("DELETE FROM vab$tables WHERE id = $1", p, rt::EG_WRITE, "erase");
    s->commit();
  } catch (...) {
    s->rollback();
    s->unlock(info->id, kOpenLock, &marker);
    throw;
  }
  s->unlock(info->id, kOpenLock, &marker);
}

std::vector<std::string> tableNames(const std::string& location) {
  Address a = parseAddress(location);
  auto s = sessionFor(a);
  Result r = s->run("SELECT name FROM vab$tables ORDER BY name", {}, rt::EG_READ, "list");
  std::vector<std::string> out;
  for (int i = 0; i < r.rows(); ++i) out.emplace_back(r.text(i, 0));
  return out;
}

std::unique_ptr<IndexFile> openIndex(const std::string& path, IndexFormat format) {
  Address a = parseAddress(path);
  auto bag = std::make_unique<ServerBag>(nullptr, sessionFor(a), -1, a.name, normalPath(path), format);
  bag->load();
  if (bag->orderCount() == 0) tableError(rt::EG_OPEN, "open", "Open error: no such index", normalPath(path));
  return bag;
}

void beginTransaction(const std::string& location) { sessionFor(parseAddress(location))->begin(); }
void commitTransaction(const std::string& location) { sessionFor(parseAddress(location))->commit(); }
void rollbackTransaction(const std::string& location) {
  if (auto s = findSession(parseAddress(location).location)) s->rollback();
}
bool inTransaction(const std::string& location) {
  auto s = findSession(parseAddress(location).location);
  return s && s->inTransaction();
}

bool connectionLost(const std::string& location) {
  auto s = findSession(parseAddress(location).location);
  return s && s->broken();
}

bool deadlockEnded(const std::string& location) {
  auto s = findSession(parseAddress(location).location);
  return s && s->deadlocked();
}

void awaitDeadlockWinner(const std::string& location) {
  if (auto s = findSession(parseAddress(location).location)) s->awaitDeadlockWinner();
}

std::optional<bool> committedRecordWith(const std::string& tablePath, const std::string& field, const std::string& value,
                                        int waitMs) {
  const Address a = parseAddress(tablePath);
  const auto until = Clock::now() + std::chrono::milliseconds(waitMs);
  std::unique_ptr<Session> s;
  // A server restarting takes a moment before it lets anyone in again.
  for (;;) {
    try {
      s = std::make_unique<Session>(a, true);
      break;
    } catch (const rt::RuntimeError&) {
      if (Clock::now() >= until) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  try {
    const auto info = loadInfo(*s, stemOf(a.name));
    if (!info) return false;
    const std::string wanted = rt::upper(field);
    for (const FieldDef& f : info->fields) {
      if (rt::upper(f.name) != wanted) continue;
      Params p;
      std::string test;
      if (f.type == 'N' || f.type == 'F') {
        if (!isNumberText(trimmed(value))) return false;
        p.text(trimmed(value));
        test = fieldColumn(f.name) + " = $1::numeric";
      } else {
        std::string v = value;
        while (!v.empty() && v.back() == ' ') v.pop_back();  // kept without its trailing blanks
        p.text(v);
        test = fieldColumn(f.name) + "::text = $1";
      }
      return s->run("SELECT EXISTS (SELECT 1 FROM " + info->sql + " WHERE NOT deleted$ AND " + test + ")", p, rt::EG_READ,
                    "read")
          .flag(0, 0);
    }
    return false;
  } catch (const rt::RuntimeError&) {
    return std::nullopt;
  }
}

}  // namespace vab::table::server
