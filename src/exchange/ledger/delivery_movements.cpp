#include "exchange/ledger/delivery_movements.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>

#include "db/access/access.h"
#include "db/access/journal_file.h"
#include "exchange/ledger/run_files.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/memfile.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "stock/movements/movement_unit.h"
#include "ui/dialog_words.h"
#include "ui/lookup/code_lookup.h"
#include "util/workarea_save.h"

namespace vab::ledger {

using rt::Value;

namespace {

namespace fs = std::filesystem;

constexpr const char* kJournal = "SZTFORG.JRN";
constexpr const char* kLock = "SZTFORG.LCK";
constexpr int kStatusField = 13;
constexpr double kProcessed = 8;

std::function<void(const std::string&, int)> gHook;
void hook(const std::string& step, int n) {
  if (gHook) gHook(step, n);
}

using vab::say;

// The progress window (MOZIZ): "E" opens it over a count, a number moves it, "U" closes it.
void progressOpen(const char* text, const Value& area, double count = -1) {
  rt::callFunction("MOZIZ", {Value("E"), Value(text), area, Value(), count < 0 ? Value() : Value::number(count)});
}
void progressStep(double n) { rt::callFunction("MOZIZ", {Value::number(n)}); }
void progressClose() { rt::callFunction("MOZIZ", {Value("U")}); }

std::string trimmed(const Value& v) { return std::string(rt::rtrim(v.stringOr(""))); }
double round2(double v) { return rt::roundHalfAway(v, 2); }

struct Note {
  Value number;
  uint32_t record = 0;
};

struct Article {
  std::string code;
  double total = 0;
  double price = 0;
};

// What a run has gathered and how far it got; kept in its journal until every note is marked.
struct Run {
  rt::Date end;
  double top = 0;  // the movement table's last record before the run's movements
  std::vector<Note> notes;
  std::vector<Article> articles;
  bool moved = false;  // the movements are written
};

std::string encode(const Run& r) {
  std::vector<Value> notes, arts;
  for (const Note& n : r.notes) notes.push_back(Value::array({n.number, Value::number(n.record)}));
  for (const Article& a : r.articles)
    arts.push_back(Value::array({Value(a.code), Value::number(a.total, 2), Value::number(a.price, 2)}));
  return rt::encodeMemFile({{"END", Value(r.end)},
                            {"TOP", Value::number(r.top)},
                            {"NOTES", Value::array(std::move(notes))},
                            {"ARTS", Value::array(std::move(arts))},
                            {"MOVED", Value(r.moved)}});
}

std::optional<Run> decode(const std::string& bytes) {
  Run r;
  bool haveEnd = false;
  try {
    for (const auto& [name, v] : rt::decodeMemFile(bytes)) {
      if (name == "END" && v.isDate()) r.end = v.asDate(), haveEnd = true;
      else if (name == "TOP") r.top = v.numberOr(0);
      else if (name == "MOVED") r.moved = v.logicalOr(false);
      else if (name == "NOTES" && v.isArray()) {
        for (const Value& n : v.asArray()->items) {
          if (!n.isArray() || n.asArray()->size() < 2) return std::nullopt;
          r.notes.push_back({n.asArray()->at(1), static_cast<uint32_t>(n.asArray()->at(2).numberOr(0))});
        }
      } else if (name == "ARTS" && v.isArray()) {
        for (const Value& a : v.asArray()->items) {
          if (!a.isArray() || a.asArray()->size() < 3 || !a.asArray()->at(1).isString()) return std::nullopt;
          r.articles.push_back({a.asArray()->at(1).asString(), a.asArray()->at(2).numberOr(0), a.asArray()->at(3).numberOr(0)});
        }
      }
    }
  } catch (const rt::RuntimeError&) {
    return std::nullopt;
  }
  if (!haveEnd) return std::nullopt;
  return r;
}

bool saveJournal(const Run& r) { return rt::writeFileAtomic(runFile(kJournal), encode(r)); }
void dropJournal() {
  std::error_code ec;
  fs::remove(runFile(kJournal), ec);
  rt::syncDir(journal::dataDir());
}

// The movement document of an article: issue 12 from warehouse 1 for a positive total, else
// receipt 13 into it; the quantity is the total's absolute value.
stock::MovementOp movementOf(const Run& r, const Article& a) {
  const bool issue = a.total > 0;
  std::vector<Value> v(8);
  v[1] = Value::number(issue ? 12 : 13);
  v[2] = issue ? Value::number(1) : Value();
  v[3] = issue ? Value() : Value::number(1);
  v[4] = Value(r.end);
  v[5] = Value(a.code);
  v[6] = Value::number(std::fabs(a.total), 2);
  v[7] = Value::number(a.price, 2);
  stock::MovementOp op;
  op.values = Value::array(std::move(v));
  return op;
}

// The articles whose movement an interrupted run has written already: records after the run's
// starting point that carry the run's date, article, kind and quantity, each taken once.
std::vector<bool> alreadyMoved(const Run& r) {
  std::vector<bool> had(r.articles.size(), false);
  Value save;
  if (!DBSET(rt::publics::get("forg"), save, Value(1))) return had;
  table::WorkArea& w = *table::workAreas().currentArea();
  const uint32_t last = w.lastRec();
  std::vector<bool> used(last + 1, false);
  for (size_t i = 0; i < r.articles.size(); ++i) {
    const Article& a = r.articles[i];
    const double kind = a.total > 0 ? 12 : 13;
    for (uint32_t rec = static_cast<uint32_t>(r.top) + 1; rec <= last && !had[i]; ++rec) {
      if (used[rec]) continue;
      w.goTo(rec);
      if (w.deleted()) continue;
      const Value d = w.fieldGet(5);
      if (!d.isDate() || d.asDate() != r.end || w.fieldGet(2).numberOr(0) != kind) continue;
      if (trimmed(w.fieldGet(6)) != a.code || round2(w.fieldGet(7).numberOr(0)) != round2(std::fabs(a.total))) continue;
      used[rec] = true;
      had[i] = true;
    }
  }
  DBREST(save);
  return had;
}

bool writeMovements(const Run& r, const std::vector<bool>& skip, bool progress) {
  stock::MovementUnit unit;
  unit.kind = "SZALLTOFORG";
  for (size_t i = 0; i < r.articles.size(); ++i)
    if (i >= skip.size() || !skip[i]) unit.ops.push_back(movementOf(r, r.articles[i]));
  if (progress)
    progressOpen("Egyéb árumozgás bizonylatok létrehozása", Value(), static_cast<double>(r.articles.size()));
  bool ok = true;
  if (!unit.ops.empty()) ok = stock::writeMovementUnit(unit) == stock::MovementOutcome::Written;
  if (progress) {
    for (size_t i = 0; ok && i < r.articles.size(); ++i) progressStep(static_cast<double>(i + 1));
    progressClose();
  }
  return ok;
}

// Sets status 8 on every gathered note, each under its record lock. False when a note could not
// be had (the journal stays, so the next run marks the rest).
bool markNotes(const Run& r, bool progress) {
  const Value desc = rt::publics::get("szallfej");
  Value save;
  if (!DBSET(desc, save, Value(1))) return false;
  table::WorkArea& w = *table::workAreas().currentArea();
  if (progress)
    progressOpen("Szállító készültség aktualizálása", Value(), static_cast<double>(r.notes.size()));
  bool ok = true;
  int n = 0;
  for (const Note& note : r.notes) {
    hook("mark", ++n);
    w.goTo(note.record);
    // The record stands where it was gathered unless the table was packed meanwhile.
    if (w.eof() || trimmed(w.fieldGet(1)) != trimmed(note.number)) {
      w.setOrder(1);
      if (!w.seek(note.number, false) || !w.found()) continue;
    }
    if (!DB_IO(desc, DBIO_RLOCK)) {
      ok = false;
      break;
    }
    w.fieldPut(kStatusField, Value::number(kProcessed));
    DB_IO(desc, DBIO_COMMIT);
    DB_IO(desc, DBIO_UNLOCK);
    if (progress) progressStep(n);
  }
  if (progress) progressClose();
  DBREST(save);
  return ok;
}

// Movements (those not written yet) and marks of a run whose journal is in place.
DeliveryRun complete(Run& r, bool progress, bool resumed) {
  if (!r.moved) {
    hook("movements", 0);
    std::vector<bool> skip;
    if (resumed) {
      // What a movement save of the stopped run left is finished first, then only the articles
      // it did not reach are written.
      stock::movementUnitsFinish();
      skip = alreadyMoved(r);
    }
    if (!writeMovements(r, skip, progress)) {
      if (!resumed) dropJournal();
      say("Az árumozgás bizonylatok nem írhatók ki, a szállítók feldolgozatlanok maradtak !");
      return DeliveryRun::Failed;
    }
    r.moved = true;
    saveJournal(r);
  }
  if (!markNotes(r, progress)) {
    say("Nem minden szállító jelölhető feldolgozottnak: a következő futás befejezi !");
    return DeliveryRun::Failed;
  }
  dropJournal();
  return DeliveryRun::Done;
}

// An interrupted run's journal: finished before anything else. nullopt: none was waiting.
std::optional<DeliveryRun> finishInterrupted(bool progress) {
  const std::string path = runFile(kJournal);
  std::error_code ec;
  if (!fs::exists(path, ec)) return std::nullopt;
  std::string bytes;
  std::optional<Run> r;
  if (rt::readFile(path, bytes)) r = decode(bytes);
  if (!r) {
    say("A megszakadt szállító kivezetés naplója sérült: " + std::string(kJournal) + " !|A futás nem folytatható.");
    return DeliveryRun::Failed;
  }
  const DeliveryRun out = complete(*r, progress, true);
  if (out == DeliveryRun::Done) say("A megszakadt szállító kivezetés befejezve (" + rt::dtoc(r->end) + ").");
  return out;
}

}  // namespace

rt::Date deliveryRunLatestDate(const rt::Date& today) {
  rt::Date d = today - today.day();
  if (today.day() < 15) d = d - d.day();
  return d;
}

void SZTERMGY(const Value& number, std::vector<ArticleTotal>& totals) {
  table::WorkArea* header = table::workAreas().currentArea();
  const std::string ref = header ? std::string(header->fieldGet(7).stringOr("")) : std::string();
  const double sign = ref.starts_with("Jóváír") ? -1 : 1;
  Value save;
  if (!DBSET(rt::publics::get("szalltet"), save, Value(1))) return;
  table::WorkArea& w = *table::workAreas().currentArea();
  const std::string wanted = trimmed(number);
  if (w.seek(number, false) && w.found()) {
    for (; !w.eof() && trimmed(w.fieldGet(1)) == wanted; w.skip(1)) {
      const double qty = w.fieldGet(4).numberOr(0);
      if (qty == 0 || w.deleted()) continue;
      const std::string article = trimmed(w.fieldGet(3));
      auto it = std::find_if(totals.begin(), totals.end(), [&](const ArticleTotal& t) { return t.article == article; });
      if (it == totals.end()) totals.push_back({article, sign * qty});
      else it->quantity = round2(rt::money::add(it->quantity, sign * qty));
    }
  }
  DBREST(save);
}

DeliveryRun deliveryNotesToMovements(const rt::Date& end, bool progress) {
  // The delivery notes are an optional part of an installation's data.
  for (const char* t : {"szallfej", "szalltet", "forg", "agtor"})
    if (!TableDesc::isDescriptor(rt::publics::get(t))) {
      say("A szállítólevél, árumozgás és áru állományok nélkül a szállító kivezetés nem végezhető el !");
      return DeliveryRun::Failed;
    }
  const RunLock lock(kLock);
  if (!lock.held()) {
    say("A szállító kivezetés egy másik munkahelyen már fut !");
    return DeliveryRun::Busy;
  }
  if (const auto earlier = finishInterrupted(progress); earlier && *earlier != DeliveryRun::Done) return *earlier;

  Run run;
  run.end = end;
  std::vector<ArticleTotal> totals;
  {
    const Value desc = rt::publics::get("szallfej");
    Value home;
    if (!DBSELECT(desc, Value(false), Value(1), Value(), &home)) return DeliveryRun::Failed;
    table::WorkArea& w = *table::workAreas().area(static_cast<int>(home.numberOr(0)));
    if (progress) progressOpen("Szállítók feldolgozása", home);
    int visited = 0;
    for (w.goTop(); !w.eof(); w.skip(1)) {
      const Value date = w.fieldGet(2);
      // A deleted (cancelled) delivery note moves nothing, whether or not the walk hides it.
      if (!w.deleted() && w.fieldGet(kStatusField).numberOr(0) < kProcessed && date.isDate() && date.asDate() <= end) {
        run.notes.push_back({w.fieldGet(1), w.recNo()});
        const uint32_t here = w.recNo();
        SZTERMGY(w.fieldGet(1), totals);
        table::workAreas().select(w.number());
        w.goTo(here);
      }
      if (progress) progressStep(++visited);
    }
    if (progress) progressClose();
  }
  for (const ArticleTotal& t : totals) {
    const double price = lookup::KODKIF(rt::publics::get("agtor"), Value(t.article), Value(9), Value(false)).numberOr(0);
    run.articles.push_back({t.article, t.quantity, price});
  }
  if (run.notes.empty()) {
    if (progress) {
      progressOpen("Egyéb árumozgás bizonylatok létrehozása", Value(), 0);
      progressClose();
      progressOpen("Szállító készültség aktualizálása", Value(), 0);
      progressClose();
    }
    return DeliveryRun::Done;
  }
  {
    Value save;
    if (!DBSET(rt::publics::get("forg"), save, Value(1))) return DeliveryRun::Failed;
    run.top = table::workAreas().currentArea()->lastRec();
    DBREST(save);
  }
  if (!saveJournal(run)) {
    say("A szállító kivezetés naplója nem írható: " + runFile(kJournal) + " !");
    return DeliveryRun::Failed;
  }
  return complete(run, progress, false);
}

void SZALLTOFORG() {
  VAB_PROC("SZALLTOFORG");
  const rt::Date latest = deliveryRunLatestDate(rt::clock::today());
  const Value answer = rt::callFunction("DATBEKER", {Value(latest), Value("Szállító kivezetés"), Value(false)});
  if (!answer.isDate() || answer.asDate().empty()) {
    say("A dátum megadása kötelező !");
    return;
  }
  if (answer.asDate() > latest) {
    say("A végdátum túl közel van a mai naphoz !|Legfeljebb 15 nappal korábbi dátumot adhat meg !");
    return;
  }
  deliveryNotesToMovements(answer.asDate(), true);
}

namespace delivery_movements_detail {
void setHook(std::function<void(const std::string&, int)> h) { gHook = std::move(h); }
}  // namespace delivery_movements_detail

VAB_REGISTER(ledger_delivery_movements) {
  rt::registerEntryPoint("SZALLTOFORG", [](rt::Args) {
    SZALLTOFORG();
    return Value();
  }, 0, 0);
  // SZTERMGY(number, totals): the totals are pairs {article, signed quantity}, changed in place.
  rt::registerFunction("SZTERMGY", [](rt::Args a) {
    std::vector<ArticleTotal> totals;
    const Value list = a[2];
    if (list.isArray())
      for (const Value& p : list.asArray()->items)
        if (p.isArray() && p.asArray()->size() >= 2)
          totals.push_back({trimmed(p.asArray()->at(1)), p.asArray()->at(2).numberOr(0)});
    SZTERMGY(a[1], totals);
    if (list.isArray()) {
      auto& items = list.asArray()->items;
      items.clear();
      for (const ArticleTotal& t : totals) items.push_back(Value::array({Value(t.article), Value::number(t.quantity, 2)}));
    }
    return Value();
  }, 2, 2);
}

}  // namespace vab::ledger
