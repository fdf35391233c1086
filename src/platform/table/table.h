// Work areas: the tables a task has open, with navigation, filters, relations, index orders,
// scopes, locks and the record operations. Each task has its own work areas (numbered from 1);
// the same file opened by two tasks or two processes meets through the locks of DbfFile.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/error.h"
#include "platform/rt/task.h"
#include "platform/rt/value.h"
#include "platform/table/dbf.h"
#include "platform/table/index.h"

namespace vab::table {

// How to open a table.
struct OpenSpec {
  std::string file;              // path with or without ".DBF"; '\' and any case are accepted
  std::string alias;             // default: the file name without path and extension, upper case
  bool shared = true;            // false: exclusive, refused while anyone else has it open
  bool readOnly = false;
  std::optional<Engine> engine;  // default: defaultEngine()
};

// Compiles an expression text (key, FOR condition, filter, relation key) into a block that is
// evaluated with the work area current.
rt::BlockPtr compileExpression(const std::string& text);
// Compiles an index key or FOR condition. Whoever wrote it (an index file, a descriptor, a
// caller), it compiles in the runtime's restricted mode: fields, variables, literals, operators
// and pure functions only; anything else raises EG_SYNTAX and runs nothing.
rt::BlockPtr compileIndexExpression(const std::string& text);

// A pure text function that index keys call (HUPPER) and that maps every character on its own,
// whatever stands beside it. Registered so, a key "NAME(field [+ field ...])" is read straight
// from the record bytes through a byte map made from `apply`, while the function registered
// under `name` is `registered` and its state is settled; otherwise the key is evaluated.
struct KeyTextFunction {
  std::string name;                                         // upper case
  int states = 1;                                           // the states it can be in
  int (*state)() = nullptr;                                 // the state it is in; -1 while unsettled
  std::string (*apply)(std::string_view text, int state) = nullptr;  // what it gives in `state`
  rt::Value (*registered)(rt::Args) = nullptr;              // its entry in the function registry
};
void registerKeyTextFunction(const KeyTextFunction& fn);

class WorkAreas;
class DirectKey;

class WorkArea {
 public:
  WorkArea(WorkAreas& owner, int number, std::string alias, std::unique_ptr<DbfFile> file);
  ~WorkArea();
  WorkArea(const WorkArea&) = delete;
  WorkArea& operator=(const WorkArea&) = delete;

  int number() const { return number_; }
  const std::string& alias() const { return alias_; }
  DbfFile& file() { return *file_; }
  Engine engine() const { return file_->engine(); }
  bool shared() const { return !file_->exclusive(); }
  bool readOnly() const { return file_->readOnly(); }

  // -- navigation: every move honours SET DELETED, the filter, the order and its scope --------
  void goTop();
  void goBottom();
  void goTo(uint32_t recno);  // any record (hidden ones too); beyond the end: eof
  void skip(int64_t n = 1);
  bool eof() const { return eof_; }
  bool bof() const { return bof_; }
  bool found() const { return found_; }
  // LOCATE and the searches built on it answer FOUND() themselves.
  void setFound(bool f) { found_ = f; }
  uint32_t recNo() const { return recno_; }
  uint32_t lastRec();  // re-reads the header: sees records appended by others
  // Seeks in the controlling order; false (at eof) without an order. softSeek: nullopt = SET
  // SOFTSEEK.
  bool seek(const rt::Value& key, std::optional<bool> soft = std::nullopt, bool last = false);

  // -- fields (positions are 1-based) ---------------------------------------------------------
  int fieldCount() const { return static_cast<int>(file_->fields().size()); }
  int fieldPos(std::string_view name) const { return file_->fieldIndex(name) + 1; }
  std::string fieldName(int pos) const;
  rt::Value fieldGet(int pos);
  rt::Value fieldGet(std::string_view name);
  // Raises EG_UNLOCKED in a shared table when the record is not locked, EG_READONLY on a
  // read-only table, the type and width errors of DbfFile::putField.
  void fieldPut(int pos, const rt::Value& v);
  void fieldPut(std::string_view name, const rt::Value& v);
  std::vector<FieldDef> structure() const;
  // One field of the structure (1-based), without copying the whole of it.
  FieldDef fieldDef(int pos) const;

