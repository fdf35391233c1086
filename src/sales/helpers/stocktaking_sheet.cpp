#include "sales/helpers/stocktaking_sheet.h"

#include <functional>
#include <map>
#include <mutex>

#include "db/access/access.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/helpers/variants.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::sales {

using rt::Value;
using util::callIfExists;

namespace {

// The lot rows of the article being printed, per task: two sheets in two windows never share.
struct Lots {
  bool any = false;
  Value article;
  std::vector<Value> rows;
  int next = 0;
  Value last = Value::array({Value(0), Value(0), Value(0)});
};
std::mutex lotsMutex;
std::map<int, Lots> lotsByTask;
[[maybe_unused]] const int kLotsDrop = rt::addTaskEndHook([](int task) {
  std::lock_guard lock(lotsMutex);
  lotsByTask.erase(task);
});

Lots& lots() { return lotsByTask[rt::currentTask().id()]; }

bool sameArticle(const Value& a, const Value& b) {
  if (a.isString() && b.isString()) return a.asString() == b.asString();
  if (a.isNumeric() && b.isNumeric()) return a.asNumber() == b.asNumber();
  return false;
}

Value triple(const char* heading, std::function<Value()> fn) {
  return Value::array({Value(heading), Value(rt::CodeBlock::fromFunction([fn](rt::Args) { return fn(); })), Value("C")});
}

// A lot value of the row GRKESZLDB delivered last, as a number 11 wide with 3 decimals.
Value lotValue(int i) {
  std::lock_guard lock(lotsMutex);
  const Value& row = lots().last;
  const double v = row.isArray() && row.asArray()->size() >= static_cast<size_t>(i) ? row.asArray()->at(i).numberOr(0) : 0;
  return Value(rt::str(v, 11, 3));
}

}  // namespace

Value GRKESZLDB(const Value& nSite, const Value& cArticle, const Value& nWork) {
  Value result = Value::array({Value(0), Value(0), Value(0)});
  bool stepBack = false;
  {
    std::lock_guard lock(lotsMutex);
    Lots& l = lots();
    if (!l.any || !sameArticle(l.article, cArticle)) {
      const Value got = callIfExists("GRKESZL", {nSite, cArticle});
      l.rows = got.isArray() ? got.asArray()->items : std::vector<Value>{};
      l.next = std::max<int>(1, static_cast<int>(l.rows.size()));
      l.article = cArticle;
      l.any = true;
    }
    if (!l.rows.empty() && l.next >= 1 && static_cast<size_t>(l.next) <= l.rows.size()) result = l.rows[l.next - 1];
    --l.next;
    stepBack = l.next > 0;
    l.last = result;
  }
  if (stepBack)
    if (table::WorkArea* w = table::workAreas().area(static_cast<int>(nWork.numberOr(0)))) w->skip(-1);
  return result;
}

void LELTARIV(const Value& nWork, const Value& xExtra) {
  {
    std::lock_guard lock(lotsMutex);
    lots() = Lots{};
  }
  const bool femir = variantOn("LFEMIR");
  const Value agtor = util::varValue("agtor");
  const auto dots = [] { return Value(" ........"); };
  std::vector<Value> columns;
  if (femir) {
    const int work = static_cast<int>(nWork.numberOr(0));
    columns = {Value(1), Value(2), Value(8), Value(3),
               triple("Készlet",
                      [work] {
                        table::WorkArea* w = table::workAreas().area(work);
                        const Value article = w ? w->fieldGet(1) : Value();
                        const Value row = GRKESZLDB(util::varValue("nTphKod"), article, Value(work));
                        return Value(rt::str(row.isArray() && row.asArray()->size() >= 3 ? row.asArray()->at(3).numberOr(0) : 0, 11, 3));
                      }),
               triple("Beszerz.;egys.ár.", [] { return lotValue(1); }), triple("Br.Elad.;egys.ár.", [] { return lotValue(2); })};
  } else {
    columns = {Value(1), Value(2), Value(3), xExtra};
  }
  for (const char* h : {"Fellelt;menny.", "Hiány", "Többlet"}) columns.push_back(triple(h, dots));
  Value save;
  if (TableDesc::isDescriptor(agtor) && DBSET(agtor, save, Value(1))) {
    if (const table::WorkArea* a = table::workAreas().currentArea(); a && a->fieldPos("ARAKPOS") > 0)
      columns.push_back(Value(a->fieldPos("ARAKPOS")));
    DBREST(save);
  }
  Value full = Value::array(columns);
  Value current = Value::array(columns);
  if (rt::functionExists("FIELDSEL")) {
    Value args[] = {agtor, full, current};
    const Value chosen = rt::callFunction("FIELDSEL", rt::Args(std::span<Value>(args)));
    if (chosen.isArray()) current = chosen;
  }
  if (!TableDesc::isDescriptor(agtor)) return;
  const TableDesc desc(agtor);
  rt::Array& head = desc.head();
  const Value oldTitle = head.size() >= 2 ? head.at(2) : Value();
  std::string title = "Leltárfelvételi ív";
  const std::string was = oldTitle.stringOr("");
  // Character 255 of the code page (a non-breaking space in memory) starts a qualifier of the title.
  if (const size_t mark = was.find("\xC2\xA0"); mark != std::string::npos) title += was.substr(mark);
  if (head.size() >= 2) head.at(2) = Value(title);
  std::vector<Value> args{agtor, nWork, Value(util::varValue("FelhNev")), current, Value(), Value(60)};
  if (femir) {
    args.resize(10);
    args.push_back(Value::array({Value(1), Value(1), Value(1), Value(1)}));
  }
  callIfExists("LISTAZ", args);
  if (head.size() >= 2) head.at(2) = oldTitle;
}

VAB_REGISTER(sales_stocktaking_sheet) {
  using rt::Args;
  rt::registerFunction("LELTARIV", [](Args a) { LELTARIV(a[1], a[2]); return Value(); }, 1, 2);
  rt::registerFunction("GRKESZLDB", [](Args a) { return GRKESZLDB(a[1], a[2], a[3]); }, 3, 3);
}

}  // namespace vab::sales
