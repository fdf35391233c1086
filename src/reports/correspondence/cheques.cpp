#include "reports/correspondence/cheques.h"

#include <cmath>
#include <string>

#include "db/access/access.h"
#include "platform/print/printer_device.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "print/job/job.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/words.h"

namespace vab::reports {

using rt::Value;
using util::callIfExists;

namespace {

constexpr const char* kFont = "12.Courier New CE Bold";

double privateNumber(const char* name, double def) {
  Value v;
  return rt::findVar(name, v) && v.isNumeric() ? v.asNumber() : def;
}

std::string trimmed(const Value& v) { return v.isString() ? std::string(rt::alltrim(v.asString())) : std::string(); }

// The amount in words without the currency, between two "x".
std::string wordsText(double amount) {
  std::string w = BETUVEL(amount);
  for (size_t p; (p = w.find(" Forint ")) != std::string::npos;) w.erase(p, 8);
  return "x" + w + "x";
}

// The postcode in the form's four boxes: "1 2 3 4" (a short one right-aligned, as the picture
// "9 9 9 9" shows it).
std::string postcodeBoxes(int postcode) {
  const std::string digits = rt::str(postcode, 4, 0);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i) out += ' ';
    out += digits[i];
  }
  return out;
}

}  // namespace

std::string LUHNCDWGEN(const std::string& digits) {
  int sum = 0, weight = 1;
  for (const char c : digits) {
    if (c < '0' || c > '9') continue;
    const int p = (c - '0') * weight;
    sum += p >= 10 ? p / 10 + p % 10 : p;
    weight = weight == 1 ? 2 : 1;
  }
  const int r = sum % 10;
  return std::string(1, r == 0 ? '0' : static_cast<char>('0' + 10 - r));
}

void FTDARABOL(std::string& text, std::string& rest, int width) {
  std::u32string r = rt::utf32Of(text);
  size_t split = 0;  // the mark's position from 1, 0 while none lies within the width
  for (;;) {
    const size_t at = r.find(U'|');
    if (at == std::u32string::npos) break;
    r.erase(at, 1);
    if (static_cast<double>(at + 1) > width) break;
    split = at + 1;
  }
  const std::u32string head = split > 0 ? r.substr(0, split - 1) : std::u32string();
  std::u32string tail = split > 0 ? r.substr(split - 1) : r;
  std::erase(tail, U'|');
  text = rt::utf8Of(head) + "-";
  rest = rt::utf8Of(tail);
}

