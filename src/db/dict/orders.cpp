// The customer order and offer tables: the offer header and line tables are copies of the
// order ones taken after their installation titles, with their own number titles and index files.
#include "db/access/access.h"
#include "db/dict/catalogue.h"
#include "db/dict/dictionary.h"
#include "db/dict/sections.h"
#include "db/engine/engine.h"
#include "platform/rt/arrays.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"

namespace vab::db {

using rt::Value;
namespace pub = rt::publics;

namespace {

// The invoiced-value field of the order lines: appended when the table has fewer than 11 fields.
// Gives the number of fields the table has afterwards; 0 when it did not open (then it is
// neither measured nor converted).
size_t upgradeOrderLines(const Value& rendtet) {
  if (!openForLook(rendtet)) return 0;
  std::vector<table::FieldDef> st = table::workAreas().need("FILES").structure();
  const bool due = st.size() < 11 && fieldPosHere("RTKISZAML") == 0;
  closeCurrentArea();
  if (!due) return st.size();
  st.push_back({"RTKISZAML", 'N', 11, 0});
  if (!DBCONV(rendtet, table::structureToArray(st))) return st.size() - 1;
  DB_CLOSEALL();
  return st.size();
}

// Field 9 of the order and offer items (the supplier code) was once named RTSZALLKOD, the name
// the item forms look for to offer their optional supplier-code pair: such a table gets the name
// RTSZKOD in its header, its data untouched. It needs the table to itself; held by another
// station it keeps the old name until the next start, and the clerk is told so.
void renameSupplierCode(const Value& lines) {
  if (!VANDBFILE(TableDesc(lines).file()) || !openForLook(lines)) return;
  table::WorkArea& look = table::workAreas().need("FILES");
  const bool due = look.fieldCount() >= 9 && rt::upper(look.fieldName(9)) == "RTSZALLKOD" && look.fieldPos("RTSZKOD") == 0;
  table::OpenSpec spec;
  spec.file = look.file().path();
  spec.alias = "RTSZKOD_" + TableDesc(lines).file();
  spec.shared = false;
  spec.engine = look.engine();
  closeCurrentArea();
  if (!due) return;
  auto& areas = table::workAreas();
  const int back = areas.current();
  int got = 0;
  try {
    got = areas.use(spec, 0);
  } catch (const rt::RuntimeError&) {
    got = 0;
  }
  if (got > 0) {
    areas.area(got)->renameField(9, "RTSZKOD");
    areas.close(got);
    areas.select(back);
    return;
  }
  areas.setNeterr(false);
  areas.select(back);
  const std::string text = TableDesc(lines).file() +
                           tr({" állomány használatban van:|a 9. mező (RTSZALLKOD) neve a következő indításkor lesz RTSZKOD.",
                               " ist in Gebrauch:|Feld 9 (RTSZALLKOD) heißt erst nach dem nächsten Start RTSZKOD.",
                               " is in use:|field 9 (RTSZALLKOD) is renamed RTSZKOD at the next start."});
  for (const char* box : {"MESSAGEBOX", "RMESSAGEBOX"})
    if (rt::functionExists(box)) {
      rt::callFunction(box, {Value(), Value(), Value(text)});
      break;
    }
}

// The orders on the delivery deadline and on the customer's reference came after the header
// tables: a data directory made before gets their index files while the dictionary runs at
// start-up, so that the first intake or list does not have to take the table to itself beside
// other stations to build them.
void buildLaterHeaderOrders(const Value& head) {
  const TableDesc d(head);
  if (!VANDBFILE(d.file()) || d.indexCount() < 4) return;
  bool missing = INDFILEEXT(0, head) == ".CDX";
  for (int k = 3; k <= 4 && !missing; ++k) missing = !VANINDFILE(d.index(k).name + ".NTX");
  if (missing && openForLook(head)) closeCurrentArea();
}

// Quantity still to deliver: ordered less delivered, never below 0.
const char* const kToDeliver = "IIF(FieldGet(4)>FieldGet(7),FieldGet(4)-FieldGet(7),0)";

// The computed columns the line and item sets share.
struct LineValues {
  Value toDeliver, netValue, valueToDeliver;
};

// The item list and report sets of orders (prefix "Rend", header `rendfej`) or offers ("Aj",
// `rendfeja`): each item with data of its header, found by the line's field 1.
void describeItemSets(const DictRun& run, const std::string& prefix, const char* header, const LineValues& v,
                      bool lwc) {
  const Value head = pub::get(header), partner = pub::get("partner");
  auto fromHeader = [&](const Value& returned) { return fld::lookup(head, Value(1), returned); };
  auto yearMonth = [&](const std::string& heading, int field) {
    return fld::computed(heading, "EVHO(KODKIF(" + std::string(header) + ",FieldGet(1)," + std::to_string(field) + ",.F.))", "C");
  };
  const Value fo = Value::array(
      {fld::field(1), fld::field(2), fld::field(3), fld::lookup(pub::get("agtor"), Value(3), Value(2)),
       fromHeader(fld::lookup(partner, Value(6), Value(3))), fld::field(4), fld::field(7), v.toDeliver,
       fromHeader(Value(8)), fromHeader(fld::lookup(pub::get("szallmod"), Value(11), Value(2), Value(""))),
       fromHeader(fld::lookup(partner, Value(7), Value(3), Value(""))),
       fromHeader(fld::lookup(pub::get("fizmod"), Value(9), Value(2), Value(""))), fld::field(5), v.netValue,
       v.valueToDeliver, yearMonth(run.megrEvHo, 3), yearMonth(run.hIdoEvHo, 8), fromHeader(Value(15)),
       fromHeader(Value(16))});
  const rt::Array& f = *fo.asArray();
  const Value kim = Value::array({f.at(5), articleListsByCode() ? fld::field(3) : f.at(4), f.at(6), fld::field(5),
                                  f.at(14), fld::field(7), f.at(8), f.at(15), fromHeader(Value(3)), f.at(9),
                                  fld::field(1), fromHeader(Value(15)), fromHeader(Value(16))});
  if (lwc)
    for (int n : {12, 13, 14}) {
      fo.asArray()->items.emplace_back(n);
      kim.asArray()->items.emplace_back(n);
    }
  pub::set(prefix + "FoSp", fo);
  pub::set(prefix + "LstSp", fo);
  pub::set(prefix + "SumSp", elementsOf(fo, {6, 7, 8, 14, 15}));
  pub::set(prefix + "KimSp", kim);
  pub::set(prefix + "KimSumSp", elementsOf(kim, {3, 5, 6, 7, 8}));
}

}  // namespace

// Title and heading of field n, where the lists reach that far.
void retitle(const Value& desc, int n, const std::string& title, const std::string& heading) {
  rt::Array& t = titlesOf(desc);
  rt::Array& h = *headingsOf(desc);
  if (static_cast<size_t>(n) <= t.size()) t.at(n) = Value(title);
  if (!heading.empty() && static_cast<size_t>(n) <= h.size()) h.at(n) = Value(heading);
}

// The offer table: its head, then copies of the order table's elements as they now stand, with
// the offer's own index files from the catalogue.
Value copyDescriptor(const Value& from, std::string_view file, const Tri& title, std::initializer_list<int> elements) {
  const Value offer = describe(file, title, {});
  auto& items = offer.asArray()->items;
  items.resize(1);
  std::vector<int> which(elements);
  if (which.empty())
    for (int i = 2; i <= static_cast<int>(from.asArray()->size()); ++i) which.push_back(i);
  for (int i : which) {
    const Value& v = from.asArray()->at(i);
    items.push_back(v.isArray() ? Value(rt::aclone(*v.asArray())) : v);
  }
  const TableDesc d(offer);
  const std::vector<CatalogueIndex>& own = Catalogue::builtin().table(file)->indexes;
  for (int i = 1; i <= d.indexCount() && static_cast<size_t>(i) <= own.size(); ++i)
    d.indexArray(i).at(1) = Value(own[static_cast<size_t>(i) - 1].name);
  return offer;
}

std::string serverItemKey(const char* orderField, const char* itemField) {
  const std::string item = std::string("+Str(") + itemField + ",2)";
  return pub::get("cRendIndTip").stringOr("") == "N" ? std::string("Str(") + orderField + ",10)" + item
                                                     : orderField + item;
}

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
  if (TableDesc(rendfej).indexCount() >= 4) {
    titleIndexByField(rendfej, 3, 8);
    titleIndexByField(rendfej, 4, 5);
  }
  const bool rigep = switchOn("RIGEP");
  if (rigep) {
    retitle(rendfej, 5, "Iktatószám", "Iktatószám");
    retitle(rendfej, 10, "Teljesítés helye", "Teljesítés helye");
    retitle(rendfej, 17, "Témafelelős", "Témafelelős");
    retitle(rendfej, 8, "Száll.határidő", "");
  }
  // The offer header: copies of the order header's lists and indexes.
  const Value rendfeja = copyDescriptor(rendfej, "RENDFEJA", {"Ajánlatfej", "Angebotsköpfe", "Offer header"});
  retitle(rendfeja, 2, tr({"Ajánlatszám", "Angebotsnummer", "Offer number"}), tr({"Aj.szám", "Ang.nr", "Offer nr"}));
  retitle(rendfeja, 3, tr({"Ajánlat kelte", "Angebotsdatum", "Offer date"}), tr({"Aj.kelte", "Ang.datum", "Offer date"}));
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
  buildLaterHeaderOrders(rendfej);
  buildLaterHeaderOrders(rendfeja);
  pub::set("RendfejFoSp", fo);
  pub::set("RendfejLstSp", fo);
  pub::set("RendfejSumSp", Value::array());
}

