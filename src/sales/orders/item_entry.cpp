// The item entry of an order or offer: the browse window below the header form, its columns and
// footer totals, the keys and their help line, the first rows of a new order, the passes of the
// browse with the promotion and packaging questions on leaving, and everything it borrowed given
// back at the end (hot keys F2 to F11, the item table's title, nAfapos/nNetPos, the article
// table's record and order, the work area).
#include "sales/helpers/variants.h"
#include "platform/rt/value_access.h"
#include "sales/orders/item_entry.h"

#include <algorithm>
#include <span>
#include <vector>

#include "app/menu/hotkeys.h"
#include "db/access/access.h"
#include "master/partners/country.h"
#include "master/prices/stored_lines.h"
#include "platform/gui/fiber.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/helpers/page_defaults.h"
#include "sales/orders/order_state.h"
#include "ui/dialog_words.h"
#include "ui/lookup/switches.h"
#include "ui/lookup/lookup_common.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::sales::orders {

using rt::Value;
using util::pick3;
using lookup::common::block;

namespace {

constexpr int kF2 = -1, kF3 = -2, kF4 = -3, kF5 = -4, kF6 = -5, kF7 = -6, kF9 = -8, kF10 = -9, kF11 = -40, kF12 = -41;

using rt::at;
bool empty(const Value& v) { return v.isNil() || rt::isEmpty(v); }
bool on(const char* name) { return variantOn(name); }
std::string firm() {
  const Value f = util::callIfExists("FELHNEV");
  return rt::upper(f.isString() ? f.asString() : rt::publics::get("FelhNev").stringOr(""));
}
using vab::yes;
table::WorkArea* current() { return table::workAreas().currentArea(); }
Value fieldOf(int pos) {
  table::WorkArea* w = current();
  return w && pos > 0 && pos <= w->fieldCount() ? w->fieldGet(pos) : Value();
}
// A column {heading, block, type}.
Value computedColumn(const std::string& heading, const Value& blk, const char* type) {
  return Value::array({Value(heading), blk, Value(type)});
}
void insertAt(std::vector<Value>& list, size_t pos, const Value& v) {
  if (pos - 1 > list.size()) list.resize(pos - 1);
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(pos - 1), v);
}
std::string articleHeading(const Value& agtor, size_t n) { return at(at(agtor, 3), n).stringOr(""); }

// The item entry's own state while it runs.
struct Entry {
  ItemEntryArgs args;
  int nJel = 4;
  Value number;
  Value aFejGet;
  Value DB_TET;
  int nTet = 0, nRendFej = 0, nAnyagtor = 0, nRTAfaPos = 0, nPromoPos = 0, nRtPromoPos = 0;
  bool hasOsszErtek = false, lHUF = true, lBelfoldi = true, l_Gongyoleg = false, hasWeight = false;
  Value nTelep, cDev, nDevSzorz, dTeljDat;
  int kezdRec = 0;
  Value window;
  Value columns;
  std::vector<Value> sums;
  Value flags;
  std::string keyHelp;
  Value bEof, bBof;
  Value bBlock, startAction;
  int columnsBefore = 0;  // optional columns before the value columns
};

