// Code pages: texts are UTF-8 in memory; DBF text on disk is IBM 852, the GUI side, printing and
// exports use Windows-1250, old character printers IBM 437. Conversions are table driven (no
// locks, no allocation beyond the result) and lossless for every byte of each page: decoding
// never fails, and encoding what was decoded gives the same bytes back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vab::rt {

enum class CodePage { Cp852, Cp1250, Cp437 };

// 852, 1250 or 437 to the page; anything else gives nothing.
std::optional<CodePage> codePageByNumber(int number);
int codePageNumber(CodePage cp);

// What went wrong in an encoding to a code page.
enum class ConvError {
  None,
  Unmappable,   // a valid character the page does not hold
  InvalidUtf8,  // a byte sequence that is not UTF-8 (bad lead, truncated, overlong, surrogate)
};

struct ConvStatus {
  ConvError error = ConvError::None;
  size_t position = 0;  // byte offset in the input of the first problem
  size_t replaced = 0;  // characters (or bad sequences) written as "?" by the substituting variant
  bool ok() const { return error == ConvError::None; }
  explicit operator bool() const { return ok(); }
};

// One-line description of a failed status ("character U+20AC at byte 3 has no code in 852").
std::string describe(const ConvStatus& st, std::string_view input, CodePage cp);

// Page bytes to UTF-8. Never fails: every byte of every page has a character (the five bytes
// Windows-1250 leaves undefined decode to the C1 control of the same value, as Windows does).
std::string toUtf8(std::string_view bytes, CodePage cp);
// The same into `out` (replaced; its capacity is reused).
void toUtf8(std::string_view bytes, CodePage cp, std::string& out);

// The precomposed letter of a letter and a combining mark (o + U+030B -> ő), for the letters
// the code pages hold; 0 when there is none.
char32_t composeMark(char32_t base, char32_t mark);
// The text with each letter + combining mark that has a precomposed letter above replaced by it
// (the composed form of the texts the code pages can hold).
std::string composed(std::string_view utf8);

// UTF-8 to page bytes, strict: stops at the first unmappable character or invalid sequence and
// reports it; `out` then holds the bytes converted before it.
ConvStatus fromUtf8(std::string_view utf8, CodePage cp, std::string& out);
// UTF-8 to page bytes, writing "?" for each unmappable character and each invalid sequence;
// the status reports the first problem and how many were replaced.
std::string fromUtf8Subst(std::string_view utf8, CodePage cp, ConvStatus* status = nullptr);

// The DBF field boundary.
inline std::string cp852ToUtf8(std::string_view bytes) { return toUtf8(bytes, CodePage::Cp852); }
inline void cp852ToUtf8(std::string_view bytes, std::string& out) { toUtf8(bytes, CodePage::Cp852, out); }
inline ConvStatus utf8ToCp852(std::string_view utf8, std::string& out) {
  return fromUtf8(utf8, CodePage::Cp852, out);
}

// The byte of one code point in a page, or -1 when the page does not hold it.
int codePageByte(uint32_t codePoint, CodePage cp);

// Checks UTF-8 well-formedness; returns the byte offset of the first bad sequence, or npos.
size_t findInvalidUtf8(std::string_view s);

}  // namespace vab::rt
