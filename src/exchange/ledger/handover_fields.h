// The fixed-width fields of the ledger hand-over files: the run code, the VAT codes a run hands
// over, and the number and text fields of the posting and partner lines.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/rt/value.h"

namespace vab::ledger {

// The run date as yymmdd ("260315").
std::string runCode(rt::Date runDate);

// The VAT codes handed over, in this order: "18", the standard rate ("25" before 2012.01.01,
// "27" from that day on, by the run date), " 0" and the blank code "  ".
std::array<std::string, 4> vatCodes(rt::Date runDate);

// `value` with `decimals` decimals, "." as the point, right-aligned in `width` with leading
// blanks; nothing when it does not fit (it is never cut).
std::optional<std::string> rightNumber(double value, int width, int decimals);

// A non-negative whole code zero-filled to `width` digits; nothing when it does not fit or is
// negative or not whole.
std::optional<std::string> zeroFilled(double code, int width);

// `text` (UTF-8) cut or padded with blanks to `width` characters; in the stored code page each
// character is one byte of the file.
std::string padded(std::string_view text, int width);

}  // namespace vab::ledger