  // -- records ----------------------------------------------------------------------------------
  // Appends a blank record, makes it current and locks it (releasing the other record locks; a
  // file lock stays).
  // False when the header lock could not be had (NETERR).
  bool append();
  void deleteRecord();
  void recall();
  bool deleted() const { return !buf_.empty() && buf_[0] == '*'; }
  // Whether a walk passes over the current record: deleted while SET DELETED hides them, failing
  // the filter, outside the scope, or left out by the controlling order's FOR condition.
  bool hidden();
  void commit();  // writes the pending record and syncs the files
  // Writes the pending record, the buffered records and the indexes as commit does, without
  // waiting for the disk: for a work table of one run that nothing reads after a crash.
  void writeBack();
  // The current record as it stands in memory; an editor that gives up puts it back with
  // restoreImage, so that what it typed is never written.
  struct RecordImage {
    uint32_t recno = 0;
    std::vector<uint8_t> bytes;
    bool dirty = false;
  };
  RecordImage recordImage() const { return {recno_, buf_, dirty_}; }
  void restoreImage(const RecordImage& image);  // only onto the record it was taken of
  // Exclusive use only (EG_SHARED otherwise). Indexes are rebuilt / emptied with the table.
  void pack();
  void zap();
  // The field at `pos` takes another name in the table's header, its data untouched.
  void renameField(int pos, std::string_view name);

  // -- locks ----------------------------------------------------------------------------------
  // RLOCK(): releases the other locks and locks the current record.
  bool rlock();
  // DBRLOCK(n): adds a lock on record n (0: the current one).
  bool dbrlock(uint32_t recno = 0);
  // DBRUNLOCK(n): releases record n (0: all locks).
  void dbrunlock(uint32_t recno = 0);
  bool flock();
  void unlockAll();
  // The header lock that appends and index updates take, held across work that must not
  // interleave with another handle's appends (numbering by the highest number so far). Nests.
  // False when it cannot be had.
  bool lockHeader();
  void unlockHeader();
  bool isLocked(uint32_t recno) const { return file_->isRecordLocked(recno); }
  std::vector<uint32_t> lockList() const { return file_->lockedRecords(); }

  // -- filter, relations ----------------------------------------------------------------------
  // A filter given as text is compiled; a block may be given with its text (DBSETFILTER).
  void setFilter(rt::BlockPtr block, std::string text);
  void clearFilter();
  const std::string& filterText() const { return filterText_; }
  // The filter's compiled block (empty when none): a caller that clears a filter for a while
  // puts it back as it was, without compiling its text again.
  rt::BlockPtr filterBlock() const { return filter_; }
  // SET RELATION: the child area follows this area by the key: by seek in the child's order, by
  // record number when the child has none.
  void addRelation(int childArea, std::string keyText, rt::BlockPtr key = {});
  void clearRelations();
  struct Relation {
    int child;
    std::string keyText;
    rt::BlockPtr key;
  };
  const std::vector<Relation>& relations() const { return relations_; }

  // -- orders (numbered from 1 in the order the files were added; 0 is the record order) ------
  // Creates an index (NTX: its own file, CDX: a tag of `bagPath`, default the table's own CDX),
  // builds it from every record, adds it and makes it the controlling order.
  struct IndexCreate {
    std::string bagPath;  // NTX file / CDX file; extension added when missing
    std::string tag;      // CDX tag (default: the bag's name)
    std::string keyText;
    rt::BlockPtr key;  // compiled from keyText when empty
    std::string forText;
    rt::BlockPtr forCond;
    bool unique = false;
    bool descending = false;
    BuildProgress progress;
  };
  void createIndex(const IndexCreate& spec);
  // SET INDEX TO ... ADDITIVE / ORDLISTADD: opens an index file and adds its orders.
  void addIndexFile(const std::string& path);
  void clearIndexes();
  void reindex();
  int orderCount() const { return static_cast<int>(orders_.size()); }
  int order() const { return order_; }
  // Sets the controlling order (0: record order); false when there is no such order. The record
  // stays current.
  bool setOrder(int n);
  bool setOrder(std::string_view tag);
  std::string orderName(int n = -1) const;  // -1: the controlling order
  std::string orderKey(int n = -1) const;
  std::string orderFor(int n = -1) const;
  std::string orderBag(int n = -1) const;
  // The controlling order's key value of the current record (NIL without an order).
  rt::Value keyValue();
  // DBPOSITION(): the current record's place in the controlling order (without one, in record
  // order) as a percentage from 0 (first) to 100 (last; also at eof), read from the index pages
  // above the record: no record is counted or read.
  double position();
  // DBGOPOSITION(): to the record at about that percentage, read down the pages the same way;
  // a hidden record there gives way to the next visible one (the last when none follows).
  void goPosition(double percent);

  // DBCARGO(): any value the program keeps with the work area while it is open.
  rt::Value cargo;
  // Whether the program holds this table locked through this area (an exclusive open or a file
  // lock asked for by name): kept with the area, so each window's state is its own.
  bool lockWanted = false;
  // Scope of the controlling order: which 0 = top, 1 = bottom; NIL clears that bound.
  void setScope(int which, const rt::Value& bound);
  // The key type an index on `keyText` gets in this area, from the key of a blank record (an
  // index file whose stored key length differs was written wrongly and is to be rebuilt).
  KeyType keyTypeFor(const std::string& keyText);
  std::string indexExtension() const { return engine() == Engine::FoxCdx ? ".CDX" : ".NTX"; }

