#include "sales/order_print/letter_helpers.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/rt/codepage.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/print/printer_device.h"
#include "print/graphic/rprinter.h"
#include "print/job/job.h"
#include "print/job/rules.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"
#include "sales/order_print/letter_parts.h"
#include "sales/variants/captions.h"
#include "ui/lookup/code_lookup.h"

namespace vab::sales::order_print {

using rt::Value;

namespace {

constexpr int kRuleWidth = 76;
constexpr const char* kHeadingFont = "12.Courier New";

bool empty(const Value& v) { return v.isNil() || rt::isEmpty(v); }


double printRow() { return R_P_ROW().numberOr(0); }

// Whether the bytes read as UTF-8; a text kept in code page 852 does not.
bool readsAsUtf8(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    const size_t n = rt::utf8CharLen(s, i);
    if (n == 0 || i + n > s.size()) return false;
    if (n == 1 && static_cast<unsigned char>(s[i]) >= 0x80) return false;
    for (size_t k = 1; k < n; ++k)
      if (!rt::utf8IsContinuation(static_cast<unsigned char>(s[i + k]))) return false;
    i += n;
  }
  return true;
}

// A closing-text file of the data directory, as text; "" when it is not there.
std::string closingText(const std::string& name) {
  std::string bytes;
  if (!rt::readFile(rt::resolveTaskPath(name), bytes)) return {};
  return readsAsUtf8(bytes) ? bytes : rt::toUtf8(bytes, rt::CodePage::Cp852);
}

bool fileThere(const std::string& name) {
  std::string bytes;
  return rt::readFile(rt::resolveTaskPath(name), bytes);
}

std::string rule() {
  std::string s;
  for (int i = 0; i < kRuleWidth; ++i) s += "═";
  return s;
}

// The two heading rows of the item table in the letter's language; none for another language.
std::vector<std::string> headingRows(int language, const std::string& cur, bool deliveryNote) {
  switch (language) {
    case 1:
      return {std::string("Tét.Cikk.Termék megnevezése          ÁFA   Menny. Menny. Egységár ") +
                  (deliveryNote ? "     Érték" : "Rend.érték"),
              "sz. sz.                               %            egys.   " + cur + "/Me        " + cur};
    case 2:
      return {"Pos.Specifikation                    " + IDSTR(11, 2) + "  Menge  Einh. Einh.Preis Betrag " + cur,
              std::string(38, ' ') + "%                    " + cur + "/Me        " + cur};
    case 3:
      return {"Pos.Item                             " + IDSTR(11, 3) + "  Amount Quant. Unitprice Amount " + cur,
              std::string(14, ' ') + "intr.code" + std::string(15, ' ') + "%                    " + cur + "/Me        " +
                  cur};
    default:
      return {};
  }
}

}  // namespace

int RENDVEG(const Value& countOnly, const Value& offer, const Value& variant) {
  const double row = printRow() + 2;
  std::string name = empty(offer) ? "RENDZAR.TXT" : "AJ_ZAR.TXT";
  if (!empty(variant) && variant.numberOr(0) > 1) {
    const std::string numbered = rt::strtran(name, ".", std::string(rt::alltrim(rt::str(variant.asNumber()))) + ".");
    if (fileThere(numbered)) name = numbered;
  }
  const std::string text = closingText(name);
  if (rt::isEmpty(Value(text))) return 0;
  const std::vector<std::string> lines = rt::memoLines(text, 79);
  if (!empty(countOnly)) return static_cast<int>(lines.size());
  const double col = letter_parts::varNumber("K_POS");
  for (size_t i = 0; i < lines.size(); ++i) R_SAY(row + static_cast<double>(i), col, Value(lines[i]));
  return 0;
}

