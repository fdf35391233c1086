// The movement tables: movement codes, movement lines fitted to the number of fields the table
// has, and the voucher remarks; the movement column sets and their zero helpers.
#include "db/access/access.h"
#include "db/dict/dictionary.h"
#include "db/dict/sections.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"

namespace vab::db {

using rt::Value;
namespace pub = rt::publics;

namespace {

// A zero carrying the decimals of a numeric picture.
Value zeroIn(const std::string& picture) {
  if (rt::functionExists("VALTRANSFORM")) return rt::callFunction("VALTRANSFORM", {Value(0), Value(picture)});
  const size_t dot = picture.find('.');
  return Value::number(0, dot == std::string::npos ? 0 : static_cast<int>(picture.size() - dot - 1));
}

// The quantity picture of a numeric field: its text form with every digit place a "9".
std::string quantityPicture(const table::FieldDef& f) {
  if (f.dec <= 0) return rt::replicate("9", f.len);
  return rt::replicate("9", f.len - f.dec - 1) + "." + rt::replicate("9", f.dec);
}

// What the movement table is like.
struct MovementTable {
  int fields = 0;
  std::string quantityPicture = "9999999.99";
  bool productionNumber = false;
};

MovementTable measure(const Value& forg) {
  MovementTable m;
  if (!DBSELECT(forg, Value(false), Value(1))) return m;
  const std::vector<table::FieldDef> st = table::workAreas().need("FILES").structure();
  m.fields = static_cast<int>(st.size());
  if (st.size() >= 7 && st[6].type == 'N') m.quantityPicture = quantityPicture(st[6]);
  m.productionNumber = fieldPosHere("FTERMSZAM") > 0;
  DB_IO(forg, DBIO_CLOSE);
  return m;
}

}  // namespace

void describeMovements(const DictRun& run) {
  const Value mozgas = describe("MOZGAS", {"Mozgásnemek", "Bewegungsarten", "Traffic types"},
                                {{{"Kód", "Kode", "Code"}},
                                 {{"Mozgásnem", "Bewegungsart", "Traffic type"}},
                                 {{"Jelleg", "Art", "Type"}},
                                 {{"Mozgásnem", "Bewegungsart", "Traffic type"}},
                                 {{"Főkönyvi szám", "Kontonummer", "Account nr."}}});
  titleIndexByField(mozgas, 1, 2);

  const Value forg = describe(
      "FORG", {"Egyéb forgalom", "Sonstige Umsatz", "Other flow of goods"},
      {{{"Sorszám", "Belegnummer", "Number"}, {"Sorszám", "Belegnr", "Nr."}},
       {{"Mozgásnem", "Bewegungsart", "Traffic type"}, {"Mozg.", "Bewegungsart", "Type"}},
       {{"Kiadó telep", "Auslieferungslager", "Sender depot"}, {"Kiad", "Auslieferungslager", "Sendr"}},
       {{"Átvevő telep", "Empfangslager", "Receiver depot"}, {"Bev.", "Empfangslager", "Receivr"}},
       {{"Dátum", "Datum", "Date"}},
       {{"Árukód", "Artikel Nr", "Article"}, {"Árukód", "Artikel Nr", "Art.code"}},
       {{"Mennyiség", "Menge", "Amount"}},
       {{"Elsz.ár", "Wert", "Value"}, {"Elsz.ár", "Wert", "Book.pr."}},
       {{"Bizonylatszám", "Belegnr.", "Voucher nr."}, {"Bizonylatszám", "Belegnr.", "Voucher nr"}}},
      true);
  const TableDesc d(forg);
  // The catalogue's voucher-number indexes belong to tables of more than 8 fields: kept aside.
  auto& items = forg.asArray()->items;
  items.resize(3 + 4);
  titleIndexByField(forg, 1, 1);
  titleIndexByField(forg, 2, 6);
  d.indexArray(2).at(5) = pub::get("bV_ARUNN");
  titleIndexByField(forg, 3, 3);
  d.indexArray(3).at(5) = pub::get("bV_RAK");
  titleIndexByField(forg, 4, 4);
  d.indexArray(4).at(5) = pub::get("bV_RAK");

  const MovementTable m = measure(forg);
  pub::set("P_FORGME_", Value(m.quantityPicture));
  if (m.fields > 8) {
    titleIndexByField(forg, addCatalogueIndex(forg, "FORG_BI"), 9, " (egyedi)");
    titleIndexByField(forg, addCatalogueIndex(forg, "FORG_BIA"), 9, " (mind)");
    FTOMBKIEG(forg, 10, tr({"Távoli telep", "Aussensitz", "Distant site"}));
    FTOMBKIEG(forg, 11, tr({"Átvevő partner", "Empfänger Kunde", "Receiver customer"}));
    if (m.fields == 12) {
      FTOMBKIEG(forg, 12, run.eladasiAr);
    } else if (m.fields > 12) {
      FTOMBKIEG(forg, 12, tr({"Rögzítés dátuma", "Eintragsdatum", "Entry date"}),
                tr({"Rögzítés;dátuma", "Eintrags;-datum", "Entry;date"}));
      FTOMBKIEG(forg, 13, tr({"Rögzítő", "Einträger", "Added by"}));
    }
  }
  if (m.productionNumber) FTOMBKIEG(forg, 14, "Termelési szám");

  // Increase and decrease columns by the type of the line's movement code ("˝": both).
  auto byType = [](const char* types, const char* what, const char* zero) {
    return std::string("IIF(Len(MOZGKOD())==1 .AND. MOZGKOD()$\"") + types + "\"," + what + "," + zero + "())";
  };
  const char* qty = "FieldGet(7)";
  const char* value = "Round(FieldGet(7)*FieldGet(8),2)";
  const Value article =
      articleListsByCode() ? fld::field(6) : fld::lookup(pub::get("agtor"), Value(6), Value(2));
  const Value kind = fld::lookup(mozgas, Value(2), Value(4));
  const Value fo = Value::array(
      {fld::field(1), kind, fld::field(3), fld::field(4), fld::field(5), article,
       fld::computed(tr({"Növekedés;mennyis.", "Mengen-;zunahme", "Amount;increase"}), byType("˝+", qty, "FORGNUL"), "N"),
       fld::computed(tr({"Növekedés;értékben", "Wert-;zunahme", "Value;increase"}), byType("˝+", value, "FORGNULFT"), "N"),
       fld::computed(tr({"Csökkenés;mennyis.", "Mengen-;abnahme", "Amount;decrease"}), byType("˝-", qty, "FORGNUL"), "N"),
       fld::computed(tr({"Csökkenés;értékben", "Wert-;abnahme", "Value;decrease"}), byType("˝-", value, "FORGNULFT"), "N")});
  const size_t titles = titlesOf(forg).size();
  if (titles > 8)
    for (int f : {9, 10, 11}) fo.asArray()->items.emplace_back(f);
  for (int f = 12; f <= 14; ++f)
    if (titles > static_cast<size_t>(f - 1)) fo.asArray()->items.emplace_back(f);
  pub::set("FORGFoSp", fo);
  pub::set("FORGLstSp", fo);
  pub::set("FORGSumSp", elementsOf(fo, {7, 8, 9, 10}));
  const rt::Array& c = *fo.asArray();
  pub::set("FORGKimSp", Value::array({article, kind, fld::field(3), fld::field(4), c.at(7), c.at(8), c.at(9),
                                      c.at(10), fld::field(5)}));

  describe("FORGMEGJ", {"Áruforgalom megjegyzés"}, {{{"Bizonylat"}}, {{"Megjegyzés"}}, {{"Rendelésszám"}}});
}

VAB_REGISTER(dict_movements) {
  rt::registerFunction("FORGNUL", [](rt::Args) { return zeroIn(pub::get("P_FORGME_").stringOr("9999999.99")); }, 0, 0);
  rt::registerFunction("FORGNULFT", [](rt::Args) { return zeroIn("9999999999.99"); }, 0, 0);
}

}  // namespace vab::db
