// The finance fields of the invoice tables: currency, posting, printed copies and VAT dates of
// the sales and supplier invoice headers, and the ledger and reverse-charge fields of the
// supplier invoice items. Each works on the table of its own descriptor and converts only that.
#include <string>

#include "db/access/access.h"
#include "db/engine/engine.h"
#include "finance/tables/structure_util.h"
#include "finance/tables/structures.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/byname.h"

namespace vab::finance {

using rt::Value;
namespace pub = rt::publics;

namespace {

// The structure of the descriptor's table: the current work area when it is that table, else
// the table selected through the descriptor. False without descriptor or table.
bool tableOf(const char* descName, Value& desc, Structure& s) {
  Value d;
  if (!pub::tryGet(descName, d) || !TableDesc::isDescriptor(d)) return false;
  table::WorkArea* cur = table::workAreas().currentArea();
  if (cur && rt::upper(cur->alias()) == rt::upper(TableDesc(d).alias())) {
    desc = d;
    s = cur->structure();
    return true;
  }
  return detail::ownStructure(descName, desc, s);
}

void selectAgain(const Value& d) { DBSELECT(d, Value(false), Value(1)); }

// Appends `f` as the last field and converts the table when it lacks the field.
void addField(const char* descName, const table::FieldDef& f) {
  Value d;
  Structure s;
  if (!tableOf(descName, d, s) || detail::has(s, f.name)) return;
  s.push_back(f);
  DBCONV(d, toArray(s));
  selectAgain(d);
}

bool yes(const Value& answer) {
  const std::string a = answer.stringOr("");
  return !a.empty() && std::string("IJYD").find(static_cast<char>(std::toupper(static_cast<unsigned char>(a[0])))) != std::string::npos;
}

}  // namespace

Structure KSZFEJSTRU(bool posting) {
  Value d;
  Structure s;
  if (!tableOf("szlafej", d, s)) return {};
  bool changed = false;
  if (pub::get("DEVIZAS").logicalOr(false)) {
    std::vector<table::FieldDef> displaced;
    if (s.size() == 19 && rt::upper(s[18].name) != "DEVNEM") {
      displaced.push_back(s[18]);
      s[18] = {"DEVNEM", 'C', 3, 0};
      changed = true;
    }
    if (s.size() < 19) { s.push_back({"DEVNEM", 'C', 3, 0}); changed = true; }
    if (s.size() < 20) { s.push_back({"DEVSZORZ", 'N', 9, 5}); changed = true; }
    if (s.size() < 21) { s.push_back({"DEVOSSZEG", 'N', 12, 2}); changed = true; }
    for (const auto& f : displaced) s.push_back(f);
  }
  if (posting && !detail::has(s, "SZFELJEL")) {
    detail::appendMissing(s, {"SZFELAZON", 'N', 8, 0});
    s.push_back({"SZFELJEL", 'C', 1, 0});
    changed = true;
  }
  if (changed) DBCONV(d, toArray(s));
  return s;
}

Structure BSZFSTRU(bool posting) {
  Value d;
  Structure s;
  if (!tableOf("bszlafej", d, s)) return {};
  std::vector<table::FieldDef> aside;
  const table::FieldDef devnem{"BDEVNEM", 'C', 3, 0};
  if (s.size() < 20) s.push_back(devnem);
  else if (rt::upper(s[19].name) != "BDEVNEM") {
    aside.push_back(s[19]);
    s[19] = devnem;
  }
  if (s.size() < 21) s.push_back({"BDEVSZORZ", 'N', 9, 5});
  if (s.size() < 22) s.push_back({"BDEVOSSZEG", 'N', 12, 2});
  for (const auto& f : aside) s.push_back(f);
  if (posting && !detail::has(s, "BSZFELJEL")) {
    detail::appendMissing(s, {"BSZFELAZON", 'N', 8, 0});
    s.push_back({"BSZFELJEL", 'C', 1, 0});
  }
  return s;
}

Structure BSZTETSTRU(bool reverseCharge) {
  Value d;
  Structure s;
  if (!tableOf("bszlatet", d, s)) return {};
  bool changed = false;
  if (s.size() < 7) { s.push_back({"BMFOKSZAM", 'C', 9, 0}); changed = true; }
  if (s.size() < 8) { s.push_back({"BARUCSOP", 'C', 3, 0}); changed = true; }
  if (reverseCharge) {
    // Only what is missing: a second run adds nothing.
    changed = detail::appendMissing(s, {"BVTARIFA", 'C', 10, 0}) || changed;
    changed = detail::appendMissing(s, {"BFATOMEG", 'N', 6, 0}) || changed;
  }
  if (changed) DBCONV(d, toArray(s));
  return s;
}

Structure UJSZLASTRU() {
  Value d;
  Structure s;
  if (!tableOf("szlafej", d, s)) s = detail::currentStructure();
  detail::appendMissing(s, {"SZLAPLD", 'N', 1, 0});
  return s;
}

void KSZFEJAFA() { addField("szlafej", {"KAFAKDATUM", 'D', 8, 0}); }
void BSZFEJAFA() { addField("bszlafej", {"BAFAKDATUM", 'D', 8, 0}); }

void BSZFEJAFADEL() {
  Value d;
  Structure s;
  if (!tableOf("bszlafej", d, s)) return;
  const int i = detail::indexOf(s, "BSZAFADAT");
  if (i < 0) return;
  // The dates go with the field: the user is asked first, told how many records hold one.
  table::WorkArea* a = table::workAreas().currentArea();
  const int pos = i + 1;
  long held = 0;
  if (a) {
    const uint32_t keep = a->recNo();
    for (uint32_t r = 1, n = a->lastRec(); r <= n; ++r) {
      a->goTo(r);
      if (!rt::isEmpty(a->fieldGet(pos))) ++held;
    }
    a->goTo(keep);
  }
  if (held > 0) {
    const std::string text = "A szállítói számlák BSZAFADAT mezője " + std::to_string(held) +
                             " rekordban tartalmaz dátumot.|A mező törlésével ezek elvesznek. Törölhető a mező ?";
    if (!yes(util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(text), Value(), Value("IN")}))) return;
    // The values are cleared under the table held alone, then the field leaves the table.
    DB_IO(d, DBIO_CLOSE);
    if (!DB_IO(d, DBIO_OPEN_EXCLUSIVE)) return;
    table::WorkArea* x = table::workAreas().currentArea();
    if (!x || rt::upper(x->alias()) != rt::upper(TableDesc(d).alias())) return;
    for (uint32_t r = 1, n = x->lastRec(); r <= n; ++r) {
      x->goTo(r);
      x->fieldPut(pos, Value(rt::Date()));
    }
    x->commit();
    DB_IO(d, DBIO_CLOSE);
  }
  s.erase(s.begin() + i);
  DBCONV(d, toArray(s));
  selectAgain(d);
}

VAB_REGISTER(finance_invoice_fields) {
  rt::registerFunction("KSZFEJSTRU", [](rt::Args a) { return toArray(KSZFEJSTRU(detail::notEmpty(a[1]))); }, 0, 1);
  rt::registerFunction("BSZFSTRU", [](rt::Args a) { return toArray(BSZFSTRU(detail::notEmpty(a[1]))); }, 0, 1);
  rt::registerFunction("BSZTETSTRU", [](rt::Args a) { return toArray(BSZTETSTRU(detail::notEmpty(a[1]))); }, 0, 1);
  rt::registerFunction("UJSZLASTRU", [](rt::Args) { return toArray(UJSZLASTRU()); }, 0, 0);
  rt::registerFunction("KSZFEJAFA", [](rt::Args) { KSZFEJAFA(); return Value(); }, 0, 0);
  rt::registerFunction("BSZFEJAFA", [](rt::Args) { BSZFEJAFA(); return Value(); }, 0, 0);
  rt::registerFunction("BSZFEJAFADEL", [](rt::Args) { BSZFEJAFADEL(); return Value(); }, 0, 0);
}

}  // namespace vab::finance
