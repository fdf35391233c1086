#include <cerrno>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>

#include <unistd.h>

#include "platform/rt/error.h"
#include "platform/rt/fieldhook.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/directkey.h"
#include "platform/table/table.h"

namespace vab::table {

using rt::Value;

namespace {
std::atomic<uint64_t> g_generation{1};
void bumpGeneration() {
  uint64_t g = ++g_generation;
  if (g == ~uint64_t(0)) g_generation = 1;
}

[[noreturn]] void areaError(int gen, const std::string& op, const std::string& what, std::vector<Value> args = {}) {
  rt::throwError(rt::makeError(gen, op, what, std::move(args), "DBFNTX"));
}

std::atomic<int> g_indexLockTries{20000};

std::function<void(const std::string&, const std::string&)>& repairNotice() {
  static std::function<void(const std::string&, const std::string&)> notice = [](const std::string& file,
                                                                                   const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", file.c_str(), what.c_str());
  };
  return notice;
}

// Holds the table's header lock for a scope: index updates and builds run under it.
class HeaderLock {
 public:
  // A server table needs none: a record goes out with its keys in one statement, and an append
  // waits for another station's header lock on the server itself.
  HeaderLock(DbfFile& f, const char* op) : f_(f), held_(!f.onServer()) {
    if (held_ && !f_.lockHeader(g_indexLockTries.load())) areaError(rt::EG_LOCK, op, "Index lock failed");
  }
  ~HeaderLock() {
    if (held_) f_.unlockHeader();
  }
  HeaderLock(const HeaderLock&) = delete;
  HeaderLock& operator=(const HeaderLock&) = delete;

