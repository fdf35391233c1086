// The site table: described before the dictionary run, because the start-up reads the current
// site's record at once; the width of site numbers and the warehouse key text come from it.
#include "db/access/access.h"
#include "db/dict/dictionary.h"
#include "db/dict/sections.h"
#include "db/keys/keys.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"

namespace vab::db {

using rt::Value;
namespace pub = rt::publics;

namespace {

// The width Str() gives for field 1 of the current record (the field's declared width);
// 0 when no table is open.
int siteNumberWidth() {
  table::WorkArea* a = table::workAreas().currentArea();
  if (!a) return 0;
  const Value v = a->fieldGet(1);
  return v.isNumeric() ? static_cast<int>(rt::strDefault(v.asNumeric()).size()) : 0;
}

}  // namespace

bool FILESTPH() {
  const Value tphely = describe("TPHELY", {"Telephely", "Sitz", "Site codes"},
                                {{{"Telep sorszáma", "Sitz Nr", "Site nr"}, {"Tel.;kód", "Sitz Nr.", "Site;nr"}},
                                 {{"Telephely", "Plz.,Ort", "Site name"}},
                                 {{"Vállalkozás neve", "Firmenname", "Company name"}, {"Cég neve", "Firmenname", "Company name"}},
                                 {{"Telephely címe", "Firmenadresse", "Address"}},
                                 {{"Postai cím", "P.F.Adresse", "Postal Addr."}, {"Postai cím", "P.F.adresse", "Postal addr."}},
                                 {{"Telefon/Fax", "Telefon/Fax", "Phone/Fax"}},
                                 {{"Adószám", "Steuernr.", "VAT Id"}, {"Adószám", "Steuernum.", "VAT Id"}},
                                 {{"Bankszámlaszám", "Bankkontonummer", "Bank account nr"}},
                                 {{"Ügyintéző", "Referent", "Referent"}},
                                 {{"EU adószám", "EU USt-Id.Nr", "EU VAT Id"}, {"EU adószám", "EU Ust-Id.Nr", "EU VAT Id"}}},
                                true);
  titleIndexByField(tphely, 1, 1);
  if (!FILEPATH("TPNEVIS.TXT").empty()) addCatalogueIndex(tphely, "TP_NEV", 2);
  // Without the site table there is no width to key warehouses by: nothing is installed here.
  if (!openForLook(tphely)) return false;
  const int width = siteNumberWidth();
  pub::set("nRakLen", Value(width));
  RAKSTR(RAKSTRBLOCK(width));
  closeCurrentArea();
  return true;
}

void readSiteNumberWidth() {
  const Value tphely = pub::get("tphely");
  if (!TableDesc::isDescriptor(tphely) || !openForLook(tphely)) return;
  pub::set("nTphLen", Value(siteNumberWidth()));
  DB_IO(tphely, DBIO_CLOSE);
}

VAB_REGISTER(dict_site) {
  rt::registerFunction("FILESTPH", [](rt::Args) { return Value(FILESTPH()); }, 0, 0);
}

}  // namespace vab::db
