#include "app/menu/calltext.h"

#include <cctype>
#include <cstdlib>

#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"

namespace vab {
namespace {

using rt::Value;

bool identStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool identChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

struct Reader {
  std::string_view s;
  size_t i = 0;
  void blanks() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  }
  bool at(char c) const { return i < s.size() && s[i] == c; }
  bool literalWord(std::string_view w) {
    if (s.size() - i < w.size()) return false;
    for (size_t k = 0; k < w.size(); ++k)
      if (std::toupper(static_cast<unsigned char>(s[i + k])) != w[k]) return false;
    if (i + w.size() < s.size() && identChar(s[i + w.size()]) && identChar(w.back())) return false;
    i += w.size();
    return true;
  }
  // One argument; false when what stands there is not a literal.
  bool literal(Value& out) {
    blanks();
    if (at(',') || at(')')) {
      out = Value();
      return true;
    }
    const char c = s[i];
    if (c == '\'' || c == '"' || c == '[') {
      const char close = c == '[' ? ']' : c;
      const size_t end = s.find(close, i + 1);
      if (end == std::string_view::npos) return false;
      out = Value(std::string(s.substr(i + 1, end - i - 1)));
      i = end + 1;
      return true;
    }
    if (literalWord(".T.") || literalWord(".Y.")) {
      out = Value(true);
      return true;
    }
    if (literalWord(".F.") || literalWord(".N.")) {
      out = Value(false);
      return true;
    }
    if (literalWord("NIL")) {
      out = Value();
      return true;
    }
    size_t j = i;
    if (j < s.size() && (s[j] == '-' || s[j] == '+')) ++j;
    size_t digits = 0, decimals = 0;
    while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j, ++digits;
    if (j < s.size() && s[j] == '.') {
      ++j;
      while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j, ++decimals;
    }
    if (digits + decimals == 0) return false;
    const std::string num(s.substr(i, j - i));
    out = Value(rt::parseNumber(num), static_cast<int>(decimals));
    i = j;
    return true;
  }
};

}  // namespace

std::string callTextName(std::string_view text) {
  if (text.substr(0, 3) == "{||") text.remove_prefix(3);
  const size_t open = text.find('(');
  if (open == std::string_view::npos) return {};
  return std::string(rt::alltrim(text.substr(0, open)));
}

std::optional<CallText> parseCallText(std::string_view text) {
  Reader r{text};
  r.blanks();
  if (r.i >= text.size() || !identStart(text[r.i])) return std::nullopt;
  const size_t start = r.i;
  while (r.i < text.size() && identChar(text[r.i])) ++r.i;
  CallText call;
  call.name = std::string(text.substr(start, r.i - start));
  r.blanks();
  if (!r.at('(')) return std::nullopt;
  ++r.i;
  r.blanks();
  if (r.at(')')) {
    ++r.i;
  } else {
    for (;;) {
      Value v;
      if (r.i >= text.size() || !r.literal(v)) return std::nullopt;
      call.args.push_back(std::move(v));
      r.blanks();
      if (r.at(',')) {
        ++r.i;
        continue;
      }
      if (r.at(')')) {
        ++r.i;
        break;
      }
      return std::nullopt;
    }
  }
  r.blanks();
  if (r.i != text.size()) return std::nullopt;
  return call;
}

rt::BlockPtr callTextBlock(const CallText& call, std::string_view text) {
  return rt::CodeBlock::fromFunction(
      [name = call.name, args = call.args](rt::Args) {
        std::vector<Value> copy = args;
        return rt::callFunction(name, std::move(copy));
      },
      "{||" + std::string(text) + "}");
}

}  // namespace vab
