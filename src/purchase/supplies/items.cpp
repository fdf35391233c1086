// The item entry of an incoming supply: the browse under the header form, the item work copy of
// a new supply with the marked open order rows as its first items, the leave question, the save
// at Ctrl+Enter through the supply store, and everything borrowed given back at the end (hot
// keys, the article table's place, the item table's relation and title, the work area).
#include "purchase/supplies/items.h"

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "app/menu/hotkeys.h"
#include "db/access/access.h"
#include "platform/gui/fiber.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "purchase/supplies/item_columns.h"
#include "purchase/supplies/item_form.h"
#include "purchase/supplies/item_values.h"
#include "purchase/supplies/supply_state.h"
#include "purchase/supplies/supply_store.h"
#include "purchase/supplies/supply_totals.h"
#include "sales/helpers/order_switches.h"
#include "sales/helpers/variants.h"
#include "sales/lines/line_editor.h"
#include "ui/entry/yesno.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "util/byname.h"
#include "util/callstack.h"
#include "util/workarea_save.h"

namespace vab::purchase::supplies {

using lookup::common::block;
using rt::Value;
using util::pick3;

namespace {

constexpr int kF3 = -2, kF4 = -3, kF5 = -4;
constexpr int kEsc = 27;

using rt::at;
bool given(const Value& v) { return !v.isNil() && !rt::isEmpty(v); }
bool flag(const char* name) { return util::varValue(name).logicalOr(false); }
bool yesLetter(const Value& v) {
  const std::string a = rt::upper(v.stringOr(""));
  return !a.empty() && std::string("IJY").find(a[0]) != std::string::npos;
}
Value windowSpec(double top, double bottom) {
  return Value::array({Value::number(top), Value(0), Value::number(bottom), Value(77), Value(), Value(true), Value(9), Value(1)});
}
std::string numberText(const Value& n) {
  if (n.isNumeric()) return std::string(rt::alltrim(rt::str(n.asNumber(), 10, 0)));
  return std::string(rt::alltrim(n.stringOr("")));
}
std::string letter() { return util::callIfExists("BSZLA_FILE", {Value(false)}).stringOr(""); }
std::string shortHeading(const Value& desc, size_t n) { return at(at(desc, 3), n).stringOr(""); }

// A copy of the item descriptor for the work copy `base`: the head and the first index spec
// copied and named after it, the titles and headings shared, the other indexes left out.
Value workDescriptor(const Value& real, const std::string& base) {
  const auto& top = real.asArray()->items;
  std::vector<Value> copy;
  for (size_t i = 0; i < top.size() && i < 4; ++i) copy.push_back(top[i]);
  copy[0] = Value::array(copy[0].asArray()->items);
  copy[0].asArray()->items[0] = Value(base);
  if (copy.size() >= 4 && copy[3].isArray()) {
    copy[3] = Value::array(copy[3].asArray()->items);
    copy[3].asArray()->items[0] = Value(base);
  }
  return Value::array(std::move(copy));
}

// One entry's own values.
struct Entry {
  Value nSzlSzam;
  int nJel = 4;
  Value aFejGet;
  ItemLayout layout;
  Value realDesc, workDesc;  // the item table's descriptor, the work copy's while it lives
  int nTet = 0, nWork = 0, nArticle = 0, nHeadWork = 0;
  std::string workBase;
  uint32_t first = 0;
  bool saved = false;
};

// The window under the header form, when the form told how many rows it takes.
Value placeWindow(const Entry& e, rt::PrivateScope& scope) {
  Value window = windowSpec(12, 25);
  const int rows = supplyEntryState().headerRows;
  if (rows == 0) return window;
  auto& w = window.asArray()->items;
  Value formWindow = windowSpec(12, 25);
  if (gui::threadNumber() > 1)
    if (auto th = gui::currentThread(); th && given(th->getMember("aGetAblak"))) formWindow = th->getMember("aGetAblak");
  const double desktop = util::callIfExists("APPDESKTOPY").numberOr(0);
  if (desktop < 768) w[0] = Value::number(at(formWindow, 1).numberOr(12) + rows + 5);
  const Value bottom = rt::functionExists("SETRMAXROW") ? rt::callFunction("SETRMAXROW") : util::callIfExists("RMAXROW");
  if (bottom.isNumeric()) w[2] = bottom;
  if (desktop >= 768 && rt::functionExists("ABLAKVEGPOSY")) {
    Value argv[] = {Value(e.nJel), Value()};
    const double start = rt::callFunction("ABLAKVEGPOSY", rt::Args(std::span<Value>(argv))).numberOr(0);
    if (start > 0) scope.declare("nTBKezdPosY", Value::number(start));
    if (given(argv[1])) w[2] = Value::number(w[0].numberOr(0) + argv[1].numberOr(0));
  }
  return window;
}

// The item work copy "BSZTET" + letter beside the header work copy, with the item table's
// structure and its first index; false when it cannot be made.
bool makeWorkCopy(Entry& e, rt::PrivateScope& scope) {
  auto& areas = table::workAreas();
  const std::string l = letter();
  if (l.empty()) return false;
  e.workBase = "BSZTET" + rt::upper(l);
  table::WorkArea* real = areas.area(e.nTet);
  namespace fs = std::filesystem;
  fs::path dir = rt::taskDataDir();
  if (table::WorkArea* head = e.nHeadWork ? areas.area(e.nHeadWork) : nullptr) dir = fs::path(head->file().path()).parent_path();
  const std::string key = real->orderCount() >= 1 ? real->orderKey(1) : std::string("BSZLSZM");
  // The work-table engine is the default one: the copy takes the item table's, memos alike.
  const table::Engine engine = real->engine();
  const std::string path = (dir / e.workBase).string() + ".DBF";
  table::createTable(path, real->structure(), engine);
  table::OpenSpec spec;
  spec.file = path;
  spec.alias = e.workBase;
  spec.engine = engine;
  const int area = areas.use(spec, 0);
  if (area == 0) return false;
  table::WorkArea* w = areas.area(area);
  table::WorkArea::IndexCreate ic;
  ic.bagPath = (dir / e.workBase).string() + w->indexExtension();
  ic.keyText = key;
  w->createIndex(ic);
  w->setOrder(1);
  w->addRelation(e.nArticle, "BCIKKSZAM");
  e.nWork = area;
  e.workDesc = workDescriptor(e.realDesc, e.workBase);
  // While the work copy lives, this entry's bsztet is the work copy (other windows keep theirs).
  scope.declare("bsztet", e.workDesc);
  return true;
}

// Closes a work copy and erases its files.
void dropWorkCopy(int& area, const char* base) {
  auto& areas = table::workAreas();
  if (area > 0 && areas.area(area)) {
    areas.select(area);
    DB_IO(Value(area), DBIO_CLOSE);
  }
  area = 0;
  util::callIfExists("BSZERASE", {Value(base)});
}
void dropWorkCopies(Entry& e) {
  dropWorkCopy(e.nHeadWork, "BSZFEJ");
  dropWorkCopy(e.nWork, "BSZTET");
  table::workAreas().select(e.nTet);
  rt::assignVar("bsztet", e.realDesc);
}

// A new work item: appended, numbered and released; 0 when the append fails.
uint32_t appendItem(Entry& e, int number, const Value& article, const Value& qty, const Value& price, bool fromOrder = false) {
  auto& areas = table::workAreas();
  // The article's settlement price, read before the work copy is selected again.
  Value settlement;
  if (fromOrder && given(article)) settlement = lookup::KODKIF(rt::publics::get("agtor"), article, Value(13), Value(false));
  areas.select(e.nWork);
  if (!DB_IO(e.workDesc, DBIO_APPEND)) return 0;
  table::WorkArea* w = areas.area(e.nWork);
  w->fieldPut("BSZLSZM", e.nSzlSzam);
  w->fieldPut("BTETSZ", Value(number));
  if (!article.isNil()) w->fieldPut("BCIKKSZAM", article);
  if (!qty.isNil()) w->fieldPut("BEMENNY", qty);
  if (!price.isNil()) w->fieldPut("BEEGYSAR", price);
  if (fromOrder) {
    // An order row taken over arrives at the supply's own warehouse, valued at the article's
    // settlement price, as a typed item does: the clerk need not open it to give them.
    if (const int p = w->fieldPos("BTRAKTAR"); p > 0 && e.layout.nTelepKod.isNumeric()) w->fieldPut(p, e.layout.nTelepKod);
    if (settlement.isNumeric()) w->fieldPut("BEELSZAR", settlement);
  }
  const uint32_t rec = w->recNo();
  DB_IO(e.workDesc, DBIO_COMMIT);
  DB_IO(e.workDesc, DBIO_UNLOCK);
  return rec;
}

double numberOf(const Value& v) {
  if (v.isNumeric()) return v.asNumber();
  return rt::val(v.stringOr("")).value;
}

// The open order rows of the supplier: the user marks those that arrived; they become the first
// items, in the list's order.
void takeOrderRows(Entry& e) {
  SupplyEntryState& st = supplyEntryState();
  if (!st.aSzRendTet.isArray() || st.aSzRendTet.asArray()->items.empty()) return;
  const bool magerend = sales::MAGEREND();
  const Value srendtet = rt::publics::get("srendtet"), agtor = rt::publics::get("agtor");
  Value headings;
  if (magerend)
    headings = Value::array({Value("Rendelésszám"), Value(shortHeading(agtor, 2)), Value("Rendelt"), Value("Szállítandó"), Value("Egységár"),
                             Value(shortHeading(srendtet, 3)), Value("Tétel"), Value("Dátum")});
  else
    headings = Value::array({Value(shortHeading(srendtet, 3)), Value("Szállítandó"), Value("Rendelésszám"), Value("Tétel"),
                             Value(shortHeading(agtor, 2)), Value("Egységár")});
  const size_t flagAt = magerend ? 9 : 7;
  const Value colours = Value::array({Value("{|x|if(TColor(" + std::to_string(flagAt) + "),{7,8},{15,8})}")});
  const Value window = Value::array({Value(1), Value(0), Value(23), Value(79), util::callIfExists("ABROWSESZIN"), Value(true), Value(3), Value(1)});
  const Value title = Value(TableDesc::isDescriptor(srendtet) ? TableDesc(srendtet).title() : std::string());
  const Value help = util::callIfExists("WMG", {Value("K+T")});
  util::callIfExists("BVALASZT", {window, Value::array({title, help}), st.aSzRendTet, headings, Value(true), colours});
  table::workAreas().select(e.nWork);
  int counter = 0;
  for (const Value& row : st.aSzRendTet.asArray()->items) {
    if (!at(row, flagAt).logicalOr(false)) continue;
    const uint32_t rec = magerend ? appendItem(e, ++counter, at(row, 6), Value::number(numberOf(at(row, 4)), 2), at(row, 5), true)
                                  : appendItem(e, ++counter, at(row, 1), at(row, 2), at(row, 6), true);
    if (rec && e.first == 0) e.first = rec;
  }
  if (e.first) table::workAreas().area(e.nWork)->goTo(e.first);
}

// The leave question of a new supply; "N" throws it away.
std::string leaveAnswer(bool wrongTotal) {
  std::string title, text;
  if (!wrongTotal) {
    title = pick3("Kilépés stornozással", "Austritt mit Stornierung", "Exit without creating voucher");
    text = pick3("Stornozás következik !|Vissza kíván térni a javításhoz ?", "Es folgt die Stornierung !|Möchten Sie zur Korrigierung zurückkehren ?",
                 "Deletion follows !|Return to correction ?");
  } else {
    title = pick3("Érték hiba !", "Wertfehler !", "Value error !");
    text = flag("lJovair") ? pick3("A mennyiség vagy az ár negatív kell legyen !|Javítja ?", "Menge oder Preis muss negative Wert sein !|Korrigieren ?",
                                   "The amount or price must be negative !|Do You modify ?")
                           : pick3("Negatív vagy 0 érték !|Javítja ?", "0 oder negativ Wert !|Korrigieren ?",
                                   "The value must be positive number !|Return to correction ?");
  }
  const Value window = Value::array({Value(20), Value(2), Value(23), Value(40), Value(), Value(true), Value(5), Value(3)});
  return rt::upper(util::callIfExists("RMESSAGEBOX", {window, Value(title), Value(text), Value(INGEN(1)), Value(INGEN(2))})
                       .stringOr(""));
}

// Values of the current record by field number.
Value recordValues(table::WorkArea* w) {
  std::vector<Value> v;
  for (int n = 1; n <= w->fieldCount(); ++n) v.push_back(w->fieldGet(n));
  return Value::array(std::move(v));
}

// Ctrl+Enter confirmed: the header work copy and the filled work items (in entry order, each
// numbered by its place among all of them) are stored and posted as one unit. Written: the work
// copies go; abandoned or refused: the entry stays on them.
SupplyOutcome storeEntry(Entry& e) {
  auto& areas = table::workAreas();
  table::WorkArea* head = e.nHeadWork ? areas.area(e.nHeadWork) : nullptr;
  table::WorkArea* work = areas.area(e.nWork);
  if (!head || !work) return SupplyOutcome::Refused;
  if (head->eof()) head->goTop();
  NewSupply s;
  s.header = recordValues(head);
  std::vector<Value> lines;
  areas.select(e.nWork);
  work->setOrder(1);
  int position = 1;
  const int article = work->fieldPos("BCIKKSZAM"), qty = work->fieldPos("BEMENNY"), no = work->fieldPos("BTETSZ");
  for (work->goTop(); !work->eof(); work->skip(1), ++position) {
    if (!given(work->fieldGet(article)) || work->fieldGet(qty).numberOr(0) == 0) continue;
    Value values = recordValues(work);
    values.asArray()->items[0] = e.nSzlSzam;
    values.asArray()->items[static_cast<size_t>(no) - 1] = Value(position);
    lines.push_back(values);
  }
  s.lines = Value::array(std::move(lines));
  s.currency = Value(e.layout.currency);
  s.warehouse = e.layout.nTelepKod;
  s.rate = Value::number(e.layout.nDevSzorz);
  s.supplier = at(e.aFejGet, 5);
  s.gross = flag("lBrutto");
  s.useOrderRows = true;
  Value number;
  const SupplyOutcome outcome = storeSupply(s, number);
  if (outcome == SupplyOutcome::Abandoned)
    util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(pick3("A beszállítás nem került mentésre, semmi sem változott.|A tételek megmaradtak, a mentés megismételhető.",
                                                                     "Der Zugang wurde nicht gespeichert, nichts geändert.|Die Posten bleiben, das Speichern kann wiederholt werden.",
                                                                     "The supply was not saved, nothing changed.|The items are kept, saving can be repeated."))});
  if (outcome != SupplyOutcome::Written && outcome != SupplyOutcome::Left) return outcome;
  // Stored (or to be finished from its journal at the next start): the work copies are done with.
  if (outcome == SupplyOutcome::Written && given(number)) {
    e.nSzlSzam = number;
    if (e.aFejGet.isArray() && e.aFejGet.asArray()->size() >= 2) e.aFejGet.asArray()->items[1] = number;
  }
  dropWorkCopies(e);
  e.first = 0;
  if (outcome == SupplyOutcome::Written) {
    table::WorkArea* real = areas.area(e.nTet);
    areas.select(e.nTet);
    real->setOrder(1);
    if (real->seek(e.nSzlSzam, false)) e.first = real->recNo();
    e.saved = true;
  }
  return outcome;
}

}  // namespace

