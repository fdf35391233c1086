#include "sales/invoice_print/print_switches.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <optional>

#include "db/access/access.h"
#include "platform/rt/codepage.h"
#include "platform/rt/files.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/pdf/pdf_output.h"
#include "print/text/printer_codes.h"
#include "sales/helpers/cash_customers.h"
#include "sales/helpers/print_counts.h"
#include "sales/helpers/variants.h"
#include "util/byname.h"

namespace vab::sales {

using rt::Value;

namespace {

// The end of the default footer sentence, after the copy count; the user setting SMMarVeg
// words it otherwise.
const char* const kFooterEnd = " példányban, számítógépes programmal készült. (";

// A footer expression read as data: literals in double or single quotes (or brackets), the copy
// count cPeldany, "+" between them, and a list of such texts in braces.
class FooterParser {
 public:
  FooterParser(std::string_view text, std::string copies) : s_(text), copies_(std::move(copies)) {}

  FooterValue parse() {
    FooterValue out;
    skip();
    if (peek('{')) {
      ++p_;
      out.isArray = true;
      skip();
      if (!peek('}')) {
        for (;;) {
          std::optional<std::string> t = sum();
          if (!t) return {};
          out.texts.push_back(*t);
          skip();
          if (peek(',')) {
            ++p_;
            continue;
          }
          break;
        }
      }
      skip();
      if (!peek('}')) return {};
      ++p_;
    } else {
      std::optional<std::string> t = sum();
      if (!t) return {};
      out.texts.push_back(*t);
    }
    skip();
    if (p_ != s_.size()) return {};
    out.ok = true;
    return out;
  }

 private:
  bool peek(char c) const { return p_ < s_.size() && s_[p_] == c; }
  void skip() {
    while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\t')) ++p_;
  }
  std::optional<std::string> sum() {
    std::optional<std::string> t = term();
    if (!t) return std::nullopt;
    for (;;) {
      skip();
      if (!peek('+')) return t;
      ++p_;
      std::optional<std::string> next = term();
      if (!next) return std::nullopt;
      *t += *next;
    }
  }
  std::optional<std::string> term() {
    skip();
    if (p_ >= s_.size()) return std::nullopt;
    const char c = s_[p_];
    if (c == '"' || c == '\'' || c == '[') {
      const char close = c == '[' ? ']' : c;
      const size_t end = s_.find(close, p_ + 1);
      if (end == std::string_view::npos) return std::nullopt;
      std::string lit(s_.substr(p_ + 1, end - p_ - 1));
      p_ = end + 1;
      return lit;
    }
    size_t e = p_;
    while (e < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[e])) || s_[e] == '_')) ++e;
    if (rt::upper(s_.substr(p_, e - p_)) != "CPELDANY") return std::nullopt;
    p_ = e;
    return copies_;
  }

  std::string_view s_;
  std::string copies_;
  size_t p_ = 0;
};

bool plainFile(std::string_view name) { return markerFound(name, MarkerLook::Plain); }

// The first line of a text file, at most `chars` characters; UTF-8 as it is, else code page 852.
std::string firstLine(std::string_view name, size_t chars) {
  std::string bytes;
  if (!rt::readFile(rt::resolveTaskPath(name), bytes)) return {};
  const size_t nl = bytes.find_first_of("\r\n");
  if (nl != std::string::npos) bytes.resize(nl);
  std::string probe;
  std::string text = rt::fromUtf8(bytes, rt::CodePage::Cp852, probe).error == rt::ConvError::InvalidUtf8
                         ? rt::cp852ToUtf8(bytes)
                         : bytes;
  return std::string(rt::utf8Left(text, chars));
}

std::mutex gMutex;
std::optional<bool> gSuru, gPdf;
std::optional<std::vector<double>> gCashCodes;

}  // namespace

FooterValue parseFooter(const std::string& text, const std::string& copies) { return FooterParser(text, copies).parse(); }

