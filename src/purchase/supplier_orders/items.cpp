// The item maintenance of a supplier order or request: the window under the header form, the
// browse columns and their footers, the item form, the keys and their help line, the passes of
// the browse, and everything borrowed given back at the end (hot keys, the item table's title,
// nAfapos/nNetPos, the article table's record and order, the work area).
#include "purchase/supplier_orders/items.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/menu/hotkeys.h"
#include "db/access/access.h"
#include "docstore/numbers.h"
#include "master/prices/stored_lines.h"
#include "platform/gui/events.h"
#include "platform/gui/fiber.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "purchase/supplier_orders/supplier_state.h"
#include "purchase/supplier_orders/totals.h"
#include "sales/helpers/page_defaults.h"
#include "sales/helpers/variants.h"
#include "sales/invoices/header_rules.h"
#include "sales/lines/article_fields.h"
#include "sales/lines/line_editor.h"
#include "ui/dialog_words.h"
#include "ui/lookup/lookup_common.h"
#include "util/byname.h"
#include "util/firm_name.h"
#include "util/value_text.h"

namespace vab::purchase::supplier_orders {

using lookup::common::block;
using rt::Value;
using util::pick3;

namespace {

constexpr int kF3 = -2, kF4 = -3, kF9 = -8;

using rt::at;
bool given(const Value& v) { return !v.isNil() && !rt::isEmpty(v); }
bool on(const char* name) { return sales::variantOn(name); }
bool zokavi() { return firmBegins("ZOKAVI"); }
using vab::yes;
table::WorkArea* current() { return table::workAreas().currentArea(); }
Value fieldOf(int pos) {
  table::WorkArea* w = current();
  return w && pos > 0 && pos <= w->fieldCount() ? w->fieldGet(pos) : Value();
}
// An entry of the item form: {what, WHEN, VALID, picture, explanation or value, default, layout}.
Value entry(const Value& what) {
  std::vector<Value> e(10);
  e[0] = what;
  return Value::array(std::move(e));
}
void setEl(const Value& e, size_t n, const Value& v) { e.asArray()->items[n - 1] = v; }
Value column(const std::string& heading, const Value& blk, const char* type) {
  return Value::array({Value(heading), blk, Value(type)});
}
// An amount column: shown, and summed in its footer, with thousands and two decimals as the
// item's own price is.
Value amountColumn(const std::string& heading, const Value& blk) {
  return Value::array({Value(heading), blk, Value("N"), Value("999,999,999.99")});
}
std::string shortHeading(const Value& desc, size_t n) { return at(at(desc, 3), n).stringOr(""); }
std::string numberText(const Value& n) {
  if (n.isNumeric()) return std::string(rt::alltrim(rt::str(n.asNumber(), 10, 0)));
  return n.stringOr("");
}

// One visit's own state.
struct Visit {
  SupplierItemsArgs args;
  std::shared_ptr<ItemTotals> totals = std::make_shared<ItemTotals>();
  Value number, aFejGet, itemDesc, aAgDbf, nTelep;
  bool lBelf = true;
  int nTet = 0, nArticle = 0;
  Value window;
  Value columns;
  std::vector<Value> sums;
  std::string keyHelp;
  Value bBof, bEof, bBlock, startAction;
  int nRet = 0;
  uint32_t firstNew = 0;  // the empty first row of a new order
};

// The browse window: under the header form when the form said where it ends.
void placeWindow(Visit& v, rt::PrivateScope& scope) {
  v.window = Value::array({Value(11), Value(1), Value(25), Value(78), Value(), Value(true), Value(9), Value(1)});
  const int korr = supplierFormState().nFejSorKorr;
  if (korr == 0) return;
  auto& w = v.window.asArray()->items;
  const double desktop = util::callIfExists("APPDESKTOPY").numberOr(0);
  if (desktop < 768) {
    Value formWindow;
    if (gui::threadNumber() > 1)
      if (auto th = gui::currentThread()) formWindow = th->getMember("aGetAblak");
    const double top = given(at(formWindow, 1)) ? at(formWindow, 1).numberOr(11) : 11;
    // The form's frame, its entries and the row after them.
    w[0] = Value::number(top + korr + 4);
  }
  if (const Value bottom = util::callIfExists("SETRMAXROW"); bottom.isNumeric()) w[2] = bottom;
  if (desktop >= 768 && rt::functionExists("ABLAKVEGPOSY")) {
    Value argv[] = {Value(v.args.nJel), Value()};
    const double start = rt::callFunction("ABLAKVEGPOSY", rt::Args(std::span<Value>(argv))).numberOr(0);
    if (start > 0) scope.declare("nTBKezdPosY", Value::number(start));
    if (given(argv[1])) w[2] = Value::number(w[0].numberOr(0) + argv[1].numberOr(0));
  }
}

// The browse columns and the footer sums.
void buildColumns(Visit& v) {
  table::WorkArea* w = table::workAreas().area(v.nTet);
  const int discountPos = w->fieldPos("STARENGEDM"), notePos = w->fieldPos("STMEGJ");
  const Value agtor = rt::publics::get("agtor");
  const bool lBelf = v.lBelf;
  std::vector<Value> cols{Value(2), Value(3), Value(4), Value(5)};
  cols.push_back(column(shortHeading(agtor, 3), AGKIFBLK(Value(3)), "C"));
  cols.push_back(amountColumn(pick3("Érték", "Wert", "Value"), block([lBelf] {
                                return Value::number(rt::val(rt::str(prices::SNET1AR(false, lBelf), 12, 2)).value);
                              }, "{||Val(Str(SNet1Ar(,lBelf),12,2))}")));
  cols.push_back(column(shortHeading(agtor, 2), AGKIFBLK(Value(2)), "C"));
  cols.push_back(column(shortHeading(agtor, 6), AGKIFBLK(Value(6)), "C"));
  if (lBelf) {
    cols.push_back(amountColumn(pick3("ÁFA Ft", "MWS Ft", "VAT Ft"), block([lBelf] {
                                  return Value::number(rt::val(prices::SBRUTTSZAM(0, lBelf)).value);
                                }, "{||Val(SBruttSzam(0,lBelf))}")));
    cols.push_back(amountColumn(pick3("Bruttó érték", "Bruttowert", "Gross value"), block([lBelf] {
                                  return Value::number(rt::val(prices::SBRUTTSZAM(1, lBelf)).value);
                                }, "{||Val(SBruttSzam(1,lBelf))}")));
  }
  if (discountPos > 0) cols.emplace_back(discountPos);
  cols.emplace_back(6);
  if (notePos > 0) cols.emplace_back(notePos);

  // The footers read this item form's own totals.
  const std::shared_ptr<ItemTotals> totals = v.totals;
  auto sum = [totals](int col, int kind) {
    return Value::array({Value(col), Value(rt::CodeBlock::fromFunction([totals, kind](rt::Args a) {
                           return Value(totals->STETSUMSTR(Value(kind), a[1]));
                         }, "{|oCol|STetSumStr(" + std::to_string(kind) + ",,oCol)}"))});
  };
  v.sums = {sum(6, 1)};
  if (lBelf) {
    v.sums.push_back(sum(9, 2));
    v.sums.push_back(sum(10, 3));
  }
  if (on("FOFADO")) {
    // The installation's order of the standard columns; those beyond it are not shown.
    static const std::vector<int> domestic{1, 2, 7, 3, 5, 4, 6, 8, 10, 9, 11}, foreign{1, 2, 7, 3, 5, 4, 6, 8, 9};
    std::vector<Value> re;
    for (int i : lBelf ? domestic : foreign)
      if (static_cast<size_t>(i) <= cols.size()) re.push_back(cols[static_cast<size_t>(i) - 1]);
    cols = std::move(re);
    v.sums = {sum(7, 1)};
    if (lBelf) {
      v.sums.push_back(sum(9, 3));
      v.sums.push_back(sum(10, 2));
    }
  }
  v.columns = Value::array(std::move(cols));
}

// The item form's entries and their positions into the PRIVATE TBFldVez and TBFldPos.
void buildForm(Visit& v) {
  table::WorkArea* w = table::workAreas().area(v.nTet);
  const int fc = w->fieldCount();
  const int discountPos = w->fieldPos("STARENGEDM"), notePos = w->fieldPos("STMEGJ");
  const Value aAgDbf = v.aAgDbf, site = v.nTelep;
  const int nJel = v.args.nJel;
  const std::shared_ptr<ItemTotals> totals = v.totals;
  auto recompute = [](int from, int to = 0) {
    return block([from, to] { return Value(SKSTETSZAM(Value(from), to ? Value(to) : Value())); },
                 "{||SKSTetSzam(" + std::to_string(from) + (to ? "," + std::to_string(to) : std::string()) + ")}");
  };

  std::vector<Value> form;
  {
    Value e = entry(Value(2));
    setEl(e, 7, Value(1));
    form.push_back(e);
  }
  {
    Value e = entry(Value(3));
    setEl(e, 2, recompute(5));
    setEl(e, 3, block([aAgDbf, site] {
            const Value pick(rt::CodeBlock::fromFunction([aAgDbf, site](rt::Args) {
              return rt::callFunction("CIKKEDIT", {aAgDbf, site, Value(), Value(true)});
            }, "{||CikkEdit(aAgDbf,nTelep,,.T.)}"));
            if (!rt::callFunction("AGKODELL", {aAgDbf, pick, Value(), Value(), Value(true)}).logicalOr(false)) return Value(false);
            return Value(SRARSET() && SKSTETSZAM(Value(5), Value(6)));
          }, "{||AgKodEll(aAgDbf,{||CikkEdit(aAgDbf,nTelep,,.T.)},,,.T.).and. SRArSet().and.SKSTetSzam(5,6)}"));
    if (rt::publics::get("A_KULCS").isNumeric()) setEl(e, 4, rt::publics::get("P_ASZAM_"));
    setEl(e, 5, Value::array({aAgDbf, Value(2)}));
    form.push_back(e);
  }
  {
    Value e = entry(Value(4));
    setEl(e, 3, block([] {
            if (!SKSTETSZAM(Value(6))) return Value(false);
            return Value(at(util::varValue("aGet"), 4).numberOr(0) != 0);
          }, "{||SKSTetSzam(6).and.aGet[4  ]<>0}"));
    form.push_back(e);
  }
  {
    Value e = entry(Value(5));
    setEl(e, 3, recompute(6));
    setEl(e, 5, recompute(5));
    form.push_back(e);
  }
  if (discountPos > 0) {
    Value e = entry(Value(discountPos));
    setEl(e, 3, recompute(6));
    form.push_back(e);
  }
  if (notePos > 0) form.push_back(entry(Value(notePos)));

  // Computed entries: {heading, {||RGet(FCount()+k)}, "C", FCount()+k, ""}, the value block fifth.
  auto computed = [fc](int k, const std::string& heading, const Value& value) {
    const int slot = fc + k;
    Value e = entry(Value::array({Value(heading), block([slot] { return util::callIfExists("RGET", {Value(slot)}); },
                                                        "{||RGet(FCount()+" + std::to_string(k) + ")}"),
                                  Value("C"), Value(slot), Value("")}));
    setEl(e, 5, value);
    setEl(e, 7, Value(1));
    return e;
  };
  auto teszam = [totals, nJel](const char* kind) {
    const std::string k = kind;
    return block([totals, nJel, k] {
      return totals->TESZAM(Value(nJel), fieldOf(1), Value(k), util::varValue("nDevSzorz"));
    }, "{||TESzam(nJel,FieldGet(1),'" + k + "',nDevSzorz,cPic)}");
  };
  const Value agtor = rt::publics::get("agtor");
  const std::string unitHeading = [&] {
    table::WorkArea* a = table::workAreas().area(v.nArticle);
    const int amee = a ? a->fieldPos("AMEE") : 0;
    return amee > 0 ? shortHeading(aAgDbf, static_cast<size_t>(amee)) : std::string();
  }();
  form.push_back(computed(1, unitHeading, block([] { return rt::callFunction("RTAGKIF", {Value(3)}); }, "{||RTAgKif(3 )}")));
  const std::string word = v.args.lAj ? pick3("Ajánlat", "Angebot", "Offer") : pick3("Rendelés", "Bestell.", "Order");
  std::vector<Value> positions;
  if (v.lBelf) {
    // cDev stays empty: the article's own VAT code is shown.
    form.push_back(computed(3, pick3("ÁFA kulcs", "WMST Satz", "VAT rate"),
                            block([] { return rt::callFunction("RTAGKIF", {Value(6), Value()}); }, "{||RTAgKif(6 ,cDev)}")));
    form.push_back(computed(2, pick3("Netto érték", "Netto Wert", "Net value"), teszam("N")));
    form.push_back(computed(6, word + " " + pick3("Nettó", "Netto", "Net"), teszam("SN")));
    form.push_back(computed(4, pick3("ÁFA érték", "WMST Wert", "VAT value"), teszam("A")));
    form.push_back(computed(7, word + " " + pick3("ÁFA", "MWST", "VAT"), teszam("SA")));
    form.push_back(computed(5, pick3("Bruttó érték", "Bruttowert", "Gross value"), teszam("B")));
    form.push_back(computed(8, word + " " + pick3("Bruttó", "Brutto", "Gross"), teszam("SB")));
    // The order totals stand beside the line values, in the same row.
    positions.resize(form.size());
    const Value beside = Value::array({Value(0), Value(36)});
    for (size_t back : {5, 3, 1}) positions[form.size() - back] = beside;
  } else {
    form.push_back(computed(2, pick3("Netto érték", "Netto Wert", "Net value"), teszam("N")));
    form.push_back(computed(6, word + " " + pick3("Nettó", "Netto", "Net"), teszam("SN")));
    positions.resize(form.size());
  }
  rt::assignVar("TBFldVez", Value::array(std::move(form)));
  rt::assignVar("TBFldPos", Value::array(std::move(positions)));
}

// The keys of the browse and the key-help line.
void setKeys(Visit& v) {
  const int nJel = v.args.nJel;
  const bool fofado = on("FOFADO");
  std::string help = util::callIfExists("WMG", {Value(nJel <= 2 ? "KNMj" : "KS")}).stringOr("");
  std::string f3, f4, f9;
  if (nJel <= 2 && fofado) {
    const Value head = v.aFejGet;
    SETKEY_R(kF3, block([head] { return rt::callFunction("KMUTATTPH", {at(head, 1), fieldOf(3)}); },
                        "{||KMutatTph(aFejGet[1 ],FieldGet(3 ))}"));
    f3 = ",F3:" + pick3("Készletet mutat", "Bestand zeigen", "Display stocks");
  }
  if (nJel == 4 && (on("LW_C") || fofado)) {
    SETKEY_R(kF4, block([] { return rt::callFunction("VEVORTLST"); }, "{||VevoRTLSt()}"));
    f4 = ",F4:Vevői megr.tételek";
  }
  if (nJel == 2 || (nJel == 1 && fofado)) {
    const Value desc = v.itemDesc;
    SETKEY_R(kF9, block([desc] { return rt::callFunction("RTTOROL", {desc}); }, "{||RTTorol(DB_TET)}"));
    f9 = ",F9:" + pick3("Tétel törlés", "Posten löschen", "Delete item");
  }
  v.keyHelp = help + f3 + f4 + f9;
}

// The order's first item row, 0 when it has none; the table stands on it.
uint32_t firstItem(Visit& v) {
  table::WorkArea* w = table::workAreas().area(v.nTet);
  table::workAreas().select(v.nTet);
  w->setOrder(1);
  return w->seek(v.number, false) ? w->recNo() : 0;
}

// A new order's first row: item 1 of the order, written and released at once.
void appendFirst(Visit& v) {
  table::workAreas().select(v.nTet);
  if (!DB_IO(v.itemDesc, DBIO_APPEND)) {
    // Nothing written: the browse opens on the order's empty place.
    table::WorkArea* w = table::workAreas().area(v.nTet);
    w->goTo(w->lastRec() + 1);
    return;
  }
  table::WorkArea* w = table::workAreas().area(v.nTet);
  w->fieldPut(2, Value(1));
  w->fieldPut(1, v.number);
  v.firstNew = w->recNo();
  DB_IO(v.itemDesc, DBIO_COMMIT);
  DB_IO(v.itemDesc, DBIO_UNLOCK);
}

// The first row of a new order left empty (no article, no quantity) goes again.
void dropEmptyFirst(Visit& v) {
  if (v.firstNew == 0) return;
  table::WorkArea* w = table::workAreas().area(v.nTet);
  table::workAreas().select(v.nTet);
  w->goTo(v.firstNew);
  if (w->eof() || w->deleted() || !docstore::sameDocumentNumber(w->fieldGet(1), v.number)) return;
  if (given(w->fieldGet(3)) || w->fieldGet(4).numberOr(0) != 0) return;
  if (!DB_IO(Value(v.nTet), DBIO_RLOCK)) return;
  w->deleteRecord();
  DB_IO(Value(v.nTet), DBIO_COMMIT);
  DB_IO(Value(v.nTet), DBIO_UNLOCK);
}

}  // namespace

Value AGKIFBLK(const Value& nMezo) {
  const Value field = nMezo;
  const std::string n = std::to_string(static_cast<long long>(nMezo.numberOr(0)));
  if (zokavi()) return block([field] { return AGKIFB(field); }, "{||AgKifB(" + n + ")}");
  return block([field] { return sales::lines::AGKIF(field); }, "{||AgKif(" + n + ")}");
}

bool ME3ELL(const Value& n) {
  if (n.numberOr(0) <= 0) return false;
  auto& areas = table::workAreas();
  table::WorkArea* item = areas.currentArea();
  const Value agtor = rt::publics::get("agtor");
  if (!item || !TableDesc::isDescriptor(agtor) || item->eof()) return false;
  const int artArea = areas.areaOf(TableDesc(agtor).alias());
  table::WorkArea* art = artArea ? areas.area(artArea) : nullptr;
  const int pricePos = art ? art->fieldPos("ADEVBEAR") : 0;
  if (pricePos == 0) return false;
  const Value price = art->fieldGet(pricePos);
  const uint32_t rec = item->recNo();
  // A lock the form already holds stays; one taken here is given back after the write.
  const bool held = item->isLocked(rec);
  bool plain = held || item->dbrlock(rec);
  if (!plain && !DB_IO(Value(item->number()), DBIO_RLOCK)) return false;
  item->fieldPut(5, price);
  item->commit();
  if (!held) {
    if (plain) item->dbrunlock(rec);
    else DB_IO(Value(item->number()), DBIO_UNLOCK);
  }
  return true;
}

int SRTETKARB(const SupplierItemsArgs& args) {
  VAB_PROC("SRTETKARB");
  auto& areas = table::workAreas();
  Visit v;
  v.args = args;
  v.number = args.nRendSzam;
  // 1: what is borrowed and given back.
  const int savedArea = areas.current();
  table::WorkArea* saved = areas.currentArea();
  const uint32_t savedRec = saved ? saved->recNo() : 0;
  const int savedOrder = saved ? saved->order() : 0;
  const Value afaPos = rt::publics::get("nAfapos"), netPos = rt::publics::get("nNetPos");
  const Value savedKeys = SAVSETK();

  // 2: the PRIVATEs of the browse and the form; the totals are this visit's own.
  v.aFejGet = util::varValue("aGet");
  rt::PrivateScope scope;
  for (const char* n : {"TBFldVez", "TBFldPos", "TBLstBlock", "aTetSumBlock"}) scope.declare(n);
  scope.declare("aFejGet", v.aFejGet);
  scope.declare("nDevSzorz", Value(0));
  ItemFormTotals formTotals(v.totals);
  {
    // A new row belongs to this order whatever row the browse stands on.
    const Value key = v.number;
    scope.declare("TBAzonBlk", Value::array({Value::array({Value(1), block([key] { return key; }, "{||nRendSzam}")})}));
  }
  v.nTelep = at(v.aFejGet, 1);
  v.lBelf = !sales::LEXPVIZSG(at(v.aFejGet, 6));
  v.itemDesc = rt::publics::get(args.lAj ? "srendtta" : "srendtet");
  v.aAgDbf = rt::publics::get("agtor");
  if (zokavi() && TableDesc::isDescriptor(util::varValue("agtorb"))) v.aAgDbf = util::varValue("agtorb");

  // 3: the article table's place when it was open already.
  const int articleWasOpen = TableDesc::isDescriptor(v.aAgDbf) ? areas.areaOf(TableDesc(v.aAgDbf).alias()) : 0;
  uint32_t articleRec = 0;
  int articleOrder = 0;
  if (articleWasOpen > 0) {
    articleRec = areas.area(articleWasOpen)->recNo();
    articleOrder = areas.area(articleWasOpen)->order();
  }
  for (const char* n : {"OsszFt", "OsszAfa"})
    if (Value* r = rt::varRef(n)) *r = Value(0);

  auto giveBack = [&] {
    areas.select(savedArea);
    if (table::WorkArea* w = areas.area(savedArea); w && w == saved) {
      if (w->order() != savedOrder) w->setOrder(savedOrder);
      if (args.nJel <= 3) w->goTo(savedRec);
    }
    if (articleWasOpen > 0)
      if (table::WorkArea* a = areas.area(articleWasOpen)) {
        a->setOrder(articleOrder);
        a->goTo(articleRec);
      }
    rt::publics::set("nAfapos", afaPos);
    rt::publics::set("nNetPos", netPos);
    RESTSETK(savedKeys);
  };

  // 4: the article table.
  Value got;
  if (!DBSELECT(v.aAgDbf, Value(false), Value(1), Value(), &got)) {
    giveBack();
    return 0;
  }
  v.nArticle = static_cast<int>(got.numberOr(0));
  // 5: the window.
  placeWindow(v, scope);
  // 6: the item table, its rows followed by their articles.
  if (!DBSELECT(v.itemDesc, Value(false), Value(1), Value(), &got)) {
    giveBack();
    return 0;
  }
  v.nTet = static_cast<int>(got.numberOr(0));
  table::WorkArea* tw = areas.area(v.nTet);
  tw->clearRelations();
  tw->addRelation(v.nArticle, "STCIKKSZAM");

  // 7: the order's bounds.
  const Value number = v.number;
  v.bBof = block([number] {
    table::WorkArea* w = current();
    return Value(!w || w->bof() || rt::compareValues(w->fieldGet(1), number) < 0);
  }, "{||STRENDSZAM<nRendSzam.or.Bof()}");
  v.bEof = block([number] {
    table::WorkArea* w = current();
    return Value(!w || w->eof() || rt::compareValues(w->fieldGet(1), number) > 0);
  }, "{||STRENDSZAM>nRendSzam.or.Eof()}");
  v.bBlock = block([] { return Value(); }, "{||NIL}");

  // 8: columns, footers, form.
  buildColumns(v);
  areas.select(v.nTet);
  buildForm(v);
  areas.select(v.nTet);
  rt::assignVar("aTetSumBlock", Value::array(v.sums));
  if (args.nJel >= 3) rt::assignVar("TBLstBlock", block([] { return Value(SKSTETSZAM()); }, "{||SKSTetSzam()}"));

  // 9: where the browse starts.
  if (args.nJel >= 2) {
    if (const uint32_t first = firstItem(v); first > 0) {
      v.nRet = static_cast<int>(first);
      areas.select(v.nTet);
      // The order's net as its footer shows it.
      if (Value* r = rt::varRef("OsszFt")) *r = Value::number(v.totals->RENDOSSZ(number, true, Value(), true));
      tw->goTo(first);
    } else {
      sales::lines::lineErrorBox();
      areas.select(v.nTet);
      tw->goTo(tw->lastRec() + 1);
    }
    if (args.nJel == 3) {
      v.bBlock = block([] { return Value(util::callIfExists("MMG", {Value(1)}).logicalOr(false) ? "I" : "N"); },
                       "{||if(MMG(1),'I','N')}");
      v.startAction = block([] { return Value(10); }, "{||10 }");
    }
  } else {
    appendFirst(v);
  }
  if (Value* r = rt::varRef("bBlock")) *r = v.bBlock;

  // 10-11: keys and their help line.
  areas.select(v.nTet);
  setKeys(v);

  // 12: the caption, the item table's title while the browse runs (this task's view only).
  std::string caption = numberText(v.number);
  caption += args.lAj ? pick3(" számú ajánlat", ". Angebot", ". offer") : pick3(" számú rendelés", ". Bestellung", ". order");
  caption += pick3(" tételei", " Posten", " items");
  DescView view(v.itemDesc);
  view.setTitle(caption);
  if (const int p = tw->fieldPos("STMEGJ"); p > 0) {
    // The note's heading where the dictionary gives none.
    const size_t n = static_cast<size_t>(p);
    const std::string note = pick3("Megjegyzés", "Bemerkung", "Notes");
    auto pad = [&](rt::Array& list) {
      while (list.size() < n) list.items.emplace_back("");
      if (rt::isEmpty(list.at(n)) || !list.at(n).isString()) list.at(n) = Value(note);
    };
    rt::Array& titles = view.fieldTitles();
    pad(titles);
    if (rt::Array* heads = view.headings(); heads && heads != &titles) pad(*heads);
  }

  // 13: the passes of the browse.
  const Value layout = on("FOFADO") ? block([] { sales::SETNEVFLDLEN(); return Value(); }, "{||SetNevFldLen()}") : Value();
  const bool editable = args.nJel <= 3;
  for (;;) {
    areas.select(v.nTet);
    Value state, lastKey;
    const Value captionSpec = Value::array({Value(caption), Value(v.keyHelp), v.startAction, layout});
    std::vector<Value> flags(v.columns.asArray()->size(), Value(false));
    std::vector<Value> argv{view.value(), Value::array(v.window.asArray()->items), captionSpec, v.columns, state, v.bBlock,
                            Value(editable), Value(), Value(editable), v.bBof, v.bEof, Value(), Value(),
                            Value::array(std::move(flags)), v.number, Value(), lastKey};
    const Value result = rt::callFunction("TETBROWSE", rt::Args(std::span<Value>(argv)));
    areas.select(v.nTet);
    if (result.isNumeric() && args.nJel <= 3) {
      // Ctrl+W: the reopened browse ends at once.
      if (result.asNumber() == 23) gui::postKey(rt::currentTask(), gui::key::Esc);
      continue;
    }
    // Only a confirmation counts; viewing confirms nothing.
    if (args.nJel == 4 || !yes(result)) v.nRet = 0;
    break;
  }
  if (args.nJel == 1) {
    v.nRet = 0;
    dropEmptyFirst(v);
  }
  if (args.nJel <= 2) {
    areas.select(v.nTet);
    if (Value* r = rt::varRef("OsszFt")) *r = Value::number(v.totals->RENDOSSZ(number, true, Value(), true));
  }

  // 14: everything given back.
  giveBack();
  return v.nRet;
}

VAB_REGISTER(purchase_supplier_order_items) {
  using rt::Args;
  rt::registerFunction("SRTETKARB", [](Args a) {
    SupplierItemsArgs args;
    args.nRendSzam = a[1];
    args.nJel = static_cast<int>(a[2].numberOr(4));
    args.lAj = a[4].logicalOr(false);
    return Value(SRTETKARB(args));
  }, 2, 4);
  rt::registerFunction("AGKIFBLK", [](Args a) { return AGKIFBLK(a[1]); }, 1, 1);
  rt::registerFunction("ME3ELL", [](Args a) { return Value(ME3ELL(a[1])); }, 0, 1);
}

}  // namespace vab::purchase::supplier_orders