int BSZTETKARB(const Value& nSzlSzam, int nJel) {
  VAB_PROC("BSZTETKARB");
  auto& areas = table::workAreas();
  Entry e;
  e.nSzlSzam = nSzlSzam;
  e.nJel = nJel;

  // 1: what is borrowed and given back.
  const Value savedF5 = SETKEY_R(kF5);
  const Value savedKeys = SAVSETK();
  e.aFejGet = util::varValue("aGet");
  rt::PrivateScope scope;
  for (const char* n : {"TBFldVez", "TBFldPos", "TBLstBlock", "aTetSumBlock", "nFejEngPos"}) scope.declare(n);
  scope.declare("aFejGet", e.aFejGet);
  table::WorkArea* entryArea = areas.currentArea();
  const int entryAreaNo = areas.current();
  const uint32_t entryRec = entryArea ? entryArea->recNo() : 0;
  const std::string entryAlias = entryArea ? rt::upper(entryArea->alias()) : std::string();

  // The header record stands current: currency, rate and site come from it.
  auto headerField = [&](const char* name, int pos) {
    if (!entryArea) return at(e.aFejGet, static_cast<size_t>(pos));
    const int p = entryArea->fieldPos(name);
    return p > 0 ? entryArea->fieldGet(p) : at(e.aFejGet, static_cast<size_t>(pos));
  };
  const std::string code(rt::alltrim(headerField("BDEVIZA", 6).stringOr("")));
  e.layout.nJel = nJel;
  e.layout.lBelf = code.empty() || rt::upper(code) == "HUF";
  e.layout.currency = e.layout.lBelf ? "Ft" : code;
  const Value rate = headerField("BDEVSZORZ", 7);
  e.layout.nDevSzorz = rate.isNumeric() ? rate.asNumber() : 1;
  e.layout.lJovair = flag("lJovair");
  e.layout.nTelepKod = entryArea && !entryArea->eof() && entryArea->fieldCount() >= 1 ? entryArea->fieldGet(1) : at(e.aFejGet, 1);
  if (e.layout.nTelepKod.isNil()) e.layout.nTelepKod = at(e.aFejGet, 1);
  scope.declare("nDevSzorz", Value::number(e.layout.nDevSzorz));
  scope.declare("dTeljDat", at(e.aFejGet, 4));
  scope.declare("lBelf", Value(e.layout.lBelf));
  scope.declare("nTelepKod", e.layout.nTelepKod);
  scope.declare("cPic", Value("999,999,999.99"));
  scope.declare("nSeekMezo", Value(1));
  if (nJel == 1) {
    e.nHeadWork = areas.areaOf("BSZFEJ" + rt::upper(letter()));
    if (letter().empty()) e.nHeadWork = 0;
  }

  // 2: the window.
  const Value window = placeWindow(e, scope);

  // 3: the tables.
  e.realDesc = rt::publics::get("bsztet");
  const Value agtor = rt::publics::get("agtor");
  const int articleWasOpen = TableDesc::isDescriptor(agtor) ? areas.areaOf(TableDesc(agtor).alias()) : 0;
  uint32_t articleRec = 0;
  int articleOrder = 0;
  if (articleWasOpen > 0) {
    articleRec = areas.area(articleWasOpen)->recNo();
    articleOrder = areas.area(articleWasOpen)->order();
  }
  Value save, got;
  if (!DBSET(e.realDesc, save, Value(1), &got)) {
    SETKEY_R(kF5, savedF5);
    RESTSETK(savedKeys);
    return 0;
  }
  e.nTet = static_cast<int>(got.numberOr(0));
  Value articleArea;
  if (!DBSELECT(agtor, Value(false), Value(1), Value(), &articleArea)) {
    areas.select(e.nTet);
    DBREST(save);
    SETKEY_R(kF5, savedF5);
    RESTSETK(savedKeys);
    return 0;
  }
  e.nArticle = static_cast<int>(articleArea.numberOr(0));
  e.layout.nAFAE = areas.area(e.nArticle)->fieldPos("AAFAE");
  areas.select(e.nTet);
  table::WorkArea* tw = areas.area(e.nTet);
  for (const char* n : {"OsszFt", "OsszAfa"}) rt::assignVar(n, Value(0));
  const bool hadRelation = !tw->relations().empty();
  if (!hadRelation) tw->addRelation(e.nArticle, "BCIKKSZAM");
  e.layout.nRaktPos = tw->fieldPos("BTRAKTAR");
  e.layout.fieldCount = tw->fieldCount();
  scope.declare("nRaktPos", Value(e.layout.nRaktPos));
  scope.declare("nAFAE", Value(e.layout.nAFAE));
  const ItemColumns cols = supplyItemColumns(e.layout);
  const ItemForm form = supplyItemForm(e.layout);
  rt::assignVar("TBFldVez", form.fields);
  rt::assignVar("TBFldPos", form.positions);
  rt::assignVar("aTetSumBlock", cols.sums);
  {
    const Value site = e.layout.nTelepKod;
    scope.declare("bCikkEdit", Value(rt::CodeBlock::fromFunction([agtor, site](rt::Args) {
      return rt::callFunction("CIKKEDIT", {agtor, site, Value(), Value(true)});
    }, "{||CikkEdit(agtor,nTelepKod,,.T.)}")));
  }

  // 4: the bounds and the mode.
  const Value number = e.nSzlSzam;
  auto keyOf = [] {
    table::WorkArea* w = table::workAreas().currentArea();
    return w && !w->eof() ? w->fieldGet(1) : Value();
  };
  Value bBof = block([number, keyOf] {
    table::WorkArea* w = table::workAreas().currentArea();
    return Value(!w || w->bof() || rt::compareValues(keyOf(), number) < 0);
  }, "{||Bof().or.FieldGet(nSeekMezo)<nSzlSzam}");
  Value bEof = block([number, keyOf] {
    table::WorkArea* w = table::workAreas().currentArea();
    return Value(!w || w->eof() || rt::compareValues(keyOf(), number) > 0);
  }, "{||FieldGet(nSeekMezo)>nSzlSzam.or.Eof()}");
  Value exitBlock, startAction;
  if (nJel >= 3) {
    rt::assignVar("TBLstBlock", block([] { return rt::callFunction("BSTETSZAM"); }, "{||BSTetSzam()}"));
    areas.select(e.nTet);
    tw->setOrder(1);
    if (tw->seek(number, false)) {
      e.first = tw->recNo();
      if (nJel == 3) {
        exitBlock = block([] { return Value(util::callIfExists("MMG", {Value(1)}).logicalOr(false) ? "I" : "N"); }, "{||if(MMG(1),'I','N')}");
        startAction = block([] { return Value(10); }, "{||10}");
      }
    } else {
      sales::lines::lineErrorBox();
    }
  } else if (makeWorkCopy(e, scope)) {
    takeOrderRows(e);
    if (e.first == 0) e.first = appendItem(e, 1, Value(), Value(), Value());
    exitBlock = block([] {
      const std::string a = util::callIfExists("MMGKER", {Value(3)}).stringOr("");
      return Value(!a.empty() && std::string("IJY").find(rt::upper(a)[0]) != std::string::npos);
    }, "{||MMGKer(3)$'IJY'}");
  }
  Value browseDesc = nJel == 1 ? e.workDesc : e.realDesc;
  const int browseArea = nJel == 1 ? e.nWork : e.nTet;

  // 5: the item values start afresh.
  TESZAM(Value(0));

  if (e.first > 0) {
    // 7: the keys, their help line and the caption.
    std::string help = util::callIfExists("WMG", {Value(nJel == 1 ? "KNMj" : "KS")}).stringOr("");
    if (flag("lEgzaktAr") && !e.layout.lJovair) {
      const Value site = e.layout.nTelepKod;
      const bool fresh = nJel == 1;
      SETKEY_R(kF3, block([site, fresh] {
        table::WorkArea* w = table::workAreas().currentArea();
        const Value art = w && !w->eof() ? w->fieldGet("BCIKKSZAM") : Value();
        return util::callOrSay("ARUKESZLE", {site, art, Value(fresh)}, pick3("A tételes készlet", "Der Chargenbestand", "The lot stock"));
      }, "{||AruKeszlE(nTelepKod,BCIKKSZAM,nJel==1)}"));
      help += ",F3:Árak";
    }
    if (nJel == 4 && sales::variantOn("LW_C")) {
      SETKEY_R(kF4, block([] {
        table::WorkArea* w = table::workAreas().currentArea();
        const Value memo = w && !w->eof() ? w->fieldGet("BRTHIVATK") : Value();
        return util::callOrSay("BSRTETDISP", {memo}, pick3("A szállítói rendelések", "Die Lieferantenbestellungen", "The supplier orders"));
      }, "{||BSRTetDisp(BRTHIVATK)}"));
      help += ",F4:Száll.megrendelések";
    }
    const std::string caption = numberText(number) + pick3(" számú beszállító tételei", ".Lieferscheintitel", ".Waybill items");
    DescView view(browseDesc);
    view.setTitle(caption);
    Value state;
    const bool fresh = nJel == 1;
    for (;;) {
      areas.select(browseArea);
      const Value captionSpec = Value::array({Value(caption), Value(help), startAction});
      std::vector<Value> flags(cols.columns.asArray()->size(), Value(false));
      Value lastKey;
      std::vector<Value> argv{view.value(), Value::array(window.asArray()->items), captionSpec, cols.columns, state, exitBlock,
                              Value(fresh), Value(), Value(fresh), bBof, bEof, Value(), Value(), Value::array(std::move(flags)),
                              number, Value(), lastKey};
      const Value result = rt::callFunction("TETBROWSE", rt::Args(std::span<Value>(argv)));
      state = argv[4];
      lastKey = argv[16];
      areas.select(browseArea);
      if (result.isNumeric()) continue;
      if (nJel != 1) {
        if (!(result.isString() && yesLetter(result))) e.first = 0;
        break;
      }
      const bool esc = lastKey.numberOr(0) == kEsc;
      const bool wrong = OSSZELL(Value(nJel));
      areas.select(browseArea);
      if (esc || wrong) {
        if (leaveAnswer(wrong) == "N") {
          e.first = 0;
          dropWorkCopies(e);
          break;
        }
        areas.select(browseArea);
        table::workAreas().area(browseArea)->goTo(e.first);
        state = Value();
        continue;
      }
      if (result.isLogical() && result.asLogical()) {
        const SupplyOutcome outcome = storeEntry(e);
        if (outcome == SupplyOutcome::Written || outcome == SupplyOutcome::Left) break;
        areas.select(browseArea);
        table::workAreas().area(browseArea)->goTo(e.first);
        state = Value();
      }
    }
  } else if (nJel == 1) {
    // No first item: nothing to enter on; the work copies go.
    dropWorkCopies(e);
  }

  // 9: everything given back.
  areas.select(e.nTet);
  if (e.nWork > 0) dropWorkCopies(e);
  if (!hadRelation) tw->clearRelations();
  if (articleWasOpen > 0)
    if (table::WorkArea* a = areas.area(articleWasOpen)) {
      a->setOrder(articleOrder);
      a->goTo(articleRec);
    }
  if (nJel >= 3 && entryAlias.find("FEJ") != std::string::npos)
    if (table::WorkArea* h = areas.area(entryAreaNo); h && h == entryArea && h->recNo() != entryRec && save.isArray())
      save.asArray()->items[1] = Value::number(h->recNo());
  areas.select(e.nTet);
  DBREST(save);
  rt::assignVar("bsztet", e.realDesc);
  if (e.saved) {
    Value headArea;
    DBSELECT(rt::publics::get("bszfej"), Value(false), Value(), Value(), &headArea);
  }
  SETKEY_R(kF5, savedF5);
  RESTSETK(savedKeys);
  return static_cast<int>(e.first);
}

VAB_REGISTER(purchase_supply_items) {
  rt::registerFunction("BSZTETKARB", [](rt::Args a) { return Value(BSZTETKARB(a[1], static_cast<int>(a[2].numberOr(4)))); }, 1, 2);
}

}  // namespace vab::purchase::supplies
