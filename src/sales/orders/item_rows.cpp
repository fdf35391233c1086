#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/orders/item_checks.h"
#include "sales/orders/item_checks_common.h"
#include "ui/browse/footers.h"
#include "ui/browse/tetbrowse.h"
#include "ui/dialog_words.h"
#include "ui/entry/field_access.h"
#include "ui/form/entry_state.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::sales::orders {

using rt::Value;
using util::pick3;

namespace {

constexpr int kEsc = 27;

using vab::yes;

// The deletion mark of the current row changed under its lock; false when the lock is refused.
bool markRow(const Value& items, bool deleted) {
  if (!DB_IO(items, DBIO_RLOCK)) return false;
  table::WorkArea* w = table::workAreas().currentArea();
  if (deleted) w->deleteRecord();
  else w->recall();
  // Written before the lock is given up, so no other station reads half of it.
  DB_IO(items, DBIO_COMMIT);
  DB_IO(items, DBIO_UNLOCK);
  return true;
}

void repaint(const Value& browse) {
  if (!browse.isObject()) return;
  form::callObj(browse, "RefreshCurrent");
  browse::TFOOTINGFRISS(browse, util::varValue("aTetSumBlock"));
}

}  // namespace

void RTTOROL(const Value& itemTable) {
  VAB_PROC("RTTOROL");
  const Value browse = browse::GETTBROWS();
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w || !TableDesc::isDescriptor(itemTable) || rt::upper(w->alias()) != rt::upper(TableDesc(itemTable).alias())) return;
  if (w->eof()) return;
  if (w->deleted()) {
    const Value answer = rt::callFunction("RMESSAGEBOX", {Value(), Value(),
                                                          Value(pick3("Törölt adatsor !|Visszaállítja ?", "Gelöschte Datei !|Widerrufen ?",
                                                                      "Deleted record !|Recall ?")),
                                                          Value(), Value("IN")});
    if (yes(answer) && markRow(itemTable, false)) repaint(browse);
    return;
  }
  if (!rt::callFunction("MMG", {Value(1)}).logicalOr(false)) return;
  if (!markRow(itemTable, true)) return;
  repaint(browse);
  rt::assignVar("lTorolt", Value(true));
}

bool ARVALASZ(const Value& start) {
  VAB_PROC("ARVALASZ");
  table::WorkAreas& areas = table::workAreas();
  const int back = areas.current();
  const Value field = entry::XGETACTIVE();
  if (!DBSELECT(articleTable(), Value(false), Value(1))) {
    areas.select(back);
    return true;
  }
  // The article table's four price levels; the article record is current already.
  table::WorkArea* art = areas.currentArea();
  std::vector<std::string> texts;
  std::vector<Value> items;
  for (const char* name : {"AAR1", "AAR2", "AAR3", "AAR4"}) {
    const int pos = art ? art->fieldPos(name) : 0;
    texts.push_back(rt::transform(pos > 0 ? art->fieldGet(pos) : Value::number(0), ""));
    items.push_back(Value::array({Value(texts.back())}));
  }
  const Value spec = Value::array({Value(4), Value(55), Value(11), Value(75), Value(), Value(true), Value(3), Value(1), Value(-1)});
  const int choice = static_cast<int>(
      rt::callFunction("BOXMENU", {Value::array(std::move(items)), Value::array(), Value(pick3("Árak", "Preise", "Prices")), start, spec})
          .numberOr(0));
  if (choice >= 1 && choice <= 4 && field.isObject()) {
    // The number the chosen text shows.
    form::callObj(field, "setData", {Value::number(rt::val(rt::alltrim(texts[static_cast<size_t>(choice - 1)])).value)});
  }
  util::callIfExists("MENUZAR", {spec});
  areas.select(back);
  return true;
}

bool VEVELL(Value& priceLevel) {
  VAB_PROC("VEVELL");
  priceLevel = Value(1);
  const Value partner = rt::publics::get("partner");
  const Value picker(rt::CodeBlock::fromFunction([](rt::Args) { return rt::callFunction("VEVOEDIT", {rt::publics::get("partner"), Value(2)}); },
                                                 "{||VevoEdit(partner,2)}"));
  const bool verdict = rt::callFunction("KODELL", {partner, picker, Value(false), Value(true)}).logicalOr(false);
  if (form::NLASTKEY().numberOr(0) != kEsc) {
    // The partner's price category; the partner table stands on the customer found.
    Value save;
    if (DBSET(partner, save)) {
      table::WorkArea* w = table::workAreas().currentArea();
      const int pos = w ? w->fieldPos("PARTIP") : 0;
      if (pos > 0 && !w->eof()) {
        const Value v = w->fieldGet(pos);
        priceLevel = v.isNumeric() ? v : Value::number(rt::val(rt::alltrim(v.stringOr(""))).value);
      }
      DBREST(save);
    }
  }
  return verdict;
}

VAB_REGISTER(sales_orders_item_rows) {
  using rt::Args;
  rt::registerFunction("RTTOROL", [](Args a) {
    RTTOROL(a[1]);
    return Value();
  }, 0, 1);
  rt::registerFunction("ARVALASZ", [](Args a) { return Value(ARVALASZ(a[1])); }, 0, 1);
  rt::registerFunction("VEVELL", [](Args a) {
    Value level = a[2];
    const bool r = VEVELL(level);
    if (a.count() >= 2) a.ref(2) = level;
    return Value(r);
  }, 0, 2);
}

}  // namespace vab::sales::orders
