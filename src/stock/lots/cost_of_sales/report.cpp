// ELABELST: the settings, the selection form, the filters and title, and the two work tables of
// the report of goods sold valued at purchase cost; the collection and the browse follow.
#include "stock/lots/cost_of_sales/report.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "db/access/access.h"
#include "master/partners/form_aids.h"
#include "platform/rt/clock.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/lists/work_tables.h"
#include "stock/lots/cost_of_sales/collection.h"
#include "stock/lots/cost_of_sales/error_list.h"
#include "stock/lots/cost_of_sales/report_views.h"
#include "util/byname.h"
#include "util/date_checks.h"
#include "util/work_table_files.h"

namespace vab::stock::cos {

using rt::Value;

namespace {

Value pub(const char* name) { return rt::publics::get(name); }
using util::callIfExists;
Value arr(std::vector<Value> items) { return Value::array(std::move(items)); }
std::string trimmed(const Value& v) { return std::string(rt::alltrim(v.stringOr(""))); }
Value var(const char* name) { return util::varValue(name); }

const char* const kTitle = "Eladott áruk beszerzési értéken";
const char* const kNbsp = "\xC2\xA0";  // character 255 of code page 852

Value blockOf(std::function<Value()> fn, std::string source) {
  return Value(rt::CodeBlock::fromFunction([fn = std::move(fn)](rt::Args) { return fn(); }, std::move(source)));
}

// The work area of a descriptor opened in `order`; 0 when it does not open.
int selectArea(const Value& desc, int order, bool lock = false) {
  if (!TableDesc::isDescriptor(desc)) return 0;
  Value area;
  if (!DBSELECT(desc, Value(lock), Value(order), Value(), &area)) return 0;
  return static_cast<int>(area.numberOr(0));
}

// The run's work tables and everything the run changed for them, put back on every way out.
struct RunCleanup {
  ReportRun& run;
  std::vector<std::string> tables;       // without extension
  std::vector<std::string> files;        // further files (index files)
  bool restoreDeleted = false;
  ~RunCleanup() {
    auto& areas = table::workAreas();
    for (int area : {run.totalsArea, run.linesArea})
      if (area && areas.area(area)) areas.close(area);
    run.totalsArea = run.linesArea = 0;
    for (size_t i = 0; i < tables.size(); ++i) util::removeTableFiles(tables[i], i == 0 ? files : std::vector<std::string>{});
    if (restoreDeleted) rt::currentTask().settings.deleted = run.deletedBefore;
    if (run.pathAdded) SETPATH(run.pathSave);
  }
};

std::string timeDigits() {
  std::string t = rt::clock::timeString();
  std::erase(t, ':');
  return t;
}

// Claims "WD"+hhmmss+suffix and "WS" with the same digits in `dir`, each created new and empty,
// so that two tasks or two stations starting the report in the same second never share a table.
bool claimNames(const std::string& dir, std::string& digits) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    std::string wd;
    try {
      wd = rt::createUniqueFile(dir, "WD" + timeDigits(), ".DBF");
    } catch (const rt::RuntimeError&) {
      return false;  // a folder where nothing can be made: said by the caller
    }
    const std::string stem = std::filesystem::path(wd).stem().string();
    digits = stem.substr(2);
    const std::string ws = dir + "WS" + digits + ".DBF";
    const int fd = ::open(ws.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return true;
    }
    std::error_code ec;
    std::filesystem::remove(wd, ec);
  }
  return false;
}

int fieldWidth(table::WorkArea& wa, int pos, int* decimals = nullptr) {
  if (pos < 1 || pos > wa.fieldCount()) return 0;
  const table::FieldDef f = wa.fieldDef(pos);
  if (decimals) *decimals = f.dec;
  return f.len;
}

// The form's entry of a partner or supplier code.
Value partnerCheck() {
  return blockOf(
      [] {
        return callIfExists("KODELLEDIT", {pub("partner"), Value(false), Value(true), Value(true), Value(2), partners::partnerPickColumns(), Value(2)});
      },
      "{||KODELLEDIT(partner,.F.,.T.,.T.,2,aCols,2)}");
}

