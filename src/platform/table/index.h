// Index orders as the work area sees them, independent of the file format: an index file (an
// order bag) holds one order (NTX) or many tags (CDX). The work area evaluates the key and FOR
// expressions and hands key bytes and record numbers to the order; the order keeps them sorted on
// disk in the published layouts, so other tools read the files.
//
// Keys are byte strings of the order's key length (see encodeKey). Navigation works in the
// order's logical direction: a descending order walks the keys from the greatest.
//
// Sharing: in shared mode every operation first compares the update counter of the index header
// with the one it last saw and drops its cached pages when another handle changed the file.
// Updates are written through at once and bump the counter. The caller serialises writers: the
// work area holds the table's header lock around insert/erase/build.
//
// Damaged files (bad header, page out of the file, page cycle, bad item counts) raise a runtime
// error with EG_CORRUPTION; they never crash or loop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/value.h"

namespace vab::table {

enum class IndexFormat : uint8_t { Ntx, Cdx };

// The type of an order's keys: 'C' character, 'N' numeric, 'D' date, 'L' logical; the length in
// bytes of one key; the decimals of a numeric key (NTX keeps them in its header).
struct KeyType {
  char type = 'C';
  uint16_t length = 0;
  uint16_t decimals = 0;
};

// What an order is made of. The texts are stored in the file and read back verbatim.
struct OrderSpec {
  std::string tag;      // CDX tag name (upper-cased, up to 10 characters); NTX: ignored
  std::string keyExpr;  // key expression text
  std::string forExpr;  // FOR condition text, empty for none
  bool unique = false;  // one entry per key: the first record inserted with a key keeps it
  bool descending = false;
  KeyType key;  // from the first key: see keyTypeOf
};

struct OpenOptions {
  bool readOnly = false;
  bool shared = true;  // re-check the header counter before each operation
  uint32_t cachePages = 32768;  // decoded pages kept per order before the cache starts over
};

// Called every `every` keys during a build with the number of keys read so far.
struct BuildProgress {
  uint32_t every = 0;  // 0: never
  std::function<void(uint64_t done)> callback;
};

// Result of a whole-order walk.
struct VerifyResult {
  uint64_t keys = 0;   // entries in the order
  bool ordered = true; // every entry sorts after the one before it (and keys are unique when asked)
};

// One order. Positioning calls return whether the order is on an entry (false: end/beginning
// reached, the order stands at eof/bof). All keys passed in have the order's key type; seek keys
// may be shorter than the key length (prefix match, see encodeSeekKey).
class Order {
 public:
  virtual ~Order() = default;

  virtual const OrderSpec& spec() const = 0;
  const std::string& tag() const { return spec().tag; }
  const std::string& keyExpr() const { return spec().keyExpr; }
  const std::string& forExpr() const { return spec().forExpr; }
  const KeyType& keyType() const { return spec().key; }
  bool unique() const { return spec().unique; }
  bool descending() const { return spec().descending; }

  // Updates. insert on a unique order with a key already present changes nothing and returns
  // false. erase returns false when (key, recno) is not in the order.
  // The key type as the work area knows it from the key expression (the files keep only the key
  // length, and NTX the decimals): it decides the padding of short keys and what decodeKey gives.
  virtual void setKeyType(char type) = 0;

  virtual bool insert(std::string_view key, uint32_t recno) = 0;
  // Puts on disk, ahead of time, the pages an insert may split into, so that a full disk fails
  // here (changing nothing) and never midway through an insert. Call it under the lock held for
  // updates; the pages stay with this handle until an insert takes them.
  virtual void reserve() = 0;
  virtual bool erase(std::string_view key, uint32_t recno) = 0;
  // Whether the entry (key, recno) is in the order (the table/index match check).
  virtual bool contains(std::string_view key, uint32_t recno) = 0;

  // Seek: `key` may be a prefix of the key length. Positions on the first entry (in logical
  // order) whose key begins with `key`, or the last such entry with `last`. Returns true when
  // found. Not found: with `soft` the order stands on the next entry in logical order (eof when
  // there is none), else at eof.
  virtual bool seek(std::string_view key, bool soft = false, bool last = false) = 0;
  virtual bool first() = 0;
  virtual bool last() = 0;
  virtual bool next() = 0;
  virtual bool prev() = 0;
  // Positions on exactly (key, recno); false (and eof) when absent.
  virtual bool gotoEntry(std::string_view key, uint32_t recno) = 0;
  // Where the order stands, as a fraction from 0 (first entry) to 1 (last entry) in its
  // logical direction, worked out from the pages above the current entry: nothing is counted,
  // so it is exact only for an evenly filled tree. 0 off an entry.
  virtual double position() { return 0; }
  // Positions on the entry at about that fraction, read down the pages the same way; false
  // (eof) when the order is empty.
  virtual bool goPosition(double fraction) { return fraction < 0.5 ? first() : last(); }

