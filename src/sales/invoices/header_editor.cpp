#include "sales/invoices/header_editor.h"

#include <filesystem>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/helpers/unit_posting.h"
#include "docstore/write_unit.h"
#include "sales/invoices/doc_state.h"
#include "sales/invoices/header_rules.h"
#include "sales/invoices/order_link.h"
#include "sales/invoices/totals.h"
#include "sales/invoice_print/advance_invoices.h"
#include "sales/lines/header_checks.h"
#include "sales/lines/line_editor.h"
#include "stock/maintenance/key_restock.h"
#include "stock/posting/line_posting.h"
#include "ui/dialog_words.h"
#include "ui/form/entry_state.h"
#include "util/byname.h"
#include "util/sheet_columns.h"
#include "util/workarea_save.h"

namespace vab::sales {

using rt::Value;
using util::callIfExists;
using util::logicalIfExists;

namespace {

using doc::pick3;

void say(const Value& text, const Value& title = {}) { callIfExists("RMESSAGEBOX", {Value(), title, text}); }

// A routine of a module that is not there yet: without it the clerk is told so.
Value callOrSay(const char* name, std::vector<Value> args, const std::string& what) {
  if (rt::functionExists(name)) return rt::callFunction(name, std::move(args));
  say(Value(what + "|" + pick3("nem érhető el ebben a változatban.", "ist in dieser Version nicht verfügbar.",
                                "is not available in this version.")));
  return {};
}
Value wmg(const char* code) { return callIfExists("SZ_WMG", {Value(code)}); }
using vab::ask;
bool yes(const std::string& answer) { return !answer.empty() && std::string("IYJ").find(answer[0]) != std::string::npos; }

std::string fileOf(const Value& desc) { return rt::upper(doc::get(doc::get(desc, 1), 1).stringOr("")); }

// A copy of the descriptor's top level, element 1 and the first index spec copied too.
Value copyDescriptor(const Value& desc) {
  std::vector<Value> top = desc.asArray()->items;
  auto copyArray = [](const Value& v) { return v.isArray() ? Value::array(v.asArray()->items) : v; };
  if (!top.empty()) top[0] = copyArray(top[0]);
  if (top.size() >= 4) top[3] = copyArray(top[3]);
  return Value::array(std::move(top));
}

// The descriptor the form shows its labels from. Where the customer is the receiver and the payer
// the buyer, those two titles say so; the titles are a copy of this form's own, so that another
// window showing the header table meanwhile keeps the ordinary ones.
Value formDescriptor(const Value& desc) {
  if (!rt::upper(rt::publics::get("FelhNev").stringOr("")).starts_with("BIDO") || !desc.isArray()) return desc;
  Value copy = copyDescriptor(desc);
  auto& top = copy.asArray()->items;
  if (top.size() < 2 || !top[1].isArray() || top[1].asArray()->size() < 6) return desc;
  top[1] = Value::array(top[1].asArray()->items);
  auto& titles = top[1].asArray()->items;
  titles[4] = Value(titles[4].stringOr("") + pick3(" (átvevő)", " (Kunde)", " (Buyer)"));
  titles[5] = Value(pick3("Fizető cég (vevő)", "Kunde (Bezahl.)", "Customer (Payer)"));
  return copy;
}

// The live lines of a document, each its values by field number; the current area stays.
Value documentLines(const Value& lineDesc, const Value& number) {
  auto& areas = table::workAreas();
  const int here = areas.current();
  std::vector<Value> found;
  if (TableDesc::isDescriptor(lineDesc) && DBSELECT(lineDesc, Value(false), Value(1))) {
    table::WorkArea* lw = areas.currentArea();
    const Value key = number.isString() ? Value(rt::padr(number.asString(), static_cast<size_t>(lw->fieldDef(1).len))) : number;
    bool& hideDeleted = rt::currentTask().settings.deleted;
    const bool hid = hideDeleted;
    hideDeleted = false;
    for (bool f = lw->seek(key, false); f && !lw->eof() && docstore::sameDocumentNumber(lw->fieldGet(1), number); lw->skip(1)) {
      if (lw->deleted()) continue;
      std::vector<Value> fields;
      for (int i = 1; i <= lw->fieldCount(); ++i) fields.push_back(lw->fieldGet(i));
      found.push_back(Value::array(std::move(fields)));
    }
    hideDeleted = hid;
  }
  areas.select(here);
  return Value::array(std::move(found));
}

// A cancellation whose writer died part way is finished whole: the header and every line of
// the document deleted, and the stock of every key its lines named made again from the
// documents. A settled delivery note keeps its lines and their posting.
bool repairCancel(const docstore::ChangeUnit& u) {
  auto& areas = table::workAreas();
  const Value head = rt::publics::get(u.headerTable);
  const Value lineDesc = rt::publics::get(u.lineTable);
  if (!TableDesc::isDescriptor(head) || !TableDesc::isDescriptor(lineDesc)) return false;
  const Value site = doc::get(u.extra, 1);
  const bool settled = doc::get(u.extra, 2).logicalOr(false);
  bool& hideDeleted = rt::currentTask().settings.deleted;
  const bool hid = hideDeleted;
  hideDeleted = false;
  bool ok = true;
  const auto keyOf = [&](table::WorkArea* a) {
    return u.number.isString() ? Value(rt::padr(u.number.asString(), static_cast<size_t>(a->fieldDef(1).len))) : u.number;
  };
  const auto remove = [&](const Value& desc, table::WorkArea* a) {
    const bool held = a->isLocked(a->recNo());
    if (!held && !DB_IO(desc, DBIO_RLOCK)) return false;
    a->deleteRecord();
    DB_IO(desc, DBIO_COMMIT);
    if (!held) DB_IO(desc, DBIO_UNLOCK);
    return true;
  };
  // The header is the journal's own record: another one under the number is never touched.
  if (DBSELECT(head, Value(false), Value(1))) {
    table::WorkArea* h = areas.currentArea();
    const auto rec = static_cast<uint32_t>(doc::get(u.extra, 3).numberOr(0));
    if (rec >= 1 && rec <= h->lastRec()) {
      h->goTo(rec);
      if (!h->deleted() && docstore::sameDocumentNumber(h->fieldGet(1), u.number)) ok = remove(head, h);
    }
  } else {
    ok = false;
  }
  std::vector<std::pair<Value, Value>> keys;
  // The live lines taken back as the cancellation does, each order line's delivered quantity
  // exactly once beside what the stopped run wrote; the stock is made again below anyway.
  if (!settled && DBSELECT(lineDesc, Value(false), Value(1))) {
    table::WorkArea* lw = areas.currentArea();
    if (lw->seek(keyOf(lw), false))
      takeBackLines({u.number, lw->recNo(), doc::get(u.extra, 4), site, false, doc::get(u.extra, 5).logicalOr(false), &u});
  }
  if (!settled && DBSELECT(lineDesc, Value(false), Value(1))) {
    table::WorkArea* lw = areas.currentArea();
    const int store = lw->fieldPos("STRAKTAR");
    const int article = lw->fieldPos("CIKKSZAM");
    const auto name = [&](Value warehouse, const Value& item) {
      if (item.isNil() || rt::isEmpty(item)) return;
      if (warehouse.numberOr(0) <= 0) warehouse = site;
      for (const auto& [w, a] : keys)
        if (w.numberOr(0) == warehouse.numberOr(0) && rt::rtrim(a.stringOr("")) == rt::rtrim(item.stringOr(""))) return;
      keys.emplace_back(warehouse, item);
    };
    for (const Value& line : u.before.asArray()->items)
      name(store > 0 ? doc::get(line, store) : site, doc::get(line, article));
    for (bool f = lw->seek(keyOf(lw), false); f && !lw->eof() && docstore::sameDocumentNumber(lw->fieldGet(1), u.number); lw->skip(1)) {
      name(store > 0 ? lw->fieldGet(store) : site, lw->fieldGet(article));
      if (!lw->deleted()) ok = remove(lineDesc, lw) && ok;
    }
  } else if (!settled) {
    ok = false;
  }
  hideDeleted = hid;
  for (const auto& [warehouse, item] : keys) ok = stock::restockKey(warehouse, item) && ok;
  return ok;
}

struct Editor {
  Value number;
  int nJel = 4;
  bool keziSzam = false;
  bool szall = false;     // the delivery-note flag (from the form on: field 4 empty)
  bool tetMod = false;
  rt::PrivateScope scope;
  Value header, lines;    // descriptors
  Value save;             // DBSET's save record
  bool oldDeleted = true;
  int startArea = 0;
  bool locked = false, saved = false, released = false, formOpen = false;
  Value aGet, fields, formWindow;
  int workArea = 0;       // the work copy of a new document
  std::string workAlias;  // its alias, to tell it from a table that took its area later
  Value workDesc;
  Value oldMode;
  double advance = 0;
  bool agtorSwitched = false;
  Value agtorSaved;

