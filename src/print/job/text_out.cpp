#include "print/job/text_out.h"
#include "print/text/printer_codes.h"

#include <atomic>
#include <cmath>

#include "platform/print/printer_device.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "print/graphic/rprinter.h"
#include "print/job/job.h"
#include "print/job/print_state.h"
#include "util/byname.h"
#include "util/codepage_conv.h"
#include "util/hungarian.h"
#include "util/value_text.h"

namespace vab {

using rt::Value;

namespace {

// -1 undecided, 0 keep accents, 1 strip them: decided by the first output of the run.
std::atomic<int> gAccents{-1};

bool stripAccents() {
  int v = gAccents.load();
  if (v < 0) {
    const Value found = util::callIfExists("FILEPATH", {Value("EKTELEN.TXT")});
    v = found.isString() && !found.asString().empty() ? 1 : 0;
    int expected = -1;
    if (!gAccents.compare_exchange_strong(expected, v)) v = expected;
  }
  return v == 1;
}

bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

double len(const std::string& s) { return static_cast<double>(rt::utf8Length(s)); }


int codeOf(const std::string& two) {
  // VAL of the two characters: leading blanks, then digits; anything else 0.
  size_t i = two.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  int n = 0;
  bool any = false;
  for (; i < two.size() && std::isdigit(static_cast<unsigned char>(two[i])); ++i) {
    n = n * 10 + (two[i] - '0');
    any = true;
  }
  return any ? n : 0;
}

}  // namespace

SplitText PRVEZFELD(const std::string& textIn) {
  SplitText out;
  std::string text = textIn;
  if (text.find("#|") == std::string::npos) {
    out.pieces.push_back(text);
    out.groups.emplace_back();
    return out;
  }
  size_t p;
  while ((p = text.find("#|")) != std::string::npos) {
    if (p > 0) {
      out.pieces.push_back(text.substr(0, p));
      if (out.groups.size() < out.pieces.size()) out.groups.emplace_back();
    }
    out.groups.push_back({codeOf(text.substr(p + 2, 2))});
    while (text.size() >= p + 6 && text.compare(p + 4, 2, "#|") == 0) {
      p += 4;
      out.groups.back().push_back(codeOf(text.substr(p + 2, 2)));
    }
    text = text.size() > p + 4 ? text.substr(p + 4) : std::string();
  }
  if (!text.empty()) out.pieces.push_back(text);
  if (out.pieces.size() > out.groups.size()) out.groups.emplace_back();
  if (out.groups.size() > out.pieces.size()) out.pieces.emplace_back();
  return out;
}

std::string LLEVAG(const std::string& text, double& col) {
  const size_t i = text.find_first_not_of(' ');
  const std::string out = i == std::string::npos ? std::string() : text.substr(i);
  col += len(text) - len(out);
  return out;
}

std::string WIN_PR_V(int code) {
  Value pdf;
  if (rt::findVar("SMPdf", pdf) && pdf.logicalOr(false)) {
    util::callIfExists("VARYPDFFONT", {currentPrintObject(), Value(code)});
  } else if (auto p = currentRPrinter()) {
    VARYFONT(*p, code);
  }
  return {};
}

std::string WIN_PR_V_GEN(int code) {
  std::string n = std::to_string(code);
  if (n.size() < 2) n = " " + n;
  return "#|" + n.substr(n.size() - 2);
}

std::string SMPRFONT_G() {
  std::string out = "12.Courier New";
  Value v;
  if (rt::findVar("SMPRFONT_G", v)) out = v.stringOr("");
  // The size is the number at the front; a face without one counts as 0.
  const size_t i = out.find_first_not_of(' ');
  const double size = i == std::string::npos ? 0 : std::atof(out.c_str() + i);
  if (size < 8) out = "8.Courier New";
  return out;
}

void KIIR(double col1, double row1, const std::string& text) {
  auto p = currentRPrinter();
  if (!p) return;
  const double w = p->hasXMod && p->nFontMeretXMod != 0 ? p->nFontMeretXMod : p->nFontMeretX;
  if (text.empty()) return;
  const SplitText split = PRVEZFELD(text);
  const double y = TR_Y(row1);
  double x = TR_X(col1 - 1);
  for (size_t k = 0; k < split.pieces.size(); ++k) {
    for (int code : split.groups[k]) WIN_PR_V(code);
    const std::string& piece = split.pieces[k];
    if (piece.empty()) continue;
    const double x2 = x + len(piece) * w;
    if (!blank(piece)) {
      const bool exact = p->lEgzaktIras.logicalOr(false) && !p->lUnderscore;
      if (exact) {
        // Each character at the column it has on a character printer.
        size_t pos = 0;
        std::vector<std::string> chars;
        while (pos < piece.size()) {
          const size_t start = pos;
          rt::utf8Decode(piece, pos);
          chars.push_back(piece.substr(start, pos - start));
        }
        double cx = x;
        for (size_t i = 0; i + 1 < chars.size(); ++i) {
          p->stringAt(cx, y, chars[i]);
          cx += w;
        }
        p->stringAt(cx, y, chars.back());
      } else {
        p->stringAt(x, y, piece);
      }
    }
    x = x2;
  }
  p->lInitKovet = false;
}

void KIIRPDF(double col, double row, const std::string& text) {
  Value noConv;
  const bool conv = !(rt::findVar("SMNoConv", noConv) && noConv.logicalOr(false));
  if (text.empty()) return;
  const SplitText split = PRVEZFELD(text);
  double offset = 0;
  PrintTaskState& st = printState();
  for (size_t k = 0; k < split.pieces.size(); ++k) {
    for (int code : split.groups[k]) util::callIfExists("VARYPDFFONT", {currentPrintObject(), Value(code)});
    std::string piece = split.pieces[k];
    if (piece.empty()) continue;
    // The no-break space of code page 852 prints as a blank.
    std::string cleaned;
    for (size_t pos = 0; pos < piece.size();) {
      const size_t start = pos;
      const char32_t c = rt::utf8Decode(piece, pos);
      if (c == 0xA0) cleaned += ' ';
      else cleaned += piece.substr(start, pos - start);
    }
    piece = conv ? TO_WIN(cleaned) : cleaned;
    const Value o = currentPrintObject();
    if (o.isObject()) {
      const double bs = o.asObject()->getMember("nBetuSzel").numberOr(0);
      const double bm = o.asObject()->getMember("nBetuMag").numberOr(0);
      const double x = rt::callFunction("PDFMARGOX").numberOr(0) + (col + offset) * bs;
      const double y = rt::callFunction("PDFMARGOY").numberOr(0) + row * bm;
      std::vector<Value> args{Value::number(x), Value::number(y), Value(piece)};
      o.asObject()->callMethod("DrawText", rt::Args(std::span<Value>(args)));
    }
    st.col = Value::number(col + offset + len(piece));
    st.row = Value::number(row);
    offset += len(piece);
  }
}

void R_SAY(double row, double col, const Value& value, const Value& picture) {
  const bool strip = stripAccents();
  if (graphicPrint()) {
    std::string text;
    if (picture.isString() && !picture.asString().empty()) text = rt::transform(value, picture.asString());
    else if (value.isString()) text = value.asString();
    else text = DATATOSTR(value);
    PrintTaskState& st = printState();
    st.row = Value::number(row);
    st.col = Value::number(col + len(text));
    if (blank(text)) return;
    if (strip) text = EKTELEN(text);
    if (LPDF(currentPrintObject())) {
      KIIRPDF(col, row, TO_852(text));
      return;
    }
    double c = col;
    if (text.front() == ' ') text = LLEVAG(text, c);
    text = std::string(rt::rtrim(text));
    KIIR(c + 1, row + 1, TO_852(text));
    return;
  }
  print::PrinterDevice::devPos(row, col);
  // A code page 437 printer gets the 437 forms of the Hungarian letters, in its own bytes.
  const bool cp437 = rt::publics::get("SMPrKod").numberOr(0) == 437;
  const rt::CodePage cp = cp437 ? rt::CodePage::Cp437 : rt::CodePage::Cp852;
  Value v = value;
  if (v.isString()) {
    std::string s = v.asString();
    if (cp437) s = TO_437(s);
    if (strip) s = EKTELEN(s);
    v = Value(s);
  }
  if (picture.isString() && !picture.asString().empty()) print::PrinterDevice::devOut(rt::transform(v, picture.asString()), cp);
  else if (v.isString()) print::PrinterDevice::devOut(v.asString(), cp);
  else print::PrinterDevice::devOut(rt::transform(v, ""), cp);
}

namespace detail {
void resetAccentFlag() { gAccents = -1; }
}  // namespace detail

VAB_REGISTER(print_text_out) {
  using rt::Args;
  rt::registerFunction("R_SAY", [](Args a) {
    R_SAY(a[1].numberOr(0), a[2].numberOr(0), a[3], a[4]);
    return Value();
  }, 3, 4);
  rt::registerFunction("KIIR", [](Args a) {
    KIIR(a[1].numberOr(0), a[2].numberOr(0), a[3].stringOr(""));
    return Value();
  }, 3, 3);
  rt::registerFunction("KIIRPDF", [](Args a) {
    KIIRPDF(a[1].numberOr(0), a[2].numberOr(0), a[3].stringOr(""));
    return Value();
  }, 3, 3);
  rt::registerFunction("PRVEZFELD", [](Args a) {
    SplitText s = PRVEZFELD(a[3].stringOr(""));
    std::vector<Value> pieces, groups;
    for (auto& p : s.pieces) pieces.push_back(Value(p));
    for (auto& g : s.groups) {
      if (g.empty()) {
        groups.emplace_back();
        continue;
      }
      std::vector<Value> codes;
      for (int c : g) codes.push_back(Value(c));
      groups.push_back(Value::array(std::move(codes)));
    }
    if (a.count() >= 1 && a[1].isArray()) a[1].asArray()->items = std::move(pieces);
    if (a.count() >= 2 && a[2].isArray()) a[2].asArray()->items = std::move(groups);
    return Value();
  }, 3, 3);
  rt::registerFunction("LLEVAG", [](Args a) {
    double c = a[2].numberOr(0);
    std::string out = LLEVAG(a[1].stringOr(""), c);
    if (a.count() >= 2) a.ref(2) = Value::number(c);
    return Value(out);
  }, 1, 2);
  rt::registerLetterFunction("WIN_PR_V", [](Args a) { return Value(WIN_PR_V(static_cast<int>(a[1].numberOr(0)))); }, 1, 1);
  rt::registerFunction("WIN_PR_V_GEN", [](Args a) { return Value(WIN_PR_V_GEN(static_cast<int>(a[1].numberOr(0)))); }, 1, 1, true);
  rt::registerFunction("SMPRFONT_G", [](Args) { return Value(SMPRFONT_G()); }, 0, 0);
}

}  // namespace vab
