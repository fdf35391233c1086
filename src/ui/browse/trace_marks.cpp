#include "ui/browse/trace_marks.h"

#include "db/access/access.h"
#include "db/common/helpers.h"
#include "db/trace/trace.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "ui/lookup/code_lookup.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::browse {

using rt::Value;
using table::WorkArea;

namespace {

// Headers keyed by their second field, as the trace writer keys them.
constexpr std::string_view kKeyedBySecond = "RENDFEJA SRENDFEJ SRENDFJA BSZFEJ";

// The kind of a trace entry: "F" for the entry of a newly recorded record.
Value kindOf(WorkArea& t) {
  const int pos = t.fieldPos("TRJELL");
  return pos > 0 ? t.fieldGet(pos) : Value();
}

bool changeEntry(WorkArea& t, bool found) {
  if (!found || t.eof()) return false;
  return rt::alltrim(kindOf(t).stringOr("")) != "F";
}

}  // namespace

bool TRVOLT(const Value& state, const Value& entry) {
  WorkArea& w = table::workAreas().need("TRVOLT");
  const std::string alias = w.alias();
  const bool bySecond = !alias.empty() && kKeyedBySecond.find(alias) != std::string_view::npos;
  const std::string keyText(rt::ltrim(DATATOSTR(w.fieldGet(bySecond && w.fieldCount() >= 2 ? 2 : 1))));
  Value file;
  if (state.isObject()) file = ELEME(ELEME(state.asObject()->getMember("ADATABASE"), 1), 1);
  Value save;
  if (!DBSET(rt::publics::get("tranzf"), save, Value(3))) return false;
  WorkArea& t = table::workAreas().need("TRVOLT");
  const int keyPos = t.fieldPos("TRKULCS");
  const size_t keyWidth = keyPos > 0 ? static_cast<size_t>(t.structure()[keyPos - 1].len) : 20;
  std::string key = rt::padr(file.stringOr(alias), 8) + rt::padr(keyText, keyWidth);
  bool marked = changeEntry(t, t.seek(Value(key), false, true));
  if (!marked && alias.size() >= 3 && alias.ends_with("FEJ")) {
    key = std::string(rt::rtrim(rt::strtran(key, "FEJ", "TET")));
    marked = changeEntry(t, t.seek(Value(key), true, true));
  }
  if (entry.isArray()) {
    auto& out = entry.asArray()->items;
    for (int i = 1; i <= t.fieldCount() && i <= static_cast<int>(out.size()); ++i) {
      const Value v = t.fieldGet(i);
      out[static_cast<size_t>(i - 1)] = marked ? v : lookup::emptyValue(v);
    }
  }
  DBREST(save);
  return marked;
}

void TRATKIV(const Value& state) {
  if (!VANDBFILE("tranzf") || !state.isObject()) return;
  if (!rt::publics::exists("tranzf")) TRACEFGEN();
  const Value grid = state.asObject()->getMember("OBROWSE");
  if (!grid.isObject()) return;
  rt::Object& g = *grid.asObject();
  if (g.callMethod("COLCOUNT", rt::Args()).numberOr(0) < 2) return;
  std::vector<Value> two{Value(2)};
  const Value column = g.callMethod("GETCOLUMN", rt::Args(std::span<Value>(two)));
  if (!column.isObject()) return;
  column.asObject()->setMember("COLORBLOCK", Value(rt::CodeBlock::fromFunction([state](rt::Args) {
    return TRVOLT(state) ? Value::array({Value(1), Value(2)}) : Value::array({Value(3), Value(4)});
  }, "{||if(TrVolt(oBrowseData),{1,2},{3,4})}")));
  g.callMethod("REFRESHALL", rt::Args());
}

VAB_REGISTER(ui_browse_trace_marks) {
  using rt::Args;
  rt::registerFunction(
      "TRATKIV",
      [](Args a) {
        TRATKIV(a[1]);
        return Value();
      },
      1, 1);
  rt::registerFunction("TRVOLT", [](Args a) { return Value(TRVOLT(a[1], a[2])); }, 1, 2);
}

}  // namespace vab::browse
