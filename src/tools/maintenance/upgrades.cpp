#include "tools/maintenance/upgrades.h"

#include <algorithm>
#include <cstdio>

#include "db/access/access.h"
#include "db/access/run_tables.h"
#include "db/engine/engine.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::tools {

using rt::Args;
using rt::Value;
using table::FieldDef;

namespace {

void say(const std::string& text) { util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(text)}); }

int fieldNo(const std::vector<FieldDef>& f, const char* name) {
  for (size_t i = 0; i < f.size(); ++i)
    if (rt::upper(f[i].name) == name) return static_cast<int>(i) + 1;
  return 0;
}

// One table of an upgrade: its new structure, whether it changed, and the fields kept wider than
// asked because a stored value needs the width.
struct Upgrade {
  const char* var;
  Value desc;
  std::vector<FieldDef> fields;
  bool changed = false;
  std::vector<std::string> kept;

  // Field n at least `width` wide.
  void atLeast(int n, int width) {
    if (n < 1 || n > static_cast<int>(fields.size()) || fields[static_cast<size_t>(n - 1)].len >= width) return;
    fields[static_cast<size_t>(n - 1)].len = width;
    changed = true;
  }
  // The field appended unless the table has one of that name.
  void append(const FieldDef& f) {
    if (fieldNo(fields, f.name.c_str())) return;
    fields.push_back(f);
    changed = true;
  }
};

// The table's structure read with the table open in this window (it stays open); false when it
// cannot be selected.
bool readStructure(Upgrade& u) {
  u.desc = util::varValue(u.var);
  if (!TableDesc::isDescriptor(u.desc) || !DBSELECT(u.desc, Value(false), Value(1))) return false;
  const table::WorkArea* a = table::workAreas().currentArea();
  if (!a) return false;
  u.fields = a->structure();
  return true;
}

// The longest stored text of field n (in characters, trailing blanks aside).
int longestValue(int n) {
  table::WorkArea* a = table::workAreas().currentArea();
  int longest = 0;
  if (!a) return 0;
  for (uint32_t r = 1; r <= a->lastRec(); ++r) {
    a->goTo(r);
    longest = std::max(longest, static_cast<int>(rt::utf8Length(rt::rtrim(a->fieldGet(n).stringOr("")))));
  }
  return longest;
}

// A job of the menu asks before it rewrites a table.
bool confirmed(const std::string& what) {
  const std::string a =
      rt::upper(util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(what + "|Indítható ?"), Value(), Value("IN")}).stringOr(""));
  return a == "I";
}

bool firm(const char* code) { return FELHNEV().starts_with(code); }

// Converts the changed tables, each taken first; the tables left are named.
bool convertAll(std::vector<Upgrade>& ups, const char* what) {
  RunTables held;
  for (Upgrade& u : ups)
    if (u.changed && !held.takeTable(u.desc)) return false;
  std::string left;
  for (Upgrade& u : ups) {
    if (!u.changed) continue;
    bool ok = false;
    try {
      ok = DBCONV(u.desc, table::structureToArray(u.fields));
    } catch (const rt::RuntimeError&) {
      ok = false;
    }
    if (!ok) left += "|" + TableDesc(u.desc).file();
  }
  std::string kept;
  for (const Upgrade& u : ups)
    for (const std::string& f : u.kept) kept += "|" + TableDesc(u.desc).file() + " " + f;
  if (!kept.empty()) say(std::string(what) + ": a hosszabb tárolt értékek miatt a mező szélessége megmaradt:" + kept);
  if (!left.empty()) {
    say(std::string(what) + ": a konverzió nem készült el:" + left);
    return false;
  }
  return true;
}

}  // namespace

