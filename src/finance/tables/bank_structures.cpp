// Field lists of the payment-link tables and of the bank document table, and the repairs of the
// own bank accounts and of the chart of accounts.
#include <optional>

#include "db/access/access.h"
#include "db/engine/engine.h"
#include "finance/tables/structure_util.h"
#include "finance/tables/structures.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "util/byname.h"

namespace vab::finance {

using rt::Value;
namespace pub = rt::publics;
using detail::currentStructure;

namespace {

bool devizas() { return pub::get("DEVIZAS").logicalOr(false); }

// The link list: field 1 as the table has it, the voucher fields, and whatever the table keeps
// after the fourth field (its values stay).
Structure linkStructure(const char* invoice, const char* bank, const char* value, const char* voucher, bool text,
                        char defType) {
  const Structure now = currentStructure();
  Structure list;
  if (!now.empty()) list.push_back({invoice, now[0].type, now[0].len, 0});
  else list.push_back({invoice, defType, 10, 0});
  list.push_back({bank, 'N', 5, 0});
  list.push_back({value, 'N', 13, 2});
  list.push_back({voucher, text ? 'C' : 'N', voucherNumberWidth(), 0});
  for (size_t i = 4; i < now.size(); ++i)
    if (!detail::has(list, now[i].name)) list.push_back(now[i]);
  return list;
}

// Selects the work area remembered when the scope began.
struct AreaBack {
  int area = table::workAreas().current();
  ~AreaBack() { table::workAreas().select(area); }
};

}  // namespace

Structure KSZBSTRU(bool textVoucher) { return linkStructure("KSZAMSZAM", "KBIZBANK", "KERTEK", "KPENZTSZ", textVoucher, 'C'); }
Structure BSZBSTRU(bool textVoucher) { return linkStructure("BSZAMSZAM", "BBIZSZAM", "BERTEK", "BPENZTSZ", textVoucher, 'N'); }

Structure BANKBSTRU(bool settlement) {
  Structure list = {{"BBSORSZAM", 'N', 5, 0},  {"BBKIVONAT", 'N', 4, 0},   {"BBTIPUS", 'C', 4, 0},   {"BBSZAM", 'C', 10, 0},
                    {"BBDATUM", 'D', 8, 0},    {"BBPARNER", 'N', 4, 0},    {"BBPBANK", 'C', 12, 0},  {"BBPCSEKK", 'C', 26, 0},
                    {"BBFOK", 'C', 9, 0},      {"BBJELOL", 'C', 4, 0},     {"BBBANK", 'C', 12, 0},   {"BBCSEKK", 'C', 26, 0},
                    {"BBTELJ", 'D', 8, 0},     {"BBKOZLEM", 'C', 40, 0},   {"BBOSSZEG", 'N', 13, 2}, {"BBFIZETH", 'D', 8, 0},
                    {"BBNYOMT", 'N', 1, 0},    {"BBELO", 'N', 1, 0},       {"BBELFOK", 'C', 9, 0},   {"BBFOKM", 'C', 9, 0},
                    {"BBROGZDAT", 'D', 8, 0},  {"BBROGZKOD", 'N', 2, 0},   {"BBDEVIZA", 'C', 3, 0},  {"BBDEVERTEK", 'N', 12, 2},
                    {"BBDEVSZORZ", 'N', 9, 5}};
  if (devizas()) {
    list.push_back({"BBDBANKKTG", 'N', 11, 2});
    if (settlement) {
      list.push_back({"BBSZDEVIZA", 'C', 3, 0});
      list.push_back({"BBSZDEVERT", 'N', 12, 2});
      list.push_back({"BBSZDEVSZ", 'N', 9, 5});
    }
    list.push_back({"BBDDBNKKTG", 'N', 11, 2});
    list.push_back({"BBDKERELT", 'N', 11, 2});
  }
  return list;
}

Structure BANKBSTRU1() {
  Structure list = currentStructure();
  detail::appendMissing(list, {"BBFELAZON", 'N', 8, 0});
  detail::appendMissing(list, {"BBFELJEL", 'C', 1, 0});
  return list;
}

void SBANKJAV() {
  AreaBack back;
  Value sbank;
  Structure list;
  if (!detail::ownStructure("sbank", sbank, list)) return;  // no table to repair
  struct CloseIt {
    const Value& d;
    ~CloseIt() { DB_IO(d, DBIO_CLOSE); }
  } closeIt{sbank};
  if (!devizas() || util::logicalIfExists("LVOGAP", {}, false)) return;
  const table::FieldDef kerekit{"SDKEREKIT", 'N', 1, 0};
  if (list.size() >= 8 && rt::upper(list[3].name) == "SDKEREKIT") return;
  if (list.size() < 3) list.push_back({"SFOKSZAM", 'C', 9, 0});
  std::optional<table::FieldDef> displaced;
  if (list.size() >= 4) {
    // Another field in the decimals' place moves to the end with its values.
    if (rt::upper(list[3].name) != "SDKEREKIT") displaced = list[3];
    list[3] = kerekit;
  } else {
    list.push_back(kerekit);
  }
  const table::FieldDef later[] = {{"SDEV", 'C', 3, 0}, {"SDSZORZO", 'N', 9, 5}, {"SIBAN", 'C', 4, 0}, {"SSWIFT", 'C', 10, 0}};
  for (size_t i = 0; i < 4; ++i) {
    if (list.size() >= 5 + i) continue;
    if (displaced && rt::upper(displaced->name) == later[i].name) {
      list.push_back(*displaced);  // the field itself, values and all
      displaced.reset();
    } else {
      detail::appendMissing(list, later[i]);
    }
  }
  if (displaced && !detail::has(list, displaced->name)) list.push_back(*displaced);
  DBCONV(sbank, toArray(list));
}

void FOKSZJAV() {
  AreaBack back;
  Value foksz;
  Structure list;
  if (!detail::ownStructure("foksz", foksz, list)) return;
  if (detail::appendMissing(list, {"KATEGORIA", 'N', 2, 0})) DBCONV(foksz, toArray(list));
  DB_IO(foksz, DBIO_CLOSE);
}

VAB_REGISTER(finance_bank_structures) {
  rt::registerFunction("KSZBSTRU", [](rt::Args a) { return toArray(KSZBSTRU(detail::notEmpty(a[1]))); }, 0, 1, true);
  rt::registerFunction("BSZBSTRU", [](rt::Args a) { return toArray(BSZBSTRU(detail::notEmpty(a[1]))); }, 0, 1, true);
  rt::registerFunction("BANKBSTRU", [](rt::Args a) { return toArray(BANKBSTRU(detail::notEmpty(a[1]))); }, 0, 1, true);
  rt::registerFunction("BANKBSTRU1", [](rt::Args) { return toArray(BANKBSTRU1()); }, 0, 0, true);
  rt::registerFunction("SBANKJAV", [](rt::Args) { SBANKJAV(); return Value(); }, 0, 0);
  rt::registerFunction("FOKSZJAV", [](rt::Args) { FOKSZJAV(); return Value(); }, 0, 0);
}

}  // namespace vab::finance
