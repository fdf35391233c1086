// Agents, secondary article numbers, barcodes, stock-taking lines, promotional and partner
// prices, and partner discounts by article group.
#include "db/access/access.h"
#include "db/dict/dictionary.h"
#include "db/dict/sections.h"
#include "platform/rt/memvar.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"

namespace vab::db {

using rt::Value;
namespace pub = rt::publics;

void describeAgents(const DictRun&) {
  const bool rigep = switchOn("RIGEP");
  const std::string who = rigep ? "Felelős" : "Ügynök";
  const std::string title = (rigep ? "Felelős" : "Ügynök") + std::string(" kódok");
  const std::string name = who + " neve";
  describe("UGYNOKOK", {title.c_str(), "Vertreter", "Representatives"},
           {{{"Kód", "Kode", "Code"}}, {{name.c_str(), "Vertretername", "Representative"}}});
  if (VANDBFILE("UGYNOKOK")) pub::set("lJutalek", Value(true));
}

void describeArticleExtras(const DictRun&) {
  if (VANDBFILE("MCIKK")) {
    const Value mcikk = describe("MCIKK", {"Másodlagos cikkszámok"},
                                 {{{"Saját cikkszám"}, {"Saját;cikkszám"}},
                                  {{"Vevő"}},
                                  {{"Másodlagos cikkszám"}, {"Másodlagos;cikkszám"}},
                                  {{"Megnevezés"}}},
                                 true);
    setIndexTitle(mcikk, 1, Value("Vevő+cikkszám"));
    setIndexTitle(mcikk, 2, Value("Cikkszám"));
  }

  pub::set("lVanEan", Value(false));
  pub::create("nVKodSzorz");
  if (VANDBFILE("EAN")) {
    pub::set("lVanEan", Value(true));
    const Value ean = describe("EAN", {"Vonalkódok"}, {{{"Cikkszám"}}, {{"Vonalkód"}}, {{"Mennyiség"}}});
    titleIndexByField(ean, 1, 1);
    titleIndexByField(ean, 2, 2);
  }

  if (VANDBFILE("LELTAR")) {
    const Value leltar = describe("LELTAR", {"Leltár adatok"},
                                  {{{"Sorsz."}}, {{"Cikkszám"}}, {{"Mennyiség"}}, {{"Br.eladási;egységár"}},
                                   {{"N.beszerz.;egységár"}}},
                                  true);
    const Value code = pub::get("A_KULCS");
    if (code.isString())
      headingsOf(leltar)->at(2) = Value(rt::padr("Cikkszám", rt::utf8Length(code.asString()) + 1));
    setIndexTitle(leltar, 1, Value("Sorszám"));
    setIndexTitle(leltar, 2, Value("Cikkszám"));
    TableDesc(leltar).indexArray(2).at(5) = pub::get("bV_ARUNN");
    setIndexTitle(leltar, 3, titlesOf(pub::get("agtor")).at(2));
    TableDesc(leltar).indexArray(3).at(5) = pub::get("bV_ARUNN");
  }

  // The count headers of the installation that keeps header counts, and their counted items.
  if (VANDBFILE("LFEJ"))
    describe("LFEJ", {"Leltár fejlécek"},
             {{{"Leltár"}}, {{"Raktár"}}, {{"Dátum"}}, {{"Megjegyzés"}}, {{"Megjegyzés 2"}}, {{"Státusz"}}, {{"Időpont"}}});
  if (VANDBFILE("LTET"))
    describe("LTET", {"Leltár tételek"},
             {{{"Tétel"}}, {{"Leltár"}}, {{"Hely"}}, {{"Cikkszám"}}, {{"Mennyiség"}}, {{"Me."}}, {{"Számláló"}}, {{"Dátum"}},
              {{"Idő"}}, {{"Kizárva"}}, {{"Megjegyzés"}}, {{"Bizonylat"}}, {{"Egységár"}}, {{"Érték"}}, {{"Csoport"}}});

  if (VANDBFILE("SPECAR")) {
    const Value specar = describe("SPECAR", {"Akciós eladási árak"},
                                  {{{"Árukód"}}, {{"Érvényes (-tól)"}}, {{"Érvényes (-ig)"}}, {{"Netto ár I."}},
                                   {{"Netto ár II."}}, {{"Netto ár III."}}, {{"Netto ár IV."}}});
    titleIndexByField(specar, 1, 1);
  }

  // Supplier purchase prices: article, supplier, date and forint price.
  if (VANDBFILE("BSZARAK"))
    describe("BSZARAK", {"Beszerzési árak"}, {{{"Árukód"}}, {{"Szállító"}}, {{"Dátum"}}, {{"Egységár"}}});

  if (VANDBFILE("PARTAR")) {
    const Value partar = describe("PARTAR", {"Eladási árak"},
                                  {{{"Partner"}},
                                   {{"Árukód"}},
                                   {{"Netto ár"}},
                                   {{"Érvényes (-tól)"}, {"Érvényes;(-tól)"}},
                                   {{"Dev.nem"}, {"Dev"}},
                                   {{"Érvényes (-ig)"}, {"Érvényes;(-ig)"}}},
                                  true);
    const TableDesc d(partar);
    setIndexTitle(partar, 1, Value("Partnerkód"));
    d.indexArray(1).at(5) = pub::get("bV_PARTNN");
    setIndexTitle(partar, 2, Value("Partnerkód+Cikkszám"));
    setIndexTitle(partar, 3, Value("Partnerkód+Dátum"));
    // Text partner codes stand in the keys as they are.
    if (switchOn("FOLITPEK")) {
      d.setIndexKey(2, "PAPARTKOD+DataToStr(PACIKKSZ)");
      d.setIndexKey(3, "PAPARTKOD+DToC(PAKEZDDAT)");
    }
  }

  if (VANDBFILE("PARTKEDV")) {
    const Value partkedv = describe("PARTKEDV", {"Partner kedvezmény"}, {{{"Partnerkód"}}});
    setIndexTitle(partkedv, 1, Value("Partner kód"));
    TableDesc(partkedv).indexArray(1).at(5) = pub::get("bV_PARTNN");
    // One title per article group, deleted records too (they are not hidden yet). The group
    // table stays open in record order.
    if (DBSELECT(pub::get("arucsop"), Value(false), Value(0))) {
      table::WorkArea& a = table::workAreas().need("FILES");
      rt::Array& titles = titlesOf(partkedv);
      for (uint32_t r = 1, n = a.lastRec(); r <= n; ++r) {
        a.goTo(r);
        titles.items.emplace_back(std::string(rt::alltrim(a.fieldGet(2).stringOr(""))));
      }
    }
  }
}

}  // namespace vab::db
