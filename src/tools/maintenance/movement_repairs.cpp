// Repairs of stored movement values: the settlement price of movement lines that came
// from another site taken from their local counterpart (MREFORGJAV, once: "MREFRJAV.TXT"), and
// the transfer lines' settlement price from the other site's copy of the movement table
// (MREKIRFJAV, "FORG1.DBF"). Every write is made under the record's own lock.
#include "tools/maintenance/movement_repairs.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "tools/maintenance/repair_files.h"
#include "ui/dialog_words.h"
#include "util/byname.h"

namespace vab::tools {

using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

constexpr double kSiteStep = 1000000;

using repair_files::exists;
using repair_files::here;
using repair_files::writeDone;
void fileStep(const char* name) { repair_files::step(name); }

using vab::say;

}  // namespace

// FELTOLT(array): the fields of the current record into the array, field i into element i.
void FELTOLT(Value& values) {
  table::WorkArea* a = table::workAreas().currentArea();
  if (!a || !values.isArray()) return;
  auto& items = values.asArray()->items;
  for (int i = 1; i <= a->fieldCount() && static_cast<size_t>(i) <= items.size(); ++i) items[i - 1] = a->fieldGet(i);
}

// MREKERES(record, found): the local line (numbered up to 1000000, never the line itself) of the
// same article and quantity, dated less than 3 days apart, whose receiving site is the repaired
// line's receiving warehouse; its fields into `found`. The movement table stays where it stood.
bool MREKERES(const Value& record, Value& found) {
  table::WorkArea* f = table::workAreas().currentArea();
  if (!f || !record.isArray() || record.asArray()->size() < 7) return false;
  const auto& r = record.asArray()->items;
  const uint32_t back = f->recNo();
  const int order = f->order();
  const std::string article(rt::rtrim(r[5].stringOr("")));
  const rt::Date day = r[4].isDate() ? r[4].asDate() : rt::Date();
  bool hit = false;
  f->setOrder(2);
  if (f->seek(r[5], false)) {
    for (; !f->eof() && std::string(rt::rtrim(f->fieldGet(6).stringOr(""))) == article; f->skip(1)) {
      if (f->recNo() == back || f->deleted() || f->fieldGet(1).numberOr(0) > kSiteStep) continue;
      const Value d = f->fieldGet(5);
      if (f->fieldGet(7).numberOr(0) != r[6].numberOr(0) || !d.isDate() || day.empty() || d.asDate().empty()) continue;
      if (std::abs(d.asDate().julian() - day.julian()) >= 3) continue;
      if (f->fieldGet(10).numberOr(0) != r[3].numberOr(0)) continue;
      FELTOLT(found);
      hit = true;
      break;
    }
  }
  f->setOrder(order);
  f->goTo(back);
  return hit;
}

// MREFORGJAV: once ("MREFRJAV.TXT" afterwards), each movement line from another site takes the
// settlement price of its local counterpart.
void MREFORGJAV() {
  if (exists("MREFRJAV.TXT")) return;
  const Value forg = util::varValue("forg");
  if (!TableDesc::isDescriptor(forg) || !DBSELECT(forg, Value(false), Value(1))) return;
  auto& areas = table::workAreas();
  const int moves = areas.current();
  table::WorkArea* f = areas.currentArea();
  const size_t n = static_cast<size_t>(f->fieldCount());
  Value record = Value::array(std::vector<Value>(n)), found = Value::array(std::vector<Value>(n));
  callIfExists("MOZIZ", {Value("E"), Value("Áthozott mozgások elszámoló árának javítása")});
  int seen = 0, repaired = 0, held = 0;
  for (f->goTop(); !f->eof(); f->skip(1)) {
    callIfExists("MOZIZ", {Value(++seen)});
    areas.select(moves);
    if (f->deleted() || !(f->fieldGet(1).numberOr(0) > kSiteStep)) continue;
    FELTOLT(record);
    if (!MREKERES(record, found)) continue;
    const Value price = found.asArray()->items[7];
    if (f->fieldGet(8).numberOr(0) == price.numberOr(0)) continue;
    if (DB_IO(Value(moves), DBIO_RLOCK)) {
      f->fieldPut(8, price);
      DB_IO(Value(moves), DBIO_COMMIT);
      DB_IO(Value(moves), DBIO_UNLOCK);
      ++repaired;
    } else {
      ++held;
    }
  }
  callIfExists("MOZIZ", {Value("U")});
  areas.closeAll();
  // A line held at another workstation is left for the next run: the job is marked done only
  // when nothing was left.
  if (held > 0) {
    say(std::to_string(repaired) + " áthozott mozgássor elszámoló ára javítva; " + std::to_string(held) +
        " sor másik munkahelyen zárolt volt, a javítás újra futtatható.");
    return;
  }
  if (writeDone("MREFRJAV.TXT")) say(std::to_string(repaired) + " áthozott mozgássor elszámoló ára javítva.");
}

