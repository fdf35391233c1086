#include "stock/maintenance/stock_rebuild.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "db/access/access.h"
#include "db/access/run_tables.h"
#include "db/engine/engine.h"
#include "db/keys/keys.h"
#include "master/articles/article_values.h"
#include "platform/rt/codepage.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "stock/forms/stock_common.h"
#include "stock/lots/ledger.h"
#include "stock/maintenance/replay.h"
#include "stock/posting/stock_update.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::stock {

using rt::Args;
using rt::Value;

namespace {

Value box(const std::string& title, const std::string& text, const char* letters) {
  return rt::callFunction("RMESSAGEBOX", {Value(), Value(title), Value(text), Value(""), Value(letters)});
}

std::string markPath() { return rt::resolveTaskPath("KESZLFUT.TXT"); }

rt::Date dateOf(const Value& v) { return v.isDate() ? v.asDate() : rt::Date(); }

}  // namespace

void MHIBA() {
  rt::callFunction("RMESSAGEBOX",
                   {Value::array({Value(21), Value(10), Value(23), Value(67), rt::publics::get("MSGSZIN"), Value(true), Value(5), Value(3)}),
                    Value(), Value(byLanguage({"A feldolgozás nem futott le, meg kell ismételni !", "Prozess unterbrochen, muss nochmals wiederholt werden !",
                                               "Process interrupted, must be run again !"}))});
}

RunMark::RunMark(const std::string& run) : path_(markPath()) {
  std::string error;
  rt::writeFileAtomic(path_, run + "\r\n", &error);
}
RunMark::~RunMark() = default;
void RunMark::done() {
  std::error_code ec;
  std::filesystem::remove(path_, ec);
}

bool runMarkStands() {
  std::error_code ec;
  return std::filesystem::exists(markPath(), ec);
}

bool maintenanceAllowed() {
  if (!stockPostingOff()) return true;
  box("", byLanguage({"A készletkezelés ki van kapcsolva (KESZLETN.TXT), a feldolgozás nem indítható !",
                      "Die Lagerführung ist ausgeschaltet (KESZLETN.TXT), der Prozess kann nicht gestartet werden !",
                      "Stock keeping is switched off (KESZLETN.TXT), the process cannot be started !"}),
      "");
  return false;
}