void TETFEJLEC(Value& page, const Value& currency, const Value& language) {
  const double kRow = letter_parts::varNumber("K_ROW"), kPos = letter_parts::varNumber("K_POS");
  const bool graphic = graphicPrint();
  const int counter = static_cast<int>(page.numberOr(0)) + 1;
  page = Value(counter);
  double r;
  if (counter > 1) {
    if (graphic) {
      RPAGECLOSE(Value::number(kPos));
      RPAGEINIT(Value(counter));
      ZTEGMENTINIT(Value(kHeadingFont));
    } else {
      print::PrinterDevice::eject();
    }
    const std::string word = IDSTR(1, 1);
    R_SAY(std::min(kRow - 1, 0.0), kPos + 70 - static_cast<double>(rt::utf8Length(word)),
          Value(rt::str(counter, 3) + word));
    r = kRow + 2;
  } else {
    r = printRow() + 2;
  }
  if (graphic) {
    r = printRow();
    RVONAL(Value(2), kRuleWidth, r + 1, Value::number(kPos));
    r += 1;
    R_SAY(r, kPos, Value(""));
    r += 1;
  } else {
    R_SAY(r, kPos, Value(rule()));
    r += 1;
  }
  const std::string cur = !empty(currency) && currency.isString() ? currency.asString() : " Ft";
  Value exactBefore;
  if (graphic) exactBefore = PRSETEXACT(Value(true));
  const int lang = language.isNumeric() ? static_cast<int>(language.asNumber()) : 0;
  for (const std::string& text : headingRows(lang, cur, letter_parts::varTrue("lSzallito"))) {
    R_SAY(r, kPos, Value(text));
    r += 1;
  }
  if (graphic) {
    RVONAL(Value(2), kRuleWidth, printRow() + 1, Value::number(kPos));
    R_SAY(r, kPos, Value(""));
    PRSETEXACT(exactBefore);
  } else {
    R_SAY(r, kPos, Value(rule()));
  }
}

std::string PR_VI(const Value& code) {
  // Asked for in this order every time: the engine remembers pitch, condensed and bold from the
  // strings it hands out, and a letter relies on the state this sequence leaves.
  const std::string p1 = PR_V(1), p2 = PR_V(2), p1b = PR_V(1), c1 = PR_V(3), p2b = PR_V(2), c2 = PR_V(3);
  const std::string b1 = PR_V(5), b0 = PR_V(6), u1 = PR_V(7), u0 = PR_V(8);
  const std::array<std::string, 8> strings{p1, p2, p1b + c1, p2b + c2, b1, b0, u1, u0};
  if (!letter_parts::varTrue("lPrinter")) return {};
  const int n = code.isNumeric() ? static_cast<int>(code.asNumber()) : 0;
  return n >= 1 && n <= 8 ? strings[static_cast<size_t>(n - 1)] : std::string();
}

std::string FELHSZEKH(const Value& site) {
  const Value code = empty(site) ? Value(1) : site;
  const Value tphely = rt::publics::get("tphely");
  auto field = [&](int n) {
    const Value v = lookup::KODKIF(tphely, code, Value(n), Value(false));
    return std::string(rt::rtrim(v.isString() ? v.asString() : std::string()));
  };
  std::string address = field(4);
  if (!(rt::parseNumber(rt::ltrim(address)) > 0)) address = field(5);
  std::string town(rt::utf8Mid(address, 5));
  const size_t blank = town.find(' ');
  if (blank == std::string::npos) return town;
  const size_t comma = town.find(',');
  return town.substr(0, comma < blank ? comma : blank);
}

void SETDBFEJTET() {}

VAB_REGISTER(order_print_letter_helpers) {
  rt::registerFunction("SETDBFEJTET", [](rt::Args) { return SETDBFEJTET(), Value(); }, 0, 0);
  rt::registerFunction("RENDVEG", [](rt::Args a) { return Value(RENDVEG(a[1], a[2], a[3])); }, 0, 3);
  rt::registerFunction(
      "TETFEJLEC",
      [](rt::Args a) {
        if (a.count() >= 1) {
          TETFEJLEC(a.ref(1), a[2], a[3]);
        } else {
          Value page;
          TETFEJLEC(page, a[2], a[3]);
        }
        return Value();
      },
      0, 3);
  rt::registerFunction("PR_VI", [](rt::Args a) { return Value(PR_VI(a[1])); }, 0, 1);
  rt::registerFunction("FELHSZEKH", [](rt::Args a) { return Value(FELHSZEKH(a[1])); }, 0, 1);
}

}  // namespace vab::sales::order_print