  virtual bool eof() const = 0;  // past the end (or the order is empty)
  // A prev() ran off the beginning: the order then stays on the first entry, as SKIP -1 does.
  virtual bool bof() const = 0;
  virtual std::string_view currentKey() const = 0;  // empty at eof/bof
  virtual uint32_t currentRecno() const = 0;        // 0 at eof/bof
  // For a handle that alone uses the file, standing on an entry: copies up to `max` entries
  // that follow it in the walk's direction (`forward`: in the order's logical direction) to
  // `keys` (key length bytes each, side by side) and `recnos`, and returns how many; the order
  // itself does not move. The copy stays true while changes() gives the same number. Stops
  // early at the end of the order or at a page it cannot read (the walk meets that page
  // itself); 0 in shared use or off an entry.
  virtual size_t peek(bool forward, size_t max, std::string& keys, std::vector<uint32_t>& recnos) = 0;
  // A number that moves with every change of the entries seen through this handle.
  virtual uint64_t changes() const = 0;

  // Replaces the order's content with the keys the stream yields (next returns false at the
  // end). The caller passes only records that satisfy the FOR condition.
  virtual void build(const std::function<bool(std::string& key, uint32_t& recno)>& next,
                     const BuildProgress& progress = {}) = 0;
  // The same with the keys a block at a time: next(keys, recnos, room) writes up to `room` keys
  // of exactly the key length side by side (padded as the order pads them) and their record
  // numbers, and returns how many (0 at the end). `expected`: about how many keys will come.
  // `byteMap` (256 bytes): when given, every byte of the keys the blocks hold is still to go
  // through it, and the order holds the mapped keys; the builder maps them as it sorts.
  using KeyBlocks = std::function<size_t(char* keys, uint32_t* recnos, size_t room)>;
  virtual void buildBlocks(const KeyBlocks& next, size_t expected, const BuildProgress& progress = {},
                           const uint8_t* byteMap = nullptr) = 0;
  // Removes every entry.
  virtual void zap() = 0;

  // Walks the whole order: number of entries and whether they are in order.
  virtual VerifyResult verify() = 0;
  uint64_t count() { return verify().keys; }

  // Drops cached pages when another handle changed the file (shared mode does this itself before
  // each operation; call it after taking a lock when the order is opened exclusive-cached).
  virtual void refresh() = 0;

  // The lock writers of a shared file hold (the table's header lock). A reader that meets what
  // looks like a damaged page may have met a page a writer is rewriting: with a guard, the
  // reading operations (positioning, contains, verify) read the file again under that lock and
  // report damage only when it is still there. lock returns false when it cannot be had.
  // `hold` names the current hold of that lock (0 while it is not held): within one hold
  // nobody else writes the file, so the order reads the file's update counter once per hold.
  //
  // Writers mark the file before their first page write of an update and clear the mark with
  // the header write that ends it. A reading operation that ran while the mark was there, or
  // while the update counter moved, is run again (a few times, then under the lock): no answer
  // comes from pages of an unfinished update. A mark still there under the lock was left by a
  // writer that died half-way: `repair` (rebuilding the file's orders from the table, under the
  // lock) is called, or without it the file is reported damaged.
  struct ReadGuard {
    std::function<bool()> lock;
    std::function<void()> unlock;
    const uint64_t* hold = nullptr;
    std::function<void()> repair;
  };
  virtual void setReadGuard(ReadGuard guard) = 0;
};

// An index file: an NTX file with its one order, or a CDX file with its tags.
class IndexFile {
 public:
  virtual ~IndexFile() = default;

  // Creates (truncating) an empty index file. An NTX file gets its header with the first
  // addOrder. The handle is for exclusive use: its changes reach the file at flush() or when it
  // is destroyed; open the file again for shared use.
  static std::unique_ptr<IndexFile> create(const std::string& path, IndexFormat format);
  // Opens an existing file; a missing file raises EG_OPEN, a damaged one EG_CORRUPTION.
  static std::unique_ptr<IndexFile> open(const std::string& path, IndexFormat format,
                                         const OpenOptions& options = {});

  virtual IndexFormat format() const = 0;
  virtual const std::string& path() const = 0;

  virtual size_t orderCount() = 0;
  virtual Order& order(size_t index0) = 0;
  // By tag name, case-insensitively (NTX: the file's one order whatever the name); nullptr if
  // none.
  virtual Order* findOrder(std::string_view tag) = 0;
  // Adds an empty order (a CDX tag of the same name is replaced; an NTX file is rewritten) and
  // returns it; fill it with build() or insert().
  virtual Order& addOrder(const OrderSpec& spec) = 0;
  // Removes a CDX tag; false when there is none of that name. NTX: not supported (EG_UNSUPPORTED).
  virtual bool removeOrder(std::string_view tag) = 0;

