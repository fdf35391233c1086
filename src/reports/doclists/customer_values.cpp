#include "reports/doclists/customer_values.h"

#include <algorithm>

#include "db/access/access.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/byname.h"

namespace vab::doclists {

using rt::Args;
using rt::Value;

namespace {

Value lineField(int n) {
  table::WorkArea* w = table::workAreas().currentArea();
  return w ? w->fieldGet(n) : Value();
}

// Field `field` of the record with `code` in the table of descriptor variable `table`, in value
// mode; NIL when the table is not described.
Value lookUp(const char* table, const Value& code, int field) {
  const Value d = util::varValue(table);
  if (!TableDesc::isDescriptor(d)) return {};
  return util::callIfExists("KODKIF", {d, code, Value(field), Value(false)});
}

std::string articleNumberField(const Value& article) { return lookUp("agtor", article, 28).stringOr(""); }

Value signalDate(const char* header) {
  const std::string text = lookUp(header, lineField(1), 9).stringOr("");
  const std::string ymd = text.substr(0, std::min<size_t>(8, text.size()));
  return Value(rt::Date::stod(ymd));
}

}  // namespace

std::string KICIKKIN(const Value& article) {
  return rt::rtrim(articleNumberField(article)).size() > 5 ? "I" : "N";
}

std::string KICIKK(const Value& article) {
  const std::string v = articleNumberField(article);
  return rt::rtrim(v).size() > 5 ? v : std::string(v.size(), ' ');
}

Value KIJELDAT() { return signalDate("szlafej"); }
Value KIJELDATSZ() { return signalDate("szallfej"); }

std::string KIRENDTIP() {
  std::string result = " ";
  if (KICIKKIN(lineField(3)) != "I") return result;
  table::WorkArea* w = table::workAreas().currentArea();
  const bool invoice = w && rt::upper(w->alias()).starts_with("SZLA");
  const char* header = invoice ? "szlafej" : "szallfej";
  const Value number = lineField(1);
  const Value customer = lookUp(header, number, 5);
  const Value order = lookUp(header, number, 22);
  if (!rt::isEmpty(lineField(9)) && !rt::isEmpty(order)) {
    const double agent = lookUp("rendfej", order, 17).numberOr(0);
    if (agent > 0 && util::callIfExists("RTETPOS", {order, lineField(10)}).numberOr(0) > 0) result = "B";
  }
  if (result == " ") {
    const std::string category = lookUp("partner", customer, 29).stringOr("");
    result = rt::alltrim(category) == "M" ? "M" : "C";
  }
  return result;
}

double ELMENNYAME() {
  double quantity = lineField(5).numberOr(0) < 0 ? 0.0 : lineField(4).numberOr(0);
  const double perUnit = lookUp("agtor", lineField(3), 29).numberOr(0);
  if (perUnit != 0) quantity *= perUnit;
  return quantity;
}

Value FVEVOCIM(int n) {
  Value v = lookUp("partner", lineField(1), n);
  if (n == 6) v = Value(rt::padr(rt::strtran(v.stringOr(""), "|", ", "), 50));
  return v;
}

VAB_REGISTER(doclists_customer_values) {
  rt::registerFunction("KICIKKIN", [](Args a) { return Value(KICIKKIN(a[1])); }, 1, 1);
  rt::registerFunction("KICIKK", [](Args a) { return Value(KICIKK(a[1])); }, 1, 1);
  rt::registerFunction("KIJELDAT", [](Args) { return KIJELDAT(); }, 0, 0);
  rt::registerFunction("KIJELDATSZ", [](Args) { return KIJELDATSZ(); }, 0, 0);
  rt::registerFunction("KIRENDTIP", [](Args) { return Value(KIRENDTIP()); }, 0, 0);
  rt::registerFunction("ELMENNYAME", [](Args) { return Value::number(ELMENNYAME(), 5); }, 0, 0);
  rt::registerFunction("ELMENNYBAME", [](Args) { return Value::number(ELMENNYAME(), 5); }, 0, 0);
  rt::registerFunction("FVEVOCIM", [](Args a) { return FVEVOCIM(static_cast<int>(a[1].numberOr(0))); }, 1, 1);
}

}  // namespace vab::doclists
