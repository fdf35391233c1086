#include "sales/order_intake/order_deletion.h"

#include <unistd.h>

#include <filesystem>
#include <functional>

#include "db/access/access.h"
#include "db/access/run_tables.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/helpers/variants.h"
#include "ui/dialog_words.h"
#include "util/byname.h"

namespace vab::sales::order_intake {

using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

table::WorkArea* current() { return table::workAreas().currentArea(); }

Value desc(const char* name) {
  const Value d = rt::publics::get(name);
  return TableDesc::isDescriptor(d) ? d : Value();
}

using vab::say;

bool hungarian() { return util::varValue("lHun").logicalOr(true); }

// Ordered and delivered quantities told exactly: what was delivered in full or beyond it
// leaves nothing open.
bool fullyDelivered(table::WorkArea& item, int deliveredField) {
  return rt::money::compare(item.fieldGet(deliveredField).numberOr(0), item.fieldGet(4).numberOr(0)) >= 0;
}

std::string upperFirst(const std::string& kind) {
  const std::string t(rt::alltrim(kind));
  return rt::upper(rt::left(t, 1)) + std::string(rt::substr(t, 2));
}

bool taken(const std::string& dir, const std::string& base) {
  for (const char* ext : {".DBF", ".DBT", ".FPT", ".CDX"})
    if (rt::findInDir(dir, base + ext)) return true;
  return false;
}

// Every record of the table that is not marked deleted, in the table's own layout, written
// under a name of its own first and put under the copy's name only when whole: a run stopped
// midway leaves no copy that looks complete, and an existing file is never written over (a
// link refuses a name that is there).
bool copyWhole(const Value& table, const std::string& dir, const std::string& base) {
  if (!DBSELECT(table, Value(true), Value(1))) return false;
  table::WorkArea* wa = current();
  if (!wa) return false;
  std::string work;
  try {
    work = rt::createUniqueFile(dir, "~" + base.substr(0, 2), ".DBF");
    table::CopySpec spec;
    spec.path = work;
    spec.forCond = rt::CodeBlock::fromFunction([wa](Args) { return Value(!wa->deleted()); }, "{||!Deleted()}");
    table::copyTo(*wa, spec);
  } catch (const std::exception&) {
    if (!work.empty()) std::filesystem::remove(work);
    return false;
  }
  wa->goTop();
  const std::string stem = work.substr(0, work.size() - 4);
  bool ok = true;
  for (const char* ext : {".DBT", ".FPT", ".dbt", ".fpt", ".DBF"}) {
    const std::string from = stem + ext;
    if (!std::filesystem::exists(from)) continue;
    const std::string upper = rt::upper(ext);
    if (ok && ::link(from.c_str(), (std::filesystem::path(dir) / (base + upper)).c_str()) != 0) ok = false;
    std::filesystem::remove(from);
  }
  return ok;
}

// The safety copies of both tables; false (with a message) when either could not be made whole.
bool safetyCopies(const Value& items, const Value& headers) {
  const std::string dir = rt::taskDataDir();
  const std::string suffix = safetyCopySuffix(dir, rt::clock::today());
  if (suffix.empty()) {
    say("A biztonsági másolat nem készíthető el, a törlés nem indult el !");
    return false;
  }
  for (const auto& [table, base] : {std::pair{items, "RT" + suffix}, std::pair{headers, "RF" + suffix}}) {
    rt::callFunction("MUKJELZ", {Value("Biztonsági másolat készítés")});
    const bool ok = copyWhole(table, dir, base);
    rt::callFunction("ABLAKZAR");
    if (!ok) {
      say("A biztonsági másolat nem készült el (" + base + ".DBF), a törlés nem indult el !");
      return false;
    }
  }
  return true;
}

// One table of the run: committed, packed and closed.
void packAndClose(const Value& table) {
  if (!DBSELECT(table, Value(true), Value(1))) return;
  DB_IO(table, DBIO_COMMIT);
  if (table::WorkArea* wa = current()) wa->pack();
  DB_IO(table, DBIO_CLOSE);
}

// How a pass decides: the header's first mark, and whether an item goes.
struct Rules {
  std::function<bool(table::WorkArea& header)> headerMark;
  std::function<bool(table::WorkArea& item, bool headerMark)> itemGoes;
};

// The pass over the headers in order-number order with the items of each; the items go first,
// an item that stays keeps its header.
void deletionPass(const Value& headers, const Value& items, const std::string& kind, const Rules& rules) {
  if (!DBSELECT(items, Value(true), Value(1)) || !DBSELECT(headers, Value(true), Value(1))) return;
  table::WorkArea* h = current();
  h->goTop();
  rt::callFunction("MOZIZ", {Value("E"), Value(upperFirst(kind) + " törlése")});
  int done = 0;
  while (!h->eof()) {
    if (!h->deleted()) {
      bool mark = rules.headerMark(*h);
      const Value number = h->fieldGet(2);
      DBSELECT(items, Value(true), Value(1));
      table::WorkArea* t = current();
      for (bool found = t->seek(number); found && !t->eof() && t->fieldGet(1).numberOr(-1) == number.numberOr(-2); t->skip(1)) {
        if (t->deleted()) continue;
        if (rules.itemGoes(*t, mark)) t->deleteRecord();
        else mark = false;
      }
      DBSELECT(headers, Value(true), Value(1));
      if (mark) h->deleteRecord();
    }
    h->skip(1);
    rt::callFunction("MOZIZ", {Value(++done)});
  }
}

// Both tables taken before anything is copied or marked: another station still holding one
// ends the run with nothing changed.
bool takeBoth(RunTables& held, const Value& items, const Value& headers) {
  if (items.isNil() || headers.isNil() || !held.takeTable(items) || !held.takeTable(headers)) {
    held.release();
    rt::callFunction("MHIBA");
    return false;
  }
  return true;
}

}  // namespace

