// The file layer of the table engine: one open DBF file with its memo file, its header,
// field descriptors, records and byte-range locks. Work areas (table.h) sit on top of it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/codepage.h"
#include "platform/rt/value.h"

namespace vab::table {

// The table engines that exist here. "DBFNTX": dBASE III+ tables with DBT memos and NTX
// indexes; "FOXCDX": FoxPro tables with FPT memos and CDX indexes.
enum class Engine { DbfNtx, FoxCdx };

// "DBFNTX" / "FOXCDX" (case-insensitive); any other name raises a runtime error
// (EG_UNSUPPORTED) naming the engine.
Engine engineByName(std::string_view name);
const char* engineName(Engine e);
// The run's default engine (DBFNTX until set).
Engine defaultEngine();
void setDefaultEngine(Engine e);

// One field of a table structure: an element of a structure array {name, type, len, dec}.
struct FieldDef {
  std::string name;  // upper case, at most 10 characters
  char type = 'C';   // C N F D L M (I B T Y are read when found)
  int len = 0;
  int dec = 0;
};

// A structure as DBCREATE takes it, checked for `engine`: names upper case, the fixed widths of
// D, L and M fields set; a bad one raises EG_ARG, too long a record EG_LIMIT.
std::vector<FieldDef> checkedStructure(const std::vector<FieldDef>& fields, Engine engine);

// Whether a number can be stored in a numeric field of that definition as it is (finite, its
// digits within the width): what a check of outside data asks before anything is written.
bool numberFits(double v, const FieldDef& f);

// Text conversion at the field boundary: code page 852 on disk, UTF-8 in memory.
std::string cp852ToUtf8(std::string_view bytes);
// Characters that code page 852 lacks become '?'.
std::string utf8ToCp852(std::string_view text);

// The code page of a table's texts by its header's language driver byte (byte 29): the drivers
// of code page 852 (0x64 and the national ones, 0x22 Hungarian), of code page 437 (0x01 and the
// Western OEM ones) and 0xC8 Windows-1250; 0 (no driver) is the system's 852. Another byte gives
// nothing: such a table is not opened.
std::optional<rt::CodePage> codePageOfDriver(uint8_t driver);

// Resolves a table file name: '\' becomes '/', the extension `ext` is added when the name has
// none, and a file that exists under another case of its last component is found.
std::string resolveFileName(std::string_view name, std::string_view ext);

// open(2) for the engine's files: close-on-exec, and without access-time updates where the
// file's owner allows it (every read of a file just written would otherwise write its inode).
int openDataFile(const std::string& path, int flags, unsigned mode = 0666);

// Whether some handle (of this process or another) has the table at `path` open: its open lock
// is held. Linux lets a file be erased under an open handle, so clean-ups ask here first. False
// when the file cannot be opened.
bool tableHeld(const std::string& path);

class MemoFile;
class DbfFile;
class IndexFile;
struct OpenOptions;
enum class IndexFormat : uint8_t;

// The block reads of a walk over a shared table (DbfFile::beginBlockReads) while this lives.
class BlockReads {
 public:
  BlockReads(DbfFile& file, bool forward);
  // Look-ups in no order in a small table (codes, articles): the whole table is one block, read
  // at the first read; a table of more than DbfFile::kWholeReadLimit bytes is read a record at
  // a time as without block reads.
  struct Whole {};
  BlockReads(DbfFile& file, Whole);
  ~BlockReads();
  BlockReads(const BlockReads&) = delete;
  BlockReads& operator=(const BlockReads&) = delete;

 private:
  DbfFile& file_;
};

// An open DBF file. Not thread-safe: one work area uses one DbfFile; other work areas (other
// tasks, other processes) open their own and meet through the locks.
//
// A table on a database server (a path that names the server, see server.h) is opened and
// created through the same calls: its handle is a DbfFile whose records, locks and index orders
// live on the server, the record images in memory being laid out as in a DBF file.
class DbfFile {
 public:
  struct FieldInfo : FieldDef {
    int offset = 0;     // within the record, the deletion flag being byte 0
    uint8_t flags = 0;  // FoxPro field flags
  };

