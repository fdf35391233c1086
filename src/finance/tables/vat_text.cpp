// The VAT breakdown of an invoice kept as one line of text in its header, the sort of text lines
// by fixed columns, and the fixed VAT code of an installation.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>

#include "finance/tables/money.h"
#include "platform/rt/codepage.h"
#include "platform/rt/files.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"

namespace vab::finance {

using rt::Value;

namespace {

// An amount as the breakdown writes it: two decimals, at most 15 characters (stars beyond),
// leading blanks left out; the point whatever the workstation's language.
std::string amountText(double x) {
  double r = rt::roundHalfAway(x, 2);
  if (r == 0 || !std::isfinite(r)) r = std::isfinite(r) ? 0 : r;
  std::string s = rt::fixedText(r, 2);
  if (!std::isfinite(r) || s.size() > 15) return std::string(15, '*');
  return s;
}

// The number at the start of a text (leading blanks skipped), at two decimals; a text that
// holds none, or stars, reads as 0.
double amountAt(std::string_view s) {
  const double v = rt::parseNumber(s);
  return std::isfinite(v) ? rt::roundHalfAway(v, 2) : 0;
}

std::mutex gAfasetMutex;
std::optional<bool> gAfasetFound;
std::string gAfasetCode;

}  // namespace

std::string AFAPACK(const VatBreakdown& b) {
  std::string s = amountText(b.total) + " ";
  for (size_t i = 0; i < b.codes.size(); ++i) {
    s += b.codes[i];
    s += '%';
    s += amountText(i < b.net.size() ? b.net[i] : 0);
    s += ';';
    s += amountText(i < b.vat.size() ? b.vat[i] : 0);
    s += ' ';
  }
  return s;
}

VatBreakdown AFAUNPACK(std::string_view text) {
  VatBreakdown b;
  if (text.empty()) return b;
  b.total = amountAt(text);
  // Every rate the text holds is read: an invoice of many rates keeps all of them.
  size_t from = 0;
  for (size_t pct; (pct = text.find('%', from)) != std::string_view::npos; from = pct + 1) {
    const size_t codeFrom = pct >= 2 ? pct - 2 : 0;
    b.codes.emplace_back(text.substr(codeFrom, pct - codeFrom));
    const std::string_view after = rt::substr(text.substr(pct + 1), 1, 35);
    b.net.push_back(amountAt(after));
    const size_t semi = after.find(';');
    b.vat.push_back(semi == std::string_view::npos ? b.net.back() : amountAt(after.substr(semi + 1)));
  }
  return b;
}

std::string TEXTSORT(std::string_view text) {
  struct Line {
    std::string key, line;
  };
  std::vector<Line> lines;
  lines.reserve(100);
  size_t start = 0;
  while (start < text.size()) {
    const size_t cr = text.find("\r\n", start);
    // A last line without its line end is a line as well: dropping it would lose text.
    const std::string_view l = text.substr(start, cr == std::string_view::npos ? std::string_view::npos : cr - start);
    lines.push_back({std::string(rt::substr(l, 26, 7)) + std::string(rt::left(l, 25)), std::string(l)});
    if (cr == std::string_view::npos) break;
    start = cr + 2;
  }
  std::stable_sort(lines.begin(), lines.end(),
                   [](const Line& a, const Line& b) { return rt::compareTexts(a.key, b.key) < 0; });
  std::string out;
  out.reserve(text.size() + 2);
  for (const Line& l : lines) out += l.line + "\r\n";
  return out;
}

// AFASET: the installation's fixed VAT code from "AFASET.TXT" in the task's working directory.
Value AFASET(Value* code, bool reset) {
  std::lock_guard lock(gAfasetMutex);
  if (!gAfasetFound) {
    const std::string path = rt::resolveTaskPath("AFASET.TXT");
    struct stat st;
    const bool found = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    std::string content;
    if (found && !rt::readFile(path, content)) content.clear();
    // The file is a text of the stored code page; a line end or a control byte is no part of a code.
    std::string two(rt::left(rt::cp852ToUtf8(content.substr(0, 2)), 2));
    for (char& c : two)
      if (static_cast<unsigned char>(c) < 32) c = ' ';
    gAfasetFound = found;
    gAfasetCode = rt::padr(two, 2);
  }
  if (reset) {
    gAfasetFound.reset();
    return {};
  }
  if (*gAfasetFound && code) *code = Value(gAfasetCode);
  return Value(*gAfasetFound);
}

VAB_REGISTER(finance_vat_text) {
  using rt::Args;
  rt::registerFunction("AFAPACK", [](Args a) {
    VatBreakdown b;
    b.total = a[1].numberOr(0);
    const auto list = [](const Value& v) { return v.isArray() ? v.asArray()->items : std::vector<Value>{}; };
    for (const Value& c : list(a[2])) b.codes.push_back(c.stringOr(""));
    for (const Value& n : list(a[3])) b.net.push_back(n.numberOr(0));
    for (const Value& n : list(a[4])) b.vat.push_back(n.numberOr(0));
    return Value(AFAPACK(b));
  }, 4, 4, true);
  rt::registerFunction("AFAUNPACK", [](Args a) {
    const std::string text = a[1].stringOr("");
    if (text.empty()) return Value::array({Value(), Value(), Value(), Value()});
    const VatBreakdown b = AFAUNPACK(text);
    std::vector<Value> codes, net, vat;
    for (size_t i = 0; i < b.codes.size(); ++i) {
      codes.emplace_back(b.codes[i]);
      net.emplace_back(b.net[i], 2);
      vat.emplace_back(b.vat[i], 2);
    }
    return Value::array({Value(b.total, 2), Value::array(codes), Value::array(net), Value::array(vat)});
  }, 1, 1, true);
  rt::registerFunction("TEXTSORT", [](Args a) { return Value(TEXTSORT(a[1].stringOr(""))); }, 1, 1, true);
  rt::registerFunction("AFASET", [](Args a) {
    Value code = a[1];
    const Value r = AFASET(&code, !a[2].isNil() && !rt::isEmpty(a[2]));
    if (a.count() >= 1) a.ref(1) = code;
    return r;
  }, 0, 2);
}

}  // namespace vab::finance