std::string MARIR(const Value& element, const Value& fileArg) {
  std::string file = rt::isEmpty(fileArg) ? "MARVO.TXT" : "MARVO1.TXT";
  const std::string version =
      " " + std::string(rt::alltrim(rt::utf8Left(util::callIfExists("VERZIO").stringOr(""), 16))) + ") ";
  const std::string copies(rt::ltrim(rt::str(std::max(SZLAPLD(), 2.0))));
  if (const table::WorkArea* a = table::workAreas().currentArea();
      a && rt::upper(a->alias()).starts_with("SZALL") && !FILEPATH("MARVOSZ.TXT").empty())
    file = "MARVOSZ.TXT";
  std::string text;
  if (plainFile(file)) {
    const FooterValue v = parseFooter(firstLine(file, 500), copies);
    if (v.ok && !v.texts.empty()) {
      const auto nonEmpty = [&](size_t i) { return i < v.texts.size() && !rt::isEmpty(Value(v.texts[i])); };
      if (!v.isArray) {
        text = v.texts[0];
      } else {
        // An element asked for when it is there, else the first; a caller without a number prints
        // the first element.
        const double n = element.numberOr(0);
        if (n >= 1 && nonEmpty(static_cast<size_t>(n) - 1)) text = v.texts[static_cast<size_t>(n) - 1];
        else if (nonEmpty(0)) text = v.texts[0];
      }
    }
  }
  if (rt::isEmpty(Value(text))) {
    const Value end = util::varValue("SMMarVeg");
    text = "A számla " + copies + (end.isString() && !rt::isEmpty(end) ? end.asString() : std::string(kFooterEnd)) + version;
  }
  if (!util::varValue("SMGrafic").logicalOr(false)) {
    const size_t len = rt::utf8Length(text);
    if (len > 96) {
      // Text printing: control strings are plain bytes here, taken one at a time all the same.
      const std::string condensed = PR_V(3);
      const std::string pitch = PR_V(len > 137 ? 2 : 1);
      const std::string condensedOff = PR_V(4);
      const std::string ten = PR_V(1);
      text = condensed + pitch + text + condensedOff + ten;
    }
  }
  return text;
}

std::string DECTOROL(const std::string& text) {
  const size_t point = text.find('.');
  if (point == std::string::npos) return text;
  std::string s = text;
  while (s.size() > point && (s.back() == '0' || s.back() == '.')) s.pop_back();
  return s;
}

bool VANAFA(const Value& code) {
  if (rt::isEmpty(code)) return false;
  return !std::string(rt::alltrim(code.stringOr(""))).starts_with("M");
}

bool LTETELSURU() {
  {
    std::lock_guard lock(gMutex);
    if (gSuru) return *gSuru;
  }
  const bool on = VANFILE("SZPSURIT.TXT") || util::logicalIfExists("LSULAVA", {}, false);
  std::lock_guard lock(gMutex);
  if (!gSuru) gSuru = on;
  return *gSuru;
}

bool PDFSZLA() {
  {
    std::lock_guard lock(gMutex);
    if (gPdf) return *gPdf;
  }
  // The PDF library is loaded only where invoices go to PDF.
  const bool on = VANFILE("SZLAPDF.TXT") && pdfClassReady();
  std::lock_guard lock(gMutex);
  if (!gPdf) gPdf = on;
  return *gPdf;
}

bool pdfClassReady() { return rt::functionExists("QPdfN") || LOADPDFDLL(); }

std::string SZKTIP(const Value& mode) {
  const std::string m = mode.stringOr("");
  if (m.starts_with("K")) return "K";
  if (m.starts_with("T")) return "T";
  if (m.starts_with("Z")) return "Z";
  return "A";
}

bool NEMKPVEVO(const Value& code) {
  std::optional<std::vector<double>> list;
  {
    std::lock_guard lock(gMutex);
    list = gCashCodes;
  }
  if (!list) {
    std::optional<std::vector<double>> codes = cashCustomerFileCodes();
    std::lock_guard lock(gMutex);
    if (!gCashCodes) gCashCodes = codes ? *codes : std::vector<double>{1, 190};
    list = gCashCodes;
  }
  const double c = code.isString() ? rt::val(code.asString()).value : code.numberOr(0);
  return std::find(list->begin(), list->end(), c) == list->end();
}

namespace print_switches_detail {
void reset() {
  std::lock_guard lock(gMutex);
  gSuru.reset();
  gPdf.reset();
  gCashCodes.reset();
}
}  // namespace print_switches_detail

VAB_REGISTER(sales_invoice_print_switches) {
  using rt::Args;
  rt::registerFunction("MARIR", [](Args a) { return Value(MARIR(a[1], a[2])); }, 0, 2);
  rt::registerFunction("DECTOROL", [](Args a) { return Value(DECTOROL(a[1].stringOr(""))); }, 1, 1, true);
  rt::registerFunction("VANAFA", [](Args a) { return Value(VANAFA(a[1])); }, 1, 1, true);
  rt::registerFunction("LTETELSURU", [](Args) { return Value(LTETELSURU()); }, 0, 0);
  rt::registerFunction("SZKTIP", [](Args a) { return Value(SZKTIP(a[1])); }, 1, 1, true);
  rt::registerFunction("NEMKPVEVO", [](Args a) { return Value(NEMKPVEVO(a[1])); }, 1, 1);
}

}  // namespace vab::sales
