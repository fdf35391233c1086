// The second unit of measure of the item forms and line lists: the article's factor is field
// AltMeSz1 of the article table (its unit the field before it); lines keep their quantity in the
// base unit and may record the second unit and its factor as they were entered.
#include <algorithm>
#include <string>

#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::tools {

using rt::Args;
using rt::Value;

namespace {

// The field number in AltMeSz1; 0 when the installation keeps no second units.
int factorField() {
  const Value v = util::varValue("AltMeSz1");
  return v.isNumeric() && v.asNumber() > 0 ? static_cast<int>(v.asNumber()) : 0;
}

Value formValue(size_t n) {
  const Value a = util::varValue("aGet");
  if (!a.isArray() || a.asArray()->items.size() < n) return {};
  return a.asArray()->items[n - 1];
}

Value articleField(const Value& article, int field) {
  return lookup::KODKIF(util::varValue("agtor"), article, Value(field), Value(false));
}

// The quantity in the line's second unit: only a line that recorded its unit converts; its own
// factor when the table keeps one, else the article's; a zero factor never divides.
double inSecondUnit(table::WorkArea& line, double quantity, const char* unitField, const char* factorName,
                    const char* articleName) {
  const int factor = factorField();
  const int unitPos = line.fieldPos(unitField);
  if (factor > 0 && unitPos > 0 && !rt::isEmpty(line.fieldGet(unitPos))) {
    double by = 0;
    if (const int own = line.fieldPos(factorName); own > 0) by = line.fieldGet(own).numberOr(0);
    else by = articleField(line.fieldGet(articleName), factor).numberOr(0);
    if (by != 0) quantity /= by;
  }
  const std::string picture = util::varValue("Sz_MePic").stringOr("");
  return picture.empty() ? quantity : VALTRANSFORM(Value::number(quantity, 3), picture).numberOr(quantity);
}

}  // namespace

bool AGMEEGYVAN() {
  const int factor = factorField();
  return factor > 0 && !rt::isEmpty(articleField(formValue(3), factor));
}

bool AGMEEGY() {
  const Value typed = util::callIfExists("GETVAR");
  if (rt::isEmpty(typed)) return true;
  const int factor = factorField();
  if (factor < 2) return false;
  const std::string unit = articleField(formValue(3), factor - 1).stringOr("");
  // The runtime's "=" with exact comparison off: the typed value begins with the stored unit.
  return typed.stringOr("").starts_with(unit);
}

Value MASMEWBL(size_t position) {
  return lookup::common::block([position] { return Value(position > 0 && !rt::isEmpty(formValue(position))); },
                               "{||!Empty(aGet[" + std::to_string(position) + "])}");
}

double SZT_MENNY() {
  table::WorkArea* line = table::workAreas().currentArea();
  if (!line) return 0;
  const double quantity = line->fieldGet(5).numberOr(0) < 0 ? 0 : line->fieldGet(4).numberOr(0);
  return inSecondUnit(*line, quantity, "SZTMASME", "SZTMASMESZ", "CIKKSZAM");
}

double RT_MENNY(int mode) {
  table::WorkArea* line = table::workAreas().currentArea();
  if (!line) return 0;
  const double ordered = line->fieldGet(4).numberOr(0), delivered = line->fieldGet(7).numberOr(0);
  const double quantity = mode == 1 ? delivered : mode == 2 ? std::max(0.0, rt::money::sub(ordered, delivered)) : ordered;
  return inSecondUnit(*line, quantity, "RTMASME", "RTMASMESZ", "RTCIKKSZAM");
}

VAB_REGISTER(tools_second_unit) {
  rt::registerFunction("AGMEEGYVAN", [](Args) { return Value(AGMEEGYVAN()); }, 0, 0);
  rt::registerFunction("AGMEEGY", [](Args) { return Value(AGMEEGY()); }, 0, 0);
  rt::registerFunction("MASMEWBL", [](Args a) {
    return MASMEWBL(static_cast<size_t>(std::max(0.0, a[1].numberOr(0))));
  }, 1, 1, true);
  rt::registerFunction("SZT_MENNY", [](Args) { return Value::number(SZT_MENNY(), 3); }, 0, 0);
  rt::registerFunction("RT_MENNY", [](Args a) { return Value::number(RT_MENNY(static_cast<int>(a[1].numberOr(0))), 3); }, 0, 1);
}

}  // namespace vab::tools
