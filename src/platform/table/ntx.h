// NTX index files: one order per file, 1024-byte pages, keys ordered bytewise.
#pragma once

#include <cstdint>

#include "platform/table/index.h"

namespace vab::table::ntx {

constexpr uint32_t kPageSize = 1024;
constexpr uint16_t kSignature = 6;
constexpr uint16_t kMaxKeyLength = 256;

// Header fields (little-endian) at their offsets.
enum HeaderOffset : uint32_t {
  kSig = 0,        // uint16
  kVersion = 2,    // uint16 update counter
  kRoot = 4,       // uint32 offset of the root page
  kFree = 8,       // uint32 first free page, 0 for none
  kItemSize = 12,  // uint16 key size + 8
  kKeySize = 14,   // uint16
  kKeyDec = 16,    // uint16
  kMaxItem = 18,   // uint16 items per page
  kHalfPage = 20,  // uint16 least items of a page but the root
  kKeyExpr = 22,   // 256 bytes, NUL-terminated
  kUnique = 278,   // byte
  kDescend = 280,  // byte
  kForExpr = 282,  // 256 bytes, NUL-terminated
  // Our own note of the key type in the unused end of the header: kTypeMark, then 'C', 'N', 'D'
  // or 'L'. Files from elsewhere lack it: their type is guessed (decimals: 'N', else 'C').
  // An update in progress: kUpdateMark (see index.h) at kMark from before the first page write
  // until the header write that ends it, which also moves on kSeq, the 32-bit continuation of
  // the 16-bit counter. Other engines ignore this part of the header.
  kMark = 1000,      // 4 bytes
  kSeq = 1004,       // uint32
  kAppendRec = 1008, // uint32 the record whose keys the file waits for (after kAppendMark)
  kTypeMark = 1020,  // "KT"
  kKeyType = 1022,   // byte
};

// Items per page for a key length: one more slot is kept for the right-most child.
uint16_t maxItems(uint16_t keyLength);

}  // namespace vab::table::ntx
