#include "stock/forms/stock_record_form.h"

#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/keys/keys.h"
#include "platform/rt/call.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "stock/forms/stock_common.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::stock {

using rt::Args;
using rt::Value;

namespace {

using rt::call;

Value spec(int field, Value when = {}, Value valid = {}, Value picture = {}, Value expl = {}) {
  return Value::array({Value(field), std::move(when), std::move(valid), std::move(picture), std::move(expl)});
}

// The value typed into the entry being checked.
Value typed() { return util::callIfExists("GETVAR"); }

// Element n of the form's PRIVATE aGet (NIL when there is none).
Value aGetAt(size_t n) {
  const Value get = util::varValue("aGet");
  return get.isArray() && get.asArray()->size() >= n ? get.asArray()->at(n) : Value();
}

// The form's rows: warehouse and article (fixed when the caller says so), the opening figures,
// the turnover shown but never editable.
Value formFields(int mode, const Value& lNyito) {
  const bool fixed = !rt::isEmpty(lNyito);
  const Value open = block([fixed] { return Value(!fixed); }, fixed ? "{||.F.}" : "{||.T.}");
  const Value never = block([] { return Value(false); }, "{||.F.}");
  const Value tphely = rt::publics::get("tphely"), agtor = rt::publics::get("agtor");
  // The site picker goes by name when the site table has its second index.
  const int siteOrder = tphely.isArray() && tphely.asArray()->size() > 4 ? 2 : 1;
  const Value site = block(
      [tphely, siteOrder] {
        return Value(util::logicalIfExists("KODELLEDIT", {tphely, Value(true), Value(false), Value(true), Value(siteOrder)}, true) &&
                     JORAK(typed()));
      },
      "{||KODELLEDIT(tphely,.T.,.F.,.T.,nOrd).and.JORAK(GETVAR())}");
  const Value article = block(
      [agtor, mode] {
        const Value order = util::callIfExists("AGLSTSOR");
        const Value columns = Value::array({Value(1), Value(2), Value(3), Value(4)});
        if (!util::logicalIfExists("KODELLEDIT", {agtor, Value(false), Value(false), Value(true), order, columns}, true)) return Value(false);
        return Value(mode != 1 || NINCSMEG(aGetAt(1), typed()));
      },
      "{||KODELLEDIT(agtor,.F.,.F.,.T.,AGLSTSOR(),{1,2,3,4}).and.(nJel#1.or.NINCSMEG(aGet[1],GETVAR()))}");
  const Value notLater = block(
      [] {
        const Value d = typed();
        return Value(!d.isDate() || d.asDate().empty() || d.asDate() <= rt::clock::today());
      },
      "{||GETVAR()<=Date()}");
  std::vector<Value> rows;
  rows.push_back(spec(1, open, site, Value(), Value::array({tphely, Value(2)})));
  rows.push_back(spec(2, open, article, Value(), Value::array({agtor, Value(2)})));
  rows.push_back(spec(3, Value(), Value(), Value(true)));
  rows.push_back(spec(4, Value(), Value(), Value(true)));
  rows.push_back(spec(5, Value(), notLater));
  for (int f = 6; f <= 9; ++f) rows.push_back(spec(f, never, Value(), Value(true)));
  return Value::array(std::move(rows));
}

bool sameArticle(const Value& a, const Value& b) {
  if (a.isString() || b.isString()) return rt::rtrim(a.stringOr("")) == rt::rtrim(b.stringOr(""));
  return a.numberOr(0) == b.numberOr(0);
}

// Whether the caller asks for a record of the storage warehouse where the table stands.
bool onStorageRecord(table::WorkArea* wa, const Value& nRsz) {
  const double store = storageWarehouse();
  if (store == 0 || wa->eof() || wa->fieldCount() < 10) return false;
  return wa->fieldGet(1).numberOr(0) == store && nRsz.numberOr(0) == store;
}

}  // namespace

std::string RA_WMG(const Value& code) {
  static const struct {
    const char* code;
    Tri text;
  } texts[] = {{"1", {"Készlet adat ", "Lagerbestand ", "Stocks "}},
               {"2", {"Raktárszám :", "Lagernummer:", "Store nr."}},
               {"3", {"Nincs ilyen készletadat", "Es gibt keine solcher Bestand", "No such stocks exist"}},
               {"4", {"Cikkszám   :", "Artikelnummer:", "Article code:"}},
               {"5", {"Készlet leválogatás", "Bestandselektion", "Stocks selection"}}};
  const std::string c = code.stringOr("");
  for (const auto& t : texts)
    if (c == t.code) return byLanguage(t.text);
  return {};
}

bool JORAK(const Value& warehouse) {
  const double store = storageWarehouse();
  if (store == 0 || warehouse.numberOr(0) != store) return true;
  call("RMESSAGEBOX", {Value(), Value(), Value("Bértárolás raktára nem adható meg !")});
  return false;
}