// The selection form; false on Esc.
bool askSelection(ReportRun& run) {
  Value getList = Value::array();
  rt::assignVar("GetList", getList);
  int bottom = 16;
  if (run.partnerField) ++bottom;
  if (run.exact) ++bottom;
  ++bottom;  // the article row
  if (run.femir) ++bottom;
  if (run.siteCount == 1) --bottom;
  callIfExists("ABLAKNYIT", {arr({Value(8), Value(18), Value(bottom), Value(62), Value(), Value(true), Value(3), Value(1)}), Value(run.title),
                     callIfExists("WMG", {Value("Kk")})});
  const int second = pub("SMEvezred").logicalOr(false) ? 30 : 32;
  auto say = [](int row, const char* text) {
    callIfExists("SAYGEN", {Value(), Value(), Value(), Value(row), Value(2), Value(rt::padr(text, 13))});
  };
  auto get = [&](int row, const Value& col, const char* name, const Value& valid, const Value& picture) {
    getList.asArray()->items.push_back(
        callIfExists("GETGEN", {Value(), Value(), Value(), Value(row), col, Value(), valid, util::varBlock(name), Value(name), picture}));
  };
  auto text = [](const char* src) { return Value(rt::macroBlock(src)); };
  int row = 1;
  say(row, "Időszak");
  get(row, Value(), "dDattol", text("{||!Empty(dDattol)}"), Value());
  get(row, Value(second), "dDatig", text("{||!Empty(dDatig).and.DATELL2(dDattol,dDatig)}"), Value());
  say(++row, "Termékcsoport");
  get(row, Value(), "cTol", text("{||ACSOPELL(.T.)}"), Value());
  get(row, Value(second), "cIg", text("{||ACSOPELL(.T.)}"), Value());
  if (run.siteCount > 1) {
    say(++row, "Telephely");
    const bool vose = rt::upper(callIfExists("H_UPPER", {pub("FelhNev")}).stringOr("")).starts_with("VÓSE");
    get(row, Value(), "nTelep", text("{||KODELLEDIT(tphely,.F.,.T.,.T.)}"), Value(vose ? "999" : "99"));
  }
  if (run.femir) {
    say(++row, "Fizetési mód");
    get(row, Value(), "cFizmod", text("{||KODELL(fizmod,{||KODEDIT(fizmod,1,.F.,1,FIZMFLDSPEC(),NIL,1)},.T.,.T.,NIL,nFMMezo,.T.)}"),
        Value("@!"));
  }
  if (run.partnerField) {
    say(++row, "Partnerkód");
    get(row, Value(), "nPartKod", partnerCheck(), pub("cPart_Pic"));
  }
  say(++row, "Árukód");
  get(row, Value(), "nCikk", text("{||KODELLEDIT(agtor,.F.,.T.,.T.,AGLSTSOR(),{1,2,3,4})}"), pub("P_ASZAM_"));
  if (run.exact) {
    say(++row, "Szállítókód");
    get(row, Value(), "nSzallKod", partnerCheck(), Value("9999"));
  }
  callIfExists("HELPCOLLECT", {getList, Value(), Value(), Value(),
                       arr({Value("DATTOL"), Value("DATIG"), Value("TCSOP"), Value("TCSOP"), Value("KTELEPKOD")})});
  const std::string dateFormat = GDATFORMSET(Value(1));
  int key = 27;
  while (rt::functionExists("READMODALR")) {
    const Value k = rt::callFunction("READMODALR", {getList, Value(), Value(10)});
    key = k.isNumeric() ? static_cast<int>(k.asNumber()) : 27;
    if (key == 27 || key == 3) break;
  }
  rt::currentTask().settings.dateFormat = dateFormat;
  callIfExists("HELPCLOSE");
  getList.asArray()->items.clear();
  callIfExists("ABLAKZAR");
  if (key != 3) return false;

  run.dDattol = var("dDattol").isDate() ? var("dDattol").asDate() : rt::Date();
  run.dDatig = var("dDatig").isDate() ? var("dDatig").asDate() : rt::Date();
  run.cTol = trimmed(var("cTol"));
  run.cIg = trimmed(var("cIg"));
  run.nTelep = static_cast<int>(var("nTelep").numberOr(0));
  run.cFizmod = trimmed(var("cFizmod"));
  run.nPartKod = var("nPartKod").numberOr(0);
  run.nCikk = var("nCikk");
  run.nSzallKod = var("nSzallKod").numberOr(0);
  return true;
}

