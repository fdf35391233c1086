// String functions of the runtime. Texts are UTF-8 and every position, length and width counts
// characters, so field widths and pictures behave as in a single-byte code page. Functions that
// only cut a text return views into the argument (no allocation).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vab::rt {

// PADR / PADL / PADC: exactly `width` characters, cut or filled with `fill` (one character).
std::string padr(std::string_view s, size_t width, std::string_view fill = " ");
std::string padl(std::string_view s, size_t width, std::string_view fill = " ");
std::string padc(std::string_view s, size_t width, std::string_view fill = " ");
// PADR appended to `out` (index keys are built this way without temporaries).
void appendPadr(std::string& out, std::string_view s, size_t width);

// LEFT / RIGHT: n <= 0 gives "".
std::string_view left(std::string_view s, int64_t n);
std::string_view right(std::string_view s, int64_t n);
// SUBSTR: start is 1-based; 0 is taken as 1; a negative start counts from the end (-1 is the last
// character). A count below 1 gives ""; INT64_MAX (the default) takes the rest of the text.
std::string_view substr(std::string_view s, int64_t start, int64_t count = INT64_MAX);

// LTRIM drops leading blanks, tabs, carriage returns and line feeds; RTRIM (TRIM) drops trailing
// blanks only; ALLTRIM does both.
std::string_view alltrim(std::string_view s);
std::string_view ltrim(std::string_view s);
std::string_view rtrim(std::string_view s);

// UPPER / LOWER: ASCII letters and the Latin letters of U+00C0..U+017F (every Latin-2 letter,
// Hungarian á é í ó ö ő ú ü ű among them).
std::string upper(std::string_view s);
std::string lower(std::string_view s);
char32_t upperChar(char32_t c);
char32_t lowerChar(char32_t c);

// AT / RAT: 1-based character position of `needle` in `hay`, 0 when absent or needle empty.
size_t at(std::string_view needle, std::string_view hay);
size_t rat(std::string_view needle, std::string_view hay);
// STUFF: deletes `del` characters from position `start` (1-based) and inserts `ins` there.
std::string stuff(std::string_view s, int64_t start, int64_t del, std::string_view ins);
// STRTRAN: replaces occurrences of `search` by `repl`, beginning with occurrence `start`
// (1-based), at most `count` of them (< 0: all).
std::string strtran(std::string_view s, std::string_view search, std::string_view repl = {}, int64_t start = 1,
                    int64_t count = -1);
std::string replicate(std::string_view s, int64_t n);
std::string space(int64_t n);

// ISDIGIT / ISALPHA / ISUPPER / ISLOWER test the first character.
bool isDigitFirst(std::string_view s);
bool isAlphaFirst(std::string_view s);
bool isUpperFirst(std::string_view s);
bool isLowerFirst(std::string_view s);

// CHR: codes below 128 are ASCII, 128..255 the character of code page 852 at that code
// (taken modulo 256). ASC: the code of the first character the same way round; a character
// outside code page 852 gives its Unicode code point; "" gives 0.
std::string chr(int64_t code);
// DESCEND of a text: each character's code (as ASC gives it, code page 852) complemented to
// 256 - code (0 stays 0), so that an index key of the result sorts in the reverse order; a
// character outside code page 852 counts as "?". Applied twice it gives the text back.
std::string descend(std::string_view s);
int64_t asc(std::string_view s);

// Word wrap of a memo text (lines end in CR LF, LF or CR; tabs expand to `tabSize`, which is
// taken as width - 1 when it is not below the width): lines of at
// most `width` characters, broken after the last blank that fits (the blank is dropped), or hard
// at `width` when a word is longer or `wrap` is off.
std::vector<std::string> memoLines(std::string_view text, size_t width = 79, size_t tabSize = 4, bool wrap = true);
// MLCOUNT, and MEMOLINE (1-based line, padded to `width`; blanks beyond the last line).
size_t mlCount(std::string_view text, size_t width = 79, size_t tabSize = 4, bool wrap = true);
std::string memoLine(std::string_view text, size_t width, size_t line, size_t tabSize = 4, bool wrap = true);

}  // namespace vab::rt
