// The classification code tables: postcodes with towns, partner categories, packing modes, heat
// numbers, and the partner classification tables of one installation with its monthly rates.
#include "db/access/access.h"
#include "db/dict/dictionary.h"
#include "db/dict/sections.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"

namespace vab::db {

using rt::Value;
namespace pub = rt::publics;

void describeClassificationCodes(const DictRun&) {
  if (VANDBFILE("HELYSEGK")) {
    const Value helysegk = describe("HELYSEGK", {"Irányítószám-helység lista"},
                                    {{{"Ir.szám"}}, {{"Település neve"}}, {{"Megye"}}});
    setIndexTitle(helysegk, 1, Value("Irányítószám"));
    setIndexTitle(helysegk, 2, Value("Település neve"));
  }
  // The article backup table of the 2006 VAT change tests its own file.
  if (rt::functionExists("AGTOR15")) rt::callFunction("AGTOR15");
  if (VANDBFILE("PKATKOD")) describe("PKATKOD", {"Partner kategória"}, {{{"Kód"}}, {{"Kategória"}}});
  if (VANDBFILE("CSOMMOD")) {
    const Value csommod = describe("CSOMMOD", {"Csomagolási módok"},
                                   {{{"Csomagolás kódja"}, {"Csom.kód"}},
                                    {{"Csomagolás módja"}},
                                    {{"Csomagolás módja"}, {"Csomag.mód"}},
                                    {{"Csom.mód német"}},
                                    {{"Csom.mód angol"}},
                                    {{"Csom.típus"}}},
                                   true);
    setIndexTitle(csommod, 1, Value("Csomagolási mód"));
  }
  if (VANDBFILE("ADAGSZAM")) {
    const Value adagszam = describe("ADAGSZAM", {"Adagszámok"},
                                    {{{"Azonosító"}},
                                     {{"Adagszám"}},
                                     {{"Termékcsoport"}},
                                     {{"C"}, {"C;Szén"}},
                                     {{"Mn"}, {"Mn;Mangán"}},
                                     {{"Si"}, {"Si;Szilícium"}},
                                     {{"P"}, {"P;Foszfor"}},
                                     {{"S"}, {"S;Kén"}},
                                     {{"Cr"}, {"Cr;Króm"}},
                                     {{"Ni"}, {"Ni;Nikkel"}},
                                     {{"Mo"}, {"Mo;Molibdén"}},
                                     {{"V"}, {"V;Vanádium"}},
                                     {{"Cu"}, {"Cu;Réz"}},
                                     {{"Ti"}, {"Ti;Titán"}},
                                     {{"Al"}, {"Al;Alumínium"}}},
                                    true);
    setIndexTitle(adagszam, 1, Value("Azonosító"));
    setIndexTitle(adagszam, 2, Value("Adagszám"));
  }
  // The partner classifications of one installation exist with or without their files.
  if (!switchOn("CSAKBIDOMOZI")) return;
  static const struct {
    const char* file;
    const char* title;
  } kinds[] = {{"IVEVOTIP", "Vevőtípus kód"}, {"IORSZKOD", "S5 országkód kód"}, {"ISZKOD", "Szegmens kód"},
               {"IVCSOP", "Vevőcsoport kód"}, {"ICARAT", "Carat kód"},       {"IELADO", "Eladó kód"},
               {"IABC", "ABC kód"},           {"IMARKET", "Piac kód"}};
  for (const auto& k : kinds) describe(k.file, {k.title}, {{{"Kód"}}, {{"Kategória"}}});
  const Value devizam = describe("DEVIZAM", {"Havi árfolyamok", "Monatliche Kurs", "Monthly currency rates"},
                                 {{{"Év", "Jahr", "Year"}}, {{"Hónap", "Monat", "Month"}}, {{"Árfolyam", "Kurs", "Rate"}}});
  setIndexTitle(devizam, 1, Value(tr({"Év+Hónap", "Jahr+Monat", "Year+month"})));
}

void describeRatesAndReceivables(const DictRun&) {
  const Value kkamat = describe("KKAMAT", {"Késedelmi kamatok", "Verspätungszinsen", "Late interests"},
                                {{{"Kezdő dátum", "Startdatum", "Starting date"}},
                                 {{"Kamat %", "Rate %", "Rate %"}},
                                 {{"Partner", "Kunde", "Customer"}}});
  titleIndexByField(kkamat, 1, 1);
  if (VANDBFILE("KINTLEV")) {
    const Value kintlev = describe("KINTLEV", {"Kintlevőség"},
                                   {{{"Számlaszám"}}, {{"Vevőkód"}}, {{"Érték"}}, {{"Hátralék"}},
                                    {{"Szállítás;dátuma"}}, {{"Fizetési;határidő"}}});
    setIndexTitle(kintlev, 1, Value("Vevőkód"));
  }
  describeExpectedItems();
}

void describeExpectedItems() {
  // The title codes of the expected items, then the register itself, each where its file is.
  if (VANDBFILE("VPJC")) {
    const Value vpjc = describe("VPJC", {"Várható pénzforgalom jogcímei", "Titel des erwarteten Geldflusses", "Titles of expected items"},
                                {{{"Kód", "Kode", "Code"}}, {{"Megnevezés", "Bezeichnung", "Name"}}});
    setIndexTitle(vpjc, 1, Value(tr({"Kód", "Kode", "Code"})));
  }
  if (!VANDBFILE("VARHATO")) return;
  const Value varhato = describe("VARHATO", {"Várható pénzforgalom", "Erwarteter Geldfluss", "Expected cash flow"},
                                 {{{"Azonosító", "Kennung", "Identifier"}, {"Azon."}},
                                  {{"Irány (B/K)", "Richtung (E/A)", "Direction"}, {"B/K"}},
                                  {{"Várható dátum", "Erwartetes Datum", "Expected date"}, {"Várható;dátum"}},
                                  {{"Partner", "Partner", "Partner"}},
                                  {{"Összeg", "Betrag", "Amount"}},
                                  {{"Jogcím", "Titel", "Title"}},
                                  {{"Főkönyvi szám", "Hauptbuchkonto", "Ledger account"}, {"Főkönyvi;szám"}},
                                  {{"Megjegyzés", "Bemerkung", "Note"}},
                                  {{"Deviza", "Devise", "Currency"}},
                                  {{"Devizaösszeg", "Devisenbetrag", "Currency amount"}, {"Deviza-;összeg"}}},
                                 true);
  titleIndexByField(varhato, 1, 1);
  titleIndexByField(varhato, 2, 3);
  // The register's columns: the partner code is text holding the number of a partner.
  std::vector<Value> list{fld::field(1), fld::field(2), fld::field(3), fld::field(4)};
  if (pub::exists("partner"))
    list.push_back(fld::computed(tr({"Partner neve", "Partnername", "Partner name"}),
                                 "KodKif(partner,Val(varhato->VHPARTNER),2,.F.)", "C"));
  list.push_back(fld::field(5));
  const size_t amount = list.size();
  list.push_back(fld::field(6));
  if (pub::exists("vpjc"))
    list.push_back(fld::computed(tr({"Jogcím neve", "Titelname", "Title name"}), "KodKif(vpjc,varhato->VHJOGCIM,2,.F.)", "C"));
  if (pub::exists("fokszm")) list.push_back(fld::field(7));
  list.push_back(fld::field(8));
  if (switchOn("LVOGAP")) {
    list.push_back(fld::field(9));
    list.push_back(fld::field(10));
  }
  const Value set = Value::array(std::move(list));
  pub::set("varhatoLstSp", set);
  pub::set("varhatoSumSp", Value::array({set.asArray()->at(amount)}));
}

void describeContacts(const DictRun&) {
  if (!VANDBFILE("PSZEMELY")) return;
  const Value pszemely = describe("PSZEMELY", {"Kapcsolattartó személyek"},
                                  {{{"Kód"}},
                                   {{"Vezetéknév"}},
                                   {{"Személynév"}},
                                   {{"Beosztás"}},
                                   {{"Megszólítás"}},
                                   {{"Telefon"}},
                                   {{"Telefon"}},
                                   {{"Fax"}},
                                   {{"E-mail"}},
                                   {{"Megjegyzés"}},
                                   {{"Felv.dátuma"}, {"Felv.;dátuma"}},
                                   {{"Zöld újság"}, {"Zld;újs"}},
                                   {{"Karácsonyi lap"}, {"Kar;lap"}},
                                   {{"Zozoz idiru"}, {"Ziz;eri"}},
                                   {{"Egyéb"}, {"Egy"}},
                                   {{"Egyéb"}, {"Egy"}}},
                                  true);
  setIndexTitle(pszemely, 1, Value("Partner kód"));
  setIndexTitle(pszemely, 2, Value("Partner vezetékneve"));
  describe("TEVKOD", {"Tevékenység kód"}, {{{"Kód"}}, {{"Megnevezés"}}}, true);
}

void describeMail(const DictRun&) {
  if (VANDBFILE("RMAIL")) {
    const Value rmail = describe("RMAIL", {"Küldött e-mail"},
                                 {{{"Partnerkód"}}, {{"Ügyintéző"}}, {{"Mail cím"}}, {{"Küldés napja"}}, {{"Ideje"}},
                                  {{"Dokumentum"}}, {{"Rendelésszám"}}, {{"Megjegyzés"}}, {{"Telefonszám"}}},
                                 true);
    titleIndexByField(rmail, 1, 1);
  }
  // The mail settings table is the mail part's own; the run takes its descriptor over.
  if (VANDBFILE("ZT_MAIL") && rt::functionExists("ZTMAILFILE")) {
    const Value ztmail = rt::callFunction("ZTMAILFILE");
    if (TableDesc::isDescriptor(ztmail)) {
      titlesOf(ztmail).items.emplace_back("Telefonszám");
      pub::set("Zt_Mail", ztmail);
    }
  }
}

}  // namespace vab::db
