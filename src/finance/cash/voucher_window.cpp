// The cash voucher window PTAR_KARB: its call and modes, the layout values of the form value
// array, the refusals before it opens, the defaults of a new voucher with its provisional
// number, the loading of a stored one, and putting back the caller's state on every way out.
#include "finance/cash/voucher_window.h"

#include <atomic>
#include <map>
#include <mutex>

#include "finance/cash/desks.h"
#include "finance/cash/voucher_items.h"
#include "finance/cash/voucher_save.h"

#include "app/screen/metrics.h"
#include "app/screen/winstack.h"
#include "platform/gui/focus.h"
#include "platform/gui/window.h"
#include "app/start/program.h"
#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/per_task.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/helpers/document_numbers.h"
#include "docstore/write_unit.h"
#include "sales/invoices/closed_period.h"
#include "ui/dialog_words.h"
#include "ui/form/form_values.h"
#include "ui/lookup/doc_numbers.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/stdmsg.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "ui/lookup/code_lookup.h"
#include "util/workarea_save.h"

namespace vab::finance::cash {

using rt::Value;

namespace {

std::atomic<int> gFejLen{0}, gTetLen{0}, gRovatDb{0}, gTemaHossz{8};
std::atomic<int> gTetDb{0};

std::mutex gHookMu;
std::map<Hook, WindowStep>& hooks() {
  static std::map<Hook, WindowStep> m;
  return m;
}

rt::PerTask<std::vector<VoucherWindow*>>& openWindows() {
  static rt::PerTask<std::vector<VoucherWindow*>> s;
  return s;
}

// Keeps the window on its task's stack of open voucher windows while it runs.
struct WindowOnStack {
  explicit WindowOnStack(VoucherWindow& w) : list(openWindows().mine()) { list.push_back(&w); }
  ~WindowOnStack() { list.pop_back(); }
  std::vector<VoucherWindow*>& list;
};

Value pub(const char* name) { return rt::publics::get(name); }
bool pubTrue(const char* name) { return util::varValue(name).logicalOr(false); }

// The runtime's own file test on the plain name (no data path list).
bool plainFile(const char* name) { return rt::callFunction("FILE", {Value(std::string(name))}).logicalOr(false); }

// A marker file's whole content, found on the data path; "" when absent or unreadable.
std::string markerText(const char* name) {
  const std::string where = FILEPATH(name);
  if (where.empty()) return "";
  std::string text;
  if (!rt::readFile(rt::resolveTaskPath(where), text)) return "";
  return text;
}

using vab::say;

// A named routine of another part of the window that must be there: its answer, or NIL after
// telling the user it is missing (found false).
Value byName(const char* name, std::vector<Value> args, bool& found) {
  found = rt::functionExists(name);
  return util::callOrSay(name, std::move(args), std::string("A(z) ") + name + " rutin");
}

int language() {
  const int n = static_cast<int>(util::varValue("R_Nyelv").numberOr(1));
  return n >= 1 && n <= 3 ? n : 1;
}

std::string partOf(Hook h) {
  switch (h) {
    case Hook::ItemGrid: return util::pick3("A pénztárbizonylat tételei", "Die Posten des Kassenscheins", "The voucher items");
    case Hook::Entry: return util::pick3("A pénztárbizonylat rögzítése", "Die Eingabe des Kassenscheins", "Voucher entry");
    case Hook::Delete: return util::pick3("A pénztárbizonylat törlése", "Das Löschen des Kassenscheins", "Voucher deletion");
    case Hook::Browse: return util::pick3("A pénztárbizonylatok áttekintése", "Die Übersicht der Kassenscheine", "Voucher view");
    case Hook::PreFill:
    case Hook::HandOver: return util::pick3("A számlák átvétele", "Die Übernahme der Rechnungen", "The invoice hand-over");
    case Hook::AutoWrite: return util::pick3("Az automatikus pénztárbizonylat", "Der automatische Kassenschein", "The automatic voucher");
  }
  return "";
}

// Runs a hook of another part; a missing one is named to the user and answers false.
bool runHook(Hook h, VoucherWindow& w) {
  WindowStep step = windowHook(h);
  if (!step) {
    say(partOf(h) + " nem érhető el ebben a változatban.");
    return false;
  }
  return step(w);
}

// The caller's state, put back on every way out after the window began to change it.
class CallerState {
 public:
  explicit CallerState(VoucherWindow& w) : w_(w) {}
  ~CallerState() { restore(); }
  CallerState(const CallerState&) = delete;
  CallerState& operator=(const CallerState&) = delete;

