// CDX compound index files: a tag directory and any number of tags in one file, 512-byte pages,
// leaf pages with compressed keys (record number, duplicate and trailing counts in bit fields).
#pragma once

#include <cstdint>

#include "platform/table/index.h"

namespace vab::table::cdx {

constexpr uint32_t kPageSize = 512;
constexpr uint32_t kHeaderSize = 1024;  // a tag header: 512 bytes of fields, 512 of expressions
constexpr uint16_t kMaxKeyLength = 240;
constexpr uint16_t kTagNameLength = 10;

// Tag header fields (little-endian) at their offsets; the file header at offset 0 has the same
// layout and describes the tag directory (keys: tag names, record numbers: tag header offsets).
enum HeaderOffset : uint32_t {
  kRoot = 0,         // uint32
  kFree = 4,         // uint32 first free page, 0xFFFFFFFF for none (kept in the file header)
  kCounter = 8,      // uint32 update counter
  kKeyLen = 12,      // uint16
  kOptions = 14,     // byte: see Option
  kSignature = 15,   // byte, 1
  kMark = 488,       // file header only: kUpdateMark (see index.h) while an update is in progress
  kAppendRec = 492,  // file header only: after kAppendMark, the record whose keys the file waits for
  kKeyType = 500,    // byte: 'C', 'N', 'D', 'L' (0 in files from elsewhere: 'C')
  kDescending = 502, // uint16: 1 descending
  kForPos = 504,     // uint16 offset of the FOR expression in the pool
  kForLen = 506,     // uint16 FOR pool length with its NUL (0: none)
  kKeyPos = 508,     // uint16 offset of the key expression in the pool
  kKeyExprLen = 510, // uint16 key pool length with its NUL
  kPool = 512,       // expressions, NUL-terminated
};

enum Option : uint8_t { kUnique = 0x01, kFor = 0x08, kCompact = 0x20, kCompound = 0x40, kDirectory = 0x80 };

// Page fields.
enum PageOffset : uint32_t {
  kAttr = 0,      // uint16: 0 branch, 1 root, 2 leaf (sums)
  kCount = 2,     // uint16
  kLeft = 4,      // uint32 left neighbour, 0xFFFFFFFF for none
  kRight = 8,     // uint32 right neighbour
  kBranchItems = 12,  // branch: key, record number (big-endian), child offset (big-endian)
  kLeafFree = 12,     // uint16 free bytes
  kRecMask = 14,      // uint32
  kDupMask = 18, kTrailMask = 19, kRecBits = 20, kDupBits = 21, kTrailBits = 22, kEntryBytes = 23,
  kLeafItems = 24,    // entries from here on, key bytes from the page end backwards
};

}  // namespace vab::table::cdx
