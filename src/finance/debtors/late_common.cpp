#include "finance/debtors/late_common.h"

#include <algorithm>
#include <span>

#include "db/access/access.h"
#include "finance/settlement/paid_amount.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/lists/query_select.h"
#include "print/lists/work_tables.h"
#include "ui/lookup/code_lookup.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::finance::debtors::detail {

using rt::Value;
using util::callIfExists;

Value block(std::function<Value()> fn, std::string src) {
  return Value(rt::CodeBlock::fromFunction([fn = std::move(fn)](rt::Args) { return fn(); }, std::move(src)));
}

Value computed(const std::string& heading, std::function<Value()> fn, const char* type, std::string src) {
  return Value::array({Value(heading), block(std::move(fn), std::move(src)), Value(type)});
}

Value arr(std::vector<Value> items) { return Value::array(std::move(items)); }

Value var(const char* name) {
  Value v;
  rt::findVar(name, v);
  return v;
}

void setPair(const Value& aFelt, size_t row, const Value& from, const Value& to) {
  if (!aFelt.isArray()) return;
  auto& rows = aFelt.asArray()->items;
  while (rows.size() < row) rows.push_back(Value::array({Value(), Value()}));
  rows[row - 1] = Value::array({from, to});
}

Value lateCriteria() {
  Value aFelt = var("aFelt");
  if (!aFelt.isArray()) aFelt = Value::array();
  for (size_t r = aFelt.asArray()->size() + 1; r <= 11; ++r) setPair(aFelt, r, Value(), Value());
  setPair(aFelt, 2, Value(1), Value(0));
  setPair(aFelt, 3, var("dAlsD"), var("dFelsD"));
  setPair(aFelt, 4, var("alsn"), var("felsn"));
  setPair(aFelt, 5, Value(1), Value(9999999999.0, 0));
  setPair(aFelt, 6, var("PartTol"), var("PartIg"));
  const std::string belf = rt::upper(var("lBelf").stringOr(" "));
  const std::string domestic = R_NYELVM() == 1 ? "B" : "I";
  if (!rt::alltrim(belf).empty()) setPair(aFelt, 8, Value(belf.starts_with("E") ? 2 : belf.starts_with(domestic) ? 1 : 0), Value());
  setPair(aFelt, 9, Value(1), Value());
  setPair(aFelt, 10, Value(6), Value());
  return aFelt;
}

int dayDiff(const Value& a, const Value& b) {
  if (!a.isDate() || !b.isDate() || a.asDate().empty() || b.asDate().empty()) return 0;
  return a.asDate().julian() - b.asDate().julian();
}

Value fieldOf(int area, int n) {
  table::WorkArea* w = table::workAreas().area(area);
  if (!w || n < 1 || n > w->fieldCount()) return {};
  return w->fieldGet(n);
}

int signOf(int area) {
  CurrentAreaBack back;
  table::workAreas().select(area);
  return settle::ELOJEL();
}

double signedAmount(int area, int field) {
  const double v = fieldOf(area, field).numberOr(0);
  return rt::roundHalfAway(v * signOf(area), 2);
}

std::string partnerKey(const Value& code) {
  const Value name = lookup::KODKIF(rt::publics::get("partner"), code, Value(3), Value(false));
  const std::string shortName = name.isString() ? name.asString() : std::string();
  const int64_t n = rt::truncClamp(code.numberOr(0), -99999999, 999999999);
  return shortName + rt::padl(std::to_string(n), 9);
}

int fieldPosIn(const char* desc, const char* field) {
  if (!TableDesc::isDescriptor(rt::publics::get(desc))) return 0;
  TableVisit visit(desc, 1);
  return visit.w() ? visit.w()->fieldPos(field) : 0;
}

Value businessLineColumn(int area, int pos) {
  table::WorkArea* w = table::workAreas().area(area);
  if (!w || pos <= 0) return {};
  if (w->structure()[static_cast<size_t>(pos - 1)].type == 'N') return Value(pos);
  return computed("Üzletág", [area, pos] {
    const Value v = fieldOf(area, pos);
    return Value::number(v.isString() ? rt::parseNumber(rt::alltrim(v.asString())) : v.numberOr(0), 0);
  }, "N", "{||Val(SZFUZLAG)}");
}

std::string businessLineSuffix(const Value& from, const Value& to) {
  const Value table = rt::publics::get("uzletag");
  auto name = [&](const Value& code) {
    if (!TableDesc::isDescriptor(table)) return std::string(rt::alltrim(rt::str(code.numberOr(0), 2, 0)));
    const Value n = lookup::KODKIF(table, code, Value(2), Value(false));
    return std::string(rt::rtrim(n.isString() ? n.asString() : std::string()));
  };
  std::string s = rt::chr(255) + (TableDesc::isDescriptor(table) ? "Üzletág : " : "Kirend. : ") + name(from);
  if (!rt::isEmpty(to)) s += " - " + name(to);
  return s;
}

bool routinesThere(const std::vector<std::pair<const char*, const char*>>& names) {
  for (const auto& [name, what] : names) {
    if (rt::findFunction(name)) continue;
    util::callOrSay(name, {}, what);
    return false;
  }
  return true;
}

void letter(const char* name, const std::string& what, int work, const Value& partner, PrintChoices& choices) {
  if (!rt::findFunction(name)) {
    util::callOrSay(name, {}, what);
    return;
  }
  CurrentAreaBack back;
  table::WorkArea* w = table::workAreas().area(work);
  std::vector<Value> args{Value(work), Value::number(w ? w->recNo() : 0, 0), partner, choices.direct, choices.pdf, choices.folder};
  rt::callFunction(name, rt::Args(std::span<Value>(args)));
  choices.direct = args[3];
  choices.pdf = args[4];
  choices.folder = args[5];
}

ListRun::ListRun() { headerArea = table::workAreas().current(); }

ListRun::~ListRun() {
  if (keysSaved_) callIfExists("RESTSETK", {keys_});
  if (!workName_.empty() && workArea_.isNumeric()) {
    if (headerArea > 0) table::workAreas().select(headerArea);
    WORKDEL(Value(workName_), workArea_);
  }
  if (headerArea > 0 && table::workAreas().area(headerArea)) table::workAreas().select(headerArea);
}

void ListRun::saveKeys() {
  keys_ = callIfExists("SAVSETK");
  keysSaved_ = true;
}

void ListRun::setKey(int key, const Value& blk) { callIfExists("SETKEY_R", {Value(key), blk}); }

void ListRun::work(const std::string& name, const Value& area) {
  workName_ = name;
  workArea_ = area;
}

Value runQuery(const Value& aSor, const Value& aFelt, std::string& stem, const Value& columns) {
  stem = rt::clock::timeString();
  std::erase(stem, ':');
  return TEMPLSTGEN(aSor, aFelt, stem, columns);
}

table::WorkArea* workTable(const Value& area) {
  return area.isNumeric() ? table::workAreas().area(static_cast<int>(area.asNumber())) : nullptr;
}

}  // namespace vab::finance::debtors::detail