std::string safetyCopySuffix(const std::string& dir, const rt::Date& day) {
  const std::string base = std::string(rt::right(day.dtos(), 6));
  for (int n = 0; n <= 26; ++n) {
    const std::string s = n == 0 ? base : base + std::string(1, static_cast<char>('A' + n - 1));
    if (!taken(dir, "RT" + s) && !taken(dir, "RF" + s)) return s;
  }
  return "";
}

void VRENDTORL(bool offer, const std::string& kind) {
  const Value headers = desc(offer ? "rendfeja" : "rendfej");
  const Value items = desc(offer ? "rendteta" : "rendtet");
  const rt::Date today = rt::clock::today();
  rt::Date endDate = rt::Date::fromYmd(today.year(), today.month(), 1) - 1;
  const bool copies = sales::variantOn("LVOZOVE");
  if (copies) {
    const Value d = rt::callFunction("DATBEKER", {Value(endDate), Value("Törlés végdátuma")});
    if (!d.isDate()) return;
    endDate = d.asDate();
  }
  RunTables held;
  if (!takeBoth(held, items, headers)) return;
  if (copies && !safetyCopies(items, headers)) return;
  Rules rules;
  rules.headerMark = [endDate](table::WorkArea& h) {
    const Value d = h.fieldGet(8);
    return !d.isDate() || d.asDate() <= endDate;
  };
  const bool byHeader = offer || copies;
  rules.itemGoes = [byHeader](table::WorkArea& t, bool mark) { return byHeader ? mark : fullyDelivered(t, 7); };
  deletionPass(headers, items, kind, rules);
  packAndClose(headers);
  packAndClose(items);
  rt::callFunction("MOZIZ", {Value("U")});
}

void MRENDTORL(bool offer, const std::string& kind) {
  const Value headers = desc(offer ? "srendfja" : "srendfej");
  const Value items = desc(offer ? "srendtta" : "srendtet");
  RunTables held;
  if (!takeBoth(held, items, headers)) return;
  const rt::Date limit = rt::clock::today() - 365;
  Rules rules;
  rules.headerMark = [offer, limit](table::WorkArea& h) {
    if (!offer) return true;
    const Value d = h.fieldGet(7);
    return !d.isDate() || d.asDate() < limit;
  };
  rules.itemGoes = [offer](table::WorkArea& t, bool mark) { return offer ? mark : fullyDelivered(t, 6); };
  deletionPass(headers, items, kind, rules);
  packAndClose(headers);
  packAndClose(items);
  rt::callFunction("MOZIZ", {Value("U")});
}

void RENDTORL(const Value& supplier, const Value& offer) {
  const std::string kind = rt::isEmpty(offer) ? " megrendelések " : " ajánlatok ";
  const std::string first = rt::callFunction("RMESSAGEBOX", {Value(), Value(), Value("A program másik példányban nem lehet aktív a feldolgozás során !|Folytatható ?"),
                                             Value(), Value("IN")}).stringOr("");
  if (first != "I") return;
  const bool lAj = !rt::isEmpty(offer);
  const bool customer = rt::isEmpty(supplier);
  const bool hun = hungarian();
  const std::string title = hun ? std::string(customer ? "Vevői" : "Szállítói") + kind + "törlése"
                                : std::string(customer ? "Kunden" : "Lieferanten") + " Bestellung löschen";
  const std::string answer = rt::callFunction("RMESSAGEBOX", {Value(), Value(title), Value(hun ? "Folytatható ?" : "Fortsetzen Sie ?"),
                                              hun ? Value() : Value("Ja/Nein"), Value(hun ? "IN" : "JN")}).stringOr("");
  if (answer != "I" && answer != "J" && answer != "Y") return;
  if (customer) VRENDTORL(lAj, kind);
  else MRENDTORL(lAj, kind);
}

VAB_REGISTER(order_intake_order_deletion) {
  rt::registerEntryPoint("RENDTORL", [](Args a) {
    RENDTORL(a[1], a[2]);
    return Value();
  }, 0, 2);
  rt::registerFunction("VRENDTORL", [](Args a) {
    VRENDTORL(a[1].logicalOr(false), a[2].stringOr(" megrendelések "));
    return Value();
  }, 0, 2);
  rt::registerFunction("MRENDTORL", [](Args a) {
    MRENDTORL(a[1].logicalOr(false), a[2].stringOr(" megrendelések "));
    return Value();
  }, 0, 2);
}

}  // namespace vab::sales::order_intake
