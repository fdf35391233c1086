// The invoice header table: titles fitted to the fields the table has, the printed-copies field
// added to an older table, the order-number type, and the header column sets.
#include "db/access/access.h"
#include "db/dict/dictionary.h"
#include "db/dict/sections.h"
#include "db/engine/engine.h"
#include "db/keys/keys.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"

namespace vab::db {

using rt::Value;
namespace pub = rt::publics;

namespace {

table::WorkArea* headerArea() { return openArea("SZLAFEJ"); }

// Inserts a title and a heading at position n, moving the later ones on (a position past the
// end pads first).
void insertTitle(const Value& desc, int n, const std::string& title, const std::string& heading) {
  rt::Array& titles = titlesOf(desc);
  rt::Array& heads = *headingsOf(desc);
  for (rt::Array* list : {&titles, &heads})
    while (list->size() + 1 < static_cast<size_t>(n)) list->items.emplace_back("");
  titles.items.insert(titles.items.begin() + (n - 1), Value(title));
  if (&heads != &titles) heads.items.insert(heads.items.begin() + (n - 1), Value(heading));
}

// The printed-copies field: its position, appended to the table first when it lacks it (the
// finance part's UJSZLASTRU gives the list); 0 when the table is not open, the routine is not
// part of this program or the table was not converted.
int copiesField(const Value& szlafej) {
  table::WorkArea* a = headerArea();
  if (!a) return 0;
  if (const int pos = a->fieldPos("SZLAPLD"); pos > 0) return pos;
  if (!rt::functionExists("UJSZLASTRU")) return 0;
  table::AreaScope scope(a->number());
  const Value list = rt::callFunction("UJSZLASTRU", std::vector<Value>{});
  if (!list.isArray()) return 0;
  std::vector<table::FieldDef> st = table::structureFromArray(list);
  int pos = 0;
  for (size_t i = 0; i < st.size(); ++i)
    if (rt::upper(st[i].name) == "SZLAPLD") pos = static_cast<int>(i) + 1;
  if (pos == 0) return 0;
  DB_IO(szlafej, DBIO_CLOSE);
  const bool done = DBCONV(szlafej, table::structureToArray(st));
  // The steps after this one look at the table again.
  openForLook(szlafej);
  return done ? pos : 0;
}

Value signedColumn(const std::string& heading, const std::string& expr, const char* picture) {
  return fld::computed(heading, "VALTRANSFORM(SZFEJSZORZO()*" + expr + ",'" + picture + "')", "N");
}

}  // namespace

void describeInvoiceHeaders(const DictRun& run) {
  const Value szlafej = describe(
      "SZLAFEJ", {"Számla fejléc adatok", "Rechnungskopfdaten", "Invoice header"},
      {{{"Számlaszám", "Rechnungsnr", "Invoice number"}, {"Számlaszám", "Rechn.No.", "Invoice;number"}},
       {{"Teljesítés dátuma", "Lieferdatum", "Date of deliv."}, {"Teljesítés;dátuma", "Lief.Dat.", "Date of;delivery"}},
       {{"Számla dátuma", "Rechnungsdatum", "Date of inv."}, {"Számla;dátuma", "Rechn.Dat.", "Date of;invoice"}},
       {{"Fizetési határidő", "Zahlungstermin", "Due Date"}, {"Fizetési;határidő", "Frist", "Due Date"}},
       {{"Vevőkód", "Kundennr.", "Customer"}, {"Vevő", "Kunde", "Customer"}},
       {{"Fizető cég kódja", "Zahlende Firma", "Payer"}, {"Fizető cég", "Zahlende Fa.", "Payer"}},
       {{"Hivatkozási szám", "Bezugsnummer", "Reference"}, {"Hivatkozási;szám", "Referenznr", "Reference"}},
       {{"Bankazonosító", "Banknummer", "Bank code"}},
       {{"Csekkszámlaszám", "Bankkontonummer", "Bank account nr"}, {"Bankszámlaszám", "Bankkonto", "Bank account nr"}},
       {{"Fizetés módja", "Zahlungskond.", "Payment cond."}, {"Fiz.;mód", "ZK", "Payment;cond."}},
       {{"Ut.fizetés dátuma", "Datum d.l.Bezahlung", "Date of last payment"}, {"Ut.fiz.dt", "Dat.d.l.Z.", "Date of;last payment"}},
       {{"Számla összege", "Bezahlte Summe", "Value"}, {"Számla;összege", "Bez. Summe", "Value"}},
       {{"Készültség", "Bereitschaft", "Status"}, {"Kész", "Ber.", "Status"}},
       {{"Rögzítő kódja", "Einträger", "Operator code"}, {"Rögz.;kód", "Einträgr", "Operator;code"}},
       {{"Rögzítés dátuma", "Datum der Dateneingabe", "Date of input"}, {"Rögzítés;dátuma", "Eintragsdatum", "Date of;input"}},
       {{"Utalandó", "Zu überweisen", "Unpayed"}},
       {{"Megjegyzés", "Information", "Remarks"}},
       {{"Pü-i.telj.d.", "Datum der Auszahlung", "Date of settlement"}, {"Pü-i.telj.;dátuma", "Datum d.Zahlung", "Date of;settlement"}},
       {{"Devizanem", "Devisenart", "Currency"}, {"Dev.", "Dev.", "Currency"}},
       {{"Devizaszorzó", "Devisenkurs", "Course"}, {"Deviza-;szorzó", "Dev.kurs", "Course"}},
       {{"Érték devizában", "Wert in Devisen", "Amount in curr."}, {"Érték;devizában", "Dev.wert", "Value in curr."}},
       {{"Rendelésszám", "Bestellungsnummer", "Order number"}, {"Rendelés-;szám", "Best.nr", "Order number"}},
       {{"Telephely", "Depot", "Site"}, {"Telep;kód", "Depot", "Site"}},
       {{"Készpénzes v.neve", "Barkäufername", "Customer name"}, {"Készpénzes vevő neve", "Barkäufername", "Customer name"}},
       {{"Árengedmény", "Rabatt", "Discount"}, {"Á.e.", "Rabatt", "Discount"}},
       {{"Ügynök", "Vertreter", "Represent."}, {"Ügynök", "Vertreter", "Repr."}},
       {{"Ptargép", "Kasse", "Cassa"}}},
      true);
  TableDesc d(szlafej);
  // 2. Index titles; the partner picker on the partner-keyed orders.
  const int byField[] = {1, 2, 5, 3, 13, 6};
  for (int i = 1; i <= 6; ++i) titleIndexByField(szlafej, i, byField[i - 1]);
  for (int i : {3, 6}) d.indexArray(i).at(5) = pub::get("bV_PARTNN");
  rt::Array& titles = titlesOf(szlafej);
  rt::Array& heads = *headingsOf(szlafej);
  // 3.
  titles.items.emplace_back("Szerződésszám");
  heads.items.emplace_back("Szerz.szám");
  // 4. The order-number index of the installation.
  if (VANFILE("SZLAFRSZ.TXT")) addCatalogueIndex(szlafej, "SZLAF_RS", 22, "SZLAFRSZ.TXT");
  else if (VANFILE("SZLAF_RS.TXT")) addCatalogueIndex(szlafej, "SZLAF_RS", 22, "SZLAF_RS.TXT (and no SZLAFRSZ.TXT)");
  // 6, 7.
  pub::create("cRendIndTip");
  openForLook(szlafej);
  if (table::WorkArea* a = headerArea(); a && a->fieldCount() >= 22)
    pub::set("cRendIndTip", Value(std::string(1, a->structure()[21].type)));
  // 5. The online ledger posting's flag index, where the table has the flag (an index on a field
  // it lacks could not be built); taken up by the table's next opening.
  if (table::WorkArea* a = headerArea(); a && a->fieldPos("SZFELJEL") > 0 && switchOn("ONLFELAD"))
    setIndexTitle(szlafej, addCatalogueIndex(szlafej, "SZLAFJEL"), Value("Feladás jel"));
  // 8. An older table without the cash customer: the later titles move down.
  if (table::WorkArea* a = headerArea(); a && a->fieldPos("SZKPVEVO") == 0) {
    for (size_t i = 24; i + 1 <= titles.size(); ++i) {
      titles.at(static_cast<int64_t>(i)) = titles.at(static_cast<int64_t>(i + 1));
      heads.at(static_cast<int64_t>(i)) = heads.at(static_cast<int64_t>(i + 1));
    }
  }
  // 9. The header discount.
  if (headerArea()) {
    table::AreaScope scope(headerArea()->number());
    if (const int n = SZFENGPOS(); n > 0)
      FTOMBKIEG(szlafej, n, tr({"Engedmény", "Rabatt", "Discount"}), tr({"Eng.", "Rab.", "Disc."}));
  }
  // 10, 11. Printed copies: a field past the titles is titled at its own position.
  if (const int p = copiesField(szlafej); p > 0) {
    const std::string t = tr({"Ny.pld", "Kopie", "Copy"}), h = tr({"Ny.;pld", "Kopie", "Copy"});
    if (static_cast<size_t>(p) > titles.size()) FTOMBKIEG(szlafej, p, t, h);
    else insertTitle(szlafej, p, t, h);
  }
  // 12. The shipping mode.
  if (table::WorkArea* a = headerArea(); a && a->fieldPos("SZSZALLMOD") > 0)
    insertTitle(szlafej, a->fieldPos("SZSZALLMOD"), "Szállít.mód", "Száll.;mód");
  // 13.
  describeContracts(run);
  // 14.
  pub::set("nSzDevPos", Value(19));
  pub::set("DEVIZAS", Value(true));
  // 15.
  const Value partner = pub::get("partner");
  const Value fo = Value::array(
      {fld::lookup(pub::get("tphely"), Value(23), Value(2)), fld::field(1), fld::field(2), fld::field(3), fld::field(4),
       fld::lookup(partner, Value(5), Value(3), Value()), fld::lookup(partner, Value(6), Value(3), Value()), fld::field(7),
       fld::field(9), fld::field(10), fld::field(18),
       signedColumn(tr({"Számla;összege", "Bez. Summe", "Value"}), "Abs(FieldGet(12))", "9999999999.99"),
       signedColumn(run.nettoErtek, "Abs(C_OSSZ(FieldGet(1),.T.))", "9999999999.99"),
       signedColumn(run.osszesAfa, "Abs(C_OSSZ(FieldGet(1),.F.)-C_OSSZ(FieldGet(1),.T.))", "9999999999"), fld::field(17),
       fld::field(22), fld::field(13)});
  pub::set("SzlafFoSp", fo);
  pub::set("SzlafLstSp", fo);
  pub::set("SzlafSumSp", elementsOf(fo, {12, 13, 14}));
  if (pub::get("lAgExport").logicalOr(false)) {
    auto& items = fo.asArray()->items;
    items.push_back(signedColumn(run.ertek + tr({" Dev", ";in Devise", ";in currency"}), "Abs(FieldGet(21))", "9999999999.99"));
    items.push_back(fld::field(19));
    items.push_back(fld::field(20));
  }
}

void closeInvoiceHeaders() { DB_IO(pub::get("szlafej"), DBIO_CLOSE); }

}  // namespace vab::db