// The browse columns and footer totals (26.111's column list).
void buildColumns(Entry& e) {
  table::WorkArea* w = table::workAreas().area(e.nTet);
  auto pos = [w](const char* n) { return w ? w->fieldPos(n) : 0; };
  const bool zafatline = on("ZAFATLINE"), rigep = on("RIGEP");
  const Value agtor = rt::publics::get("agtor");
  std::vector<Value> cols{Value(2), Value(3), Value(4), Value(5), Value(6)};
  int before = 0;
  auto append = [&](int f) {
    if (f > 0) {
      cols.emplace_back(f);
      ++before;
    }
  };
  if (!e.args.lAj && pos("RTSZALL") > 0 && !zafatline) append(9);
  if (!e.args.lAj) append(pos("RTSRKELL"));
  append(pos("RTJUTALEK"));
  if (const int p = pos("RTRENDSZOV"); p > 0) {
    insertAt(cols, 5, Value(p));
    ++before;
  }
  if (const int p = pos("RTKTGHELY"); p > 0) {
    append(p);
    append(p + 1);
  }
  if (const int p = pos("RTSZALLKOD"); p > 0) {
    insertAt(cols, 6, Value(p));
    insertAt(cols, 7, Value(p + 1));
    before += 2;
  }
  if (const int p = pos("RTSZHET"); p > 0 && firm().rfind("VÓSE", 0) != 0) {
    append(p);
    if (const int ig = pos("IGHET"); ig > 0) {
      append(ig);
      append(ig + 1);
    }
  }
  if (!zafatline) append(pos("RTSZALLAZ"));
  if (const int p = pos("RTMEGJ"); p > 0) {
    append(p);
    if (rigep && !e.args.lAj && e.nJel >= 2) {
      append(10);
      append(11);
    }
  }
  if (const int p = pos("RTMASMESZ"); p > 0) {
    insertAt(cols, 3, Value(p));
    ++before;
  }
  if (const int p = pos("RTMASME"); p > 0) {
    insertAt(cols, 4, Value(p));
    ++before;
  }
  e.columnsBefore = before;

  // The six value columns.
  const std::string value = pick3("Érték", "Wert", "Value");
  const bool currency = !empty(e.cDev);
  const std::string code(rt::rtrim(e.cDev.stringOr("")));
  const Value rate = e.nDevSzorz;
  const int vatPos = e.nRTAfaPos, nJel = e.nJel, headArea = e.nRendFej;
  const size_t first = cols.size() + 1;
  cols.push_back(Value::array({agtor, Value(3), Value(3)}));
  cols.push_back(computedColumn(currency ? value + " " + code : value,
                                block([] { return Value::number(rt::val(rt::str(prices::NET1AR(), 11, 2)).value); },
                                      "{||Val(Str(Net1Ar(),11,2))}"),
                                "N"));
  cols.push_back(Value::array({agtor, Value(3), Value(2)}));
  cols.push_back(computedColumn(articleHeading(agtor, 6), block([vatPos, nJel, headArea] {
                                  if (vatPos == 0) return rt::callFunction("RMAGKIF", {Value(6), Value(nJel), Value(headArea)});
                                  return fieldOf(vatPos);
                                }, "{||if(nRTAfaPos=0,RMAgKif(6,nJel,nRendFej),FieldGet(nRTAfaPos))}"),
                                "C"));
  if (e.lHUF) {
    cols.push_back(computedColumn(currency ? pick3("ÁFA HUF", "MWS HUF", "VAT HUF") : pick3("ÁFA Ft", "MWS Ft", "VAT Ft"),
                                  block([] { return Value::number(rt::val(prices::BRUTTSZAM(0)).value); },
                                        "{||Val(BruttSzam(0))}"),
                                  "N"));
    cols.push_back(computedColumn(pick3("Bruttó érték", "Bruttowert", "Gross value"),
                                  block([] { return Value::number(rt::val(prices::BRUTTSZAM(1)).value); },
                                        "{||Val(BruttSzam(1))}"),
                                  "N"));
  } else {
    cols.push_back(computedColumn(value + " Ft", block([rate] {
                                    return Value::number(rt::val(prices::RFTSZAM(1, rate.numberOr(0))).value);
                                  }, "{||Val(RFtSzam(1,nDevSzorz))}"),
                                  "N"));
    cols.push_back(computedColumn(pick3("Egységár Ft", "Einzelpr.Ft", "Unit price Ft"), block([rate] {
                                    return Value::number(rt::val(prices::RFTSZAM(0, rate.numberOr(0))).value);
                                  }, "{||Val(RFtSzam(0,nDevSzorz))}"),
                                  "N"));
  }
  if (zafatline) {
    std::swap(cols[first - 1], cols[first + 4]);
    cols[first].asArray()->items[0] = Value(pick3("Nettó érték", "Nettowert", "Net value"));
  }
  if (!e.args.lAj) cols.emplace_back(7);
  if (e.nJel == 4 && pos("RTSZHET") > 0) {
    cols[4] = Value(7);
    cols.back() = Value(6);
  }
  // The footers count the columns as they stand here, before the appended ones.
  const size_t valuesEnd = cols.size();
  if (const int p = pos("RTSRFT"); p > 0) cols.emplace_back(p);
  if (const int p = pos("MEGJEGY"); p > 0) cols.emplace_back(p);
  if (const int p = pos("RTLISTAAR"); p > 0) cols.emplace_back(p);
  if (on("SUTU")) {
    cols.emplace_back(8);
    cols.push_back(Value::array({rt::publics::get("csommod"), Value(8), Value(2)}));
  }
  if (e.nRtPromoPos > 0) cols.emplace_back(e.nRtPromoPos);
  if (e.nJel == 4 && on("LW_C")) cols.emplace_back(10);

  // Footer totals: net under the line value, VAT and gross under theirs.
  auto sum = [](size_t col, int kind, const Value& r) {
    return Value::array({Value::number(static_cast<double>(col)), Value(rt::CodeBlock::fromFunction([kind, r](rt::Args a) {
                           std::vector<Value> argv{Value(kind)};
                           if (!r.isNil()) argv.push_back(r);
                           else argv.emplace_back();
                           argv.push_back(a[1]);
                           return rt::callFunction("RTETSUMSTR", rt::Args(std::span<Value>(argv)));
                         }, "{|oCol|RTetSumStr(n,,oCol)}"))});
  };
  const size_t lineValue = first + 1;
  e.sums.clear();
  if (currency) {
    e.sums = {sum(lineValue, 1, Value()), sum(valuesEnd - 2, 2, rate)};
  } else if (zafatline) {
    e.sums = {sum(lineValue, 1, Value()), sum(lineValue - 1, 3, Value()), sum(valuesEnd - 1, 2, Value())};
  } else {
    const int shift = rigep ? -1 : 0;
    e.sums = {sum(lineValue + shift, 1, Value()), sum(first + 4 + shift, 2, Value()), sum(first + 5 + shift, 3, Value())};
  }
  if (rigep) {
    // The value column before the unit column.
    std::swap(cols[first - 1], cols[first]);
  }
  if (e.hasWeight) e.sums.insert(e.sums.begin(), sum(first + 2, 4, Value()));
  // FOFADO: the first fourteen columns in its order, the supplier's short name after them.
  if (on("FOFADO") && cols.size() >= 14) {
    static const int order[] = {1, 2, 10, 3, 8, 4, 5, 9, 11, 13, 12, 7, 6, 14};
    std::vector<Value> re;
    for (int i : order) re.push_back(cols[static_cast<size_t>(i) - 1]);
    re.insert(re.end(), cols.begin() + 14, cols.end());
    re.push_back(Value::array({rt::publics::get("partner"), Value(9), Value(3)}));
    cols = std::move(re);
    e.sums = {sum(8, 1, Value()), sum(10, 3, Value()), sum(11, 2, Value())};
  }
  // BUSUT: the sendable quantity beside the delivered one while an order is changed (fresh
  // values first, from the order's first item on), appended when it is viewed or deleted.
  if (const int p = pos("RTKULDDB"); p > 0 && e.nJel >= 2 && lookup::BUSUT()) {
    if (e.nJel == 2) {
      table::workAreas().select(e.nTet);
      rt::callFunction("BUKULDHETOGEN", {Value(p)});
      if (!cols.empty()) cols.pop_back();
      insertAt(cols, 4, Value(7));
      insertAt(cols, 5, Value(p));
      for (Value& s : e.sums) s.asArray()->items[0] = Value::number(s.asArray()->at(1).numberOr(0) + 2);
    } else {
      cols.emplace_back(p);
    }
  }
  e.columns = Value::array(std::move(cols));
}

