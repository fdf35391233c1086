// The line editor of an invoice or delivery note (SZTETKARB): the lines in the line browse, the
// keys of the browse, and what leaving decides: a new document is numbered and written from
// its work tables, a modified one posts to stock what its lines changed, a cancelled one tells
// whether the deletion was confirmed.
//
// A new document is stored through the document write unit: its number is drawn there, its
// lines are written each with its stock posting, then its header; a save a stopped workstation
// left part way is finished at the next start of the editor or of the program.
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/menu/hotkeys.h"
#include "db/access/access.h"
#include "db/counters/counters.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "print/lists/work_name.h"
#include "sales/invoices/totals.h"
#include "stock/maintenance/key_restock.h"
#include "stock/posting/line_posting.h"
#include "sales/helpers/unit_posting.h"
#include "sales/helpers/work_files.h"
#include "docstore/write_unit.h"
#include "sales/invoices/header_editor.h"
#include "sales/invoices/header_rules.h"
#include "sales/lines/article_fields.h"
#include "sales/lines/editor_setup.h"
#include "sales/lines/line_editor.h"
#include "sales/lines/line_helpers.h"
#include "sales/lines/line_values.h"
#include "ui/entry/yesno.h"
#include "ui/lookup/lookup_common.h"
#include "util/byname.h"
#include "util/callstack.h"
#include "util/workarea_save.h"
#include "util/work_table_files.h"

namespace vab::sales::lines {

using rt::Value;
namespace fs = std::filesystem;

namespace {

using rt::at;
bool isEmptyArg(const Value& v) { return v.isNil() || rt::isEmpty(v); }

using util::pick3;

using lookup::common::block;

bool corrective(const Value& remark) {
  return rt::upper(rt::ltrim(remark.stringOr(""))).rfind("HELYES", 0) == 0;
}

// Opens a journal table in a work area of its own; 0 when it cannot be opened.
int openJournalTable(const std::string& path, const std::string& alias) {
  table::OpenSpec spec;
  spec.file = path;
  spec.alias = alias;
  try {
    return table::workAreas().use(spec, 0);
  } catch (const rt::RuntimeError&) {
    return 0;
  }
}

constexpr const char* kKind = "SZTETKARB";

// What the header editor writes back into a document's header after its lines: its state
// (field 13) and, for an export document in a currency, the currency total (field 21).
struct WriteBack {
  int state = 0;
  bool currency = false;
  static WriteBack of(const Value& extra, size_t at) {
    return {static_cast<int>(rt::at(extra, at).numberOr(0)), rt::at(extra, at + 1).logicalOr(false)};
  }
};

// The write-back of the document of the header entries `aGet`, settled as the header editor
// settles it.
WriteBack headerWriteBack(const Value& aGet, bool delivery) {
  Value exp;
  rt::findVar("lExp", exp);
  if (exp.isNil()) {
    exp = Value(LEXPVIZSG(at(aGet, 5)));
    rt::assignVar("lExp", exp);
  }
  const bool currency = exp.logicalOr(false) && VANFILE("DEVIZAS.TXT") && !rt::isEmpty(at(aGet, 19)) &&
                        util::logicalIfExists("DEVIZAS", {at(aGet, 19)}, true);
  return {delivery ? 1 : 2, currency};
}

// extra of the unit: {warehouse, production numbers, picked order rows, their records, the
// article's place in a row, credit note, the header's state and currency write-back}.
Value extraAt(const docstore::WriteUnit& u, size_t n) { return at(u.extra, n); }

// How a line of the unit is posted: the picked order rows are the editor's while it saves, the
// journal's copy when a later start finishes it.
void withPosting(const docstore::WriteUnit& u, int line, void (*fn)(const Value&, const StoredLinePosting&)) {
  stock::PickedOrders picked{extraAt(u, 3), extraAt(u, 4), static_cast<int>(extraAt(u, 5).numberOr(0))};
  StoredLinePosting how;
  how.warehouse = extraAt(u, 1);
  how.productionNumbers = extraAt(u, 2);
  how.creditNote = extraAt(u, 6).logicalOr(false);
  how.picked = &picked;
  how.unit = &u;
  how.line = line;
  fn(u.number, how);
}
void postLine(const docstore::WriteUnit& u, int i) { withPosting(u, i, postStoredLine); }

// A save whose stock table cannot be opened stores nothing: its lines would stand unposted.
bool stockTableOpens(const docstore::WriteUnit&) {
  const Value raktar = rt::publics::get("raktar");
  if (!TableDesc::isDescriptor(raktar)) return true;
  try {
    if (DBSELECT(raktar, Value(false), Value(1))) return true;
  } catch (const rt::RuntimeError&) {
    // damaged or gone: told below like one held by another station
  }
  util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(pick3("A készlet állomány nem nyitható meg !|A bizonylat nem került mentésre.",
                                                                   "Die Bestandsdatei kann nicht geöffnet werden !|Der Beleg ist nicht gespeichert.",
                                                                   "The stock table cannot be opened !|The document is not saved."))});
  return false;
}
void repairLine(const docstore::WriteUnit& u, int i) { withPosting(u, i, repairStoredLine); }

}  // namespace