void KESZLREG(bool confirm) {
  VAB_PROC("KESZLREG");
  if (!maintenanceAllowed()) return;
  const Tri title{"Készletregenerálás", "Bestände neukalkulieren", "Stocks rebuilding"};
  if (confirm && !yes(box(byLanguage(title),
                          byLanguage({"Készletek újraépítése a forgalom alapján.|Indítható ?",
                                      "Bestände werden laut Umsatz neukalkuliert.|Fortfahren ?",
                                      "Stocks will be rebuilt based on goods turnover.|Proceed ?"}),
                          "IN")))
    return;
  if (util::logicalIfExists("NETWORK", {}, true) &&
      !yes(box(byLanguage({"Ellenőrizze !", "Bitte prüfen !", "Please check !"}),
               byLanguage({"Hálózatos működés esetén más gépen nem lehet aktív a program !|Folytatható ?",
                           "In Netzwerkumgebung, alle Programmexemplare müssen geschlossen werden !|Fortfahren ?",
                           "In network environment, all other instances have to be closed !|Proceed ?"}),
               "IN")))
    return;
  if (runMarkStands()) MHIBA();  // the run before broke off: this one repeats it

  const bool sutu = util::logicalIfExists("SUTU_UJAR", {}, false);
  const bool exact = rt::publics::get("lEgzaktAr").logicalOr(false);
  rt::PrivateScope scope;
  // Single-user mode for this run's task only: every table it opens from here on is opened
  // exclusively, so another workstation that still holds one stops the run before it changes
  // anything.
  scope.declare("lNetwork", Value(false));
  const Value rakWork = makeDescriptor(TableHead{"RAK_WORK", "", false, {}});
  scope.declare("RakWork", rakWork);
  if (sutu) scope.declare("lKeszReg", Value(true));
  auto& settings = rt::currentTask().settings;
  struct Restore {
    rt::Settings& s;
    bool deleted;
    ~Restore() { s.deleted = deleted; }
  } restore{settings, settings.deleted};
  settings.deleted = false;

  table::WorkAreas& areas = table::workAreas();
  DB_IO(rakWork, DBIO_CLOSE);
  const Value raktar = rt::publics::get("raktar");
  // Every table of the run is taken before the turnover is cleared: a source that another
  // station holds would otherwise be left out of the replay and the stock come out short.
  RunTables held;
  if (!takeRebuildTables(held) || (exact && !held.takeIfPresent({"beszall", "kgykszl"}))) {
    MHIBA();
    return;
  }
  const int articleArea = openForRun("agtor");
  if (!openForRun("raktar") || !articleArea) {
    MHIBA();
    return;
  }
  RunMark mark("KESZLREG");
  std::vector<std::string> notPosted, removed;
  OpeningDates opening;

  // Before-image and zeroing.
  {
    const int stockArea = areas.current();
    table::WorkArea* wa = areas.currentArea();
    const std::string workPath = (std::filesystem::path(rt::taskDataDir()) / "RAK_WORK.DBF").string();
    std::error_code ec;
    for (const char* ext : {".DBF", ".DBT", ".FPT"}) std::filesystem::remove(std::filesystem::path(workPath).replace_extension(ext), ec);
    table::CopySpec copy;
    copy.path = workPath;
    copy.engine = table::engineByName("DBFNTX");
    table::copyTo(*wa, copy);
    Progress progress(byLanguage({"Forgalmi adatok nullázása", "Bestände leeren", "Emptying stocks"}), stockArea, wa->lastRec());
    std::string previous = "\x01";
    bool anyDeleted = false;
    for (wa->goTop(); !wa->eof(); wa->skip(1)) {
      DB_IO(raktar, DBIO_RLOCK);
      const std::string key = stockKeyText(wa->keyValue());
      const ArticleFacts a = articleFacts(articleArea, wa->fieldGet(2));
      if (!wa->deleted() && (a.noStock || key == previous)) {
        removed.push_back(rt::str(wa->fieldGet(1).numberOr(0), wa->fieldDef(1).len, 0) + " " + DATATOSTR(wa->fieldGet(2)) + " " + a.name);
        wa->deleteRecord();
      }
      previous = key;
      if (wa->deleted()) {
        anyDeleted = true;
      } else {
        if (!opening.count(key)) opening[key] = dateOf(wa->fieldGet(5));
        for (int f = 6; f <= 9; ++f) wa->fieldPut(f, Value::number(0));
        if (sutu)
          for (const char* n : {"RCSOKKE2", "RCSOKKE3", "RNOVEKE2", "RNOVEKE3"})
            if (wa->fieldPos(n) > 0) wa->fieldPut(n, Value::number(0));
      }
      DB_IO(raktar, DBIO_UNLOCK);
      progress.count();
    }
    DB_IO(raktar, DBIO_COMMIT);
    if (anyDeleted) {
      FIZTORLOT(raktar);
      if (!openForRun("raktar")) {
        MHIBA();
        return;
      }
    }
  }
  replayDocuments(articleArea, opening, !exact, [&](const ReplayedLine& l) {
    StockMove m;
    m.warehouse = l.warehouse;
    m.article = l.article;
    m.quantity = l.quantity;
    m.price = l.price;
    m.in = l.in;
    m.commit = false;
    m.partner = l.partner;
    PostingContext ctx;
    ctx.sourceArea = l.area;
    ctx.rebuild = sutu;
    if (!KESZALL(m, ctx)) notPosted.push_back(l.what);
    table::workAreas().select(l.area);
  });

  // The lots' used quantities from their links: a posting stopped between a lot and its link
  // leaves them apart.
  if (exact) lots::remakeUsed();

  // Revaluation at the articles' settlement prices.
  const Tri revalue{"Átértékelés", "Umwertung", "Revaluation"};
  if (!exact && !sutu &&
      yes(box(byLanguage(revalue),
              byLanguage({"A készleteket átértékeli az aktuális elszámoló árral ?", "Bestände laut aktuellen Verrechnungspreis umwerten ?",
                          "Revaluate stocks with actual booking price ?"}),
              "IN"))) {
    if (!DBSELECT(raktar, Value(true), Value(1))) {
      MHIBA();
    } else {
      table::WorkArea* wa = areas.currentArea();
      Progress progress(byLanguage(revalue), wa->number(), wa->lastRec());
      for (wa->goTop(); !wa->eof(); wa->skip(1), progress.count()) {
        if (wa->deleted()) continue;
        const double p = articleFacts(articleArea, wa->fieldGet(2)).price;
        wa->fieldPut(4, Value::number(rt::money::times(wa->fieldGet(3).numberOr(0), p)));
        wa->fieldPut(7, Value::number(rt::money::times(wa->fieldGet(6).numberOr(0), p)));
        wa->fieldPut(9, Value::number(rt::money::times(wa->fieldGet(8).numberOr(0), p)));
      }
      DB_IO(raktar, DBIO_COMMIT);
      DB_IO(raktar, DBIO_UNLOCK);
    }
  }

  // Comparison with the before-image.
  std::vector<std::string> report;
  const std::string reportPath = rt::resolveTaskPath("REGENHIB.TXT");
  {
    std::error_code ec;
    std::filesystem::remove(reportPath, ec);
  }
  const int stockArea = openForRun("raktar");
  Value workArea;
  if (stockArea && DBSELECT(rakWork, Value(false), Value(1), Value(), &workArea)) {
    table::WorkArea* before = areas.area(static_cast<int>(workArea.numberOr(0)));
    table::WorkArea* after = areas.area(stockArea);
    int nameWidth = -1;
    const auto qty = [](table::WorkArea* w) { return rt::money::sub(rt::money::add(w->fieldGet(3).numberOr(0), w->fieldGet(6).numberOr(0)), w->fieldGet(8).numberOr(0)); };
    for (before->goTop(); !before->eof(); before->skip(1)) {
      if (before->deleted()) continue;
      const Value warehouse = before->fieldGet(1);
      const Value article = before->fieldGet(2);
      const std::string code = DATATOSTR(article);
      if (nameWidth < 0) nameWidth = std::max(0, 55 - static_cast<int>(rt::utf8Length(code)));
      const std::string head = rt::str(warehouse.numberOr(0), before->fieldDef(1).len, 0) + " " + code + " ";
      const std::string name = articleFacts(articleArea, article).name;
      const double was = qty(before);
      if (!after->seek(db::RAKKULCS(warehouse, article), false)) {
        report.push_back(head + name + " Seek hiba");
        continue;
      }
      const double now = qty(after);
      if (now != was)
        report.push_back(head + rt::padr(rt::left(name, static_cast<size_t>(nameWidth)), static_cast<size_t>(nameWidth)) +
                         rt::str(was, 9, 2) + " ->" + rt::str(now, 9, 2));
    }
    DB_IO(rakWork, DBIO_CLOSE);
  }
  for (const std::string& r : removed) report.push_back(r + " " + byLanguage({"törölve", "gelöscht", "removed"}));
  for (const std::string& n : notPosted) report.push_back(n + " " + byLanguage({"nem könyvelt", "nicht gebucht", "not posted"}));
  mark.done();
  held.release();  // the report is read with the tables free for the other stations again
  if (report.empty()) return;
  std::string text = "Rakt. Cikkszám         Megnevezés";
  for (const std::string& r : report) text += "\r\n" + r;
  std::string error;
  if (!rt::writeFileAtomic(reportPath, rt::fromUtf8Subst(text, rt::CodePage::Cp852), &error)) {
    box("", byLanguage({"A fájl nem írható: ", "Datei nicht schreibbar: ", "File cannot be written: "}) + reportPath, "");
    return;
  }
  if (yes(box("", "Készletjavítás történt a rengenerálás során !|Lementve REGENHIB.TXT állományba.|Megtekinti ?", "IN")))
    util::callIfExists("MEDIT", {Value(text),
                                 Value::array({Value(0), Value(0), Value(23), Value(79), Value(), Value(true), Value(3), Value(1)}),
                                 Value("A regenerálás során megváltozott készletű áruk"), Value(false), Value(), Value(true)});
}

VAB_REGISTER(stock_rebuild) {
  // Call texts name it "KESZLREG": the open-debt watcher knows the run by it.
  rt::registerEntryPoint("KESZLREG", [](Args a) { KESZLREG(a.count() == 0); return Value(); }, 0, 1);
  rt::registerFunction("MHIBA", [](Args) { MHIBA(); return Value(); }, 0, 0);
}

}  // namespace vab::stock