  // Clears the calling area's filter (kept as it was, block and text).
  void clearFilter() {
    auto& ws = table::workAreas();
    w_.callerArea = ws.current();
    table::WorkArea* a = ws.currentArea();
    if (!a || a->alias().empty() || a->filterText().empty()) return;
    w_.SavFilt = a->filterText();
    block_ = a->filterBlock();
    a->clearFilter();
    w_.filterCleared = true;
  }
  void keepGetList() {
    if (Value* gl = rt::varRef("GetList")) {
      if (!rt::isEmpty(*gl)) w_.savedGetList = *gl;
      *gl = Value::array();
      getListTouched_ = true;
    }
  }
  void restore() {
    if (done_) return;
    done_ = true;
    auto& ws = table::workAreas();
    if (w_.locked) {
      if (table::WorkArea* h = ws.area(ptarfejArea())) h->dbrunlock(static_cast<uint32_t>(w_.lockedRecord));
      w_.locked = false;
    }
    if (w_.areaSaved) {
      const int area = ptarfejArea();
      if (area > 0) ws.select(area);
      DBREST(w_.aSav);
      w_.areaSaved = false;
    }
    if (w_.filterCleared) {
      if (table::WorkArea* a = ws.area(w_.callerArea)) a->setFilter(block_, w_.SavFilt);
      w_.filterCleared = false;
    }
    if (w_.nTetArea > 0 && w_.nTetRec > 0) {
      if (table::WorkArea* t = ws.area(w_.nTetArea)) t->goTo(static_cast<uint32_t>(w_.nTetRec));
    }
    if (w_.keysSaved) {
      util::callIfExists("RESTSETK", {w_.savedKeys});
      w_.keysSaved = false;
    }
    if (w_.dateFormatSet) {
      rt::currentTask().settings.dateFormat = w_.savedDateFormat.stringOr(rt::currentTask().settings.dateFormat);
      w_.dateFormatSet = false;
    }
    if (getListTouched_) {
      if (Value* gl = rt::varRef("GetList")) *gl = w_.savedGetList.isNil() ? Value::array() : w_.savedGetList;
    }
    if (w_.nJel < 4 && w_.endKey == 3) refreshCallingBrowse();
  }

  // An accepted edit shows in the cash voucher browse it was opened from: its current row when
  // the caller is on the header table, every row otherwise.
  static void refreshCallingBrowse() {
    const Value b = util::callIfExists("GETKBROWS");
    if (!b.isObject()) return;
    const Value cargo = b.asObject()->getMember("cargo");
    if (!cargo.isArray() || cargo.asArray()->size() < 3) return;
    const Value third = cargo.asArray()->at(3);
    table::WorkArea* cur = table::workAreas().currentArea();
    const std::string alias = cur ? rt::upper(cur->alias()) : std::string();
    if (!third.isString() || !rt::upper(third.asString()).starts_with("PTAR") || !alias.starts_with("PTAR")) return;
    b.asObject()->callMethod(alias == "PTARFEJ" ? "refreshCurrent" : "RefreshAll", {});
  }

