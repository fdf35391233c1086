#include "util/workarea_save.h"

#include "db/access/access.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "util/byname.h"

namespace vab {

using rt::Value;

namespace {

// The alias of a descriptor: the first item of its first element.
std::string descriptorAlias(const Value& shared) {
  if (!shared.isArray() || shared.asArray()->size() < 1) return {};
  // The calling task's own view of the descriptor names the table it works on (a count's frozen
  // stock copy in place of the stock table).
  const Value table = TableDesc::isDescriptor(shared) ? taskView(shared) : shared;
  const Value& head = table.asArray()->at(1);
  if (!head.isArray() || head.asArray()->size() < 1) return {};
  return head.asArray()->at(1).stringOr("");
}

bool hasIndexes(const Value& table, const table::WorkArea& area) {
  // A work-area number has no descriptor: its open orders stand for the descriptor's indexes.
  if (table.isArray()) return table.asArray()->size() > 3;
  return area.orderCount() > 0;
}

// The descriptor an alias leads to: the variable named after it, when that holds one.
Value descriptorOf(const std::string& alias) {
  Value v;
  if (!alias.empty() && rt::findVar(alias, v) && v.isArray() && !descriptorAlias(v).empty()) return v;
  return {};
}

}  // namespace

bool DBSET(const Value& table, Value& save, const Value& order, Value* area, const Value& indexArg) {
  const int wanted = order.isNumeric() ? static_cast<int>(order.asInt()) : 1;
  auto record = std::make_shared<rt::Array>(std::vector<Value>(5));
  save = Value(record);
  table::WorkAreas& areas = table::workAreas();
  const int previous = areas.current();
  record->at(1) = Value(previous);

  // An alias text serves as the descriptor named after it does.
  const std::string alias = table.isString() ? std::string(rt::alltrim(table.asString())) : std::string();
  const Value described = table.isString() ? descriptorOf(alias) : table;
  int target = 0;
  if (table.isNumeric()) target = static_cast<int>(table.asInt());
  else if (table.isString()) target = areas.areaOf(alias);
  else target = areas.areaOf(descriptorAlias(table));
  if (area) *area = Value(target);

  if (table::WorkArea* prev = areas.currentArea(); prev && previous != target) {
    record->at(2) = Value(static_cast<long long>(prev->recNo()));
    record->at(3) = Value(prev->order());
  }

  if (target > 0) {
    areas.select(target);
    if (table::WorkArea* t = areas.currentArea()) {
      record->at(4) = Value(static_cast<long long>(t->recNo()));
      if (t->order() != wanted && hasIndexes(described.isNil() ? table : described, *t)) {
        record->at(5) = Value(t->order());
        t->setOrder(wanted);
      }
    }
    return true;
  }

  // Not open in this task: the access layer opens it shared, with its indexes. An alias with
  // no descriptor behind it names no table.
  if (table.isString() && described.isNil())
    rt::throwError(rt::makeError(rt::EG_NOALIAS, "DBSET", "Alias does not exist: " + alias, {table}));
  Value opened = util::callIfExists("DBSELECT", {described, Value(false), Value(wanted), indexArg});
  if (area) *area = Value(areas.current());
  return opened.logicalOr(false);
}

void DBREST(const Value& save, const Value& keepPosition) {
  if (!save.isArray() || save.asArray()->size() < 5) return;
  const rt::Array& s = *save.asArray();
  table::WorkAreas& areas = table::workAreas();
  if (!s.at(4).isNil()) {
    if (table::WorkArea* t = areas.currentArea()) {
      const auto rec = static_cast<uint32_t>(s.at(4).numberOr(0));
      if (keepPosition.isNil() && t->recNo() != rec) t->goTo(rec);
      if (s.at(5).isNumeric() && t->order() != s.at(5).asInt()) t->setOrder(static_cast<int>(s.at(5).asInt()));
    }
  }
  const int previous = static_cast<int>(s.at(1).numberOr(0));
  if (previous > 0 && areas.current() != previous) {
    areas.select(previous);
    table::WorkArea* p = areas.currentArea();
    if (!s.at(2).isNil() && p) {
      if (s.at(3).isNumeric() && p->order() != s.at(3).asInt()) p->setOrder(static_cast<int>(s.at(3).asInt()));
      const auto rec = static_cast<uint32_t>(s.at(2).numberOr(0));
      if (p->recNo() != rec) p->goTo(rec);
    }
  }
}

VAB_REGISTER(util_workarea_save) {
  rt::registerFunction(
      "DBSET",
      [](rt::Args a) {
        Value save;
        Value area;
        bool ok = DBSET(a[1], save, a[3], &area, a[5]);
        if (a.count() >= 2) a.ref(2) = save;
        if (a.count() >= 4) a.ref(4) = area;
        return Value(ok);
      },
      1, 5);
  rt::registerFunction(
      "DBREST",
      [](rt::Args a) {
        DBREST(a[1], a[2]);
        return Value();
      },
      1, 2);
}

TableVisit::TableVisit(const char* desc, int order) { ok_ = DBSET(rt::publics::get(desc), save_, rt::Value(order), &area_); }

TableVisit::~TableVisit() {
  if (!ok_) return;
  table::workAreas().select(static_cast<int>(area_.numberOr(0)));
  DBREST(save_);
}

table::WorkArea* TableVisit::w() const { return ok_ ? table::workAreas().currentArea() : nullptr; }

table::WorkArea* currentOrOpened(const Value& desc, int order) {
  if (!TableDesc::isDescriptor(desc)) return nullptr;
  table::WorkAreas& a = table::workAreas();
  const int area = a.areaOf(TableDesc(desc).alias());
  if (area > 0) {
    a.select(area);
    return a.area(area);
  }
  if (!DBSELECT(desc, Value(false), Value(order))) return nullptr;
  return a.currentArea();
}

CurrentAreaBack::CurrentAreaBack() : area_(table::workAreas().current()) {}
CurrentAreaBack::~CurrentAreaBack() { table::workAreas().select(area_); }

DeletedHidden::DeletedHidden() : was_(rt::currentTask().settings.deleted) { rt::currentTask().settings.deleted = true; }
DeletedHidden::~DeletedHidden() { rt::currentTask().settings.deleted = was_; }

AreaPlaceBack::AreaPlaceBack(table::WorkArea& w) : area_(w.number()), order_(w.order()), rec_(w.recNo()) {}

AreaPlaceBack::~AreaPlaceBack() {
  table::WorkAreas& a = table::workAreas();
  a.select(area_);
  if (table::WorkArea* w = a.area(area_)) {
    if (w->order() != order_) w->setOrder(order_);
    w->goTo(rec_);
  }
}

}  // namespace vab