void lineErrorBox() {
  if (rt::functionExists("RTETHIBA")) {
    rt::callFunction("RTETHIBA");
    return;
  }
  util::callIfExists("RMESSAGEBOX", {Value(), Value(pick3("Tétel hiba", "Zeilenfehler", "Line error")),
                                     Value(pick3("A tételek hiányoznak,|vagy nem elérhetők !",
                                                 "Die Zeilen fehlen|oder sind nicht erreichbar !",
                                                 "The lines are missing|or not available !"))});
}

int SZTETBEFEJ() { return docstore::writeUnitsFinish(kKind) + docstore::changeUnitsFinish(kKind) + docstore::changeUnitsFinish(kDocumentCancelKind); }

bool LineEditor::saveNew(const Value& aGet) {
  auto& areas = table::workAreas();
  const Value workDesc = util::varValue("DB_TFile");
  table::WorkArea* work = areas.area(nSzlaTetFile);
  const int headerWork = static_cast<int>(args_.nFejDBWork.numberOr(0));
  table::WorkArea* hw = headerWork > 0 ? areas.area(headerWork) : nullptr;
  table::WorkArea* header = areas.area(nSzlaFej);
  if (!work || !hw || !header) {
    lineErrorBox();
    return false;
  }
  const bool keepEmpty = corrective(at(aGet, 17));
  std::vector<uint32_t> kept;
  for (uint32_t r = 1; r <= work->lastRec(); ++r) {
    work->goTo(r);
    if (work->deleted()) continue;
    if (isEmptyArg(work->fieldGet(3))) continue;
    if (isEmptyArg(work->fieldGet(4)) && !keepEmpty) continue;
    kept.push_back(r);
  }
  if (kept.empty()) {
    // Nothing to keep: no number is drawn and no header written.
    lineErrorBox();
    discardNew();
    return true;
  }

  const bool lSzallTables = args_.lSzall && rt::publics::get("lSzallVan").logicalOr(false);
  docstore::WriteUnit u;
  u.kind = kKind;
  u.headerTable = lSzallTables ? "szallfej" : "szlafej";
  u.lineTable = lSzallTables ? "szalltet" : "szlatet";
  u.numberDate = at(aGet, 2);
  std::vector<Value> head;
  hw->goTo(1);
  for (int f = 1; f <= hw->fieldCount(); ++f) head.push_back(f == 1 ? Value() : hw->fieldGet(f));
  u.header = Value::array(std::move(head));
  std::vector<Value> lines;
  for (uint32_t r : kept) {
    work->goTo(r);
    std::vector<Value> line;
    for (int f = 1; f <= work->fieldCount(); ++f) line.push_back(f <= 2 ? Value() : work->fieldGet(f));
    lines.push_back(Value::array(std::move(line)));
  }
  u.lines = Value::array(std::move(lines));
  // The header editor's write-back after the lines is the unit's finishing step.
  const WriteBack back = headerWriteBack(aGet, args_.lSzall);
  u.extra = Value::array({args_.nTelepKod, util::varValue("aTetTermSzam"), util::varValue("aRendTet"), util::varValue("aRendRec"),
                          util::varValue("nCikkSzPos"), util::varValue("lJovair"), Value(back.state), Value(back.currency)});
  switch (docstore::writeUnitWrite(u)) {
    case docstore::WriteOutcome::Written:
      firstLine = static_cast<int>(u.firstLineRecord);
      break;
    case docstore::WriteOutcome::Left:
      firstLine = 0;
      util::callIfExists("RMESSAGEBOX",
                         {Value(), Value(), Value(pick3("A bizonylat mentése nem fejeződött be !|A program a következő indításkor befejezi.",
                                                        "Der Beleg ist nicht ganz gespeichert !|Das Programm beendet es beim nächsten Start.",
                                                        "The document is not saved in full !|The program finishes it at its next start."))});
      break;
    default:
      // Nothing was stored: back to the lines.
      return false;
  }
  aGet.asArray()->items[0] = u.number;
  args_.nSzlSzam = u.number;
  // The lines table shows the stored document's lines.
  if (firstLine > 0) {
    const Value lineDesc = rt::publics::get(u.lineTable);
    if (Value area; DBSELECT(lineDesc, Value(false), Value(1), Value(), &area))
      areas.area(static_cast<int>(area.numberOr(0)))->goTo(static_cast<uint32_t>(firstLine));
  }
  // The work tables go; the line table's descriptor comes back.
  const int headerArea = nSzlaFej;
  eraseWorkTables();
  areas.select(headerArea);
  return true;
}