 private:
  int ptarfejArea() const {
    const Value d = pub("ptarfej");
    if (!TableDesc::isDescriptor(d)) return 0;
    return table::workAreas().areaOf(TableDesc(d).alias());
  }
  VoucherWindow& w_;
  rt::BlockPtr block_;
  bool done_ = false;
  bool getListTouched_ = false;
};

table::WorkArea* header() { return table::workAreas().currentArea(); }

int fieldWidth(table::WorkArea* h, int pos) {
  if (!h || pos < 1 || pos > h->fieldCount()) return 0;
  return static_cast<int>(h->fieldDef(pos).len);
}

std::string blanks(table::WorkArea* h, int pos) { return std::string(static_cast<size_t>(fieldWidth(h, pos)), ' '); }

// The signatories of the last new voucher: "PTARSZEM.TXT", one person code per line.
void lastSignatories(VoucherWindow& w) {
  if (!plainFile("PTARSZEM.TXT")) return;
  std::string text;
  if (!rt::readFile(rt::resolveTaskPath("PTARSZEM.TXT"), text)) return;
  size_t p = 0;
  for (int k = 1; k <= 4 && p <= text.size(); ++k) {
    size_t e = text.find('\n', p);
    if (e == std::string::npos) e = text.size();
    const double code = rt::val(std::string_view(text).substr(p, e - p)).value;
    if (code != 0 && code == code && code > -1e6 && code < 1e6) aGetPut(w.aGet, kKind + 5 + k, Value(code, 0));
    p = e + 1;
  }
}

bool isForint(const std::string& dev) {
  if (rt::functionExists("PTFT")) return rt::callFunction("PTFT", {Value(dev)}).logicalOr(true);
  const std::string d(rt::alltrim(dev));
  return d.empty() || d == "HUF";
}

// A desk whose series is past the last code character ("" from SORSZGEN) numbers nothing: said,
// and the window stays shut.
bool seriesUsable(const VoucherWindow& w, const Value& series) {
  if (!rt::alltrim(series.stringOr("")).empty()) return true;
  say(seriesRefusedText(w.nPenztar));
  return false;
}

// The defaults of a new voucher, its series and its provisional number. False: refused.
bool newVoucher(VoucherWindow& w) {
  table::WorkArea* h = header();
  const std::string kind = w.cBeKi;
  aGetPut(w.aGet, kKind, Value(kind));
  w.cIrany = kind == "B" ? "+" : "-";
  const rt::Date today = rt::clock::today();
  aGetPut(w.aGet, kDate, Value(today));
  aGetPut(w.aGet, kPartnerName, Value(blanks(h, kPartnerName)));
  aGetPut(w.aGet, kPartner, Value(0));
  for (int i = kAmount; i <= kCashier; ++i) aGetPut(w.aGet, i, Value(0));
  aGetPut(w.aGet, totalElem(), Value(0));
  aGetPut(w.aGet, forintTotalElem(), Value(0));
  aGetPut(w.aGet, kFulfilment, Value(today));
  lastSignatories(w);
  if (pubTrue("DEVIZAS") && util::logicalIfExists("VANDEVPENZ", {}, false)) {
    aGetPut(w.aGet, kCurrency, Value("   "));
    aGetPut(w.aGet, kRate, Value(0));
  }
  if (w.nAzonPos) aGetPut(w.aGet, w.nAzonPos, Value(blanks(h, w.nAzonPos)));
  if (w.nUzlagPos) aGetPut(w.aGet, w.nUzlagPos, Value(0));
  if (w.nAfaKatPos) aGetPut(w.aGet, w.nAfaKatPos, Value(blanks(h, w.nAfaKatPos)));
  if (!w.aAtad.isNil()) {
    w.lAtad = true;
    if (!runHook(Hook::PreFill, w)) return false;
  }
  if (h) h->goBottom();
  w.lAzonEves = rt::alltrim(util::varValue("cPBiz_Pic").stringOr("")).size() > 0 &&
                util::varValue("cPBiz_Pic").stringOr("").size() > 6;
  if (!w.lAzonEves) {
    // The next running key, only shown: the save draws the number again.
    bool found = false;
    const Value key = byName("UJKULCS", {pub("ptarfej"), Value(false)}, found);
    if (!found) return false;
    aGetPut(w.aGet, kNumber, key);
    return true;
  }
  const bool several = pubTrue("lTobbPenzt");
  bool found = false;
  Value series;
  if (several && rt::isEmpty(w.nPenztar)) {
    w.nPenztar = byName("PENZTARBE", {Value(), Value(), Value(kind)}, found);
    if (!found || rt::isEmpty(w.nPenztar)) return false;
    series = byName("SORSZGEN", {w.nPenztar, Value(kind)}, found);
    if (!found || !seriesUsable(w, series)) return false;
    rt::assignVar("cTphKod", series);
    const std::string invoiceDev = w.cDev;
    std::string dev;
    if (TableDesc::isDescriptor(pub("penztar"))) {
      dev = lookup::KODKIF(pub("penztar"), w.nPenztar, Value(4), Value(false)).stringOr("");
      if (rt::functionExists("DEVSET")) dev = rt::callFunction("DEVSET", {Value(dev)}).stringOr(dev);
    }
    dev = std::string(rt::alltrim(dev));
    if (dev.empty()) dev = "HUF";
    w.cDev = dev;
    if (dev != "HUF") w.lFt = false;
    aGetPut(w.aGet, kCurrency, Value(dev));
    if (!invoiceDev.empty() && isForint(invoiceDev) && !isForint(dev)) {
      w.lValtasKell = true;
      w.nSzlaOssz = aGetAt(w.aGet, rowStart(1) + kRowAmount).numberOr(0);
    }
  } else if (several || util::logicalIfExists("BEKIKULON", {}, false)) {
    series = byName("SORSZGEN", {w.nPenztar, Value(kind)}, found);
    if (!found || !seriesUsable(w, series)) return false;
    rt::assignVar("cTphKod", series);
  }
  // The provisional number: shown, never taken (the save draws it).
  const bool separate = several || util::logicalIfExists("BEKIKULON", {}, false);
  if (separate)
    sales::SZLASZGENP(Value(w.nJel), w.aGet, Value(1), Value(1), aGetAt(w.aGet, kDate), Value(3), Value(1), Value(false));
  else
    lookup::SZLASZGEN(Value(w.nJel), w.aGet, Value(1), Value(1), aGetAt(w.aGet, kDate), Value(3), Value(1), Value(false));
  return true;
}

// Finds the voucher (the current record or a seek in order 1), checks it for modes 2 and 3,
// locks and loads it. False: refused (with its message).
bool existingVoucher(VoucherWindow& w) {
  table::WorkArea* h = header();
  if (!h) return false;
  Value key = w.xBizSzam;
  const bool numeric = h->fieldDef(1).type == 'N';
  if (numeric && key.isString()) key = Value(rt::parseNumber(std::string(rt::alltrim(key.asString()))), 0);
  if (!numeric && key.isNumeric()) key = Value(rt::str(key.asNumber(), fieldWidth(h, 1)));
  if (!numeric && key.isString()) key = Value(rt::padr(key.asString(), static_cast<size_t>(fieldWidth(h, 1))));
  const bool onIt = !h->eof() && h->recNo() > 0 && rt::valuesEqual(h->fieldGet(1), key, true) && !rt::isEmpty(key);
  if (!onIt && (rt::isEmpty(key) || !h->seek(key, false))) {
    say("Nincs ilyen bizonylat !", {.title = Value(WMG("H"))});
    return false;
  }
  if (w.nJel == 2 || w.nJel == 3) {
    const Value win = util::callIfExists("MESSAGW");
    bool found = false;
    const Value closed = byName("PZUTDAT", {h->fieldGet(kDesk)}, found);
    if (!found) return false;
    const Value date = h->fieldGet(kDate);
    // A voucher-range register closes up to a voucher number (text numbers in key order).
    const bool byNumber = !closed.isDate() && closedFor(h->fieldGet(kDesk), Value::array({h->fieldGet(1), Value(), date}));
    if (byNumber || (closed.isDate() && !closed.asDate().empty() && date.isDate() && !(closed.asDate() < date.asDate()))) {
      say(std::string("A bizonylat lezárt időszakba esik !|Nem ") + (w.nJel == 2 ? "módosítható" : "törölhető") + " !", {.title = {}, .window = win});
      return false;
    }
    if (util::logicalIfExists("KOMPKONT", {}, false) && h->fieldCount() >= kPostingMarkBase &&
        !rt::isEmpty(h->fieldGet(kPostingMarkBase))) {
      byName("PFELADVOLT", {}, found);
      return false;
    }
    const int back = util::logicalIfExists("FUNKCIO", {}, false) ? 42 : 0;
    Value recorded = h->fieldGet(kRecorded);
    if (recorded.isDate() && !recorded.asDate().empty()) recorded = Value(rt::addDays(recorded.asDate(), -back));
    const Value refuse = byName("RDATELL", {Value(w.nJel), recorded}, found);
    if (!found || refuse.logicalOr(false)) return false;
    if (!util::logicalIfExists("LVOGAP", {}, false) && !sales::NAPDELL(date, Value(), Value(w.nFeladPos))) return false;
    h = header();
    if (!DB_IO(pub("ptarfej"), DBIO_RLOCK)) return false;
    w.locked = true;
    w.lockedRecord = static_cast<int>(h->recNo());
  }
  const int n = std::min(P_FEJ_LEN(), h->fieldCount());
  for (int i = 1; i <= n; ++i) aGetPut(w.aGet, i, h->fieldGet(i));
  util::callIfExists("TETOLVASO", {Value(w.nJel)});
  if (pubTrue("DEVIZAS")) {
    w.cDev = aGetAt(w.aGet, kCurrency).stringOr("");
    w.lFt = isForint(w.cDev);
  }
  w.nPenztar = aGetAt(w.aGet, kDesk);
  const Value total = util::callIfExists("PTETOSSZ");
  aGetPut(w.aGet, totalElem(), total.isNumeric() ? total : Value(0));
  const Value forint = util::callIfExists("PTDEVTOFT", {aGetAt(w.aGet, kRate), aGetAt(w.aGet, totalElem())});
  aGetPut(w.aGet, forintTotalElem(), forint.isNumeric() ? forint : aGetAt(w.aGet, totalElem()));
  return true;
}

// Modes 2 and 3: the direction of the voucher's links.
void linkDirection(VoucherWindow& w) {
  w.cIrany = w.cBeKi == "B" ? "+" : "-";
  if (!rt::functionExists("SZAMVISZ")) return;
  const std::string other = w.cIrany == "+" ? "-" : "+";
  const Value mine = rt::callFunction("SZAMVISZ", {aGetAt(w.aGet, kNumber), Value(w.cIrany), Value(1), Value("P")});
  if (!rt::isEmpty(mine)) return;
  const Value theirs = rt::callFunction("SZAMVISZ", {aGetAt(w.aGet, kNumber), Value(other), Value(1), Value("P")});
  if (!rt::isEmpty(theirs)) w.cIrany = other;
}

}  // namespace

// ---- layout values ----

void P_ST_FELTOLT(const Value& nFejLen, const Value& nTetLen) {
  gFejLen = static_cast<int>(nFejLen.numberOr(0));
  if (!nTetLen.isNil() && !rt::isEmpty(nTetLen)) {
    gTetLen = static_cast<int>(nTetLen.numberOr(0));
    gRovatDb = gTetLen - 2;
    gTemaHossz = 8;
  }
}
int itemFieldCount() { return gTetLen; }
int P_FEJ_LEN() { return gFejLen > 0 ? gFejLen.load() : 18; }
int PT_ROVATDB() { return gRovatDb > 0 ? gRovatDb.load() : 5; }
int jobNumberWidth() { return gTemaHossz; }
void setJobNumberWidth(int width) { gTemaHossz = width; }

int P_TET_DB() {
  if (const int n = gTetDb.load(); n > 0) return n;
  int n = 8;
  if (VANFILE("PAFAMEGJ.TXT")) n = 9;
  if (!FILEPATH("PTARTTDB.TXT").empty()) {
    const double v = rt::val(markerText("PTARTTDB.TXT")).value;
    if (v >= 6 && v <= 20) n = static_cast<int>(v);
  }
  // No more rows than the item number field can number (9 for its one digit).
  n = std::min(n, itemNumberLimit(itemNumberWidth()));
  int expected = 0;
  gTetDb.compare_exchange_strong(expected, n);
  return gTetDb.load();
}

namespace switches_detail {
void resetRowCount() { gTetDb = 0; }
}  // namespace switches_detail

Value aGetAt(const Value& aGet, int n) {
  if (!aGet.isArray() || n < 1 || static_cast<size_t>(n) > aGet.asArray()->size()) return Value();
  return aGet.asArray()->at(static_cast<size_t>(n));
}

void aGetPut(const Value& aGet, int n, const Value& v) {
  if (!aGet.isArray() || n < 1 || static_cast<size_t>(n) > aGet.asArray()->size()) return;
  aGet.asArray()->at(static_cast<size_t>(n)) = v;
}

std::string VoucherWindow::kind() const {
  const std::string k = aGetAt(aGet, kKind).stringOr(cBeKi);
  return k.empty() ? cBeKi : k;
}

VoucherWindow* currentWindow() {
  auto& list = openWindows().mine();
  return list.empty() ? nullptr : list.back();
}

void setWindowHook(Hook which, WindowStep step) {
  std::lock_guard lk(gHookMu);
  if (step) hooks()[which] = std::move(step);
  else hooks().erase(which);
}

WindowStep windowHook(Hook which) {
  std::lock_guard lk(gHookMu);
  auto it = hooks().find(which);
  return it == hooks().end() ? WindowStep() : it->second;
}

std::string rowLabel(int r) { return r < 10 ? std::to_string(r) + "." : std::to_string(r); }

// ---- the window ----

bool PTAR_KARB(const Value& xBizSzam, int nJel, const Value& cBeKi, const Value& aAtad, const Value& nPenztar) {
  // A modification a stopped station left is made whole first.
  docstore::changeUnitsFinish(kCashChangeKind);
  docstore::changeUnitsFinish(kCashDeleteKind);
  VoucherWindow w;
  w.xBizSzam = xBizSzam;
  w.nJel = nJel;
  w.cBeKi = cBeKi.stringOr("");
  w.aAtad = aAtad.isArray() ? aAtad : Value();
  w.nPenztar = nPenztar;
  rt::PrivateScope scope;
  // 1. The window's switches.
  const std::string firm = FELHNEV();
  w.lSutu = firm.starts_with("SUTU");
  w.lTemaSzam = rt::varExists("tema") && !w.lSutu;
  w.aWin = Value::array({Value(2), Value(1), Value(21), Value(79), Value(), Value(true), Value(3), Value(1)});
  w.alTet.assign(static_cast<size_t>(P_TET_DB()), false);
  w.cTphMent = util::varValue("cTphKod");
  if (table::WorkArea* a = table::workAreas().currentArea()) w.SavFilt = a->filterText();
  w.aPButton = Value::array();
  w.buttonStep = DEF_FONTWIDTH() * 13.5;
  w.lDuplaEll = PROGNEV() == "VAB" ? true : util::varValue("lKITetel").numberOr(-1) == 0;
  w.lNyomtat = rt::isEmpty(nPenztar) && PBNYOM();
  w.language = language();
  w.lPFAdo = VANFILE("PFORDADO.TXT");
  // 2. The form values and their companions; the number series stays this window's own.
  w.aGet = scope.declare("aGet", Value::array(std::vector<Value>(static_cast<size_t>(aGetSize()))));
  scope.declare("oPSumIrStatic");
  scope.declare("oPDevSumIrStatic");
  scope.declare("oHelp");
  scope.declare("aTrFldVez", Value::array());
  scope.declare("cTphKod", w.cTphMent);
  // 3. Archive data declined: nothing changed yet.
  if (ARCHIVNEM(nJel)) return false;
  WindowOnStack onStack(w);
  CallerState caller(w);
  // 4. The calling area's filter.
  caller.clearFilter();
  // 5.
  w.lFokEllKell = pubTrue("lFelad") && !plainFile("UTOKONT.TXT");
  // 6.
  caller.keepGetList();
  if (!rt::varExists("GetList")) scope.declare("GetList", Value::array());
  // 7. The item table's area and record.
  const Value items = pub("ptartet");
  if (TableDesc::isDescriptor(items)) {
    w.nTetArea = table::workAreas().areaOf(TableDesc(items).alias());
    if (w.nTetArea > 0 && w.nTetArea == w.callerArea)
      if (table::WorkArea* t = table::workAreas().area(w.nTetArea)) w.nTetRec = static_cast<int>(t->recNo());
  }
  // 8. PTARFEJ in order 1.
  const Value desc = pub("ptarfej");
  if (!TableDesc::isDescriptor(desc) || !DBSET(desc, w.aSav, Value(1))) return false;
  w.areaSaved = true;
  table::WorkArea* h = header();
  if (!h) return false;
  // 9. The optional header fields.
  w.nDKeszlPos = h->fieldPos("PTDKESZL");
  w.nAzonPos = h->fieldPos("PTAZON");
  w.nFeladPos = h->fieldPos("PTFELJEL");
  w.nAfaKatPos = h->fieldPos("PAFAKAT");
  w.nUzlagPos = h->fieldPos("PTUZLAG");
  if (w.nDKeszlPos < 0) w.nDKeszlPos = 0;
  if (w.nAzonPos < 0) w.nAzonPos = 0;
  if (w.nFeladPos < 0) w.nFeladPos = 0;
  if (w.nAfaKatPos < 0) w.nAfaKatPos = 0;
  if (w.nUzlagPos < 0) w.nUzlagPos = 0;
  // 10. Empty item rows; the pictures of the legal title and the partner code.
  util::callIfExists("GETTOR", {Value(w.lTemaSzam), Value(w.lPFAdo)});
  w.cJogcPic = util::callIfExists("JOGCPIC");
  {
    const Value p = h->fieldGet(kPartner);
    const int width = fieldWidth(h, kPartner);
    w.cPartPic = Value(PIC_GEN(rt::str(p.numberOr(0), width > 0 ? width : 4), false, nJel));
  }
  // 11.
  if (nJel == 1) {
    if (!newVoucher(w)) return false;
  } else if (!existingVoucher(w)) {
    return false;
  }
  // 12. Texts and accounts of item row 1 from the handed-over invoices.
  if (w.aAtad.isArray() && !runHook(Hook::HandOver, w)) return false;
  // 13. The automatic voucher, written without the form (a new one only: a stored voucher
  // handed over again opens in the form, never as a second header).
  if (nJel == 1 && w.aAtad.isArray() && rt::varExists("lAutoGen") && pubTrue("lAutoGen")) return runHook(Hook::AutoWrite, w);
  // 14.
  if (nJel == 2 || nJel == 3) linkDirection(w);
  // 15. Geometry, title and the list-panel fields.
  const std::string title = PBFEJLEC(w.language, aGetAt(w.aGet, kKind).stringOr(w.cBeKi)) + LMG(nJel, Value(true));
  auto& win = *w.aWin.asArray();
  double bottom = win.at(3).numberOr(21), right = win.at(4).numberOr(79);
  bottom += (nJel == 1 || nJel == 2) ? 4 : 3;
  if (w.lTemaSzam) right += jobNumberWidth();
  if (w.lPFAdo) right += 19;
  if (P_TET_DB() != 8) bottom += P_TET_DB() - 8;
  win.at(3) = Value::number(bottom);
  win.at(4) = Value::number(right);
  w.bottomRow = bottom;
  w.rightColumn = right;
  w.panel = panelFieldList();
  if (windowHook(Hook::ItemGrid) == nullptr && nJel <= 2) {
    say(partOf(Hook::ItemGrid) + " nem érhető el ebben a változatban.");
    return false;
  }
  const Hook run = nJel <= 2 ? Hook::Entry : nJel == 3 ? Hook::Delete : Hook::Browse;
  if (!windowHook(run)) {
    say(partOf(run) + " nem érhető el ebben a változatban.");
    return false;
  }
  if (auto focus = gui::appFocus()) w.oOldFocus = Value(rt::ObjectPtr(focus));  // the view steps through it
  auto window = ABLAKNYIT(w.aWin, Value(title), Value(), Value(), Value(4));
  w.oWin = window ? Value(rt::ObjectPtr(window)) : Value();
  struct Closer {
    ~Closer() { ABLAKZAR(); }
  } closer;
  buildVoucherForm(w);
  w.lMentve = runHook(run, w) && w.lMentve;
  return w.lMentve;
}

Value panelFieldList() {
  const Value empty(rt::CodeBlock::fromFunction([](rt::Args) { return Value(""); }, "{||''}"));
  std::vector<Value> rows{Value(1), Value(12), Value(3), Value(4)};
  rows.push_back(Value::array({Value(""), empty}));
  for (int r = 1; r <= P_TET_DB(); ++r) rows.push_back(Value::array({Value(rowLabel(r)), empty}));
  for (int n = 7; n <= 11; ++n) rows.emplace_back(Value(n));
  return Value::array(std::move(rows));
}

VAB_REGISTER(cash_window) {
  rt::registerFunction(
      "PTAR_KARB",
      [](rt::Args a) { return Value(PTAR_KARB(a[1], static_cast<int>(a[2].numberOr(4)), a[3], a[4], a[5])); }, 2, 5);
  rt::registerFunction("P_ST_FELTOLT", [](rt::Args a) { return P_ST_FELTOLT(a[1], a[2]), Value(); }, 1, 2);
  rt::registerFunction("P_TET_DB", [](rt::Args) { return Value(P_TET_DB()); }, 0, 0, true);
}

}  // namespace vab::finance::cash
