// The purchase-batch tables of batch tracking: the batches and their usage, with the batch keys
// written out for the widths of the installation.
#include "db/access/access.h"
#include "db/dict/dictionary.h"
#include "db/dict/sections.h"
#include "db/keys/keys.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"

namespace vab::db {

using rt::Value;
namespace pub = rt::publics;

void BSZFILES(int supplyIdWidth) {
  const Value beszall = describe("BESZALL", {"Beszállítás adminisztráció"},
                                 {{{"Sorszám"}, {"Besz.adm.;sorszám"}},
                                  {{"Raktár"}},
                                  {{"Árukód"}},
                                  {{"Beérkezett mennyiség"}, {"Beérkezett;mennyiség"}},
                                  {{"Kiszállított mennyiség"}, {"Felhasznált;mennyiség"}},
                                  {{"Bejövő számla száma"}, {"Bizonylat;száma"}},
                                  {{"Bejövő szla.tet."}, {"Biz.;tétel"}},
                                  {{"Beszerz.ár"}, {"Beszerzési;egységár"}},
                                  {{"Diszpozíció"}},
                                  {{"Eladási ár"}},
                                  {{"Dessen"}},
                                  {{"Státusz"}}},
                                 true);
  const TableDesc d(beszall);
  setIndexTitle(beszall, 1, Value("Sorszám"));
  setIndexTitle(beszall, 2, Value("Szállítószám+tételszám"));
  setIndexTitle(beszall, 3, Value("Van még"));
  setIndexTitle(beszall, 4, Value("Cikkszám"));

  d.setIndexKey(2, "Str(BSZBSZLA," + std::to_string(supplyIdWidth) + ")+Str(BSZBSZTET,3)");
  BSZT(BSZTBLOCK(supplyIdWidth));
  const std::string r = std::to_string(static_cast<int>(pub::get("nRakLen").numberOr(3)));
  std::string available;
  if (pub::get("A_KULCS").isNumeric()) {
    const int a = static_cast<int>(pub::get("P_ASZAM_").stringOr("").size());
    available = "Str(BSZRAKTAR," + r + ")+Str(BSZCIKK," + std::to_string(a) + ")";
    BSZM(BSZMBLOCK(std::stoi(r), a));
    d.setIndexKey(4, "Str(BSZCIKK)+BSZDESIGN");
  } else {
    available = "Str(BSZRAKTAR," + r + ")+BSZCIKK";
    BSZM(BSZMBLOCK(std::stoi(r)));
  }
  d.setIndexKey(3, available + "+if(BSZMENNY>BSZKMENNY,'1',' ')+BSZDESIGN");

  const Value kgykszl = describe("KGYKSZL", {"Felhasználás adminisztráció"},
                                 {{{"Kimenő szlaszám"}, {"Számla/;Szállító"}},
                                  {{"Tétel"}, {"Tét."}},
                                  {{"Beszáll.azon."}, {"Besz.adm.;sorszám"}},
                                  {{"Mennyiség"}},
                                  {{"S"}}},
                                 true);
  setIndexTitle(kgykszl, 1, Value("Számlaszám+tételszám"));
  titleIndexByField(kgykszl, 2, 3);
}

VAB_REGISTER(dict_batches) {
  // BSZFILES(x, w): x is not used.
  rt::registerFunction("BSZFILES", [](rt::Args a) {
    BSZFILES(static_cast<int>(a[2].numberOr(10)));
    return Value();
  }, 0, 2);
}

}  // namespace vab::db
