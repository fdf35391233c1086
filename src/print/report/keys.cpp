#include "print/report/keys.h"

#include <algorithm>

#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "print/job/job.h"
#include "print/job/list_helpers.h"
#include "print/job/text_out.h"
#include "print/report/report_util.h"
#include "print/report/run_context.h"
#include "print/text/printer_codes.h"
#include "ui/lookup/column_text.h"
#include "util/callstack.h"

namespace vab::report {

using rt::Value;

namespace {

using detail::elem;

// Makes an array value hold at least n elements.
void ensureSize(Value& a, int n) {
  if (!a.isArray()) a = Value::array();
  auto& items = a.asArray()->items;
  if (static_cast<int>(items.size()) < n) items.resize(n);
}

Value fieldOf(int area, int field) {
  table::WorkArea* a = table::workAreas().area(area);
  if (!a || field < 1 || field > a->fieldCount()) return {};
  return a->fieldGet(field);
}

}  // namespace

void KULCSGEN(int nWork, bool texts) {
  VAB_PROC("KULCSGEN");
  ReportContext& c = reportContext();
  ListKeyState& k = c.keys;
  table::WorkAreas& areas = table::workAreas();
  const int selected = areas.current();
  {
    table::AreaScope in(nWork);
    // The key text is the order's key: it runs as index keys do, in the restricted mode.
    k.xKeyValue = k.cKeyExpr.empty() || !areas.currentArea() ? Value()
                                                                : table::compileIndexExpression(k.cKeyExpr)->call({});
  }
  ensureSize(k.aKeyValues, k.nKeyLevels);
  if (texts) ensureSize(k.aKeyTexts, k.nKeyLevels);
  for (int i = 1; i <= k.nKeyLevels; ++i) {
    if (texts) k.aKeyTexts.asArray()->at(i) = Value(lookup::CADATGEN(elem(c.layout.aFields, i)));
    k.aKeyValues.asArray()->at(i) = nWork == selected ? k.xKeyValue : fieldOf(nWork, i + 1);
  }
}

Value WKULCSGEN(int nWork, int field) {
  return Value(rt::CodeBlock::fromFunction([nWork, field](rt::Args) { return fieldOf(nWork, field); },
                                           "{|| WKULCSGEN}"));
}

std::string FEJGEN_W(const Value& descriptor, const Value& spec) {
  // The descriptors of the system are memory variables named after their alias.
  table::WorkArea* a = table::workAreas().currentArea();
  Value named;
  if (a && !a->alias().empty() && rt::findVar(a->alias(), named)) return lookup::FEJGEN(named, spec);
  return lookup::FEJGEN(descriptor, spec);
}

bool FKERES(const Value& x, const Value& y) {
  if (x.type() == y.type()) {
    if (x.isNumeric()) return x.asNumber() == y.asNumber();
    if (!x.isArray()) return false;
    const Value x1 = elem(x, 1), y1 = elem(y, 1);
    if (x1.type() != y1.type() || !FLDEGYEZIK(x1, y1)) return false;
    // A heading column {heading, block, ...}: the same heading over the same kind of value.
    if (x1.isString()) return elem(x, 2).type() == elem(y, 2).type();
    // A look-up column {descriptor, key field, shown field, ...}.
    return FLDEGYEZIK(elem(x, 2), elem(y, 2)) && FKERES(elem(x, 3), elem(y, 3));
  }
  // A look-up column is found by the number of its key field.
  if (!x.isArray()) return false;
  const Value x2 = elem(x, 2);
  return x2.type() == y.type() && FLDEGYEZIK(x2, y);
}

void KULCSVBIR(const Value& block) {
  VAB_PROC("KULCSVBIR");
  const Value v = block.isBlock() ? (*block.asBlock())() : Value();
  if (VOLTPROC(Value("SLIST"))) return;
  const std::string text = v.stringOr("");
  const std::string sep = rt::chr(255);
  std::string first = text, second;
  if (const size_t p = text.find(sep); p != std::string::npos) {
    first = text.substr(0, p);
    second = text.substr(p + sep.size());
  }
  const bool bold = rt::varExists("bKulcsVBkB");
  if (bold) PRINTCODES(PR_V(5));
  R_SAY(R_P_ROW().numberOr(0) + 1, 0, Value(first));
  if (!second.empty()) R_SAY(R_P_ROW().numberOr(0) + 1, 0, Value(second));
  if (bold) PRINTCODES(PR_V(6));
}

void SPCGEN(int direction, const Value& width, const Value& noSeparator, const Value& underline, const Value& fill) {
  if (width.isString()) return;  // a memo column: its width is kept as text
  const int w = static_cast<int>(width.numberOr(0));
  const bool noSep = noSeparator.logicalOr(false);
  const std::string ch = fill.isString() ? fill.asString() : std::string(" ");
  const bool ul = underline.logicalOr(false) && reportContext().keys.nKeyLevels > 1;
  std::string text;
  for (int i = std::max(direction * w, 0); i > 0; --i) text += ch;
  if (direction == -1 && !noSep) text += ch;
  // The underline codes go out where the cell starts and ends but take no room in the row.
  if (ul && direction == 1) PRINTCODES(PR_VEZ(7));
  R_SAY(R_P_ROW().numberOr(0), R_P_COL().numberOr(0), Value(text));
  if (ul && direction == -1) PRINTCODES(PR_VEZ(8));
}

VAB_REGISTER(report_keys) {
  using rt::Args;
  rt::registerFunction("KULCSGEN", [](Args a) {
    KULCSGEN(static_cast<int>(a[1].numberOr(table::workAreas().current())), a[2].logicalOr(false));
    return Value();
  }, 1, 2);
  rt::registerFunction("WKULCSGEN", [](Args a) {
    return WKULCSGEN(static_cast<int>(a[1].numberOr(0)), static_cast<int>(a[2].numberOr(0)));
  }, 2, 2);
  rt::registerFunction("FEJGEN_W", [](Args a) { return Value(FEJGEN_W(a[1], a[2])); }, 2, 2);
  rt::registerFunction("FKERES", [](Args a) { return Value(FKERES(a[1], a[2])); }, 2, 2);
  rt::registerFunction("KULCSVBIR", [](Args a) {
    KULCSVBIR(a[1]);
    return Value();
  }, 1, 1);
  rt::registerFunction("SPCGEN", [](Args a) {
    SPCGEN(static_cast<int>(a[1].numberOr(1)), a[2], a[3], a[4], a[5]);
    return Value();
  }, 2, 5);
}

}  // namespace vab::report