void LineEditor::eraseWorkTables() {
  auto& areas = table::workAreas();
  if (lineTableArea > 0) areas.select(lineTableArea);
  const int headerWork = static_cast<int>(args_.nFejDBWork.numberOr(0));
  if (headerWork > 0 && areas.area(headerWork)) SZERASE_C(Value(headerWork));
  if (lineTableArea > 0 && nSzlaTetFile != lineTableArea && areas.area(nSzlaTetFile)) SZERASE_C(Value(nSzlaTetFile));
  if (lineTableArea > 0) {
    setLineFile(lineTableArea);
    areas.select(lineTableArea);
  }
  if (!savedLineDesc.isNil()) {
    rt::assignVar("DB_TFile", savedLineDesc);
    savedLineDesc = Value();
  }
}

void LineEditor::discardNew() {
  firstLine = 0;
  eraseWorkTables();
}

namespace {

// The totals of a stored document's header written again from its lines, as the header editor
// writes them after the lines: the stored net and breakdowns, and the gross; with `back` its
// state and currency total too. The header's record lock is the header editor's where it holds
// it. False when the header could not be had.
bool writeDocumentTotals(const std::string& headerTable, const Value& number, const WriteBack* back = nullptr) {
  auto& areas = table::workAreas();
  const Value head = rt::publics::get(headerTable);
  if (!TableDesc::isDescriptor(head) || !DBSELECT(head, Value(false), Value(1))) return false;
  const int area = areas.current();
  table::WorkArea* h = areas.currentArea();
  const Value key = number.isString() ? Value(rt::padr(number.asString(), static_cast<size_t>(h->fieldDef(1).len))) : number;
  if (!h->seek(key, false) || h->deleted()) return true;  // no header: nothing to total
  const uint32_t rec = h->recNo();
  const bool held = h->isLocked(rec);
  if (!held && !DB_IO(head, DBIO_RLOCK)) return false;
  Value currency;
  TotalsCall call;
  call.number = number;
  call.force = call.rewrite = true;
  call.currency = &currency;
  const double total = std::abs(documentTotals()(call));
  areas.select(area);
  h->goTo(rec);
  h->fieldPut(12, Value::number(total, 2));
  if (back) {
    if (back->state > 0) h->fieldPut(13, Value(back->state));
    if (back->currency && !rt::isEmpty(currency)) h->fieldPut(21, Value::number(std::abs(currency.numberOr(0)), 2));
  }
  if (total == 0) {
    // No line left: the stored nets the total leaves untouched are nothing too.
    for (const char* n : {"SZFNETTO", "SZFNETTOD"})
      if (const int p = h->fieldPos(n); p > 0) h->fieldPut(p, Value::number(0, 2));
  }
  DB_IO(head, DBIO_COMMIT);
  if (!held) DB_IO(head, DBIO_UNLOCK);
  return true;
}

// The finishing step of a new document: the header editor's write-back after its lines, inside
// the unit, so that no kill leaves the lines stored and the header's totals old. A journal of
// an earlier layout, without the state, gets its totals alone.
bool finishHeader(const docstore::WriteUnit& u) {
  const WriteBack back = WriteBack::of(u.extra, 7);
  return writeDocumentTotals(u.headerTable, u.number, &back);
}

// The lines as a change found them (rows of field values) taken back from a copy of them in a
// work table of the lines' layout. False when the copy cannot be made.
bool takeBackOpened(table::WorkArea* lw, bool delivery, const Value& rows, TakeBack how) {
  auto& areas = table::workAreas();
  const WorkName name = claimWorkName(delivery ? "SZALLW" : "SZLAW");
  int copy = 0;
  try {
    table::createTable(name.path + ".DBF", lw->structure(), lw->engine());
    copy = openJournalTable(name.path + ".DBF", name.id);
  } catch (const rt::RuntimeError&) {
    copy = 0;
  }
  if (copy > 0) {
    table::WorkArea* c = areas.area(copy);
    for (const Value& row : rows.asArray()->items) {
      c->append();
      for (int f = 1; f <= c->fieldCount() && row.isArray() && static_cast<size_t>(f) <= row.asArray()->size(); ++f)
        c->fieldPut(f, row.asArray()->at(f));
    }
    c->commit();
    const int articles = ACTAGTOR();
    if (articles > 0) c->addRelation(articles, "CIKKSZAM");
    areas.select(copy);
    how.firstRecord = 1;
    how.keepLines = true;
    takeBackLines(how);
    areas.close(copy);
  }
  util::removeTableFiles(name.path);
  return copy > 0;
}

// A modification whose writer died part way: the lines as it found them taken back where the
// stopped run had not (their order lines' delivered quantities exactly once), the stock of
// every key its lines named when it began or name now made again from the documents, and its
// totals from its lines.
bool repairChange(const docstore::ChangeUnit& u) {
  auto& areas = table::workAreas();
  const Value lineDesc = rt::publics::get(u.lineTable);
  if (!TableDesc::isDescriptor(lineDesc) || !DBSELECT(lineDesc, Value(false), Value(1))) return false;
  table::WorkArea* lw = areas.currentArea();
  const int store = lw->fieldPos("STRAKTAR");
  const Value site = at(u.extra, 1);
  std::vector<std::pair<Value, Value>> keys;
  const auto name = [&](Value warehouse, const Value& article) {
    if (isEmptyArg(article)) return;
    if (warehouse.numberOr(0) <= 0) warehouse = site;
    for (const auto& [w, a] : keys)
      if (w.numberOr(0) == warehouse.numberOr(0) && rt::rtrim(a.stringOr("")) == rt::rtrim(article.stringOr(""))) return;
    keys.emplace_back(warehouse, article);
  };
  if (!u.before.asArray()->items.empty() &&
      !takeBackOpened(lw, u.lineTable == "szalltet", u.before, {u.number, 1, at(u.extra, 2), site, true, at(u.extra, 3).logicalOr(false), &u}))
    return false;
  areas.select(lw->number());
  for (const Value& line : u.before.asArray()->items) name(store > 0 ? at(line, static_cast<size_t>(store)) : site, at(line, 3));
  {
    bool& hideDeleted = rt::currentTask().settings.deleted;
    const bool hid = hideDeleted;
    hideDeleted = false;
    const Value key = u.number.isString() ? Value(rt::padr(u.number.asString(), static_cast<size_t>(lw->fieldDef(1).len))) : u.number;
    const bool found = lw->seek(key, false);
    const uint32_t first = found ? lw->recNo() : 0;
    for (bool f = found; f && !lw->eof() && docstore::sameDocumentNumber(lw->fieldGet(1), u.number); lw->skip(1))
      name(store > 0 ? lw->fieldGet(store) : site, lw->fieldGet(3));
    hideDeleted = hid;
    // The lines as they stand deliver their order lines again where the change had not.
    if (first > 0) redeliverChangedLines(u.number, first, at(u.extra, 2), &u);
    areas.select(lw->number());
  }
  bool ok = true;
  for (const auto& [warehouse, article] : keys) ok = stock::restockKey(warehouse, article) && ok;
  const WriteBack back = WriteBack::of(u.extra, 4);
  return writeDocumentTotals(u.headerTable, u.number, &back) && ok;
}

}  // namespace

