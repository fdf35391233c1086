// The bank code table and the optional production contracts with their column sets.
#include "db/access/access.h"
#include "db/dict/dictionary.h"
#include "db/dict/sections.h"
#include "db/engine/engine.h"
#include "platform/rt/memvar.h"
#include "platform/table/table.h"

namespace vab::db {

using rt::Value;
namespace pub = rt::publics;

void describeBanks(const DictRun&) {
  describe("BANK", {"Bankok", "Banken", "Banks"},
           {{{"Bankszám", "BankNr.", "BankNr."}}, {{"Bank megnevezése", "Bankbezeichnung", "Bank name"}}, {{"Székhelye", "Sitz", "Site"}}});
}

namespace {

// The contract document field: appended to a contracts table made before it existed.
void upgradeContracts(const Value& szerzod) {
  if (!openForLook(szerzod)) return;
  std::vector<table::FieldDef> st = table::workAreas().need("FILES").structure();
  const bool due = fieldPosHere("SZDOKU") == 0;
  closeCurrentArea();
  if (!due) return;
  st.push_back({"SZDOKU", 'C', 120, 0});
  if (DBCONV(szerzod, table::structureToArray(st))) DB_CLOSEALL();
}

}  // namespace

void describeContracts(const DictRun&) {
  if (!VANDBFILE("SZERZOD")) return;
  std::vector<FieldTitle> fields;
  for (const char* t : {"Sorszám", "Szerződésszám", "Ügyfél", "Szerz.dátuma", "Érv.kezd.dátuma", "Érv.vég dátuma", "Árukód",
                        "Mennyiség", "Érték", "Ősterm.ig.szám", "Adóazon.szám", "Dokumentum"})
    fields.push_back({{t}});
  const Value szerzod = describe("SZERZOD", {"Termeltetési szerződések"}, fields);
  upgradeContracts(szerzod);
  for (int i = 1; i <= 3; ++i) titleIndexByField(szerzod, i, i);
  // The used and repaid amounts of a contract, by client and contract number.
  const Value fo = Value::array({fld::field(1), fld::field(2), fld::lookup(pub::get("partner"), Value(3), Value(3), Value()),
                                 fld::field(4), fld::field(5), fld::field(6), fld::field(9),
                                 fld::computed("Felhasznált", "SZFELH(FieldGet(3),FieldGet(2))", "N", "999999999.99"),
                                 fld::computed("Törlesztett", "BSZFELH(FieldGet(3),FieldGet(2))", "N", "999999999.99"),
                                 fld::field(7), fld::field(8), fld::lookup(pub::get("agtor"), Value(7), Value(2), Value()),
                                 fld::field(10), fld::field(11)});
  pub::set("SzerzFoSp", fo);
  pub::set("SzerzLstSp", fo);
  pub::set("SzerzSumSp", elementsOf(fo, {7, 8, 9, 11}));
}

}  // namespace vab::db
