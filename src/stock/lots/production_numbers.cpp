#include "stock/lots/production_numbers.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/keys/keys.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "stock/lots/disposition_tables.h"
#include "stock/movements/movement_rules.h"
#include "ui/form/entry_state.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::stock::lots {

using rt::Args;
using rt::Value;

namespace {

Value at(const Value& a, size_t n) { return a.isArray() && a.asArray()->size() >= n ? a.asArray()->at(n) : Value(); }

bool emptyArray(const Value& v) { return !v.isArray() || v.asArray()->size() == 0; }

// The article as the lot order's key holds it: a numeric code right-aligned in the width of the
// article picture, a text code at the width of the lot table's article field.
std::string articleKey(const Value& article, int fieldWidth) {
  if (article.isNumeric()) {
    const int width = static_cast<int>(rt::utf8Length(util::varValue("P_ASZAM_").stringOr("")));
    return rt::str(article.asNumber(), width > 0 ? width : 10, 0);
  }
  const std::string text = article.stringOr("");
  return fieldWidth > 0 ? rt::padr(text, static_cast<size_t>(fieldWidth)) : text;
}

bool sameArticle(const Value& stored, const Value& article) {
  if (stored.isNumeric() || article.isNumeric()) return stored.numberOr(-1) == article.numberOr(-2);
  return rt::rtrim(stored.stringOr("")) == rt::rtrim(article.stringOr(""));
}

double sumOfChosen(table::WorkArea& w, uint32_t replaced = 0, double typed = 0) {
  const uint32_t here = w.recNo();
  double sum = 0;
  for (w.goTop(); !w.eof(); w.skip(1)) sum = rt::money::add(sum, w.recNo() == replaced ? typed : w.fieldGet(3).numberOr(0));
  w.goTo(here);
  return sum;
}

// Whether whole chosen quantities, each within its lot's free quantity, can come within 0.1 of
// the needed quantity: otherwise the window would never let the clerk out with a choice.
bool canMakeUp(const std::vector<double>& free, double needed) {
  double whole = 0;
  for (double f : free) whole += std::floor(f + 1e-9);
  const double k = std::round(needed);
  return std::fabs(k - needed) < 0.1 && k <= whole + 1e-9 && k >= 0;
}

std::string ask(const std::string& text) {
  return util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(text), Value(), Value("IN")}).stringOr("");
}

// The work table of one choice: gone when the choice ends, however it ends.
struct ChoiceTable {
  WorkTable t;
  ~ChoiceTable() {
    if (!t.alias.empty()) dropWorkTable(t.alias);
  }
};

}  // namespace

bool TMOSSZELL(const Value& quantity, const Value& final) {
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w) return false;
  const double sum = sumOfChosen(*w);
  const double needed = quantity.numberOr(0);
  if (!rt::isEmpty(final) && final.logicalOr(false)) return rt::money::compare(std::fabs(rt::money::sub(sum, needed)), 0.1) < 0;
  return rt::money::compare(sum, needed) <= 0;
}

void TSZVALASZT(Value& lots, const Value& quantity, const Value& earlier) {
  auto& areas = table::workAreas();
  const int back = areas.current();
  if (emptyArray(lots)) {
    lots = Value::array({});
    return;
  }
  const std::vector<Value> candidates = lots.asArray()->items;
  const double needed = quantity.numberOr(0);

  const Value titles = Value::array({Value(""), Value("Termelési szám"), Value("Választ;menny"), Value("Készlet"),
                                     Value("Biz.dátuma"), Value("Biz.száma")});
  // A table of this choice's own: two windows or two stations choosing at once never empty
  // each other's rows.
  ChoiceTable table;
  table.t = createWorkTable("TMSZWORK", {{"BSZAZON", 'N', 8, 0}, {"BSZTSZ", 'C', 20, 0}, {"VALMENNY", 'N', 5, 0},
                                         {"VANMENNY", 'N', 5, 0}, {"BSZBDAT", 'D', 8, 0}, {"BSZBSZAM", 'C', 15, 0}},
                            "Termelési szám választás", titles, titles);
  if (!table.t) {
    areas.select(back);
    lots = Value::array({});
    return;
  }
  table::WorkArea* w = areas.area(table.t.area);
  // The free quantities as the lots hold them (the table's fields are whole numbers of five
  // digits): the checks compare against these.
  std::vector<double> free;
  const table::FieldDef lotField = w->fieldDef(1);
  for (const Value& c : candidates) {
    if (!w->append()) break;
    const Value lot = at(c, 1);
    // A lot number too wide for the table's number field stays in memory only; the row keeps 0.
    if (lot.isNumeric() && std::fabs(lot.asNumber()) < std::pow(10.0, lotField.len)) w->fieldPut(1, lot);
    w->fieldPut(2, Value(rt::padr(at(c, 2).stringOr(""), 20)));
    const double f = at(c, 3).numberOr(0);
    free.push_back(f);
    w->fieldPut(4, Value::number(std::min(std::floor(f + 1e-9), 99999.0)));
    if (at(c, 4).isDate()) w->fieldPut(5, at(c, 4));
    w->fieldPut(6, Value(rt::padr(at(c, 5).stringOr(""), 15)));
    double pre = 0;
    if (!emptyArray(earlier))
      for (const Value& e : earlier.asArray()->items)
        if (rt::valuesEqual(at(e, 3), lot, true)) {
          pre = at(e, 1).numberOr(0);
          break;
        }
    w->fieldPut(3, Value::number(std::min(std::max(pre, 0.0), 99999.0)));
  }
  w->commit();
  w->goTop();

  const Value check = Value(rt::CodeBlock::fromFunction([needed, free](Args) {
    table::WorkArea* cur = table::workAreas().currentArea();
    if (!cur) return Value(false);
    const double typed = util::callIfExists("GETVAR").numberOr(0);
    const size_t row = cur->recNo();
    if (typed < 0 || row < 1 || row > free.size() || typed > free[row - 1] + 1e-9) return Value(false);
    return Value(sumOfChosen(*cur, cur->recNo(), typed) <= needed + 1e-9);
  }, "{||GETVAR()<=FieldGet(4).and.TMOSSZELL(nMenny)}"));
  const Value window = Value::array({Value(2), Value(10), Value(20), Value(67), Value(), Value(true), Value(3), Value(1)});
  const Value caption = Value::array({Value("Termelési szám választás"), util::callIfExists("WMG", {Value("K")})});
  const bool reachable = canMakeUp(free, needed);

  std::vector<Value> result;
  for (;;) {
    areas.select(table.t.area);
    std::vector<Value> args{table.t.descriptor,
                            window,
                            caption,
                            Value::array({Value(2), Value(3), Value(4), Value(5), Value(6)}),
                            Value(),
                            Value(),
                            Value(),
                            Value(),
                            Value(false),
                            Value(),
                            Value(),
                            Value(),
                            Value(),
                            Value::array({Value(false), Value::array({check, Value("99999")}), Value(false), Value(false), Value(false)})};
    rt::callFunction("KODBROWSE", rt::Args(std::span<Value>(args)));
    areas.select(table.t.area);
    w = areas.area(table.t.area);
    if (!w) break;
    if (!TMOSSZELL(Value::number(needed), Value(true))) {
      // The lots cannot make up the quantity: Esc may leave without a choice.
      if (!reachable && ask("Kilép válaszás nélkül ?") == "I") {
        result.clear();
        break;
      }
      w->goTop();
      continue;
    }
    result.clear();
    for (w->goTop(); !w->eof(); w->skip(1)) {
      const size_t n = w->recNo();
      if (w->fieldGet(3).numberOr(0) > 0 && n >= 1 && n <= candidates.size())
        result.push_back(Value::array({w->fieldGet(3), at(candidates[n - 1], 2), at(candidates[n - 1], 1)}));
    }
    if (!result.empty()) break;
    if (ask("Kilép válaszás nélkül ?") == "I") break;
    w->goTop();
  }
  areas.select(back);
  lots = Value::array(std::move(result));
}

