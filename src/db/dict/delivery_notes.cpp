// The ledger posting table and the delivery-note tables: the latter are copies of the invoice
// descriptors taken after those were fitted to the real invoice tables.
#include "db/access/access.h"
#include "db/dict/dictionary.h"
#include "db/dict/sections.h"
#include "platform/rt/memvar.h"

namespace vab::db {

using rt::Value;
namespace pub = rt::publics;

void describeDeliveryNotes(const DictRun&) {
  describe("FELADAS", {"Főkönyvi feladás"},
           {{{"Sorszám"}, {"S.sz."}},
            {{"Tartozik számlaszám"}, {"Tartozik"}},
            {{"Követel számlaszám"}, {"Követel"}},
            {{"Összeg"}},
            {{"Napló"}},
            {{"Bizonylatszám"}, {"Biz.szám"}},
            {{"Bizonylat dátuma"}, {"Biz.dát."}},
            {{"Könyvelés dátuma"}, {"Könyv.d."}},
            {{"Szöveg"}},
            {{"Másodl.tartozik"}, {"Másodl.T."}},
            {{"Másodl.követel"}, {"Másodl.K."}}},
           true);
  const Value feladas = pub::get("feladas");
  setIndexTitle(feladas, 1, Value("Sorszám"));
  setIndexTitle(feladas, 2, Value("Kartonok"));

  pub::set("lVevoi", Value(true));
  pub::set("lSzallVan", Value(false));
  if (!VANDBFILE("SZALLFEJ")) return;
  pub::set("lSzallVan", Value(true));

  // The headers: no invoice-date index, nor the payer's or those that markers added.
  const Value szallfej = copyDescriptor(pub::get("szlafej"), "SZALLFEJ", {"Szállító fej", "Lieferschein", "Waybill"},
                                        {2, 3, 4, 5, 6, 8});
  retitle(szallfej, 1, tr({"Szállítószám", "Liefersch.Nr", "Waybill nr"}),
          tr({"Száll.szám", "Liefersch.;Nummer", "Waybill;number"}));
  retitle(szallfej, 3, tr({"Szállító dátuma", "Datum", "Date"}), tr({"Szállító;dátuma", "Datum", "Date"}));
  retitle(szallfej, 12, tr({"Szállító értéke", "Wert", "Value"}), tr({"Szállító;értéke", "Wert", "Value"}));
  if (VANFILE("SZLAFRSZ.TXT")) {
    addCatalogueIndex(szallfej, "SZALF_RS", 22, "SZLAFRSZ.TXT");
  } else if (VANFILE("SZLAF_RS.TXT")) {
    addCatalogueIndex(szallfej, "SZALF_RS", 22, "SZLAF_RS.TXT (and no SZLAFRSZ.TXT)");
    retitle(szallfej, 22, "Ker száll.szám", "Ker száll.szám");
  }

  const Value szalltet = copyDescriptor(pub::get("szlatet"), "SZALLTET",
                                        {"Szállító tétel adatok", "Lieferscheinposten", "Waybill items"}, {2, 3, 4, 5});
  retitle(szalltet, 1, titlesOf(szallfej).at(1).asString(), headingsOf(szallfej)->at(1).asString());
}

}  // namespace vab::db