  enum class OpenResult { Ok, Shared };  // Shared: another handle holds the table exclusively

  virtual ~DbfFile();
  DbfFile(const DbfFile&) = delete;
  DbfFile& operator=(const DbfFile&) = delete;

  // Creates (replaces) a table file and its memo file. Bad structures raise EG_ARG; file
  // errors raise EG_CREATE.
  static void create(const std::string& path, const std::vector<FieldDef>& fields, Engine engine);

  // Opens a table. Missing or unreadable files raise EG_OPEN, damaged headers EG_CORRUPTION.
  // A table held exclusively elsewhere (or, for an exclusive open, open anywhere else) gives a
  // null pointer with *shared set.
  static std::unique_ptr<DbfFile> open(const std::string& path, Engine engine, bool exclusive, bool readOnly,
                                       bool* shared);

  const std::string& path() const { return path_; }
  Engine engine() const { return engine_; }
  bool exclusive() const { return exclusive_; }
  bool readOnly() const { return readOnly_; }
  uint8_t version() const { return version_; }
  rt::CodePage codePage() const { return codePage_; }
  // Characters written through this handle that the code page could not hold (stored as "?");
  // the error log shows them.
  uint64_t substituted() const { return substituted_.load(std::memory_order_relaxed); }
  const std::vector<FieldInfo>& fields() const { return fields_; }
  int fieldIndex(std::string_view name) const;  // 0-based, -1 when missing
  int headerLen() const { return headerLen_; }
  int recordLen() const { return recordLen_; }
  bool hasMemo() const { return memo_ != nullptr; }
  // Last-update date of the header.
  virtual rt::Date lastUpdate() const;

  // The record count as last seen; refreshCount() re-reads it from the header, trusting the
  // smaller of the header count and the records the file size holds (a writer killed between
  // writing a record and the header leaves a record the header does not count).
  // A table held exclusively for writing (nobody else can see the file) keeps appended records
  // in memory until writeBack(), and reads records in blocks when walked in natural order; the
  // header count then claims only records on disk. Any table held exclusively reads its records
  // on disk through a read-only mapping of the file (a walk in index order costs no system call
  // per record; this handle's own writes go through the file, which the mapping shows at once);
  // shared tables read each record fresh.
  uint32_t recCount() const { return recCount_; }
  virtual uint32_t refreshCount();
  // The count, read from the file unless it was already read during this hold of the header lock.
  virtual uint32_t heldCount();

