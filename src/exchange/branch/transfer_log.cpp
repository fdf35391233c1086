#include "exchange/branch/transfer_log.h"

#include "db/access/access.h"
#include "db/engine/engine.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"

namespace vab::branch {

using rt::Value;

namespace {

// The titles of the range fields 2 to 11, shared by both logs.
const char* const kRangeTitles[] = {"Értékesít.;Számlától", "számla;Számláig", "Beszállít.;Sorszámtól",
                                    "sorszáma;Sorszámig", "Partner;-tól", "kód;-ig", "Cikk;-tól", "szám;-ig",
                                    "Egyéb;-tól", "forg.;-ig"};

Value titles(const char* first, const char* twelfth, const char* thirteenth) {
  std::vector<Value> t{Value(first)};
  for (const char* r : kRangeTitles) t.emplace_back(r);
  t.emplace_back(twelfth);
  t.emplace_back(thirteenth);
  t.emplace_back("Pénztár;-tól");
  t.emplace_back("bizonylat;-ig");
  return Value::array(std::move(t));
}

// The log's structure with the fields appended, converted in place.
void addFields(const Value& desc, std::vector<table::FieldDef> extra) {
  table::WorkArea* a = table::workAreas().currentArea();
  std::vector<table::FieldDef> fields = a->structure();
  for (auto& f : extra) fields.push_back(std::move(f));
  DBCONV(desc, table::structureToArray(fields));
}

int fieldCountOf(const Value& desc) {
  if (!DBSELECT(desc, Value(false), Value(1))) return -1;
  return table::workAreas().currentArea()->fieldCount();
}

}  // namespace

void FILESMUSZ() {
  const Value t = titles("Zárás", "Tov.;jel", "Továbbítás;dátuma");
  // The titles serve as the column headings too (one array).
  const Value desc = makeDescriptor(TableHead{"MUSZAK", "Továbbítás", false, {}}, t, t,
                                    {IndexSpec{"MUSZAK", "MSORSZ", Value("Sorszám")}});
  rt::publics::set("muszak", desc);
  if (!VANDBFILE("MUSZAK")) return;
  int count = fieldCountOf(desc);
  if (count < 0) return;
  if (count < 13) {
    addFields(desc, {{"MDATUM", 'D', 8, 0}});
    count = fieldCountOf(desc);
  }
  if (count >= 0 && count < 15 && VANDBFILE("PTARFEJ")) {
    addFields(desc, {{"MPENZTOL", 'N', 8, 0}, {"MPENZIG", 'N', 8, 0}});
    count = fieldCountOf(desc);
  }
  if (count >= 0) DB_IO(desc, DBIO_CLOSE);
}

Value FILESGGAM() {
  const Value t = titles("Dátum", "Kir.;kód", "Feldolg.;dátuma");
  return makeDescriptor(TableHead{"MFOGAD", "Fogadott adatok", false, {}}, t, t,
                        {IndexSpec{"MFOGAD", "MSORSZ", Value("Sorszám")}});
}

VAB_REGISTER(exchange_branch_transfer_log) {
  rt::registerFunction("FILESMUSZ", [](rt::Args) { FILESMUSZ(); return Value(); }, 0, 0);
  rt::registerFunction("FILESGGAM", [](rt::Args) { return FILESGGAM(); }, 0, 0);
}

}  // namespace vab::branch
