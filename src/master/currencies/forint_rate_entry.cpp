// The daily forint-rate entry and list. The entry holds the work copy DEVIZAW exclusively from
// its filling to its emptying, which keeps a second user out; DEVIZA itself is written record
// by record under record locks and by appends, so others read rates meanwhile. Each row of the
// work copy keeps the record its append got, and the edits are read back by those records; an
// append that fails ends the entry before DEVIZA is touched.
#include "master/currencies/forint_rate_entry.h"

#include <string>
#include <vector>

#include "db/access/access.h"
#include "master/currencies/rate_screen_common.h"
#include "master/currencies/rate_tables.h"
#include "platform/rt/arrays.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "util/byname.h"
#include "util/workarea_save.h"
#include "util/array_values.h"

namespace vab::currencies {

using rt::Args;
using rt::Value;
using util::callIfExists;
using namespace screens;

namespace {

using util::arr;
Value window(int top, int left, int bottom, int right) {
  return arr({Value(top), Value(left), Value(bottom), Value(right), Value(), Value(true), Value(3), Value(1)});
}

bool yes(const Value& answer) { return rt::upper(answer.stringOr("")) == "I"; }

// One row of the day: code, buying and selling rate, unit (five-field layout), and the record
// of the work copy that holds it.
struct DayRow {
  Value code, buy, sell, unit;
  uint32_t workRec = 0;
};

rt::Date dateOf(table::WorkArea& w) {
  const Value d = w.fieldGet("DEVDAT");
  return d.isDate() ? d.asDate() : rt::Date();
}

// The work copy's descriptor: DEVIZA's head under the name DEVIZAW, its very title lists, and a
// copy of its code index named DEV_KODW.
Value workCopyDescriptor(const Value& deviza) {
  const TableDesc d(deviza);
  Value head(rt::aclone(d.head()));
  head.asArray()->at(1) = Value("DEVIZAW");
  std::vector<Value> items{head, d.array().size() >= 2 ? d.array().at(2) : Value(), d.array().size() >= 3 ? d.array().at(3) : Value()};
  if (d.indexCount() >= 1) {
    IndexSpec first = d.index(1);
    first.name = "DEV_KODW";
    items.push_back(makeIndexSpec(first));
  }
  return Value::array(std::move(items));
}

}  // namespace

void DEVFELV(const Value& dDat) {
  VAB_PROC("DEVFELV");
  const Value deviza = descOf("deviza"), deviza0 = descOf("deviza0");
  if (deviza.isNil() || deviza0.isNil() || !dDat.isDate()) return;
  const rt::Date day = dDat.asDate();
  DeletedHidden hidden;
  rt::PrivateScope scope;
  const Value devizaw = scope.declare("devizaw", workCopyDescriptor(deviza));

  Value rateArea;
  if (!DBSELECT(deviza, Value(false), Value(kDevDat), Value(), &rateArea)) return;
  table::WorkArea* rates = table::workAreas().area(static_cast<int>(rateArea.numberOr(0)));
  if (!rates) return;
  const bool five = rates->fieldCount() == 5;
  const int unitField = deviza5::kEgys;
  std::vector<Value> cols{Value(1), arr({deviza0, Value(1), Value(2)}), Value(3), Value(4)};
  std::vector<Value> flags{Value(false), Value(false), Value(), Value()};
  if (five) {
    cols.push_back(Value(unitField));
    flags.push_back(Value(false));
  }

  std::vector<DayRow> rows;
  uint32_t firstRec = 0;
  if (rates->seek(Value(day), false)) {
    firstRec = rates->recNo();
    for (; !rates->eof() && dateOf(*rates) == day; rates->skip()) {
      DayRow r{rates->fieldGet(1), rates->fieldGet(3), rates->fieldGet(4), Value()};
      if (five) {
        r.unit = rates->fieldGet(unitField);
        if (rt::isEmpty(r.unit)) r.unit = lookup::KODKIF(deviza0, r.code, Value(deviza0::kEgys), Value(false));
        table::workAreas().select(rates->number());
      }
      rows.push_back(r);
    }
  } else if (day < rt::clock::today()) {
    const Value answer = callIfExists(
        "RMESSAGEBOX", {Value(), Value(),
                        Value("Korábbi dátumot adott meg,|de az adott napra nem létezik árfolyamtábla !|Folytatja új tábla megadásával ?"),
                        Value(), Value("IN")});
    if (!yes(answer)) return;
  }
  const size_t stored = rows.size();
  auto storedIndexOf = [&](const std::string& code) -> int {
    for (size_t i = 0; i < stored; ++i)
      if (rt::rtrim(rows[i].code.stringOr("")) == rt::rtrim(code)) return static_cast<int>(i);
    return -1;
  };

  {
    Value listArea;
    if (!DBSELECT(deviza0, Value(false), Value(1), Value(), &listArea)) return;
    table::WorkArea* list = table::workAreas().area(static_cast<int>(listArea.numberOr(0)));
    for (list->goTop(); !list->eof(); list->skip()) {
      const Value code = list->fieldGet(deviza0::kKod);
      if (rt::isEmpty(code)) continue;
      if (stored > 0 && storedIndexOf(code.stringOr("")) >= 0) continue;
      rows.push_back({code, Value(0), Value(0), five ? list->fieldGet(deviza0::kEgys) : Value()});
    }
  }

  // The one-user rule: the work copy held exclusively until it is emptied again.
  if (!VANDBFILE("DEVIZAW")) {
    lookup::common::say("Az árfolyamrögzítéshez szükséges DEVIZAW állomány nem található !");
    return;
  }
  Value workArea;
  if (!DBSELECT(devizaw, Value(true), Value(1), Value(), &workArea)) {
    lookup::common::say("Az árfolyamrögzítő funkciót valaki már használja !");
    return;
  }
  const int workNo = static_cast<int>(workArea.numberOr(0));
  struct CloseWork {
    Value desc;
    int area;
    // Emptied and closed, which ends its exclusive use.
    void finish() {
      if (table::WorkArea* w = area ? table::workAreas().area(area) : nullptr) {
        table::workAreas().select(area);
        w->zap();
        DB_IO(desc, DBIO_CLOSE);
      }
      area = 0;
    }
    ~CloseWork() { finish(); }
  } closeWork{devizaw, workNo};
  table::WorkArea& work = *table::workAreas().area(workNo);
  work.zap();
  const bool dated = work.fieldCount() >= 2 && work.fieldDef(2).type == 'D';
  for (DayRow& r : rows) {
    if (!DB_IO(devizaw, DBIO_APPEND)) {
      lookup::common::say("Az árfolyamtábla nem készíthető el, az árfolyamok nem módosultak !");
      return;
    }
    r.workRec = work.recNo();
    work.fieldPut(1, r.code);
    if (dated) work.fieldPut(2, Value(day));
    work.fieldPut(3, r.buy);
    work.fieldPut(4, r.sell);
    if (five) work.fieldPut(unitField, r.unit);
  }
  work.commit();
  DB_IO(devizaw, DBIO_UNLOCK);

  Value& title = TableDesc(devizaw).head().at(2);
  const Value keptTitle = title;
  title = Value(keptTitle.stringOr("") + " megadása (" + rt::dtoc(day) + ")");
  work.goTop();
  const Value edit = lookup::common::block([] { ARFREKEDIT(); return Value(); }, "{||ArfRekEdit()}");
  callIfExists("KODBROWSE", {devizaw, window(3, 3, 22, 74), arr({title, Value(WMG("KM"))}), arr(cols), Value(), Value(), Value(), Value(),
                             Value(false), Value(), Value(), edit, Value(), arr(flags)});
  title = keptTitle;

  if (table::workAreas().area(workNo)) {
    for (DayRow& r : rows) {
      work.goTo(r.workRec);
      r.buy = work.fieldGet(3);
      r.sell = work.fieldGet(4);
      if (five) r.unit = work.fieldGet(unitField);
    }
  }
  closeWork.finish();

  table::workAreas().select(rates->number());
  if (firstRec > 0) {
    for (rates->goTo(firstRec); !rates->eof() && dateOf(*rates) == day; rates->skip()) {
      const int i = storedIndexOf(rates->fieldGet(1).stringOr(""));
      if (i < 0) continue;
      DayRow& r = rows[static_cast<size_t>(i)];
      if (DB_IO(deviza, DBIO_RLOCK)) {
        rates->fieldPut(3, r.buy);
        rates->fieldPut(4, r.sell);
        if (five) rates->fieldPut(unitField, r.unit);
        DB_IO(deviza, DBIO_UNLOCK);
      }
      r.code = Value("   ");
    }
  }
  for (const DayRow& r : rows) {
    if (rt::isEmpty(r.code) || r.buy.numberOr(0) <= 0) continue;
    if (!DB_IO(deviza, DBIO_APPEND)) continue;
    rates->fieldPut(1, r.code);
    rates->fieldPut(3, r.buy);
    rates->fieldPut(4, r.sell);
    if (five) rates->fieldPut(unitField, r.unit);
    rates->fieldPut("DEVDAT", Value(day));
    DB_IO(deviza, DBIO_UNLOCK);
  }
  DB_IO(deviza, DBIO_COMMIT);
  DB_IO(deviza, DBIO_CLOSE);
}

void ARFREKEDIT() { callIfExists("RREKEDIT", {callIfExists("GETKBROWSDATA"), Value(2)}); }

void DEVLIST(const Value& dDat) {
  VAB_PROC("DEVLIST");
  const Value deviza = descOf("deviza"), deviza0 = descOf("deviza0");
  if (deviza.isNil()) return;
  DeletedHidden hidden;
  Value area;
  if (!DBSELECT(deviza, Value(false), Value(1), Value(), &area)) return;
  table::WorkArea* w = table::workAreas().area(static_cast<int>(area.numberOr(0)));
  if (!w) return;
  std::vector<Value> cols{Value(1), arr({deviza0, Value(1), Value(2)}), Value(2), Value(3), Value(4)};
  const Value noEdit = Value::array(std::vector<Value>(6, Value(false)));
  if (!dDat.isDate() || dDat.asDate().empty()) {
    if (w->fieldCount() > 4) cols.push_back(Value(5));
    w->setOrder(kDevDat);
    callIfExists("KODBROWSE", {deviza, window(2, 5, 23, 68), arr({Value(TableDesc(deviza).title()), Value(WMG("K8"))}), arr(cols), Value(),
                               Value(), Value(), Value(), Value(false), Value(), Value(), Value(), Value(), noEdit});
    return;
  }
  const rt::Date asked = dDat.asDate();
  w->setOrder(kDevDat);
  rt::Date shown;
  if (w->seek(Value(asked), true)) {
    shown = asked;
  } else {
    if (w->eof()) {
      w->skip(-1);
      if (!w->bof() && !w->eof()) shown = dateOf(*w);
    } else {
      w->skip(-1);
      if (!w->bof() && dateOf(*w) < asked) shown = dateOf(*w);
    }
    if (!shown.empty()) {
      while (dateOf(*w) == shown && !w->bof()) w->skip(-1);
      if (dateOf(*w) != shown) w->skip(1);
    }
  }
  if (shown.empty()) {
    lookup::common::say("Az adott napra nincs árfolyam adat !");
    return;
  }
  const int no = w->number();
  const Value before = lookup::common::check([no, shown] {
    table::WorkArea* r = table::workAreas().area(no);
    return r->bof() || dateOf(*r) < shown;
  }, "{||DEVDAT<dDat1.or.Bof()}");
  const Value after = lookup::common::check([no, shown] {
    table::WorkArea* r = table::workAreas().area(no);
    return r->eof() || dateOf(*r) > shown;
  }, "{||DEVDAT>dDat1.or.Eof()}");
  rt::PrivateScope scope;
  scope.declare("dDat1", Value(shown));
  DescView view(deviza);
  view.setTitle(TableDesc(deviza).title() + " listája (" + rt::dtoc(shown) + ")");
  callIfExists("KODBROWSE", {view.value(), window(5, 9, 20, 68), arr({Value(TableDesc(view.value()).title()), Value(WMG("KP"))}), arr(cols),
                             Value(), Value(), Value(), Value(), Value(false), before, after, Value(), Value(), noEdit});
}

VAB_REGISTER(currencies_forint_rate_entry) {
  rt::registerFunction("DEVFELV", [](Args a) { DEVFELV(a[1]); return Value(); }, 0, 1);
  rt::registerFunction("ARFREKEDIT", [](Args) { ARFREKEDIT(); return Value(); }, 0, 0);
  rt::registerFunction("DEVLIST", [](Args a) { DEVLIST(a[1]); return Value(); }, 0, 1);
}

}  // namespace vab::currencies