 private:
  DbfFile& f_;
  bool held_;
};

IndexFormat formatOf(Engine e) { return e == Engine::FoxCdx ? IndexFormat::Cdx : IndexFormat::Ntx; }

std::string baseName(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  std::string b = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = b.rfind('.');
  if (dot != std::string::npos) b.resize(dot);
  return rt::upperName(b);
}

std::string stemOf(const std::string& path) {
  size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
WorkArea::WorkArea(WorkAreas& owner, int number, std::string alias, std::unique_ptr<DbfFile> file)
    : owner_(owner), number_(number), alias_(std::move(alias)), file_(std::move(file)) {
  buf_.resize(static_cast<size_t>(file_->recordLen()));
  file_->blankRecord(buf_.data());
  recno_ = file_->recCount() + 1;
}

WorkArea::~WorkArea() {
  try {
    flushRecord();
  } catch (...) {
  }
}

std::string WorkArea::fieldName(int pos) const {
  if (pos < 1 || pos > fieldCount()) return {};
  return file_->fields()[static_cast<size_t>(pos - 1)].name;
}

std::vector<FieldDef> WorkArea::structure() const {
  std::vector<FieldDef> out;
  for (const auto& f : file_->fields()) out.push_back(FieldDef{f.name, f.type, f.len, f.dec});
  return out;
}

FieldDef WorkArea::fieldDef(int pos) const {
  const auto& f = file_->fields().at(static_cast<size_t>(pos - 1));
  return FieldDef{f.name, f.type, f.len, f.dec};
}

Value WorkArea::fieldGet(int pos) {
  if (pos < 1 || pos > fieldCount()) return Value();
  return file_->getField(buf_.data(), pos - 1);
}

Value WorkArea::fieldGet(std::string_view name) {
  int pos = fieldPos(name);
  if (pos == 0) areaError(rt::EG_NOVAR, std::string(name), "Variable does not exist", {Value(name)});
  return fieldGet(pos);
}

void WorkArea::ensureWritable(const char* op) {
  if (file_->readOnly()) areaError(rt::EG_READONLY, op, "Table is read-only");
  if (!eof_ && !file_->isRecordLocked(recno_)) areaError(rt::EG_UNLOCKED, op, "Record not locked");
  if (!dirty_) orig_ = buf_;
}

void WorkArea::fieldPut(int pos, const Value& v) {
  if (pos < 1 || pos > fieldCount()) areaError(rt::EG_ARG, "FIELDPUT", "Argument error", {Value(pos)});
  if (eof_) return;  // the phantom record takes no values
  ensureWritable(file_->fields()[static_cast<size_t>(pos - 1)].name.c_str());
  // A memo goes out no earlier than its record: a record still held back is written first
  // (as it stands, its keys follow when it is flushed).
  if (file_->fields()[static_cast<size_t>(pos - 1)].type == 'M' && v.isString() && !v.asString().empty() &&
      recno_ >= file_->firstUnwritten()) {
    file_->writeRecord(recno_, buf_.data());
    file_->writeBackThrough(recno_);
  }
  // The working copy is the thread's, kept between calls: no allocation a field.
  thread_local std::vector<uint8_t> work;
  work.assign(buf_.begin(), buf_.end());
  file_->putField(work.data(), pos - 1, v);  // a refused value leaves the record as it was
  buf_.swap(work);
  dirty_ = true;
}

void WorkArea::fieldPut(std::string_view name, const Value& v) {
  int pos = fieldPos(name);
  if (pos == 0) areaError(rt::EG_NOVAR, std::string(name), "Variable does not exist", {Value(name)});
  fieldPut(pos, v);
}

void WorkArea::deleteRecord() {
  if (eof_) return;
  ensureWritable("DBDELETE");
  buf_[0] = '*';
  dirty_ = true;
}

void WorkArea::recall() {
  if (eof_) return;
  ensureWritable("DBRECALL");
  buf_[0] = ' ';
  dirty_ = true;
}

Value WorkArea::evalHere(const rt::BlockPtr& block) {
  if (!block) return Value();
  if (owner_.current_ == number_) return block->call(rt::Args{});
  AreaScope scope(number_);
  return block->call(rt::Args{});
}

std::string WorkArea::keyOf(OrderRef& o, const std::vector<uint8_t>& buf, bool* forOk) {
  if (o.direct && (!o.forCond || !forOk) && o.direct->usable()) {
    if (forOk) *forOk = true;
    return o.direct->key(*file_, buf.data(), o.order->keyType(), formatOf(engine()));
  }
  std::vector<uint8_t> saved;
  bool swapped = &buf != &buf_;
  if (swapped) {
    saved = buf_;
    buf_ = buf;
  }
  std::string key;
  // A key belongs to the index, not to the task: a date a key writes as text (DToC) reads the same
  // whatever date format the task that updates the index has set.
  rt::Settings& settings = rt::currentTask().settings;
  struct KeyDateFormat {
    rt::Settings& s;
    std::string saved;
    explicit KeyDateFormat(rt::Settings& st) : s(st), saved(st.dateFormat) { s.dateFormat = "yyyy.mm.dd"; }
    ~KeyDateFormat() { s.dateFormat = saved; }
  } keyDateFormat(settings);
  try {
    Value k = evalHere(o.key);
    if (forOk) {
      *forOk = true;
      if (o.forCond) {
        Value f = evalHere(o.forCond);
        *forOk = f.isLogical() && f.asLogical();
      }
    }
    key = encodeKey(k, o.order->keyType(), formatOf(engine()));
  } catch (...) {
    if (swapped) buf_.swap(saved);
    throw;
  }
  if (swapped) buf_.swap(saved);
  return key;
}

std::string WorkArea::sortKeyOf(const std::vector<uint8_t>& rec) {
  OrderRef* o = controlling();
  if (!o) return {};
  std::string key = keyOf(*o, rec, nullptr);
  if (o->order->descending())
    for (char& c : key) c = static_cast<char>(0xFF - static_cast<uint8_t>(c));
  return key;
}

// The record and its keys go out together under the header lock. When the lock cannot be had
// nothing is written and the change stays pending, to be written by the next flush; a flush
// that fails half-way is repeated whole (inserting a present entry, erasing a missing one, does
// nothing). The index files whose keys move carry the update mark from before the record is
// written until its keys are in (see IndexFile::beginUpdate): a writer killed in between leaves
// the mark, and the next writer or opener builds the orders again rather than miss the record.
void WorkArea::flushRecord() {
  if (!dirty_ && !appended_) return;
  if (orders_.empty()) {
    if (dirty_) file_->writeRecord(recno_, buf_.data());
    dirty_ = appended_ = false;
    return;
  }
  HeaderLock lock(*file_, "index update");
  adoptNewOrders();
  // The keys first: a key that cannot be had stops the flush before anything is written.
  struct Step {
    OrderRef* o;
    std::string erase, insert;
    bool erases = false, inserts = false;
  };
  std::vector<Step> steps;
  bool moves = false;
  for (OrderRef& o : orders_) {
    Step st{&o, {}, {}};
    bool newFor = true;
    std::string newKey = keyOf(o, buf_, &newFor);
    const bool awaited = !awaiting_.empty() && std::find(awaiting_.begin(), awaiting_.end(), o.bag) != awaiting_.end();
    if (appended_) {
      // An exclusive append: no order holds the record yet.
    } else {
      bool oldFor = true;
      std::string oldKey = keyOf(o, orig_, &oldFor);
      // A file that waits for the record's keys holds the record as appended only when a
      // repair built it again meanwhile: an entry to take out when there is one.
      if (!awaited && oldKey == newKey && oldFor == newFor) continue;
      moves = true;
      if (oldFor) {
        st.erases = true;
        st.erase = std::move(oldKey);
      }
    }
    if (newFor) {
      st.inserts = true;
      st.insert = std::move(newKey);
    }
    if (st.erases || st.inserts) steps.push_back(std::move(st));
  }
  // Pages for new keys first (an append reserved them already): a full disk fails here, before
  // the record changes. A change that moves no key needs none.
  if (moves) reserveIndexPagesLocked();
  std::vector<IndexFile*> marked;
  auto endUpdates = [&](bool ended) {
    std::exception_ptr first;
    for (IndexFile* b : marked) {
      try {
        b->endUpdate(ended);
      } catch (...) {
        if (!first) first = std::current_exception();
      }
    }
    marked.clear();
    if (first) std::rethrow_exception(first);
  };
  try {
    if (dirty_) {
      for (const Step& st : steps)
        if (std::find(marked.begin(), marked.end(), st.o->bag) == marked.end()) {
          st.o->bag->beginUpdate();
          marked.push_back(st.o->bag);
        }
      for (IndexFile* b : awaiting_)
        if (std::find(marked.begin(), marked.end(), b) == marked.end()) {
          b->beginUpdate();
          marked.push_back(b);
        }
      file_->writeRecord(recno_, buf_.data());
    }
    for (const Step& st : steps) {
      if (st.erases) st.o->order->erase(st.erase, recno_);
      if (st.inserts) st.o->order->insert(st.insert, recno_);
    }
    for (IndexFile* b : awaiting_) b->endAppend(recno_);
  } catch (...) {
    try {
      endUpdates(false);  // the marks stay for the repair
    } catch (...) {
    }
    throw;
  }
  endUpdates(true);
  awaiting_.clear();
  dirty_ = appended_ = false;
}

// -- navigation -------------------------------------------------------------------------------
void WorkArea::load(uint32_t recno) {
  if (dirty_ || appended_) flushRecord();
  at_.order = nullptr;
  if (recno > file_->recCount()) file_->refreshCount();
  file_->readRecord(recno, buf_.data());
  recno_ = recno;
  eof_ = false;
}

void WorkArea::setEof() {
  flushRecord();
  file_->blankRecord(buf_.data());
  recno_ = file_->recCount() + 1;
  eof_ = true;
}

uint32_t WorkArea::lastRec() { return file_->refreshCount(); }

bool WorkArea::visible() {
  if (eof_) return true;
  if (rt::currentTask().settings.deleted && deleted()) return false;
  if (filter_) {
    if (!relations_.empty()) afterMove();  // the filter may read the related records
    Value v = evalHere(filter_);
    if (v.isLogical() && !v.asLogical()) return false;
  }
  return true;
}

bool WorkArea::hidden() {
  if (eof_) return false;
  if (!visible()) return true;
  if (OrderRef* o = controlling()) {
    bool forOk = true;
    const std::string key = keyOf(*o, buf_, &forOk);
    if (!forOk || !inScope(key)) return true;
  }
  return false;
}

void WorkArea::restoreImage(const RecordImage& image) {
  if (eof_ || image.recno != recno_ || image.bytes.size() != buf_.size()) return;
  buf_ = image.bytes;
  // Changes made before the image was taken are still to be written; none made since.
  if (!image.dirty && !appended_) dirty_ = false;
}

// Scopes bound the order in its own direction: in a descending order the top is the greater key.
bool WorkArea::inScope(std::string_view key) const {
  if (scopeTop_.empty() && scopeBottom_.empty()) return true;
  const OrderRef* o = orderAt(-1);
  int dir = o && o->order->descending() ? -1 : 1;
  if (!scopeTop_.empty() && dir * key.substr(0, scopeTop_.size()).compare(scopeTop_) < 0) return false;
  if (!scopeBottom_.empty() && dir * key.substr(0, scopeBottom_.size()).compare(scopeBottom_) > 0) return false;
  return true;
}

bool WorkArea::positionOrderOnCurrent(OrderRef& o) {
  // Back on the entry the record was reached by: a walk moves on from where it stands in the
  // order, whatever the record holds now.
  bool cameBy = at_.order == o.order && at_.recno == recno_;
  if (cameBy && o.order->gotoEntry(at_.key, recno_)) return true;
  std::string key = keyOf(o, buf_, nullptr);
  if (o.order->gotoEntry(key, recno_)) return true;
  // The record is not in the order (FOR condition, or changed by another): the nearest entry.
  o.order->seek(cameBy ? at_.key : key, true);
  return false;
}

[[noreturn]] void WorkArea::entryBeyondEnd(OrderRef& o, uint32_t recno) {
  setEof();
  rt::ErrorInfo e = rt::makeError(rt::EG_CORRUPTION, "INDEX", "Corruption detected", {}, engineName(engine()));
  e.fileName = o.bag->path();
  e.cargo = Value("entry for record " + std::to_string(recno) + " of " + std::to_string(file_->recCount()));
  rt::throwError(std::move(e));
}

bool WorkArea::loadEntry(OrderRef& o) {
  Order& ord = *o.order;
  uint32_t r = ord.currentRecno();
  if (r > file_->recCount() && r > file_->refreshCount()) {
    // A writer of another handle may be half-way: under its lock the count is final.
    bool beyond = true;
    if (shared()) {
      HeaderLock lock(*file_, "INDEX");
      beyond = r > file_->refreshCount();
    }
    if (beyond) entryBeyondEnd(o, r);
  }
  load(r);
  at_.order = o.order;
  at_.recno = r;
  at_.key.assign(ord.currentKey());
  return carriesKey(o, ord.keyType());
}

bool WorkArea::carriesKey(OrderRef& o, const KeyType& type) {
  bool forOk = true;
  std::string& key = entryKey_;
  try {
    if (o.direct && !o.forCond && o.direct->usable()) return o.direct->matches(*file_, buf_.data(), type, formatOf(engine()), at_.key);
    key = keyOf(o, buf_, &forOk);
  } catch (const rt::RuntimeError&) {
    return true;  // a key that cannot be had here (it reads another area): the entry is taken as it is
  }
  key.resize(at_.key.size(), type.type == 'C' ? ' ' : '\0');
  return forOk && key == at_.key;
}

namespace {
// A walk brings the records this many entries on into memory while it reads the current one.
constexpr size_t kRunAhead = 8;
}  // namespace

bool WorkArea::fromRun(OrderRef& o, bool forward) {
  Run& run = run_;
  if (run.order != o.order || run.forward != forward || run.next >= run.recnos.size() || at_.order != o.order ||
      at_.recno != recno_ || run.last != recno_ || run.changes != o.order->changes())
    return false;
  const KeyType& type = run.type;
  const size_t klen = type.length;
  const bool scoped = !scopeTop_.empty() || !scopeBottom_.empty();
  while (run.next < run.recnos.size()) {
    const size_t i = run.next;
    const uint32_t r = run.recnos[i];
    const std::string_view key(run.keys.data() + i * klen, klen);
    // The end of the scope or of the table: the general way decides.
    if (r == 0 || r > file_->recCount() || (scoped && !inScope(key))) return false;
    ++run.next;
    if (i + kRunAhead < run.recnos.size()) file_->prefetchRecord(run.recnos[i + kRunAhead]);
    load(r);
    at_.order = o.order;
    at_.recno = r;
    if (at_.key.size() == klen) std::memcpy(at_.key.data(), key.data(), klen);
    else at_.key.assign(key);
    run.last = r;
    if (carriesKey(o, type)) return true;
  }
  return false;
}

void WorkArea::fillRun(OrderRef& o, bool forward) {
  // A walk that used up the run before gets one twice as long, up to enough entries that the
  // page descent which finds the place again after them costs little per entry; a step after a
  // seek or a jump copies few.
  constexpr size_t kFirstRun = 16, kLongestRun = 256;
  const bool goingOn = run_.order == o.order && run_.forward == forward && !run_.recnos.empty() &&
                       run_.next == run_.recnos.size() && run_.last == recno_;
  run_.size = goingOn ? std::min(run_.size * 2, kLongestRun) : kFirstRun;
  run_.order = o.order;
  run_.type = o.order->keyType();
  run_.forward = forward;
  run_.changes = o.order->changes();
  run_.next = 0;
  run_.last = recno_;
  o.order->peek(forward, run_.size, run_.keys, run_.recnos);
  // The first records of the run come into memory meanwhile.
  for (size_t i = 0; i < run_.recnos.size() && i < kRunAhead; ++i) file_->prefetchRecord(run_.recnos[i]);
}

bool WorkArea::landOn(OrderRef& o, bool forward, bool on) {
  Order& ord = *o.order;
  for (;;) {
    if (!on || ord.eof() || ord.bof() || ord.currentRecno() == 0 || !inScope(ord.currentKey())) return false;
    if (loadEntry(o)) return true;
    on = forward ? ord.next() : ord.prev();
  }
}

bool WorkArea::firstRaw(bool top) {
  OrderRef* o = controlling();
  if (!o) {
    uint32_t n = top ? file_->recCount() : file_->refreshCount();
    if (n == 0 && top) n = file_->refreshCount();
    if (n == 0) return false;
    load(top ? 1 : n);
    return true;
  }
  Order& ord = *o->order;
  bool on;
  if (top) {
    on = scopeTop_.empty() ? ord.first() : (ord.seek(scopeTop_, true), !ord.eof());
  } else if (scopeBottom_.empty()) {
    on = ord.last();
  } else if (ord.seek(scopeBottom_, false, true)) {
    on = true;
  } else {
    ord.seek(scopeBottom_, true);
    on = ord.eof() ? ord.last() : ord.prev();
  }
  return landOn(*o, top, on);
}

bool WorkArea::nextRaw(bool forward) {
  OrderRef* o = controlling();
  if (!o) {
    if (forward) {
      if (eof_) return false;
      uint32_t r = recno_ + 1;
      if (r > file_->recCount() && r > file_->refreshCount()) return false;
      load(r);
      return true;
    }
    uint32_t r = eof_ ? file_->refreshCount() : recno_ - 1;
    if (r == 0) return false;
    load(r);
    return true;
  }
  if (eof_) return forward ? false : firstRaw(false);
  // A table held alone walks on through a copy of the entries ahead, without asking the order
  // for each step.
  const bool alone = !shared();
  if (alone && fromRun(*o, forward)) return true;
  Order& ord = *o->order;
  bool exact = positionOrderOnCurrent(*o);
  if (alone && exact) {
    fillRun(*o, forward);
    if (fromRun(*o, forward)) return true;
  }
  bool on;
  if (forward) {
    on = exact ? ord.next() : !ord.eof();
  } else {
    if (exact || !ord.eof()) {
      on = ord.prev() && !ord.bof();
    } else {
      on = ord.last();
    }
  }
  return landOn(*o, forward, on);
}

void WorkArea::afterMove() {
  for (const Relation& r : relations_) {
    WorkArea* child = owner_.area(r.child);
    if (!child) continue;
    if (eof_) {
      child->setEof();
      child->found_ = false;
      child->afterMove();
      continue;
    }
    Value key = evalHere(r.key);
    if (child->controlling()) {
      child->seek(key, false);
    } else if (key.isNumeric()) {
      child->goTo(static_cast<uint32_t>(std::max<int64_t>(0, key.asInt())));
    }
  }
}

void WorkArea::goTop() { goEnd(true); }
void WorkArea::goBottom() { goEnd(false); }

void WorkArea::goEnd(bool top) {
  flushRecord();
  found_ = false;
  bof_ = false;
  bool on = firstRaw(top);
  while (on && !visible()) on = nextRaw(top);
  if (!on) {
    setEof();
    bof_ = true;
  }
  afterMove();
}

void WorkArea::goTo(uint32_t recno) {
  flushRecord();
  found_ = false;
  bof_ = false;
  if (recno >= 1 && (recno <= file_->recCount() || recno <= file_->refreshCount())) {
    load(recno);
  } else {
    setEof();
  }
  afterMove();
}

void WorkArea::skip(int64_t n) {
  flushRecord();
  found_ = false;
  if (n == 0) {
    if (!eof_) load(recno_);
    afterMove();
    return;
  }
  bof_ = false;
  bool forward = n > 0;
  for (int64_t i = 0; i < (forward ? n : -n); ++i) {
    bool on;
    do {
      on = nextRaw(forward);
    } while (on && !visible());
    if (on) continue;
    if (forward) {
      setEof();
    } else {
      // Past the top: on the first visible record, with BOF set.
      bool top = firstRaw(true);
      while (top && !visible()) top = nextRaw(true);
      if (!top) setEof();
      bof_ = true;
    }
    break;
  }
  afterMove();
}

bool WorkArea::seek(const Value& key, std::optional<bool> softOpt, bool last) {
  flushRecord();
  bool soft = softOpt.value_or(rt::currentTask().settings.softSeek);
  found_ = false;
  bof_ = false;
  OrderRef* o = controlling();
  if (!o) {
    setEof();
    afterMove();
    return false;
  }
  Order& ord = *o->order;
  std::string sk = encodeSeekKey(key, ord.keyType(), formatOf(engine()));
  bool f = ord.seek(sk, soft, last);
  bool on = landOn(*o, !last, !ord.eof());
  while (on && !visible()) on = nextRaw(!last);
  if (on) {
    // A record reached through the order carries the key of its entry.
    std::string k = at_.order == o->order && at_.recno == recno_ ? at_.key : keyOf(*o, buf_, nullptr);
    if (f) f = k.compare(0, sk.size(), sk) == 0;
    if (!inScope(k)) on = false;
  }
  if (!on || (!f && !soft)) {
    setEof();
    f = false;
  }
  found_ = f;
  afterMove();
  return f;
}

// -- records ----------------------------------------------------------------------------------
// A shared table gets the new record marked deleted, and every index file marked before the
// record is counted, under one hold of the header lock: a file no other append waits on is left
// waiting for the record's keys, which the record's flush puts in (a writer killed before leaves
// the file waiting for a record nobody works on, and the next writer or opener builds its orders
// again); another gets the deleted record's keys at once, under its update mark. A reader with
// deleted records hidden never meets the record blank: the flush that fills it is the one write
// that makes it live. A table held exclusively is seen by nobody: the record is appended as it
// stands and its keys go in with its first flush.
bool WorkArea::append() {
  if (file_->readOnly()) areaError(rt::EG_READONLY, "DBAPPEND", "Table is read-only");
  flushRecord();
  // A file lock covers the new record too and stays: the caller still counts on it.
  if (!file_->fileLocked()) file_->unlockAll();
  // The blank record is made in orig_, free while nothing is unwritten (flushed above), and
  // kept there: the new record as it stands on disk. No allocation an append.
  std::vector<uint8_t>& blank = orig_;
  blank.resize(buf_.size());
  file_->blankRecord(blank.data());
  const bool hideUntilFilled = shared();
  if (hideUntilFilled) blank[0] = '*';
  uint32_t r = 0;
  if (orders_.empty()) {
    r = file_->appendRecord(blank.data());
  } else {
    // One hold of the header lock for the index pages, the record and its keys; an append that
    // will be refused reserves no pages.
    HeaderLock lock(*file_, "DBAPPEND");
    if (file_->appendable()) {
      // Index files no other append waits on wait for this record's keys, which its flush puts
      // in; the others are marked for an update that puts the deleted record's keys in now.
      std::vector<IndexFile*> updated;
      bool counted = false;
      uint32_t next = 0;
      awaiting_.clear();
      // A file left waiting for a record that was not counted (a full disk refused it) waits no
      // longer, as after the record's flush: it holds nothing of the record, and the next opener
      // would otherwise take it for a dead appender's and build it again. All of it is written
      // in place; should it fail all the same, the mark stays for the repair.
      auto waitNoLonger = [&] {
        for (IndexFile* b : awaiting_) {
          try {
            b->beginUpdate();
            b->endAppend(next);
            b->endUpdate(true);
          } catch (...) {
            try {
              b->endUpdate(false);
            } catch (...) {
            }
          }
        }
        awaiting_.clear();
      };
      try {
        adoptNewOrders();
        reserveIndexPagesLocked();
        // The files on a server put a record's keys in by its number whatever it is: no count asked.
        next = file_->onServer() ? 0 : file_->heldCount() + 1;
        for (auto& b : bags_) {
          if (hideUntilFilled && b->beginAppend(next)) {
            awaiting_.push_back(b.get());
          } else {
            b->beginUpdate();
            if (hideUntilFilled) updated.push_back(b.get());
          }
        }
        r = file_->appendRecord(blank.data());
        counted = r != 0;
        if (counted && hideUntilFilled && !updated.empty()) {
          buf_ = blank;
          recno_ = r;
          eof_ = false;
          for (OrderRef& o : orders_) {
            if (std::find(updated.begin(), updated.end(), o.bag) == updated.end()) continue;
            bool forOk = true;
            std::string key = keyOf(o, buf_, &forOk);
            if (forOk) o.order->insert(key, r);
          }
        }
      } catch (...) {
        // Marks stay only over a record that is counted; the lock appendable() took on a
        // record that was not written goes too.
        if (hideUntilFilled)
          for (IndexFile* b : updated) try {
              b->endUpdate(!counted);
            } catch (...) {
            }
        if (!counted) waitNoLonger();
        if (counted) {
          file_->blankRecord(buf_.data());
          recno_ = file_->recCount() + 1;
          eof_ = true;
        }
        awaiting_.clear();
        if (!file_->fileLocked()) file_->unlockAll();
        throw;
      }
      // An exclusive handle keeps its marks until its flush.
      if (hideUntilFilled)
        for (IndexFile* b : updated) b->endUpdate(true);
      if (!counted) waitNoLonger();
    }
  }
  if (r == 0) {
    owner_.neterr_ = true;
    return false;
  }
  owner_.neterr_ = false;  // the new record came locked
  buf_ = blank;
  recno_ = r;
  eof_ = bof_ = found_ = false;
  if (hideUntilFilled) {
    buf_[0] = ' ';
    dirty_ = true;  // live with its first flush
  } else {
    appended_ = !orders_.empty();
  }
  return true;
}

void WorkArea::reserveIndexPagesLocked() {
  for (OrderRef& o : orders_) o.order->reserve();
}

void WorkArea::releaseIndexPages() {
  if (bags_.empty() || !shared() || readOnly()) return;  // an exclusive handle does it as it flushes
  HeaderLock lock(*file_, "index close");
  for (auto& b : bags_) b->release();
}

void WorkArea::dropUnwritten() {
  uint32_t first = file_->firstUnwritten(), last = file_->recCount();
  std::vector<uint8_t> rec(buf_.size());
  for (uint32_t r = first; r <= last; ++r) {
    file_->readRecord(r, rec.data());
    for (OrderRef& o : orders_) {
      bool forOk = true;
      std::string key = keyOf(o, rec, &forOk);
      if (forOk) o.order->erase(key, r);
    }
  }
  file_->dropUnwritten();
  if (recno_ >= first) setEof();
}

void WorkArea::commit() {
  flushRecord();
  file_->flush();
  for (auto& b : bags_) b->flush();
}

void WorkArea::writeBack() {
  flushRecord();
  file_->writeBack();
  for (auto& b : bags_) b->flush();
}

void WorkArea::pack() {
  if (file_->readOnly()) areaError(rt::EG_READONLY, "PACK", "Table is read-only");
  if (!file_->exclusive()) areaError(rt::EG_SHARED, "PACK", "Exclusive use required");
  flushRecord();
  file_->pack([](uint32_t, const uint8_t* rec) { return rec[0] != '*'; });
  reindex();
}

void WorkArea::zap() {
  if (file_->readOnly()) areaError(rt::EG_READONLY, "ZAP", "Table is read-only");
  if (!file_->exclusive()) areaError(rt::EG_SHARED, "ZAP", "Exclusive use required");
  dirty_ = appended_ = false;
  file_->zap();
  for (OrderRef& o : orders_) o.order->zap();
  goTop();
}

void WorkArea::renameField(int pos, std::string_view name) {
  if (file_->readOnly()) areaError(rt::EG_READONLY, "RENAME", "Table is read-only");
  if (!file_->exclusive()) areaError(rt::EG_SHARED, "RENAME", "Exclusive use required");
  flushRecord();
  file_->renameField(pos - 1, name);
}

// -- locks ------------------------------------------------------------------------------------
// A record just locked is read again: another writer may have changed it since we read it.
bool WorkArea::rlock() {
  flushRecord();
  // Under a file lock of this handle the record is locked already: the file lock stays, or
  // another handle could take it between the two.
  if (file_->fileLocked()) {
    if (eof_) return false;
    load(recno_);
    return true;
  }
  file_->unlockAll();
  if (eof_ || !file_->lockRecord(recno_)) return false;
  load(recno_);
  return true;
}

bool WorkArea::dbrlock(uint32_t recno) {
  if (recno == 0) {
    if (eof_) return false;
    recno = recno_;
  }
  if (!file_->lockRecord(recno)) return false;
  if (recno == recno_ && !eof_ && !dirty_) load(recno_);
  return true;
}

void WorkArea::dbrunlock(uint32_t recno) {
  flushRecord();
  if (recno == 0) {
    file_->unlockAll();
  } else {
    file_->unlockRecord(recno);
  }
}

bool WorkArea::flock() {
  flushRecord();
  // A file lock this handle holds already stays held: giving it back to take it again would
  // let another handle in between.
  if (file_->fileLocked()) {
    if (!eof_) load(recno_);
    return true;
  }
  file_->unlockAll();
  if (!file_->lockFile()) return false;
  if (!eof_) load(recno_);
  return true;
}

bool WorkArea::lockHeader() { return file_->lockHeader(g_indexLockTries.load()); }

void WorkArea::unlockHeader() { file_->unlockHeader(); }

void WorkArea::unlockAll() {
  if ((dirty_ || appended_) && !orders_.empty() && shared()) {
    // The keys go in under the header lock, which then goes with the record locks (and the
    // record's write lock) in one call.
    HeaderLock lock(*file_, "index update");
    struct KeepWrite {
      DbfFile& f;
      explicit KeepWrite(DbfFile& file) : f(file) { f.keepWriteLock(true); }
      ~KeepWrite() { f.keepWriteLock(false); }
    } keep(*file_);
    flushRecord();
    file_->unlockAllWithHeader();
    return;
  }
  flushRecord();
  file_->unlockAll();
}

// -- filter, relations ------------------------------------------------------------------------
void WorkArea::setFilter(rt::BlockPtr block, std::string text) {
  if (!block && !text.empty()) block = compileExpression(text);
  filter_ = std::move(block);
  filterText_ = std::move(text);
}

void WorkArea::clearFilter() {
  filter_.reset();
  filterText_.clear();
}

void WorkArea::addRelation(int childArea, std::string keyText, rt::BlockPtr key) {
  // A child that leads back to this area would move the areas round for ever.
  std::vector<int> todo{childArea};
  for (size_t i = 0; i < todo.size() && todo.size() < 1000; ++i) {
    if (todo[i] == number_) areaError(rt::EG_ARG, "DBSETRELATION", "Cyclic relation");
    if (WorkArea* c = owner_.area(todo[i]))
      for (const Relation& r : c->relations_) todo.push_back(r.child);
  }
  if (!key) key = compileExpression(keyText);
  relations_.push_back(Relation{childArea, std::move(keyText), std::move(key)});
  afterMove();
}

void WorkArea::clearRelations() { relations_.clear(); }

// -- orders -----------------------------------------------------------------------------------
const WorkArea::OrderRef* WorkArea::orderAt(int n) const {
  if (n < 0) n = order_;
  if (n < 1 || n > static_cast<int>(orders_.size())) return nullptr;
  return &orders_[static_cast<size_t>(n - 1)];
}

std::string WorkArea::orderName(int n) const {
  const OrderRef* o = orderAt(n);
  if (!o) return {};
  if (o->bag->format() == IndexFormat::Ntx) return baseName(o->bag->path());
  return o->order->tag();
}
std::string WorkArea::orderKey(int n) const {
  const OrderRef* o = orderAt(n);
  return o ? o->order->keyExpr() : std::string();
}
std::string WorkArea::orderFor(int n) const {
  const OrderRef* o = orderAt(n);
  return o ? o->order->forExpr() : std::string();
}
std::string WorkArea::orderBag(int n) const {
  const OrderRef* o = orderAt(n);
  return o ? o->bag->path() : std::string();
}

bool WorkArea::setOrder(int n) {
  if (n < 0 || n > static_cast<int>(orders_.size())) return false;
  flushRecord();
  order_ = n;
  scopeTop_.clear();
  scopeBottom_.clear();
  return true;
}

bool WorkArea::setOrder(std::string_view tag) {
  std::string want = rt::upperName(tag);
  for (size_t i = 0; i < orders_.size(); ++i)
    if (orderName(static_cast<int>(i + 1)) == want) return setOrder(static_cast<int>(i + 1));
  return false;
}

Value WorkArea::keyValue() {
  OrderRef* o = controlling();
  return o ? evalHere(o->key) : Value();
}

void WorkArea::setScope(int which, const Value& bound) {
  OrderRef* o = controlling();
  std::string& s = which == 0 ? scopeTop_ : scopeBottom_;
  s.clear();
  if (o && !bound.isNil()) s = encodeSeekKey(bound, o->order->keyType(), formatOf(engine()));
}

void WorkArea::addOrdersOf(IndexFile* bag) {
  for (size_t i = 0; i < bag->orderCount(); ++i) {
    Order& ord = bag->order(i);
    if (std::any_of(orders_.begin(), orders_.end(), [&](const OrderRef& r) { return r.order == &ord; })) continue;
    OrderRef ref{bag, &ord, compileIndexExpression(ord.keyExpr()), {}, DirectKey::compile(ord.keyExpr(), *file_)};
    if (!ord.forExpr().empty()) ref.forCond = compileIndexExpression(ord.forExpr());
    guardReads(ord);
    // Index files from elsewhere do not say whether a key is a number or a date: the key
    // expression, evaluated on a blank record, does.
    std::vector<uint8_t> blank(buf_.size());
    file_->blankRecord(blank.data());
    std::vector<uint8_t> saved = buf_;
    buf_ = blank;
    try {
      Value k = evalHere(ref.key);
      char t = k.isNumeric() ? 'N' : k.isDate() ? 'D' : k.isLogical() ? 'L' : k.isString() ? 'C' : 0;
      if (t != 0 && t != ord.keyType().type) {
        ord.setKeyType(t);
        run_.order = nullptr;  // its copy of the key type is out of date
      }
    } catch (const rt::RuntimeError&) {
      // a key that reads other areas: keep what the file says
    }
    buf_ = saved;
    orders_.push_back(std::move(ref));
  }
}

// A tag another handle added to a shared compound file since we opened it is kept up to date
// by our writes too (it joins the orders after the ones we had).
void WorkArea::adoptNewOrders() {
  if (!shared()) return;
  for (auto& b : bags_) {
    if (b->format() != IndexFormat::Cdx) continue;
    size_t known = static_cast<size_t>(
        std::count_if(orders_.begin(), orders_.end(), [&](const OrderRef& r) { return r.bag == b.get(); }));
    if (b->orderCount() > known) addOrdersOf(b.get());
  }
}

KeyType WorkArea::keyTypeFor(const std::string& keyText) {
  rt::BlockPtr key = compileIndexExpression(keyText);
  std::vector<uint8_t> blank(buf_.size());
  file_->blankRecord(blank.data());
  std::vector<uint8_t> saved = buf_;
  buf_ = blank;
  try {
    KeyType k = keyTypeOf(evalHere(key), formatOf(engine()));
    buf_ = saved;
    return k;
  } catch (...) {
    buf_ = saved;
    throw;
  }
}

void WorkArea::guardReads(Order& ord) {
  if (!shared()) return;
  DbfFile* f = file_.get();
  Order* o = &ord;
  ord.setReadGuard({[f] { return f->lockHeader(g_indexLockTries.load()); }, [f] { f->unlockHeader(); },
                    f->headerHold(), [this, o] {
                      for (auto& r : orders_)
                        if (r.order == o) return repairBag(r.bag);
                    }});
}

void WorkArea::repairBag(IndexFile* bag, bool known) {
  if (file_->readOnly()) {
    rt::ErrorInfo e = rt::makeError(rt::EG_CORRUPTION, "INDEX", "Corruption detected", {}, engineName(engine()));
    e.fileName = bag->path();
    e.cargo = Value("index update interrupted");
    rt::throwError(std::move(e));
  }
  HeaderLock lock(*file_, "INDEX");
  if (!known && !bag->interrupted()) return;  // another station repaired it already
  bag->beginRepair();
  for (auto& o : orders_)
    if (o.bag == bag) rebuildOrder(o);
  bag->flush();
  repairNotice()(bag->path(), "index rebuilt from the table: an update was interrupted");
}

void WorkArea::holdKeysBehindRecords(IndexFile& bag) {
  if (!file_->exclusive()) {
    DbfFile* f = file_.get();
    // Asked under the writers' lock. A record the table does not count was never given keys
    // (an append is counted in the hold of the lock that marked the file, its keys come with
    // the flush after): a file waiting for it holds all it should, and nothing is built again.
    bag.setAppendCheck([f](uint32_t recno) { return recno > f->heldCount() || f->recordHeldElsewhere(recno); });
    return;
  }
  if (file_->readOnly()) return;
  DbfFile* f = file_.get();
  bag.setBeforeStore([f] { f->writeBack(); });
}

void WorkArea::addIndexFile(const std::string& path) {
  flushRecord();
  std::string p = resolveFileName(path, indexExtension());
  OpenOptions opt;
  opt.readOnly = file_->readOnly();
  opt.shared = !file_->exclusive();
  // The file and its tag directory are read while no writer is half-way through them.
  HeaderLock lock(*file_, "SET INDEX");
  auto bag = file_->openIndexFile(p, formatOf(engine()), opt);
  holdKeysBehindRecords(*bag);
  IndexFile* raw = bag.get();
  bags_.push_back(std::move(bag));
  size_t before = orders_.size();
  addOrdersOf(raw);
  // Under the lock no writer is at work: a mark left on the file is a dead writer's.
  if (raw->interrupted()) repairBag(raw);
  if (order_ == 0 && orders_.size() > before) order_ = static_cast<int>(before) + 1;
}

void WorkArea::clearIndexes() {
  flushRecord();
  file_->writeBack();  // records before the index entries that point at them
  releaseIndexPages();
  for (auto& b : bags_) b->flush();
  run_.order = nullptr;
  orders_.clear();
  awaiting_.clear();
  bags_.clear();
  order_ = 0;
  at_ = {};
  scopeTop_.clear();
  scopeBottom_.clear();
}

void WorkArea::rebuildOrder(OrderRef& o, const BuildProgress& progress) {
  file_->writeBack();  // the records before the keys that name them
  const uint32_t n = file_->refreshCount();
  const size_t len = buf_.size();
  // The records are read a block at a time.
  const uint32_t per = static_cast<uint32_t>(std::max<size_t>(1, (size_t(64) << 10) / len));
  std::vector<uint8_t> block(size_t(per) * len), rec(len);
  uint32_t r = 0, blockFirst = 1, blockCount = 0;
  const bool direct = o.direct && !o.forCond && o.direct->usable();
  const KeyType type = o.order->keyType();
  const IndexFormat fmt = formatOf(engine());
  if (direct) {
    // The keys of a block of records written straight into the build's buffer; a field's bytes
    // through one map go as they stand, and the builder maps them on its threads.
    const DirectKey::ByteMap* map = o.direct->singleMap(*file_, type, fmt);
    o.order->buildBlocks(
        [&](char* keys, uint32_t* recnos, size_t room) {
          const uint32_t count = static_cast<uint32_t>(std::min<size_t>({room, per, n - r}));
          if (count == 0) return size_t(0);
          file_->readRecords(r + 1, count, block.data());
          if (map)
            o.direct->keysRaw(*file_, block.data(), count, len, type, keys);
          else
            o.direct->keysInto(*file_, block.data(), count, len, type, fmt, keys);
          for (uint32_t i = 0; i < count; ++i) recnos[i] = r + 1 + i;
          r += count;
          return size_t(count);
        },
        n, progress, map ? map->data() : nullptr);
    return;
  }
  o.order->build(
      [&](std::string& key, uint32_t& recno) {
        while (r < n) {
          ++r;
          if (r >= blockFirst + blockCount) {
            blockFirst = r;
            blockCount = std::min(per, n - r + 1);
            file_->readRecords(blockFirst, blockCount, block.data());
          }
          const uint8_t* at = block.data() + size_t(r - blockFirst) * len;
          std::memcpy(rec.data(), at, len);
          bool ok = true;
          key = keyOf(o, rec, &ok);
          if (!ok) continue;
          recno = r;
          return true;
        }
        return false;
      },
      progress);
}

void WorkArea::reindex() {
  flushRecord();
  {
    HeaderLock lock(*file_, "REINDEX");
    size_t built = 0;
    try {
      for (; built < orders_.size(); ++built) rebuildOrder(orders_[built]);
      file_->writeBack();
      for (auto& b : bags_) b->flush();
    } catch (const rt::RuntimeError& e) {
      // A build the disk cut short leaves a file that looks whole: refused at the next open
      // instead (and built again there), and dropped here.
      if (isWriteFailure(e)) {
        std::vector<IndexFile*> lost;
        for (size_t i = built; i < orders_.size(); ++i) lost.push_back(orders_[i].bag);
        for (IndexFile* b : lost) dropBag(b, true);
      }
      throw;
    }
  }
  goTop();
}

bool WorkArea::isWriteFailure(const rt::RuntimeError& e) {
  return e.info().genCode == rt::EG_WRITE || e.info().genCode == rt::EG_CREATE;
}

void WorkArea::dropBag(IndexFile* bag, bool discard) {
  for (size_t i = 0; i < bags_.size(); ++i) {
    if (bags_[i].get() != bag) continue;
    if (discard) bag->discard();
    run_.order = nullptr;
    orders_.erase(std::remove_if(orders_.begin(), orders_.end(), [&](const OrderRef& o) { return o.bag == bag; }),
                  orders_.end());
    awaiting_.erase(std::remove(awaiting_.begin(), awaiting_.end(), bag), awaiting_.end());
    bags_.erase(bags_.begin() + static_cast<long>(i));
    order_ = 0;
    at_ = {};
    return;
  }
}

void WorkArea::createIndex(const IndexCreate& spec) {
  flushRecord();
  releaseIndexPages();  // a bag of this area may be made again below
  IndexFormat fmt = formatOf(engine());
  std::string bagName = spec.bagPath.empty() ? stemOf(file_->path()) : spec.bagPath;
  // A bare bag name lies next to the table.
  if (!spec.bagPath.empty() && spec.bagPath.find_first_of("/\\:") == std::string::npos &&
      file_->path().rfind('/') != std::string::npos)
    bagName = file_->path().substr(0, file_->path().rfind('/') + 1) + spec.bagPath;
  std::string path = resolveFileName(bagName, indexExtension());
  // The bag is reopened from scratch: drop it from this area first.
  for (auto& b : bags_) {
    if (b->path() != path) continue;
    dropBag(b.get(), false);
    break;
  }
  OrderSpec os;
  os.tag = rt::upperName(spec.tag.empty() ? baseName(path) : spec.tag);
  os.keyExpr = spec.keyText;
  os.forExpr = spec.forText;
  os.unique = spec.unique;
  os.descending = spec.descending;
  OrderRef tmp{nullptr, nullptr, spec.key ? spec.key : compileIndexExpression(spec.keyText), spec.forCond,
               spec.key ? nullptr : DirectKey::compile(spec.keyText, *file_)};
  if (!tmp.forCond && !spec.forText.empty()) tmp.forCond = compileIndexExpression(spec.forText);
  // The key type comes from the first record's key (the blank record of an empty table).
  {
    std::vector<uint8_t> first(buf_.size());
    if (file_->refreshCount() > 0) {
      file_->readRecord(1, first.data());
    } else {
      file_->blankRecord(first.data());
    }
    std::vector<uint8_t> saved = buf_;
    buf_ = first;
    try {
      os.key = keyTypeOf(evalHere(tmp.key), fmt);
    } catch (...) {
      buf_ = saved;
      throw;
    }
    buf_ = saved;
  }
  OpenOptions opt;
  opt.shared = !file_->exclusive();
  // The whole creation runs under the header lock: adding a tag moves the free list and the tag
  // directory of a file that others update under the same lock.
  HeaderLock lock(*file_, "INDEX ON");
  std::unique_ptr<IndexFile> bag;
  bool interrupted = false;  // the other tags of the file are built again once they are ours
  // A new file is built under a name of its own beside its place and put there whole: a build
  // cut short (a killed station) leaves no file under the index's name, so the next open builds
  // it again instead of taking the keys written so far for all of them. The file it replaces
  // goes first, for the same reason. The header lock keeps other builders of this table's
  // indexes off the building name; one left by a dead builder is started afresh.
  std::string building;
  if (fmt == IndexFormat::Cdx && file_->indexFileExists(path)) {
    bag = file_->openIndexFile(path, fmt, opt);
    interrupted = bag->interrupted();
    if (interrupted) bag->beginRepair();
  } else {
    building = path + "~";
    if (!file_->removeIndexFile(path))
      areaError(rt::EG_CREATE, "INDEX ON", "Cannot replace index file: " + path);
  }
  try {
    if (!building.empty()) bag = file_->createIndexFile(building, fmt);
    tmp.bag = bag.get();
    tmp.order = &bag->addOrder(os);
    rebuildOrder(tmp, spec.progress);
    file_->writeBack();
    bag->flush();
    if (!building.empty() && !file_->renameIndexFile(building, path))
      areaError(rt::EG_WRITE, "INDEX ON", "Cannot put index file in place: " + path);
  } catch (const rt::RuntimeError& e) {
    if (!building.empty()) {
      if (bag) bag->discard();
      bag.reset();
      file_->removeIndexFile(building);
      if (e.info().fileName == building) {  // the clerk is told of the index, not its building name
        rt::ErrorInfo info = e.info();
        info.fileName = path;
        throw rt::RuntimeError(std::move(info));
      }
    } else if (isWriteFailure(e)) {
      bag->discard();  // as in reindex()
    }
    throw;
  }
  if (!building.empty() || !file_->exclusive()) {
    // A new file is cached for the build and known by its building name; it is opened again
    // under its own (for sharing, when the table is shared).
    bag.reset();
    bag = file_->openIndexFile(path, fmt, opt);
    Order* reopened = bag->findOrder(os.tag);
    if (!reopened) areaError(rt::EG_CORRUPTION, "INDEX ON", "Index order lost: " + os.tag);
    tmp.bag = bag.get();
    tmp.order = reopened;
  }
  holdKeysBehindRecords(*bag);
  Order& made = *tmp.order;
  IndexFile* raw = bag.get();
  bags_.push_back(std::move(bag));
  size_t before = orders_.size();
  for (size_t i = 0; i < raw->orderCount(); ++i) {
    Order& o = raw->order(i);
    if (&o == &made) {
      orders_.push_back(tmp);
    } else {
      OrderRef ref{raw, &o, compileIndexExpression(o.keyExpr()), {}, DirectKey::compile(o.keyExpr(), *file_)};
      if (!o.forExpr().empty()) ref.forCond = compileIndexExpression(o.forExpr());
      orders_.push_back(std::move(ref));
    }
    guardReads(o);
    if (&o == &made) order_ = static_cast<int>(before + i) + 1;
  }
  if (interrupted) repairBag(raw, true);
  goTop();
}

void setIndexLockTries(int tries) { g_indexLockTries = std::max(1, tries); }

void setRepairNotice(std::function<void(const std::string& file, const std::string& what)> notice) {
  repairNotice() = std::move(notice);
}

// ---------------------------------------------------------------------------------------------
WorkAreas::~WorkAreas() {
  try {
    closeAll();
  } catch (...) {
  }
}

int WorkAreas::freeArea() const {
  int n = 1;
  for (const auto& [k, v] : areas_) {
    if (k > n) break;
    if (k == n) ++n;
  }
  return n;
}

int WorkAreas::areaOf(std::string_view alias) const {
  std::string a = rt::upperName(alias);
  while (!a.empty() && a.back() == ' ') a.pop_back();
  for (const auto& [k, v] : areas_)
    if (v->alias() == a) return k;
  return 0;
}

WorkArea* WorkAreas::area(int n) {
  auto it = areas_.find(n);
  return it == areas_.end() ? nullptr : it->second.get();
}

WorkArea& WorkAreas::need(const char* op) {
  WorkArea* a = currentArea();
  if (!a) areaError(rt::EG_NOTABLE, op, "Work area not in use");
  return *a;
}

void WorkAreas::select(int n) {
  if (n <= 0) n = freeArea();
  if (n != current_) bumpGeneration();
  current_ = n;
}

bool WorkAreas::select(std::string_view alias) {
  int n = areaOf(alias);
  if (n == 0) return false;
  select(n);
  return true;
}

int WorkAreas::use(const OpenSpec& spec, int n) {
  if (n <= 0) n = freeArea();
  std::string alias = spec.alias.empty() ? baseName(resolveFileName(spec.file, ".DBF")) : rt::upperName(spec.alias);
  int other = areaOf(alias);
  if (other != 0 && other != n) areaError(rt::EG_DUPALIAS, "DBUSEAREA", "Alias already in use: " + alias, {Value(alias)});
  close(n);
  bool shared = false;
  auto file = DbfFile::open(spec.file, spec.engine.value_or(defaultEngine()), !spec.shared, spec.readOnly, &shared);
  if (!file) {
    neterr_ = true;
    return 0;
  }
  neterr_ = false;
  areas_[n] = std::make_unique<WorkArea>(*this, n, alias, std::move(file));
  select(n);
  bumpGeneration();
  areas_[n]->goTop();
  return n;
}

void WorkAreas::close(int n) {
  auto it = areas_.find(n);
  if (it == areas_.end()) return;
  // The area closes whatever fails on the way; the first failure is reported at the end.
  std::exception_ptr failed;
  auto attempt = [&](auto&& step) {
    try {
      step();
    } catch (...) {
      if (!failed) failed = std::current_exception();
    }
  };
  WorkArea& w = *it->second;
  // The pending record's keys are evaluated while the area can still be found by its fields.
  // Only a write failure closes the area with the change lost; any other (the header lock not
  // had) leaves it open with the change pending, for a later flush or close.
  try {
    w.flushRecord();
  } catch (const rt::RuntimeError& e) {
    if (!WorkArea::isWriteFailure(e)) throw;
    failed = std::current_exception();
  }
  w.dirty_ = w.appended_ = false;
  w.awaiting_.clear();
  // Records held back that cannot be written now never will be: their keys go, so the index
  // names only records the table has, and the caller learns how many were lost.
  uint32_t unwritten = 0;
  try {
    w.file_->writeBack();
  } catch (const rt::RuntimeError& e) {
    unwritten = w.file_->recCount() - w.file_->firstUnwritten() + 1;
    rt::ErrorInfo info = e.info();
    info.operation = "close";
    info.description = "Write error: " + std::to_string(unwritten) + " appended records not written";
    failed = std::make_exception_ptr(rt::RuntimeError(std::move(info)));
    attempt([&] { w.dropUnwritten(); });
    if (w.file_->firstUnwritten() <= w.file_->recCount()) w.file_->dropUnwritten();
  }
  std::unique_ptr<WorkArea> a = std::move(it->second);
  areas_.erase(it);
  bumpGeneration();
  for (auto& [k, v] : areas_) {
    auto& rel = v->relations_;
    rel.erase(std::remove_if(rel.begin(), rel.end(), [&](const WorkArea::Relation& r) { return r.child == n; }),
              rel.end());
  }
  attempt([&] { a->releaseIndexPages(); });
  for (auto& b : a->bags_) attempt([&] { b->flush(); });
  a->file_->unlockAll();
  if (failed) std::rethrow_exception(failed);
}

void WorkAreas::closeAll() {
  while (!areas_.empty()) close(areas_.begin()->first);
}

std::vector<int> WorkAreas::usedAreas() const {
  std::vector<int> out;
  for (const auto& [k, v] : areas_) out.push_back(k);
  return out;
}

WorkAreas& workAreas() {
  auto& slot = rt::currentTask().tableSlot;
  if (!slot) slot = std::make_unique<WorkAreas>();
  return static_cast<WorkAreas&>(*slot);
}

// -- the field hook of compiled texts ---------------------------------------------------------
namespace {
class TableFieldHook : public rt::FieldHook {
 public:
  uint64_t generation() override { return g_generation.load(); }

  int resolve(std::string_view alias, bool mustExist) {
    WorkAreas& w = workAreas();
    if (alias.empty() || alias == "FIELD" || alias == "_FIELD") return w.current();
    if (std::all_of(alias.begin(), alias.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      // A work area number out of every range ("(10^10)->NAME") is a bad alias, not a crash.
      int n = 0;
      auto r = std::from_chars(alias.data(), alias.data() + alias.size(), n);
      if (r.ec != std::errc() || n > 65535)
        areaError(rt::EG_NOALIAS, std::string(alias.substr(0, 20)), "Alias does not exist", {Value(alias.substr(0, 20))});
      return n;
    }
    int n = w.areaOf(alias);
    if (n == 0 && mustExist)
      areaError(rt::EG_NOALIAS, std::string(alias), "Alias does not exist", {Value(alias)});
    return n;
  }

  bool findField(std::string_view alias, std::string_view name, rt::FieldSlot& slot) override {
    int n = resolve(alias, true);
    WorkArea* a = workAreas().area(n);
    if (!a) return false;
    int pos = a->fieldPos(name);
    if (pos == 0) return false;
    slot.area = n;
    slot.field = pos;
    return true;
  }

  WorkArea& areaOf(const rt::FieldSlot& slot) {
    WorkArea* a = workAreas().area(slot.area);
    if (!a) areaError(rt::EG_NOALIAS, "field", "Alias does not exist");
    return *a;
  }

  Value getField(const rt::FieldSlot& slot) override { return areaOf(slot).fieldGet(slot.field); }
  void putField(const rt::FieldSlot& slot, const Value& v) override { areaOf(slot).fieldPut(slot.field, v); }

  int selectArea(std::string_view alias) override {
    int n = resolve(alias, true);
    int prev = workAreas().current();
    workAreas().select(n);
    return prev;
  }
  void restoreArea(int previous) override { workAreas().select(previous); }
};

TableFieldHook g_hook;
}  // namespace

VAB_REGISTER(table_field_hook) { rt::setFieldHook(&g_hook); }

}  // namespace vab::table