bool TERMSZAMGY(const Value& article, const Value& warehouse, const Value& quantity, Value& choice) {
  // The group look-up moves the article table; the caller finds its table and record as it left them.
  auto& areas = table::workAreas();
  const int back = areas.current();
  table::WorkArea* callers = areas.currentArea();
  const uint32_t record = callers ? callers->recNo() : 0;
  const auto restore = [&] {
    areas.select(back);
    if (table::WorkArea* w = areas.area(back); w && w == callers && w->recNo() != record) w->goTo(record);
  };
  const bool tracked = VOSEKESZLK(article);
  restore();
  if (!tracked) return true;
  if (form::NLASTKEY().numberOr(0) == 3 && !emptyArray(choice)) return true;

  std::vector<Value> candidates;
  const Value beszall = rt::publics::get("beszall");
  if (TableDesc::isDescriptor(beszall)) {
    Value save;
    if (DBSET(beszall, save, Value(3))) {
      table::WorkArea* lots = table::workAreas().currentArea();
      bool& hide = rt::currentTask().settings.deleted;
      const bool wasHidden = hide;
      hide = true;
      const int width = lots->fieldDef(3).len;
      const std::string key = db::RAKSTR(warehouse).stringOr("") + articleKey(article, width) + "1";
      lots->seek(Value(key), true);
      for (; !lots->eof() && lots->fieldGet(2).numberOr(-1) == warehouse.numberOr(-2) && sameArticle(lots->fieldGet(3), article);
           lots->skip(1)) {
        if (lots->deleted()) continue;
        const double free = rt::money::sub(lots->fieldGet(4).numberOr(0), lots->fieldGet(5).numberOr(0));
        if (free <= 0) continue;
        Value date = util::callIfExists("BBIZDAT");
        if (!date.isDate()) date = Value(rt::Date());
        const Value text = util::callIfExists("BSZAZON");
        candidates.push_back(Value::array({lots->fieldGet(1), lots->fieldGet(9), Value::number(free, 3), date,
                                           Value(rt::padr(text.stringOr(""), 15))}));
      }
      hide = wasHidden;
    }
    DBREST(save);
  }
  Value lots = Value::array(std::move(candidates));
  TSZVALASZT(lots, quantity, choice);
  restore();
  choice = lots;
  return !emptyArray(choice);
}

VAB_REGISTER(stock_lots_production_numbers) {
  rt::registerFunction("TERMSZAMGY", [](Args a) {
    Value choice = a[4];
    const bool r = TERMSZAMGY(a[1], a[2], a[3], choice);
    if (a.count() >= 4) a.ref(4) = choice;
    return Value(r);
  }, 3, 4);
  rt::registerFunction("TSZVALASZT", [](Args a) {
    Value lots = a[1];
    TSZVALASZT(lots, a[2], a[3]);
    if (a.count() >= 1) a.ref(1) = lots;
    return Value();
  }, 2, 3);
  rt::registerFunction("TMOSSZELL", [](Args a) { return Value(TMOSSZELL(a[1], a[2])); }, 1, 2);
}

}  // namespace vab::stock::lots
