#include "stock/lots/dispositions/delivery.h"

#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/counters/counters.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "stock/lots/dispositions/choice.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::stock::dispo {

using rt::Args;
using rt::Value;

namespace {

enum class Kind { Sale, SalesReturn, SupplyReturn };

// A value stored into a field of another type as the field holds it: numbers as text right-
// aligned in the field's width, text as its number, dates as their text.
Value asField(table::WorkArea& w, int pos, const Value& v) {
  const table::FieldDef f = w.fieldDef(pos);
  if (f.type == 'C' && !v.isString()) {
    if (v.isNumeric()) return Value(rt::str(v.numberOr(0), f.len, 0));
    if (v.isDate()) return Value(rt::dtoc(v.asDate()));
    return Value(std::string());
  }
  if (f.type == 'N' && v.isString()) return Value::number(rt::parseNumber(rt::alltrim(v.asString())));
  if (f.type == 'N' && !v.isNumeric()) return Value::number(0);
  return v;
}

// The document number as the links hold it: a text as given, a number as eight digits
// right-aligned.
Value documentText(const Value& doc) {
  if (doc.isString()) return doc;
  return Value(rt::str(doc.numberOr(0), 8, 0));
}

std::string number(const Value& v) { return v.isString() ? std::string(rt::alltrim(v.asString())) : std::string(rt::ltrim(rt::str(v.numberOr(0), 12, 0))); }

void post(Kind kind, const Value& xChoice, const Value& xDocument, const Value& lDeliveryNote) {
  if (rt::isEmpty(xChoice)) return;
  auto& areas = table::workAreas();
  const int callerArea = areas.current();
  const int choice = xChoice.isNumeric() ? static_cast<int>(xChoice.numberOr(0)) : areas.areaOf(rt::alltrim(xChoice.stringOr("")));
  std::string alias = xChoice.isString() ? std::string(rt::alltrim(xChoice.asString())) : std::string();
  if (choice > 0 && areas.area(choice)) alias = areas.area(choice)->alias();
  std::vector<std::string> notPosted;

  const Value beszall = util::varValue("beszall");
  const Value kgykszl = util::varValue("kgykszl");
  Value la, ka;
  const bool lotsOpen = TableDesc::isDescriptor(beszall) && DBSELECT(beszall, Value(false), Value(1), Value(), &la);
  const bool linksOpen = kind == Kind::SupplyReturn ||
                         (TableDesc::isDescriptor(kgykszl) && DBSELECT(kgykszl, Value(false), Value(1), Value(), &ka));
  table::WorkArea* rows = choice > 0 ? areas.area(choice) : nullptr;
  if (rows && lotsOpen && linksOpen) {
    table::WorkArea& lots = *areas.area(static_cast<int>(la.numberOr(0)));
    table::WorkArea* links = kind == Kind::SupplyReturn ? nullptr : areas.area(static_cast<int>(ka.numberOr(0)));
    const bool deliveryNote = !rt::isEmpty(lDeliveryNote) && lDeliveryNote.logicalOr(true);
    for (rows->goTop(); !rows->eof(); rows->skip(1)) {
      const double q = rows->fieldGet(4).numberOr(0);
      if (q <= 0) continue;
      const Value item = rows->fieldGet(2), lot = rows->fieldGet(3);
      const std::string what = "Tétel " + number(item) + ", sorszám " + number(lot) + ": ";
      areas.select(static_cast<int>(la.numberOr(0)));
      if (!lots.seek(asField(lots, 1, lot), false)) {
        notPosted.push_back(what + "nincs ilyen beszállítási tétel");
        continue;
      }
      // The lot first, then its link: no link stands without its lot's change.
      if (!DB_IO(la, DBIO_RLOCK)) {
        notPosted.push_back(what + "a tétel nem zárolható");
        continue;
      }
      if (links) {
        areas.select(static_cast<int>(ka.numberOr(0)));
        if (!DB_IO(ka, DBIO_APPEND)) {
          DB_IO(la, DBIO_UNLOCK);
          notPosted.push_back(what + "a felhasználás nem rögzíthető");
          continue;
        }
        links->fieldPut(1, asField(*links, 1, documentText(xDocument)));
        links->fieldPut(2, asField(*links, 2, item));
        links->fieldPut(3, asField(*links, 3, lot));
        links->fieldPut(4, Value::number(kind == Kind::Sale ? q : -q));
        if (deliveryNote && links->fieldCount() > 4) links->fieldPut(5, Value("I"));
        DB_IO(ka, DBIO_COMMIT);
        DB_IO(ka, DBIO_UNLOCK);
      }
      areas.select(static_cast<int>(la.numberOr(0)));
      const int field = kind == Kind::SupplyReturn ? 4 : 5;
      const double now = lots.fieldGet(field).numberOr(0);
      lots.fieldPut(field, Value::number(kind == Kind::SalesReturn || kind == Kind::SupplyReturn ? now - q : now + q));
      DB_IO(la, DBIO_COMMIT);
      DB_IO(la, DBIO_UNLOCK);
    }
  } else if (rows) {
    notPosted.push_back(std::string("A beszállítási tételek (BESZALL") + (kind == Kind::SupplyReturn ? "" : ", KGYKSZL") +
                        ") nem nyithatók meg.");
  }

  // The choice table goes whatever became of its rows: a link copy of this task by its alias,
  // another work table by its file, never a file outside the work directory.
  std::string file;
  if (choice > 0 && areas.area(choice)) {
    file = areas.area(choice)->file().path();
    areas.close(choice);
  }
  areas.select(callerArea);
  if (!alias.empty() && !linkCopyPath(alias).empty()) {
    SZDISPOKDEL(alias);
  } else if (!file.empty()) {
    const std::string upper = rt::upper(file);
    if (upper.size() > 4 && upper.substr(upper.size() - 4) == ".DBF") file.resize(file.size() - 4);
    removeWorkFiles(file);
  }
  if (!notPosted.empty()) {
    std::string text = "A következő diszpozíciók nem kerültek könyvelésre:";
    for (const std::string& n : notPosted) text += "|" + n;
    say(text);
  }
}

}  // namespace