  virtual void readRecord(uint32_t recno, uint8_t* buf);
  // Records first .. first+count-1 (all within recCount()) into `buf`, one after another, in
  // as few reads as it takes: a walk over the whole table (an index build) reads so.
  virtual void readRecords(uint32_t first, uint32_t count, uint8_t* buf);
  // Records read through this handle so far (readRecord and readRecords, each record once), for
  // checks that a screenful costs only its rows. Readable from another thread.
  uint64_t recordReads() const { return recordReads_.load(std::memory_order_relaxed); }
  // A hint: record `recno` is to be read soon (a table held exclusively brings it into the
  // processor's cache when it is mapped).
  virtual void prefetchRecord(uint32_t recno) const;
  virtual void writeRecord(uint32_t recno, const uint8_t* buf);
  // A walk that only reads (a search back for a document, a look-up in a small table) may take
  // a shared table's records a block at a time while it stands in a BlockReads: each block is
  // read at once, waiting out writers of any of its records, so a block shows its records as
  // they all stood at one moment and never one half written; the walk sees nothing older than
  // that moment. Records this handle holds locked are read fresh, and any write, append, lock or
  // unlock through this handle drops the block. The walk takes no lock elsewhere while it
  // stands in one (a lock taken is a moment after which reads must be fresh). `forward`: the
  // walk goes towards the end of the table.
  virtual void beginBlockReads(bool forward, bool whole = false);
  virtual void endBlockReads();
  // The most a whole-table block (BlockReads::Whole) holds.
  static constexpr size_t kWholeReadLimit = size_t(8) << 20;
  // Appends a record under the header lock; returns its number. A shared table gives the new
  // record its lock (a file lock held here covers it already); when the header lock or the new
  // record's lock (another handle's file lock holds it) cannot be had, nothing is written and
  // 0 is returned.
  virtual uint32_t appendRecord(const uint8_t* buf);
  // Under the header lock, for work that goes before the record: takes the new record's lock
  // (false when another handle's file lock holds it); appendRecord in the same hold finds it held.
  virtual bool appendable();
  // Empties the table (exclusive use).
  virtual void zap();
  // Gives field `index` (0-based) another name in the header; records and memos are untouched
  // (exclusive use). The name is upper-cased; an empty one, one longer than 10 characters or one
  // another field has raises EG_ARG.
  virtual void renameField(int index, std::string_view name);
  // Keeps the records for which keep(recno, buffer) is true (exclusive use); returns the new count.
  // The kept records and their memos (only theirs: the memo file shrinks to the live entries) go
  // to a new table and memo file beside the old ones, which replace the old pair by renames once
  // both are on disk. A note beside the table names the new pair from then until the renames are
  // done: a process killed between them leaves the note, and the next open of the table finishes
  // the renames, so the table never meets the wrong memo file. With `sequence`, the records are
  // written in its order (only those it names, when keep() also holds them) instead of the file's;
  // `step` hears the same steps as the hook below.
  virtual uint32_t pack(const std::function<bool(uint32_t, const uint8_t*)>& keep,
                        const std::vector<uint32_t>* sequence = nullptr, const std::function<void(int step)>& step = {});
  // Puts `newTable` and `newMemo` (none when empty; it takes the name `memoName`) in place of
  // this table's files as pack() does, under this handle's exclusive hold, which must reach the
  // new table too (its handle held open exclusively by the caller until this returns): a process
  // killed between the renames leaves the note for the next open. The old memo file, when
  // `memoName` is another name, stays for the caller to remove. Failing before the note, it
  // removes the new files and the old pair stays the table.
  virtual void replaceWith(const std::string& newTable, const std::string& newMemo, const std::string& memoName);
  // Tests: called after each step of a pack or replaceWith (1: new pair written, 2: note
  // written, 3: memo file replaced, 4: table replaced, 5: note removed).
  static void setPackStepHook(std::function<void(int step)> hook);
  // Tests: called before each write to a table or memo file (a kill point).
  static void setWriteHook(std::function<void()> hook);
  // Calls that hook: a back end that writes otherwise than to a file (each write statement of a
  // table on a database server) calls it before each write.
  static void writePoint();
  // Hears a number field whose bytes are not a number ("nan", "1e999", "0x1F", "****", "-12-3"):
  // the field reads as its empty value, and the hook is told once per table and process (the
  // program writes it to the error log). Takes the table's path, the field's name and its bytes.
  static void setBadNumberHook(std::function<void(const std::string& table, const std::string& field, const std::string& bytes)> hook);
  // Writes buffered records, then the header count (no sync); flush() also asks the disk. When
  // the disk is full, the whole records that fit are kept and counted, the others stay held
  // back, and the write error (naming the table) is raised.
  virtual void writeBack();
  // Writes the buffered records when `recno` is one of them (before its memo goes out).
  virtual void writeBackThrough(uint32_t recno);
  // The first record held back (recCount()+1 when none); dropUnwritten() forgets the held-back
  // records (their number is returned), when they cannot be written.
  uint32_t firstUnwritten() const { return private_ ? diskCount_ + 1 : recCount_ + 1; }
  virtual uint32_t dropUnwritten();
  virtual void flush();

  // Field values of a record buffer. Character fields keep their full width.
  rt::Value getField(const uint8_t* rec, int index);
  // Stores a value; a wrong type raises EG_DATATYPE, a number too wide for its field
  // EG_DATAWIDTH, texts are cut to the field width.
  void putField(uint8_t* rec, int index, const rt::Value& v);
  void blankRecord(uint8_t* rec) const;
  rt::Value blankValue(int index) const;