// The structure of the totals table (CostSalesTotals) and of the lines table (CostSalesLines).
std::vector<table::FieldDef> totalsFields(const ReportRun& run, const table::FieldDef& code) {
  const int groupWidth = run.byAccount ? 9 : [&] {
    table::WorkArea* art = table::workAreas().area(run.articleArea);
    return (art ? fieldWidth(*art, 8) : 4) + 1;
  }();
  std::vector<table::FieldDef> f{code,
                                 {"W2", 'C', 40, 0},
                                 {"W3", 'N', run.qtyWidth, run.qtyDecimals},
                                 {"W4", 'N', run.valueWidth, 2},
                                 {"W5", 'N', run.qtyWidth, run.qtyDecimals},
                                 {"W6", 'N', run.valueWidth, 2},
                                 {"W7", 'N', run.valueWidth, 2},
                                 {"W8", 'C', 1, 0},
                                 {"W9", 'C', groupWidth, 0}};
  if (run.femir) {
    f.push_back({"W10", 'N', run.valueWidth, 2});
    f.push_back({"W11", 'N', run.valueWidth, 2});
  }
  return f;
}

std::vector<table::FieldDef> lineFields(const ReportRun& run, const table::FieldDef& code) {
  return {code,
          {"SZAMLSZM", 'C', 10, 0},
          {"TETSZ", 'N', 3, 0},
          {"W4", 'N', run.qtyWidth, 2},
          {"W5", 'N', run.valueWidth - 2, 2},
          {"W6", 'N', run.valueWidth, 2},
          {"W7", 'N', run.valueWidth - 2, 2},
          {"W8", 'N', run.valueWidth, 2}};
}

Value headings(std::vector<const char*> texts, const Value& first) {
  std::vector<Value> v{first.isArray() && first.asArray()->size() >= 1 ? first.asArray()->at(1) : Value("Cikkszám"),
                       first.isArray() && first.asArray()->size() >= 2 ? first.asArray()->at(2) : Value("Megnevezés")};
  for (const char* t : texts) v.emplace_back(t);
  return Value::array(std::move(v));
}

}  // namespace

bool ReportRun::articleGiven() const { return !rt::isEmpty(nCikk); }

namespace report_detail {

bool siteMatches(const ReportRun& run, const Value& lineSite, const Value& headerSite) {
  if (run.nTelep == 0) return true;
  const Value& site = run.straktarPos > 0 ? lineSite : headerSite;
  return static_cast<int>(site.numberOr(0)) == run.nTelep;
}

bool groupMatches(const ReportRun& run, const std::string& group) {
  if (run.cTol.empty()) return true;
  if (run.cIg.empty()) return group == run.cTol;
  return group >= run.cTol && group <= run.cIg;
}

std::string groupField(const ReportRun& run, const std::string& code, int field) {
  table::WorkArea* g = table::workAreas().area(run.groupArea);
  if (!g || code.empty() || field > g->fieldCount()) return "";
  if (g->orderCount() > 0 && g->order() > 0) {
    if (!g->seek(Value(rt::padr(code, static_cast<size_t>(g->fieldDef(1).len))), false) || g->eof()) return "";
    return trimmed(g->fieldGet(field));
  }
  for (g->goTop(); !g->eof(); g->skip())
    if (trimmed(g->fieldGet(1)) == code) return trimmed(g->fieldGet(field));
  return "";
}

std::string reportTitle(const ReportRun& run) {
  std::string t = kTitle;
  auto date = [](const rt::Date& d) { return callIfExists("DATATOSTR", {Value(d)}).stringOr(""); };
  if (!run.dDattol.empty()) t += std::string(kNbsp) + "(" + date(run.dDattol);
  if (!run.dDatig.empty()) t += " - " + date(run.dDatig) + ")";
  auto groupName = [&](const std::string& code) { return run.groupTable ? groupField(run, code, 2) : std::string(); };
  if (!run.cTol.empty()) {
    t += std::string(kNbsp) + "Árucsoport: " + run.cTol + " " + groupName(run.cTol);
    if (!run.cIg.empty()) t += " - " + run.cIg + " " + groupName(run.cIg);
  }
  if (run.nTelep != 0)
    t += std::string(kNbsp) + "Telephely: " + trimmed(callIfExists("KODKIF", {pub("tphely"), Value(run.nTelep), Value(2), Value(false)}));
  if (run.articleGiven()) t += std::string(kNbsp) + "Áru: " + trimmed(callIfExists("KODKIF", {pub("agtor"), run.nCikk, Value(2), Value(false)}));
  return t;
}

}  // namespace report_detail