  Value& priv(const char* name) { return *rt::varRef(name); }
  int recPos(const char* field) {
    table::WorkArea* w = table::workAreas().area(startArea);
    return w ? w->fieldPos(field) : 0;
  }
  table::WorkArea* headerArea() { return table::workAreas().area(startArea); }

  bool refuse(const Value& text, const Value& title = {}) {
    if (!text.isNil()) say(text, title);
    return false;
  }

  void restore() {
    DBREST(save);
    rt::currentTask().settings.deleted = oldDeleted;
  }

  bool run();
  bool checksBeforeForm(table::WorkArea& w);
  void switchArticles();
  void putArticlesBack();
  bool makeWorkCopy();
  void eraseWorkCopy();
  void writeHeader();
  void cancelDocument();
  void followOn();
  Value totalsAndPrint(bool noInvoiceDate, bool cash);
  void settleStatus(const Value& voucher, bool cash);
};

bool Editor::checksBeforeForm(table::WorkArea& w) {
  if (!logicalIfExists("NAPDELL", {w.fieldGet(2), w.fieldGet(1), Value(3)}, true)) return false;
  const int printed = w.fieldPos("SZLAPLD");
  if (nJel == 2 && !szall && printed > 0 && w.fieldGet(printed).numberOr(0) > 0) return refuse(wmg("15"));
  if (rt::publics::get("lPenzugy").logicalOr(false) && fileOf(header).starts_with("SZLAFEJ") && !doc::descriptor("kszamban").isNil() &&
      logicalIfExists("VANKAPOCS", {w.fieldGet(1), Value("+"), Value(nJel)}, false))
    return false;
  if (w.deleted()) return refuse(wmg("8"), wmg("6"));
  const rt::Date perf = w.fieldGet(2).asDate();
  if (nJel == 3 && !rt::isEmpty(w.fieldGet(4)) && rt::clock::today().julian() - perf.julian() > 14)
    return refuse(Value("14 napnál régebbi számla nem rontható le !"));
  if (fileOf(header).starts_with("SZALLFEJ") && w.fieldGet(13).numberOr(0) > 2)
    return refuse(Value("Számlázott szállító nem módosítható !"));
  locked = DB_IO(header, DBIO_RLOCK);
  return locked;
}

void Editor::switchArticles() {
  if (!logicalIfExists("KERAGTOR", {}, false)) return;
  if (ask("Megjelenítendő áruk köre", "KT", Value("Kereskedelmi/Teljes"), {.title = {}}) != "K") return;
  Value agtor = doc::descriptor("Agtor");
  if (agtor.isNil()) return;
  agtorSaved = copyDescriptor(agtor);
  auto& top = agtor.asArray()->items;
  auto setFirst = [&](size_t i, const char* name) {
    if (i < top.size() && top[i].isArray() && !top[i].asArray()->items.empty()) top[i].asArray()->items[0] = Value(name);
  };
  setFirst(0, "AGTORK");
  setFirst(3, "AGTORKSZ");
  setFirst(4, "AGTORKNV");
  setFirst(5, "AGTORKVK");
  agtorSwitched = true;
}

void Editor::putArticlesBack() {
  if (!agtorSwitched) return;
  Value agtor = doc::descriptor("Agtor");
  if (agtor.isNil()) return;
  auto& top = agtor.asArray()->items;
  const char* names[] = {"AGTOR", nullptr, nullptr, "AGTOR_SZ", "AGTOR_NV", "AGTOR_VK"};
  for (size_t i : {0u, 3u, 4u, 5u})
    if (i < top.size() && top[i].isArray() && !top[i].asArray()->items.empty()) top[i].asArray()->items[0] = Value(names[i]);
}

bool Editor::makeWorkCopy() {
  table::WorkArea* w = headerArea();
  if (!w) return false;
  Value copy = copyDescriptor(header);
  Value index = doc::get(doc::get(copy, 4), 1);
  std::vector<Value> args{index, Value(fileOf(header)), Value(true)};
  if (!rt::functionExists("SZWNEVGEN")) {
    callOrSay("SZWNEVGEN", {}, pick3("Új bizonylat munkapéldánya", "Arbeitskopie des Belegs", "Work copy of the document"));
    return false;
  }
  const Value name = rt::callFunction("SZWNEVGEN", rt::Args(std::span<Value>(args)));
  if (!name.isString() || name.asString().empty()) return false;
  // The work copy lies in the work directory; the descriptor names it by its bare name, which
  // is also its alias, as work tables are opened here.
  namespace fs = std::filesystem;
  const fs::path given(name.asString());
  const fs::path dir = given.is_absolute() ? given.parent_path() : fs::path(rt::workDir());
  const std::string base = rt::upper(given.filename().string());
  const std::string indexBase = rt::upper(fs::path(args[0].stringOr(base + "I")).filename().string());
  const std::string key = w->orderCount() >= 1 ? w->orderKey(1) : std::string("SZAMLSZAM");
  const std::string ext = w->indexExtension();
  const auto structure = w->structure();
  const table::Engine engine = w->engine();
  table::createTable((dir / base).string() + ".DBF", structure, engine);
  auto& ws = table::workAreas();
  table::OpenSpec spec;
  spec.file = (dir / base).string() + ".DBF";
  spec.alias = base;
  spec.engine = engine;
  const int area = ws.use(spec, 0);
  if (area == 0) return false;
  table::WorkArea::IndexCreate ic;
  ic.bagPath = (dir / indexBase).string() + ext;
  ic.keyText = key;
  ws.area(area)->createIndex(ic);
  ws.area(area)->setOrder(1);
  copy.asArray()->items[0].asArray()->items[0] = Value(base);
  if (copy.asArray()->size() >= 4 && copy.asArray()->at(4).isArray()) copy.asArray()->items[3].asArray()->items[0] = Value(indexBase);
  ws.select(area);
  workArea = area;
  workAlias = rt::upper(ws.area(area)->alias());
  workDesc = copy;
  priv("DB_File") = copy;
  return true;
}

void Editor::eraseWorkCopy() {
  // The line editor erases the work copy when it stores the document, and the area it had may
  // hold another table by now (the totals open theirs): only the work copy itself is erased.
  table::WorkArea* w = workArea ? table::workAreas().area(workArea) : nullptr;
  if (!w || rt::upper(w->alias()) != workAlias) {
    workArea = 0;
    return;
  }
  table::workAreas().select(workArea);
  callIfExists("SZERASE_C", {Value(workArea)});
  workArea = 0;
}

void Editor::writeHeader() {
  const Value file = priv("DB_File");
  if (nJel == 1) locked = DB_IO(file, DBIO_APPEND);
  if (!locked) return;
  auto& a = aGet.asArray()->items;
  if (!rt::isEmpty(doc::get(aGet, 19)) && rt::upper(rt::alltrim(doc::get(aGet, 19).stringOr(""))) == "HUF") {
    a[18] = Value("  ");
    if (a.size() >= 21) {
      a[19] = Value(0);
      a[20] = Value(0);
    }
  }
  callIfExists("AGETFELD", {fields, Value(nJel)});
  released = true;
  table::WorkArea* w = table::workAreas().currentArea();
  if (!keziSzam) w->fieldPut(1, doc::get(aGet, 1));
  else w->fieldPut(23, doc::get(aGet, 23));
  if (const int p = w->fieldPos("ROGZDAT"); p > 0 && w->fieldDef(p).type == 'D' && (nJel == 1 || rt::isEmpty(w->fieldGet(p))))
    w->fieldPut(p, Value(rt::clock::today()));
  const Value rogz = rt::publics::get("nRogz");
  if (const int p = w->fieldPos("ROGZKOD"); p > 0 && !rt::isEmpty(rogz) && w->fieldDef(p).type == 'N' && (nJel == 1 || rt::isEmpty(w->fieldGet(p))))
    w->fieldPut(p, rogz);
  bool refField = false;
  for (const Value& s : fields.asArray()->items) refField = refField || doc::get(s, 1).numberOr(0) == 7;
  if (nJel == 1 && !refField) w->fieldPut(7, Value(doc::creditNote() ? kJovairJel : ""));
  DB_IO(file, DBIO_COMMIT);
  saved = true;
}

void Editor::cancelDocument() {
  table::WorkArea* w = headerArea();
  const int printed = w ? w->fieldPos("SZLAPLD") : 0;
  if (!rt::isEmpty(doc::get(aGet, 4)) && printed > 0 && w->fieldGet(printed).numberOr(0) > 0 &&
      !yes(ask("Ügyfélnek kiadott számla csak abban az esetben stornózható,|ha az ügyfél a számla tőpéldányát visszajuttatja,|"
               "ellenkező esetben ÁFA visszaélés követhető el !|(Az eredeti első példány és a stornó példány lefűzendő !)|"
               "Folytatni kívánja ?", "IN", rt::Value(), {.title = Value("FIGYELEM !")})))
    return;
  if (sales::lines::lineEditor()({doc::get(aGet, 1), nJel, priv("nJellAr"), doc::get(aGet, 23), szall, Value(), formWindow}) == 0) return;
  table::workAreas().select(startArea);
  w = headerArea();
  const bool settled = szall && rt::publics::get("lSzallVan").logicalOr(false) && w->fieldGet(13).numberOr(0) > 7;
  const bool ownTables = fileOf(header) == fileOf(rt::publics::get("szallfej"));
  // The journal, with the lines as they stand, is in place before the header is touched: a
  // cancellation stopped part way is finished whole at the next start.
  docstore::ChangeUnit change;
  change.kind = kDocumentCancelKind;
  change.headerTable = ownTables ? "szallfej" : "szlafej";
  change.lineTable = ownTables ? "szalltet" : "szlatet";
  change.number = doc::get(aGet, 1);
  change.before = documentLines(lines, change.number);
  change.extra = Value::array({doc::get(aGet, 23), Value(settled), Value(static_cast<long long>(w->recNo())), doc::get(aGet, 22),
                               Value(util::varValue("lJovair").logicalOr(false))});
  table::workAreas().select(startArea);
  const bool journalled = docstore::changeUnitBegin(change);
  if (!journalled)
    say(Value(pick3("A módosítás naplója nem írható !|Megszakadás esetén futtassa le a készletregenerálást !",
                    "Das Journal der Änderung fehlt !|Nach einem Abbruch Bestände neukalkulieren !",
                    "The journal of the change cannot be written !|After a break run the stock rebuild !")));
  const auto writes = [&] {
    table::workAreas().select(startArea);
    w = headerArea();
    w->deleteRecord();
    DB_IO(header, DBIO_COMMIT);
    if (DBSELECT(lines, Value(false), Value(1)) && !settled) {
      table::WorkArea* lw = table::workAreas().currentArea();
      const Value agtor = doc::descriptor("Agtor");
      const int articles = agtor.isNil() ? 0 : table::workAreas().areaOf(fileOf(agtor));
      if (articles > 0) lw->addRelation(articles, "CIKKSZAM");
      // The posting walks the document's lines from the first one's record on; the line editor's
      // answer is how many it cancelled, not where they start.
      // Its order-line and movement writes through the journal, each line exactly once.
      const docstore::WriteUnit view = docstore::changeUnitLinks(change);
      if (journalled) stock::setTakeBackLinks([&view](uint32_t line) { return unitLinks(view, static_cast<int>(line)); });
      if (lw->seek(doc::get(aGet, 1), false)) {
        stock::LinePosting back;
        back.document = doc::get(aGet, 1);
        back.direction = -1;
        back.firstRecord = lw->recNo();
        back.orderNumber = doc::get(aGet, 22);
        back.warehouse = doc::get(aGet, 23);
        stock::editorLinePosting()(back);
      }
      stock::setTakeBackLinks({});
      lw->clearRelations();
    }
    // A line the posting could not take (locked by another station) is left to the repair.
    return settled || documentLines(lines, change.number).asArray()->items.empty();
  };
  if (!journalled) writes();
  else if (!docstore::changeUnitWrite(change, writes)) docstore::changeUnitsFinish(kDocumentCancelKind);
  table::workAreas().select(startArea);
  saved = true;
  rt::publics::set("lTorolt", true);
}

void Editor::followOn() {
  int lineCount = 0;
  bool linesRan = false;
  const bool noInvoiceDate = rt::isEmpty(doc::get(aGet, 3));
  if (nJel == 1 || nJel == 4 || (nJel == 2 && (noInvoiceDate || tetMod))) {
    linesRan = true;
    lineCount = sales::lines::lineEditor()({doc::get(aGet, 1), nJel, priv("nJellAr"), doc::get(aGet, 23), szall, Value(workArea), formWindow});
  }
  priv("DB_File") = header;
  table::workAreas().select(startArea);
  const bool cash = doc::startsWith(doc::get(aGet, 10), "KP");
  Value voucher;
  // Totals, printing and the cash voucher follow a saved header with lines; the status of a
  // changed document is set whatever the line count.
  if ((nJel == 1 || nJel == 2) && !(linesRan && lineCount < 1)) voucher = totalsAndPrint(noInvoiceDate, cash);
  if (nJel == 2) settleStatus(voucher, cash);
}

Value Editor::totalsAndPrint(bool noInvoiceDate, bool cash) {
  const Value ref = doc::get(aGet, 7);
  advance = ELOSZOSSZ(ref.stringOr(""), false, false);
  if (const Value szlatet = doc::descriptor("szlatet"); !szlatet.isNil()) {
    if (const int la = table::workAreas().areaOf(fileOf(szlatet)); la > 0) table::workAreas().select(la);
  }
  table::workAreas().select(startArea);
  Value currencyValue;
  TotalsCall call;
  call.number = doc::get(aGet, 1);
  call.force = call.rewrite = true;
  call.currency = &currencyValue;
  const double signedTotal = documentTotals()(call);
  const double total = std::abs(signedTotal);
  table::workAreas().select(startArea);
  table::WorkArea* w = headerArea();
  // A new document's header, its state and its totals were stored whole by the line editor's
  // unit (its finishing step writes them back): only a changed one's are written here.
  if (locked && w && nJel != 1) {
    w->fieldPut(13, Value(szall ? 1 : 2));
    Value exp;
    rt::findVar("lExp", exp);
    if (exp.isNil()) {
      exp = Value(LEXPVIZSG(doc::get(aGet, 5)));
      rt::assignVar("lExp", exp);
    }
    w->fieldPut(12, Value::number(total, 2));
    if (exp.logicalOr(false) && VANFILE("DEVIZAS.TXT") && !rt::isEmpty(doc::get(aGet, 19)) && !rt::isEmpty(currencyValue) &&
        logicalIfExists("DEVIZAS", {doc::get(aGet, 19)}, true))
      w->fieldPut(21, Value::number(std::abs(currencyValue.numberOr(0)), 2));
    DB_IO(header, DBIO_COMMIT);
  }
  std::string letter;
  // A caller that would offer the print afterwards (the order conversion) learns it was offered.
  if (Value* offered = rt::varRef("lNyomtKerdes")) *offered = Value(true);
  if (rt::publics::get("SMPtarGep").logicalOr(false) && cash && !doc::creditNote()) {
    letter = ask("Blokkot vagy számlát és blokkot is nyomtat ?", "BMN", Value("Blokk/Mindkettő/Nem nyomtat"), {.title = Value("Nyomtatás")});
  } else if (logicalIfExists("MMG", {Value(3)}, false)) {
    letter = "S";
  }
  w = headerArea();
  const Value gross = w ? w->fieldGet(12) : Value(0);
  if (letter == "B") callIfExists("SZLAOSSZIR", {Value::number(rt::money::sub(gross.numberOr(0), advance), 2)});
  if (letter == "B" || letter == "M") callOrSay("SPTARGEPIR", {gross}, pick3("A pénztárgép", "Die Registrierkasse", "The cash register"));
  if (letter == "S" || letter == "M") {
    if (formOpen) {
      callIfExists("ABLAKZAR");
      formOpen = false;
    }
    const int copies = static_cast<int>(callIfExists("SZLAPLD", {Value(szall)}).numberOr(1));
    Value state1, state2;
    for (int k = 1; k <= std::max(copies, 1); ++k) {
      if (!rt::functionExists("SZAMLANYOM")) {
        callOrSay("SZAMLANYOM", {}, pick3("A számla nyomtatása", "Der Rechnungsdruck", "Invoice printing"));
        break;
      }
      std::vector<Value> pa{doc::get(aGet, 1), Value(), Value(szall), Value(k < copies), state1, state2};
      rt::callFunction("SZAMLANYOM", rt::Args(std::span<Value>(pa)));
      state1 = pa[4];
      state2 = pa[5];
      callIfExists("SZPLDWAIT");
    }
    table::workAreas().select(startArea);
  }
  // The cash voucher of a cash invoice.
  Value voucher;
  if (!szall && !noInvoiceDate && cash && rt::publics::get("lPenzugy").logicalOr(false) && !rt::isEmpty(rt::publics::get("SMPBizKell")) &&
      (doc::creditNote() ? signedTotal < 0 : signedTotal > 0) && yes(ask("Pénztárbizonylatot kiállít a számlához ?", "IN"))) {
    int mode = nJel;
    Value existing;
    if (nJel == 2) {
      existing = callIfExists("VANPBIZK", {doc::get(aGet, 1), doc::get(aGet, 4)});
      if (rt::isEmpty(existing)) mode = 1;
    }
    voucher = callOrSay("PTAR_KARB",
                        {existing, Value(mode), Value(doc::creditNote() ? "K" : "B"),
                         Value::array({Value("B"), doc::get(aGet, 6), doc::get(aGet, 4), Value::array({Value::number(total - advance, 2)}),
                                       Value::array({doc::get(aGet, 1)})})},
                        pick3("A pénztárbizonylat", "Der Kassenbeleg", "The cash voucher"));
    table::workAreas().select(startArea);
  }
  return voucher;
}

void Editor::settleStatus(const Value& voucher, bool cash) {
  Value found = voucher;
  if (!szall && rt::isEmpty(found)) found = callIfExists("VANPBIZK", {doc::get(aGet, 1), doc::get(aGet, 4)});
  const bool noDue = rt::isEmpty(doc::get(aGet, 4));
  const int open = noDue ? 1 : 2, settled = noDue ? 1 : 6;
  int target;
  if (!rt::isEmpty(rt::publics::get("SMPBizKell"))) target = rt::isEmpty(found) ? open : settled;
  else target = cash ? settled : open;
  table::WorkArea* w = headerArea();
  if (!w || !locked) return;
  const bool modeChanged = !rt::valuesEqual(oldMode, doc::get(aGet, 10), true);
  if (w->fieldGet(13).numberOr(0) < target || modeChanged) w->fieldPut(13, Value(target));
  if (cash && target == 6) w->fieldPut(18, doc::get(aGet, 3));
  else if (!cash && target < 6 && !rt::isEmpty(w->fieldGet(18))) w->fieldPut(18, Value(rt::Date()));
  DB_IO(header, DBIO_COMMIT);
}

bool Editor::run() {
  auto& ws = table::workAreas();
  header = rt::publics::get("szlafej");
  lines = rt::publics::get("szlatet");
  if (logicalIfExists("ARCHIVNEM", {Value(nJel)}, false)) return false;
  if (szall && rt::publics::get("lSzallVan").logicalOr(false)) {
    header = rt::publics::get("szallfej");
    lines = rt::publics::get("szalltet");
  }
  if (!TableDesc::isDescriptor(header)) return false;
  const int titles = static_cast<int>(doc::get(header, 2).isArray() ? doc::get(header, 2).asArray()->size() : 0);
  scope.declare("OsszFt", Value(0));
  scope.declare("OsszAfa", Value(0));
  aGet = scope.declare("aGet", Value::array(std::vector<Value>(static_cast<size_t>(titles))));
  scope.declare("DB_File", header);
  scope.declare("cVevoAdosz", Value(""));
  scope.declare("nJellAr", Value(0));
  scope.declare("lRendGyujt", Value(true));
  scope.declare("lExp", Value());
  scope.declare("lMagyarDev", Value(false));
  scope.declare("lVevoKod", Value(false));
  scope.declare("nKpPos", Value(0));
  scope.declare("nJel", Value(nJel));
  if (!rt::varExists("lJovair")) scope.declare("lJovair", Value(false));
  if (!DBSET(header, save, Value(1))) return false;
  DocState& st = docState();
  st.aRendTet = Value::array();
  st.aRendTetRec = Value::array();
  startArea = ws.current();
  oldDeleted = rt::currentTask().settings.deleted;
  rt::currentTask().settings.deleted = false;
  table::WorkArea* w = ws.currentArea();
  if (nJel >= 2) {
    if (!w->seek(number, false)) {
      restore();
      return refuse(wmg("3"));
    }
    if (nJel <= 3 && !checksBeforeForm(*w)) {
      restore();
      return false;
    }
  }
  if (nJel == 1) switchArticles();
  HeaderFormCtx ctx;
  ctx.nJel = nJel;
  ctx.keziSzam = keziSzam;
  ctx.delivery = szall || (nJel >= 2 && rt::isEmpty(w->fieldGet(3)));
  ctx.hasDueDate = nJel == 1 ? !szall : !rt::isEmpty(w->fieldGet(4));
  ctx.header = header;
  ctx.aGet = aGet;
  HeaderForm form = buildHeaderForm(ctx);
  rt::assignVar("lRendGyujt", Value(form.rendGyujt));
  fields = form.fields;
  callIfExists("AGETGEN", {header, fields, Value(nJel), Value(50)});
  if (nJel == 1) {
    w->goBottom();
    if (doc::creditNote()) aGet.asArray()->items[6] = Value(kJovairJel);
    if (!keziSzam) {
      aGet.asArray()->items[0] = w->fieldGet(1);
      sales::lines::documentNumber()({Value(1), aGet, Value(1), Value(1), doc::get(aGet, 2), Value(2), Value(1)});
    } else if (aGet.asArray()->size() >= 23) {
      const Value site = rt::publics::get("nTphKod");
      aGet.asArray()->items[22] = site.isNumeric() ? site : Value(1);
    }
    rt::currentTask().settings.deleted = true;
    if (!makeWorkCopy()) {
      ws.select(startArea);
      restore();
      putArticlesBack();
      return false;
    }
  } else {
    aGet.asArray()->items[0] = w->fieldGet(1);
    rt::assignVar("lJovair", Value(doc::startsWith(doc::get(aGet, 7), kJovairJel)));
    oldMode = doc::get(aGet, 10);
    szall = rt::isEmpty(w->fieldGet(4));
  }
  finishHeaderFields(ctx, form);
  st.aVevoRendek = Value();
  layoutHeaderForm(ctx, form);
  const int nFejSorRows = -st.nFejSor;
  (void)nFejSorRows;
  // Window, title, key help and hot keys.
  Value window = Value::array({Value(0), Value(2), Value(13), Value(75), Value(), Value(true), Value(9), Value(1)});
  const double desktop = callIfExists("APPDESKTOPY").numberOr(0);
  if (desktop > 768) {
    const double cell = callIfExists("DEF_FONTHEIGHT").numberOr(16);
    window.asArray()->items[0] = Value(static_cast<int>((desktop - 768) / (3 * (cell + 2))));
  }
  std::string keyHelp;
  Value oldF5, oldF7;
  const bool keys = nJel == 1;
  if (keys) {
    oldF5 = callIfExists("SETKEY_R", {Value(-4), Value(rt::CodeBlock::fromFunction([](rt::Args) {
      Value* flag = rt::varRef("lVevoKod");
      Value local;
      std::vector<Value> args{doc::get([] { Value a; rt::findVar("aGet", a); return a; }(), 5), flag ? *flag : local};
      if (rt::functionExists("PARTFORG")) rt::callFunction("PARTFORG", rt::Args(std::span<Value>(args)));
      if (flag) *flag = args[1];
      return Value();
    }, "{||PARTFORG(aGet[5],@lVevoKod)}"))});
    keyHelp += std::string(",F5:") + pick3("Partner forgalma", "Kundenumsatz", "Customer turnover");
    if (rt::varExists("KINTLEV")) {
      oldF7 = callIfExists("SETKEY_R", {Value(-6), Value(rt::CodeBlock::fromFunction([](rt::Args) {
        Value a;
        rt::findVar("aGet", a);
        return callIfExists("KSZPFORGT", {doc::get(a, 6)});
      }, "{||KSZPFORGT(aGet[6])}"))});
      keyHelp += std::string(",F7:") + pick3("Hátralékos számlák", "Rechnung des Klientes", "Customer's invoices");
    }
  }
  if ((nJel == 3 || nJel == 4) && logicalIfExists("KELLFADO", {}, true)) {
    const Value partner = doc::descriptor("partner");
    if (!partner.isNil() && DBFLDPOS(partner, Value("PADO")).numberOr(0) > 0)
      rt::assignVar("cVevoAdosz", callIfExists("KODKIF", {partner, doc::get(aGet, 6), DBFLDPOS(partner, Value("PADO")), Value(false)}));
  }
  const std::string title = std::string(rt::rtrim(doc::get(doc::get(header, 1), 2).stringOr(""))) + " " + callIfExists("LMG", {Value(nJel), Value(true)}).stringOr("");
  const Value result = callIfExists("AGETINP", {formDescriptor(priv("DB_File")), window, Value::array({Value(title), Value(keyHelp)}), fields, Value(nJel),
                                                form.positions, Value(false),
                                                Value::array({Value(15), Value(1), Value(22), Value(76), Value(), Value(true), Value(3), Value(1)}),
                                                Value(50), wmg("2")});
  formOpen = true;
  formWindow = form::objMember(form::OGETDATA(), "oWin");
  if (keys) {
    callIfExists("SETKEY_R", {Value(-4), oldF5});
    if (rt::varExists("KINTLEV")) callIfExists("SETKEY_R", {Value(-6), oldF7});
  }
  if (const Value fizmod = doc::descriptor("fizmod"); !fizmod.isNil() && ws.areaOf(fileOf(fizmod)) > 0) DB_IO(fizmod, DBIO_CLOSE);
  if (const Value bank = doc::descriptor("bank"); !bank.isNil() && ws.areaOf(fileOf(bank)) > 0) DB_IO(bank, DBIO_CLOSE);
  if (nJel == 1) ws.select(workArea);
  else ws.select(startArea);
  const bool save3 = result.numberOr(0) == 3;
  if ((nJel == 1 || nJel == 2) && save3) writeHeader();
  else if (nJel == 3) cancelDocument();
  else if (nJel == 4) saved = true;
  if (saved) followOn();
  if (nJel == 1) eraseWorkCopy();  // the line editor erased it when it stored the document
  ws.select(startArea);
  if (locked && nJel != 1) DB_IO(header, DBIO_UNLOCK);
  if (!released) callIfExists("AGETMEGJR");
  priv("DB_File") = header;
  if (nJel == 3 || nJel == 4) {
    table::WorkArea* h = headerArea();
    if (h && save.isArray() && save.asArray()->size() >= 4) save.asArray()->items[3] = Value(static_cast<long long>(h->recNo()));
  }
  restore();
  if (formOpen) callIfExists("ABLAKZAR");
  if (advance > 0 && !rt::upper(rt::publics::get("FelhNev").stringOr("")).starts_with("B.I"))
    callIfExists("ESZLAJOVA", {doc::get(aGet, 7)});
  putArticlesBack();
  return saved;
}

}  // namespace

bool SZAMLAKARB(const Value& number, int nJel, const Value& keziSzam, const Value& szall, const Value& tetMod) {
  Editor e;
  e.number = number;
  e.nJel = nJel;
  e.keziSzam = !keziSzam.isNil();
  e.szall = szall.logicalOr(false);
  e.tetMod = !rt::isEmpty(tetMod);
  return e.run();
}

VAB_REGISTER(sales_header_editor) {
  docstore::registerChangeUnitRepair(kDocumentCancelKind, repairCancel);
  rt::registerFunction("SZAMLAKARB", [](rt::Args a) {
    return Value(SZAMLAKARB(a[1], static_cast<int>(a[2].numberOr(4)), a[3], a[4], a[5]));
  }, 0, 5);
}

}  // namespace vab::sales
