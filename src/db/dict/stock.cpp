// The stock table: its descriptor with the stock key, the settlement-price extension, the
// partner field and index of the storage warehouse, and its column sets.
#include "db/access/access.h"
#include "db/dict/dictionary.h"
#include "db/dict/sections.h"
#include "db/engine/engine.h"
#include "db/keys/keys.h"
#include "platform/rt/memvar.h"
#include "platform/table/table.h"

namespace vab::db {

using rt::Value;
namespace pub = rt::publics;

namespace {

// The storage warehouse's partner field: appended to the stock table whenever it lacks it, since
// the partner index names it. A table that does not open is neither measured nor converted.
// False when the table still lacks the field (the conversion did not happen).
bool addStoragePartnerField(const Value& raktar) {
  if (!openForLook(raktar)) return true;
  std::vector<table::FieldDef> st = table::workAreas().need("FILES").structure();
  const bool due = fieldPosHere("RAPSZAM") == 0;
  closeCurrentArea();
  if (!due) return true;
  st.push_back({"RAPSZAM", 'N', 4, 0});
  return DBCONV(raktar, table::structureToArray(st));
}

// The settlement-price extension's titles and headings, fields 10 to 21 (the German texts are
// Hungarian ones).
void settlementPriceTitles(const Value& raktar) {
  static const FieldTitle ext[] = {
      {{"Elszámoló ár", "Elszámoló;ár", "Std cost"}, {"Elszámoló;ár", "Elszámoló;ár", "Std cost"}},
      {{"Elsz.ár dátuma", "Elsz.ár dátuma", "Date of std cost"}, {"Elszámoló ár;dátuma", "Elsz.ár dátuma", "Date of;std cost"}},
      {{"Utolsó elsz.ár", "Utolsó elszár", "Last cost"}, {"Utolsó;elszár", "Utolsó elszár", "Last cost"}},
      {{"Utolsó ár dátuma", "Utolsó ár dátuma", "Date of last cost"}, {"Utolsó ár;dátuma", "Utolsó ár dátuma", "Date of;last cost"}},
      {{"Átalag elsz.ár", "Átalgos elszár", "Avg cost"}, {"Átalag;elszár", "Átalgos elszár", "Avg cost"}},
      {{"Átlag ár dátuma", "Átlagár dátuma", "Date of avg cost"}, {"Átlagár;dátuma", "Átlagár dátuma", "Date of;avg cost"}},
      {{"Nyitó ért.ut.áron", "Nyitó ért.ut.áron", "Op.value last cost"}, {"Nyitó érték;utolsó áron", "Nyitó ért.ut.áron", "Open.value;last cost"}},
      {{"Növ.ért.ut.áron", "Növ.ért.ut.áron", "Value incr.last cost"}, {"Növ.érték;utolsó áron", "Növ.ért.ut.áron", "Value incr.;last cost"}},
      {{"Csökk.ért.ut.áron", "Csökk.ért.ut.áron", "Value decr.last cost"}, {"Csökk.érték;utolsó áron", "Csökk.ért.ut.áron", "Value decr.;last cost"}},
      {{"Nyitó ért.átl.áron", "Nyitó ért.átl.áron", "Op.value avg cost"}, {"Nyitó érték;átlag áron", "Nyitó ért.átl.áron", "Open.value;avg cost"}},
      {{"Növ.ért.átl.áron", "Növ.ért.átl.áron", "Value incr.avg cost"}, {"Növ.érték;átlag áron", "Növ.ért.átl.áron", "Value incr.;avg cost"}},
      {{"Csökk.ért.átl.áron", "Csökk.ért.átl.áron", "Value decr.avg cost"}, {"Csökk.érték;átlag áron", "Csökk.ért.átl.áron", "Value decr.;avg cost"}}};
  int pos = 10;
  for (const FieldTitle& f : ext) FTOMBKIEG(raktar, pos++, tr(f.title), tr(f.heading));
}

}  // namespace

void describeStock(const DictRun& run) {
  const Value raktar = describe(
      "RAKTAR", {"Árukészlet", "Lagerstand", "Stock"},
      {{{"Telephely", "Sitz", "Site"}, {"Tph.", "Sitz", "Site"}},
       {{"Árukód", "Artikel Nr", "Article code"}, {"Árukód", "Artikel Nr", "Art. code"}},
       {{"Nyitókészlet mennyiségben", "Öffnungsmenge", "Opening amount"}, {"Nyitó menny.", "Öffnungsmenge", "Op. amnt"}},
       {{"Nyitókészlet értékben", "Öffnungswert", "Opening value"}, {"Nyitó érték", "Öffnungswert", "Op. value"}},
       {{"Nyitókészlet dátuma", "Öffnungsdatum", "Opening date"}, {"Nyitó d.", "Öffnungsdatum", "Op. date"}},
       {{"Növekedés mennyiségben", "Warenmengezunahme", "Amount increase"}, {"Növ. menny.", "Warenmengezunahme", "Amnt incr."}},
       {{"Növekedés értékben", "Warenwertzunahme", "Value increase"}, {"Növ. érték", "Warenwertzunahme", "Value incr."}},
       {{"Csökkenés mennyiségben", "Warenmengeabnahme", "Amount decrease"}, {"Csökk.menny.", "Warenmengeabnahme", "Amnt decr."}},
       {{"Csökkenés értékben", "Warenwertabnahme", "Value decrease"}, {"Csökk.érték", "Warenwertabnahme", "Value decr."}},
       {{"Partnerkód", "Kundennummer", "Customer nr."}, {"Part.kód", "Kund.Kode", "Cust.code"}}},
      true);
  const TableDesc d(raktar);
  setIndexTitle(raktar, 1, Value(tr({"Raktár+árukód", "Lager+Art.Nr", "Depot+Art.code"})));
  titleIndexByField(raktar, 2, 2);
  d.indexArray(2).at(5) = pub::get("bV_ARUNN");
  setIndexTitle(raktar, 3, Value(tr({"Raktár", "Lager Nr", "Depot"})));
  d.indexArray(3).at(5) = pub::get("bV_RAK");

  // The stock key: one layout for the run, the index key written out unless it stays a call.
  const int rakLen = static_cast<int>(pub::get("nRakLen").numberOr(3));
  const std::string w = std::to_string(rakLen);
  if (pub::get("A_KULCS").isNumeric()) {
    const int agszLen = static_cast<int>(pub::get("P_ASZAM_").stringOr("").size());
    if (!run.rakKulcsFv) d.setIndexKey(1, "Str(RAKSZAM," + w + ")+Str(RASZAM," + std::to_string(agszLen) + ")");
    RAKKULCS(RAKKBLOCK(rakLen, agszLen));
  } else {
    if (!run.rakKulcsFv) d.setIndexKey(1, "Str(RAKSZAM," + w + ")+RASZAM");
    RAKKULCS(RAKKBLOCK(rakLen));
  }
  if (run.rakKulcsFv) d.setIndexKey(1, "RakKulcs(RAKSZAM,RASZAM)");

  const bool sutu = switchOn("SUTU");
  if (sutu) settlementPriceTitles(raktar);

  // The storage warehouse (0 is none).
  const Value store = pub::get("nTaroloRak");
  // An index on a field the table lacks could not be built: none until a start converts it.
  if (store.isNumeric() && store.asNumber() != 0 && addStoragePartnerField(raktar)) {
    const int n = addCatalogueIndex(raktar, "RAKTAR_P");
    setIndexTitle(raktar, n, Value(tr({"Partner", "Kundennr.", "Customer code"})));
    d.indexArray(n).at(5) = pub::get("bV_PARTNN");
  }

  // Current quantity and values; amounts round as numbers to the two decimals they show.
  const char* qty = "(FieldGet(3)+FieldGet(6)-FieldGet(8))";
  const Value fo = Value::array(
      {fld::field(2), fld::field(1), fld::lookup(pub::get("agtor"), Value(2), Value(2)),
       fld::computed(run.aktMenny, std::string("VALTRANSFORM(") + qty + ",Sz_MePic)", "N"),
       fld::computed(run.aktErtek, "Round(FieldGet(4)+FieldGet(7)-FieldGet(9),2)", "N"),
       fld::computed(tr({"Ért.akt.áron", "Wert(akt.Pr)", "Value(act.pr)"}),
                     std::string("Round(") + qty + "*KODKIF(agtor,FieldGet(2),13,.F.),2)", "N"),
       fld::computed(tr({"Ért.br.e.áron", "Brutto Buchungswert", "Gross booking;value"}),
                     std::string("Round(") + qty + "*FOGYAR1(FieldGet(2)),2)", "N"),
       fld::field(3), fld::field(4), fld::field(5), fld::field(6), fld::field(7), fld::field(8), fld::field(9)});
  if (sutu)
    for (int f = 10; f <= 21; ++f) fo.asArray()->items.emplace_back(f);
  pub::set("RaktFoSp", fo);
  pub::set("RaktLstSp", fo);
  const Value sum = elementsOf(fo, {4, 5, 6, 7});
  for (int f : {3, 4, 6, 7, 8, 9}) sum.asArray()->items.emplace_back(f);
  if (sutu)
    for (int f = 16; f <= 21; ++f) sum.asArray()->items.emplace_back(f);
  pub::set("RaktSumSp", sum);
}

}  // namespace vab::db
