#include "print/lists/expr_text.h"

#include <cmath>

#include "db/engine/engine.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "util/value_text.h"

namespace vab {

using rt::Value;

namespace {

// A text literal that yields exactly `s`: single quotes, double quotes when it holds an
// apostrophe, and for a text holding both kinds the stretches without a double quote in double
// quotes joined with each double quote in single quotes.
std::string quoted(const std::string& s) {
  const bool apostrophe = s.find('\'') != std::string::npos;
  const bool dquote = s.find('"') != std::string::npos;
  if (!apostrophe) return "'" + s + "'";
  if (!dquote) return "\"" + s + "\"";
  std::string out;
  std::string run;
  auto add = [&out](const std::string& piece) {
    if (!out.empty()) out += "+";
    out += piece;
  };
  for (char c : s) {
    if (c == '"') {
      if (!run.empty()) add("\"" + run + "\"");
      run.clear();
      add("'\"'");
    } else {
      run += c;
    }
  }
  if (!run.empty()) add("\"" + run + "\"");
  return out;
}

// The digits of a number given as text; anything that is not one number is read as far as it is
// a number (a typed value never becomes part of the expression's code).
std::string numberText(const std::string& text) {
  const std::string t(rt::alltrim(text));
  size_t used = 0;
  const double d = rt::parseNumber(t, &used);
  bool plain = used == t.size() && !t.empty() && std::isfinite(d);
  for (char c : t)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+')) plain = false;
  if (plain) return t;
  return std::string(rt::alltrim(rt::strDefault(rt::val(t))));
}

}  // namespace

Value VALCONVMAKR(const Value& xValue, const Value& cType) {
  std::string type = rt::upperName(std::string(rt::alltrim(cType.stringOr(""))));
  if (type.empty()) type = std::string(1, rt::typeLetter(xValue.type()));
  switch (type[0]) {
    case 'C':
    case 'M':
      return Value(quoted(xValue.isString() ? xValue.asString() : DATATOSTR(xValue)));
    case 'N':
      if (xValue.isNumeric()) return Value(std::string(rt::alltrim(rt::strDefault(xValue.asNumeric()))));
      return Value(numberText(xValue.stringOr("")));
    case 'D': {
      const rt::Date d = xValue.isDate() ? xValue.asDate() : rt::ctod(xValue.stringOr(""));
      return Value("CToD(\"" + rt::dtoc(d) + "\")");
    }
    case 'L':
      // The answer letter of a logical criterion, quoted as any text is.
      return Value(quoted(xValue.isString() ? xValue.asString() : DATATOSTR(xValue)));
    default: return Value();
  }
}

std::string KIEGTESZT(const std::string& cText, const std::string& cAdd) {
  return rt::isEmpty(Value(cText)) ? cText : cText + cAdd;
}

Value INDMAKRGEN(const Value& cExpr, const std::string& cField, const std::string& cType) {
  const std::string expr = KIEGTESZT(cExpr.stringOr(""), "+");
  const std::string type = rt::upperName(std::string(rt::alltrim(cType)));
  if (type == "N") return Value(expr + "Str(" + cField + ")");
  if (type == "C") return Value(expr + (LADSDBE() ? "Upper(" : "HUpper(") + cField + ")");
  if (type == "D") return Value(expr + "DtoC(" + cField + ")");
  if (type == "L") return Value(expr + "Log_Disp(" + cField + ")");
  return Value();
}

Value EMPTYVALGEN(const Value& xValue) {
  switch (xValue.type()) {
    case rt::Type::Numeric: return Value(0);
    case rt::Type::Character: return Value(std::string(rt::utf8Length(xValue.asString()), ' '));
    case rt::Type::Date: return Value(rt::Date());
    default: return Value();
  }
}

VAB_REGISTER(print_lists_expr_text) {
  using rt::Args;
  rt::registerFunction("VALCONVMAKR", [](Args a) { return VALCONVMAKR(a[1], a[2]); }, 1, 2, true);
  rt::registerFunction(
      "INDMAKRGEN", [](Args a) { return INDMAKRGEN(a[1], a[2].stringOr(""), a[3].stringOr("")); }, 3, 3, true);
  rt::registerFunction("KIEGTESZT", [](Args a) { return Value(KIEGTESZT(a[1].stringOr(""), a[2].stringOr(""))); }, 2, 2,
                       true);
  rt::registerFunction("EMPTYVALGEN", [](Args a) { return EMPTYVALGEN(a[1]); }, 1, 1, true);
}

}  // namespace vab