// The recent prices of the item form's article for the order's payer, shown to the clerk.
Value recentPrices(const Value& head) {
  const Value article = at(util::varValue("aGet"), 3);
  if (empty(article)) {
    util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(pick3("Nincs megadva az áru !", "Kein Artikel angegeben !", "No article given !"))});
    return Value();
  }
  const Value partner = empty(at(head, 7)) ? at(head, 6) : at(head, 7);
  if (!rt::functionExists("RAARGYUJT"))
    return util::callOrSay("RAARGYUJT", {}, pick3("Az utolsó árak", "Die letzten Preise", "The recent prices"));
  const Value list = Value::array();
  rt::callFunction("RAARGYUJT", {list, article, partner});
  std::string shown = list.asArray()->items.empty() ? std::string("Nincs a kérésnek megfelelő adat !") : std::string("Az áru utolsó árai a partnernek:");
  for (const Value& row : list.asArray()->items) shown += "|" + at(row, 1).stringOr("");
  util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(shown)});
  return Value();
}

// The keys of the browse and the key-help line; the form's own keys go into TBFnBlock.
void setKeys(Entry& e, rt::PrivateScope& scope) {
  const int nJel = e.nJel;
  const bool entry = nJel <= 2, lvozove = on("LVOZOVE"), fofado = on("FOFADO");
  const Value number = e.number, head = e.aFejGet, desc = e.DB_TET, date = e.dTeljDat;
  const int tet = e.nTet;
  std::string help = util::callIfExists("WMG", {Value(entry ? "KNMj" : "KS")}).stringOr("");
  const Value deadline = at(head, 8);
  auto promo = [number, tet, deadline] {
    table::workAreas().select(tet);
    if (applyPromotions(number, tet, deadline)) rt::assignVar("lPromoOk", Value(true));
    return Value();
  };
  auto packaging = [number] {
    std::vector<Value> argv{Value(6), util::varValue("lGongyOk"), number};
    if (rt::functionExists("GongyGen")) {
      rt::callFunction("GongyGen", rt::Args(std::span<Value>(argv)));
      rt::assignVar("lGongyOk", argv[1]);
    } else {
      util::callOrSay("GongyGen", {}, pick3("A göngyöleg kezelés", "Die Leergutverwaltung", "The returnable packaging"));
    }
    return Value();
  };
  auto priceChoice = [nJel] {
    return rt::callFunction("ARVALASZT", {Value(), Value(table::workAreas().current()), Value(nJel), Value(true)});
  };
  if (e.args.lAj) {
    const int first = e.kezdRec;
    const Value end = e.bEof;
    SETKEY_R(kF5, block([first, end] { return rt::callFunction("AJBARON", {Value(first), end}); }, "{||AjBarOn(KezdRec,bEof)}"));
  }
  const bool f9 = nJel == 2 || (nJel == 1 && (fofado || lvozove));
  if (f9) SETKEY_R(kF9, block([desc] { return rt::callFunction("RTTOROL", {desc}); }, "{||RTTorol(DB_TET)}"));
  if (nJel == 4 && on("LW_C")) {
    SETKEY_R(kF4, block([] {
      return rt::callFunction("SRTETDISP", {fieldOf(10)});
    }, "{||SRTetDisp(FieldGet(10))}"));
    help += ",F4:Száll.rendelés";
  }
  if (entry && e.l_Gongyoleg) {
    SETKEY_R(kF5, block(packaging, "{||GongyGen(6,@lGongyOk,nRendSzam)}"));
    help += ",F5:Göngyöleg";
  }
  if (entry && rt::callFunction("LNETTOSIT").logicalOr(false)) {
    SETKEY_R(kF10, block([] { return rt::callFunction("RNETTOSIT"); }, "{||RNettosit()}"));
    help += ",F10:Nettósít";
  }
  if (nJel >= 2 && !e.args.lAj) {
    const std::string link(rt::rtrim(fieldOf(10).stringOr("")));
    if (!link.empty()) {
      const Value supplierOrder = Value::number(rt::val(link.substr(0, std::min<size_t>(10, link.size()))).value);
      SETKEY_R(kF11, block([supplierOrder] {
        return util::callOrSay("SRENDFKARB", {supplierOrder, Value(4), Value(false)},
                               pick3("A szállítói rendelés", "Die Lieferantenbestellung", "The supplier order"));
      }, "{||SRendFKarb(Val(Left(FieldGet(10),10)),4,.F.)}"));
      help += std::string(",F11:") + pick3("Szállítói rendelés megtekintése", "Eigene Bestellung ansehen", "View own orders");
    }
  }
  if (entry && on("NOPANUZI")) {
    SETKEY_R(kF7, block([number, head] {
      return util::callOrSay("RKEDVSZAMR", {number, at(head, 6), at(head, 3), at(head, 5)},
                             pick3("A kedvezmény beállítás", "Die Rabatteinstellung", "The discount setting"));
    }, "{||RKedvSzamR(nRendSzam,aFejGet[6],aFejGet[3],aFejGet[5])}"));
    help += ",F7:Kedvezményt beállít";
  }
  SETKEY_R(kF3, block([head] { return rt::callFunction("KMUTATTPH", {at(head, 1), fieldOf(3)}); }, "{||KMutatTph(aFejGet[1],FieldGet(3))}"));
  help += std::string(",F3:") + pick3("Készletet mutat", "Bestand zeigen", "Display stocks");
  if (entry) {
    SETKEY_R(kF6, block(priceChoice, "{||Arvalaszt(,Select(),nJel,.T.)}"));
    help += std::string(",F6:") + pick3("Ár beválasztás", "Preis einwahl", "Price select");
  }
  if (nJel == 2 && lvozove) {
    const int first = e.kezdRec;
    SETKEY_R(kF7, block([first] {
      return util::callOrSay("PKEDVGEN", {Value(first)}, pick3("A partner kedvezmények", "Die Partnerrabatte", "The partner discounts"));
    }, "{||PKedvGen(KezdRec)}"));
    help += ",F7:Partner kedv.beállítás";
  }
  if (entry && lvozove) {
    SETKEY_R(kF4, block(promo, "{||PromoSzam(nRendSzam,nTet,dTeljDat),lPromoOk:=.T.}"));
    help += ",F4:Promóció";
  }
  if (!e.args.lAj) {
    // What travels with the order's crates and what its makers work from: the crate tickets
    // (or crate labels, chosen in their copies dialog) and the production list of the stored
    // order, its own crate form's values built by the tickets themselves.
    SETKEY_R(kF2, block([number] {
      return util::callOrSay("LADANYOM", {Value(""), number}, pick3("A ládajegyek", "Die Kistenzettel", "The crate tickets"));
    }, "{||LadaNyom('',nRendSzam)}"));
    SETKEY_R(kF12, block([number] {
      return util::callOrSay("BEVLISPR", {number}, pick3("A gyártási lista", "Die Produktionsliste", "The production list"));
    }, "{||BevLisPr(nRendSzam)}"));
    help += std::string(",F2:") + pick3("Ládajegyek", "Kistenzettel", "Crate tickets") + ",F12:" +
            pick3("Gyártási lista", "Produktionsliste", "Production list");
  }
  if (f9) help += std::string(",F9:") + pick3("Tétel törlés", "Postenlöschung", "Delete item");
  e.keyHelp = help;

  // Keys inside the item form.
  std::vector<Value> fn;
  if (entry && fofado) fn.push_back(Value::array({Value("F6:Ár beválasztás"), Value(kF6), block(priceChoice, "{||Arvalaszt(,Select(),nJel,.T.)}")}));
  if (entry && lvozove) {
    fn.push_back(Value::array({Value(",F4:Promóció"), Value(kF4), block(promo, "{||PromoSzam(nRendSzam,nTet,dTeljDat)}")}));
    fn.push_back(Value::array({Value("F5:Göngyöleg"), Value(kF5), block(packaging, "{||GongyGen(6,@lGongyOk,nRendSzam)}")}));
  }
  if (entry && !e.args.lAj) {
    // The prices the article being entered last went to the order's payer (its customer when
    // no payer is given) at, on the latest invoices, delivery notes, orders and offers.
    fn.push_back(Value::array({Value("F7:Utolsó árak"), Value(kF7), block([head] { return recentPrices(head); },
                                                                         "{||RaArGyujt(aLista,aGet[3],aFejGet[7])}")}));
  }
  if (!fn.empty()) rt::assignVar("TBFnBlock", Value::array(std::move(fn)));

  // In-cell editing: none, but where an installation allows it.
  const size_t n = e.columns.asArray()->size();
  std::vector<Value> flags(n, Value(false));
  if (firm().rfind("LUSA", 0) == 0 && n >= 3) flags[2] = Value();
  const bool busutSendable = nJel == 2 && lookup::BUSUT() && table::workAreas().area(e.nTet) &&
                             table::workAreas().area(e.nTet)->fieldPos("RTKULDDB") > 0;
  if (nJel == 2 && (on("NOPANUZI") || busutSendable) && n >= 5) {
    flags[4] = Value();
    scope.declare("GetElfFL");
    scope.declare("nBrMove", Value(0));
  }
  e.flags = Value::array(std::move(flags));
}

