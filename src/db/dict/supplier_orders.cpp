// The supplier order and offer tables (the offer ones are copies of the order ones), the VAT-rate
// table and the storage warehouse number.
#include "db/access/access.h"
#include "db/dict/dictionary.h"
#include "db/dict/sections.h"
#include "db/engine/engine.h"
#include "platform/rt/memvar.h"

namespace vab::db {

using rt::Value;
namespace pub = rt::publics;

void describeSupplierOrders(const DictRun& run) {
  const Value srendfej = describe(
      "SRENDFEJ", {"Szállítói rendelésfej", "Lieferantbestellungskopf", "Suppliers order header"},
      {{{"Telephely", "Sitzkode", "Site"}, {"Tel.;kód", "Sitzkode", "Site;code"}},
       {{"Rendelésszám", "Bestellnummer", "Order nr."}, {"Rendelés;száma", "Best. Nr.", "Order;nr."}},
       {{"Rendelés kelte", "Bestelldatum", "Order date"}, {"Rendelés;kelte", "Best. Dat.", "Order;date"}},
       {{"Szállító ügyintéző", "Ansprichpartner", "Suppliers agent"}, {"Szállító;ügyintézője", "Anspr. P.", "Suppliers;agent"}},
       {{"Visszaigazolás száma", "Kundenbestellnummer", "Confirmation nr."}, {"Visszaigazolás.;száma", "K. Best. Nr.", "Confirmation;nr."}},
       {{"Szállító kódja", "Kundenname", "Supplier code"}, {"Szállító;kód", "K.Name", "Suppliers;code"}},
       {{"Szállítási határidő", "Liefertermin", "Delivery date"}, {"Szállítási;határidő", "Liefer;termin", "Delivery;date"}},
       {{"Fizetési mód", "Zahlungskonditionen", "Payment type"}, {"Fiz.;mód", "Z. Kond.", "Pay-;ment"}},
       {{"Paritás", "Parität", "Parity"}},
       {{"Szállítási mód", "Transportart", "Transport type"}, {"Szállítási;mód", "Transport;-art", "Transport;type"}},
       {{"Megjegyzés", "Information", "Notes"}, {"Megjegyzés", "Inform.", "Notes"}},
       {{"Készültség", "Bereitschaft", "Status"}, {"Kész", "Ber.", "Status"}},
       {{"Visszaigazolás dátuma", "Bestätigungsdatum", "Confirmation date"}, {"Visszaig.;dátuma", "Bestät.dat.", "Confirm.;date"}}},
      true);
  titleIndexByField(srendfej, 1, 2);
  titleIndexByField(srendfej, 2, 6);
  TableDesc(srendfej).indexArray(2).at(5) = pub::get("bV_PARTNN");
  const Value partner = pub::get("partner"), fizmod = pub::get("fizmod"), szallmod = pub::get("szallmod");
  const Value head = Value::array(
      {fld::lookup(pub::get("tphely"), Value(1), Value(2)), fld::field(2), fld::field(3), fld::field(4),
       fld::lookup(partner, Value(6), Value(3)), fld::field(7), fld::lookup(fizmod, Value(8), Value(2)), fld::field(9),
       fld::lookup(szallmod, Value(10), Value(2)), fld::field(11), fld::field(12), fld::field(5), fld::field(13)});
  pub::set("SrendfejFoSp", head);
  pub::set("SrendfejLstSp", head);

  const Value srendtet = describe(
      "SRENDTET", {"Rendelés tétel", "Bestellungsposten", "Order items"},
      {{{"Rendelésszám", "Bestellnr.", "Order nr."}, {"R.szám", "Best.nr.", "Ord.nr."}},
       {{"Tételszám", "Postennr.", "Item nr."}, {"T.", "P.", "I."}},
       {{"Árukód", "Artikel Nr.", "Article code"}, {"Áru", "Art.", "Art."}},
       {{"Rendelt mennyiség", "Bestellte Menge", "Ordered amount"}, {"R.menny.", "Best.Me.", "Ord.amnt"}},
       {{"Egységár", "Einzelpreis", "Unit price"}, {"Egys.ár", "Einz.P.", "Unit pr."}},
       {{"Szállított mennyiség", "Ausgelieferte Menge", "Delivered amount"}, {"Sz.menny.", "Ausg.lief.M.", "Delivd.amnt"}},
       {{"Hét", "Woche", "Week"}},
       {{"Vevői rendelés", "Kundenbestellung", "Customer order"}, {"Vevői rend.", "Kundenbest.", "Cust.ordr"}}},
      true);
  titleIndexByField(srendtet, 1, 1);
  setIndexTitle(srendtet, 2, Value(tr({"Rend.+tétszám", "Best.+Postennr", "Order+item nr."})));
  titleIndexByField(srendtet, 3, 3);
  const TableDesc items(srendtet);
  items.indexArray(3).at(5) = pub::get("bV_ARUNN");
  if (LADSDBE(srendtet)) items.indexArray(2).at(2) = Value(serverItemKey("STRENDSZAM", "STTETSZ"));

  // Values are rounded as numbers to the two decimals they show.
  const Value value = fld::computed(run.ertek, "Round(FieldGet(4)*FieldGet(5),2)", "N");
  const Value article =
      articleListsByCode() ? fld::field(3) : fld::lookup(pub::get("agtor"), Value(3), Value(2));
  const Value fo = Value::array({fld::field(1), fld::field(2), article, fld::field(4), fld::field(5), fld::field(6), value});
  pub::set("SrendtetFoSp", fo);
  pub::set("SrendtetLstSp", fo);
  pub::set("SrendtetSumSp", Value::array({fld::field(4), fld::field(6), value}));
  auto fromHeader = [&](int field) { return fld::lookup(srendfej, Value(1), Value(field)); };
  auto headerName = [](const char* table, int field) {
    return std::string("KODKIF(") + table + ",KODKIF(srendfej,FieldGet(1)," + std::to_string(field) + ",.F.),2,.F.)";
  };
  const Value missing = fld::computed(tr({"Hiányzó", "Fehlmenge", "Lacking"}), "VALTRANSFORM(FieldGet(4)-FieldGet(6),Sz_MePic)", "N");
  const Value list = Value::array(
      {fld::field(1), fld::field(2), article,
       fld::computed(tr({"Szállítónév", "Lieferantenname", "Suppliers name"}), headerName("partner", 6)),
       fld::field(4), fld::field(6), missing, fromHeader(3), fromHeader(7),
       fld::computed(tr({"Száll.mód", "Transportart", "Transport type"}), headerName("szallmod", 10)),
       fld::computed(tr({"Fizetésmód", "Zahlungsweise", "Payment method"}), headerName("fizmod", 8)), fld::field(5),
       value, fromHeader(5), fromHeader(13)});
  pub::set("SRendFoSp", list);
  pub::set("SRendLstSp", list);
  pub::set("SRendSumSp", elementsOf(list, {13}));
  const rt::Array& l = *list.asArray();
  const Value kim = Value::array({l.at(4), l.at(3), fromHeader(3), fromHeader(7), fromHeader(8), fld::field(4), value,
                                  fld::field(6), missing});
  pub::set("SRendKimSp", kim);
  pub::set("SRendKimSumSp", elementsOf(kim, {6, 7, 8, 9}));

  const Value srendfja = copyDescriptor(srendfej, "SRENDFJA", {"Ajánlatfej", "Angebotskopf", "Offer header"});
  retitle(srendfja, 2, tr({"Ajánlatszám", "Angebotsnummer", "Offer nr."}), tr({"Aj.szám", "Ang.nummer", "Offer nr"}));
  retitle(srendfja, 3, tr({"Ajánlat kelte", "Angebotsdatum", "Offer date"}), tr({"Aj.kelte", "Ang.dat.", "Offr date"}));
  const Value srendtta = copyDescriptor(srendtet, "SRENDTTA", {"Ajánlat tétel", "Angebotsposten", "Offer items"});
  retitle(srendtta, 1, tr({"Ajánlatszám", "Angebotsnummer", "Offer nr."}), tr({"Aj.szám", "Ang.nr", "Offer nr"}));
  retitle(srendtta, 4, tr({"Ajánlott menyiség", "Ang.Menge", "Offer amount"}), tr({"Aj.menny.", "Ang.Menge", "Offer amnt"}));

  describe("FADO", {"Forgalmiadó-kulcsok", "Umsatzsteuersätze", "VAT rates"},
           {{{"Kód", "Kode", "Code"}},
            {{"Adókulcs %", "Steuersatz %", "VAT %"}},
            {{"Be fők.sz.", "Ein.Buchungskonto", "In account nr."}},
            {{"Ki fők.sz.", "Aus.Buchungskonto", "Out account nr."}},
            {{"Passzív", "", ""}}});

  // The storage warehouse: empty when there is none marked.
  const std::optional<double> store = markerNumber("TRAKTKOD.TXT");
  pub::set("nTaroloRak", store ? Value::number(*store) : Value());
}

}  // namespace vab::db