ChequeAdjust chequeAdjustments(const std::string& fileText) {
  ChequeAdjust adj;
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= fileText.size() && lines.size() < 17) {
    const size_t nl = fileText.find('\n', start);
    std::string line(std::string_view(fileText).substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.emplace_back(rt::alltrim(line));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  auto at = [&](size_t line) {
    if (line > lines.size()) return 0.0;
    const double v = rt::parseNumber(lines[line - 1]);
    return std::isfinite(v) && std::fabs(v) > 0 ? v : 0.0;
  };
  for (size_t i = 0; i < 9; ++i) adj.rows[i] = at(3 + i);
  for (size_t i = 0; i < 5; ++i) adj.cols[i] = at(12 + i);
  adj.step = at(17);
  return adj;
}

std::vector<ChequeStep> chequeSteps(const ChequeData& d, int place, double kRow, double kPos, const ChequeAdjust& adj,
                                    bool graphic) {
  const auto& r = adj.rows;
  const auto& c = adj.cols;
  const double base = kRow + (place == 2 ? 22 + adj.step : place == 3 ? 44 + adj.step : 0);
  std::vector<ChequeStep> out;
  auto code = [&](int n) { out.push_back({ChequeStep::Code, n, 0, 0, {}}); };
  auto say = [&](double row, double col, const std::string& text) { out.push_back({ChequeStep::Say, 0, base + row, kPos + col, text}); };
  auto sayAbs = [&](double row, double col, const std::string& text) { out.push_back({ChequeStep::Say, 0, base + row, col, text}); };

  code(1);
  const std::string figures = "xxx" + std::string(rt::alltrim(rt::str(std::round(d.amount), 6, 0))) + "xxx";
  say(0 + r[0], 1 + c[0], figures);
  say(0 + r[0], 28 + c[2], figures);

  const std::string words = wordsText(d.amount);
  const size_t len = rt::utf8Length(words);
  if (len <= 21) {
    say(3 + r[2], 0 + c[0], words);
    say(3 + r[2], 27 + c[2], words);
  } else {
    say(2 + r[1], 0, "");
    say(2 + r[1], 1 + c[0], "-");
    say(2 + r[1], 27 + c[2], "-");
    double factor = 1;
    if (len > 30) {
      code(2);
      say(3 + r[2], 27 + c[2], words);
      code(1);
      if (graphic) factor = 1.6;
    } else {
      say(3 + r[2], 27 + c[2], words);
    }
    if (!graphic) out.push_back({ChequeStep::CarriageReturn, 0, 0, 0, {}});
    code(3);
    sayAbs(3 + r[2], (kPos + c[0]) * factor, words);
    code(4);
  }

  const std::string payer = rt::strZero(d.partnerCode, 6, 0) + d.invoice;
  say(7 + r[3], 11 + c[1], d.invoice);
  code(1);
  say(7 + r[3], 29 + c[3], payer + LUHNCDWGEN(payer));
  code(2);
  say(8 + r[3], 11 + c[1], d.invoice.empty() ? std::string() : std::string("Számla"));

  say(10 + r[5], 0 + c[0], d.name);
  say(10 + r[5], 54 + c[4], d.name);
  say(11 + r[6], 0 + c[0], d.town);
  say(11 + r[6], 54 + c[4], d.town);
  say(12 + r[7], 0 + c[0], d.street);
  say(12 + r[7], 54 + c[4], d.street);
  const std::string pc = postcodeBoxes(d.postcode);
  say(13 + r[8], 1 + c[0], pc);
  say(13 + r[8], 55 + c[4], pc);
  return out;
}

void CSEKK1NYOM(double partnerCode, double amount, const std::string& invoice, int place, const ChequeAdjust& adj) {
  ChequeData d;
  d.partnerCode = partnerCode;
  d.amount = amount;
  d.invoice = invoice;
  Value partner = util::varValue("partner");
  if (!partner.isArray()) partner = Value("partner");
  d.name = trimmed(lookup::KODKIF(partner, Value::number(partnerCode), Value(2)));
  const Value address = callIfExists("PARTCIM", {Value::number(partnerCode)});
  auto line = [&](int n) { return trimmed(callIfExists("CIMMEZO", {address, Value(n)})); };
  d.town = line(1);
  d.street = line(3);
  d.postcode = static_cast<int>(rt::val(std::string(rt::utf8Left(line(2), 4))).value);
  const bool graphic = rt::publics::get("SMGrafic").logicalOr(false);
  for (const ChequeStep& s : chequeSteps(d, place, privateNumber("K_ROW", 1), privateNumber("K_POS", 1), adj, graphic)) {
    switch (s.kind) {
      case ChequeStep::Code: PRINTCODES(PR_V(s.code)); break;
      case ChequeStep::CarriageReturn: PRINTCODES("\r"); break;
      case ChequeStep::Say: R_SAY(s.row, s.col, Value(s.text)); break;
    }
  }
}

void CSEKKNYOM() {
  rt::PrivateScope scope;
  scope.declare("K_ROW", Value(1));
  scope.declare("K_POS", Value(1));
  Value& step = scope.declare("S_LEP", Value(0));
  scope.declare("oPrint");
  scope.declare("oWin");
  scope.declare("oLapTxt");
  PrintRunBack back;
  ChequeAdjust adj;
  const std::string path = FILEPATH("CSEKKPOS.TXT");
  if (!path.empty()) {
    callIfExists("KROWPOS", {Value(path)});
    std::string text;
    if (rt::readFile(rt::resolveTaskPath(path), text)) adj = chequeAdjustments(text);
    step = Value::number(adj.step);
  }
  const bool graphic = rt::publics::get("SMGrafic").logicalOr(false);
  std::string& device = rt::currentTask().settings.device;
  if (graphic) {
    rt::assignVar("oWin", callIfExists("PRNTJELZ", {Value(true)}));
    RPRINTINIT(Value(false));
    RPAGEINIT(Value(1));
    ZTEGMENTINIT(Value(kFont));
  } else {
    if (!PRINTEROK()) return;
    device = "PRINTER";
    if (R_P_ROW().numberOr(0) > 0) print::PrinterDevice::eject();
  }
  CSEKK1NYOM(5600, 35000, "2008123456", 1, adj);
  CSEKK1NYOM(5600, 55000, "2008000001", 2, adj);
  CSEKK1NYOM(5600, 95000, "2008000456", 3, adj);
  if (graphic) {
    RPAGECLOSE(Value(0), Value(""), true);
    callIfExists("ABLAKZAR");
    callIfExists("RPREVIEW");
    RPRINTCLOSE();
  } else {
    print::PrinterDevice::eject();
    device = "SCREEN";
  }
}

namespace {

ChequeAdjust adjustFrom(const Value& rows, const Value& cols) {
  ChequeAdjust adj;
  auto fill = [](const Value& a, auto& into) {
    if (!a.isArray()) return;
    for (size_t i = 0; i < into.size() && i < a.asArray()->size(); ++i) into[i] = a.asArray()->at(i + 1).numberOr(0);
  };
  fill(rows, adj.rows);
  fill(cols, adj.cols);
  adj.step = privateNumber("S_LEP", 0);
  return adj;
}

}  // namespace

VAB_REGISTER(reports_cheques) {
  using rt::Args;
  rt::registerEntryPoint("CSEKKNYOM", [](Args) {
    CSEKKNYOM();
    return Value();
  }, 0, 2);
  rt::registerFunction("CSEKK1NYOM", [](Args a) {
    CSEKK1NYOM(a[1].numberOr(0), a[2].numberOr(0), a[3].stringOr(""), static_cast<int>(a[4].numberOr(1)), adjustFrom(a[5], a[6]));
    return Value();
  }, 4, 6);
  rt::registerFunction("LUHNCDWGEN", [](Args a) { return Value(LUHNCDWGEN(a[1].stringOr(""))); }, 1, 1, true);
  rt::registerFunction("FTDARABOL", [](Args a) {
    std::string text = a[1].stringOr(""), rest;
    FTDARABOL(text, rest, static_cast<int>(a[3].numberOr(0)));
    if (a.count() >= 1) a.ref(1) = Value(text);
    if (a.count() >= 2) a.ref(2) = Value(rest);
    return Value();
  }, 3, 3);
}

}  // namespace vab::reports
