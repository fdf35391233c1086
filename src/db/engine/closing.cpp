// Closing every table of a task, and the pack that removes records marked as deleted.
//
// The pack never touches the table in place: the table engine writes the kept records, in the
// active order, and only their memos to a new table and memo file beside the old pair, which
// replace it by renames under a note the next open finishes, while the table is still held
// exclusively; the memo file thus shrinks to the live entries. The old index files are removed
// once the new pair is on disk and before it is put in place; an index that is missing is
// rebuilt when the table opens, so a crash at any point leaves the old or the new table whole
// with sound indexes.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "db/access/access.h"
#include "db/access/internal.h"
#include "db/engine/engine.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"

namespace vab {

using rt::Value;
namespace ai = access_internal;

namespace {

std::function<void(int)>& packHook() {
  static std::function<void(int)> h;
  return h;
}
void packStep(int step) {
  if (packHook()) packHook()(step);
}

void uiCall(std::string_view name, std::vector<Value> args) {
  if (rt::functionExists(name)) rt::callFunction(name, std::move(args));
}

// The records the pack keeps, in the order they are written: every record not marked as deleted,
// whatever the area's filter, scope or order hides (a unique order holds one record of each key),
// in the active order's sequence, records the order does not tell apart in their order of entry.
std::vector<uint32_t> keptSequence(table::WorkArea& wa) {
  wa.flushRecord();
  table::DbfFile& f = wa.file();
  std::vector<uint8_t> rec(static_cast<size_t>(f.recordLen()));
  std::vector<std::pair<std::string, uint32_t>> kept;
  const uint32_t total = f.refreshCount();
  for (uint32_t r = 1; r <= total; ++r) {
    f.readRecord(r, rec.data());
    if (rec[0] == '*') continue;
    kept.emplace_back(wa.sortKeyOf(rec), r);
  }
  std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<uint32_t> out;
  out.reserve(kept.size());
  for (const auto& k : kept) out.push_back(k.second);
  return out;
}

}  // namespace

void DB_C_ERROR() {
  // Leaves the failed close for the recovery point of DB_CLOSEALL, without a message.
  rt::breakSequence();
}

void DB_CLOSEALL(int nMax) {
  VAB_PROC("DB_CLOSEALL");
  Value prev = rt::setErrorBlock(Value(rt::errorHandlerBlock([](rt::ErrorInfo&) -> Value {
    DB_C_ERROR();
    return {};
  })));
  rt::PrivateScope privates;
  Value& cMakro = privates.declare("cMakro");
  auto& areas = table::workAreas();
  for (int i = 1; i <= nMax; ++i) {
    auto* wa = areas.area(i);
    if (!wa) continue;
    cMakro = Value(wa->alias());
    Value descriptor;
    bool viaLayer = rt::findVar(wa->alias(), descriptor) && TableDesc::isDescriptor(descriptor);
    bool done = false;
    try {
      done = rt::beginSequence([&] {
        if (viaLayer) DB_IO(descriptor, DBIO_CLOSE);
        else areas.close(i);
      });
    } catch (const rt::RuntimeError&) {
      done = false;
    }
    // An area the layer could not close is closed directly, so the task keeps no table open.
    if (!done && areas.area(i)) {
      try {
        areas.close(i);
      } catch (const rt::RuntimeError&) {
      }
    }
  }
  rt::setErrorBlock(prev);
}

void PACKKEPT(const Value& aDBase, table::WorkArea& waIn, const std::function<void(int)>& step) {
  auto tell = [&step](int n) {
    if (step) step(n);
  };
  table::WorkArea* wa = &waIn;
  tell(0);
  const std::string dir = std::filesystem::path(wa->file().path()).parent_path().string();
  const std::vector<uint32_t> sequence = keptSequence(*wa);
  packStep(1);
  tell(1);
  std::set<std::string> bags;
  for (int i = 1; i <= wa->orderCount(); ++i) bags.insert(wa->orderBag(i));
  wa->file().pack([](uint32_t, const uint8_t* rec) { return rec[0] != '*'; }, &sequence, [&](int s) {
    if (s != 1) return;
    // The new pair is on disk but not yet the table: the old indexes go now, so whichever pair
    // the table is after a crash has its indexes rebuilt when it opens.
    packStep(2);
    for (const auto& b : bags)
      if (!b.empty()) ::unlink(b.c_str());
    rt::syncDir(dir);
    packStep(3);
  });
  packStep(4);
  tell(4);

  // Open the new file and rebuild its indexes.
  DB_IO(aDBase, DBIO_CLOSE);
  bool ok = DBSELECT(aDBase, Value(true), Value(1), Value(true));
  if (!ok) DBSELECT(aDBase, Value(false), Value(1), Value(true));
  packStep(5);
}

void FIZTORLOT(const Value& aDBase) {
  VAB_PROC("FIZTORLOT");
  TableDesc d(aDBase);
  Value spec = Value::array({Value(10), Value(10), Value(15), Value(70), Value(), Value(true), Value(3), Value(1)});
  uiCall("ABLAKNYIT", {spec, Value(""), Value(), Value(), Value(21)});
  uiCall("ABLAKCENTER", {Value::number(0.9), Value("Az állományban kijelölt rekordok fizikai törlése folyik.")});
  uiCall("ABLAKCENTER", {Value::number(1.8), Value("Kis türelmet...")});
  auto closeWindow = [] { uiCall("ABLAKZAR", {}); };

  auto& settings = rt::currentTask().settings;
  const bool savedDeleted = settings.deleted;
  settings.deleted = true;
  struct Restore {
    rt::Settings& s;
    bool v;
    ~Restore() { s.deleted = v; }
  } restore{settings, savedDeleted};

  auto& areas = table::workAreas();
  const bool flagWas = d.lockFlag();
  table::WorkArea* wa = areas.area(areas.areaOf(d.alias()));
  // Only a table opened exclusively can be replaced: a file lock leaves other handles open on the
  // old file, whose later writes would be lost.
  const bool reopen = !flagWas || !wa || wa->shared();
  if (reopen) {
    DB_IO(aDBase, DBIO_CLOSE);
    if (!DBSELECT(aDBase, Value(true), Value(1))) {
      uiCall("ABLAKCENTER", {Value::number(2.7), Value("Az állományt más is használja, nem regenerálható !")});
      uiCall("INKEY", {Value(5)});
      DBSELECT(aDBase, Value(false), Value(1));
      if (flagWas) DBSELECT(aDBase, Value(true), Value(1));
      closeWindow();
      return;
    }
    wa = areas.area(areas.areaOf(d.alias()));
  }
  if (!wa) {
    closeWindow();
    return;
  }
  areas.select(wa->number());
  PACKKEPT(aDBase, *wa, [&d](int step) {
    if (step == 0) uiCall("ABLAKCENTER", {Value::number(2.7), Value(d.file() + " -> DBWORK másolás")});
    if (step == 1) {
      uiCall("ABLAKIR", {Value::number(2.7), Value(45), Value("OK")});
      uiCall("ABLAKCENTER", {Value::number(3.6), Value("DBWORK -> " + d.file() + " másolás")});
    }
    if (step == 4) uiCall("ABLAKIR", {Value::number(3.6), Value(45), Value("OK")});
  });
  if (reopen) {
    DB_IO(aDBase, DBIO_CLOSE);
    DBSELECT(aDBase, Value(false), Value(1));
    if (flagWas) DBSELECT(aDBase, Value(true), Value(1));
  }
  closeWindow();
}

namespace engine_detail {
void setPackStepHook(std::function<void(int)> hook) { packHook() = std::move(hook); }
}  // namespace engine_detail

VAB_REGISTER(db_closing) {
  using rt::Args;
  rt::registerFunction("DB_CLOSEALL", [](Args a) { DB_CLOSEALL(a[1].isNumeric() ? static_cast<int>(a[1].asInt()) : 25); return Value(); }, 0, 1);
  rt::registerFunction("DB_C_ERROR", [](Args) { DB_C_ERROR(); return Value(); }, 0, -1);
  rt::registerFunction("FIZTORLOT", [](Args a) { FIZTORLOT(a[1]); return Value(); }, 1, 1);
}

}  // namespace vab
