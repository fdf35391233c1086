// The partner table with its column sets, checks and the code picture, and the market codes of
// one installation variant; the EU tax number field is added to an older partner table.
#include "db/access/access.h"
#include "db/dict/dictionary.h"
#include "db/dict/sections.h"
#include "db/engine/engine.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"

namespace vab::db {

using rt::Value;
namespace pub = rt::publics;

namespace {

Value block(const std::string& text) { return Value(rt::macroBlock(text)); }

// The checks of the form set's positions as first built.
Value partnerChecks() {
  std::vector<Value> c(22);
  c[0] = Value(false);
  c[3] = block("{||KODELLEDIT(orszag,.T.,.F.)}");
  c[4] = block("{||KODELLEDIT(megye,.T.,.F.)}");
  c[8] = block("{||KODELLOEDIT(kshkod,.T.)}");
  c[11] = block("{||lJovedeki .OR. KODELLEDIT(bank,.F.,.T.)}");
  c[12] = block("{||KODELLOEDIT(foksz,.T.,NIL,nFSzMezo)}");
  c[13] = block("{||KODELLOEDIT(foksz,.T.,NIL,nFSzMezo)}");
  return Value::array(std::move(c));
}

// The EU tax number field: its position, appended to the table first when it lacks it; 0 when
// the table cannot be opened or the conversion did not happen.
int euTaxNumberField(const Value& partner) {
  if (!openForLook(partner)) return 0;
  int pos = fieldPosHere("PEUADO");
  if (pos > 0) {
    closeCurrentArea();
    return pos;
  }
  std::vector<table::FieldDef> st = table::workAreas().need("FILES").structure();
  st.push_back({"PEUADO", 'C', 15, 0});
  closeCurrentArea();
  if (!DBCONV(partner, table::structureToArray(st))) return 0;
  return static_cast<int>(st.size());
}

}  // namespace

void describePartners(const DictRun&) {
  const Value partner = describe(
      "PARTNER", {"Partnertörzs", "Kundenliste", "Customers"},
      {{{"Partnerkód", "KundenNu.", "Customer nr."}, {"Kód", "KundeNo", "Cust.;nr."}},
       {{"Partner neve", "Volle Kundenname", "Customer name"}, {"Partner teljes név", "Volle Kundenname", "Customer name"}},
       {{"Part.röv.neve", "Kurzbez.", "Short name"}, {"Partner neve", "Nahme Abk.", "Short name"}},
       {{"Ország", "Land", "Land"}, {"Or.", "Land", "Land"}},
       {{"Megye", "Komitat", "County"}},
       {{"Cím ", "Adr.", "Address"}, {"Cím", "Adr", "Address"}},
       {{"Száll.cím", "Lief.Adr.", "Deliv.addr."}},
       {{"Telefon,telfax", "Telefon,telefax", "Telephon,telefax"}, {"Telefon,telefax", "Telefon,telefax", "Telephon,telefax"}},
       {{"KSH szám", "KSH Nr.", "KSH Nr."}},
       {{"Adószám", "Steuernum.", "VAT ID"}},
       {{"Pénzforg.szám", "Bankkonto Nr.", "Bank account Nr"}, {"Pénzforg.szám", "Bankkonto Nr.", "Bank account Nr."}},
       {{"Vevői folyószla", "Käufer Kontonr.", "Buyer account"}, {"Vevői folyószla", "Käufer;Kontonr.", "Buyer;account"}},
       {{"Kategória", "Kategorie", "Category"}, {"Kat.", "Kat.", "Cat."}},
       {{"Ügynök", "Vertreter", "Broker"}, {"Ügynök", "Vertr.", "Broker"}},
       {{"Tiltás jel", "Warnungsignal", "Warning"}, {"Tilt", "W.Sign.", "Warning"}},
       {{"Kapcsolattartó", "Kontaktperson", "Contact person"}},
       {{"Megjegyzés", "Bemerkungen", "Remarks"}},
       {{"Kijelölés", "Bezeichnung", "Mark"}, {"Jel.", "Bezeichnung", "Mark"}},
       {{"Ut.kapcs.dátuma", "Dat.d.l.Kontakte", "Last contact date"}, {"Ut.kapcs.dat.", "Dat.d.l.Kontakte", "Last contact;date"}},
       {{"Ut.rend.dátuma", "Dat.d.l.Best.", "Last order date"}, {"Ut.rend.dat", "Dat.d.l.Best.", "Last order;date"}},
       {{"Bankazonosító", "Banknummer", "Bank Nr."}},
       {{"Száll.folyószla", "Lieferant K.nr.", "Supplier account"}, {"Száll.folyószla", "Lieferant;Kontonr.", "Supplier;account"}}},
      true);
  titleIndexByField(partner, 1, 1);
  titleIndexByField(partner, 2, 2);
  titleIndexByField(partner, 3, 9);
  setIndexTitle(partner, 4, Value(tr({"Irányítószám", "Postleitzahl", "Zip code"})));
  rt::Array& titles = titlesOf(partner);
  rt::Array& heads = *headingsOf(partner);
  auto retitle = [&](int n, const std::string& title, const std::string& heading) {
    titles.at(n) = Value(title);
    heads.at(n) = Value(heading);
  };

  // 1. The name key's length.
  if (VANFILE("PNEVILEN.TXT")) {
    const std::string n = rt::functionExists("PNEVILEN") ? rt::callFunction("PNEVILEN").stringOr("15") : "15";
    TableDesc(partner).setIndexKey(2, "HUpper(Left(PNEV," + n + "))");
  }
  // 2. Excise licence numbers in the bank code field.
  if (!FILEPATH("JOVEDEKI.TXT").empty()) {
    pub::set("lJovedeki", Value(true));
    retitle(21, "Jövedéki eng.sz", "Jövedéki eng.sz");
  }
  // 3.
  const Value fo = fieldSet({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 21, 12, 22, 13, 14, 15, 16, 17, 18, 19, 20});
  pub::set("PartFoSp", fo);
  // 4, 5. Plant-protection permits and the credit limit.
  const bool permits = switchOn("NOVENYVED");
  if (permits) retitle(21, "Növényv.eng.sz.", "Növényv.eng.sz.");
  if (switchOn("HITELKERET")) appendFieldColumn(partner, fo, "Hitelkeret");
  if (permits) {
    appendFieldColumn(partner, fo, "Adóazonosító");
    appendFieldColumn(partner, fo, "Ősterm.igaz.");
    retitle(14, "Kapcs.jellege", "Kapcs.;jellege");
  }
  // 6.
  pub::set("PartLstSp", fo);
  pub::set("PartKodEll", partnerChecks());
  pub::create("cPart_Pic");
  // 7.
  if (switchOn("LRAZUN")) retitle(9, "MobuPuz p.kód", "MobuPuz p.kód");
  // 8.
  const bool variant = switchOn("CSAKBIDOMOZI");
  if (variant) {
    static const Tri extra[] = {{"EU adószám", "EU Ust-Id", "EU VAT Id"},
                                {"Mail cím", "Mail Adress", "Mail address"},
                                {"Dev.nem", "Währung", "Currency"},
                                {"Eladó kód", "ZahlFirma", "Settling firm"},
                                {"Fizet.mód", "Zahlung", "Payment"},
                                {"Vevő/Száll", "Käufer/Lief.(V/S)", "Cust/Suppl(V/S)"},
                                {"Piac kód", "Markt Kode (L)", "Market code (S)"},
                                {"ABC kategória", "ABC Kateg.", "ABC categ."},
                                {"Szerz.feltétel", "Vertragsbedingungen", "Terms and cond."},
                                {"Vevőtípus", "Kunden Typ", "Customer Type"},
                                {"Országtípus", "Lang Gruppe", "Country group"},
                                {"Szegmenskód", "Segm.Kode", "Segment code"},
                                {"Vevőcsoport", "Kunden Gruppe", "Customer group"},
                                {"Carat kód", "Carat Kode", "Carat code"},
                                {"Ex/Dom/Bido", "Ex/Dom/Bido", "Ex/Dom/Bido"}};
    int pos = 23;
    for (const Tri& t : extra) PFLSKIEG(pos++, tr(t));
    const Value market = describe("MARKET", {"Piac kódok", "Markt Kode", "Market codes"},
                                  {{{"Kód", "Kode", "Code"}}, {{"Megnevezés", "Benennung", "Description"}}});
    headingsAreTitles(market);
  } else {
    appendFieldColumn(partner, fo, "Fiz.mód", "Fiz.;mód");
  }
  // 9. The e-mail field's title at the position the marker file gives.
  if (const std::optional<double> n = markerNumber("PMAIL.TXT"); n && *n >= 1)
    FTOMBKIEG(partner, static_cast<int>(*n), "Mail cím", "Mail cím");
  // 10. The EU tax number, added to a table that lacks it.
  if (!variant && VANDBFILE("EUORSZAG")) {
    const int pos = euTaxNumberField(partner);
    if (pos > 0) FTOMBKIEG(partner, pos, "EU adószám", "EU adószám");
  }
  // 11. Columns of the fields the table has.
  if (openForLook(partner)) {
    if (fieldPosHere("PKAT3") > 0) retitle(14, "Ártípus", "Ártípus");
    struct Extra {
      const char* field;
      std::string title, heading;
    } extras[] = {{"PMAIL", tr({"Mail cím", "Mail Adress", "Mail address"}), ""},
                  {"PFAX", "Fax szám", ""},
                  {"PFIZMOD", "Fizetési mód", "Fiz.;mód"},
                  {"PFIZKOD", "Fizető cég", "Fizető cég"},
                  {"PARTIP", "Árkategória", "Árkategória"},
                  {"PKAT3", "V.áru ártíp", "V.áru ártíp"}};
    for (const Extra& e : extras)
      if (const int pos = fieldPosHere(e.field); pos > 0) PFLSKIEG(pos, e.title, e.heading);
    const Value code = table::workAreas().need("FILES").fieldGet(1);
    if (code.isNumeric()) pub::set("cPart_Pic", Value(rt::replicate("9", static_cast<int64_t>(rt::strDefault(code.asNumeric()).size()))));
    DB_IO(partner, DBIO_CLOSE);
  }
}

}  // namespace vab::db
