// The bank-rate entry and list. The entry's work table lives in the work directory under a name
// claimed there ("WD" + the time of day, counted up while taken), and goes however the entry
// ends. The shared `arfm` descriptor is pointed at it through this task's own view, so another
// window's `arfm` keeps naming ARFM. Each rate is written back under its own record lock; a
// currency without a record is looked for again under ARF's append lock before it is appended,
// so two stations entering the same bank and day leave one record per currency.
#include "master/currencies/bank_rate_entry.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/access/claim.h"
#include "master/currencies/bank_rate_form.h"
#include "master/currencies/rate_screen_common.h"
#include "master/currencies/rate_tables.h"
#include "platform/rt/dates.h"
#include "platform/rt/error.h"
#include "platform/rt/money.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/lists/work_name.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "util/byname.h"
#include "util/work_table_files.h"
#include "util/workarea_save.h"
#include "util/array_values.h"

namespace vab::currencies {

using rt::Args;
using rt::Value;
using util::callIfExists;
using namespace screens;

namespace {

constexpr int kRowSize = 7;  // BankRateRow: code, unit, buying, selling, middle, dollar, "1 $"

using util::arr;
Value window(int top, int left, int bottom, int right) {
  return arr({Value(top), Value(left), Value(bottom), Value(right), Value(), Value(true), Value(3), Value(1)});
}
Value columnList(int n) {
  std::vector<Value> c;
  for (int i = 1; i <= n; ++i) c.push_back(Value(i));
  return arr(std::move(c));
}

// A DBSET excursion put back however the routine ends (DBREST from the visited table's area).
struct Visit {
  Value save, area;
  bool active = false;
  bool open(const Value& desc, int order) {
    active = true;
    return DBSET(desc, save, Value(order), &area);
  }
  ~Visit() {
    if (!active) return;
    if (area.isNumeric() && table::workAreas().area(static_cast<int>(area.numberOr(0))))
      table::workAreas().select(static_cast<int>(area.numberOr(0)));
    DBREST(save);
  }
};

// The currency list the rows come from: the model-1 list when the forint-rate tables are there
// too (then `deviza` holds dated rates, one record per currency and day), else `deviza`.
Value currencyList() {
  const Value list0 = descOf("deviza0");
  return list0.isNil() ? descOf("deviza") : list0;
}

using Row = std::vector<Value>;

}  // namespace

void DEVFELV1(const Value& dDat, const Value& cBankIn, const Value& fill) {
  VAB_PROC("DEVFELV1");
  const Value list = currencyList(), arf = descOf("arf");
  const Value arfmShared = util::varValue("arfm");
  if (list.isNil() || arf.isNil() || !TableDesc::isDescriptor(arfmShared) || !dDat.isDate()) return;
  const rt::Date day = dDat.asDate();
  const std::string cBank = cBankIn.stringOr("");
  const bool fillIn = !rt::isEmpty(fill);

  Visit listVisit;
  if (!listVisit.open(list, 1)) return;
  std::vector<Row> rows;
  {
    table::WorkArea* c = table::workAreas().currentArea();
    for (c->goTop(); !c->eof(); c->skip()) {
      const std::string code(rt::utf8Left(c->fieldGet(1).stringOr(""), 3));
      rows.push_back({Value(code), c->fieldCount() >= 3 ? c->fieldGet(3) : Value(0), Value(0), Value(0), Value(0), Value(0), Value(0)});
    }
  }
  Visit arfVisit;
  if (!arfVisit.open(arf, kArfBdi)) return;
  const int arfArea = static_cast<int>(arfVisit.area.numberOr(0));
  table::WorkArea* a = table::workAreas().area(arfArea);
  if (!a || a->fieldCount() < arfcol::kKozep) return;
  DeletedHidden hidden;
  const std::string bankKey = fieldWide(*a, arfcol::kBank, cBank), dateKey = keyDate(day);
  auto keyOf = [&](const Value& code) { return Value(bankKey + fieldWide(*a, arfcol::kDev, code.stringOr("")) + dateKey); };
  for (Row& r : rows) {
    if (!a->seek(keyOf(r[0]), false)) continue;
    for (int j = 2; j <= 5; ++j) r[static_cast<size_t>(j - 1)] = a->fieldGet(j + 2);
    if (a->fieldCount() >= arfcol::kUsd) r[5] = a->fieldGet(arfcol::kUsd);
    if (a->fieldCount() >= arfcol::kEgyUsd) r[6] = a->fieldGet(arfcol::kEgyUsd);
  }

  // The template's structure, read from ARFM itself.
  Value templArea;
  if (!DBSELECT(arfmShared, Value(false), Value(1), Value(), &templArea)) return;
  table::WorkArea* templ = table::workAreas().area(static_cast<int>(templArea.numberOr(0)));
  if (!templ) return;
  const std::vector<table::FieldDef> structure = templ->structure();
  const TableDesc shared(arfmShared);
  const std::string keptFile = shared.file();
  const std::string keyText = shared.indexCount() >= 1 ? shared.index(1).key : "UPPER(ARDEV)";
  const Value indexTitle = shared.indexCount() >= 1 ? shared.index(1).title : Value();

  util::WorkTableFiles files;
  WorkName name;
  std::string indexName;
  try {
    name = claimWorkName("WD");
    files.path = name.path;
    indexName = "WI" + name.id.substr(2);
    const std::string dir = name.path.substr(0, name.path.size() - name.id.size());
    files.also.push_back(dir + indexName + ".NTX");
    table::createTable(name.path + ".DBF", structure, table::Engine::DbfNtx);
  } catch (const rt::RuntimeError&) {
    lookup::common::say("A munkaállomány nem hozható létre !");
    return;
  }

  // From here on `arfm` names the work table in this task.
  DescView view(arfmShared);
  view.head().at(1) = Value(name.id);
  rt::Array& viewArray = *view.value().asArray();
  if (viewArray.size() >= 4) viewArray.at(4) = makeIndexSpec(IndexSpec{indexName, keyText, indexTitle});
  const Value arfm = view.value();
  bool opened = false;
  if (name.id != keptFile) {
    try {
      table::OpenSpec spec;
      spec.file = name.path + ".DBF";
      spec.alias = TableDesc(arfm).alias();
      spec.shared = false;
      spec.engine = table::Engine::DbfNtx;
      files.area = table::workAreas().use(spec, 0);
      if (table::WorkArea* w = table::workAreas().area(files.area)) {
        table::WorkArea::IndexCreate ic;
        ic.bagPath = files.also.front();
        ic.keyText = keyText;
        w->createIndex(ic);
        w->setOrder(1);
        opened = true;
      }
    } catch (const rt::RuntimeError&) {
      opened = false;
    }
  }
  if (!opened) {
    callIfExists("RMESSAGEBOX", {Value(), Value("Állomány karbantartás alatt !"), Value("Az árfolyam állomány karbantartás alatt áll !")});
    return;
  }
  table::WorkArea& w = *table::workAreas().area(files.area);
  table::workAreas().select(files.area);
  w.zap();
  const int width = std::min(w.fieldCount(), kRowSize);
  for (const Row& r : rows) {
    if (!w.append()) break;
    for (int j = 1; j <= width; ++j) w.fieldPut(j, r[static_cast<size_t>(j - 1)]);
  }
  w.commit();
  w.goTop();

  const std::string keptTitle = TableDesc(arfm).title();
  view.setTitle(rt::dtoc(day) + "-i " + cBank + " árfolyamok");
  std::vector<Value> flags(static_cast<size_t>(width), Value(false));
  if (fillIn)
    for (size_t i = 1; i < flags.size(); ++i) flags[i] = Value();
  const Value edit = lookup::common::block([arfm] { return SDBKARB(arfm, Value(3), Value(2)); }, "{||SDBKARB(arfm,3,2)}");
  Value columns = columnList(width);
  callIfExists("KODBROWSE", {arfm, window(3, 4, 22, 73), arr({Value(TableDesc(arfm).title()), Value(WMG("KM"))}), columns, Value(),
                             Value(), Value(), Value(), Value(), Value(), Value(), edit, Value(), Value::array(std::move(flags))});
  view.setTitle(keptTitle);

  // The rows take back what the browse left in the work table.
  if (table::workAreas().area(files.area)) {
    table::workAreas().select(files.area);
    w.setOrder(1);
    for (Row& r : rows) {
      if (!w.seek(Value(rt::upper(r[0].stringOr(""))), false)) continue;
      for (int j = 2; j <= width; ++j)
        if (!rt::valuesEqual(r[static_cast<size_t>(j - 1)], w.fieldGet(j), true)) r[static_cast<size_t>(j - 1)] = w.fieldGet(j);
    }
  }

  table::workAreas().select(arfArea);
  a = table::workAreas().area(arfArea);
  for (const Row& r : rows) {
    const double sum = rt::money::sum(std::vector<double>{r[2].numberOr(0), r[3].numberOr(0), r[4].numberOr(0), r[5].numberOr(0)});
    if (sum < 0.01) continue;
    const Value key = keyOf(r[0]);
    bool held = false;
    if (a->seek(key, false)) {
      held = DB_IO(arf, DBIO_RLOCK);
    } else {
      const Claim claim = appendClaimed(arf, [&] { return a->seek(key, false); }, [&] {
        a->fieldPut(arfcol::kDev, r[0]);
        a->fieldPut(arfcol::kBank, Value(bankKey));
        a->fieldPut(arfcol::kDat, Value(day));
      });
      // Another station appended it meanwhile: its record takes this station's rates.
      held = claim == Claim::Appended || (claim == Claim::Taken && DB_IO(arf, DBIO_RLOCK));
    }
    if (!held) continue;
    const int targets[] = {arfcol::kEgys, arfcol::kVetel, arfcol::kElad, arfcol::kKozep, arfcol::kUsd, arfcol::kEgyUsd};
    for (int j = 2; j <= kRowSize; ++j) {
      const int field = targets[j - 2];
      if (field <= a->fieldCount()) a->fieldPut(field, r[static_cast<size_t>(j - 1)]);
    }
    DB_IO(arf, DBIO_UNLOCK);
  }
  DB_IO(arf, DBIO_COMMIT);
}

void DEVLIST1(const Value& dDat, const Value& cBankIn) {
  VAB_PROC("DEVLIST1");
  const Value arfShared = util::varValue("arf");
  if (!TableDesc::isDescriptor(arfShared)) return;
  Visit visit;
  if (!visit.open(arfShared, kArfBdi)) return;
  table::WorkArea* a = table::workAreas().currentArea();
  if (!a || a->fieldCount() < arfcol::kKozep) return;
  DeletedHidden hidden;
  a->setOrder(kArfBid);
  Value columns = columnList(7);
  const Value flags = Value::array(std::vector<Value>(7, Value(false)));
  const Value win = window(3, 4, 22, 73);
  if (!dDat.isDate() || dDat.asDate().empty()) {
    const Value arf = taskView(arfShared);
    callIfExists("KODBROWSE", {arf, win, arr({Value(TableDesc(arf).title()), Value(WMG("K8"))}), columns, Value(), Value(), Value(),
                               Value(), Value(), Value(), Value(), Value(), Value(), flags});
    return;
  }
  const rt::Date day = dDat.asDate();
  const std::string bank = fieldWide(*a, arfcol::kBank, cBankIn.stringOr(""));
  const std::string k1 = bank + keyDate(day) + "   ", k2 = bank + keyDate(day) + "ZZZ";
  a->seek(Value(k1), true);
  const Value here = a->eof() ? Value() : a->fieldGet(arfcol::kDat);
  if (!here.isDate() || here.asDate() != day) {
    callIfExists("RMESSAGEBOX", {Value(), Value("Nincs adat"), Value("Az adott napra nincs árfolyam adat !")});
    return;
  }
  const int area = a->number();
  auto rowKey = [area] {
    table::WorkArea* r = table::workAreas().area(area);
    const Value d = r->fieldGet(arfcol::kDat);
    return r->fieldGet(arfcol::kBank).stringOr("") + keyDate(d.isDate() ? d.asDate() : rt::Date()) + r->fieldGet(arfcol::kDev).stringOr("");
  };
  const Value before = lookup::common::check([=] {
    table::WorkArea* r = table::workAreas().area(area);
    return r->bof() || rowKey() < k1;
  }, "{||ARBANK+Eval(bDtoChar,ARDAT)+ARDEV<cKulcs1.or.Bof()}");
  const Value after = lookup::common::check([=] {
    table::WorkArea* r = table::workAreas().area(area);
    return r->eof() || rowKey() > k2;
  }, "{||ARBANK+Eval(bDtoChar,ARDAT)+ARDEV>cKulcs2.or.Eof()}");
  DescView view(arfShared);
  view.setTitle(TableDesc(arfShared).title() + " listája (" + std::string(rt::alltrim(cBankIn.stringOr(""))) + ", " + rt::dtoc(day) + ")");
  callIfExists("KODBROWSE", {view.value(), win, arr({Value(TableDesc(view.value()).title()), Value(WMG("KP"))}), columns, Value(), Value(),
                             Value(), Value(), Value(), before, after, Value(), Value(), flags});
}

VAB_REGISTER(currencies_bank_rate_entry) {
  rt::registerFunction("DEVFELV1", [](Args a) { DEVFELV1(a[1], a[2], a[3]); return Value(); }, 0, 3);
  rt::registerFunction("DEVLIST1", [](Args a) { DEVLIST1(a[1], a[2]); return Value(); }, 0, 2);
}

}  // namespace vab::currencies
