// Index keys read straight from the record bytes. A key expression that is a field, UPPER() of a
// text, STR() of a number field, DTOS() of a date field, a registered key text function of text
// fields (HUPPER(), see registerKeyTextFunction), or a "+" of such texts, gives the same key bytes
// without the macro compiler: index builds and updates take this way when they can.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/table/dbf.h"
#include "platform/table/index.h"

namespace vab::table {

struct KeyTextEntry;

// One part of a direct key: a field's text (through UPPER() or not), STR() or DTOS() of a
// field, or the value of a single field of another type.
struct DirectKeyPiece {
  enum Kind { Text, Str, DToS, Value } kind = Text;
  int field = 0;
  bool upper = false;
  int width = -1;  // STR(n, width, decimals); -1: STR(n)
  int decimals = 0;
  const KeyTextEntry* fn = nullptr;  // a Text piece through a key text function's map
};

class DirectKey {
 public:
  // What a key makes of each byte of a text field.
  using ByteMap = std::array<uint8_t, 256>;

  // nullptr when the text is not of those forms (or names what is not a field of `file`).
  static std::shared_ptr<const DirectKey> compile(std::string_view text, const DbfFile& file);

  // Whether the key may be read so now: a key text function it calls must still be the one
  // registered under its name, in a settled state. Otherwise the caller evaluates the key.
  bool usable() const;

  // The key bytes encodeKey gives for the value the expression has for record `rec`.
  std::string key(DbfFile& file, const uint8_t* rec, const KeyType& type, IndexFormat format) const;
  // The same into `out` (its room is used again: a build calls it for every record).
  void keyInto(DbfFile& file, const uint8_t* rec, const KeyType& type, IndexFormat format, std::string& out) const;
  // The keys of `count` records that lie side by side (`recLen` bytes each) into `out`, side by
  // side, each of the key's length: keyInto's bytes, padded as an index pads a short key.
  void keysInto(DbfFile& file, const uint8_t* recs, size_t count, size_t recLen, const KeyType& type,
                IndexFormat format, char* out) const;
  // When each key of `type` is the bytes of one text field through one map other than the bytes
  // themselves (UPPER(), the compound-index weights): that map; keysRaw then gives the field's
  // bytes as they stand, for an order builder that maps them as it sorts. Else nullptr.
  const ByteMap* singleMap(const DbfFile& file, const KeyType& type, IndexFormat format) const;
  void keysRaw(const DbfFile& file, const uint8_t* recs, size_t count, size_t recLen, const KeyType& type,
               char* out) const;
  // Whether record `rec` has the key `stored` (an entry's key; the record's key padded to its
  // length): a walk checks each entry so.
  bool matches(DbfFile& file, const uint8_t* rec, const KeyType& type, IndexFormat format,
               std::string_view stored) const;

 private:
  // The text pieces in turn (textOnly_): a field's bytes as far as a key of `length` reaches
  // and the map the key takes them through, to f(bytes, count, map); stops when f returns false.
  template <class F>
  bool eachText(const DbfFile& file, const uint8_t* rec, size_t length, bool cdx, F&& f) const;
  // The map a text piece takes its field's bytes through.
  static const ByteMap& mapOf(const DirectKeyPiece& p, bool cdx);

  std::vector<DirectKeyPiece> pieces_;
  std::vector<const KeyTextEntry*> fns_;  // the key text functions it calls
  bool textOnly_ = false;  // every piece a text field's bytes
};

}  // namespace vab::table
