#include "db/common/helpers.h"

#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/utf8.h"

namespace vab {

using rt::Value;

Value ELEME(const Value& a, int64_t n) {
  if (!a.isArray() || n < 1) return {};
  const auto& arr = *a.asArray();
  if (static_cast<size_t>(n) > arr.size()) return {};
  return arr.at(n);
}

Value MFILL(const Value& a) {
  size_t n = 0;
  if (a.isArray()) n = a.asArray()->size();
  else if (a.isString()) n = rt::utf8Length(a.asString());
  rt::chargeEvalBudget(n * sizeof(Value));
  return Value::array(std::vector<Value>(n, Value(false)));
}

int64_t NAT(std::string_view text, std::string_view ch, int64_t k) {
  int64_t count = 0;
  // Only a single character can match.
  bool single = !ch.empty() && rt::utf8CharLen(ch, 0) == ch.size();
  if (single) {
    size_t pos = 0;
    int64_t i = 0;
    while (pos < text.size()) {
      size_t len = rt::utf8CharLen(text, pos);
      ++i;
      if (text.substr(pos, len) == ch) {
        ++count;
        if (count == k) return i;
      }
      pos += len;
    }
  }
  return k > 0 ? 0 : count;
}

std::string STRTR(double n, int width) { return rt::strZero(n, width); }

std::string CIMCOLORGEN(std::string_view colours) {
  auto p = colours.rfind(',');
  return std::string(p == std::string_view::npos ? colours : colours.substr(p + 1));
}

void ABLVIZSG(const Value& spec, int64_t w) {
  if (!spec.isArray() || w > 80) return;
  auto& a = *spec.asArray();
  if (a.size() < 4) return;
  double left = a.at(2).numberOr(0), right = a.at(4).numberOr(0);
  if (static_cast<double>(w) > right - left) {
    right = left + static_cast<double>(w) - 1;
    a.at(4) = Value::number(right, 0);
  }
  if (right > 79) {
    a.at(2) = Value::number(static_cast<double>(79 - w + 1), 0);
    a.at(4) = Value::number(79, 0);
  }
}

void SZINDEF() {
  rt::publics::set("MENUSZIN", Value("B/W,W/B,,,N/BG"));
  rt::publics::set("ABLAKSZIN", Value("B/W,N/BG,,,W/B"));
  rt::publics::set("BEKERSZIN", Value("B/W,B/BG,,,GR+/R"));
  rt::publics::set("MSGSZIN", Value("B/W,W/B,,,N/BG"));
  rt::publics::set("KODKIEGSZN", Value(",B/W,W/B,B+/W,W+/BG,B*/W,W+/BG"));
}

VAB_REGISTER(db_helpers) {
  using rt::Args;
  rt::registerFunction("ELEME", [](Args a) { return ELEME(a[1], a[2].isNumeric() ? a[2].asInt() : 0); }, 2, 2,
                       true);
  rt::registerFunction("MFILL", [](Args a) { return MFILL(a[1]); }, 1, 1, true);
  rt::registerFunction(
      "NAT", [](Args a) { return Value(NAT(a[1].stringOr(""), a[2].stringOr(""), static_cast<int64_t>(a[3].numberOr(0)))); },
      3, 3, true);
  rt::registerFunction("STRTR", [](Args a) { return Value(STRTR(a[1].asNumber(), static_cast<int>(rt::guardedSize(a[2], "STRTR")))); },
                       2, 2, true);
  rt::registerFunction("CIMCOLORGEN", [](Args a) { return Value(CIMCOLORGEN(a[1].stringOr(""))); }, 1, 1, true);
  rt::registerFunction("ABLVIZSG", [](Args a) {
    ABLVIZSG(a[1], static_cast<int64_t>(a[2].numberOr(0)));
    return Value();
  }, 2, 2);
  rt::registerFunction("SZINDEF", [](Args) {
    SZINDEF();
    return Value();
  }, 0, 0);
}

}  // namespace vab