void LineEditor::beginChange() {
  const bool lSzallTables = args_.lSzall && rt::publics::get("lSzallVan").logicalOr(false);
  change = docstore::ChangeUnit{};
  change.kind = kKind;
  change.headerTable = lSzallTables ? "szallfej" : "szlafej";
  change.lineTable = lSzallTables ? "szalltet" : "szlatet";
  change.number = args_.nSzlSzam;
  std::vector<Value> before;
  for (const OpenedLine& o : opened) before.push_back(Value::array(o.fields));
  change.before = Value::array(std::move(before));
  // The header's write-back after the lines goes with the change's totals.
  const WriteBack back = headerWriteBack(util::varValue("aFejGet"), args_.lSzall);
  change.extra = Value::array({args_.nTelepKod, cRendSzam, Value(util::varValue("lJovair").logicalOr(false)), Value(back.state),
                               Value(back.currency)});
  // The clerk edits the lines before they are posted.
  change.entry = true;
  if (!docstore::changeUnitBegin(change))
    util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(pick3("A módosítás naplója nem írható !|Megszakadás esetén futtassa le a készletregenerálást !",
                                                                     "Das Journal der Änderung fehlt !|Nach einem Abbruch Bestände neukalkulieren !",
                                                                     "The journal of the change cannot be written !|After a break run the stock rebuild !"))});
}

