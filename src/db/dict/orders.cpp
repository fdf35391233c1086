// The customer order and offer header tables: the offer header is a copy of the order header
// taken after the order header's installation titles, with its own number and date titles.
#include "db/access/access.h"
#include "db/dict/catalogue.h"
#include "db/dict/dictionary.h"
#include "db/dict/sections.h"
#include "platform/rt/arrays.h"
#include "platform/rt/memvar.h"

namespace vab::db {

using rt::Value;
namespace pub = rt::publics;

namespace {

// Title and heading of field n, where the lists reach that far.
void retitle(const Value& desc, int n, const std::string& title, const std::string& heading) {
  rt::Array& t = titlesOf(desc);
  rt::Array& h = *headingsOf(desc);
  if (static_cast<size_t>(n) <= t.size()) t.at(n) = Value(title);
  if (!heading.empty() && static_cast<size_t>(n) <= h.size()) h.at(n) = Value(heading);
}

Value deepCopy(const Value& v) { return v.isArray() ? Value(rt::aclone(*v.asArray())) : v; }

}  // namespace

void describeOrderHeaders(const DictRun& run) {
  std::vector<FieldTitle> fields{
      {{"Telephely", "Sitzkode", "Site"}, {"Tel.;kód", "Sitzkode", "Site"}},
      {{"Rendelésszám", "Bestellnummer", "Ordernumber"}, {"Rendelés;száma", "Best. Nr.", "Ord.nr"}},
      {{"Rendelés kelte", "Bestelldatum", "Date of order"}, {"Rendelés;kelte", "Best. Dat.", "Date of;order"}},
      {{"Vevő ügyintéző", "Ansprichpartner", "Referent"}, {"Vevő ügyintézője", "Anspr. P.", "Referent"}},
      {{"Vevő hivatk.száma", "Kundenbestellnummer", "Cust.order nr"}, {"Vevő hivatk.;száma", "K. Best. Nr.", "Cust.;order nr"}},
      {{"Vevő kódja", "Kundenname", "Customer"}, {"Vevőkód", "K.Name", "Customer"}},
      {{"Fizető cég kódja", "Zahlende Firma", "Payer"}, {"Fizető;kódja", "Bez. K.", "Payer"}},
      {{"Szállítási határidő", "Liefertermin", "Delivery date"}, {"Szállítási;határidő", "L.termin", "Delivery;date"}},
      {{"Fizetési mód", "Zahlungskonditionen", "Payment code"}, {"Fiz.;mód", "Z. Kond.", "Payment;code"}},
      {{"Paritás", "Parität", "Parity"}},
      {{"Szállítási mód", "Transportart", "Transport type"}, {"Száll.;mód", "Transportart", "Transport;type"}},
      {{"Szerz.feltételek", "Vertragsbedingungen", "Terms and conditions"}, {"Szerződ.;feltételek", "Vertrags-;bedingungen", "Terms and;conditions"}},
      {{"Megjegyzés", "Information", "Notes"}, {"Megjegyzés", "Inform.", "Notes"}},
      {{"Készültség", "Bereitschaft", "Status"}, {"Kész", "Ber.", "Status"}},
      {{"Devizanem", "Devisen", "Currency"}, {"Dev.", "Dev.", "Currency"}},
      {{"Dev.szorzó", "Dev.Kurs", "Course"}, {"Deviza-;szorzó", "D.Kurs", "Course"}},
      {{"Ügynök", "Vertr.", "Repr."}, {"Ügyn.", "Vertr.", "Agent"}},
      {{"Jutalék", "Provision", "Brokerage"}, {"Jut.", "Prov.", "Brokerage"}},
      {{"Ajánlatszám", "Angebotsnummer", "Offer number"}, {"Ajánlatszám", "Angeb.nr", "Offer nr"}}};
  // Completion date and state code have Hungarian texts only.
  if (run.lang == 1) {
    fields.push_back({{"Elkész.dátuma"}, {"Elkész.;dátuma"}});
    fields.push_back({{"Állapotkód"}});
  }
  const Value rendfej = describe("RENDFEJ", {"Rendelésfej", "Bestellungsköpfe", "Order header"}, fields, true);
  titleIndexByField(rendfej, 1, 2);
  titleIndexByField(rendfej, 2, 6);
  TableDesc(rendfej).indexArray(2).at(5) = pub::get("bV_PARTNN");
  const bool rigep = switchOn("RIGEP");
  if (rigep) {
    retitle(rendfej, 5, "Iktatószám", "Iktatószám");
    retitle(rendfej, 10, "Teljesítés helye", "Teljesítés helye");
    retitle(rendfej, 17, "Témafelelős", "Témafelelős");
    retitle(rendfej, 8, "Száll.határidő", "");
  }
  // The offer header: copies of the order header's lists and indexes.
  const Value rendfeja = describe("RENDFEJA", {"Ajánlatfej", "Angebotsköpfe", "Offer header"}, {});
  auto& items = rendfeja.asArray()->items;
  items.resize(1);
  for (size_t i = 2; i <= rendfej.asArray()->size(); ++i) items.push_back(deepCopy(rendfej.asArray()->at(static_cast<int64_t>(i))));
  retitle(rendfeja, 2, tr({"Ajánlatszám", "Angebotsnummer", "Offer number"}), tr({"Aj.szám", "Ang.nr", "Offer nr"}));
  retitle(rendfeja, 3, tr({"Ajánlat kelte", "Angebotsdatum", "Offer date"}), tr({"Aj.kelte", "Ang.datum", "Offer date"}));
  // The offer's own index files, from the catalogue.
  const TableDesc offer(rendfeja);
  const std::vector<CatalogueIndex>& own = Catalogue::builtin().table("RENDFEJA")->indexes;
  for (int i = 1; i <= offer.indexCount() && static_cast<size_t>(i) <= own.size(); ++i)
    offer.indexArray(i).at(1) = Value(own[static_cast<size_t>(i) - 1].name);
  if (rigep) {
    retitle(rendfeja, 19, "Érvényes", "Érvényes");
    retitle(rendfeja, 20, "Döntés dátuma", "Döntés dátuma");
    retitle(rendfeja, 21, "Döntés", "Döntés");
  }
  if (VANFILE("AJERVDAT.TXT"))
    retitle(rendfeja, 8, tr({"Ajánlat érvényes", "Angebot gültig", "Offer valid"}), tr({"Ajánlat;érvényes", "Angebot;gültig", "Offer;valid"}));
  const Value partner = pub::get("partner");
  const Value fo = Value::array({fld::field(1), fld::field(2), fld::field(3), fld::field(4), fld::field(5),
                                 fld::lookup(partner, Value(6), Value(3)), fld::field(8),
                                 fld::lookup(pub::get("fizmod"), Value(9), Value(2)), fld::field(10),
                                 fld::lookup(pub::get("szallmod"), Value(11), Value(2)), fld::field(12),
                                 fld::lookup(partner, Value(7), Value(3), Value())});
  pub::set("RendfejFoSp", fo);
  pub::set("RendfejLstSp", fo);
  pub::set("RendfejSumSp", Value::array());
}

}  // namespace vab::db