void DISZPOKISZLA(const Value& xChoice, const Value& xDocument, const Value& lDeliveryNote) {
  VAB_PROC("DISZPOKISZLA");
  post(Kind::Sale, xChoice, xDocument, lDeliveryNote);
}

void DISZPOKIVISSZA(const Value& xChoice, const Value& xDocument, const Value& lDeliveryNote) {
  VAB_PROC("DISZPOKIVISSZA");
  post(Kind::SalesReturn, xChoice, xDocument, lDeliveryNote);
}

void DISPBEVISSZA(const Value& xChoice) {
  VAB_PROC("DISPBEVISSZA");
  post(Kind::SupplyReturn, xChoice, Value(), Value());
}

void BSZHFELD() {
  VAB_PROC("BSZHFELD");
  auto& areas = table::workAreas();
  table::WorkArea* item = areas.currentArea();
  const Value aGet = util::varValue("aGet");
  const Value beszall = util::varValue("beszall");
  if (!item || item->eof() || !aGet.isArray() || aGet.asArray()->size() < 4 || !TableDesc::isDescriptor(beszall)) return;
  const Value site = aGet.asArray()->at(1), date = aGet.asArray()->at(4);
  std::vector<Value> fields;
  for (int i = 1; i <= item->fieldCount(); ++i) fields.push_back(item->fieldGet(i));
  auto at = [&](size_t n) { return n <= fields.size() ? fields[n - 1] : Value(); };
  Value save, area;
  if (!DBSET(beszall, save, Value(1), &area)) {
    DBREST(save);
    return;
  }
  const bool numeric = rt::publics::get("lNum_Azon").logicalOr(true);
  const Value lot = UJSORSZ(Value("BESZALL"), Value(1), date, Value(true), Value(true), site, Value(numeric ? "N" : "C"));
  table::WorkArea& lots = *areas.currentArea();
  if (rt::isEmpty(lot) || !DB_IO(area, DBIO_APPEND)) {
    DBREST(save);
    say("A beszállítási tétel nem rögzíthető: " + std::string(rt::alltrim(at(3).stringOr(""))));
    return;
  }
  lots.fieldPut(1, asField(lots, 1, lot));
  lots.fieldPut(2, asField(lots, 2, site));
  lots.fieldPut(3, asField(lots, 3, at(3)));
  lots.fieldPut(4, asField(lots, 4, at(4)));
  lots.fieldPut(6, asField(lots, 6, at(1)));
  lots.fieldPut(7, asField(lots, 7, at(2)));
  lots.fieldPut(9, asField(lots, 9, at(8)));
  // Committed and let go at once: a lot held locked would stop every other station's sale.
  DB_IO(area, DBIO_COMMIT);
  DB_IO(area, DBIO_UNLOCK);
  DBREST(save);
}

VAB_REGISTER(stock_lots_disposition_delivery) {
  rt::registerFunction("DISZPOKISZLA", [](Args a) { DISZPOKISZLA(a[1], a[2], a[3]); return Value(); }, 0, 3);
  rt::registerFunction("DISZPOKIVISSZA", [](Args a) { DISZPOKIVISSZA(a[1], a[2], a[3]); return Value(); }, 0, 3);
  rt::registerFunction("DISPBEVISSZA", [](Args a) { DISPBEVISSZA(a[1]); return Value(); }, 0, 2);
  rt::registerFunction("BSZHFELD", [](Args) { BSZHFELD(); return Value(); }, 0, 0);
}

}  // namespace vab::stock::dispo
