// Journal periods, article and partner groups, the article-number swap list, postcodes and the
// counter table; the site number of the installation, the counter-table and finance switches.
#include <filesystem>

#include "db/access/access.h"
#include "db/dict/dictionary.h"
#include "db/dict/sections.h"
#include "platform/rt/memvar.h"
#include "platform/rt/strings.h"
#include "platform/rt/files.h"

namespace vab::db {

using rt::Value;
namespace pub = rt::publics;

namespace {

// The folder names of a separate finance installation: the setting `cPenzugyMappa` (two names
// split by ";"), else the defaults.
std::vector<std::string> financeFolders() {
  const std::string setting = pub::get("cPenzugyMappa").stringOr("");
  std::vector<std::string> names;
  size_t from = 0;
  while (from <= setting.size()) {
    const size_t end = std::min(setting.find(';', from), setting.size());
    const std::string name(rt::alltrim(std::string_view(setting).substr(from, end - from)));
    if (!name.empty()) names.push_back(name);
    from = end + 1;
  }
  if (names.empty()) names = {"PENZUGY", "PENZTAR"};
  return names;
}

// A folder of that name (any case) in `dir`.
bool hasFolder(const std::filesystem::path& dir, const std::string& name) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.is_directory(ec) && rt::upper(e.path().filename().string()) == rt::upper(name)) return true;
  return false;
}

// The finance part is there: its marker, its cash-voucher table, or its installation's folder in
// the data directory or the one above it.
bool financePresent() {
  if (VANFILE("PENZUGY.TXT") || VANDBFILE("PTARFEJ")) return true;
  const std::filesystem::path here(rt::taskDataDir());
  for (const std::string& name : financeFolders())
    for (const std::filesystem::path& dir : {here, here.parent_path()})
      if (!dir.empty() && hasFolder(dir, name)) return true;
  return false;
}

}  // namespace

void describeGroups(const DictRun&) {
  describe("NAPLO", {"Napló"}, {{{"Kezdőnap"}}, {{"Végnap"}}, {{"Kezdősorszám"}}, {{"Állapot"}}});

  const Value arucsop = describe("ARUCSOP", {"Árucsoportok", "Warengruppen", "Article groups"},
                                 {{{"Kód", "Kode", "Code"}},
                                  {{"Megnevezés", "Benennung", "Name"}},
                                  {{"Főkönyvi szám", "Buchungskonto", "Account nr."}},
                                  {{"Mennyiség", "Menge", "Amount"}}});
  if (switchOn("LSULAVA")) titlesOf(arucsop).at(4) = Value("Exp.fők.szám");
  if (VANFILE("ACSOPIND.TXT")) {
    setIndexTitle(arucsop, addCatalogueIndex(arucsop, "ACSOPKOD"), Value(tr({"Csoport kód", "Gruppenkode", "Group code"})));
    setIndexTitle(arucsop, addCatalogueIndex(arucsop, "ACSOPNEV"), Value(tr({"Megnevezés", "Benennung", "Name"})));
  }

  if (VANDBFILE("VEVOCSOP")) describe("VEVOCSOP", {"Partner-csoporosítási kódok"}, {{{"Kód"}}, {{"Megnevezés"}}});
  if (VANDBFILE("AGCSERE")) describe("AGCSERE", {"Cikkszámok"}, {{{"Cikkszámról"}}, {{"Cikkszámra"}}}, true);
  if (VANDBFILE("IRSZAM")) {
    const Value irszam = describe("IRSZAM", {"Helységek listája", "Wohnortliste", "Cities list"},
                                  {{{"Helységnév", "Stadt", "City"}}, {{"Ir.szám", "Plz", "Postal code"}}});
    titleIndexByField(irszam, 1, 1);
    titleIndexByField(irszam, 2, 2);
  }

  const Value allomany = describe("ALLOMANY", {"Azonosítók állománya", "Zähler", "Counters"},
                                  {{{"Állománynév", "Datei", "Datafile"}}, {{"Sorszám", "Zähler", "Counter"}},
                                   {{"Évszám", "Jahr", "Year"}}});
  titleIndexByField(allomany, 1, 1);
  titleIndexByField(allomany, 2, 1);

  // The installation's site number comes from its marker alone; without it nTphKod stays empty.
  if (!pub::exists("nTphKod")) pub::create("nTphKod");
  pub::set("cTphKod", Value(""));
  if (const std::optional<double> site = markerNumber("TELEPAZ.TXT")) pub::set("nTphKod", Value::number(*site));
  pub::set("lKulcsDbf", Value(VANDBFILE("ALLOMANY")));
  pub::set("lPenzugy", Value(financePresent()));
}

}  // namespace vab::db
