#include "stock/regeneration/regen.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "app/shell/basemenu.h"
#include "db/access/run_tables.h"
#include "db/engine/engine.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/task.h"
#include "print/lists/work_tables.h"
#include "stock/forms/stock_common.h"
#include "stock/maintenance/stock_rebuild.h"
#include "stock/regeneration/batch_prep.h"
#include "stock/regeneration/collect.h"
#include "stock/regeneration/regen_dialog.h"
#include "stock/regeneration/replay.h"
#include "stock/regeneration/reval_list.h"
#include "stock/regeneration/uncovered_sales.h"
#include "ui/dialog_words.h"

namespace vab::stock {

using rt::Args;
using rt::Value;
using util::callIfExists;
using namespace regen;

namespace {

bool yes(const std::string& a) {
  const std::string u = rt::upper(a);
  return u == "I" || u == "J" || u == "Y";
}

using vab::ask;

using vab::say;

void notDone() { MHIBA(); }

bool flag(const char* name) {
  Value v;
  if (rt::findVar(name, v) && v.isLogical()) return v.asLogical();
  return false;
}

// The earliest start date: 97.01.01, or the last day of the latest journal period.
rt::Date earliestDate() {
  rt::Date earliest = rt::Date::fromYmd(1997, 1, 1);
  if (FILEPATH("NAPLO.DBF").empty()) return earliest;
  const int here = table::workAreas().current();
  if (const int n = selectTable(pub("naplo"), false, 1)) {
    table::WorkArea& w = *area(n);
    for (w.goTop(); !w.eof(); w.skip(1)) {
      const Value end = w.fieldGet(2);
      if (end.isDate() && end.asDate().julian() > earliest.julian()) earliest = end.asDate();
    }
  }
  table::workAreas().select(here);
  return earliest;
}

// The settings the run changes, put back on every way out.
struct Restore {
  bool deletedWas = rt::currentTask().settings.deleted;
  Value graficWas = pub("SMGrafic");
  bool grafic = false;
  Value pathSave;
  bool path = false;
  ~Restore() {
    rt::currentTask().settings.deleted = deletedWas;
    if (grafic) rt::assignVar("SMGrafic", graficWas);
    if (path) SETPATH(pathSave);
  }
};

// Stock records of the run's articles keep only their opening stock; records of articles that
// keep no stock go.
bool resetStock(Run& run) {
  table::WorkArea& r = *area(run.raktar);
  table::workAreas().select(run.raktar);
  r.goTop();
  {
    Progress p("Készlet állomány előkészítése", run.raktar, r.lastRec(), run.countLabel);
    for (; !r.eof(); r.skip(1), p.tick()) {
      if (r.deleted()) {
        run.deletedSeen = true;
        continue;
      }
      if (run.single && !sameArticle(r.fieldGet(2), run.nCikkszam)) continue;
      DB_IO(Value(run.raktar), DBIO_RLOCK);
      if (!keepsStock(articleInfo(run, r.fieldGet(2)).handling)) {
        r.deleteRecord();
        run.deletedSeen = true;
      }
      for (int f = 6; f <= 9; ++f) r.fieldPut(f, Value(0));
      DB_IO(Value(run.raktar), DBIO_UNLOCK);
    }
  }
  DB_IO(Value(run.raktar), DBIO_COMMIT);
  if (run.deletedSeen) {
    FIZTORLOT(pub("raktar"));
    run.deletedSeen = false;
    run.raktar = table::workAreas().areaOf(TableDesc(pub("raktar")).alias());
  }
  DB_IO(Value(run.raktar), DBIO_UNLOCK);
  return run.raktar != 0;
}

// The installation that rebuilds stock from an empty table: a before-image of the table first.
bool emptyStockTable(Run& run) {
  table::WorkArea& r = *area(run.raktar);
  const std::string image = rt::resolveTaskPath("RAKREGEN.DBF");
  try {
    r.commit();
    std::filesystem::copy_file(rt::resolveTaskPath("RAKTAR.DBF"), image, std::filesystem::copy_options::overwrite_existing);
  } catch (const std::exception&) {
    say("A készlet állomány mentése nem sikerült: " + image);
    return false;
  }
  if (!run.single) {
    r.zap();
    return true;
  }
  for (r.goTop(); !r.eof(); r.skip(1))
    if (sameArticle(r.fieldGet(2), run.nCikkszam)) r.deleteRecord();
  PACKKEPT(pub("raktar"), r);
  run.raktar = table::workAreas().areaOf(TableDesc(pub("raktar")).alias());
  return run.raktar != 0;
}

// What the run needs from the stock posting.
bool partsThere() {
  for (const char* name : {"KESZALL", "AKTKESZ"}) {
    if (!rt::functionExists(name)) {
      callOrSay(name, {}, "A készletkönyvelés");
      return false;
    }
  }
  return true;
}

}  // namespace

void REGEN() {
  VAB_PROC("REGEN");
  rt::PrivateScope scope;
  Restore restore;
  rt::currentTask().settings.deleted = true;

  Run run;
  run.countLabel = byLanguage({"feldolgozott", "bearbeitet", "processed"});
  run.sectionSuffix = byLanguage({" feldolgozása", " Bearbeitung", " processing"});
  if (flag("lEv2000")) {
    run.docPicture = "9999999999";
    run.docWidth = 10;
  }
  run.pullForward = !FILEPATH("ARREGJAV.TXT").empty();
  run.exact = flag("lEgzaktAr");
  Value article = pub("A_KULCS");
  scope.declare("cID", Value(""));
  scope.declare("DbNev", Value(""));
  scope.declare("BeszallW", Value());

  if (runMarkStands()) notDone();  // the run before broke off: this one repeats it
  if (!maintenanceAllowed()) return;
  if (!partsThere()) return;

  const Value earliest(earliestDate());
  Value start;
  if (ADATBE(start, article, earliest) == 27) return;
  run.dDatTol = start;
  run.nCikkszam = article;
  run.single = !rt::isEmpty(article);
  if (!yes(ask("Az érték regenerálás " + rt::dtoc(start.isDate() ? start.asDate() : rt::Date()) +
               " naptól az eladások|nyilvántartási értékét is módosítja !|Folytatja ?")))
    return;
  run.list = yes(ask("Nyomtatott listát kér ?"));
  if (callIfExists("NETWORK").logicalOr(false) &&
      !yes(ask("Hálózatos működés esetén más gépen nem lehet aktív a program !|Folytatható ?")))
    return;

  // From here on this task alone opens every table exclusively.
  scope.declare("lNetwork", Value(false));
  rt::currentTask().settings.deleted = false;
  std::error_code ec;
  std::filesystem::remove(uncoveredListPath(), ec);

  const bool femir = flag("lFemir");
  // Every table of the run is taken before the stock is reset: a source that another station
  // holds would otherwise be left out of the replay and the stock come out short.
  RunTables held;
  if (!held.take({"raktar", "agtor"}) || !held.takeIfPresent({"bszfej", "bsztet", "forg", "szlafej", "szlatet", "mozgas"}) ||
      (flag("lSzallVan") && !held.takeIfPresent({"szallfej", "szalltet"})) ||
      (run.exact && !held.takeIfPresent({"beszall", "kgykszl"}))) {
    notDone();
    return;
  }
  run.raktar = selectTable(pub("raktar"), femir, 1);
  if (run.raktar == 0) {
    notDone();
    return;
  }
  restore.path = true;
  RDRIVEGEN(restore.pathSave);
  if (!createWorkTable(run)) return;
  struct DropWork {
    Run& run;
    ~DropWork() { dropWorkTable(run); }
  } dropWork{run};
  scope.declare(rt::upper(util::varValue("cID").stringOr("WS")), run.workDesc);
  // The first change is near: until the run's end the mark tells that it must be repeated.
  RunMark mark("REGEN");
  if (femir && !emptyStockTable(run)) return;

  run.agtor = selectTable(pub("agtor"), false, 1);
  if (run.exact && !prepareBatches(run)) {
    notDone();
    return;
  }
  if (!resetStock(run)) {
    notDone();
    return;
  }
  run.agtor = selectTable(pub("agtor"), false, 1);
  run.opening = readOpeningDates(run.raktar);
  if (femir) callOrSay("LELTARFELD", {Value(run.raktar), run.nCikkszam}, "A leltár könyvelése");
  collectLines(run);

  restore.grafic = true;
  rt::assignVar("SMGrafic", Value(false));
  bool written = false;
  try {
    written = replayRows(run);
  } catch (const rt::RuntimeError&) {
    listClose();
    throw;
  }

  dropWorkTable(run);
  if (run.deletedSeen) {
    FIZTORLOT(pub("forg"));
    run.deletedSeen = false;
  }
  rt::currentTask().settings.deleted = restore.deletedWas;
  HIBADOK();
  HIBAIR();
  if (run.list) listPrint(written);
  mark.done();
}

VAB_REGISTER(stock_regen) { rt::registerEntryPoint("REGEN", [](Args) { REGEN(); return Value(); }, 0, 0); }

}  // namespace vab::stock
