#include "finance/vat/tax_xml_text.h"

#include "platform/rt/registry.h"
#include "platform/rt/utf8.h"
#include "util/codepage_conv.h"
#include "util/cp852_chars.h"

namespace vab::finance {

using rt::Value;

namespace {

// Above "z" only the letters of code page 852 stay: they all lie in Latin-1 and Latin
// Extended-A (× and ÷ are no letters). "{", "|", "}", "~", the box drawing characters, the
// accents standing alone and characters the page does not hold are left out.
bool keptAboveZ(char32_t c) {
  if (c < 0xC0 || c > 0x17F || c == 0xD7 || c == 0xF7) return false;
  return util::cp852Byte(c) >= 0x80;
}

}  // namespace

std::string RTRIMW(const Value& value) {
  if (!value.isString()) return {};
  return RTRIMW(std::string_view(value.asString()));
}

std::string RTRIMW(std::string_view in) {
  // Bytes read raw from a file are code page 852 bytes.
  const std::string text = util::validText(in);
  std::string kept;
  kept.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    char32_t c = util::nextChar(text, pos);
    if (c == '*') continue;
    // The older forms of ő, ű and Á.
    if (c == U'ô') c = U'ő';
    else if (c == U'ľ') c = U'ű';
    else if (c == U'Ć') c = U'Á';
    if (c > 122 && !keptAboveZ(c)) continue;
    // XML holds no control character but tab, LF and CR.
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') continue;
    rt::utf8Append(kept, c);
  }
  // Trailing blanks go after the characters left out, so none is left at the end.
  const size_t end = kept.find_last_not_of(' ');
  kept.erase(end == std::string::npos ? 0 : end + 1);
  return vab::TO_WIN2(kept, true);
}

std::string URESSZEGMDEL(std::string_view xml) {
  std::string out;
  size_t copied = 0;  // xml is copied up to here
  size_t p;
  while ((p = xml.find("></", copied)) != std::string_view::npos) {
    // The line that holds it: from after the line feed before it (or the text's start) through
    // its own line feed (or the text's end). Lines removed end at a line feed, so what is left
    // can never join into a new "></".
    const size_t lf = p == 0 ? std::string_view::npos : xml.rfind('\n', p - 1);
    const size_t lineStart = lf == std::string_view::npos || lf < copied ? copied : lf + 1;
    const size_t next = xml.find('\n', p + 3);
    const size_t lineEnd = next == std::string_view::npos ? xml.size() : next + 1;
    out.append(xml.substr(copied, lineStart - copied));
    copied = lineEnd;
  }
  if (copied == 0) return std::string(xml);
  out.append(xml.substr(copied));
  return out;
}

VAB_REGISTER(finance_tax_xml_text) {
  using rt::Args;
  rt::registerFunction("RTRIMW", [](Args a) { return Value(RTRIMW(a[1])); }, 0, 1, true);
  rt::registerFunction("URESSZEGMDEL", [](Args a) { return Value(URESSZEGMDEL(a[1].stringOr(""))); }, 1, 1, true);
}

}  // namespace vab::finance
