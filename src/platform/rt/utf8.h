// UTF-8 character counting and slicing. Texts of the runtime are UTF-8 and the string functions
// count characters, so these helpers turn character positions into byte offsets. Every byte that
// is not a continuation byte (10xxxxxx) starts a character, so malformed input never makes a
// slice run past the text. ASCII runs take a fast path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vab::rt {

inline bool utf8IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// True when every byte is below 0x80.
bool isAscii(std::string_view s);

// Number of characters.
size_t utf8Length(std::string_view s);

// Byte offset of the character with 0-based index `chars`; s.size() when the text is shorter.
size_t utf8Offset(std::string_view s, size_t chars);

// The first / last `n` characters (views into `s`, no allocation).
std::string_view utf8Left(std::string_view s, size_t n);
std::string_view utf8Right(std::string_view s, size_t n);
// `count` characters from the 0-based character index `start` (clamped to the text).
std::string_view utf8Mid(std::string_view s, size_t start, size_t count = SIZE_MAX);

// Decodes the character at byte `pos` and moves `pos` past it. A malformed sequence gives its
// lead byte's value and moves one byte on.
char32_t utf8Decode(std::string_view s, size_t& pos);
// Appends the UTF-8 form of a code point.
void utf8Append(std::string& out, char32_t cp);
// Byte length of the character starting at `pos` (1 for a stray byte).
size_t utf8CharLen(std::string_view s, size_t pos);

// A text as its characters (code points, decoded as utf8Decode does), and back.
std::u32string utf32Of(std::string_view s);
std::string utf8Of(std::u32string_view s);

}  // namespace vab::rt