// The window below the header form.
void placeWindow(Entry& e, rt::PrivateScope& scope) {
  e.window = Value::array({Value(14), Value(1), Value(25), Value(77), Value(), Value(true), Value(9), Value(1)});
  const Value extra = orderFormState().sFejPlusSor;
  if (empty(extra)) return;
  auto& w = e.window.asArray()->items;
  const double desktop = util::callIfExists("APPDESKTOPY").numberOr(0);
  if (desktop < 768) {
    Value formWindow;
    if (gui::threadNumber() > 1)
      if (auto th = gui::currentThread()) formWindow = th->getMember("aGetAblak");
    const double top = empty(at(formWindow, 1)) ? 14 : at(formWindow, 1).numberOr(14);
    w[0] = Value::number(top + extra.numberOr(0) + 5);
  }
  if (firm().rfind("LUSA", 0) == 0 && e.nJel == 2) {
    w[0] = Value(1);
    scope.declare("GetElfFL");
  }
  if (const Value bottom = util::callIfExists("SETRMAXROW"); bottom.isNumeric()) w[2] = bottom;
  if (on("ZAFATLINE")) w[0] = Value(18);
  if (desktop >= 768 && rt::functionExists("ABLAKVEGPOSY")) {
    Value argv[] = {Value(e.nJel), Value()};
    const double start = rt::callFunction("ABLAKVEGPOSY", rt::Args(std::span<Value>(argv))).numberOr(0);
    if (start > 0) scope.declare("nTBKezdPosY", Value::number(start));
    if (!empty(argv[1])) w[2] = Value::number(w[0].numberOr(0) + argv[1].numberOr(0));
  }
}

