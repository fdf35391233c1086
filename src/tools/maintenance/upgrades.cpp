#include "tools/maintenance/upgrades.h"

#include <algorithm>
#include <cstdio>

#include "db/access/access.h"
#include "db/access/run_tables.h"
#include "db/engine/engine.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/dialog_words.h"
#include "util/byname.h"
#include "util/firm_name.h"
#include "util/value_text.h"

namespace vab::tools {

using rt::Args;
using rt::Value;
using table::FieldDef;

namespace {

using vab::say;

int fieldNo(const std::vector<FieldDef>& f, const char* name) {
  for (size_t i = 0; i < f.size(); ++i)
    if (rt::upper(f[i].name) == name) return static_cast<int>(i) + 1;
  return 0;
}

// One table of an upgrade: its new structure, whether it changed, and the fields kept wider than
// asked because a stored value needs the width.
struct Upgrade {
  Upgrade(const char* v) : var(v) {}  // NOLINT: built from the descriptor's name alone

  const char* var;
  Value desc;
  std::vector<FieldDef> fields;
  bool changed = false;
  bool keep = false;  // a field changes its type (DBCONV's fourth argument)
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

// The longest stored value of field n (in characters, blanks aside; a number by its digits).
int longestValue(int n) {
  table::WorkArea* a = table::workAreas().currentArea();
  int longest = 0;
  if (!a) return 0;
  for (uint32_t r = 1; r <= a->lastRec(); ++r) {
    a->goTo(r);
    const Value v = a->fieldGet(n);
    const std::string text = v.isNumeric() ? (v.asNumber() == 0 ? std::string() : rt::str(v.asNumber(), 20, 0)) : v.stringOr("");
    longest = std::max(longest, static_cast<int>(rt::utf8Length(rt::alltrim(text))));
  }
  return longest;
}

// Field n set to `width`, never narrower than a value stored in it (then kept and named).
void setWidth(Upgrade& u, int n, int width) {
  if (n < 1 || n > static_cast<int>(u.fields.size())) return;
  FieldDef& f = u.fields[static_cast<size_t>(n - 1)];
  if (f.len == width) return;
  const int want = width < f.len ? std::max(width, longestValue(n)) : width;
  if (want != width) u.kept.push_back(f.name);
  if (want != f.len) {
    f.len = want;
    u.changed = true;
  }
}

// A job of the menu asks before it rewrites a table.
bool confirmed(const std::string& what) {
  const std::string a =
      rt::upper(util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(what + "|Indítható ?"), Value(), Value("IN")}).stringOr(""));
  return a == "I";
}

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
      ok = DBCONV(u.desc, table::structureToArray(u.fields), u.keep);
    } catch (const rt::RuntimeError& e) {
      // A value the new structure cannot hold: the table stays as it was, the record named.
      left += "|" + e.info().description;
      continue;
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
      // Narrower only as far as the stored values allow.
      if (const int p = fieldNo(u.fields, "AITJ"); p > 0) setWidth(u, p, 10);
      u.atLeast(13, price);
      u.atLeast(9, price);
      u.atLeast(12, price);
      u.append({"AVAMTARIFA", 'C', 10, 0});
      if (firmBegins("NEPO") && u.fields.size() < 25) {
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
      if (firmBegins("DAVELUK") && u.fields.size() < 27) u.append({"SZPTARGEP", 'C', 1, 0});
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

void VAB_S_CONV() {
  if (!confirmed("A kereskedelmi táblák szerkezete kiegészül a hiányzó mezőkkel.")) return;
  const bool four = util::varValue("lEv2000").logicalOr(false);
  const int id = four ? 10 : 8, ref = four ? 14 : 12;
  const bool razun = util::logicalIfExists("LRAZUN", {}, false);
  const bool siputa = firmBegins("SIPUTA");
  std::vector<Upgrade> ups;
  // Each table stays open (and current) while its rules look at its values.
  auto take = [&](const char* var) -> Upgrade* {
    Upgrade u{var};
    if (!readStructure(u)) return nullptr;
    ups.push_back(u);
    return &ups.back();
  };
  ups.reserve(16);
  if (Upgrade* u = take("forg")) {
    if (u->fields.size() < 9) u->append({"FBIZSZAM", 'C', id, 0});
    if (u->fields.size() < 11) {
      u->append({"FBERAKTART", 'N', 2, 0});
      u->append({"FBEPART", 'N', 4, 0});
    }
    if (siputa && u->fields.size() < 13) {
      u->append({"FROGZDAT", 'D', 8, 0});
      u->append({"FROGZKOD", 'N', 3, 0});
    }
  }
  bool orderText = false;
  if (Upgrade* u = take("srendfej")) {
    orderText = u->fields.size() >= 2 && u->fields[1].type == 'C';
    if (u->fields.size() < 13) u->append({"SVIDAT", 'D', 8, 0});
  }
  if (Upgrade* u = take("szlafej"); u && u->fields.size() >= 22) {
    setWidth(*u, 22, id);
    if (orderText && u->fields[21].type != 'C') {
      u->fields[21].type = 'C';
      u->fields[21].dec = 0;
      u->changed = u->keep = true;
    }
    if (u->fields.size() < 24) u->append({"SZKPVEVO", 'C', 30, 0});
    if (u->fields.size() < 25) u->append({"SZFENG", 'N', 4, 1});
    if (siputa && u->fields.size() < 26) u->append({"SZUGYNOK", 'N', 2, 0});
    if (razun) {
      if (u->fields.size() < 26) u->append({"SZUGYNOK", 'N', 2, 0});
      if (u->fields.size() < 27) u->append({"SZPTARGEP", 'C', 1, 0});
      if (u->fields.size() < 28) u->append({"SZERZSZAM", 'C', 10, 0});
    }
    if (firmBegins("DAVELUK") && u->fields.size() < 27) u->append({"SZPTARGEP", 'C', 1, 0});
  }
  if (Upgrade* u = take("srendtet"); u && u->fields.size() == 7) u->append({"SVRENDSZ", 'C', ref, 0});
  if (!FILEPATH("BESZALL.DBF").empty())
    if (Upgrade* u = take("beszall"); u && u->fields.size() < 12 && u->fields.size() >= 10 && !fieldNo(u->fields, "BSZDESIGN")) {
      u->fields.insert(u->fields.begin() + 10, FieldDef{"BSZDESIGN", 'C', 10, 0});
      u->changed = true;
    }
  if (Upgrade* u = take("rendfej"); u && u->fields.size() < 19) {
    u->append({"RUGYNOK", 'N', 2, 0});
    u->append({"RJUTALEK", 'N', 2, 0});
    u->append({"RAJSZAM", 'N', id, 0});
  }
  if (siputa || razun)
    if (Upgrade* u = take("bszfej"); u && u->fields.size() < 13) {
      u->append({"BROGZDAT", 'D', 8, 0});
      u->append({"BROGZKOD", 'N', 3, 0});
      if (razun) {
        u->append({"BRENDSZAM", 'C', 10, 0});
        u->append({"BSZERZSZAM", 'C', 10, 0});
      }
    }
  if (razun && !FILEPATH("SZERZOD.DBF").empty())
    if (Upgrade* u = take("szerzod"); u && u->fields.size() < 11) {
      u->append({"SZOSTIGSZ", 'C', 12, 0});
      u->append({"SZADOAZON", 'C', 11, 0});
    }
  if (Upgrade* u = take("agtor")) {
    if (razun && u->fields.size() < 22) u->append({"AELADEGYS", 'N', 5, 0});
    u->append({"AVAMTARIFA", 'C', 10, 0});
    u->append({"ABTO", 'C', 10, 0});
  }
  const bool plants = util::logicalIfExists("NOVENYVED", {}, false);
  if (razun || plants)
    if (Upgrade* u = take("partner")) {
      if (razun && u->fields.size() < 23) u->append({"PHKERET", 'N', 10, 0});
      if (plants) {
        u->append({"PADOJEL", 'C', 10, 0});
        u->append({"POSTERM", 'C', 10, 0});
      }
    }
  if (razun)
    if (Upgrade* u = take("szlatet"); u && u->fields.size() < 13 && !fieldNo(u->fields, "TNETTO")) {
      // The line remark moves to the end as a memo, its text with it.
      if (u->fields.size() >= 10 && rt::upper(u->fields[9].name) == "TMEGJ") u->fields[9] = {"TAFAKOD", 'C', 2, 0};
      u->append({"TNETTO", 'N', 12, 2});
      u->append({"TAFA", 'N', 9, 0});
      u->fields.push_back({"TMEGJ", 'M', 10, 0});
      u->changed = true;
    }
  for (const Upgrade& u : ups) DB_IO(u.desc, DBIO_CLOSE);
  if (convertAll(ups, "Kereskedelmi táblák")) say("A kereskedelmi táblák szerkezete rendben van.");
}

void SZLAJAV() {
  if (!confirmed("A számla- és szállítólevél-fejlécek rendelésszáma újra numerikus lesz.")) return;
  std::vector<Upgrade> ups;
  for (const char* var : {"szlafej", "szallfej"}) {
    Upgrade u{var};
    if (!readStructure(u)) continue;
    DB_IO(u.desc, DBIO_CLOSE);
    if (u.fields.size() >= 22 && u.fields[21].type == 'C') {
      u.fields[21].type = 'N';
      u.changed = u.keep = true;
    }
    ups.push_back(u);
  }
  if (convertAll(ups, "Rendelésszám")) say("A fejlécek rendelésszáma numerikus.");
  table::workAreas().closeAll();
}

VAB_REGISTER(tools_upgrades) {
  rt::registerEntryPoint("VAB_S_CONV", [](Args) {
    VAB_S_CONV();
    return Value();
  }, 0, 0);
  rt::registerEntryPoint("SZLAJAV", [](Args) {
    SZLAJAV();
    return Value();
  }, 0, 0);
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