void describeOrderLines(const DictRun& run) {
  const Value rendtet = describe(
      "RENDTET", {"Rendelés tétel", "Bestellungsposten", "Order items"},
      {{{"Rendelésszám", "Bestell Nr.", "Order Nr"}, {"Rendelés-;szám", "Best.Nr.", "Order Nr"}},
       {{"Tételszám", "Postennr", "Item Nr"}, {"Tét.", "P.", "Item Nr"}},
       {{"Cikkszám", "Artikel Nr.", "Article code"}, {"Áru", "Art.", "Article;code"}},
       {{"Rendelt mennyiség", "Bestellte Menge", "Amount"}, {"Rendelt;menny.", "Best.Me.", "Amount"}},
       {{"Egységár", "Einzelpreis", "Unit price"}, {"Egységár", "Einz.P.", "Unit;price"}},
       {{"Árengedmény", "Rabatt", "Discount"}, {"ÁE.", "Rab.", "Disc."}},
       {{"Szállított mennyiség", "Ausgelieferte Menge", "Delivered amount"}, {"Szállított;menny.", "Ausgelief.Me.", "Delivered;amount"}},
       {{"Csomag.kód", "Verpackungskode", "Packing code"}, {"Csom.;mód", "Verpack.", "Packing;code"}},
       {{"Szállító kódja", "Lieferantkode", "Customer code"}, {"Szl.", "Lief.", "Customer;code"}},
       {{"S.rend.F.+T.", "E.Best.K.+P.", "Own order H+I."}, {"SrendF.+T.", "E.Best.K+P", "Own;order H+I."}},
       {{"Hét", "Woche", "Week"}}},
      true);
  renameSupplierCode(rendtet);
  titleIndexByField(rendtet, 1, 1);
  setIndexTitle(rendtet, 2, Value(tr({"Rend.+tét.szám", "Best.+Postennr.", "Order+Item nr"})));
  titleIndexByField(rendtet, 3, 3);
  const TableDesc lines(rendtet);
  lines.indexArray(3).at(5) = pub::get("bV_ARUNN");
  if (LADSDBE(rendtet))
    lines.indexArray(2).at(2) = Value(serverItemKey("RTRENDSZAM", "RTTETSZ"));
  const rt::Array& invoiceTitles = titlesOf(pub::get("szlafej"));
  const std::string notes = invoiceTitles.size() >= 17 ? invoiceTitles.at(17).asString() : "";
  auto both = [&](int n, const std::string& t) { retitle(rendtet, n, t, t); };
  if (VANFILE("KOLTSEGV.TXT")) {
    both(9, "Költséghely");
    both(10, "Szorzószám");
    both(11, notes);
  }
  if (switchOn("RIZEVAZIT")) {
    both(8, "Tömeg");
    retitle(rendtet, 9, "Rendelésszám", "Rendel.;szám");
    FTOMBKIEG(pub::get("agtor"), 5, "Rajzszám", "Rajzszám");
  }
  // The line columns; values are rounded as numbers to the decimals they show.
  const Value agtor = pub::get("agtor"), rendfej = pub::get("rendfej"), rendfeja = pub::get("rendfeja");
  const Value netUnit = fld::computed(run.eladasiAr, "Round(KEREK1AR(),2)", "N");
  const Value netValue = fld::computed(run.tetelErteke, "Round(NET1AR(),2)", "N");
  const Value toDeliver = fld::computed(run.szallitando, std::string("Round(") + kToDeliver + ",3)", "N");
  const Value valueToDeliver =
      fld::computed(run.szMeErteke, std::string("Round(KEREK1AR()*") + kToDeliver + ",2)", "N");
  const Value name = fld::lookup(agtor, Value(3), Value(2));
  const Value fo = Value::array({fld::field(1), fld::field(2), fld::field(3), name, fld::field(4), fld::field(5),
                                 fld::field(6), netUnit, netValue, fld::field(7), toDeliver, valueToDeliver,
                                 fld::lookup(rendfej, Value(1), Value(15)), fld::lookup(rendfej, Value(1), Value(16))});
  const bool lwc = switchOn("LW_C");
  if (lwc) {
    const int n = addCatalogueIndex(rendtet, "RTET_SFT", 0, "switch LW_C");
    setIndexTitle(rendtet, n, Value("Száll.megr."));
    addFieldColumn(rendtet, fo, 12, "Ig.hét");
    addFieldColumn(rendtet, fo, 13, "Ig.szám");
    addFieldColumn(rendtet, fo, 14, notes);
  }
  if (switchOn("RIGEP")) {
    both(9, notes);
    retitle(rendtet, 10, "Telj.dátuma", "Teljesít.;dátuma");
    fo.asArray()->items.emplace_back(10);
    // The invoiced value is titled and listed only where the table has the field.
    if (upgradeOrderLines(rendtet) >= 11) {
      both(11, "Kiszámlázott");
      fo.asArray()->items.emplace_back(11);
    }
  }
  pub::set("RendtetFoSp", fo);
  pub::set("RendtetLstSp", fo);
  pub::set("RendtetSumSp", elementsOf(fo, {5, 9, 10, 11, 12}));
  const rt::Array& f = *fo.asArray();
  const Value aj = Value::array({f.at(1), f.at(2), f.at(3), f.at(4), f.at(5), f.at(6), f.at(7), netUnit, netValue,
                                 fld::field(7), fld::lookup(rendfeja, Value(1), Value(15)),
                                 fld::lookup(rendfeja, Value(1), Value(16))});
  pub::set("AjtetFoSp", aj);
  pub::set("AjtetLstSp", aj);
  pub::set("AjtetSumSp", elementsOf(aj, {5, 9, 10}));
  const LineValues values{toDeliver, netValue, valueToDeliver};
  describeItemSets(run, "Rend", "rendfej", values, lwc);
  describeItemSets(run, "Aj", "rendfeja", values, false);
}