void ELABELST(const Value& lSzall) {
  VAB_PROC("ELABELST");
  auto& areas = table::workAreas();
  ReportRun run;
  run.lSzall = lSzall.isLogical() && lSzall.asLogical();
  run.exact = pub("lEgzaktAr").logicalOr(false);
  run.femir = util::logicalIfExists("LFEMIR", {}, false);
  run.groupTable = !FILEPATH("ARUCSOP.DBF").empty() && TableDesc::isDescriptor(pub("arucsop"));
  run.partnerField = VANFILE("CEGELABE.TXT");
  run.title = kTitle;
  const Value sample = pub("A_KULCS");

  rt::PrivateScope scope;
  // The names the form's blocks and the called routines see.
  scope.declare("GetList", Value::array());
  scope.declare("dDattol", Value(rt::Date()));
  scope.declare("dDatig", Value(rt::Date()));
  scope.declare("nTelep", Value(0));
  scope.declare("cFizmod", Value(std::string(3, ' ')));
  scope.declare("nPartKod", Value(0));
  scope.declare("nCikk", sample);
  scope.declare("nSzallKod", Value(0));
  scope.declare("cID", Value(std::string()));
  scope.declare("cIDW", Value(std::string()));
  scope.declare("DbNev", Value(std::string()));
  scope.declare("DbNevW", Value(std::string()));
  scope.declare("aSortField", Value());

  // The sites: how many, and the code of the last one.
  if (const int sites = selectArea(pub("tphely"), 0)) {
    table::WorkArea& s = *areas.area(sites);
    for (s.goTop(); !s.eof(); s.skip()) {
      if (s.deleted()) continue;
      ++run.siteCount;
      run.lastSite = static_cast<int>(s.fieldGet(1).numberOr(0));
    }
  }
  if (run.groupTable) {
    run.groupArea = selectArea(pub("arucsop"), 1);
    table::WorkArea* g = areas.area(run.groupArea);
    if (g && g->fieldCount() > 2 && fieldWidth(*g, 3) == 9 &&
        rt::upper(callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Csoportkód vagy főkönyvi szám szerint ?"), Value("Csoportkód/Főkönyvi szám"),
                                       Value("CF")})
                      .stringOr("")) == "F")
      run.byAccount = true;
  }
  if (VANFILE("ELABEPAR.TXT"))
    run.filledSiteOnly =
        rt::upper(callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Csak a kitöltött raktárkódú forgalmat ?"), Value(), Value("IN")}).stringOr("")) != "N";
  run.articleArea = selectArea(pub("agtor"), 1);
  if (!run.articleArea) return;
  const int groupWidth = fieldWidth(*areas.area(run.articleArea), 8);
  scope.declare("cTol", Value(std::string(static_cast<size_t>(std::max(groupWidth, 1)), ' ')));
  scope.declare("cIg", Value(std::string(static_cast<size_t>(std::max(groupWidth, 1)), ' ')));

  run.deletedBefore = rt::currentTask().settings.deleted;
  if (!askSelection(run)) return;
  RunCleanup cleanup{run, {}, {}, true};
  rt::currentTask().settings.deleted = true;

  // The supply tables open for the purchase totals; the sales lines by article.
  selectArea(pub("bszfej"), 1);
  if (const int bl = selectArea(pub("bsztet"), 2)) run.btraktarPos = areas.area(bl)->fieldPos("BTRAKTAR");
  run.head = pub(run.lSzall ? "szallfej" : "szlafej");
  run.lines = pub(run.lSzall ? "szalltet" : "szlatet");
  run.headArea = selectArea(run.head, 1);
  run.lineArea = selectArea(run.lines, 2);
  if (!run.headArea || !run.lineArea) return;
  {
    table::WorkArea& l = *areas.area(run.lineArea);
    run.straktarPos = l.fieldPos("STRAKTAR");
    int qd = 0;
    const int qw = fieldWidth(l, 4, &qd);
    run.qtyWidth = std::max(qw, 9) + 2;
    run.qtyDecimals = qd;
    run.valueWidth = std::max(fieldWidth(l, 8), 10) + 3;
  }

  // A new error list for this run; whatever an earlier one left is gone with it.
  ErrorListRun errors;
  run.title = report_detail::reportTitle(run);

  // The work directory on the data path list, and the names claimed there.
  run.workDir = RDRIVEGEN(run.pathSave);
  if (run.workDir.empty()) {
    run.workDir = rt::workDir();
    if (run.workDir.back() != '/') run.workDir += '/';
    std::vector<Value> items = run.pathSave.isArray() ? run.pathSave.asArray()->items : std::vector<Value>{};
    items.emplace_back(run.workDir);
    SETPATH(Value::array(std::move(items)));
  }
  run.pathAdded = true;
  std::string digits;
  if (!claimNames(run.workDir, digits)) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A munkaállomány nem hozható létre !")});
    return;
  }
  const std::string totalsName = "WD" + digits, byArticle = "W1" + digits, linesName = "WS" + digits;
  cleanup.tables = {run.workDir + totalsName, run.workDir + linesName};
  cleanup.files = {run.workDir + byArticle + ".NTX", run.workDir + byArticle + ".CDX"};

  const bool numericCodes = sample.isNumeric();
  const int codeWidth = numericCodes ? static_cast<int>(rt::utf8Length(pub("P_ASZAM_").stringOr("9999999999")))
                                     : std::max<int>(1, static_cast<int>(rt::utf8Length(sample.stringOr(""))));
  const table::FieldDef code{"W1", numericCodes ? 'N' : 'C', codeWidth, 0};

  // CostSalesTotals.
  const Value shortHeads = [&] {
    const Value a = pub("agtor");
    return TableDesc::isDescriptor(a) && a.asArray()->size() >= 3 ? a.asArray()->at(3) : Value();
  }();
  std::vector<const char*> totalTitles{"Beszerz.;mennyiség", "Beszerz.;értéke", "Eladott;mennyiség", "Ea.mennny.;besz.értéken",
                                       "Eladás értéke", "Hibajel", "Árucsop"};
  if (run.femir) {
    totalTitles.push_back("Előírt bruttó;eladási érték");
    totalTitles.push_back("Bruttó;eladási érték");
  }
  const Value tTitles = headings(totalTitles, shortHeads);
  IndexSpec byGroup{totalsName, "W9", Value("Csoportkód")};
  IndexSpec byCode{byArticle, "W1", Value("Termékkód")};
  run.totals = makeDescriptor(TableHead{totalsName, run.title, false, Value("DBFNTX")}, tTitles, tTitles, {byGroup, byCode});
  rt::assignVar("cID", Value(totalsName));
  rt::assignVar("DbNev", Value("'" + totalsName + "'"));
  scope.declare(totalsName, run.totals);
  const Value lTitles = arr({Value("Cikkszám"), Value("Értékesít.;számla"), Value("Tétel"), Value("Mennyiség"), Value("Egységár"),
                             Value("Eladás;értéke"), Value("Elszámolóár"), Value("Beszerz.;értéke")});
  run.salesLines = makeDescriptor(TableHead{linesName, "", false, Value("DBFNTX")}, lTitles, lTitles, {IndexSpec{linesName, "W1", Value("Cikkszám")}});
  rt::assignVar("cIDW", Value(linesName));
  rt::assignVar("DbNevW", Value("'" + linesName + "'"));
  scope.declare(linesName, run.salesLines);

  try {
    table::createTable(run.workDir + totalsName + ".DBF", totalsFields(run, code), table::Engine::DbfNtx);
    run.totalsArea = selectArea(run.totals, 1, true);
    table::createTable(run.workDir + linesName + ".DBF", lineFields(run, code), table::Engine::DbfNtx);
    run.linesArea = selectArea(run.salesLines, 1, true);
  } catch (const rt::RuntimeError&) {
    // Shown below as the table that could not be made.
  }
  if (!run.totalsArea || !run.linesArea) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A munkaállomány nem hozható létre !")});
    return;
  }

  collectSales(run);
  showReport(run);
}

VAB_REGISTER(stock_cost_of_sales_report) {
  rt::registerEntryPoint("ELABELST", [](rt::Args a) {
    ELABELST(a[1]);
    return Value();
  }, 0, 1);
}

}  // namespace vab::stock::cos
