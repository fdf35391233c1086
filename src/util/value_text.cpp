#include "util/value_text.h"

#include <cmath>

#include "platform/rt/dates.h"
#include "platform/rt/error.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "util/byname.h"

namespace vab {

using rt::Value;

namespace {

// The language code of the texts subsystem (1 Hungarian while it is not there).
int languageCode() {
  Value v = util::callIfExists("R_NYELV_KOD");
  int code = v.isNumeric() ? static_cast<int>(v.asInt()) : 1;
  return code >= 1 && code <= 4 ? code : 1;
}

}  // namespace

std::string DATATOSTR(const Value& v, const Value& length) {
  switch (v.type()) {
    case rt::Type::Numeric:
      if (length.isNumeric()) return rt::str(v.asNumber(), static_cast<int>(length.asInt()), 0);
      return rt::strDefault(v.asNumeric());
    case rt::Type::Character: return v.asString();
    case rt::Type::Date: return rt::dtoc(v.asDate());
    case rt::Type::Logical: return LOG_DISP(v.asLogical());
    default: return {};
  }
}

std::string LOG_DISP(bool b) {
  if (!b) return "N";
  return std::string(1, "IJYD"[languageCode() - 1]);
}

std::string LOG_DISPM(bool b) {
  static const char* const yes[] = {"Igen", "Ja", "Yes", "Da"};
  static const char* const no[] = {"Nem", "Nein", "No", "Ne"};
  return (b ? yes : no)[languageCode() - 1];
}

std::string LTRIMSTR(const Value& n) {
  if (!n.isNumeric()) rt::argError("LTRIMSTR", {n});
  return std::string(rt::ltrim(rt::strDefault(n.asNumeric())));
}

std::string NULLFSZAM(const Value& n, int width) {
  if (!n.isNumeric()) rt::argError("NULLFSZAM", {n});
  std::string s = rt::str(n.asNumber(), width, 0);
  for (char& c : s)
    if (c == ' ') c = '0';
  return s;
}

std::string SECTOPERC(int64_t seconds) {
  std::string out;
  if (seconds >= 3600) out += LTRIMSTR(Value(static_cast<long long>(seconds / 3600))) + ":";
  if (seconds >= 60) out += NULLFSZAM(Value(static_cast<long long>((seconds % 3600) / 60)), 2) + ":";
  else out += "0:";
  out += NULLFSZAM(Value(static_cast<long long>(seconds % 60)), 2);
  return out;
}

Value VALTRANSFORM(const Value& n, std::string_view picture) {
  std::string pic(picture);
  std::erase(pic, ',');
  return Value(rt::val(rt::transform(n, pic)));
}

Value VALSTRTRAN(std::string_view text) {
  std::string s;
  for (char c : text)
    if (c != ',' && c != ' ') s.push_back(c);
  if (auto minus = s.find('-'); minus != std::string::npos && minus != 0) std::erase(s, '-');
  return Value(rt::val(s));
}

void ABESZUR(const Value& array, int64_t position, const Value& value) {
  if (!array.isArray()) rt::argError("ABESZUR", {array, Value(static_cast<long long>(position)), value});
  auto& items = array.asArray()->items;
  if (position < 1 || position > static_cast<int64_t>(items.size()) + 1)
    rt::argError("ABESZUR", {array, Value(static_cast<long long>(position)), value});
  items.insert(items.begin() + (position - 1), value);
}

std::string FELHNEV() { return rt::upper(rt::publics::get("FelhNev").stringOr("")); }

std::string BROWSESZIN() { return "B/W,N/BG,,,W/B,B/W,W/B,B+/W,W+/BG,B*/W,W+/BG"; }
std::string ABROWSESZIN() { return "B/W,W/B,,,W+/R,N/W,w+/bg,BG/B,gr+/GR,B/BG,W/R"; }

VAB_REGISTER(util_value_text) {
  using rt::Args;
  using rt::registerFunction;
  registerFunction("DATATOSTR", [](Args a) { return Value(DATATOSTR(a[1], a[3])); }, 0, 3, true);
  registerFunction("LOG_DISP", [](Args a) { return Value(LOG_DISP(a[1].logicalOr(false))); }, 1, 1, true);
  registerFunction("LOG_DISPM", [](Args a) { return Value(LOG_DISPM(a[1].logicalOr(false))); }, 1, 1, true);
  registerFunction("LTRIMSTR", [](Args a) { return Value(LTRIMSTR(a[1])); }, 1, 1, true);
  registerFunction(
      "NULLFSZAM", [](Args a) { return Value(NULLFSZAM(a[1], static_cast<int>(rt::guardedSize(a[2], "NULLFSZAM", 1, 10)))); }, 1, 2, true);
  registerFunction(
      "SECTOPERC", [](Args a) { return Value(SECTOPERC(static_cast<int64_t>(a[1].numberOr(0)))); }, 1, 1, true);
  registerFunction("VALTRANSFORM", [](Args a) { return VALTRANSFORM(a[1], a[2].stringOr("")); }, 2, 2, true);
  registerFunction("VALSTRTRAN", [](Args a) { return VALSTRTRAN(a[1].stringOr("")); }, 1, 1, true);
  registerFunction(
      "ABESZUR",
      [](Args a) {
        ABESZUR(a[1], a[2].isNumeric() ? a[2].asInt() : 0, a[3]);
        return Value();
      },
      3, 3);
  registerFunction("FELHNEV", [](Args) { return Value(FELHNEV()); }, 0, 0, true);
  registerFunction("BROWSESZIN", [](Args) { return Value(BROWSESZIN()); }, 0, 0, true);
  registerFunction("ABROWSESZIN", [](Args) { return Value(ABROWSESZIN()); }, 0, 0, true);
}

}  // namespace vab