  // Locks. All report failure by returning false; nothing waits (but for the header lock while
  // a record beyond the known count is looked for). An exclusive table is always locked; a
  // shared table locks no record that does not exist.
  virtual bool lockRecord(uint32_t recno);
  virtual void unlockRecord(uint32_t recno);
  virtual bool lockFile();
  virtual void unlockAll();
  // unlockAll, and the header lock, when held only once (by the caller), goes in the same call;
  // the caller's unlockHeader then finds nothing to release.
  virtual void unlockAllWithHeader();
  // While on, a shared table keeps the write lock a record write takes (readers of the record
  // wait it out) until unlockAllWithHeader gives it back in the same call, or until turned
  // off: a record flushed with its keys just before the unlock costs one call less.
  virtual void keepWriteLock(bool on);
  virtual bool isRecordLocked(uint32_t recno) const;
  // Whether another handle (of this process or another) holds record `recno`'s lock, or a
  // file lock.
  virtual bool recordHeldElsewhere(uint32_t recno) const;
  bool fileLocked() const { return fileLocked_; }
  std::vector<uint32_t> lockedRecords() const { return {locked_.begin(), locked_.end()}; }
  // The header lock that serialises appends (and index updates). Taken again by its holder it
  // nests: only the last unlockHeader releases it.
  virtual bool lockHeader(int tries = 2000);
  virtual void unlockHeader();
  bool headerLocked() const { return exclusive_ || headerDepth_ > 0; }
  // Names the current hold of the header lock: a number of its own for each hold, 0 while it is
  // not held (and for an exclusive table).
  const uint64_t* headerHold() const { return &holdId_; }

  // The index files of this table's orders: NTX and CDX files beside a DBF file, the orders
  // kept on the server for a server table. `path` is resolved (extension included).
  virtual std::unique_ptr<IndexFile> openIndexFile(const std::string& path, IndexFormat format,
                                                   const OpenOptions& options);
  virtual std::unique_ptr<IndexFile> createIndexFile(const std::string& path, IndexFormat format);
  virtual bool indexFileExists(const std::string& path);
  // False when it exists and cannot be removed.
  virtual bool removeIndexFile(const std::string& path);
  virtual bool renameIndexFile(const std::string& from, const std::string& to);
  // Whether the table lives on a database server.
  virtual bool onServer() const { return false; }

 protected:
  DbfFile() = default;

 private:
  const char* eng() const { return engineName(engine_); }  // errors name the table's engine
  void parseHeader(const std::vector<uint8_t>& head, off_t fileSize);
  void touchDate();
  void writeCount(uint32_t count);
  // Shared tables: records first .. first+count-1 as writes left them, never part of a write.
  void readShared(uint32_t first, uint32_t count, uint8_t* buf);
  // Before the file is cut or replaced: forgets what was read ahead and the mapping.
  void dropReadBlock() {
    blockCount_ = 0;
    map_.reset();
    mapped_ = 0;
  }
  // Exclusive tables: the record through the mapping; false when it cannot be mapped.
  bool readCached(uint32_t recno, uint8_t* buf);
  // Maps the file through record `count` (those it holds); false when it cannot.
  bool mapRecords(uint32_t count);
  // The renames of pack() and replaceWith(), from the note on; `nfd` is the note's descriptor
  // (the caller closes it), `noted` tells whether the note is whole.
  void replaceFiles(const std::string& newTable, const std::string& newMemo, const std::string& memoName, int& nfd,
                    bool& noted, const std::function<void(int)>& done);
  // pack(): writes the kept records to `tablePath` and their memos to `memoPath` (new files).
  uint32_t writePacked(const std::function<bool(uint32_t, const uint8_t*)>& keep, const std::vector<uint32_t>* sequence,
                       int tableFd, const std::string& tablePath, const std::string& memoPath);