  // The controlling order's key of a record (as read by DbfFile::readRecord), as bytes that sort
  // ascending in the order's own direction; empty without an order.
  std::string sortKeyOf(const std::vector<uint8_t>& rec);

  // Evaluates a block with this area current.
  rt::Value evalHere(const rt::BlockPtr& block);
  // Writes the pending record (index keys follow).
  void flushRecord();

 private:
  struct OrderRef {
    IndexFile* bag;
    Order* order;
    rt::BlockPtr key;
    rt::BlockPtr forCond;
    std::shared_ptr<const DirectKey> direct;  // the key read from the record bytes, when it can be
  };
  friend class WorkAreas;

  void load(uint32_t recno);
  void setEof();
  bool visible();
  bool inScope(std::string_view key) const;
  void afterMove();
  bool nextRaw(bool forward);
  bool positionOrderOnCurrent(OrderRef& o);
  // Loads the record of the entry the order stands on; false when the record does not carry
  // the entry's key (or fails its FOR condition): a stale entry, which walks pass over. An entry
  // beyond the table's end raises EG_CORRUPTION naming the index file.
  bool loadEntry(OrderRef& o);
  // Whether the record in the buffer carries the key of the entry at_ names (and passes the FOR
  // condition).
  bool carriesKey(OrderRef& o, const KeyType& type);
  // The next entry of the run whose record carries its key, loaded as loadEntry does; false when
  // the run does not go on from the current record or ends first (the general way goes on).
  bool fromRun(OrderRef& o, bool forward);
  // Copies the entries ahead from the order, which stands on the current record's entry.
  void fillRun(OrderRef& o, bool forward);
  [[noreturn]] void entryBeyondEnd(OrderRef& o, uint32_t recno);
  // From where the order stands (`on`: on an entry), the first entry in the walk's direction
  // within the scope whose record carries its key; false at the end.
  bool landOn(OrderRef& o, bool forward, bool on);
  bool firstRaw(bool top);
  void goEnd(bool top);  // goTop / goBottom
  void ensureWritable(const char* op);
  // Before an append or a record change, under the header lock: index pages for the new keys
  // are put on disk, so that a full disk fails the append or the change and not the key insert
  // after it.
  void reserveIndexPagesLocked();
  // Gives those pages back before the index files close (shared use: under the header lock).
  void releaseIndexPages();
  // Forgets the records the table holds back (with their keys) when they cannot be written.
  void dropUnwritten();
  // An exclusive table: the index's changed pages go out only after the records they name. A
  // shared one: the file learns whether a record's appender is still at work.
  void holdKeysBehindRecords(IndexFile& bag);
  static bool isWriteFailure(const rt::RuntimeError& e);
  // Drops an index file of this area with its orders; `discard`: see IndexFile::discard.
  void dropBag(IndexFile* bag, bool discard);
  std::string keyOf(OrderRef& o, const std::vector<uint8_t>& buf, bool* forOk);
  void rebuildOrder(OrderRef& o, const BuildProgress& progress = {});
  // Shared tables: an order that meets a page a writer is rewriting reads again under the header
  // lock before it calls the file damaged.
  void guardReads(Order& ord);
  // An index file whose writer died half-way through an update (its mark still there under the
  // header lock): its orders are built again from the table, and the repair is reported.
  // `known`: the mark was seen (and may be gone since: a new tag's build ends it).
  void repairBag(IndexFile* bag, bool known = false);
  void addOrdersOf(IndexFile* bag);  // the orders of a bag not yet in the list
  void adoptNewOrders();
  OrderRef* controlling() { return order_ > 0 ? &orders_[static_cast<size_t>(order_ - 1)] : nullptr; }
  const OrderRef* orderAt(int n) const;

  WorkAreas& owner_;
  int number_;
  std::string alias_;
  std::unique_ptr<DbfFile> file_;
  std::vector<uint8_t> buf_;   // the current record
  std::vector<uint8_t> orig_;  // the record as read, while buf_ has unwritten changes
  bool dirty_ = false;
  bool appended_ = false;  // the current record was appended and its keys not yet inserted
  // A shared append: the index files that wait for the current record's keys (see
  // IndexFile::beginAppend); its flush puts them in.
  std::vector<IndexFile*> awaiting_;
  uint32_t recno_ = 0;
  bool eof_ = true, bof_ = true, found_ = false;
  rt::BlockPtr filter_;
  std::string filterText_;
  std::vector<Relation> relations_;
  std::vector<std::unique_ptr<IndexFile>> bags_;
  std::deque<OrderRef> orders_;  // a deque: orders adopted while a caller holds one stay put
  int order_ = 0;
  std::string scopeTop_, scopeBottom_;
  // The order entry the current record was reached by (order null: none).
  struct Entry {
    Order* order = nullptr;
    uint32_t recno = 0;
    std::string key;
  } at_;
  std::string entryKey_;  // room for the key loadEntry checks
  // A table held alone: the entries ahead of the current one in a walk, copied from the order
  // (see Order::peek). True while the order's changes() stays the same and the current record
  // is the entry `last`, the one last taken (or the one the copy was made on).
  struct Run {
    Order* order = nullptr;
    KeyType type;  // the order's
    bool forward = true;
    uint64_t changes = 0;
    std::string keys;
    std::vector<uint32_t> recnos;
    size_t next = 0;  // the entry to take next
    uint32_t last = 0;
    size_t size = 0;  // entries asked for
  } run_;
};

// The work areas of one task (its table slot).
class WorkAreas : public rt::TaskSlot {
 public:
  WorkAreas() = default;
  ~WorkAreas() override;