bool UFCONV() {
  const double arLen = util::varValue("Sz_ArLen").numberOr(0);
  const int price = static_cast<int>(arLen) - 1, stock = static_cast<int>(arLen);
  std::vector<Upgrade> ups = {{"agtor"}, {"tphely"}, {"szlatet"}, {"raktar"}, {"bsztet"}, {"szlafej"}};
  for (Upgrade& u : ups) {
    if (!readStructure(u)) continue;
    const std::string var = u.var;
    if (var == "agtor") {
      if (const int p = fieldNo(u.fields, "AITJ"); p > 0 && u.fields[static_cast<size_t>(p - 1)].len != 10) {
        // Narrower only as far as the stored values allow.
        const int want = std::max(10, longestValue(p));
        if (want != u.fields[static_cast<size_t>(p - 1)].len) {
          u.fields[static_cast<size_t>(p - 1)].len = want;
          u.changed = true;
        }
        if (want != 10) u.kept.emplace_back("AITJ");
      }
      u.atLeast(13, price);
      u.atLeast(9, price);
      u.atLeast(12, price);
      u.append({"AVAMTARIFA", 'C', 10, 0});
      if (firm("NEPO") && u.fields.size() < 25) {
        for (const char* f : {"AHASZON1", "AHASZON2", "AHASZON3", "AHASZON4"}) u.append({f, 'N', 5, 1});
        u.append({"AKEREKIT", 'N', 2, 0});
      }
    } else if (var == "tphely") {
      u.atLeast(8, 26);
    } else if (var == "szlatet") {
      u.atLeast(8, price);
    } else if (var == "raktar") {
      for (int n : {4, 7, 9}) u.atLeast(n, stock);
    } else if (var == "bsztet") {
      for (int n : {5, 6}) u.atLeast(n, price);
    } else if (var == "szlafej") {
      if (firm("DAVELUK") && u.fields.size() < 27) u.append({"SZPTARGEP", 'C', 1, 0});
    }
    DB_IO(u.desc, DBIO_CLOSE);
  }
  return convertAll(ups, "Verzióváltás");
}

std::string KATOCIKK(const Value& next) {
  table::WorkArea* a = table::workAreas().currentArea();
  const uint32_t n = !a ? 0 : rt::isEmpty(next) ? a->recNo() : a->lastRec() + 1;
  char buf[16];
  std::snprintf(buf, sizeof buf, "R%09u", n);
  return buf;
}

void AGRCONV() {
  Upgrade u{"agtor"};
  if (!readStructure(u)) return;
  if (fieldNo(u.fields, "ARCIKKSZ")) {
    DB_IO(u.desc, DBIO_CLOSE);
    say("Az árutörzsben már van ARCIKKSZ mező: nincs teendő.");
    return;
  }
  if (!confirmed("Az árutörzs ARCIKKSZ mezőt kap, minden áru R+sorszám cikkszámmal.")) {
    DB_IO(u.desc, DBIO_CLOSE);
    return;
  }
  u.fields.push_back({"ARCIKKSZ", 'C', 10, 0});
  const int last = static_cast<int>(u.fields.size());
  RunTables held;
  if (!held.takeTable(u.desc)) return;
  // Each article gets its number in the copy that adds the field: a stopped run leaves the
  // table as it was, and the next one numbers it whole.
  const ConvertFill number = [last](ConvertRecord& r, std::string& field) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "R%09u", r.recNo());
    field = "ARCIKKSZ";
    return r.setRaw(last, buf);
  };
  try {
    if (DBCONV(u.desc, table::structureToArray(u.fields), false, number)) say("Az árutörzs konverziója elkészült.");
    else say("Az árutörzs konverziója nem készült el.");
  } catch (const rt::RuntimeError& e) {
    say("Az árutörzs konverziója nem készült el: " + e.info().description);
  }
}

void SRENDELL() {
  std::vector<Upgrade> ups = {{"srendfej"}};
  if (VANDBFILE("SRENDFJA")) ups.push_back({"srendfja"});
  bool any = false;
  for (Upgrade& u : ups) {
    if (!readStructure(u)) continue;
    // The field count alone would add the field twice to a table that has it and less.
    if (u.fields.size() < 13) u.append({"SDEVIZA", 'C', 3, 0});
    any = any || u.changed;
  }
  if (!any) {
    say("A szállítói rendelések devizamezője rendben van: nincs teendő.");
    return;
  }
  if (!confirmed("A szállítói rendelések fejléce devizamezőt kap.")) return;
  if (convertAll(ups, "Szállítói rendelések")) say("A szállítói rendelések konverziója elkészült.");
}

VAB_REGISTER(tools_upgrades) {
  rt::registerFunction("UFCONV", [](Args) {
    // Something left: the stored version stays, so the next start tries again.
    if (!UFCONV()) rt::publics::set("lVerzValt", Value(false));
    return Value();
  }, 0, 0);
  rt::registerEntryPoint("AGRCONV", [](Args) {
    AGRCONV();
    return Value();
  }, 0, 0);
  rt::registerEntryPoint("SRENDELL", [](Args) {
    SRENDELL();
    return Value();
  }, 0, 0);
  rt::registerFunction("KATOCIKK", [](Args a) { return Value(KATOCIKK(a[1])); }, 0, 1);
}

}  // namespace vab::tools
