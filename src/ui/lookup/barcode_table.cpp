#include "ui/lookup/barcode_table.h"

#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "ui/entry/field_access.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "util/fieldput.h"
#include "util/workarea_save.h"

namespace vab::lookup {

using rt::Value;
using util::callIfExists;
using namespace common;

namespace {

bool haveTable() { return var("lVanEan").logicalOr(false); }

bool sameValue(const Value& a, const Value& b) { return rt::valuesEqual(a, b, true); }

// Order of two codes of one type: below 0, 0 or above 0.
int compareCodes(const Value& a, const Value& b) {
  if (a.isString() && b.isString()) return a.asString().compare(b.asString());
  const double x = a.numberOr(0), y = b.numberOr(0);
  return x < y ? -1 : x > y ? 1 : 0;
}

// Writes the article's barcode field and tells the user when the write was refused.
void putBarcode(int field, const Value& barcode) {
  if (!FIELDPUT_R(field, barcode))
    say("Az áru vonalkódját nem sikerült átírni (a rekordot más használja).");
}

// The records holding the barcode, other than `except`: {barcode, article name, record as text}.
std::vector<Value> duplicates(table::WorkArea& ean, const Value& barcode, uint32_t except) {
  std::vector<Value> rows;
  const uint32_t rec = ean.recNo();
  const int order = ean.order();
  ean.setOrder(2);
  if (ean.seek(barcode, false))
    for (; !ean.eof() && sameValue(ean.fieldGet(2), barcode); ean.skip()) {
      if (ean.recNo() == except) continue;
      const Value name = TableDesc::isDescriptor(var("agtor")) ? KODKIF(var("agtor"), ean.fieldGet(1), Value(2), Value(false)) : Value("");
      rows.push_back(Value::array({ean.fieldGet(2), name, Value(rt::str(ean.recNo(), 6))}));
    }
  ean.setOrder(order);
  ean.goTo(rec);
  return rows;
}

}  // namespace

void EANIR(const Value& aGet) {
  VAB_PROC("EANIR");
  table::WorkArea* art = current();
  if (!art || !haveTable() || !aGet.isArray()) return;
  const int pos = art->fieldPos("AVONALKOD");
  if (pos == 0 || static_cast<size_t>(pos) > aGet.asArray()->size() || rt::isEmpty(aGet.asArray()->at(pos))) return;
  auto& areas = table::workAreas();
  const int prev = areas.current();
  const Value ean = var("ean");
  if (!DBSELECT(ean, Value(false), Value(1))) {
    areas.select(prev);
    return;
  }
  table::WorkArea* e = current();
  const bool found = e->seek(aGet.asArray()->at(1), false);
  if (found ? DB_IO(ean, DBIO_RLOCK) : DB_IO(ean, DBIO_APPEND)) {
    if (!found) e->fieldPut(1, aGet.asArray()->at(1));
    e->fieldPut(2, aGet.asArray()->at(pos));
    if (e->fieldGet(1).isNumeric() || !found) e->fieldPut(3, Value(1));
  }
  areas.select(prev);
  DB_IO(ean, DBIO_COMMIT);
  DB_IO(ean, DBIO_UNLOCK);
}

void EANDISP(const Value& article) {
  VAB_PROC("EANDISP");
  if (!haveTable()) return;
  const Value columns = Value::array({Value(1), Value(2), Value(3)});
  const Value field = entry::XGETACTIVE();
  Value window = Value::array({Value(2), Value(10), Value(22), Value(67), Value(), Value(true), Value(3), Value(1)});
  table::WorkArea* cur = current();
  std::string title;
  bool onArticle = false;
  if (cur && rt::upper(cur->alias()).starts_with("AGTOR") && sameValue(cur->fieldGet(1), article)) {
    title = std::string(rt::alltrim(cur->fieldGet(2).stringOr("")));
    onArticle = true;
  }
  Value savedList;
  const bool keepList = field.isObject();
  if (keepList) {
    savedList = form::AGETLIST();
    form::SETAGETLIST(Value::array());
  }
  const Value ean = var("ean");
  Value save;
  Value candidate = Value(0);
  if (DBSET(ean, save, Value(1))) {
    table::WorkArea* e = current();
    if (e->seek(article, false)) {
      const Value keys = callIfExists("SAVSETK");
      const uint32_t first = e->recNo();
      auto before = [article] {
        table::WorkArea* w = current();
        return w->bof() || compareCodes(w->fieldGet(1), article) < 0;
      };
      auto after = [article] {
        table::WorkArea* w = current();
        return w->eof() || compareCodes(w->fieldGet(1), article) > 0;
      };
      auto changed = std::make_shared<bool>(false);
      auto edit = [changed](int mode) {
        return block([changed, mode] {
          const bool r = EANKARB(fieldOfRow(1), mode);
          *changed = *changed || r;
          return Value(r);
        }, "{||EANKARB(FieldGet(1)," + std::to_string(mode) + ")}");
      };
      setKey(F3, edit(1));
      setKey(-5, block([] { return callIfExists("VKODNYOM", {fieldOfRow(1)}); }, "{||VKODNYOM(FieldGet(1))}"));
      setKey(F9, edit(3));
      int count = 0;
      for (; !after(); e->skip()) ++count;
      e->goTo(first);
      window.asArray()->at(3) = Value(2 + count + 10);
      callIfExists("KODBROWSE", {ean, window, Value::array({Value(title), Value(WMG("K") + ",Enter:Módosít,F3:Új kód,F9:Töröl,F6:Címke")}),
                                 columns, Value(), Value(), Value(), Value(), Value(false),
                                 block([before] { return Value(before()); }, "{||Bof() .OR. FieldGet(1)<nCikk}"),
                                 block([after] { return Value(after()); }, "{||Eof() .OR. FieldGet(1)>nCikk}"), edit(2), Value(),
                                 Value::array(std::vector<Value>(3, Value(false))), Value(), Value(), Value(false)});
      callIfExists("RESTSETK", {keys});
      if (*changed) {
        // The last live barcode of quantity 1 stands for the article.
        e = current();
        e->goTo(first);
        if (e->deleted() || !sameValue(e->fieldGet(1), article)) e->seek(article, false);
        for (; !after(); e->skip())
          if (!e->deleted() && e->fieldGet(3).numberOr(0) == 1) candidate = e->fieldGet(2);
      }
    } else {
      EANKARB(article, 1, &candidate, false);
    }
  }
  if (keepList) form::SETAGETLIST(savedList);
  if (save.isArray()) DBREST(save);
  if (onArticle && !rt::isEmpty(candidate)) {
    table::WorkArea* art = current();
    const int pos = art ? art->fieldPos("AVONALKOD") : 0;
    if (pos > 0) {
      const std::string digits(rt::alltrim(rt::str(candidate.numberOr(0), 20, 0)));
      if (static_cast<int>(digits.size()) <= art->file().fields()[static_cast<size_t>(pos - 1)].len) {
        putBarcode(pos, candidate);
        const Value list = form::AGETLIST();
        if (list.isArray())
          for (const Value& g : list.asArray()->items) {
            if (!form::TDGETOBJ(g)) continue;
            const Value sub = form::objMember(g, "subscript");
            if (sub.isArray() && !sub.asArray()->items.empty() && sub.asArray()->at(1).numberOr(0) == pos) {
              entry::GETSET(sub.asArray()->at(1), candidate);
              break;
            }
          }
      }
    }
  }
}

bool EANKARB(const Value& article, int nJel, Value* saved, bool fromList) {
  VAB_PROC("EANKARB");
  const Value ean = var("ean");
  table::WorkArea* e = current();
  if (!e) return false;
  const Value fields = Value::array(
      {Value::array({Value(1), block([] { return Value(false); }, "{||.F.}")}),
       Value::array({Value(2), Value(), block([] { return Value(!rt::isEmpty(entry::GETVAR())); }, "{||!Empty(GETVAR())}")}),
       Value::array({Value(3), Value(), block([] { return Value(entry::GETVAR().numberOr(0) > 0); }, "{||GETVAR()>0}")})});
  rt::PrivateScope scope;
  scope.declare("aGet", Value::array(std::vector<Value>(3)));
  callIfExists("AGETGEN", {ean, fields, Value(nJel)});
  bool result = false;
  bool locked = false, appended = false, written = false;
  if (nJel == 1) {
    Value aGet = var("aGet");
    aGet.asArray()->at(1) = article;
    aGet.asArray()->at(3) = Value(1);
  } else {
    locked = result = DB_IO(ean, DBIO_RLOCK);
  }
  const uint32_t editing = nJel == 1 ? 0 : e->recNo();
  const Value karb = var("KarbAkcio");
  const std::string action = karb.isArray() && karb.asArray()->size() >= static_cast<size_t>(nJel) ? karb.asArray()->at(nJel).stringOr("") : "";
  const Value answer = callIfExists("AGETINP", {ean, Value::array({Value(10), Value(17), Value(16), Value(60), Value(), Value(true), Value(3), Value(1)}),
                                                Value::array({Value("Vonalkód " + action), Value(WMG("KJ"))}), fields, Value(nJel), Value(),
                                                Value(true)});
  if (nJel != 3 && answer.numberOr(0) == 3) {
    const Value aGet = var("aGet");
    const Value barcode = aGet.asArray()->at(2);
    const std::vector<Value> seen = duplicates(*e, barcode, editing);
    bool save = true;
    if (!seen.empty()) {
      const Value oldF9 = setKey(F9, blockArgs([](rt::Args a) {
        EANTORL(a[1], a[2]);
        return Value();
      }, "{|aSor,oBr|EANTORL(aSor,oBr)}"));
      callIfExists("BVALASZT", {Value::array({Value(4), Value(10), Value(17), Value(67), Value(), Value(true), Value(3), Value(1)}),
                                Value::array({Value("Ismétlődő vonalkód !"), Value(WMG("K") + ",F9:Töröl")}), Value::array(seen),
                                Value::array({Value("Vonalkód"), Value("Áru neve"), Value("Adatsor")}), Value(true)});
      setKey(F9, oldF9);
      save = callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A most megadott vonalkódot rögzíteni kívánja ?"), Value(), Value("IN")})
                 .stringOr("") == "I";
    }
    if (save) {
      // Another station may have stored the barcode since the list was shown: looked at again
      // under the file lock, just before the write.
      // The callbacks of the list and the question may have moved the current work area.
      table::workAreas().select(e->number());
      if (DB_IO(ean, DBIO_FLOCK)) {
        std::vector<Value> now = duplicates(*e, barcode, editing);
        std::erase_if(now, [&](const Value& row) {
          const Value& deleted = row.asArray()->at(3);
          for (const Value& s : seen)
            if (s.asArray()->at(3).stringOr("") == deleted.stringOr("")) return true;
          return false;
        });
        const bool raced = !now.empty();
        if (raced) save = false;
        if (save && nJel == 1) appended = result = DB_IO(ean, DBIO_APPEND);
        if (save && (locked || appended)) {
          callIfExists("AGETFELD", {fields, Value(nJel)});
          DB_IO(ean, DBIO_COMMIT);
          written = true;
          if (saved) *saved = barcode;
        }
        DB_IO(ean, DBIO_UNLOCK);
        locked = appended = false;
        if (raced) say("A vonalkódot közben más is rögzítette; az adatsor nem került mentésre.");
      } else {
        save = false;
      }
    }
  } else if (nJel == 3) {
    if (util::callIfExists("MMG", {Value(1)}).logicalOr(false) && locked) {
      e->deleteRecord();
      DB_IO(ean, DBIO_COMMIT);
    }
  }
  if (locked || appended) DB_IO(ean, DBIO_UNLOCK);
  if (!written) callIfExists("AGETMEGJR");
  if (fromList) {
    const Value browse = callIfExists("GETKBROWS");
    if (nJel == 1) {
      const Value data = form::objMember(browse, "cargo");
      if (written && data.isArray() && !rt::isEmpty(form::objMember(browse, "cWorkFile"))) {
        callIfExists("WBADD", {data});
        form::callObj(browse, "goBottom");
        form::callObj(browse, "forceStable");
      }
    } else {
      form::callObj(browse, "RefreshCurrent");
    }
  }
  callIfExists("ABLAKZAR");
  return result;
}

void EANTORL(const Value& row, const Value& browse) {
  VAB_PROC("EANTORL");
  table::WorkArea* e = current();
  if (!e || !row.isArray() || row.asArray()->size() < 3) return;
  const Value ean = var("ean");
  const uint32_t back = e->recNo();
  e->goTo(static_cast<uint32_t>(rt::val(row.asArray()->at(3).stringOr("")).value));
  const Value other = e->fieldGet(1);
  const Value barcode = e->fieldGet(2);
  bool removed = false;
  if (DB_IO(ean, DBIO_RLOCK)) {
    e->deleteRecord();
    DB_IO(ean, DBIO_COMMIT);
    DB_IO(ean, DBIO_UNLOCK);
    removed = true;
  }
  row.asArray()->at(1) = Value(0);
  form::callObj(browse, "RefreshCurrent");
  e->goTo(back);
  if (!removed) return;
  // The other article loses its own barcode only when that is the barcode deleted.
  Value save;
  if (DBSET(var("agtor"), save, Value(1))) {
    table::WorkArea* art = current();
    const int pos = art->fieldPos("AVONALKOD");
    if (art->seek(other, false) && pos > 0 && sameValue(art->fieldGet(pos), barcode)) putBarcode(pos, Value(0));
  }
  if (save.isArray()) DBREST(save);
}

VAB_REGISTER(lookup_barcode_table) {
  using rt::Args;
  rt::registerFunction("EANIR", [](Args a) { EANIR(a[1]); return Value(); }, 0, 1);
  rt::registerFunction("EANDISP", [](Args a) { EANDISP(a[1]); return Value(); }, 0, 1);
  rt::registerFunction("EANKARB", [](Args a) {
    Value saved;
    const bool r = EANKARB(a[1], static_cast<int>(a[2].numberOr(0)), &saved, a.count() < 3);
    if (a.count() >= 3) a.ref(3) = saved;
    return Value(r);
  }, 0, 3);
  rt::registerFunction("EANTORL", [](Args a) { EANTORL(a[1], a[2]); return Value(); }, 0, 2);
}

}  // namespace vab::lookup
