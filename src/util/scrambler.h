// The text scrambler: each character of a text (as its code page 852 byte) shifted by an entry
// of an eight-entry table, used cyclically; factor 1 scrambles, -1 restores. Scrambling, not
// protection: the table only keeps stored numbers from reading as plain text. It comes from the
// setting VAB_ENCRYPT_SHIFTS (eight whole numbers separated by commas) when that is set; data
// scrambled with one table can only be restored with the same table.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace vab {

std::string ENCRYPT(std::string_view text, double factor);
// The shift table in use.
std::array<int, 8> encryptShifts();

}  // namespace vab
