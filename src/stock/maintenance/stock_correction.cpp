// The stock correction on a copy (KLTJAV): the documents' turnover rebuilt into the copy RAKTARM
// through KESZALLM, the stock records whose increase or decrease differs (REGYEZIK) listed, and
// the values set at the articles' settlement prices when the clerk asks for it.
#include "stock/maintenance/stock_correction.h"

#include <filesystem>

#include "db/access/access.h"
#include "db/access/run_tables.h"
#include "db/keys/keys.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "stock/forms/stock_common.h"
#include "stock/forms/stock_record_form.h"
#include "stock/maintenance/replay.h"
#include "stock/maintenance/stock_rebuild.h"
#include "stock/posting/stock_update.h"
#include "util/byname.h"

namespace vab::stock {

using rt::Args;
using rt::Value;

namespace {

Value deepCopy(const Value& v) {
  if (!v.isArray()) return v;
  std::vector<Value> items;
  for (const Value& e : v.asArray()->items) items.push_back(deepCopy(e));
  return Value::array(std::move(items));
}

// The copy's descriptor: the stock table's, on the file RAKTARM with index files of its own
// (the storage warehouse's partner index is left out: the correction does not use it).
Value copyDescriptor(const Value& raktar) {
  Value d = deepCopy(raktar);
  rt::Array& a = *d.asArray();
  a.at(1).asArray()->at(1) = Value("RAKTARM");
  if (a.at(1).asArray()->size() >= 3) a.at(1).asArray()->at(3) = Value(false);
  const char* files[] = {"RAKTARMS", "RAKTARMA", "RAKTARMR"};
  while (a.size() > 6) a.items.pop_back();
  for (size_t i = 0; i < 3 && 4 + i <= a.size(); ++i) a.at(static_cast<int64_t>(4 + i)).asArray()->at(1) = Value(files[i]);
  return d;
}

Value field(int n) {
  table::WorkArea* wa = table::workAreas().currentArea();
  return wa ? wa->fieldGet(n) : Value();
}

}  // namespace

std::string REGYEZIK() {
  table::WorkAreas& areas = table::workAreas();
  const int here = areas.current();
  table::WorkArea* stock = areas.currentArea();
  if (!stock) return "2";
  const Value warehouse = stock->fieldGet(1), article = stock->fieldGet(2);
  const double in = stock->fieldGet(6).numberOr(0), out = stock->fieldGet(8).numberOr(0);
  bool differs = false;
  if (DBSELECT(util::varValue("raktarm"), Value(false), Value(1))) {
    table::WorkArea* copy = areas.currentArea();
    differs = copy->seek(db::RAKKULCS(warehouse, article), false) &&
              (copy->fieldGet(6).numberOr(0) != in || copy->fieldGet(8).numberOr(0) != out);
  }
  areas.select(here);
  return differs ? "1" : "2";
}

void KLTJAV() {
  VAB_PROC("KLTJAV");
  if (!maintenanceAllowed()) return;
  table::WorkAreas& areas = table::workAreas();
  const Value raktar = rt::publics::get("raktar");
  rt::PrivateScope scope;
  scope.declare("lNetwork", Value(false));  // single-user for this run's task
  const Value copy = copyDescriptor(raktar);
  scope.declare("raktarm", copy);
  // Every table of the run is taken before the copy is cleared.
  RunTables held;
  if (!takeRebuildTables(held)) {
    MHIBA();
    return;
  }
  // The copy is made with the stock table's structure when it is missing.
  const std::string copyPath = rt::resolveTaskPath("RAKTARM.DBF");
  if (!std::filesystem::exists(copyPath)) {
    if (!DBSELECT(raktar, Value(false), Value(1))) {
      MHIBA();
      return;
    }
    table::createTable(copyPath, areas.currentArea()->structure());
  }
  if (!held.takeTable(copy) || !DBSELECT(copy, Value(true), Value(1))) {
    MHIBA();
    return;
  }
  areas.currentArea()->zap();
  const int stockArea = openForRun("raktar");
  const int articleArea = openForRun("agtor");
  if (!stockArea || !articleArea) {
    MHIBA();
    return;
  }
  RunMark mark("KLTJAV");
  // The rebuild's filters: a line counts from its stock record's opening date on.
  OpeningDates opening;
  {
    table::WorkArea* wa = areas.area(stockArea);
    for (wa->goTop(); !wa->eof(); wa->skip(1))
      if (const std::string key = stockKeyText(wa->keyValue()); !opening.count(key))
        opening[key] = wa->fieldGet(5).isDate() ? wa->fieldGet(5).asDate() : rt::Date();
  }
  std::vector<std::string> notPosted;
  replayDocuments(articleArea, opening, false, [&](const ReplayedLine& l) {
    if (!KESZALLM(copy, l.warehouse, l.article, l.quantity, l.price, l.in, true)) notPosted.push_back(l.what);
  });
  if (!notPosted.empty()) {
    std::string text = byLanguage({"A másolatba nem került tételek:", "Nicht übernommene Positionen:", "Lines not taken into the copy:"});
    for (const std::string& n : notPosted) text += "|" + n;
    rt::callFunction("RMESSAGEBOX", {Value(), Value(), Value(text)});
  }

  // The records that differ, listed through a work table of their record numbers.
  std::string name = rt::clock::timeString();
  std::erase(name, ':');
  const std::string workPath = rt::createWorkFile("WS" + name, ".DBF");
  std::filesystem::remove(workPath);
  table::createTable(workPath, {{"RECNO", 'N', 10, 0}});
  table::OpenSpec spec;
  spec.file = workPath;
  spec.alias = "WS" + name;
  spec.shared = false;
  const int work = areas.use(spec);
  table::WorkArea* stock = areas.area(stockArea);
  if (work) {
    table::WorkArea* w = areas.area(work);
    areas.select(stockArea);
    for (stock->goTop(); !stock->eof(); stock->skip(1)) {
      if (stock->deleted() || REGYEZIK() != "1") continue;
      w->append();
      w->fieldPut(1, Value(static_cast<long long>(stock->recNo())));
    }
    w->commit();
  }
  const bool any = work && areas.area(work)->lastRec() > 0;
  areas.select(stockArea);
  if (!any) {
    util::callIfExists("MMG", {Value(2)});
  } else {
    const Value agtor = rt::publics::get("agtor");
    const Value oldF4 = util::callIfExists("SETKEY_R", {Value(-3)});
    util::callIfExists("SETKEY_R", {Value(-3), block([] {
                                                 if (rt::functionExists("FORGLISTA")) return rt::callFunction("FORGLISTA", {field(1), field(2)});
                                                 rt::callFunction("RMESSAGEBOX", {Value(), Value(), Value(byLanguage({"A forgalmi lista|nem érhető el ebben a változatban.",
                                                                                                                   "Die Umsatzliste|ist in dieser Version nicht verfügbar.",
                                                                                                                   "The turnover list|is not available in this version."}))});
                                                 return Value();
                                               },
                                               "{||FORGLISTA(FieldGet(1),FieldGet(2))}")});
    const Value enter = block([] { return Value(RAKT_KARB(field(1), field(2), Value(2))); }, "{||RAKT_KARB(FieldGet(1),FieldGet(2),2)}");
    const std::string help = util::callIfExists("WMG", {Value("K")}).stringOr("") + ",Enter:Javít,F4:Forgalom";
    const Value columns = Value::array(
        {Value(1), Value(2), Value::array({agtor, Value(2), Value(2)}),
         Value::array({Value("Akt.készlet"),
                       block([] { return util::callIfExists("VALTRANSFORM", {Value::number(rt::money::sub(rt::money::add(field(3).numberOr(0), field(6).numberOr(0)), field(8).numberOr(0))), Value("999999.99")}); },
                             "{||VALTRANSFORM(FieldGet(3)+FieldGet(6)-FieldGet(8),\"999999.99\")}"),
                       Value("N")})});
    util::callIfExists("KODBROWSE", {raktar, Value::array({Value(0), Value(2), Value(24), Value(77), Value(), Value(true), Value(3), Value(1)}),
                                     Value::array({Value(TableDesc(raktar).title()), Value(help)}), columns, Value(), Value(), Value(), Value(),
                                     Value(false), Value(), Value(), enter, Value(work), Value::array({Value(false), Value(false)})});
    util::callIfExists("SETKEY_R", {Value(-3), oldF4});
  }
  if (work) areas.close(work);
  std::filesystem::remove(workPath);

  // The values at the articles' settlement prices, only when the clerk asks for them.
  const Tri revalue{"Átértékelés", "Umwertung", "Revaluation"};
  if (any && yes(rt::callFunction("RMESSAGEBOX",
                                  {Value(), Value(byLanguage(revalue)),
                                   Value(byLanguage({"A készleteket átértékeli az aktuális elszámoló árral ?",
                                                     "Bestände laut aktuellen Verrechnungspreis umwerten ?",
                                                     "Revaluate stocks with actual booking price ?"})),
                                   Value(""), Value("IN")}))) {
    Progress progress(byLanguage({"Érték beállítás", "Werteinstellung", "Setting values"}), stockArea, stock->lastRec());
    for (stock->goTop(); !stock->eof(); stock->skip(1), progress.count()) {
      if (stock->deleted()) continue;
      const double p = articleFacts(articleArea, stock->fieldGet(2)).price;
      stock->fieldPut(4, Value::number(rt::money::times(stock->fieldGet(3).numberOr(0), p)));
      stock->fieldPut(7, Value::number(rt::money::times(stock->fieldGet(6).numberOr(0), p)));
      stock->fieldPut(9, Value::number(rt::money::times(stock->fieldGet(8).numberOr(0), p)));
    }
    stock->commit();
  }
  DB_IO(raktar, DBIO_CLOSE);
  DB_IO(copy, DBIO_CLOSE);
  mark.done();
}

VAB_REGISTER(stock_correction) {
  rt::registerEntryPoint("KLTJAV", [](Args) { KLTJAV(); return Value(); }, 0, 0);
  rt::registerFunction("REGYEZIK", [](Args) { return Value(REGYEZIK()); }, 0, 0);
}

}  // namespace vab::stock