// The offer items picked into a new order as its first rows, numbered from 1 in the pick order.
void firstRows(Entry& e) {
  const Value picked = orderFormState().sTetelek;
  if (!picked.isArray() || picked.asArray()->items.empty()) return;
  table::WorkArea* w = table::workAreas().area(e.nTet);
  int item = 0;
  for (const Value& row : picked.asArray()->items) {
    // The item number holds two digits: a 100th item is refused, never written.
    if (!rt::callFunction("RTETSZELL", {Value(item + 1)}).logicalOr(false)) break;
    table::workAreas().select(e.nTet);
    if (!DB_IO(e.DB_TET, DBIO_APPEND)) break;
    w->fieldPut(1, e.number);
    w->fieldPut(2, Value(++item));
    w->fieldPut(4, at(row, 2));
    w->fieldPut(5, at(row, 3));
    w->fieldPut(6, at(row, 4));
    w->fieldPut(3, at(row, 5));
    if (e.kezdRec == 0) e.kezdRec = static_cast<int>(w->recNo());
    DB_IO(e.DB_TET, DBIO_UNLOCK);
  }
  DB_IO(e.DB_TET, DBIO_COMMIT);
  if (e.kezdRec > 0) w->goTo(static_cast<uint32_t>(e.kezdRec));
}

// The first item row of the order, 0 when it has none.
int firstItem(Entry& e) {
  table::WorkArea* w = table::workAreas().area(e.nTet);
  table::workAreas().select(e.nTet);
  w->setOrder(1);
  return w->seek(e.number, false) ? static_cast<int>(w->recNo()) : 0;
}

}  // namespace

