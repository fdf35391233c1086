// The dictionary run: its start, the shared values it makes before the first business table,
// and its sections in order.
#include "db/access/access.h"
#include "db/dict/dictionary.h"
#include "db/dict/sections.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"

namespace vab::db {

using rt::Value;
namespace pub = rt::publics;

namespace {

// A common column title by number; the title the run knows itself when the table of titles is
// not there.
std::string commonTitle(int n, const Tri& own) {
  if (rt::functionExists("R_IDSTR")) {
    const Value v = rt::callFunction("R_IDSTR", {Value(n)});
    if (v.isString()) return v.asString();
  }
  return tr(own);
}

Value block(const std::string& text) { return Value(rt::macroBlock(text)); }

Value texts(std::initializer_list<const char*> list) {
  Value a = Value::array();
  for (const char* s : list) a.asArray()->items.emplace_back(s);
  return a;
}

}  // namespace

DictRun startDictRun() {
  DictRun r;
  r.lang = dictLanguage();
  r.rakKulcsFv = switchOn("LNEPO") || beginsWith(firmName(), "MELEF") || switchOn("SUTU");
  r.aktMenny = commonTitle(25, {"Akt.menny.", "Akt.Menge", "Act.amount"});
  r.aktErtek = commonTitle(26, {"Akt.érték", "Akt.Wert", "Act.value"});
  r.szEgysegar = commonTitle(22, {"Sz.egységár", "K.Einzelpr.", "Calc.unitprice"});
  r.nettoErtek = commonTitle(18, {"Nettó érték", "Nettowert", "Net value"});
  r.osszesAfa = commonTitle(20, {"Összes ÁFA", "MWS insgesamt", "Total VAT"});
  r.ertek = commonTitle(21, {"Érték", "Wert", "Value"});
  r.eladasiAr = tr({"Eladási ár", "Verkaufspreis", "Sales price"});
  r.tetelErteke = tr({"Tétel értéke", "Wert der Titel", "Item value"});
  r.szallitando = tr({"Szállítandó", "Ausliefernde", "To deliver"});
  r.szMeErteke = tr({"Sz.me.értéke", "Wert d.Ausl.Me.", "Delivered value"});
  r.megrEvHo = tr({"Megr.év.hó", "Bestel.JJ.MM", "Order.YY.MM"});
  r.hIdoEvHo = tr({"H.idő év.hó", "Termin.JJ.MM", "Deadln.YY.MM"});
  r.szallEvHo = tr({"Száll.év.hó", "Liefert.JJ.MM", "Delivd.YY.MM"});
  return r;
}

void createSharedValues(const DictRun&) {
  pub::set("REditSpec", Value::array({texts({"AGTOR", "Agtor_Karb"}), texts({"PARTNER", "PartKarb"}),
                                      texts({"SZERZKOD", "SzerzKarb"})}));
  // The pickers name their tables only when they run, so the tables may be described later.
  pub::set("bV_PARTNN", block("{||KODEDIT(partner,2,.F.,{2,1,22,78,NIL,.T.,1,1},PartFoSp)}"));
  pub::set("bV_ARUNN", block("{||KODEDIT(agtor,1,.F.,{2,1,22,78,NIL,.T.,1,1},{1,2,3,4})}"));
  pub::set("lTorolt", Value(false));
  pub::set("bV_RAK", block("{||KODEDIT(tphely,1,.F.,{1,1,23,45,NIL,.T.,1,1},{1,2})}"));
  pub::set("bV_ARU", block("{||KODEDIT(agtor,2,.F.,{2,1,22,78,NIL,.T.,1,1})}"));
  pub::set("DBF_LST", texts({"PARTNER", "AGTOR", "SZLAFEJ", "SZLATET", "BSZFEJ", "BSZTET", "RENDFEJ", "RENDTET",
                             "SRENDFEJ", "SRENDTET", "RENDFEJA", "RENDTETA", "FORG", "RAKTAR", "HELP", "FOKSZ",
                             "TPHELY", "KSHKOD", "SZERZKOD", "ALLOMANY"}));
  pub::set("lJutalek", Value(false));
  pub::set("lJovedeki", Value(VANFILE("JOVEDEKI.TXT")));
  pub::set("lMunkaszam", Value(false));
  pub::set("lEgzaktAr", Value(VANDBFILE("BESZALL") && VANFILE("EGZAKTAR.TXT")));
  pub::set("abTelj", fld::computed(tr({"Teljesített", "Bezahlt", "Payed"}), "Val(TELJ(\"K\"))", "N", "9999999999.99"));
  pub::set("abFizet", fld::computed(tr({"Hátralék", "zu Bezahlen", "Unpayed"}), "Val(FIZET(\"K\"))", "N", "9999999999.99"));
  static const Tri words[] = {{"felvitele", "erweitern", "add"},
                              {"módosítása", "modifizieren", "modify"},
                              {"törlése", "löschen", "delete"},
                              {"megjelenítése", "listen", "list"}};
  Value karb = Value::array();
  for (const Tri& w : words) karb.asArray()->items.emplace_back(tr(w));
  pub::set("KarbAkcio", karb);
}

void FILES() {
  const DictRun run = startDictRun();
  // The collation keys decide their table now, not at a first call from some text.
  for (const char* fn : {"HUPPER", "HUPPER0"})
    if (rt::findFunction(fn)) rt::callFunction(fn, {Value("")});
  describePaymentModes(run);
  createSharedValues(run);
  describeUnits(run);
  readSiteNumberWidth();
  describeCodeTables(run);
  // The currency tables of the dated and bank-rate models replace the simple `deviza`.
  if (rt::functionExists("FILESDEV")) rt::callFunction("FILESDEV");
  describePartners(run);
  describeArticles(run);
  describeBanks(run);
  describeInvoiceHeaders(run);
  describeInvoiceLines(run);
  describeInvoiceItems(run);
  closeInvoiceHeaders();
  finishInvoiceLines();
  describeOrderHeaders(run);
  describeOrderLines(run);
  describeOfferLines();
  const int supplyIdWidth = describeIncomingSupplies(run);
  describeSupplierOrders(run);
  describeStock(run);
  describeMovements(run);
  describeGroups(run);
  describeDeliveryNotes(run);
  describeClosingSection(run, supplyIdWidth);
}

VAB_REGISTER(dict_run) {
  rt::registerFunction("FILES", [](rt::Args) { FILES(); return Value(); }, 0, 0);
}

}  // namespace vab::db