namespace {

// The code tables of the header form's installation variants: described where their file is.
void describeOrderCodeTables() {
  static const struct {
    const char* file;
    Tri title, code, name;
  } tables[] = {
      {"DOLGOZO", {"Dolgozók", "Mitarbeiter", "Employees"}, {"Kód", "Kode", "Code"}, {"Név", "Name", "Name"}},
      {"JARAT", {"Járatok", "Touren", "Routes"}, {"Járat", "Tour", "Route"}, {"Megnevezés", "Benennung", "Name"}},
      {"RSTATUSZ", {"Rendelés státuszok", "Bestellstatus", "Order states"}, {"Kód", "Kode", "Code"}, {"Megnevezés", "Benennung", "Name"}},
      {"RSPECJEL", {"Speciális jelek", "Sonderzeichen", "Special marks"}, {"Jel", "Zeichen", "Mark"}, {"Megnevezés", "Benennung", "Name"}},
      {"UGYL_TIP", {"Ügylettípusok", "Geschäftsarten", "Deal types"}, {"Kód", "Kode", "Code"}, {"Megnevezés", "Benennung", "Name"}},
      {"SZKHELY", {"Szolgáltatási helyek", "Leistungsorte", "Service places"}, {"Kód", "Kode", "Code"}, {"Megnevezés", "Benennung", "Name"}},
      {"BOKOK", {"Okok", "Gründe", "Reasons"}, {"Kód", "Kode", "Code"}, {"Megnevezés", "Benennung", "Name"}},
      {"SZALLIDO", {"Szállítási idők", "Lieferzeiten", "Delivery times"}, {"Kód", "Kode", "Code"}, {"Megnevezés", "Benennung", "Name"}},
  };
  for (const auto& t : tables)
    if (VANDBFILE(t.file)) {
      const Value d = describe(t.file, t.title, {{t.code}, {t.name}});
      titleIndexByField(d, 1, 1);
    }
  // The supplement and replacement deliveries that the delivery-week list shows beside the orders.
  if (VANDBFILE("POTLAS")) {
    const Value d = describe("POTLAS", {"Pótlások", "Nachlieferungen", "Supplements"},
                             {{{"Pótlás száma", "Nachlieferung Nr.", "Supplement no."}},
                              {{"Dátum", "Datum", "Date"}},
                              {{"Szállítási hét", "Lieferwoche", "Delivery week"}},
                              {{"Típus", "Art", "Kind"}},
                              {{"Vevő", "Kunde", "Customer"}},
                              {{"Rendelésszám", "Bestellnummer", "Order number"}},
                              {{"Szöveg 1", "Text 1", "Text 1"}},
                              {{"Rögzítette", "Erfasst von", "Recorded by"}},
                              {{"Cikkszám 1", "Artikel 1", "Article 1"}},
                              {{"Cikkszám 2", "Artikel 2", "Article 2"}},
                              {{"Szöveg 2", "Text 2", "Text 2"}},
                              {{"Szöveg 3", "Text 3", "Text 3"}},
                              {{"Szállító", "Fahrer", "Carrier"}},
                              {{"Szerz.szám", "Vertragsnr.", "Contract no."}}});
    titleIndexByField(d, 1, 1);
  }
}

}  // namespace

void describeOfferLines() {
  const Value rendteta = copyDescriptor(pub::get("rendtet"), "RENDTETA", {"Ajánlat tétel", "Angebotsposten", "Offer items"});
  renameSupplierCode(rendteta);
  describeOrderCodeTables();
  retitle(rendteta, 1, tr({"Ajánlatszám", "Angebotsnummer", "Offer number"}), tr({"Aj.szám", "Ang.Nummer", "Offer nr"}));
  retitle(rendteta, 4, tr({"Ajánlott mennyiség", "Angebotene Menge", "Offered amount"}),
          tr({"Aj.menny.", "Ang.Menge", "Offrd amnt"}));
}

}  // namespace vab::db
