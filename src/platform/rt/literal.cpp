#include "platform/rt/literal.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/rt/arrays.h"
#include "platform/rt/numbers.h"

namespace vab::rt {

namespace {

void appendNumber(std::string& out, const Number& n) {
  if (!std::isfinite(n.value)) {
    out += "0";
    return;
  }
  // The decimals it was made with when they hold the value exactly, else the shortest text
  // that reads back as the same double.
  char buf[64];
  if (n.decimals > 0 && n.decimals < 20) {
    auto r = std::to_chars(buf, buf + sizeof buf, n.value, std::chars_format::fixed, n.decimals);
    if (r.ec == std::errc() && parseNumber(std::string_view(buf, static_cast<size_t>(r.ptr - buf))) == n.value) {
      out.append(buf, r.ptr);
      return;
    }
  }
  auto r = std::to_chars(buf, buf + sizeof buf, n.value, std::chars_format::fixed);
  out.append(buf, r.ptr);
}

void appendText(std::string& out, const std::string& s) {
  if (s.empty()) {
    out += "\"\"";
    return;
  }
  bool first = true;
  size_t i = 0;
  auto plus = [&] {
    if (!first) out += "+";
    first = false;
  };
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 32 || c == 127) {
      plus();
      out += "CHR(" + std::to_string(c) + ")";
      ++i;
      continue;
    }
    // The longest run without control characters that one delimiter can hold.
    size_t end = i;
    bool dq = false, sq = false, br = false;
    for (; end < s.size(); ++end) {
      const unsigned char e = static_cast<unsigned char>(s[end]);
      if (e < 32 || e == 127) break;
      const bool ndq = dq || e == '"', nsq = sq || e == '\'', nbr = br || e == ']';
      if (ndq && nsq && nbr) break;
      dq = ndq, sq = nsq, br = nbr;
    }
    const char open = !dq ? '"' : !sq ? '\'' : '[';
    const char close = open == '[' ? ']' : open;
    plus();
    out += open;
    out.append(s, i, end - i);
    out += close;
    i = end;
  }
}

void append(std::string& out, const Value& v, int depth) {
  switch (v.type()) {
    case Type::Logical: out += v.asLogical() ? ".T." : ".F."; break;
    case Type::Numeric: appendNumber(out, v.asNumeric()); break;
    case Type::Character: appendText(out, v.asString()); break;
    case Type::Date: out += "STOD(\"" + (v.asDate().empty() ? std::string() : v.asDate().dtos()) + "\")"; break;
    case Type::Array: {
      if (depth > 64) {
        out += "NIL";
        break;
      }
      out += "{";
      const auto& items = v.asArray()->items;
      for (size_t k = 0; k < items.size(); ++k) {
        if (k) out += ",";
        append(out, items[k], depth + 1);
      }
      out += "}";
      break;
    }
    default: out += "NIL"; break;
  }
}

struct Reader {
  std::string_view s;
  size_t i = 0;
  int depth = 0;

  void blanks() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  }
  bool at(char c) {
    blanks();
    return i < s.size() && s[i] == c;
  }
  bool word(std::string_view w) {
    blanks();
    if (s.size() - i < w.size()) return false;
    for (size_t k = 0; k < w.size(); ++k)
      if (std::toupper(static_cast<unsigned char>(s[i + k])) != w[k]) return false;
    i += w.size();
    return true;
  }
  // A quoted text or CHR(n).
  bool piece(std::string& out) {
    blanks();
    if (i >= s.size()) return false;
    const char c = s[i];
    if (c == '"' || c == '\'' || c == '[') {
      const char close = c == '[' ? ']' : c;
      const size_t end = s.find(close, i + 1);
      if (end == std::string_view::npos) return false;
      out.append(s.substr(i + 1, end - i - 1));
      i = end + 1;
      return true;
    }
    const size_t keep = i;
    if (word("CHR") && at('(')) {
      ++i;
      blanks();
      size_t j = i;
      while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
      if (j > i && j - i <= 3) {
        const int code = std::atoi(std::string(s.substr(i, j - i)).c_str());
        i = j;
        if (code < 256 && at(')')) {
          ++i;
          out.push_back(static_cast<char>(code));
          return true;
        }
      }
    }
    i = keep;
    return false;
  }
  bool value(Value& out) {
    blanks();
    if (i >= s.size()) return false;
    const char c = s[i];
    if (c == '{') {
      if (++depth > 64) return false;
      ++i;
      auto arr = std::make_shared<Array>();
      if (at('}')) {
        ++i;
      } else {
        for (;;) {
          Value item;
          if (at(',') || at('}')) item = Value();
          else if (!value(item)) return false;
          arr->items.push_back(item);
          if (at(',')) {
            ++i;
            continue;
          }
          if (!at('}')) return false;
          ++i;
          break;
        }
      }
      --depth;
      out = Value(arr);
      return true;
    }
    std::string text;
    if (piece(text)) {
      while (at('+')) {
        ++i;
        if (!piece(text)) return false;
      }
      out = Value(text);
      return true;
    }
    if (word(".T.")) return out = Value(true), true;
    if (word(".F.")) return out = Value(false), true;
    const size_t keep = i;
    if (word("NIL")) {
      if (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_')) return false;
      return out = Value(), true;
    }
    i = keep;
    if (word("STOD") && at('(')) {
      ++i;
      blanks();
      if (i >= s.size() || s[i] != '"') return false;
      const size_t end = s.find('"', i + 1);
      if (end == std::string_view::npos) return false;
      const std::string_view digits = s.substr(i + 1, end - i - 1);
      i = end + 1;
      if (!at(')')) return false;
      ++i;
      if (digits.empty()) return out = Value(Date()), true;
      if (digits.size() != 8) return false;
      for (char d : digits)
        if (!std::isdigit(static_cast<unsigned char>(d))) return false;
      const auto num = [&](size_t p, size_t n) { return std::atoi(std::string(digits.substr(p, n)).c_str()); };
      const Date d = Date::fromYmd(num(0, 4), num(4, 2), num(6, 2));
      if (d.empty()) return false;
      return out = Value(d), true;
    }
    i = keep;
    size_t j = i;
    if (j < s.size() && s[j] == '-') ++j;
    size_t digits = 0, decimals = 0;
    while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j, ++digits;
    if (j < s.size() && s[j] == '.') {
      ++j;
      while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j, ++decimals;
    }
    if (digits + decimals == 0) return false;
    out = Value(parseNumber(s.substr(i, j - i)), static_cast<int>(decimals));
    i = j;
    return true;
  }
};

}  // namespace

std::string literalText(const Value& v) {
  std::string out;
  append(out, v, 0);
  return out;
}

bool readLiteral(std::string_view text, Value& out) {
  Reader r{text};
  Value v;
  if (!r.value(v)) return false;
  r.blanks();
  if (r.i != text.size()) return false;
  out = v;
  return true;
}

}  // namespace vab::rt
