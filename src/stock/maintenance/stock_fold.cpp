// Folding the turnover into the opening stock (KESZLHALM) and its menu entry, which asks the
// date and a confirmation.
#include "stock/maintenance/stock_fold.h"

#include "db/access/access.h"
#include "db/access/run_tables.h"
#include "db/engine/engine.h"
#include "db/keys/keys.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "stock/forms/stock_common.h"
#include "stock/maintenance/stock_rebuild.h"
#include "util/byname.h"

namespace vab::stock {

using rt::Args;
using rt::Value;

namespace {

int open(const char* name, int order) {
  const Value desc = rt::publics::get(name);
  Value area;
  if (!TableDesc::isDescriptor(desc) || !DBSELECT(desc, Value(false), Value(order), Value(), &area)) return 0;
  return static_cast<int>(area.numberOr(0));
}

using util::varBlock;

const Tri kTitle{"Nyitókészletbe halmozás", "Nyitókészletbe halmozás", "Nyitókészletbe halmozás"};

}  // namespace

bool KESZLHALM(const rt::Date& upTo) {
  VAB_PROC("KESZLHALM");
  if (upTo.empty() || !maintenanceAllowed()) return false;
  // The stock at a date comes from the movement summaries; without them nothing is folded.
  if (!rt::functionExists("MNYITO")) {
    rt::callFunction("RMESSAGEBOX",
                     {Value(), Value(), Value(byLanguage({"A nyitókészlet számítása|nem érhető el ebben a változatban.",
                                                          "Die Berechnung des Anfangsbestands|ist in dieser Version nicht verfügbar.",
                                                          "The opening stock computation|is not available in this version."}))});
    return false;
  }
  const rt::Date opening = upTo + 1;
  const bool exact = rt::publics::get("lEgzaktAr").logicalOr(false);
  rt::PrivateScope scope;
  scope.declare("lNetwork", Value(false));  // single-user for this run's task
  table::WorkAreas& areas = table::workAreas();
  const Value raktar = rt::publics::get("raktar");
  // The stock table and every table the opening-stock computation reads are taken before the
  // first record is folded.
  RunTables held;
  if (!held.take({"raktar", "agtor"}) || !held.takeIfPresent({"mozgas", "forg", "szlatet", "bsztet"}) ||
      (rt::publics::get("lSzallVan").logicalOr(false) && !held.takeIfPresent({"szalltet"}))) {
    MHIBA();
    return false;
  }
  const int articleArea = open("agtor", 1);
  open("mozgas", 1);
  open("forg", 2);
  open("szlatet", 2);
  if (rt::publics::get("lSzallVan").logicalOr(false)) open("szalltet", 2);
  open("bsztet", 2);
  if (!DBSELECT(raktar, Value(true), Value(1))) {
    MHIBA();
    return false;
  }
  RunMark mark("KESZLHALM");
  table::WorkArea* wa = areas.currentArea();
  const int stockArea = wa->number();
  table::WorkArea* art = areas.area(articleArea);
  const uint32_t step = std::max<uint32_t>(wa->lastRec() / 200, 3);
  util::callIfExists("MOZIZ", {Value("E"), Value(byLanguage(kTitle)), Value(stockArea)});
  std::string previous = "\x01";
  bool duplicates = false;
  uint32_t n = 0;
  for (wa->goTop(); !wa->eof(); wa->skip(1)) {
    if (wa->deleted()) continue;
    const Value d = wa->fieldGet(5);
    if (!d.isDate() || d.asDate() < opening) {
      // The stock at the start of the new opening date, from this record's opening figures and
      // the lines from its old opening date on (so the record's date changes only afterwards).
      // The lines go to their own warehouse where their table has one, as the rebuild posts
      // them; the seventh argument: the stock record is the current one.
      std::vector<Value> args{wa->fieldGet(2), wa->fieldGet(1), Value(opening), Value::number(0), Value(true), Value(false), Value(true)};
      const double q = rt::callFunction("MNYITO", rt::Args(std::span<Value>(args))).numberOr(0);
      areas.select(stockArea);
      wa->fieldPut(5, Value(opening));
      wa->fieldPut(3, Value::number(q));
      for (int f = 6; f <= 9; ++f) wa->fieldPut(f, Value::number(0));
      double price = 0;
      if (!exact && art && art->seek(wa->fieldGet(2), false) && !art->deleted()) price = art->fieldGet(13).numberOr(0);
      wa->fieldPut(4, Value::number(exact ? args[3].numberOr(0) : rt::money::times(q, price)));
    }
    const Value key = wa->keyValue();
    const std::string k = key.isString() ? key.asString() : rt::fixedText(key.numberOr(0), 0);
    if (k == previous) {
      wa->deleteRecord();
      duplicates = true;
    }
    previous = k;
    if (++n % step < 1) util::callIfExists("KIVDBIR", {Value(), Value(static_cast<long long>(n)), Value("feldolgozott")});
  }
  DB_IO(raktar, DBIO_COMMIT);
  if (duplicates) {
    if (wa->shared())
      rt::callFunction("RMESSAGEBOX", {Value(), Value(), Value(byLanguage({"A készlet tábla nem kizárólagos, az ismétlődő rekordok tömörítése elmarad.",
                                                                           "Die Lagertabelle ist nicht exklusiv, doppelte Datensätze bleiben.",
                                                                           "The stock table is not exclusive, duplicate records stay."}))});
    else
      wa->pack();
  }
  DB_IO(raktar, DBIO_CLOSE);
  util::callIfExists("MOZIZ", {Value("U")});
  mark.done();
  return true;
}

void KESZLHALMM() {
  VAB_PROC("KESZLHALMM");
  rt::PrivateScope scope;
  scope.declare("dHalmDat", Value(rt::Date()));  // a date entry from the start, typed into as a date
  Value oldGetList;
  const bool hadGetList = rt::findVar("GetList", oldGetList);
  const Value getList = Value::array();
  if (hadGetList) rt::assignVar("GetList", getList);
  util::callIfExists("ABLAKNYIT", {Value::array({Value(2), Value(4), Value(6), Value(50), Value(), Value(true), Value(3), Value(1)}),
                                   Value::array({Value(byLanguage(kTitle))})});
  const std::string label = byLanguage({"Halmozás dátuma (bezárólag) :", "Datum (einschließlich) :", "Date (inclusive) :"});
  util::callIfExists("SAYGEN", {Value(), Value(), Value(), Value(2), Value(2), Value(label)});
  getList.asArray()->items.push_back(util::callIfExists(
      "GETGEN", {Value(), Value(), Value(), Value(2), Value(static_cast<long long>(3 + rt::utf8Length(label))), Value(), Value(),
                 varBlock("dHalmDat"), Value("dHalmDat"), Value()}));
  int key = 27;
  while (rt::functionExists("READMODALR")) {
    key = static_cast<int>(rt::callFunction("READMODALR", {getList, Value(), Value(10)}).numberOr(27));
    if (key == 3 || key == 27) break;
  }
  getList.asArray()->items.clear();
  if (hadGetList) rt::assignVar("GetList", oldGetList);
  util::callIfExists("ABLAKZAR");
  const Value given = util::varValue("dHalmDat");
  if (key != 3 || !given.isDate() || given.asDate().empty()) return;
  const std::string text = byLanguage({"A forgalom ", "Der Umsatz bis ", "Turnover up to "}) + rt::dtoc(given.asDate()) +
                           byLanguage({"-ig a nyitókészletbe kerül.|Indítható ?", " geht in den Anfangsbestand.|Fortfahren ?",
                                       " goes into the opening stock.|Proceed ?"});
  if (!yes(rt::callFunction("RMESSAGEBOX", {Value(), Value(byLanguage(kTitle)), Value(text), Value(""), Value("IN")}))) return;
  KESZLHALM(given.asDate());
}

VAB_REGISTER(stock_fold) {
  rt::registerFunction("KESZLHALM", [](Args a) { return Value(a[1].isDate() && KESZLHALM(a[1].asDate())); }, 1, 1);
  rt::registerEntryPoint("KESZLHALMM", [](Args) { KESZLHALMM(); return Value(); }, 0, 0);
}

}  // namespace vab::stock
