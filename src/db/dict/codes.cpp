// The general code tables: payment modes, exceptional days, units, packings, countries, EU
// countries, counties, statistical codes, delivery modes, contract terms, the chart of accounts
// and the simple currency table; with the field that names a code in the current language.
#include "db/access/access.h"
#include "db/dict/dictionary.h"
#include "db/dict/sections.h"
#include "platform/rt/memvar.h"
#include "platform/rt/strings.h"

namespace vab::db {

using rt::Value;
namespace pub = rt::publics;

namespace {

const Tri kCode{"Kód", "Kode", "Code"};

// The field that names a code in the current language: 2, or in a German or English
// installation the first of that language's name fields the table has. Opens the table only then.
int nameField(const DictRun& run, const Value& desc, std::initializer_list<const char*> german,
              std::initializer_list<const char*> english) {
  int n = 2;
  if (run.lang == 1) return n;
  // A table that did not open keeps the default, and no other table is closed instead.
  if (!openForLook(desc)) return n;
  for (const char* name : run.lang == 2 ? german : english) {
    const int p = fieldPosHere(name);
    if (p > 0) {
      n = p;
      break;
    }
  }
  closeCurrentArea();
  return n;
}

}  // namespace

void describePaymentModes(const DictRun& run) {
  const Value fizmod = describe("FIZMOD", {"Fizetési módok", "Bezahlungsart", "Paying conditions"},
                                {{kCode},
                                 {{"Fizetési mód", "Bezahlungsart", "Paying conditions"}, {"Fiz.mód", "Bez.Art.", "Conditions"}},
                                 {{"Kiírt szöveg", "Text", "Text"}},
                                 {{"Banki nap", "Tages", "Nr.of days"}, {"Banki nap", "Tages", "Nr.of;days"}}},
                                true);
  pub::set("nFMMezo", Value(nameField(run, fizmod, {"FINEVN"}, {"FINEVA"})));
  const Value unnep = describe("UNNEP", {"Rendhagyó napok", "Special Tages", "Exceptional days"},
                               {{{"Dátum", "Datum", "Date"}},
                                {{"Munkanap?(I/N)", "Werktag/Feuertag", "Working day/Holiday"}}});
  titleIndexByField(unnep, 1, 1);
}

void describeUnits(const DictRun& run) {
  const Value meegys = describe("MEEGYS", {"Mennyiségi egységek", "Mengeeinheiten", "Unit codes"},
                                {{kCode}, {{"Mennyiségi egység", "Mengeeinheit", "Unit"}}});
  pub::set("nMEMezo", Value(nameField(run, meegys, {"NEVN"}, {"NEVA"})));
  describe("CSOMKOD", {"Csomagolási módok", "Verpackungsarten", "Packing codes"},
           {{kCode}, {{"Csomagolási mód", "Verpackungsart", "Packing"}}});
}

void describeCodeTables(const DictRun& run) {
  describe("ORSZAG", {"Országkódok", "Länder", "Countries"}, {{kCode}, {{"Országnév", "Landesbezeichnung", "Name"}}});
  if (VANDBFILE("EUORSZAG")) {
    const Value eu = describe("EUORSZAG", {"EU országkódok", "EU Länder", "EU Countries"},
                              {{kCode}, {{"Adószám felépítés", "Struktur der Steuernummer", "Structure of ID"}}});
    titleIndexByField(eu, 1, 1);
  }
  describe("MEGYE", {"Megyekódok", "Komitatskode", "Counties"}, {{kCode}, {{"Megye név", "Komitatsname", "County name"}}});
  const Value ksh = describe("KSHKOD", {"KSH kódok", "KSH Kode", "KSH codes"},
                             {{kCode}, {{"Megnevezés", "Benennung", "Description"}}, {{"Levélszint", "Blattniveau", "Final level"}}});
  titleIndexByField(ksh, 1, 1);
  describe("SZALLMOD", {"Szállítási módok", "Transportarten", "Delivery modes"},
           {{kCode}, {{"Szállítási mód", "Transportart", "Description"}}});
  // The text column is headed in the middle of its 72 (75) characters.
  static const std::string termHu = rt::space(26) + "Szerződési feltétel" + rt::space(27);
  static const std::string termDe = rt::space(27) + "Vertragsbedingung" + rt::space(28);
  static const std::string termEn = rt::space(27) + "Terms and conditions" + rt::space(28);
  const Value szerzkod = describe("SZERZKOD", {"Szerződési feltételek", "Vertragsbedingungen", "Terms and conditions"},
                                  {{kCode, kCode}, {{"Szöveg", "Text", "Text"}, {termHu.c_str(), termDe.c_str(), termEn.c_str()}}},
                                  true);
  titleIndexByField(szerzkod, 1, 1);
  const Value foksz = describe(
      "FOKSZ", {"Főkönyvi számok", "Kontenplan", "Chart of accounts"},
      {{{"Főkönyvi szám", "Kode", "Number"}, {"Fők.szám", "Kode", "Number"}},
       {{"Megnevezés", "Erlöskonto", "Account name"}, {"Főkönyvi szám megnevezése", "Erlöskonto", "Account name"}},
       {{"Karton (I/N)", "Blattniveau", "Collective/Normal"}, {"Karton", "Blattniveau", "Normal;Coll."}},
       {{"Kategória", "Kategorie", "Category"}},
       {{"Idegen nyelv I", "Kontoname I", "Account name I"}, {"Megnevezés idegen nyelven I.", "Benennung I", "Account name I"}},
       {{"Idegen nyelv II", "Kontoname II", "Account name II"},
        {"Megnevezés idegen nyelven II.", "Benennung II", "Account name II"}}},
      true);
  titleIndexByField(foksz, 1, 1, " (N)");
  titleIndexByField(foksz, 2, 1, " (C)");
  pub::set("nFSzMezo", Value(nameField(run, foksz, {"FOKNEVN", "FNEMET"}, {"FOKNEVA", "FOLASZ"})));
  describe("DEVIZA", {"Forint árfolyamok", "Kurs", "Course"},
           {{{"Deviza kód", "Währung", "Currency"}, {"Dev.;kód", "Kode", "Currency"}},
            {{"Deviza név", "Währungsname", "Currency name"}},
            {{"Egység", "Einheit", "Unit"}, {"Egys.", "Einheit", "Unit"}},
            {{"Átváltás", "Kurs", "Course"}, {"Váltás", "Kurs", "Course"}}},
           true);
}

}  // namespace vab::db