  // Writes cached changes (exclusive use keeps them until here or close). Call it before closing
  // to see write errors: the destructor writes what is left but cannot report a failure.
  virtual void flush() = 0;
  // Runs before changed pages and headers are written (not before empty pages are reserved): a
  // table that holds back appended records writes them here first, so the file never names a
  // record the table does not have. A failure stops the write.
  virtual void setBeforeStore(std::function<void()> hook) = 0;
  // Gives back the pages reserved for inserts (see Order::reserve), under the update lock.
  // flush() does it for an exclusive handle; a shared one does it before it is closed.
  virtual void release() = 0;
  // After a build that a write failure cut short: cuts the file to nothing, so the next open
  // refuses it as damaged (EG_CORRUPTION, which the access layer answers with a rebuild) rather
  // than reading a part of it as the whole. The handle writes nothing more.
  virtual void discard() = 0;
  // Whether the file carries the mark of an update that has not ended (see Order::ReadGuard):
  // under the writers' lock, a writer died half-way through it.
  virtual bool interrupted() = 0;
  // Before the orders of an interrupted file are built again: nothing the dead writer left is
  // trusted, neither its pages nor the free list (it may have taken pages off it and written
  // them): the builds write new pages and leave the old ones unused.
  virtual void beginRepair() = 0;
  // A record change that moves keys of this file's orders, made under the writers' lock (see
  // Order::ReadGuard): beginUpdate marks the file before the table's record is written, and the
  // mark stays through the updates of the orders until endUpdate. A writer that dies between
  // the record and its keys so leaves the mark, and the next writer or opener builds the
  // orders again from the table instead of missing the record. A dead writer's mark found
  // here is repaired first. An exclusive handle marks the file once and keeps the mark until
  // its flush() has written every page. endUpdate(false): the update failed half-way and the
  // mark stays for the repair.
  virtual void beginUpdate() = 0;
  virtual void endUpdate(bool ended) = 0;
  // A shared append, under the writers' lock before the record is counted: when no other
  // append is waiting on the file, marks it as waiting for the keys of record `recno` (true),
  // which the record's flush puts in (see endAppend) in one update with nothing to take out.
  // Otherwise false: the caller puts the new record's keys in at once. Only a handle of the
  // appender's table may see the mark and not repair the file: the appender is at work while
  // the record's lock is held (see setAppendCheck); a mark whose appender is gone leaves the
  // file interrupted, and the orders are built again from the table (which holds the record).
  // A mark naming a record the table never counted (`recno` or later) holds nothing to put in:
  // the new append takes its place.
  virtual bool beginAppend(uint32_t recno) = 0;
  // Within the update that puts record `recno`'s keys in: the file waits for them no longer.
  virtual void endAppend(uint32_t recno) = 0;
  // Whether the file's wait for a record's keys is still in order, asked under the writers'
  // lock: the appender is at work (another handle holds the record's lock), or the table does
  // not count the record (its keys were never due: nothing to build again).
  virtual void setAppendCheck(std::function<bool(uint32_t recno)> alive) = 0;
  // Tests: called before each write to an index file (a kill point).
  static void setWriteHook(std::function<void()> hook);
};

// The bytes that mark an index file as being updated.
inline constexpr char kUpdateMark[4] = {'V', 'U', 'P', 'D'};
// In the same place, the mark of a file waiting for an appended record's keys (see
// IndexFile::beginAppend); the record's number follows the update counter (NTX) or the mark (CDX).
inline constexpr char kAppendMark[4] = {'V', 'A', 'P', 'P'};

// Key encoding (keyenc.cpp).
//
// The key type of an order from the value its key expression gives for the first record:
// C: the length of the text in code page 852 bytes; N: NTX numericWidth, else the width of a
// number read from a field, else 10 (11 + decimals), with the value's decimals; CDX 8 bytes;
// D: 8; L: 1. Too long a key raises EG_LIMIT.
KeyType keyTypeOf(const rt::Value& first, IndexFormat format, int numericWidth = 0);
// The key bytes of a value for an order's key type:
//  C: the text in code page 852 padded with blanks (cut) to the key length; CDX keys are further
//     mapped through the Hungarian collation weights, so bytewise order is collation order;
//  N: NTX the digit text of the number with negatives transformed so byte order is numeric order;
//     CDX the 8-byte IEEE double transformed to sort bytewise;
//  D: NTX "YYYYMMDD" (blanks for the empty date); CDX the Julian day as an 8-byte sortable double;
//  L: "T" or "F".
// A value of another type raises EG_DATATYPE.
std::string encodeKey(const rt::Value& v, const KeyType& key, IndexFormat format);
// As encodeKey, but a character value is not padded (a seek key matches by prefix).
std::string encodeSeekKey(const rt::Value& v, const KeyType& key, IndexFormat format);
// The value a stored key stands for (CDX character keys come back as the upper-case letters of
// their collation weights, since the weights fold case).
rt::Value decodeKey(std::string_view key, const KeyType& type, IndexFormat format);

}  // namespace vab::table