  // Opens a table in work area `area` (0: the lowest free one, as SELECT 0) and selects it.
  // Returns the area number; 0 when the table is held exclusively elsewhere (or, for an
  // exclusive open, open elsewhere): neterr() then answers true. A missing or damaged file, an
  // alias already in use (EG_DUPALIAS) or an unknown engine raise a runtime error.
  int use(const OpenSpec& spec, int area = 0);
  bool neterr() const { return neterr_; }
  void setNeterr(bool v) { neterr_ = v; }

  // SELECT n (0: the lowest free area). Selecting an unused area is allowed.
  void select(int n);
  // SELECT alias: false when no area has that alias.
  bool select(std::string_view alias);
  int current() const { return current_; }
  // The area of an alias (case-insensitive), 0 when none.
  int areaOf(std::string_view alias) const;
  int freeArea() const;
  // The open area, or nullptr.
  WorkArea* area(int n);
  WorkArea* currentArea() { return area(current_); }
  // The current area; raises EG_NOTABLE when it holds no table.
  WorkArea& need(const char* op);
  void close(int n);
  void closeAll();
  std::vector<int> usedAreas() const;

  // ORDCONDSET: the FOR condition of the next index created in this task.
  std::string condForText;
  rt::BlockPtr condFor;

 private:
  friend class WorkArea;
  std::map<int, std::unique_ptr<WorkArea>> areas_;
  int current_ = 1;
  bool neterr_ = false;
};

// The current task's work areas.
WorkAreas& workAreas();

// Makes another area current for a scope (alias->(...)).
class AreaScope {
 public:
  explicit AreaScope(int area) : prev_(workAreas().current()) { workAreas().select(area); }
  ~AreaScope() { workAreas().select(prev_); }
  AreaScope(const AreaScope&) = delete;
  AreaScope& operator=(const AreaScope&) = delete;

 private:
  int prev_;
};

// How long index updates and builds wait for a table's header lock, in tries of about 1 ms
// (default 20000).
void setIndexLockTries(int tries);

// Hears of each index file the engine rebuilt on its own because a writer died half-way through
// an update (the file's path and what was done). The application's error log listens; until
// something is set, a line goes to standard error.
void setRepairNotice(std::function<void(const std::string& file, const std::string& what)> notice);

// Creates a table from a structure (DBCREATE). The engine decides DBT or FPT memos.
void createTable(const std::string& path, const std::vector<FieldDef>& fields,
                 std::optional<Engine> engine = std::nullopt);
// A structure array {{name, type, len, dec}, ...} as DBSTRUCT gives and DBCREATE takes.
std::vector<FieldDef> structureFromArray(const rt::Value& array);
rt::Value structureToArray(const std::vector<FieldDef>& fields);

// COPY TO: the visible records of `from` (SET DELETED and filter honoured) in its order, with
// their deletion marks and memos, into a new table. Scope: all records from the top unless
// `whileCond` or `next` is given (then from the current record). Empty `fields`: all.
struct CopySpec {
  std::string path;
  std::vector<std::string> fields;
  rt::BlockPtr forCond;
  rt::BlockPtr whileCond;
  int64_t next = 0;  // 0: no NEXT clause
  bool rest = false;
  std::optional<Engine> engine;
};
// Returns the number of records copied.
uint32_t copyTo(WorkArea& from, const CopySpec& spec);
// APPEND FROM: records of the table at `spec.path` appended to `into`, fields matched by name;
// FOR/WHILE are evaluated in the source table. Returns the number of records appended.
uint32_t appendFrom(WorkArea& into, const CopySpec& spec);
// Rebuilds the table at `path` (not open anywhere) with a new structure, carrying values over
// by field name; numbers and texts are converted between the types. Memo files follow.
void restructure(const std::string& path, const std::vector<FieldDef>& fields,
                 std::optional<Engine> engine = std::nullopt);

}  // namespace vab::table
