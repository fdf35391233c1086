#include "sales/order_intake/overdue_items.h"

#include <memory>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/lists/work_tables.h"
#include "sales/order_intake/expected_turnover.h"
#include "sales/order_intake/open_item_heads.h"
#include "sales/orders/list_guards.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "ui/texts/stdmsg.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::sales::order_intake {

using rt::Value;
using util::callIfExists;
using open_items::OrderHeads;
using open_items::openQuantity;
using util::callOrSay;
using namespace lookup::common;

namespace {

Value num(int n) { return Value(n); }
Value numbers(std::initializer_list<int> list) {
  std::vector<Value> v;
  for (int n : list) v.emplace_back(n);
  return Value::array(std::move(v));
}
// The item's partner: the header found by the item's field 1, the partner's short name by the
// header's field 6.
Value partnerColumn(const Value& heads) { return Value::array({heads, num(1), Value::array({var("partner"), num(6), num(3)})}); }

// The F4 block of the thread kept for a list's time and put back however the list ends.
struct KeyKept {
  int key;
  Value old;
  explicit KeyKept(int k) : key(k), old(keyOf(k)) {}
  ~KeyKept() { setKey(key, old); }
  KeyKept(const KeyKept&) = delete;
  KeyKept& operator=(const KeyKept&) = delete;
};

// The work table of a list, erased when the list closes, however it closes.
struct WorkTable {
  Value name, area;
  ~WorkTable() {
    if (!name.isNil()) WORKDEL(name, area);
  }
};

// The time of day as six digits: the work table's name after WORKGEN's "WD".
std::string timeName() {
  std::string t = rt::clock::timeString();
  std::erase(t, ':');
  return t;
}

struct OverdueList {
  const char* items;      // item table
  const char* heads;      // header table
  int delivered;          // the item's delivered-quantity field
  int deadline;           // the header's deadline field
  const char* title;
  Value columns, totals;
  Value enter;            // the order of the item, viewed
};

void overdueList(const OverdueList& l) {
  const Value itemsDesc = var(l.items);
  if (!TableDesc::isDescriptor(itemsDesc) || !DBSELECT(itemsDesc, Value(false), Value(1))) return;
  table::WorkAreas& areas = table::workAreas();
  const int itemsArea = areas.current();
  table::WorkArea* items = areas.area(itemsArea);
  auto heads = std::make_shared<OrderHeads>(var(l.heads));
  const rt::Date today = rt::clock::today();
  const int delivered = l.delivered, deadline = l.deadline;
  // Left to right, stopping at the first false: the header is read only for an undeleted item
  // with something still to deliver. A header without a deadline has the empty date: overdue.
  const Value forBlock = check([items, heads, today, delivered, deadline] {
    return !items->deleted() && openQuantity(*items, 4, delivered) > 0 && heads->date(items->fieldGet(1), deadline) < today;
  }, std::string("{||!Deleted().and. FieldGet(4 )-FieldGet(") + std::to_string(delivered) + " )>0.and. KodKif(" + l.heads +
         ",FieldGet(1)," + std::to_string(deadline) + " ,.F.)<Date()}");
  WorkTable work;
  Value name(timeName());
  // The whole table in order-number order, wherever the task left it standing.
  items->goTop();
  work.area = WORKGEN(name, check([] { return true; }, "{||.T.}"), forBlock);
  if (areas.area(itemsArea)) areas.select(itemsArea);
  table::WorkArea* selected = work.area.isNumeric() ? areas.area(static_cast<int>(work.area.asInt())) : nullptr;
  if (!selected || selected->lastRec() == 0) {
    if (selected) work.name = name;
    rt::callFunction("MMG", {Value(2)});  // the no-data message, none after an Esc
    return;
  }
  work.name = name;
  const DescView view(itemsDesc);  // the list's title in this task only
  view.setTitle(l.title);
  const KeyKept f4(F4);
  setKey(F4, block([] {
    RENDLISTA(Value(0), fieldOfRow(3));
    return Value();
  }, "{||RendLista(0,FieldGet(3 ))}"));
  const std::string help = WMG("K") + "," + LMG(3) + ",F4:Készlet lista";
  const Value maxRow = rt::callFunction("RMAXROW");
  const Value win = Value::array({Value(0), Value(0), maxRow.isNumeric() ? maxRow : Value(24), Value(79), Value(), Value(true), Value(3), Value(1)});
  const Value edits = Value::array(std::vector<Value>(l.columns.asArray()->size(), Value(false)));
  rt::callFunction("KODBROWSE", {view.value(), win, Value::array({Value(l.title), Value(help)}), l.columns, l.totals, Value(), Value(), Value(),
                                 Value(false), Value(), Value(), l.enter, work.area, edits});
  areas.select(itemsArea);
}

}  // namespace

