// The uncoded voucher check PENZTKONTELL: the items of the vouchers after the last ledger closing
// whose ledger coding is not usable, in a list over a work table of their record numbers; Enter
// corrects the coding of an item, F4 shows its voucher. The list's title goes to the browse (the
// shared header descriptor stays as it is); the work table goes on every way out.
#include <cstdio>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "finance/cash/voucher_window.h"
#include "finance/tables/ledger_checks.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "print/lists/work_tables.h"
#include "ui/lookup/code_lookup.h"
#include "ui/texts/keyhelp.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::finance::cash {

using rt::Value;
using util::callIfExists;

namespace {

// The header of an item's voucher: its date and kind, remembered for the run of one voucher's items.
struct KontellHeader {
  Value number;
  Value date;
  Value kind;
};

using rt::text;

Value itemVoucher() {
  table::WorkArea* t = table::workAreas().currentArea();
  return t ? t->fieldGet(1) : Value();
}

}  // namespace

void PENZTKONTELL() {
  const Value items = rt::publics::get("ptartet");
  const Value head = rt::publics::get("ptarfej");
  if (!TableDesc::isDescriptor(items) || !TableDesc::isDescriptor(head)) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A pénztárbizonylatok ebben a telepítésben nincsenek meg !")});
    return;
  }
  // 1. The work table's name and the last ledger closing.
  const int secs = static_cast<int>(rt::clock::secondsSinceMidnight());
  char name[16];
  std::snprintf(name, sizeof name, "%02d%02d%02d", secs / 3600 % 24, secs / 60 % 60, secs % 60);
  Value work{std::string(name)};
  const Value closing = UTZARDAT();
  const rt::Date closed = closing.isDate() ? closing.asDate() : rt::Date();
  Value save, area;
  if (!DBSET(items, save, Value(1), &area)) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A pénztárbizonylat tételei nem nyithatók meg !")});
    return;
  }
  table::WorkArea* t = table::workAreas().area(static_cast<int>(area.numberOr(0)));
  if (!t) {
    DBREST(save);
    return;
  }
  // 2.-3. The uncoded items of the vouchers after the closing.
  std::vector<Value> found;
  {
    TableVisit headers("ptarfej", 1);
    table::WorkArea* h = headers.w();
    KontellHeader last;
    for (t->goTop(); !t->eof(); t->skip(1)) {
      if (t->deleted()) continue;
      const Value number = t->fieldGet(1);
      if (last.number.isNil() || !rt::valuesEqual(last.number, number, true)) {
        last = {number, Value(), Value()};
        if (h && h->seek(number, false) && !h->eof()) {
          last.date = h->fieldGet(3);
          last.kind = h->fieldGet(2);
        }
      }
      if (!last.date.isDate() || !(closed < last.date.asDate())) continue;
      if (FOKSZJO(text(t->fieldGet(4)), text(t->fieldGet(7)), Value())) continue;
      found.push_back(Value::number(t->recNo()));
    }
  }
  table::workAreas().select(t->number());
  const Value workArea = found.empty() ? Value() : WORKGENA(work, Value::array(found));
  table::workAreas().select(t->number());
  if (workArea.isNil()) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Nincs kontírozatlan pénztárbizonylat !")});
    if (!found.empty()) WORKDEL(work);
    DBREST(save);
    return;
  }
  // 4. F4 shows the item's voucher; the previous F4 action comes back afterwards.
  const Value f4 = rt::CodeBlock::fromFunction([](rt::Args) {
    CurrentAreaBack back;
    PTAR_KARB(itemVoucher(), 4);
    return Value();
  });
  const Value previousF4 = callIfExists("SETKEY_R", {Value(-3), f4});
  struct KeyBack {
    Value previous;
    ~KeyBack() { callIfExists("SETKEY_R", {Value(-3), previous}); }
  } keyBack{previousF4};
  // 5.-7. The list.
  const std::string help = WMG("K") + "," + WMG("P") + ",Enter:Javít,F4:Megtekint";
  auto headerColumn = [&head](const char* heading, int field, const char* type, const char* picture) {
    return Value::array({Value(heading), rt::CodeBlock::fromFunction([head, field](rt::Args) {
                           CurrentAreaBack back;
                           return lookup::KODKIF(head, itemVoucher(), Value(field));
                         }),
                         Value(type), Value(picture)});
  };
  const Value columns = Value::array({Value(1), headerColumn("Dátum", 3, "D", ""), headerColumn("B/K", 2, "C", "X"), Value(2),
                                      Value(3), Value(6), Value(4), Value(7), Value(5)});
  const Value enter = rt::CodeBlock::fromFunction([](rt::Args) {
    util::callOrSay("KKIEG_KARB", {itemVoucher(), Value(2)}, "A pénztárbizonylat kontírozása (KKIEG_KARB)");
    return Value();
  });
  const Value win = Value::array({Value(1), Value(1), Value(23), Value(77), Value(), Value(true), Value(3), Value(1)});
  callIfExists("KODBROWSE", {items, win, Value::array({Value("Kontírozatlan pénztárbizonylat tételek"), Value(help)}), columns,
                             Value(), Value(), Value(), Value(), Value(false), Value(), Value(), enter, workArea,
                             Value::array(std::vector<Value>(9, Value(false)))});
  // 8.-9.
  WORKDEL(work, workArea);
  table::workAreas().select(t->number());
  DBREST(save);
}

VAB_REGISTER(finance_cash_uncoded_check) {
  rt::registerEntryPoint("PENZTKONTELL", [](rt::Args) {
    PENZTKONTELL();
    return Value();
  }, 0, 0);
}

}  // namespace vab::finance::cash
