// The article table, the table of other goods and services and the bill of materials; with the
// values derived from the article table's real layout (article-number picture and empty value,
// automatic numbering, barcode pictures, sales-unit switches, the name field of the language).
#include "db/access/access.h"
#include "db/dict/dictionary.h"
#include "db/dict/sections.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"

namespace vab::db {

using rt::Value;
namespace pub = rt::publics;

namespace {

table::WorkArea* articleArea() { return openArea("AGTOR"); }

}  // namespace

int valueWidth(const Value& v) {
  if (v.isNumeric()) return static_cast<int>(rt::strDefault(v.asNumeric()).size());
  if (v.isString()) return static_cast<int>(rt::utf8Length(v.asString()));
  return 0;
}

int AGFLSKIEG(std::string_view field, const std::string& title, const std::string& heading) {
  const Value agtor = pub::get("agtor"), set = pub::get("AgtorFoSp");
  table::WorkArea* a = articleArea();
  if (!a || !TableDesc::isDescriptor(agtor) || !set.isArray()) return 0;
  const int pos = a->fieldPos(field);
  if (pos <= 0) return 0;
  addFieldColumn(agtor, set, pos, title, heading);
  return pos;
}

void describeArticles(const DictRun& run) {
  const Value agtor = describe(
      "AGTOR", {"Árutörzs", "Artikel List", "Article list"},
      {{{"Cikkszám", "Artikelnummer", "Article nr"}, {"Cikk", "Art.num.", "Article;nr"}},
       {{"Áru megnevezése", "Bezeichnung", "Description"}},
       {{"Mennyiségi egység", "Me.E.", "Unit"}, {"Me.e.", "Me.E.", "Unit"}},
       {{"Főkönyvi számlaszám", "Buchungskontonr", "Booking account nr"}, {"Fők.sz.", "Buchungs-;kontonr", "Booking;account nr"}},
       {{"ITJ szám", "ITJ", "ITJ nr"}, {"ITJ", "ITJ", "ITJ nr"}},
       {{"ÁFA", "ÁFA", "VAT"}},
       {{"Eladási ár I.", "Preis I.", "Price I."}, {"Ár I.", "Preis I.", "Price I."}},
       {{"Csoport.kód", "Warengruppe", "Product line"}, {"Csop.kód", "Warengruppe", "Product line"}},
       {{"Utolsó beszerzési ár", "Letzte Eink.Preis", "Last purch.price"}, {"Ut.besz.ár", "Letzte Eink.Preis", "Last purch.;price"}},
       {{"Beszerz.ár pénzneme", "Währung", "Currency"}, {"Pénznem", "Währung", "Currency"}},
       {{"Utolsó beszerz.ideje", "Letzte Eink.Dat.", "Last purch.date"}, {"Ut.b.ideje ", "L.Eink.Dat.", "Last purch.;date"}},
       {{"Kalkulált ár", "Kalk.Preis", "Calc.price"}, {"Kalk.ár", "Kalk.Preis", "Calc.price"}},
       {{"Elszámoló ár", "Einkaufspreis", "Purchaseprice"}, {"Elsz.ár", "Einkaufspreis", "Purchase;price"}},
       {{"Minimális készlet", "Mind.Me.", "Min.amount"}, {"Min.klt.", "Mind.Me.", "Min.amount"}},
       {{"Eladási ár II.", "Preis II.", "Price II."}, {"Ár II.", "Preis II.", "Price II."}},
       {{"Eladási ár III.", "Preis III.", "Price III."}, {"Ár III.", "Preis III.", "Price III."}},
       {{"Eladási ár IV.", "Preis IV.", "Price IV."}, {"Ár IV.", "Preis IV.", "Price IV."}},
       {{"Készletkezelés", "Bestandsverwaltung", "Stock setting"}, {"Készl.kez.", "Bestandsverwaltung", "Stock;setting"}},
       {{"Jutalék kulcs", "Provision", "Brokerage"}, {"Jutalék %", "Provision %", "Brokerage"}}},
      true);
  titleIndexByField(agtor, 1, 1);
  titleIndexByField(agtor, 2, 2);
  TableDesc d(agtor);
  rt::Array& titles = titlesOf(agtor);
  rt::Array& heads = *headingsOf(agtor);

  // 1. The article picker as the search action of the number order.
  const int order = rt::functionExists("AGLSTSOR") ? static_cast<int>(rt::callFunction("AGLSTSOR").numberOr(2))
                                                   : (VANFILE("ACIKKSOR.TXT") ? 1 : 2);
  if (order == 2) d.indexArray(1).at(5) = pub::get("bV_ARUNN");
  // 2, 3. The name key's length.
  if (const std::optional<double> n = markerNumber("AGKULCSL.TXT"); n && *n > 10)
    d.setIndexKey(2, "Hupper(Left(ANEV," + std::string(rt::alltrim(rt::str(*n, 10, 0))) + "))");
  if (VANFILE("ANEVILEN.TXT")) {
    const std::string n = rt::functionExists("ANEVILEN") ? rt::callFunction("ANEVILEN").stringOr("25") : "25";
    d.setIndexKey(2, "HUpper(Left(ANEV," + n + "))");
  }
  // 4.
  const Value fo = fieldSet({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19});
  pub::set("AgtorFoSp", fo);
  pub::set("lAgExport", Value(false));
  pub::set("lVonalkod", Value(false));
  pub::set("cVonKodPic", Value(""));
  pub::set("A_KH_ELT", Value(0));
  pub::set("AG_AUTOKOD", Value(true));
  pub::create("cVKodGetPic");
  pub::create("P_ASZAM_");
  pub::create("A_KULCS");
  const bool open = openForLook(agtor);
  pub::set("lAgExport",
           Value(AGFLSKIEG("AFOKSZE", tr({"Exp.fők.szám", "Exp.Kontonr.", "Exp.account"}),
                           tr({"Exp.fők.;szám", "Export;Kontonr.", "Export;accountnr"})) > 0));
  AGFLSKIEG("AUJUTALEK", titles.at(19).asString(), heads.at(19).asString());
  AGFLSKIEG("AMIN", "Méret,minőség");
  // 5. The barcode.
  const std::string barcodeTitle = tr({"Vonalkód", "Bahrkode", "Bahrcode"});
  const int barcode = AGFLSKIEG("AVONALKOD", barcodeTitle);
  pub::set("lVonalkod", Value(barcode > 0));
  if (barcode > 0) {
    addCatalogueIndex(agtor, "AGTOR_VK");
    setIndexTitle(agtor, d.indexCount(), Value(barcodeTitle));
    const Value v = articleArea()->fieldGet(barcode);
    pub::set("cVonKodPic", Value(rt::replicate(v.isNumeric() ? "9" : "X", valueWidth(v))));
    if (VANFILE("VKODOLV.TXT")) pub::set("cVKodGetPic", pub::get("cVonKodPic"));
  }
  // 6.
  struct Col {
    const char* field;
    Tri title;
    const char* heading;
  };
  auto columns = [&](std::initializer_list<Col> cols) {
    for (const Col& c : cols) {
      const std::string t = c.title.de ? tr(c.title) : c.title.hu;
      const int pos = AGFLSKIEG(c.field, t, c.heading ? c.heading : "");
      if (std::string_view(c.field) == "AELADEGYS") pub::set("lAgMeEll", Value(pos > 0));
      if (std::string_view(c.field) == "AMESZORZ") pub::set("lAgMeEgys", Value(pos > 0));
    }
  };
  columns({{"AKTGSZAZ", {"Költség k.%"}, nullptr},
           {"AKTGSZAZJ", {"Költség p.%"}, nullptr},
           {"AEL_AR", {"Besz.ár2 Ft"}, nullptr},
           {"AELASZ_AR", {"Kalkulált ár"}, nullptr},
           {"ANEVN", {"Német név", "Bezeichn (deu.)", "Description (Germ)"}, nullptr},
           {"ANEVA", {"Angol név", "Bezeichn (eng.)", "Description (Engl)"}, nullptr},
           {"ANEVO", {"Orosz név", "Bezeichn (russisch)", "Description (russian)"}, nullptr},
           {"ATOMEG", {"Tömeg", "Gewicht", "Weight"}, nullptr},
           {"APOZSZAM", {"Pozíció szám", "Pos.nummer", "Pos.number"}, nullptr},
           {"AARTIP", {"Ártípus", "Preis tip", "Price typ"}, nullptr},
           {"ARAKPOS", {"Raktári pozíció", "Lager pos.", "Pos.in stock"}, nullptr},
           {"ATIPUS", {"Áru típus"}, nullptr},
           {"AAMEE", {"Menny.egység"}, nullptr},
           {"AAMEESZ", {"Váltó tényező"}, nullptr},
           {"AMERET", {"Méret"}, nullptr},
           {"AELADEGYS", {"Eladási egység"}, nullptr},
           {"AVAMTARIFA", {"Vámtarifa", "Zoll Tarif", "Customs tariff"}, nullptr},
           {"ABTO", {switchOn("LSULAVA") ? "Ker.áru" : "BTO kód"}, nullptr},
           {"AFOKSZK", {"Fők.szám (készl.)"}, nullptr},
           {"AHASZON1", {"Haszonkulcs"}, "H.kulcs"},
           {"AHASZON2", {""}, "H.kulcs"},
           {"AHASZON3", {""}, "H.kulcs"},
           {"AHASZON4", {""}, "H.kulcs"},
           {"AKEREKIT", {"Kerekítés"}, nullptr},
           {"AAFAE", {"Exp.áfakulcs"}, nullptr},
           {"ABESZALL", {"Beszállító"}, nullptr},
           {"AMESZORZ", {"Kg szorzó"}, nullptr}});
  // 7.
  if (switchOn("CSAKBIDOMOZI")) {
    columns({{"ASZAMIS", {"SUTU cikksz", "SUTU Nr", "SUTU nr"}, nullptr},
             {"ASZAMASW", {"KAN cikksz", "KAN Nr", "KAN nr"}, nullptr},
             {"ADIAM", {"Átmérő", "Durchmesser", "Diameter"}, nullptr},
             {"ASGTIP", {"SG2/SG3"}, nullptr},
             {"AHEAT", {"Vegyi jell.", "Chem.spec", "Heat (chem.spec)"}, nullptr},
             {"ADOB", {"Orsó típus", "Spule spec", "Spool type"}, nullptr},
             {"ABEVONAT", {"Bevonat", "Fläche", "Surface"}, nullptr},
             {"ADOBTIP", {"Orsó fajta", "Spule Tipe", "Spool type"}, nullptr},
             {"ABRUTTO", {"Bruttó tömeg", "Bruttogewicht", "Gross weight"}, nullptr},
             {"ANETTO", {"Nettó tömeg", "Nettogewicht", "Net weight"}, nullptr},
             {"AVOZOVE", {"Vozove"}, nullptr},
             {"AVOZOVES", {"S5 kód", "S5 Kode", "S5 Code"}, nullptr},
             {"ABETA", {"Beta kód", "Beta Kode", "Beta Code"}, nullptr},
             {"ASUTULEIR", {"SUTU leírás", "SUTU Benennung", "SUTU description"}, nullptr}});
    if (run.lang == 1) titles.at(10) = Value("Beszerz.pénzneme");
  }
  // 8 to 11: what the article number and the name fields are in the table.
  int numberWidth = 0;
  bool textNumber = false;
  if (open && articleArea()) {
    table::WorkArea& a = *articleArea();
    const Value first = a.fieldGet(1);
    numberWidth = valueWidth(first);
    textNumber = first.isString();
    const int w = numberWidth;
    if (!textNumber) {
      pub::set("P_ASZAM_", Value(rt::replicate("9", w)));
      pub::set("A_KULCS", Value(0));
      pub::set("A_KH_ELT", Value(w - 4));
      if (VANFILE("AGKULCS.TXT")) pub::set("AG_AUTOKOD", Value(false));
    } else {
      pub::set("P_ASZAM_", Value("@! " + rt::replicate("X", w)));
      pub::set("A_KULCS", Value(rt::space(w)));
      pub::set("A_KH_ELT", Value(w - 4));
      pub::set("AG_AUTOKOD", Value(false));
      if (w >= 8) heads.at(1) = Value(rt::padr(titles.at(1).asString(), w < 12 ? w + 2 : w + 3));
      else heads.at(1) = Value(rt::padr(heads.at(1).asString(), w + 1));
    }
    if (const int tariff = a.fieldPos("AVAMTARIFA"); tariff > 0) fo.asArray()->at(5) = Value(tariff);
    int nameField = 2;
    if (run.lang == 2 && a.fieldPos("ANEVN") > 0) nameField = a.fieldPos("ANEVN");
    if (run.lang == 3 && a.fieldPos("ANEVA") > 0) nameField = a.fieldPos("ANEVA");
    pub::set("nAgMezo", Value(nameField));
    DB_IO(agtor, DBIO_CLOSE);
  } else {
    pub::set("nAgMezo", Value(2));
  }
  pub::set("AgtorLstSp", fo);

  // 12. Other goods and services: the article titles and headings themselves.
  const bool hun = run.lang == 1;
  std::vector<FieldTitle> none;
  const Value agtor1 = describe("AGTOR1", {hun ? "Egyéb áruk/szolgáltatások" : "Artikel List", nullptr, nullptr}, none);
  agtor1.asArray()->at(2) = agtor.asArray()->at(2);
  agtor1.asArray()->at(3) = agtor.asArray()->at(3);
  setIndexTitle(agtor1, 1, Value(hun ? "Cikkszám" : "Artikel Nr"));
  TableDesc(agtor1).setIndexKey(2, d.index(2).key);
  setIndexTitle(agtor1, 2, Value(hun ? "Név" : "Bezeichnung"));
  const Value fo1 = fieldSet({1, 2, 3, 4, 5, 6, 7});
  pub::set("Agtor1FoSp", fo1);
  pub::set("Agtor1LstSp", fo1);

  // 13. The bill of materials.
  if (VANDBFILE("BEEPUL")) {
    const Value beepul =
        describe("BEEPUL", {hun ? "Beépülési jegyzék" : "", nullptr, nullptr},
                 {{{hun ? "Termékszám" : "Artikelnummer", nullptr, nullptr}, {hun ? "Termék" : "Art.num.", nullptr, nullptr}},
                  {{hun ? "Cikkszám" : "Artikelnummer", nullptr, nullptr}, {hun ? "Cikk" : "Art.num.", nullptr, nullptr}},
                  {{hun ? "Mennyiség" : "Menge", nullptr, nullptr}}},
                 true);
    titleIndexByField(beepul, 1, 1);
    titleIndexByField(beepul, 2, 2);
    titleIndexByField(beepul, 3, 1, " egyedi");
    setIndexTitle(beepul, 4, Value("Terméknév"));
    if (textNumber && numberWidth > 8) {
      const int width = numberWidth < 12 ? numberWidth + 1 : numberWidth + 2;
      Value copy = Value::array(titlesOf(beepul).items);
      for (int i = 1; i <= 2; ++i) copy.asArray()->at(i) = Value(rt::padr(copy.asArray()->at(i).asString(), width));
      beepul.asArray()->at(3) = copy;
    }
    const Value bfo = fieldSet({1, 2, 3});
    pub::set("BEEPFoSp", bfo);
    pub::set("BEEPLstSp", bfo);
  }
}

VAB_REGISTER(dict_articles) {
  // AGFLSKIEG(field name, title, heading, @position): whether the column was set.
  rt::registerFunction(
      "AGFLSKIEG",
      [](rt::Args a) {
        const int pos = AGFLSKIEG(a[1].stringOr(""), a[2].stringOr(""), a[3].stringOr(""));
        if (a.count() >= 4) a.ref(4) = Value(pos);
        return Value(pos > 0);
      },
      1, 4);
}

}  // namespace vab::db