bool NINCSMEG(const Value& warehouse, const Value& article) {
  Value save;
  bool result = false;
  if (DBSET(rt::publics::get("raktar"), save, Value(1))) {
    table::WorkArea* wa = table::workAreas().currentArea();
    if (wa && wa->seek(db::RAKKULCS(warehouse, article), false)) {
      const Value box = Value::array({Value(21), Value(10), Value(23), Value(67), rt::publics::get("MSGSZIN"), Value(true), Value(5), Value(3)});
      call("RMESSAGEBOX", {box, Value(),
                           Value(byLanguage({"Van már ilyen áru ezen a telepen, nem vihető fel újra !",
                                             "Ware existiert schon im Lager, kann nicht erneut aufgenommen werden !",
                                             "Article already exists at this depot, can not be entered again !"}))});
    } else {
      result = wa != nullptr;
    }
  }
  DBREST(save);
  return result;
}

bool RAKT_KARB(const Value& nRsz, const Value& nSzam, const Value& nJel, const Value& nPart, const Value& lNyito) {
  VAB_PROC("RAKT_KARB");
  const int mode = static_cast<int>(nJel.numberOr(4));
  Value fields = formFields(mode, lNyito);
  rt::PrivateScope scope;
  scope.declare("aGet", Value::array(std::vector<Value>(10)));
  if (ARCHIVNEM(mode)) return false;
  const Value raktar = rt::publics::get("raktar");
  Value save;
  if (!DBSET(raktar, save, Value(1))) {
    DBREST(save);
    return false;
  }
  table::WorkArea* wa = table::workAreas().currentArea();
  bool locked = false;
  if (mode >= 2) {
    bool found;
    if (onStorageRecord(wa, nRsz)) {
      found = mode == 4 || (nPart.isNumeric() && wa->fieldGet(10).numberOr(0) == nPart.asNumber() && sameArticle(wa->fieldGet(2), nSzam));
    } else {
      found = wa->seek(db::RAKKULCS(nRsz, nSzam), false) ||
              (!wa->eof() && wa->fieldGet(1).numberOr(0) == nRsz.numberOr(0) && sameArticle(wa->fieldGet(2), nSzam));
    }
    if (!found || wa->deleted()) {
      call("RMESSAGEBOX", {Value(), Value(call("WMG", {Value("H")}).stringOr("")), Value(RA_WMG(Value("3")))});
      DBREST(save);
      return false;
    }
    if (mode <= 3) {
      if (!DB_IO(raktar, DBIO_RLOCK)) {
        DBREST(save);
        return false;
      }
      locked = true;
    }
  }
  // The partner row: only shown, for a record of the storage warehouse.
  const double store = storageWarehouse();
  if (mode > 2 && store != 0 && wa->fieldCount() >= 10 && !wa->eof() && wa->fieldGet(1).numberOr(0) == store)
    fields.asArray()->items.push_back(spec(10, Value(), Value(), Value(), Value::array({rt::publics::get("partner"), Value(2)})));
  call("AGETGEN", {raktar, fields, Value(mode), Value(1)});
  const uint32_t here = wa->recNo();
  const std::string title = RA_WMG(Value("1")) + call("LMG", {Value(mode), Value(true)}).stringOr("");
  const Value win = Value::array({Value(5), Value(3), Value(13), Value(74), Value(), Value(true), Value(3), Value(1)});
  const int key = static_cast<int>(call("AGETINP", {raktar, win, Value(title), fields, Value(mode), Value(), Value(true)}).numberOr(27));
  wa = table::workAreas().currentArea();
  // A view stepped to other records: the caller's browse stays on the last one shown.
  if (wa && wa->recNo() != here && save.isArray() && save.asArray()->size() >= 4) save.asArray()->at(4) = Value(wa->recNo());
  bool result = false, written = false;
  if ((mode == 1 || mode == 2) && key == 3) {
    if (mode == 1) {
      // Another workstation may have made the record while the form was open: never a second one.
      if (NINCSMEG(aGetAt(1), aGetAt(2))) locked = DB_IO(raktar, DBIO_APPEND);
    }
    if (locked) {
      call("AGETFELD", {fields, Value(mode)});
      DB_IO(raktar, DBIO_COMMIT);
      result = written = true;
    }
  } else if (mode == 3 && locked) {
    if (call("MMG", {Value(1)}).logicalOr(false)) {
      table::workAreas().currentArea()->deleteRecord();
      DB_IO(raktar, DBIO_COMMIT);
      result = true;
    }
  }
  if (!written) call("AGETMEGJR");
  call("ABLAKZAR");
  if (locked) DB_IO(raktar, DBIO_UNLOCK);
  DBREST(save);
  return result;
}

void RAKT_FELV() {
  while (RAKT_KARB(Value(0), Value(0), Value(1))) {
  }
}

VAB_REGISTER(stock_record_form) {
  rt::registerFunction("RA_WMG", [](Args a) { return Value(RA_WMG(a[1])); }, 0, 1);
  rt::registerFunction("JORAK", [](Args a) { return Value(JORAK(a[1])); }, 0, 1);
  rt::registerFunction("NINCSMEG", [](Args a) { return Value(NINCSMEG(a[1], a[2])); }, 0, 2);
  rt::registerFunction("RAKT_KARB", [](Args a) { return Value(RAKT_KARB(a[1], a[2], a[3], a[4], a[5])); }, 0, 5);
  rt::registerEntryPoint("RAKT_FELV", [](Args) { RAKT_FELV(); return Value(); }, 0, 0);
}

}  // namespace vab::stock