void LineEditor::postChanges() {
  if (change.journalFd < 0) {
    if (!changeWrites()) postingNotMade();
    return;
  }
  // Not written whole: the journal left behind is repaired at once, as the next start would.
  if (!docstore::changeUnitWrite(change, [this] { return changeWrites(); }) && docstore::changeUnitsFinish(kKind) == 0) postingNotMade();
}

bool LineEditor::changeWrites() {
  auto& areas = table::workAreas();
  const int la = lineTableArea > 0 ? lineTableArea : nSzlaTetFile;
  table::WorkArea* lw = areas.area(la);
  if (!lw) return false;
  // The lines as opened, from a copy of them, taken back; then the lines as they are posted.
  if (!opened.empty()) {
    std::vector<Value> rows;
    for (const OpenedLine& o : opened) rows.push_back(Value::array(o.fields));
    // The order lines' delivered quantities and the returns movements through the journal.
    const bool copied = takeBackOpened(lw, args_.lSzall, Value::array(std::move(rows)),
                                       {args_.nSzlSzam, 1, cRendSzam, args_.nTelepKod, true, util::varValue("lJovair").logicalOr(false),
                                        change.journalFd >= 0 ? &change : nullptr});
    if (!copied) {
      // Without the old lines' take-back the new posting would count them twice: the stock stays
      // as posted.
      areas.select(la);
      opened.clear();
      return false;
    }
  }
  areas.select(la);
  bool& hideDeleted = rt::currentTask().settings.deleted;
  const bool hid = hideDeleted;
  hideDeleted = false;
  const int width = lw->fieldDef(1).len;
  const Value key = args_.nSzlSzam.isString() ? Value(rt::padr(args_.nSzlSzam.asString(), static_cast<size_t>(width))) : args_.nSzlSzam;
  const bool found = lw->seek(key, false);
  hideDeleted = hid;
  if (found) {
    const int first = static_cast<int>(lw->recNo());
    // The kept lines' order deliveries, taken back with the lines as opened, come back first:
    // lines picked now get theirs from the posting.
    lw->goTo(static_cast<uint32_t>(first));
    redeliverChangedLines(args_.nSzlSzam, static_cast<uint32_t>(first), cRendSzam, change.journalFd >= 0 ? &change : nullptr);
    areas.select(la);
    lw->goTo(static_cast<uint32_t>(first));
    stock::LinePosting posting;
    posting.document = args_.nSzlSzam;
    posting.firstRecord = static_cast<uint32_t>(first);
    posting.warehouse = args_.nTelepKod;
    posting.productionNumbers = util::varValue("aTetTermSzam");
    stock::editorLinePosting()(posting);
    areas.select(la);
  }
  opened.clear();
  const WriteBack back = WriteBack::of(change.extra, 4);
  const bool totals = writeDocumentTotals(change.headerTable.empty() ? (args_.lSzall && rt::publics::get("lSzallVan").logicalOr(false) ? "szallfej" : "szlafej")
                                                                     : change.headerTable,
                                          args_.nSzlSzam, &back);
  areas.select(la);
  return totals;
}

