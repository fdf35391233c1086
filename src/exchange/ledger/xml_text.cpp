#include "exchange/ledger/xml_text.h"

#include <string>

#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "util/codepage_conv.h"
#include "util/cp852_chars.h"
#include "util/value_checks.h"

namespace vab::ledger {

using rt::Value;

namespace {

using util::given;  // anything but NIL, .F., 0 and ""

bool xmlSpecial(char32_t c) { return c == '<' || c == '>' || c == '&' || c == '\'' || c == '"'; }

}  // namespace

std::string TO_WIN2M(std::string_view in, bool drop) {
  const std::string text = util::validText(in);
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  const Value letters = ASCWIN2(Value(1));
  const Value forms = ASCWIN2(Value(2));
  size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = util::nextChar(text, pos);
    // XML 1.0 holds no control character but tab, line feed and carriage return.
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') continue;
    // Above 122 in the code page: the braces, the bar and the tilde, and every letter beyond ASCII.
    const bool high = c > 122;
    if (high || xmlSpecial(c)) {
      std::string ch;
      rt::utf8Append(ch, c);
      bool known = false;
      const auto& l = letters.asArray()->items;
      for (size_t i = 0; i < l.size(); ++i) {
        if (l[i].stringOr("") != ch) continue;
        out += forms.asArray()->items.at(i).stringOr("");
        known = true;
        break;
      }
      if (known) continue;
    }
    if (drop && high) continue;
    rt::utf8Append(out, c);
  }
  return out;
}

VAB_REGISTER(ledger_xml_text) {
  using rt::Args;
  using rt::registerFunction;
  registerFunction("TO_WIN2M", [](Args a) { return Value(TO_WIN2M(a[1].stringOr(""), given(a[2]))); }, 0, 2, true);
}

}  // namespace vab::ledger
