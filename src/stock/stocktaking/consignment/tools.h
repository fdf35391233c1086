// Small helpers the consignment lists share.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/lists/work_tables.h"
#include "stock/lots/ledger.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::stock::consign::detail {

using rt::Args;
using rt::Value;

inline constexpr int kF5 = -4;

inline Value arr(std::vector<Value> v) { return Value::array(std::move(v)); }
inline Value fn(std::function<Value(Args)> f, std::string src) {
  return Value(rt::CodeBlock::fromFunction(std::move(f), std::move(src)));
}
inline bool hun() { return rt::publics::get("lHun").logicalOr(true); }

inline Value field(int area, int n) {
  table::WorkArea* w = table::workAreas().area(area);
  return w && !w->eof() && n <= w->fieldCount() ? w->fieldGet(n) : Value();
}
inline double num(int area, int n) { return lots::numberOf(field(area, n)); }

// A computed column: heading, block, type.
inline Value column(const std::string& head, std::function<Value()> f, const std::string& src, const char* type) {
  return arr({Value(head), fn([f = std::move(f)](Args) { return f(); }, src), Value(type)});
}
inline Value money(double v) { return Value::number(rt::roundHalfAway(v, 2), 2); }

inline Value noEdit(const Value& columns) {
  std::vector<Value> flags;
  for (size_t i = 0; i < columns.asArray()->size(); ++i) flags.emplace_back(false);
  return Value::array(std::move(flags));
}

// The work table name the lists use: the time of day without its colons.
inline std::string timeName() {
  std::string t = rt::clock::timeString();
  std::erase(t, ':');
  return t;
}

inline std::string trimmedText(const Value& v) { return std::string(rt::alltrim(DATATOSTR(v))); }

inline void box(const Value& title, const std::string& text) { util::callIfExists("RMESSAGEBOX", {Value(), title, Value(text)}); }

// The selection work table of a list, under its time-of-day name: deleted however the list ends.
struct ListWork {
  Value name{timeName()};
  Value area;  // the work area WORKGEN answered; NIL: the list runs on the table itself
  ~ListWork() {
    if (!area.isNil()) WORKDEL(name, area);
  }
  // True when the work table holds records; otherwise NINCSADAT with `noData` is said and the
  // table (when made) goes at the end of the list.
  bool holdsRecords(int noData) {
    table::WorkArea* w = area.isNumeric() ? table::workAreas().area(static_cast<int>(area.asNumber())) : nullptr;
    if (w && w->lastRec() > 0) return true;
    if (!w) area = Value();
    util::callIfExists("NINCSADAT", {Value(noData)});
    return false;
  }
};

// The caller's work area comes back however a list ends.
struct Back {
  int area;
  ~Back() { table::workAreas().select(area); }
};

}  // namespace vab::stock::consign::detail
