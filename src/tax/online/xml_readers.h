// Single values read out of the text of an XML document by plain, case-sensitive substring search
// (no structure, attributes, escapes or namespaces). A name given without angle brackets also
// matches a prefixed element name, so the answers of the online invoice service are read the
// same with or without namespace prefixes; the first occurrence wins wherever it stands.
// Positions are 1-based character positions, 0 for "not found"; a start below 1 is position 1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vab::tax {

// The text between the end of the found `tag` (a full start tag, or any search text) and the
// next occurrence of its closing form (every "<" of `tag` made "</"); "" when either is missing.
// `pos` becomes the position of the first "<" at or after the found text (0 when none); it is
// left as it was when `tag` is not found.
std::string XMLVAG(std::string_view xml, std::string_view tag, int64_t start, int64_t& pos);
// The text between the first ">" after the found `name` and the next "<"; `pos` becomes the
// position just after that "<" (1 when there is none), 0 when `name` is not found.
std::string XMLVAG1(std::string_view xml, std::string_view name, int64_t start, int64_t& pos);
// As XMLVAG1, but the value runs up to "</" followed by `name`, so it may hold child elements
// (only when the closing tag has no namespace prefix).
std::string XMLVAG2(std::string_view xml, std::string_view name, int64_t start, int64_t& pos);
// XMLVAG3: `tag` with its angle brackets ("<line>"); the value runs from after the first ">" at or
// after the found tag up to the closing tag ("<" made "</"), and `pos` becomes the position just
// after the closing tag's "<". Not found, or no closing tag: "" and `pos` 0.
std::string XMLVAG3(std::string_view xml, std::string_view tag, int64_t start, int64_t& pos);

}  // namespace vab::tax
