#include "master/prices/grid_rounding.h"

#include <cmath>

#include "db/access/access.h"
#include "platform/gui/fiber.h"
#include "platform/gui/window.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "util/byname.h"

namespace vab::prices {

using rt::Value;
using util::callIfExists;

namespace {

// Field values as the deletion compares them: texts whole (trailing blanks aside), so the rows
// of "A-1" never take those of "A-10" with them.
bool sameValue(const Value& stored, const Value& wanted) {
  if (stored.isString() && wanted.isString()) return rt::rtrim(stored.asString()) == rt::rtrim(wanted.asString());
  if (stored.isNumeric() || wanted.isNumeric()) return stored.isNumeric() && wanted.isNumeric() && stored.asNumber() == wanted.asNumber();
  if (stored.isDate() || wanted.isDate()) return stored.isDate() && wanted.isDate() && stored.asDate() == wanted.asDate();
  return false;
}

// The article table's record of `code`, the table's record kept: field `pos` (or the field
// `name`), 0 when none.
double articleField(const Value& code, int pos, const char* name = nullptr) {
  const Value agtor = util::varValue("agtor");
  if (!TableDesc::isDescriptor(agtor) || (pos <= 0 && !name)) return 0;
  auto& areas = table::workAreas();
  const int back = areas.current();
  Value a;
  double v = 0;
  if (DBSELECT(agtor, Value(false), Value(), Value(), &a)) {
    table::WorkArea& art = *areas.area(static_cast<int>(a.numberOr(0)));
    if (name) pos = art.fieldPos(name);
    const uint32_t rec = art.recNo();
    const int order = art.order();
    art.setOrder(1);
    Value key = code;
    if (code.isString() && art.fieldCount() >= 1 && art.structure().front().type == 'C')
      key = Value(rt::padr(code.asString(), static_cast<size_t>(art.structure().front().len)));
    if (pos > 0 && pos <= art.fieldCount() && art.seek(key, false)) v = art.fieldGet(pos).numberOr(0);
    art.setOrder(order);
    art.goTo(rec);
  }
  areas.select(back);
  return v;
}

}  // namespace

void PARTARDEL(const Value& first, const Value& fourth) {
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w || w->fieldCount() < 4) return;
  const Value partar = util::varValue("PartAr");
  const bool priceTable = TableDesc::isDescriptor(partar) && rt::upper(w->alias()) == rt::upper(TableDesc(partar).alias());
  const uint32_t rec = w->recNo();
  const int order = w->order();
  w->setOrder(1);
  callIfExists("MOZIZ", {Value("E"), Value("Árlisták törlése"), Value(), Value(), Value(static_cast<long long>(w->lastRec()))});
  double count = 0;
  for (w->goTop(); !w->eof(); w->skip()) {
    callIfExists("MOZIZ", {Value::number(++count)});
    if (w->deleted() || !sameValue(w->fieldGet(1), first) || !sameValue(w->fieldGet(4), fourth)) continue;
    // The grid's own work table is held whole by the grid; the shared price table row by row.
    if (priceTable && !DB_IO(partar, DBIO_RLOCK)) continue;
    w->deleteRecord();
    if (priceTable) {
      DB_IO(partar, DBIO_COMMIT);
      DB_IO(partar, DBIO_UNLOCK);
    }
  }
  callIfExists("MOZIZ", {Value("U")});
  w->setOrder(order);
  w->goTo(rec);
}

std::string KEREKNEV(int mode) {
  switch (mode) {
    case 4: return "Egy tízezred";
    case 3: return "Egy ezred";
    case 2: return "Egy század";
    case 1: return "Egy tized";
    case 0: return "Egész számra";
    case -1: return "Tizes értékre";
    case -2: return "Százas értékre";
    case -3: return "Ezres értékre";
    case -4: return "Tízezres értékre";
    default: return "";
  }
}

void KEREK_SET(int& mode, int direction, const std::string& title) {
  mode += direction == 1 ? 1 : -1;
  Value win;
  if (gui::threadNumber() == 1) win = callIfExists("GETLASTWIN1");
  else if (auto th = gui::currentThread()) win = th->getMember("oLastWin");
  if (auto w = win.isObject() ? std::dynamic_pointer_cast<gui::Window>(win.asObject()) : nullptr) w->setTitle(title + KEREKNEV(mode));
}

bool ARHKSZAM(int column, int purchasePos, int mode) {
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w || w->eof() || w->fieldCount() < 3 || purchasePos <= 0) return true;
  const double e = w->fieldGet(column == 1 ? 2 : 3).numberOr(0);
  if (std::fabs(e) <= 0.001) return true;
  const Value code = w->fieldGet(1);
  const double p = articleField(code, purchasePos);
  // Without a purchase price there is no margin: 0, as the margin column shows it.
  auto margin = [p](double price) { return p == 0 ? 0.0 : price / p * 100 - 100; };
  if (e > 0.001) {
    if (column == 1) {
      w->fieldPut(3, Value::number(margin(w->fieldGet(2).numberOr(0)), 2));
    } else if (w->fieldGet(2).numberOr(0) > 0) {
      w->fieldPut(2, Value::number(rt::roundHalfAway(rt::money::percentOf(p, rt::money::add(100, w->fieldGet(3).numberOr(0))), mode), 2));
    }
  } else if (column == 1) {
    double list = articleField(code, 0, "AAR4");
    if (list == 0) list = articleField(code, 0, "AAR1");
    if (list > 0) w->fieldPut(3, Value::number(margin(list + e), 2));
  }
  return true;
}

VAB_REGISTER(prices_grid_rounding) {
  rt::registerFunction("PARTARDEL", [](rt::Args a) {
    PARTARDEL(a[1], a[2]);
    return Value();
  }, 0, 2);
  rt::registerFunction("KEREKNEV", [](rt::Args a) { return Value(KEREKNEV(static_cast<int>(a[1].numberOr(0)))); }, 0, 1, true);
  rt::registerFunction("KEREK_SET", [](rt::Args a) {
    int mode = static_cast<int>(a[1].numberOr(0));
    KEREK_SET(mode, static_cast<int>(a[2].numberOr(0)), a[3].stringOr(""));
    if (a.count() >= 1) a.ref(1) = Value(mode);
    return Value();
  }, 1, 3);
  rt::registerFunction("ARHKSZAM", [](rt::Args a) {
    return Value(ARHKSZAM(static_cast<int>(a[1].numberOr(0)), static_cast<int>(a[2].numberOr(0)), static_cast<int>(a[3].numberOr(1))));
  }, 1, 3);
}

}  // namespace vab::prices
