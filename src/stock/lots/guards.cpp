#include "stock/lots/guards.h"

#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/keys/keys.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "stock/lots/price_rows.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::stock::lots {

using rt::Args;
using rt::Value;

namespace {

constexpr int kLotOrderSource = 2;
constexpr int kLinkOrderItem = 1;

using rt::at;

// The document number as the links hold it: a text as it stands, a number right-aligned in 8
// and padded to the field as document numbers of 10 digits are.
std::string linkDocument(const Value& doc, int width) {
  if (!doc.isNumeric()) return doc.stringOr("");
  std::string text = rt::str(doc.asNumber(), 8, 0);
  if (util::callIfExists("SZLA_PIC").stringOr("").size() >= 10 && static_cast<int>(text.size()) < width)
    text = rt::padr(text, static_cast<size_t>(width));
  return text;
}

}  // namespace

bool BSZSTORNOOK(const Value& credit) {
  VAB_PROC("BSZSTORNOOK");
  Value supply = at(util::varValue("aGet"), 2);
  if (!rt::isEmpty(credit)) return true;
  Value save;
  bool result = true;
  // A lot table that does not open has said so; the supply then stays, unchecked is not allowed.
  if (!DBSET(rt::publics::get("beszall"), save, Value(kLotOrderSource))) {
    DBREST(save);
    return false;
  }
  {
    table::WorkArea* lots = table::workAreas().currentArea();
    const int p = lots->fieldPos("BSZBSZLA");
    const bool textSource = p > 0 && lots->fieldDef(p).type == 'C';
    if (textSource && supply.isNumeric()) supply = Value(rt::str(supply.asNumber(), lots->fieldDef(p).len, 0));
    if (!textSource && supply.isString()) supply = Value::number(rt::val(rt::alltrim(supply.asString())).value);
    const auto same = [&] {
      const Value s = lots->fieldGet(p);
      if (textSource) return rt::alltrim(s.stringOr("")) == rt::alltrim(supply.stringOr(""));
      return s.numberOr(0) == supply.numberOr(0);
    };
    // Every lot of the supply, whichever of its items came first: the source key without its
    // item part is the supply's number.
    const std::string key = db::BSZT(supply, Value(0)).stringOr("");
    const std::string prefix(rt::utf8Left(key, rt::utf8Length(key) >= 3 ? rt::utf8Length(key) - 3 : 0));
    if (p > 0 && !prefix.empty() && lots->seek(Value(prefix), false)) {
      for (; !lots->eof() && same(); lots->skip(1)) {
        if (lots->deleted()) continue;
        if (lots->fieldGet(4).numberOr(0) > 0 && lots->fieldGet(5).numberOr(0) > 0) result = false;
      }
    }
  }
  DBREST(save);
  if (!result)
    rt::callFunction("RMESSAGEBOX", {Value(), Value(), Value("Már történt felhasználás a szállítmányból,|nem törölhető !")});
  return result;
}

void KSZHFELD(const Value& warehouse, const Value& quantity) {
  VAB_PROC("KSZHFELD");
  auto& areas = table::workAreas();
  const int rowArea = areas.current();
  table::WorkArea* row = areas.currentArea();
  if (!row || row->eof() || row->fieldCount() < 8) return;
  const Value item = row->fieldGet(2), article = row->fieldGet(3);
  const bool deliveryNote = rt::upper(row->alias()).starts_with("SZALLTET");
  const double need = quantity.numberOr(0);
  const Value links = rt::publics::get("kgykszl"), beszall = rt::publics::get("beszall");
  Value save;
  if (!DBSET(links, save, Value(kLinkOrderItem))) {
    DBREST(save);
    return;
  }
  const int linkArea = areas.current();
  if (need > 0) {
    if (!rt::functionExists("SZABADARU")) {
      util::callOrSay("SZABADARU", {}, util::pick3("A tételek szabad mennyisége (SZABADARU)", "Die freie Menge der Posten (SZABADARU)", "The free quantity of the lots (SZABADARU)"));
      areas.select(linkArea);
      DBREST(save);
      return;
    }
    std::vector<Value> args{warehouse, article, Value::number(need, 3), Value::array({}), Value(true)};
    rt::callFunction("SZABADARU", Args(std::span<Value>(args)));
    const Value list = args[3];
    double remaining = need, value = 0;
    bool stopped = false;
    Value lotSave;
    if (list.isArray() && DBSET(beszall, lotSave)) {
      table::WorkArea* lots = areas.currentArea();
      const int lotArea = lots->number();
      for (const Value& entry : list.asArray()->items) {
        if (rt::money::compare(remaining, 0) <= 0) break;
        const Value lotNumber = at(entry, 1);
        lots->goTo(static_cast<uint32_t>(at(entry, 2).numberOr(0)));
        if (lots->eof() || lots->deleted() || lots->fieldGet(1).numberOr(-1) != lotNumber.numberOr(0)) continue;
        // The lot first, its free quantity read again under the lock: another station may have
        // drawn on it since the free quantities were counted.
        if (!DB_IO(beszall, DBIO_RLOCK)) {
          stopped = true;
          break;
        }
        const double free = rt::money::sub(lots->fieldGet(4).numberOr(0), lots->fieldGet(5).numberOr(0));
        const double take = std::min(remaining, free);
        if (take <= 0) {
          DB_IO(beszall, DBIO_UNLOCK);
          continue;
        }
        lots->fieldPut(5, Value::number(rt::money::add(lots->fieldGet(5).numberOr(0), take), 3));
        value = rt::money::add(value, rt::money::times(take, lots->fieldGet(8).numberOr(0)));
        DB_IO(beszall, DBIO_COMMIT);
        DB_IO(beszall, DBIO_UNLOCK);
        remaining = rt::money::sub(remaining, take);
        areas.select(linkArea);
        table::WorkArea* l = areas.currentArea();
        if (!DB_IO(links, DBIO_APPEND)) {
          stopped = true;
          areas.select(lotArea);
          break;
        }
        l->fieldPut(1, Value(linkDocument(at(util::varValue("aGet"), 1), l->fieldDef(1).len)));
        l->fieldPut(2, item);
        l->fieldPut(3, lotNumber);
        l->fieldPut(4, Value::number(take, 3));
        if (l->fieldCount() > 4 && deliveryNote) l->fieldPut(5, Value("I"));
        DB_IO(links, DBIO_COMMIT);
        DB_IO(links, DBIO_UNLOCK);
        areas.select(lotArea);
      }
      DBREST(lotSave);
    }
    if (stopped)
      rt::callFunction("RMESSAGEBOX", {Value(), Value(), Value("A tétel beszállításokhoz rendelése megszakadt,|az elszámolóár nem változott !")});
    if (!stopped && rt::money::compare(remaining, 0) <= 0) {
      areas.select(rowArea);
      if (DB_IO(Value(rowArea), DBIO_RLOCK)) {
        row->fieldPut(8, Value::number(value / need, 2));
        DB_IO(Value(rowArea), DBIO_COMMIT);
        DB_IO(Value(rowArea), DBIO_UNLOCK);
      }
      areas.select(linkArea);
    }
  }
  DBREST(save);
}

VAB_REGISTER(stock_lot_guards) {
  rt::registerFunction("BSZSTORNOOK", [](Args a) { return Value(BSZSTORNOOK(a[1])); }, 0, 1);
  rt::registerFunction("KSZHFELD", [](Args a) {
    KSZHFELD(a[1], a[2]);
    return Value();
  }, 0, 2);
}

}  // namespace vab::stock::lots
