// The small routines of the turnover card and the multi-year report: signed quantity and value of
// a turnover row, the stock-movement test of a warehouse, the user's stop, the work areas put
// back, the partner text of a row, the site break of a line-by-line output and the year column.
#include <cmath>
#include <span>

#include "db/access/access.h"
#include "db/dict/dictionary.h"
#include "db/keys/keys.h"
#include "master/articles/turnover.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::articles {

using rt::Value;

namespace {

double fieldNum(int pos) {
  table::WorkArea* wa = table::workAreas().currentArea();
  if (!wa || pos > wa->fieldCount()) return 0;
  return wa->fieldGet(pos).numberOr(0);
}

}  // namespace

double METRANS() { return fieldNum(5) * fieldNum(9); }
double ERTTRANS() { return fieldNum(8) * fieldNum(9); }

bool AVANFORG(const Value& warehouse, const Value& article) {
  auto& areas = table::workAreas();
  const int was = areas.current();
  const Value raktar = rt::publics::get("raktar");
  if (!TableDesc::isDescriptor(raktar)) return false;
  bool any = false;
  const int area = areas.areaOf(TableDesc(raktar).alias());
  if (area > 0) areas.select(area);
  else if (!DBSELECT(raktar, Value(false), Value(1))) {
    areas.select(was);
    return false;
  }
  if (table::WorkArea* wa = areas.currentArea(); wa && wa->seek(db::RAKKULCS(warehouse, article), false)) {
    double sum = 0;
    for (int f : {3, 4, 6, 7, 8, 9}) sum = rt::money::add(sum, std::fabs(wa->fieldGet(f).numberOr(0)));
    any = rt::money::compare(sum, 0.01) >= 0;
  }
  areas.select(was);
  return any;
}

bool PROCCANCEL(int mode) {
  if (rt::callFunction("INKEY").numberOr(0) != 27) return false;
  auto& settings = rt::currentTask().settings;
  const std::string device = settings.device;
  settings.device = "SCREEN";
  const std::string text = std::string("A ") + (mode == 0 ? "nyomtatás" : "feldolgozás") + "t megszakítja ?";
  const Value answer = util::callIfExists("RMESSAGEBOX", {Value(), Value("Felhasználói megszakítás"), Value(text),
                                                          Value("Folytat/Kilép"), Value("FK")});
  settings.device = device;
  return rt::upper(answer.stringOr("")) == "K";
}

void AFILEREST(int area, const Value& snapshot) {
  if (!snapshot.isArray() || snapshot.asArray()->size() == 0) return;
  auto& areas = table::workAreas();
  const auto& items = snapshot.asArray()->items;
  for (size_t i = 0; i < items.size(); ++i) {
    table::WorkArea* wa = areas.area(static_cast<int>(i) + 1);
    if (!wa || !items[i].isArray() || items[i].asArray()->size() < 2) continue;
    const Value& order = items[i].asArray()->at(1);
    if (!rt::isEmpty(order)) wa->setOrder(static_cast<int>(order.numberOr(0)));
    wa->goTo(static_cast<uint32_t>(items[i].asArray()->at(2).numberOr(0)));
  }
  areas.select(area);
}

int KIMINDEX(const Value& date, int firstYear) {
  const int year = date.isDate() && !date.asDate().empty() ? date.asDate().year() : 0;
  return year - firstYear + 4;
}

std::string PARTKIF(int width) {
  const double code = fieldNum(3);
  const size_t w = static_cast<size_t>(std::max(0, width));
  if (code > 0)
    return rt::padr(util::callIfExists("KODKIF", {rt::publics::get("partner"), Value(code, 0), Value(3), Value(false)}).stringOr(""), w);
  if (code < 0)
    return rt::padr(util::callIfExists("KODKIF", {rt::publics::get("tphely"), Value(-code, 0), Value(2), Value(false)}).stringOr(""), w);
  return std::string(w, ' ');
}

// The site break of a line-by-line output: a blank line, the new site, the totals from zero.
void ATELEPVALT(Value& site, Value& total1, Value& total2) {
  const double now = fieldNum(2);
  if (site.isNumeric() && site.asNumber() == now) return;
  const Value row = util::callIfExists("PROW");
  const Value col = util::callIfExists("PCOL");
  util::callIfExists("SAYGEN", {Value(), Value(), Value(), Value::number(row.numberOr(0) + 1), col.isNumeric() ? col : Value(0),
                                Value("")});
  site = Value::number(now);
  total1 = Value(0);
  total2 = Value(0);
}

bool ZAVOBUMED() {
  const std::string firm = rt::upper(util::callIfExists("FELHNEV").stringOr(""));
  return firm.starts_with("ZAVOBU MED");
}

VAB_REGISTER(articles_turnover_utils) {
  using rt::Args;
  rt::registerFunction("METRANS", [](Args) { return Value::number(METRANS()); }, 0, 0);
  rt::registerFunction("ERTTRANS", [](Args) { return Value::number(ERTTRANS()); }, 0, 0);
  rt::registerFunction("AVANFORG", [](Args a) { return Value(AVANFORG(a[1], a[2])); }, 2, 2);
  rt::registerFunction("PROCCANCEL", [](Args a) { return Value(PROCCANCEL(static_cast<int>(a[1].numberOr(1)))); }, 0, 1);
  rt::registerFunction("AFILEREST", [](Args a) {
    AFILEREST(static_cast<int>(a[1].numberOr(0)), a[2]);
    return Value();
  }, 0, 2);
  rt::registerFunction("ATELEPVALT", [](Args a) {
    Value site = a.count() >= 1 ? a[1] : Value(), t1 = a.count() >= 2 ? a[2] : Value(), t2 = a.count() >= 3 ? a[3] : Value();
    ATELEPVALT(site, t1, t2);
    if (a.count() >= 1) a.ref(1) = site;
    if (a.count() >= 2) a.ref(2) = t1;
    if (a.count() >= 3) a.ref(3) = t2;
    return Value();
  }, 0, 3);
  rt::registerFunction("ZAVOBUMED", [](Args) { return Value(ZAVOBUMED()); }, 0, 0);
}

}  // namespace vab::articles
