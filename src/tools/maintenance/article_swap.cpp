// AKODJAV: old article numbers replaced by their new ones (the swap table AGCSERE) in every
// document, stock, movement, order, supply and bill-of-materials table; stock rows that would
// be doubled merged into one; the old articles' names marked with "_". Chains resolve to their
// end (A to B and B to C: both to C), a cycle refuses. Every table is taken first and each is
// rewritten whole in one copy, so a stopped run leaves each table as it was or done, and the
// next run finishes it.
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/access/run_tables.h"
#include "db/engine/engine.h"
#include "platform/rt/error.h"
#include "platform/rt/codepage.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "util/byname.h"

namespace vab::tools {

using rt::Args;
using rt::Value;

namespace {

void say(const std::string& text) { util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(text)}); }

std::string trimmed(const std::string& s) { return std::string(rt::alltrim(s)); }

// A stored field's text (code page 852) as the program reads it, and back.
std::string fromStored(const std::string& raw) { return rt::cp852ToUtf8(raw); }
std::string toStored(const std::string& text) {
  std::string out;
  rt::utf8ToCp852(text, out);
  return out;
}

struct Pass {
  const char* var;
  std::vector<int> fields;
  const char* title;
  bool needsVariable;  // run only when the descriptor variable exists
};

const Pass kPasses[] = {
    {"szlatet", {3}, "Értékesítési számlák", false}, {"szalltet", {3}, "Szállító", true},
    {"bsztet", {3}, "Szállítói számlák", false},     {"raktar", {2}, "Készletek", false},
    {"forg", {6}, "Egyéb áruforgalom", false},       {"rendtet", {3}, "Rendelés", false},
    {"rendteta", {3}, "Ajánlat", false},             {"srendtet", {3}, "Saját rendelés", false},
    {"srendtta", {3}, "Saját ajánlatkérés", false},  {"beszall", {3}, "Beszállítás adminisztráció", true},
    {"beepul", {1, 2}, "Beépülési jegyzék", true},
};

Value descriptorOf(const char* var) {
  const Value d = util::varValue(var);
  return TableDesc::isDescriptor(d) && VANDBFILE(TableDesc(d).file()) ? d : Value();
}

// The number's text in a numeric field of that width; empty when it does not fit.
std::string numberText(double v, const table::FieldDef& f) {
  char buf[64];
  const int n = std::snprintf(buf, sizeof buf, "%*.*f", f.len, f.dec, v);
  return n < 0 || n > f.len ? std::string() : std::string(buf, static_cast<size_t>(n));
}

std::string logLine(const std::string& file, int count) {
  char n[16];
  std::snprintf(n, sizeof n, "%10d", count);
  return rt::padr(file, 10) + " állományban" + n + " db csere történt\r\n";
}

}  // namespace