int RTETKARB(const ItemEntryArgs& args) {
  VAB_PROC("RTETKARB");
  auto& areas = table::workAreas();
  Entry e;
  e.args = args;
  e.nJel = args.nJel;
  e.number = args.nRendSzam;
  // 1: what is borrowed and given back.
  const Value afaPos = rt::publics::get("nAfapos"), netPos = rt::publics::get("nNetPos");
  const Value savedKeys = SAVSETK();
  const Value keyF11 = SETKEY_R(kF11, Value()), keyF12 = SETKEY_R(kF12, Value());
  e.nRendFej = areas.current();
  table::WorkArea* head = areas.currentArea();
  e.hasOsszErtek = head && head->fieldPos("ROSSZERTEK") > 0;
  const int fejEng = head ? head->fieldPos("RFENG") : 0;
  e.aFejGet = util::varValue("aGet");

  rt::PrivateScope scope;
  scope.declare("aFejGet", e.aFejGet);
  e.cDev = at(e.aFejGet, 15);
  e.nDevSzorz = at(e.aFejGet, 16);
  e.lHUF = empty(e.nDevSzorz);
  scope.declare("lHUF", Value(e.lHUF));
  scope.declare("nDevSzorz", e.nDevSzorz);
  e.lBelfoldi = partners::BELFOLDI(Value(4), at(e.aFejGet, 6));
  scope.declare("lBelfoldi", Value(e.lBelfoldi));
  e.dTeljDat = at(e.aFejGet, 8);
  scope.declare("dTeljDat", e.dTeljDat);
  scope.declare("nFejEngPos", Value(fejEng));
  if (util::varValue("lVevoKedv").logicalOr(false)) {
    scope.declare("nPart", at(e.aFejGet, 6));
    scope.declare("nFM", at(e.aFejGet, 10));
  }
  scope.declare("OsszTomeg", Value(0));
  // A new row belongs to this order whatever row the browse stands on (none, in a new order).
  {
    const Value key = args.nRendSzam;
    scope.declare("TBAzonBlk", Value::array({Value::array({Value(1), block([key] { return key; }, "{||nRendSzam}")})}));
  }
  for (const char* n : {"TBFldVez", "TBFldPos", "TBLstBlock", "TBFnBlock", "aTetSumBlock", "TBGetFeldBlk", "bTEvalBlock", "nListaArPos"})
    scope.declare(n);
  scope.declare("lPromoOk", Value(false));
  scope.declare("lPromoVan", Value(false));
  scope.declare("lGongyVan", Value(false));
  scope.declare("lGongyOk", Value());
  e.l_Gongyoleg = util::varValue("lGongyoleg").logicalOr(false);
  e.nTelep = on("RIGEP") ? Value(0) : at(e.aFejGet, 1);

  e.DB_TET = rt::publics::get(args.lAj ? "rendteta" : "rendtet");
  const Value agtor = rt::publics::get("agtor");
  int articleArea = TableDesc::isDescriptor(agtor) ? areas.areaOf(TableDesc(agtor).alias()) : 0;
  const bool articleWasOpen = articleArea > 0;
  uint32_t articleRec = 0;
  int articleOrder = 0;
  if (articleWasOpen) {
    articleRec = areas.area(articleArea)->recNo();
    articleOrder = areas.area(articleArea)->order();
  }
  Value save, area;
  if (!DBSET(e.DB_TET, save, Value(1), &area)) {
    RESTSETK(savedKeys);
    SETKEY_R(kF11, keyF11);
    SETKEY_R(kF12, keyF12);
    return 0;
  }
  e.nTet = static_cast<int>(area.numberOr(0));
  table::WorkArea* tw = areas.area(e.nTet);
  e.nRTAfaPos = tw->fieldPos("RTAFA");
  e.nRtPromoPos = tw->fieldPos("RTPROMOKOD");
  rt::assignVar("nListaArPos", Value(tw->fieldPos("RTLISTAAR")));
  Value got;
  if (DBSELECT(agtor, Value(false), Value(1), Value(), &got)) {
    e.nAnyagtor = static_cast<int>(got.numberOr(0));
    table::WorkArea* a = areas.area(e.nAnyagtor);
    e.nPromoPos = a->fieldPos("APROMKOD");
    e.hasWeight = a->fieldPos("ATOMEG") > 0;
  }
  areas.select(e.nTet);

  // 2: the window.
  placeWindow(e, scope);

  // 4: an existing order's rows; 5: a new one's first rows. Viewing and deleting never turn
  // into entry: an order without items shows an empty browse there.
  if (e.nJel >= 2) {
    e.kezdRec = firstItem(e);
    if (e.kezdRec == 0 && e.nJel == 2) e.nJel = 1;
  }
  const Value number = e.number;
  e.bEof = block([number] {
    table::WorkArea* w = current();
    return Value(!w || w->eof() || rt::compareValues(w->fieldGet(1), number) > 0);
  }, "{||RTRENDSZAM>nRendSzam.or.Eof()}");
  e.bBof = block([number] {
    table::WorkArea* w = current();
    return Value(!w || w->bof() || rt::compareValues(w->fieldGet(1), number) < 0);
  }, "{||RTRENDSZAM<nRendSzam.or.Bof()}");
  if (e.kezdRec > 0 && args.nJel == 2 && promotionComponent() && e.nPromoPos > 0) {
    // The promotion survey: does any article of the order carry a valid promotion?
    table::WorkArea* a = areas.area(e.nAnyagtor);
    for (tw->goTo(static_cast<uint32_t>(e.kezdRec)); !tw->eof() && !rt::evalBlock(e.bEof).logicalOr(true); tw->skip(1)) {
      areas.select(e.nAnyagtor);
      const Value code = a->seek(tw->fieldGet(3), false) ? a->fieldGet(e.nPromoPos) : Value();
      areas.select(e.nTet);
      if (!empty(code) && promotionApplies(code, at(e.aFejGet, 8))) {
        rt::assignVar("lPromoVan", Value(true));
        break;
      }
    }
    tw->goTo(static_cast<uint32_t>(e.kezdRec));
  }
  if (e.nJel == 1) {
    firstRows(e);
    // No picked items: the browse opens the form of item 1 on the order's empty place.
    if (e.kezdRec == 0) tw->goTo(tw->lastRec() + 1);
  } else if (e.kezdRec > 0) {
    tw->goTo(static_cast<uint32_t>(e.kezdRec));
  } else {
    tw->goTo(tw->lastRec() + 1);
  }
  areas.select(e.nTet);

  // 3: the columns, the form, the footers; 6-7: the delete question, the keys, the title.
  buildColumns(e);
  ItemFormContext fc;
  fc.nJel = e.nJel;
  fc.lAj = args.lAj;
  fc.nJellAr = args.nJellAr;
  fc.nTelep = e.nTelep;
  fc.cDev = e.cDev;
  fc.nRTAfaPos = e.nRTAfaPos;
  fc.nPromoPos = e.nPromoPos;
  fc.nAnyagtor = e.nAnyagtor;
  fc.lGongyoleg = e.l_Gongyoleg;
  fc.headerDiscount = fejEng > 0 && at(e.aFejGet, static_cast<size_t>(fejEng)).numberOr(0) > 0;
  fc.columnsBeforeValues = e.columnsBefore;
  fc.nRendSzam = e.number;
  areas.select(e.nTet);
  buildItemForm(fc);
  areas.select(e.nTet);
  rt::assignVar("aTetSumBlock", Value::array(e.sums));
  if (e.nJel >= 3) rt::assignVar("TBLstBlock", block([] { return rt::callFunction("RKSTETSZAM"); }, "{||RKSTetSzam()}"));
  if (e.nJel <= 2 && e.nRtPromoPos > 0) {
    const int p = e.nRtPromoPos;
    rt::assignVar("TBGetFeldBlk", block([p] {
      if (table::WorkArea* w = current()) w->fieldPut(p, Value(""));
      return Value();
    }, "{||FieldPut(nRtPromoPos,'')}"));
  }
  if (e.nJel == 2 && on("LVOZOVE"))
    rt::assignVar("bTEvalBlock", Value(rt::CodeBlock::fromFunction([](rt::Args a) {
                    std::vector<Value> argv{a[1], util::varValue("lPromoOk")};
                    const Value r = rt::callFunction("UJTPROMOELL", rt::Args(std::span<Value>(argv)));
                    rt::assignVar("lPromoOk", argv[1]);
                    return r;
                  }, "{|nTJel|UjTPromoEll(nTJel,@lPromoOk)}")));
  if (e.nJel == 3) {
    e.bBlock = block([] { return Value(util::callIfExists("MMG", {Value(1)}).logicalOr(false) ? "I" : "N"); }, "{||if(MMG(1),'I','N')}");
    e.startAction = block([] { return Value(10); }, "{||10}");
  } else {
    e.bBlock = block([] { return Value(); }, "{||NIL}");
  }
  if (on("FOFADO")) {
    // The name column is narrowed once the browse stands; then whatever the mode starts with.
    const Value then = e.startAction;
    e.startAction = block([then] {
      sales::SETNEVFLDLEN();
      return then.isBlock() ? rt::evalBlock(then) : Value();
    }, then.isBlock() ? "{||SetNevFldLen(),10}" : "{||SetNevFldLen()}");
  }
  areas.select(e.nTet);
  setKeys(e, scope);
  std::string title = e.number.isNumeric() ? std::string(rt::alltrim(rt::str(e.number.asNumber(), 10, 0))) : std::string(rt::rtrim(e.number.stringOr("")));
  title += args.lAj ? pick3(" számú ajánlat", ". Angebots", ". offer") : pick3(" számú rendelés", ". Bestellungs", ". order");
  title += pick3(" tételei", "posten", " items");
  // The title and the note's heading are this visit's own: other windows keep the table's.
  DescView view(e.DB_TET);
  view.setTitle(title);
  if (const int p = tw->fieldPos("RTMEGJ"); p > 0) {
    const size_t n = static_cast<size_t>(p);
    const std::string note = pick3("Megjegyzés", "Bemerkung", "Notes");
    rt::Array& titles = view.fieldTitles();
    rt::Array* heads = view.headings();
    auto pad = [&](rt::Array& list) {
      if (list.size() >= n) return;
      while (list.size() < n - 1) list.items.emplace_back("");
      list.items.emplace_back(note);
    };
    pad(titles);
    if (heads && heads != &titles) pad(*heads);
    if (on("RIGEP") && heads && heads->size() >= n) heads->at(n) = Value(rt::padr(heads->at(n).stringOr(""), 28));
  }

  // 8: the passes.
  const Value untouched = Value::array(e.window.asArray()->items);
  const Value colors = Value::array({block([] {
    table::WorkArea* w = current();
    const bool gone = w && w->deleted();
    return Value::array({Value(gone ? 1 : 3), Value(gone ? 2 : 4)});
  }, "{||if(Deleted(),{1,2},{3,4})}")});
  const bool editable = e.nJel <= 2;
  Value browseState;
  const Value deadline = at(e.aFejGet, 8);
  auto question = [](const char* text) {
    return yes(util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(text), Value(), Value("IN")}));
  };
  // Leaving without the promotion calculation: asked, and on a yes run from the first item, then
  // back to the browse.
  auto promotionsAsked = [&]() {
    if (!question("Nem alkalmazta a promóció számoló funkciót !|Kívánja aktivizálni ?")) return false;
    if (e.kezdRec > 0) tw->goTo(static_cast<uint32_t>(e.kezdRec));
    applyPromotions(e.number, e.nTet, deadline);
    areas.select(e.nTet);
    if (e.kezdRec > 0) tw->goTo(static_cast<uint32_t>(e.kezdRec));
    browseState = Value();
    rt::assignVar("lPromoOk", Value(true));
    return true;
  };
  for (;;) {
    areas.select(e.nTet);
    Value lastKey(27);
    Value titleSpec = Value::array({Value(title), Value(e.keyHelp), e.startAction});
    // Argument 15, 0: an order without rows (or on an empty row) opens the item form at once.
    std::vector<Value> argv{view.value(), Value::array(untouched.asArray()->items), titleSpec, e.columns, browseState, e.bBlock,
                            Value(editable), colors, Value(editable), e.bBof, e.bEof, Value(), Value(), e.flags,
                            editable ? Value(0) : Value(), Value(), lastKey};
    const Value result = rt::callFunction("TETBROWSE", rt::Args(std::span<Value>(argv)));
    browseState = argv[4];
    areas.select(e.nTet);
    if (result.isNumeric() && e.nJel <= 3) continue;
    const bool promoVan = util::varValue("lPromoVan").logicalOr(false);
    const bool promoOk = util::varValue("lPromoOk").logicalOr(false);
    if (e.nJel >= 2) {
      if (result.isString() && yes(result)) {
        // An order without items is still deleted when confirmed: a result other than 0.
        if (e.nJel == 3 && e.kezdRec == 0) e.kezdRec = -1;
        break;
      }
      if (promoVan && !promoOk && promotionsAsked()) continue;
      e.kezdRec = 0;
      break;
    }
    // A new order.
    if (e.kezdRec == 0) e.kezdRec = firstItem(e);
    if (e.l_Gongyoleg && util::varValue("lGongyVan").logicalOr(false) && empty(util::varValue("lGongyOk")) &&
        question("Nem alkalmazta a göngyöleg funkciót !|Kívánja aktivizálni ?")) {
      if (e.kezdRec > 0) tw->goTo(static_cast<uint32_t>(e.kezdRec));
      std::vector<Value> gargs{Value(6), util::varValue("lGongyOk"), e.number};
      if (rt::functionExists("GongyGen")) {
        rt::callFunction("GongyGen", rt::Args(std::span<Value>(gargs)));
        rt::assignVar("lGongyOk", gargs[1]);
      } else {
        util::callOrSay("GongyGen", {}, pick3("A göngyöleg kezelés", "Die Leergutverwaltung", "The returnable packaging"));
        rt::assignVar("lGongyOk", Value(false));
      }
      areas.select(e.nTet);
      if (e.kezdRec > 0) tw->goTo(static_cast<uint32_t>(e.kezdRec));
      browseState = Value();
      continue;
    }
    if (promoVan && !promoOk && promotionsAsked()) continue;
    break;
  }
  const int result = e.kezdRec;

  // 9: the end (the view of the item table goes with this routine).
  rt::callFunction("TESZAM", {Value(0)});
  if (e.nJel <= 2 && on("LVOZOVE") && rt::functionExists("GongyVegere")) rt::callFunction("GongyVegere", {Value(std::max(e.kezdRec, 0)), Value(true)});
  if (e.nJel <= 2 && (e.hasOsszErtek || on("ZAFATLINE"))) {
    areas.select(e.nTet);
    const Value total = rt::callFunction("RENDOSSZ", {e.number, Value(false), Value(), Value(true), Value(), Value(true)});
    rt::assignVar("nOsszErtek", total);
  }
  if (articleWasOpen && e.nAnyagtor > 0)
    if (table::WorkArea* a = areas.area(e.nAnyagtor)) {
      a->setOrder(articleOrder);
      a->goTo(articleRec);
    }
  // Viewing or deleting may step the header on: the header keeps its new record.
  if (e.nJel >= 3 && save.isArray() && save.asArray()->size() >= 2) {
    const int saved = static_cast<int>(save.asArray()->at(1).numberOr(0));
    table::WorkArea* prev = areas.area(saved);
    if (prev && rt::upper(prev->alias()).find("FEJ") != std::string::npos)
      save.asArray()->items[1] = Value(static_cast<long long>(prev->recNo()));
  }
  DBREST(save);
  rt::publics::set("nAfapos", afaPos);
  rt::publics::set("nNetPos", netPos);
  RESTSETK(savedKeys);
  SETKEY_R(kF11, keyF11);
  SETKEY_R(kF12, keyF12);
  return result;
}

rt::Seam<int(const ItemEntryArgs&)>& itemEntry() {
  static rt::Seam<int(const ItemEntryArgs&)> seam(RTETKARB);
  return seam;
}

VAB_REGISTER(sales_orders_item_entry) {
  rt::registerFunction("RTETKARB", [](rt::Args a) {
    ItemEntryArgs args;
    args.nRendSzam = a[1];
    args.nJel = static_cast<int>(a[2].numberOr(4));
    args.nJellAr = a[3];
    args.lAj = a[4].logicalOr(false);
    return Value(RTETKARB(args));
  }, 2, 4);
}

}  // namespace vab::sales::orders