void LineEditor::postingNotMade() {
  // The clerk is sent to the stock rebuild.
  util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(pick3("A készletmódosítás munkaállománya nem hozható létre !|Futtassa le a készletregenerálást !",
                                                                   "Die Arbeitsdatei der Lagerbuchung fehlt !|Bitte Bestände neukalkulieren !",
                                                                   "The work table of the stock posting cannot be made !|Please run the stock rebuild !"))});
}

int LineEditor::run() {
  auto& areas = table::workAreas();
  const int nJel = args_.nJel;
  const Value aGet = util::varValue("aFejGet");
  // A modification's journal is in place before any of its lines can change.
  if (nJel == 2 && !opened.empty()) beginChange();
  // 1-2: the leave block of a new document, the keys.
  if (nJel == 1) {
    const bool szall = args_.lSzall;
    leaveBlock = block([szall] {
      const std::string answer = util::callOrSay("MMGKER", {Value(szall ? 1 : 2)},
                                                 pick3("A véglegesítés kérdése", "Die Abschlussfrage", "The closing question"))
                                     .stringOr("");
      return Value(!answer.empty() && std::string("IJY").find(answer) != std::string::npos);
    }, "{||MMGKer(if(lSzall,1,2)) $ 'IJY'}");
  }
  std::string keyHelp = util::callIfExists("WMG", {Value(nJel < 3 ? "KNMj" : "KS")}).stringOr("");
  if (nJel == 2) {
    SETKEY_R(-8, block([] { return rt::callFunction("RTTOROL", {util::varValue("DB_TFile")}); },
                       "{||RTTorol(DB_TFile)}"));
    keyHelp += std::string(",F9:") + pick3("Tétel törlés", "Posten löschen", "Delete item");
  }
  if (remarks) {
    SETKEY_R(-3, block([nJel] { return util::callIfExists("SZMEGJE", {Value(nJel)}); }, "{||SzMegjE(nJel)}"));
    keyHelp += std::string(",F4:") + pick3("Megj.", "Bemerk.", "Notes");
  }
  SETKEY_R(-5, block([nJel] {
    return util::callOrSay("ARVALASZT", {Value(), Value(table::workAreas().current()), Value(nJel), Value(true)},
                           pick3("Az árválasztás", "Die Preiswahl", "The price choice"));
  }, "{||Arvalaszt(,Select(),nJel,.T.)}"));
  keyHelp += std::string(",F6:") + pick3("Árak", "Preise", "Prices");
  TESZAM(Value(0));

  const Value descNow = util::varValue("DB_TFile");
  Value savedTitle;
  bool shown = false;
  if (firstLine > 0) {
    areas.select(nSzlaTetFile);
    areas.area(nSzlaTetFile)->goTo(static_cast<uint32_t>(firstLine));
    // 5-6: the title, the flags, the title entry of the table shown.
    const Value number = args_.nSzlSzam;
    std::string title = number.isNumeric() ? std::string(rt::alltrim(rt::str(number.asNumber(), 12, 0))) : std::string(rt::rtrim(number.stringOr("")));
    if (args_.lSzall) title += pick3(" számú szállító", ".Lieferschein", ".waybill");
    else title += pick3(" számú számla", ".Rechnung", ".invoice") + pick3(" tételei", " Posten", " items");
    const Value untouched = Value::array(window.asArray()->items);
    Value flags = util::callIfExists("MFILL", {columns});
    if (!flags.isArray()) flags = Value::array(std::vector<Value>(columns.asArray()->size(), Value(false)));
    rt::PrivateScope browseScope;
    if (util::logicalIfExists("FOLITPEK", {}, false) && rt::upper(areas.currentArea()->alias()).rfind("SZALL", 0) == 0) {
      if (flags.asArray()->size() >= 3) flags.asArray()->items[2] = Value();
      browseScope.declare("GetElfFL");
      browseScope.declare("nBrMove", Value(0));
    }
    Value head = at(descNow, 1);
    savedTitle = at(head, 2);
    if (head.isArray() && head.asArray()->size() >= 2) head.asArray()->items[1] = Value(title);
    shown = true;

    Value browseState;
    Value total;  // the last total check's, empty before the first
    bool haveTotal = false;
    for (;;) {
      Value lastKey = Value(27);
      std::vector<Value> argv{descNow, Value::array(untouched.asArray()->items),
                              Value::array({Value(title), Value(keyHelp), mode3Block}), columns, browseState, leaveBlock,
                              Value(nJel < 3), colorRule, Value(nJel < 3), bTetBof, bTetEof, Value(), Value(), flags,
                              args_.nSzlSzam, Value(), lastKey};
      const Value result = rt::callFunction("TETBROWSE", rt::Args(std::span<Value>(argv)));
      browseState = argv[4];
      lastKey = argv[16];
      areas.select(nSzlaTetFile);
      if (result.isNumeric()) continue;
      if (nJel >= 3) {
        const std::string r = result.stringOr("");
        if (r.empty() || std::string("IJY").find(r) == std::string::npos) firstLine = 0;
        break;
      }
      bool accepted = result.isLogical() && result.asLogical();
      bool wrong = false;
      bool ask = false;
      if (lastKey.numberOr(0) == 27) {
        ask = nJel == 1;
      } else {
        std::vector<Value> t{total};
        wrong = rt::callFunction("OSSZELL", rt::Args(std::span<Value>(t))).logicalOr(false);
        total = t[0];
        haveTotal = true;
        areas.select(nSzlaTetFile);
        ask = wrong;
      }
      if (!ask && lastKey.numberOr(0) == 27) {
        postChanges();  // a modification left with Esc
        break;
      }
      if (ask) {
        const bool acceptOffered = haveTotal && total.isNumeric() && total.asNumber() == 0;
        const bool credit = util::varValue("lJovair").logicalOr(false);
        std::string text;
        if (wrong && credit) {
          text = pick3("A mennyiség vagy az ár negatív kell legyen !|Javítja ?", "Menge oder Preis muss negative Wert sein !|Korrigieren ?",
                       "The amount or price must be negative !|Do You modify ?");
        } else if (wrong) {
          text = pick3("Negatív vagy 0 érték !|Javítja ?", "0 Wert !|Korrigieren ?", "The value must be positive number !|Return to correction ?");
        } else {
          text = pick3("Stornozás következik !|Vissza kíván térni a javításhoz ?", "Stornierung folgt !|Zurück zur Modifizierung ?",
                       "Deletion follows !|Return to correction ?");
        }
        std::string captions = INGEN(1);
        std::string letters = INGEN(2);
        if (acceptOffered) {
          captions += pick3("/Elfogadja", "/Bestätigen", "/Accept");
          letters += pick3("E", "B", "A");
        }
        const std::string acceptLetter = pick3("E", "B", "A");
        const Value boxWindow = Value::array({Value(20), Value(2), Value(23), Value(40), Value(), Value(true), Value(5), Value(3)});
        const std::string answer =
            util::callIfExists("RMESSAGEBOX", {boxWindow,
                                               Value(wrong ? pick3("Érték hiba !", "Wertfehler !", "Value error !")
                                                           : pick3("Kilépés stornozással", "Austreten mit Stornierung",
                                                                   "Exit without creating invoice")),
                                               Value(text), Value(captions), Value(letters)})
                .stringOr("");
        areas.select(nSzlaTetFile);
        if (answer == "N") {
          if (nJel == 1) discardNew();
          else postChanges();
          break;
        }
        if (acceptOffered && answer == acceptLetter) {
          accepted = true;
        } else {
          areas.area(nSzlaTetFile)->goTo(static_cast<uint32_t>(firstLine));
          browseState = Value();
          continue;
        }
      }
      if (accepted) {
        if (nJel == 1) {
          // The transport cost of a small order.
          if (util::logicalIfExists("LSULAVA", {}, false)) {
            const Value pos = util::varValue("nSzallModPos");
            const Value mode = pos.numberOr(0) > 0 ? at(aGet, static_cast<size_t>(pos.numberOr(0))) : Value();
            if (mode.numberOr(0) == 1 && SZKTGKELL()) {
              const std::string a = util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Értékhatár alatti, szállítási költség kell !|Valóban végzett ?"),
                                                                       Value(), Value("IN")})
                                        .stringOr("");
              if (a.empty() || std::string("IYJ").find(a[0]) == std::string::npos) {
                areas.select(nSzlaTetFile);
                areas.area(nSzlaTetFile)->goTo(static_cast<uint32_t>(firstLine));
                browseState = Value();
                continue;
              }
            }
          }
          const Value headerGet = util::varValue("aFejGet");
          if (!saveNew(headerGet)) {
            // Nothing was stored: back to the lines.
            areas.select(nSzlaTetFile);
            areas.area(nSzlaTetFile)->goTo(static_cast<uint32_t>(firstLine));
            browseState = Value();
            continue;
          }
        } else {
          postChanges();
        }
        break;
      }
      if (nJel == 2) postChanges();
      else if (nJel == 1) discardNew();
      break;
    }
  } else if (nJel == 1) {
    discardNew();
  }
  if (shown) {
    Value head = at(util::varValue("DB_TFile"), 1);
    if (head.isArray() && head.asArray()->size() >= 2 && rt::valuesEqual(util::varValue("DB_TFile"), descNow, true))
      head.asArray()->items[1] = savedTitle;
    else if (Value h2 = at(descNow, 1); h2.isArray() && h2.asArray()->size() >= 2)
      h2.asArray()->items[1] = savedTitle;
  }
  // A modification posts whatever way it was left.
  if (nJel == 2 && !opened.empty()) postChanges();
  // A journal still held: the document is made exact from its lines before it goes.
  if (change.journalFd >= 0) docstore::changeUnitWrite(change, [this] { return repairChange(change); });
  const int result = nJel == 4 ? 0 : firstLine;
  restore();
  return result;
}

