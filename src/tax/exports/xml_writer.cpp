#include "tax/exports/xml_writer.h"

#include <cstdio>
#include <mutex>

#include "platform/rt/numbers.h"
#include "platform/rt/per_task.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "util/byname.h"
#include "util/cp852_chars.h"

namespace vab::tax {

using rt::Value;

namespace {

rt::PerTask<std::optional<int>>& levels() {
  static rt::PerTask<std::optional<int>> perTask;
  return perTask;
}

std::string blanks(int n) { return n > 0 ? std::string(static_cast<size_t>(n), ' ') : std::string(); }

// Not empty as the system reads an optional flag: any value but NIL, .F., 0 and a blank text.
bool given(const Value& v) {
  if (v.isNil()) return false;
  if (v.isLogical()) return v.asLogical();
  if (v.isNumeric()) return v.asNumber() != 0;
  if (v.isString()) return !rt::alltrim(v.asString()).empty();
  return true;
}

struct Edition {
  std::mutex mu;
  std::optional<bool> furo;
  std::string code;
};
Edition& edition() {
  static Edition e;
  return e;
}

}  // namespace

void SETALSEGM(std::optional<int> level) { levels().mine() = level; }

std::optional<int> writerLevel() { return levels().mine(); }

std::string XMLSZNYIT(std::string_view name) {
  std::optional<int>& level = levels().mine();
  if (!level) level = 1;
  std::string out = blanks(*level);
  out += '<';
  out += name;
  out += ">\r\n";
  ++*level;
  return out;
}

std::string XMLSZZAR(std::string_view name, bool noLineEnd) {
  std::optional<int>& level = levels().mine();
  // A closing tag before any opening one is written at the left margin.
  std::string out = level ? blanks(*level - 1) : std::string();
  out += "</";
  out += name;
  out += '>';
  if (!noLineEnd) out += "\r\n";
  if (level) --*level;
  return out;
}

namespace {

bool xmlChar(char32_t c) {
  if (c < 0x20) return c == '\t' || c == '\n' || c == '\r';
  return (c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// The length of the entity reference at the start of `s` ("&amp;", "&#337;", "&#x151;"), 0 when
// it begins none that a document without a document type may hold.
size_t entityAt(std::string_view s) {
  const size_t semi = s.substr(0, 11).find(';');
  if (semi == std::string_view::npos || semi < 2) return 0;
  const std::string_view name = s.substr(1, semi - 1);
  for (std::string_view known : {"amp", "lt", "gt", "quot", "apos"})
    if (name == known) return semi + 1;
  if (name[0] != '#') return 0;
  const bool hex = name.size() > 1 && name[1] == 'x';
  const std::string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty()) return 0;
  uint32_t code = 0;
  for (char c : digits) {
    const int d = c >= '0' && c <= '9' ? c - '0'
                  : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                : -1;
    if (d < 0) return 0;
    code = code * (hex ? 16 : 10) + static_cast<uint32_t>(d);
    if (code > 0x10FFFF) return 0;
  }
  return xmlChar(code) ? semi + 1 : 0;
}

}  // namespace

std::string xmlContent(std::string_view value) {
  const std::string text = util::validText(value);
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t at = pos;
    const char32_t c = util::nextChar(text, pos);
    if (c == '&') {
      const size_t len = entityAt(std::string_view(text).substr(at));
      if (len > 0) {
        out.append(text, at, len);
        pos = at + len;
      } else {
        out += "&amp;";
      }
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (xmlChar(c)) {
      rt::utf8Append(out, c);
    }
  }
  return out;
}

std::string XMLSZADAT(std::string_view name, std::string_view given) {
  const std::string safe = xmlContent(rt::alltrim(given));
  const std::string_view v = rt::alltrim(safe);
  if (v.empty()) return {};
  const std::optional<int>& level = levels().mine();
  std::string out = blanks(level.value_or(1) + 1);
  out += '<';
  out += name;
  out += '>';
  out += v;
  out += "</";
  out += name;
  out += ">\r\n";
  return out;
}

std::string DTOX(rt::Date date) {
  if (date.empty()) return {};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", date.year(), date.month(), date.day());
  return buf;
}

std::string LSTRX(double value, int width, int decimals) {
  if (width <= 0) width = 12;
  if (decimals < 0) decimals = 0;
  std::string text = rt::str(value, width, decimals);
  // Too wide for its field: the whole number rather than stars in a tax file.
  if (text.find('*') != std::string::npos) text = rt::str(value, 64 + decimals, decimals);
  if (decimals > 0) {
    const size_t point = text.find('.');
    if (point != std::string::npos && text.find_first_not_of('0', point + 1) == std::string::npos)
      text.erase(point);
  }
  std::string out(rt::ltrim(text));
  // A negative amount that rounds to nothing is 0, not "-0".
  if (out.size() > 1 && out[0] == '-' && out.find_first_not_of("0.", 1) == std::string::npos) out.erase(0, 1);
  return out;
}

int HOVEGNAP(rt::Date date) {
  if (date.empty()) return 0;
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int y = date.year(), m = date.month();
  if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
  return kDays[m - 1];
}

bool LFURO(std::string* programCode) {
  Edition& e = edition();
  std::lock_guard lk(e.mu);
  if (!e.furo) {
    e.furo = false;
    if (rt::functionExists("PROGNEV")) {
      e.code = rt::callFunction("PROGNEV").stringOr("");
      e.furo = e.code.starts_with("FURO") || e.code.starts_with("KP");
    }
  }
  if (programCode) *programCode = e.code;
  return *e.furo;
}

bool LKOZPONT() { return util::logicalIfExists("KOZPONT", {}, false); }

namespace detail {
void resetEditionSwitch() {
  Edition& e = edition();
  std::lock_guard lk(e.mu);
  e.furo.reset();
  e.code.clear();
}
}  // namespace detail

VAB_REGISTER(tax_xml_writer) {
  using rt::Args;
  auto text = [](const Value& v) { return v.isNil() ? std::string() : v.asString(); };
  rt::registerFunction(
      "SETALSEGM",
      [](Args a) {
        if (a[1].isNumeric()) SETALSEGM(static_cast<int>(rt::truncClamp(a[1].asNumber(), -1000000, 1000000)));
        else SETALSEGM(std::nullopt);
        return Value();
      },
      0, 1);
  rt::registerFunction("XMLSZNYIT", [text](Args a) { return Value(XMLSZNYIT(text(a[1]))); }, 1, 1);
  rt::registerFunction("XMLSZZAR", [text](Args a) { return Value(XMLSZZAR(text(a[1]), given(a[2]))); }, 1, 2);
  rt::registerFunction("XMLSZADAT", [text](Args a) { return Value(XMLSZADAT(text(a[1]), text(a[2]))); }, 1, 2,
                       true);
  rt::registerFunction("DTOX", [](Args a) { return Value(a[1].isDate() ? DTOX(a[1].asDate()) : std::string()); },
                       1, 1, true);
  rt::registerFunction(
      "LSTRX",
      [](Args a) {
        auto whole = [](const Value& v, int def) {
          return v.isNumeric() ? static_cast<int>(rt::truncClamp(v.asNumber(), 0, 1000)) : def;
        };
        return Value(LSTRX(a[1].asNumber(), whole(a[2], 12), whole(a[3], 0)));
      },
      1, 3, true);
  rt::registerFunction("HOVEGNAP", [](Args a) { return Value(HOVEGNAP(a[1].asDate())); }, 1, 1, true);
  rt::registerFunction(
      "LFURO",
      [](Args a) {
        std::string code;
        const bool furo = LFURO(&code);
        if (a.count() >= 1) a.ref(1) = Value(code);
        return Value(furo);
      },
      0, 1);
  rt::registerFunction("LKOZPONT", [](Args) { return Value(LKOZPONT()); }, 0, 0);
}

}  // namespace vab::tax
