// Memory-variable files: the visible variables whose names match a mask ("SM*") saved to a file
// and loaded back additively. Used for the per-workstation settings.
//
// Layout (little-endian): magic "VABMEM" 0x1A 0x0A, u16 version, u16 reserved, u32 count,
// u32 payload length, u32 CRC-32 of the payload, then the payload: per variable a u16 name
// length and the name, then the value: a type byte and its data
//   'U' NIL   'L' u8   'N' f64 bits, i32 decimals   'C' u32 length, UTF-8 bytes
//   'D' i32 Julian day (0 = empty)   'A' u32 count, the elements.
// Code blocks and objects cannot be stored: a variable holding one, also inside an array, is left
// out (and reported). An array shared by several places is written out at each place; a save that
// would pass 256 MiB so is refused (EG_LIMIT). A day number outside the years 1 to 9999 or a count
// of decimals above 60 marks a file as damaged.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/rt/value.h"

namespace vab::rt {

using NamedValues = std::vector<std::pair<std::string, Value>>;

struct MemSaveResult {
  size_t saved = 0;
  std::vector<std::string> skipped;  // variables holding a code block or an object
};

// The bytes of a memory file for these variables.
std::string encodeMemFile(const NamedValues& vars, std::vector<std::string>* skipped = nullptr);
// Decodes a memory file; a damaged, truncated or foreign file raises a runtime error
// (EG_CORRUPTION) and nothing is returned.
NamedValues decodeMemFile(std::string_view bytes);

// The visible variables whose names match the mask: every PUBLIC, and the current task's
// PRIVATEs (a PRIVATE hides the PUBLIC of the same name). Upper-case names, sorted.
NamedValues collectMemVars(std::string_view mask = "*");

// SAVE TO: writes every visible variable matching the mask to the file, atomically. Raises a
// runtime error (EG_CREATE) when the file cannot be written.
MemSaveResult saveMemFile(const std::string& path, std::string_view mask = "*");
// RESTORE FROM ... ADDITIVE: each variable of the file is assigned (the visible PRIVATE, else
// the PUBLIC, which is created when missing); other variables are untouched. The whole file is
// checked before anything is assigned. Raises EG_OPEN when the file cannot be read and
// EG_CORRUPTION when it is damaged. Returns the number of variables loaded.
size_t restoreMemFile(const std::string& path);

}  // namespace vab::rt
