// Hungarian letters of code page 852: the collation key of index expressions (HUPPER), upper and
// lower case, and accent stripping. The rules are byte rules of code page 852 (the older DOS
// forms of Á, ő and ű included); in memory they apply to the characters those bytes stand for, so
// a key written to an index file in code page 852 has exactly the bytes the rules give.
#pragma once

#include <string>
#include <string_view>

namespace vab {

// The collation key (same length); in CDX mode the text itself unless `force`. The key table
// (classic, or new when HUPPERUJ.TXT is found) and the CDX mode are decided at the first call
// from the program (the dictionary run makes one); a call from a stored text decides nothing.
std::string HUPPER(std::string_view text, bool force = false);
std::string HUPPER0(std::string_view text, bool force = false);
std::string H_UPPER(std::string_view text);
std::string H_LOWER(std::string_view text);
std::string EKTELEN(std::string_view text);
std::string EKEZETELT(std::string_view text);

// The key of one code page 852 byte under the classic or the new table.
unsigned char hupperKeyByte(unsigned char b, bool newTable);

namespace detail {
// Forgets what HUPPER and HUPPER0 decided at their first call (tests).
void resetHupper();
}  // namespace detail

}  // namespace vab