void AKODJAV() {
  // The swap list, in the swap table's order; the first pair of an old number wins.
  rt::PrivateScope scope;
  TableHead head;
  head.file = "AGCSERE";
  head.title = "Cikkszámok";
  const Value swaps = scope.declare("AGCSERE", makeDescriptor(head));
  std::map<std::string, std::string> next;
  if (VANDBFILE("AGCSERE") && DBSELECT(swaps, Value(false), Value(0))) {
    table::WorkArea* a = table::workAreas().currentArea();
    for (uint32_t r = 1; a && r <= a->lastRec(); ++r) {
      a->goTo(r);
      if (a->deleted()) continue;
      const std::string from = trimmed(a->fieldGet(1).stringOr("")), to = trimmed(a->fieldGet(2).stringOr(""));
      if (from.empty() || to.empty() || from == to || next.count(from)) continue;
      next.emplace(from, to);
    }
    DB_IO(swaps, DBIO_CLOSE);
  }
  if (next.empty()) {
    say("Nincs cserélendő cikkszám (AGCSERE).");
    return;
  }
  // Chains to their end; a cycle would swap for ever.
  std::map<std::string, std::string> finalOf;
  for (const auto& [from, to] : next) {
    std::string at = to, chain = from + " -> " + to;
    std::set<std::string> seen{from};
    while (next.count(at)) {
      if (!seen.insert(at).second) {
        say("A cikkszámcserék körbe érnek, a csere nem indítható:|" + chain);
        return;
      }
      at = next.at(at);
      chain += " -> " + at;
    }
    finalOf[from] = at;
  }
  if (rt::upper(util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(std::to_string(finalOf.size()) +
                                                                        " cikkszám cseréje következik minden bizonylatban és a készletben.|Indítható ?"),
                                                   Value(), Value("IN")})
                     .stringOr("")) != "I")
    return;

  RunTables held;
  std::vector<std::pair<const Pass*, Value>> passes;
  for (const Pass& p : kPasses) {
    if (p.needsVariable && !rt::varExists(p.var)) continue;
    const Value d = descriptorOf(p.var);
    if (d.isNil()) continue;
    if (!held.takeTable(d)) return;
    passes.emplace_back(&p, d);
  }
  const Value agtor = descriptorOf("agtor");
  if (!agtor.isNil() && !held.takeTable(agtor)) return;

  auto lookUp = [&](const std::string& text) -> const std::string* {
    const auto it = finalOf.find(trimmed(text));
    return it == finalOf.end() ? nullptr : &it->second;
  };
  std::string log, left;
  for (const auto& [pass, desc] : passes) {
    const bool stock = rt::upper(TableDesc(desc).file()).starts_with("RAKTAR");
    // The stock rows that the swap would double: per warehouse and new article one row stays (the
    // first that changes its number), holding the quantities and values of all of them.
    std::map<uint32_t, std::vector<double>> sums;
    std::set<uint32_t> merged;
    if (stock && DBSELECT(desc, Value(false), Value(0))) {
      table::WorkArea* a = table::workAreas().currentArea();
      std::map<std::pair<std::string, std::string>, std::vector<uint32_t>> groups;
      std::set<uint32_t> changing;
      for (uint32_t r = 1; a && r <= a->lastRec(); ++r) {
        a->goTo(r);
        if (a->deleted()) continue;
        const std::string article = trimmed(a->fieldGet(2).stringOr(""));
        const std::string* to = lookUp(article);
        if (to) changing.insert(r);
        groups[std::make_pair(rt::str(a->fieldGet(1).numberOr(0)), to ? *to : article)].push_back(r);
      }
      for (const auto& [key, rows] : groups) {
        if (rows.size() < 2) continue;
        uint32_t keeper = 0;
        for (uint32_t r : rows)
          if (changing.count(r)) {
            keeper = r;
            break;
          }
        if (!keeper) continue;
        std::vector<double> total(6, 0);
        for (uint32_t r : rows) {
          a->goTo(r);
          int i = 0;
          for (int f : {3, 6, 8, 4, 7, 9}) {
            double& acc = total[static_cast<size_t>(i++)];
            acc = rt::money::add(acc, a->fieldGet(f).numberOr(0));
          }
          if (r != keeper) merged.insert(r);
        }
        sums[keeper] = total;
      }
      DB_IO(desc, DBIO_CLOSE);
    }
    std::set<uint32_t> replaced;
    const ConvertFill fill = [&](ConvertRecord& r, std::string& field) {
      if (r.deleted()) return true;
      if (merged.count(r.recNo())) {
        r.setDeleted(true);
        return true;
      }
      for (int f : pass->fields) {
        if (f > r.fieldCount()) continue;
        const std::string* to = lookUp(fromStored(r.raw(f)));
        if (!to) continue;
        if (!r.setRaw(f, toStored(*to))) {
          field = r.field(f).name;
          return false;
        }
        replaced.insert(r.recNo());
      }
      if (const auto it = sums.find(r.recNo()); it != sums.end()) {
        int i = 0;
        for (int f : {3, 6, 8, 4, 7, 9}) {
          const std::string text = numberText(it->second[static_cast<size_t>(i++)], r.field(f));
          if (text.empty() || !r.setRaw(f, text)) {
            field = r.field(f).name;
            return false;
          }
        }
      }
      return true;
    };
    try {
      if (!rewriteTable(desc, fill)) left += "|" + TableDesc(desc).file();
    } catch (const rt::RuntimeError& e) {
      left += "|" + e.info().description;
      continue;
    }
    if (!replaced.empty()) log += logLine(TableDesc(desc).file(), static_cast<int>(replaced.size()));
  }
  // The old articles' names get their mark; a name that fills its field stays whole, named.
  std::set<std::string> full;
  if (!agtor.isNil()) {
    const ConvertFill mark = [&](ConvertRecord& r, std::string&) {
      if (r.deleted() || !lookUp(fromStored(r.raw(1)))) return true;
      const std::string name(rt::rtrim(r.raw(2)));
      if (name.starts_with("_")) return true;
      if (static_cast<int>(name.size()) >= r.field(2).len) {
        full.insert(trimmed(fromStored(r.raw(1))));
        return true;
      }
      return r.setRaw(2, "_" + name);
    };
    try {
      if (!rewriteTable(agtor, mark)) left += "|" + TableDesc(agtor).file();
    } catch (const rt::RuntimeError& e) {
      left += "|" + e.info().description;
    }
  }
  std::string text = log.empty() ? std::string("Nem történt csere.") : log;
  if (!full.empty()) {
    text += "|A teljes hosszúságú nevű áruk jelöletlenek maradtak:";
    for (const std::string& a : full) text += " " + a;
  }
  if (!left.empty()) text += "|Nem készült el:" + left;
  say(text);
}

VAB_REGISTER(tools_article_swap) {
  rt::registerEntryPoint("AKODJAV", [](Args) {
    AKODJAV();
    return Value();
  }, 0, 0);
}

}  // namespace vab::tools
