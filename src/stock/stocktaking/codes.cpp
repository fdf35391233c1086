#include "stock/stocktaking/codes.h"

#include <fstream>
#include <sstream>

#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/types.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/safe_write.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "stock/stocktaking/selection.h"
#include "util/byname.h"

namespace vab::stock::count {

using rt::Args;
using rt::Value;

namespace {

constexpr std::string_view kHex = "0123456789ABCDEF";

// The numeric value of a piece of text, as VAL reads it (0 when it holds no number).
double numberIn(std::string_view s) { return rt::parseNumber(rt::alltrim(s)); }

std::string timeText(const Value& v) {
  if (v.isString()) return v.asString();
  if (v.isNumeric()) return rt::strZero(v.asNumber(), 6);
  return {};
}

}  // namespace

std::string TIMETOHEX(const Value& time, const Value&) {
  const std::string t = rt::strtran(timeText(time), ":");
  const int hours = static_cast<int>(numberIn(rt::substr(t, 1, 2)));
  const int minutes = static_cast<int>(numberIn(rt::substr(t, 3, 2)));
  int n = hours * 60 + minutes;
  if (n < 0) n = 0;
  std::string out(3, '0');
  for (int i = 2; i >= 0; --i) {
    out[static_cast<size_t>(i)] = kHex[static_cast<size_t>(n % 16)];
    n /= 16;
  }
  return out;
}

std::string HEXTOTIME(const Value& hex, const Value&) {
  const std::string h = hex.stringOr("");
  long n = 0;
  for (size_t i = 0; i < h.size(); ++i) {
    const size_t at = kHex.find(h[i]);
    n += at == std::string_view::npos ? -1 : static_cast<long>(at);
    if (i + 1 < h.size()) n *= 16;
  }
  return rt::strZero(static_cast<double>(n / 60), 2) + rt::strZero(static_cast<double>(n % 60), 2);
}

int DAYOFYEAR_(const rt::Date& date) {
  if (date.empty()) return 0;
  return static_cast<int>(date.julian() - rt::Date::fromYmd(date.year(), 1, 1).julian()) + 1;
}

std::string plainCode(const rt::Date& date) {
  const std::string s = date.dtos();
  return s.substr(3, 5);
}

std::string headerCode(const rt::Date& date, const Value& time) {
  return rt::strZero(DAYOFYEAR_(date), 3) + TIMETOHEX(time);
}

CountNames countNames(std::string_view code, bool plain) {
  const std::string c(code);
  CountNames n;
  n.code = c;
  n.lines = (plain ? "LEL" : "LE") + c;
  n.stock = (plain ? "RAK" : "RA") + c;
  for (int i = 0; i < 3; ++i) {
    const std::string digit = std::to_string(i + 1);
    n.linesIndexes[static_cast<size_t>(i)] = (plain ? "LL" : "L") + digit + c;
    n.stockIndexes[static_cast<size_t>(i)] = (plain ? "RK" : "R") + digit + c;
  }
  if (plain) n.warehouseFile = "LRK" + c + ".TXT";
  n.marker = n.lines + ".TXT";
  return n;
}

CountNames baseNames() {
  CountNames n;
  n.lines = "LELTAR";
  n.linesIndexes = {"LELTARS", "LELTARC", "LELTARN"};
  n.stock = "RAKTAR";
  n.stockIndexes = {"RAKTAR_S", "RAKTAR_A", "RAKTAR_R"};
  n.warehouseFile = LELRAKFILE(n.lines);
  n.marker = "LELTAR.TXT";
  return n;
}

std::string LELRAKFILE(std::string_view linesName) {
  return "LRK" + rt::upper(rt::substr(linesName, 4)) + ".TXT";
}

int LELTRAKGET(const Value& linesName, const Value& branch) {
  const std::string name = linesName.stringOr("");
  if (!rt::isEmpty(branch)) {
    const std::string site(rt::substr(name, 3, 1));
    return site.size() == 1 && site[0] >= '0' && site[0] <= '9' ? site[0] - '0' : 0;
  }
  const std::string found = FILEPATH(LELRAKFILE(name));
  if (found.empty()) return 1;
  std::ifstream in(realPath(found), std::ios::binary);
  if (!in) return 1;
  std::stringstream text;
  text << in.rdbuf();
  return static_cast<int>(numberIn(text.str()));
}

Value LELTRAKSET(const Value& lNew) {
  const Value tphely = rt::publics::get("tphely");
  if (!TableDesc::isDescriptor(tphely) || !DBSELECT(tphely, Value(false), Value(1))) return {};
  if (table::workAreas().currentArea()->lastRec() <= 1) return {};
  const bool pick = rt::isEmpty(lNew);
  if (pick && !LELTARSET()) return {};
  const Value window = Value::array({Value(1), Value(1), Value(23), Value(45), Value(), Value(true), Value(1), Value(1)});
  const Value chosen = util::callIfExists("KODEDIT", {tphely, Value(1), Value(false), window});
  Value result;
  const Value first = chosen.isArray() && !chosen.asArray()->items.empty() ? chosen.asArray()->at(1) : Value();
  if (first.isNumeric()) {
    result = Value(first.asInt());
    const std::string file = LELRAKFILE(selectedLinesFile());
    std::string error;
    if (!rt::writeFileReplacing(rt::resolveTaskPath(file), rt::fixedText(static_cast<double>(first.asInt()), 0), &error))
      rt::callFunction("RMESSAGEBOX", {Value(), Value(), Value(error)});
  }
  if (pick) LELTARRESET();
  return result;
}

std::string countDirPrefix() {
  const std::string folder = rt::upper(rt::alltrim(util::varValue("SMLeltKonyv").stringOr("")));
  if (folder.empty()) return {};
  return rt::upper(rt::taskDataDir()).find(folder) != std::string::npos ? "..\\" : "";
}

VAB_REGISTER(stock_count_codes) {
  rt::registerFunction("TIMETOHEX", [](Args a) { return Value(TIMETOHEX(a[1], a[2])); }, 1, 2);
  rt::registerFunction("HEXTOTIME", [](Args a) { return Value(HEXTOTIME(a[1], a[2])); }, 1, 2);
  rt::registerFunction("DAYOFYEAR_", [](Args a) { return Value(DAYOFYEAR_(a[1].isDate() ? a[1].asDate() : rt::Date())); }, 1, 1);
  rt::registerFunction("LELRAKFILE", [](Args a) { return Value(LELRAKFILE(a[1].stringOr(""))); }, 1, 1);
  rt::registerFunction("LELTRAKGET", [](Args a) { return Value(LELTRAKGET(a[1], a[2])); }, 1, 2);
  rt::registerFunction("LELTRAKSET", [](Args a) { return LELTRAKSET(a[1]); }, 0, 1);
}

}  // namespace vab::stock::count