 protected:
  // What a server table's handle sets up as a file's handle reads it from the header.
  std::string path_;
  Engine engine_ = Engine::DbfNtx;
  int fd_ = -1;
  bool exclusive_ = false;
  bool readOnly_ = false;
  uint8_t version_ = 3;
  rt::CodePage codePage_ = rt::CodePage::Cp852;
  std::atomic<uint64_t> substituted_{0};
  int headerLen_ = 0;
  int recordLen_ = 0;
  uint32_t recCount_ = 0;
  // One writer (the handle's user); a load and a store, no read-modify-write, keep it cheap.
  std::atomic<uint64_t> recordReads_{0};
  void countReads(uint32_t n) { recordReads_.store(recordReads_.load(std::memory_order_relaxed) + n, std::memory_order_relaxed); }
  bool dateTouched_ = false;
  std::vector<FieldInfo> fields_;
  std::unique_ptr<MemoFile> memo_;
  std::set<uint32_t> locked_;
  bool fileLocked_ = false;
  int headerDepth_ = 0;
  uint64_t holdId_ = 0, holds_ = 0;
  uint64_t countHold_ = 0;  // the header-lock hold during which the count was last read
  bool keepWrite_ = false;  // see keepWriteLock
  uint32_t heldWrite_ = 0;  // the record whose write lock is kept (0: none)
  uint32_t sizeHolds_ = 0;  // records the file was last seen to hold (it never shrinks while shared)
  bool writableFd_ = false;  // fd_ is open for writing (read-only tables opened shared are not)
  // Exclusive and writable: the buffering below is allowed.
  bool private_ = false;
  uint32_t diskCount_ = 0;           // records the header counts (private_ only)
  std::vector<uint8_t> pending_;     // records diskCount_+1 .. recCount_ (private_ only)
  std::vector<uint8_t> block_;       // read-ahead: records blockFirst_ .. +blockCount_-1
  uint32_t blockFirst_ = 0;
  uint32_t blockCount_ = 0;
  uint32_t lastRead_ = 0;
  // Block reads of a shared table (see beginBlockReads): records walkFirst_ .. +walkCount_-1.
  int walkDepth_ = 0;
  bool walkForward_ = true;
  bool walkWhole_ = false;
  std::vector<uint8_t> walk_;
  uint32_t walkFirst_ = 0;
  uint32_t walkCount_ = 0;
  void dropWalkBlock() { walkCount_ = 0; }
  void readWalkBlock(uint32_t recno, uint8_t* buf);
  // A table held exclusively (nobody else writes or cuts the file): the file mapped for reading,
  // with room for records to come; records 1 .. mapped_ lie within the file.
  struct Region {
    uint8_t* p = nullptr;
    size_t size = 0;
    ~Region();
  };
  std::unique_ptr<Region> map_;
  uint32_t mapped_ = 0;
  // A shared table: the header's first page mapped (for writing when the handle writes), so the
  // count is read and written without a system call; null when it cannot be mapped.
  uint8_t* head_ = nullptr;
  size_t headLen_ = 0;
  void mapHeader();
  // Copies to or from the mapped header; false (and the mapping gone) when a program that
  // ignores the locks cut the file under it: the caller then uses the file.
  bool headCopy(void* to, const void* from, size_t n);
};

// Memo files: DBT (512-byte blocks, text ended by 0x1A 0x1A) or FPT (block size in the
// header, an 8-byte type+length head per entry). Entries are always written to fresh blocks,
// so a record keeps pointing at intact text until it is rewritten.
class MemoFile {
 public:
  virtual ~MemoFile();
  static void create(const std::string& path, bool fpt);
  static std::unique_ptr<MemoFile> open(const std::string& path, bool fpt, bool readOnly);
  // Bytes (code page 852) of the entry at `block`; empty for block 0.
  virtual std::string read(uint32_t block) = 0;
  // Writes an entry and returns its block (0 for an empty text).
  virtual uint32_t write(std::string_view bytes) = 0;
  // The entry at `block` as the file lays it out (FPT: with its type and length head; DBT: with
  // its end marks), for copying; empty for block 0.
  virtual std::string entry(uint32_t block) = 0;
  virtual uint32_t blockSize() const = 0;
  // The block where entries begin (the header fills those before it).
  uint32_t firstBlock() const { return (512 + blockSize() - 1) / blockSize(); }
  int fd() const { return fd_; }

 protected:
  int fd_ = -1;
};

}  // namespace vab::table