void KESRENDLST() {
  VAB_PROC("KESRENDLST");
  const Value heads = var("rendfej");
  overdueList({"rendtet", "rendfej", 7, 8, "Lejárt határidejű, teljesítetlen rendeléstételek",
               Value::array({num(1), num(2), partnerColumn(heads), num(3), num(4), num(5), num(6), num(7)}), numbers({4, 7}),
               block([] { return rt::callFunction("RENDFKARB", {fieldOfRow(1), Value(4), Value(false)}); }, "{||RendFKarb(FieldGet(1),4,.F.)}")});
}

void KESSRENDLST() {
  VAB_PROC("KESSRENDLST");
  const Value heads = var("srendfej");
  overdueList({"srendtet", "srendfej", 6, 7, "Lejárt határidejű, teljesítetlen szállítói rendeléstételek",
               Value::array({num(1), num(2), partnerColumn(heads), num(3), num(4), num(5), num(6), num(7)}), numbers({4, 6}),
               block([] {
                 return callOrSay("SRENDFKARB", {fieldOfRow(1), Value(4), Value(false)},
                                  txt("A szállítói rendelés megtekintése", "Die Lieferantenbestellung", "The supplier order"));
               }, "{||SRendFKarb(FieldGet(1),4,.F.)}")});
}

void SRTETDISP(const Value& cLink) {
  VAB_PROC("SRTETDISP");
  const Value itemsDesc = var("srendtet");
  Value save;
  if (!TableDesc::isDescriptor(itemsDesc) || !DBSET(itemsDesc, save, Value(2))) {
    if (save.isArray()) DBREST(save);
    return;
  }
  table::WorkArea* items = current();
  const std::string link = cLink.stringOr("");
  const double nOrder = rt::val(rt::alltrim(rt::utf8Left(link, 10))).value;
  const double nItem = rt::val(rt::alltrim(rt::utf8Mid(link, 10))).value;
  const Value key = rt::callFunction("IND_KIF", {Value::number(nOrder), Value::number(nItem)});
  if (items->seek(key, false)) {
    const uint32_t nRecno = items->recNo();
    const Value top = check([nRecno] { return current()->bof() || current()->recNo() < nRecno; }, "{||Bof().or.Recno()<nRecno}");
    const Value bottom = check([nRecno] { return current()->eof() || current()->recNo() > nRecno; }, "{||Eof().or.Recno()>nRecno}");
    {
      const orders::KeysAside keys;
      setKey(F4, block([] {
        table::WorkArea* w = current();
        const std::string ref = DATATOSTR(w->fieldGet(1), Value(w->fieldDef(1).len)) + "," + DATATOSTR(w->fieldGet(2), Value(w->fieldDef(2).len));
        return callOrSay("SBTETDISP", {w->fieldGet(3), Value(ref)}, txt("A beszállítások listája", "Die Lieferungen", "The supplies"));
      }, "{||&('SBTetDisp')(FieldGet(3 ),Str(FieldGet(1))+','+Str(FieldGet(2)))}"));
      const DescView view(itemsDesc);  // the title in this task only
      const std::string title = std::string(rt::alltrim(rt::str(nOrder, 10, 0))) + "/" + std::string(rt::alltrim(rt::str(nItem, 10, 0))) +
                                " rendeléshez kapcsolódó szállítói rendelés tétel";
      view.setTitle(title);
      const Value cols = Value::array({num(1), num(2), partnerColumn(var("srendfej")), num(3), num(4), num(5), num(6)});
      const Value enter = block([] {
        return callOrSay("SRENDFKARB", {fieldOfRow(1), Value(4)}, txt("A szállítói rendelés megtekintése", "Die Lieferantenbestellung", "The supplier order"));
      }, "{||SRendFKarb(FieldGet(1),4)}");
      const Value win = Value::array({Value(1), Value(1), Value(23), Value(76), Value(), Value(true), Value(3), Value(1)});
      const Value edits = Value::array(std::vector<Value>(cols.asArray()->size(), Value(false)));
      rt::callFunction("KODBROWSE", {view.value(), win, Value::array({Value(title), Value(WMG("KS") + ",F4:Beszállító")}), cols, numbers({4, 6}),
                                     Value(), Value(), Value(), Value(false), top, bottom, enter, Value(), edits});
    }
  } else {
    say("A tételhez nem tartoznak vevői megrendelések !");
  }
  table::workAreas().select(items->number());
  DBREST(save);
}

VAB_REGISTER(sales_order_intake_overdue_items) {
  using rt::Args;
  rt::registerEntryPoint("KESRENDLST", [](Args) { KESRENDLST(); return Value(); }, 0, 0);
  rt::registerEntryPoint("KESSRENDLST", [](Args) { KESSRENDLST(); return Value(); }, 0, 0);
  rt::registerFunction("SRTETDISP", [](Args a) { SRTETDISP(a[1]); return Value(); }, 0, 1);
}

}  // namespace vab::sales::order_intake
