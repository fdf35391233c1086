// The incoming supply tables: the receipt headers and their item lines, the columns of their forms,
// lists and reports, and the identifier type and width the supply-batch keys follow.
#include "db/access/access.h"
#include "db/dict/dictionary.h"
#include "db/dict/sections.h"
#include "db/engine/engine.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"

namespace vab::db {

using rt::Value;
namespace pub = rt::publics;

namespace {

// Title and heading appended to the descriptor's lists.
void appendTitle(const Value& desc, const std::string& title, const std::string& heading) {
  titlesOf(desc).items.emplace_back(title);
  headingsOf(desc)->items.emplace_back(heading);
}

// What the header table showed: where its order number lies (0: absent) and the identifier.
struct HeaderLayout {
  int orderField = 0;
  int idWidth = 10;
};

HeaderLayout describeHeaders(const Value& set) {
  const Value bszfej = describe(
      "BSZFEJ", {"Beszállító fejléc adatok", "Einlieferungsköpfe", "Incoming supplies header"},
      {{{"Telephely", "Sitz", "Site"}, {"Tel.;kód", "Sitzkode", "Site;nr."}},
       {{"Azonosító", "Zugangsnr.", "Identifier"}},
       {{"Szállítószám", "Lieferscheinnr.", "Waybill nr"}, {"Szállítószám", "Liefer-;scheinnr.", "Waybill nr"}},
       {{"Száll.dátuma", "Lieferdatum", "Delivery date"}, {"Szállítás;dátuma", "Liefer;-datum", "Delivery;date"}},
       {{"Szállítókód", "Lieferantnr.", "Supplier"}, {"Szállító;kód", "Lieferantnr.", "Supplier"}},
       {{"Devizanem", "Währung", "Currency"}, {"Dev.", "Währung", "Currency"}},
       {{"Devizaszorzó", "Devisenkurs", "Course"}, {"Deviza-;szorzó", "Devisenkurs", "Course"}},
       {{"Fizetés esed.", "Zahlungstermin", "Due date"}, {"Fizetési;határidő.", "Zahlungs;-termin", "Due;date"}},
       {{"Fizetett Ft", "Bezahlte Ft", "Payed Ft"}, {"Fizetett Ft", "Bezahlte Ft", "Payed;Ft"}},
       {{"Megjegyzés", "Information", "Notes"}, {"Megjegyzés ", "Information ", "Notes"}},
       {{"Készültség", "Bereitschaft", "Status"}},
       {{"Rögzítés dátuma", "Eintragsdatum", "Entry date"}, {"Rögzítés;dátuma", "Eintrags;-datum", "Entry;date"}},
       {{"Rögzítő", "Einträger", "Added by"}, {"Rögzítő", "Einträger", "Added;by"}}},
      true);
  for (int n = 1; n <= 4; ++n) titleIndexByField(bszfej, n, n + 1);
  TableDesc(bszfej).indexArray(4).at(5) = pub::get("bV_PARTNN");
  rt::Array& fo = *set.asArray();
  fo.items = {fld::lookup(pub::get("tphely"), Value(1), Value(2)), fld::field(2), fld::field(3), fld::field(4),
              fld::lookup(pub::get("partner"), Value(5), Value(3))};
  for (int n = 6; n <= 11; ++n) fo.items.emplace_back(n);
  HeaderLayout h;
  if (!openForLook(bszfej)) {
    pub::set("lNum_Azon", Value(true));
    return h;
  }
  table::WorkArea& a = table::workAreas().need("FILES");
  // On an empty table the end-of-file record gives the field's own type and width.
  const Value id = a.fieldGet(2);
  h.idWidth = valueWidth(id);
  if (rt::functionExists("Y2KELL") && rt::functionExists("DATATOSTR"))
    rt::callFunction("Y2KELL", {rt::callFunction("DATATOSTR", {id})});
  pub::set("lNum_Azon", Value(id.isNumeric()));
  if (a.structure().size() > 13) {
    if (const int p = a.fieldPos("BRENDSZAM"); p > 0) {
      appendTitle(bszfej, tr({"Rendelésszám", "Bestellungsnummer", "Order nr."}), tr({"Rend.szám", "Best.nr.", "Order nr."}));
      appendTitle(bszfej, tr({"Szerződésszám", "Vertragsnr.", "Contract nr."}), tr({"Szerz.szám", "Vertragsnr", "Contract nr"}));
      fo.items.emplace_back(p);
      fo.items.emplace_back(p + 1);
      h.orderField = p;
    }
    if (const int q = a.fieldPos("BPSZAMLA"); q > 0) {
      const std::string t = tr({"Számlaszám", "Rechnungsnr.", "Invoice nr."});
      appendTitle(bszfej, t, t);
      fo.items.emplace_back(q);
      setIndexTitle(bszfej, addCatalogueIndex(bszfej, "BSZF_SZP"),
                    Value(tr({"Számlaszám a pénzügyben", "Finanzsystems Rechnungsnummer", "Finance systems invoice nr."})));
    }
  }
  DB_IO(bszfej, DBIO_CLOSE);
  return h;
}

void describeItems(const DictRun& run) {
  const Value bsztet = describe(
      "BSZTET", {"Beszállító tételek", "Einlieferungsposten", "Incoming supplies items"},
      {{{"Azonosító", "Laufende Nr.", "Nr."}, {"Azon.", "L.Nr.", "Nr."}},
       {{"Tételszám", "Postennr.", "Item nr."}, {"T.", "P.", "I."}},
       {{"Árukód", "Artikelnr.", "Article code"}, {"Árukód", "Art.nr.", "Art.nr."}},
       {{"Mennyiség", "Menge", "Amount"}, {"Menny.", "Menge", "Amount"}},
       {{"Beszerzési egységár", "Einzelpreis", "Purchase unit price"}, {"Besz.e.ár", "Einzelpr.", "Purch.u.pr."}},
       {{"Elszámoló ár", "Einkaufspreis", "Calc. price"}, {"Elszám.ár", "Eink.Pr.", "Calc.pr."}},
       {{"Rendeléshivatkozás", "Bestellnummer", "Order reference"}, {"R.hiv.", "Best.", "Ord.ref."}},
       {{"Érv.dát.", "Gültigkeit", "Valid"}, {"Érv.dát.", "Gültig", "Valid"}}},
      true);
  titlesOf(bsztet).items.emplace_back(run.eladasiAr);
  headingsOf(bsztet)->items.emplace_back(run.eladasiAr);
  titleIndexByField(bsztet, 1, 1);
  titleIndexByField(bsztet, 2, 3);
  TableDesc(bsztet).indexArray(2).at(5) = pub::get("bV_ARUNN");
  if (openForLook(bsztet)) {
    table::WorkArea& a = table::workAreas().need("FILES");
    if (const int p = a.fieldPos("BTRAKTAR"); p > 0) {
      FTOMBKIEG(bsztet, p, "Tárolóhely", "Tár");
      FTOMBKIEG(bsztet, p + 1, "Termelési szám,szín");
    }
    if (const int q = a.fieldPos("BTELADAR"); q > 0)
      FTOMBKIEG(bsztet, q, titlesOf(bsztet).at(9).asString(), headingsOf(bsztet)->at(9).asString());
    DB_IO(bsztet, DBIO_CLOSE);
  }
}

}  // namespace

int describeIncomingSupplies(const DictRun& run) {
  const Value headerSet = Value::array();
  const HeaderLayout h = describeHeaders(headerSet);
  pub::set("BSzFejFoSp", headerSet);
  pub::set("BSzFejLstSp", headerSet);
  describeItems(run);
  const Value bszfej = pub::get("bszfej"), partner = pub::get("partner");
  // Quantity and value are 0 for a negative purchase price, so such an item adds nothing.
  const std::string qty = "VALTRANSFORM(IIF(FieldGet(5)<0,0,FieldGet(4)),Sz_MePic)";
  const Value fo = Value::array(
      {fld::field(1), fld::field(2),
       articleListsByCode() ? fld::field(3) : fld::lookup(pub::get("agtor"), Value(3), Value(2)),
       fld::computed(headingsOf(pub::get("bsztet"))->at(4).asString(), qty, "N"), fld::field(5),
       fld::computed(run.ertek + tr({" Dev", ";in Devise", ";in curr."}),
                     "VALTRANSFORM(FieldGet(5)*" + qty + ",'9999999999.99')", "N"),
       fld::computed(run.ertek + " Ft", "Val(ERTSZAM(4,KODKIF(bszfej,FieldGet(1),7,.F.)))", "N"),
       fld::computed(run.szallEvHo, "EVHO(KODKIF(bszfej,FieldGet(1),4,.F.))", "C"), fld::field(6), fld::field(7)});
  pub::set("BSzTetFoSp", fo);
  pub::set("BSzTetLstSp", fo);
  pub::set("BSzTetSumSp", elementsOf(fo, {4, 6, 7}));
  const rt::Array& f = *fo.asArray();
  auto fromHeader = [&](const Value& returned) { return fld::lookup(bszfej, Value(1), returned); };
  const Value kim = Value::array({fromHeader(fld::lookup(partner, Value(5), Value(3))),
                                  fromHeader(fld::lookup(partner, Value(5), Value(4))), f.at(3), fld::field(3),
                                  fromHeader(Value(4)), fromHeader(Value(6)), fromHeader(Value(7)),
                                  fromHeader(Value(8)), f.at(4), f.at(6), f.at(7), f.at(8)});
  pub::set("BSzKimSumSp", elementsOf(kim, {9, 10, 11}));
  if (h.orderField > 0) {
    kim.asArray()->items.push_back(fromHeader(Value(h.orderField)));
    kim.asArray()->items.push_back(fromHeader(Value(h.orderField + 1)));
  }
  pub::set("BSzKimSp", kim);
  return h.idWidth;
}

}  // namespace vab::db