int SZTETKARB(const LineEditorArgs& args) {
  VAB_PROC("SZTETKARB");
  // A document whose writing stopped part way is finished first.
  SZTETBEFEJ();
  LineEditor ed(args);
  if (!ed.setUp()) return 0;
  if (args.nJel <= 1) {
    if (!ed.makeWorkTable()) {
      util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(pick3("A tételek munkaállománya nem hozható létre !",
                                                                       "Die Arbeitsdatei der Posten fehlt !",
                                                                       "The work table of the lines cannot be made !"))});
      ed.discardNew();
      ed.restore();
      return 0;
    }
    ed.takeOverOrders();
  }
  return ed.run();
}

rt::Seam<int(const LineEditorArgs&)>& lineEditor() {
  static rt::Seam<int(const LineEditorArgs&)> seam(SZTETKARB);
  return seam;
}

VAB_REGISTER(sales_lines_line_editor) {
  docstore::registerWriteUnitLineStep(kKind, postLine);
  docstore::registerWriteUnitLineRepair(kKind, repairLine);
  docstore::registerChangeUnitRepair(kKind, repairChange);
  docstore::registerWriteUnitStart(kKind, stockTableOpens);
  docstore::registerWriteUnitFinish(kKind, finishHeader);
  rt::registerFunction("SZTETKARB", [](rt::Args a) {
    LineEditorArgs args;
    args.nSzlSzam = a[1];
    args.nJel = static_cast<int>(a[2].numberOr(4));
    args.nJellAr = a[3];
    args.nTelepKod = a[4];
    args.lSzall = a[5].logicalOr(false);
    args.nFejDBWork = a[6];
    args.aTetAblak = a[7];
    return Value(SZTETKARB(args));
  }, 2, 7);
  rt::registerFunction("SZTETBEFEJ", [](rt::Args) { return Value(SZTETBEFEJ()); }, 0, 0);
}

}  // namespace vab::sales::lines