// MREKIRFJAV: the transfer lines take the settlement price the other site's copy ("FORG1.DBF")
// holds for the same line; the copy is used up.
void MREKIRFJAV() {
  if (!exists("FORG1.DBF")) {
    say("Nem elérhető a FORG1.DBF állomány");
    return;
  }
  const double site = util::varValue("nTphKod").numberOr(0);
  const bool branch = site > 1;
  // The other site's prices by movement number, read once.
  std::map<double, double> other;
  {
    table::WorkAreas& areas = table::workAreas();
    const int back = areas.current();
    int area = 0;
    try {
      area = areas.use({here("FORG1.DBF"), "FORG1", true, true, std::nullopt});
    } catch (const std::exception& e) {
      say("A FORG1.DBF nem olvasható: " + std::string(e.what()));
      return;
    }
    table::WorkArea* c = areas.area(area);
    for (uint32_t r = 1; c && r <= c->lastRec(); ++r) {
      c->goTo(r);
      if (c->deleted()) continue;
      other.emplace(c->fieldGet(1).numberOr(0), c->fieldGet(8).numberOr(0));
    }
    if (area > 0) areas.close(area);
    areas.select(back);
  }
  const Value forg = util::varValue("forg");
  if (!TableDesc::isDescriptor(forg) || !DBSELECT(forg, Value(false), Value(1))) return;
  auto& areas = table::workAreas();
  const int moves = areas.current();
  table::WorkArea* f = areas.currentArea();
  int repaired = 0;
  for (f->goTop(); !f->eof(); f->skip(1)) {
    if (f->deleted() || rt::isEmpty(f->fieldGet(4))) continue;
    const double to = f->fieldGet(10).numberOr(0), number = f->fieldGet(1).numberOr(0);
    if (branch ? to != 1 : !(to > 1)) continue;
    const double key = branch ? number + site * kSiteStep : std::fmod(std::floor(number), kSiteStep);
    const auto it = other.find(key);
    if (it == other.end() || it->second == f->fieldGet(8).numberOr(0)) continue;
    if (DB_IO(Value(moves), DBIO_RLOCK)) {
      f->fieldPut(8, Value::number(it->second, 2));
      DB_IO(Value(moves), DBIO_COMMIT);
      DB_IO(Value(moves), DBIO_UNLOCK);
      ++repaired;
    }
  }
  areas.closeAll();
  if (!writeDone("MREFJAV.TXT")) return;
  // The copy goes last: a run stopped before finds it and finishes.
  std::error_code ec;
  fileStep("FORG1.NTX");
  std::filesystem::remove(here("FORG1.NTX"), ec);
  fileStep("FORG1.DBF");
  std::filesystem::remove(here("FORG1.DBF"), ec);
  say(std::to_string(repaired) + " átadott mozgássor elszámoló ára a másik telephely szerint.");
}

VAB_REGISTER(tools_movement_repairs) {
  rt::registerEntryPoint("MREFORGJAV", [](Args) { return MREFORGJAV(), Value(); }, 0, 0);
  rt::registerEntryPoint("MREKIRFJAV", [](Args) { return MREKIRFJAV(), Value(); }, 0, 0);
  rt::registerFunction("FELTOLT", [](Args a) {
    if (a.count() >= 1) FELTOLT(a.ref(1));
    return Value();
  }, 1, 1);
  rt::registerFunction("MREKERES", [](Args a) {
    Value found = a[2];
    const bool hit = MREKERES(a[1], found);
    return Value(hit);
  }, 2, 2);
}

}  // namespace vab::tools
