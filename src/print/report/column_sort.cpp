#include "print/report/column_sort.h"

#include <QObject>
#include <QWidget>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "db/engine/engine.h"
#include "platform/gui/browse.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/browse/columns.h"
#include "ui/browse/kbrowse_registry.h"
#include "util/byname.h"
#include "util/hungarian.h"

namespace vab {

using rt::Args;
using rt::Value;

namespace {

std::shared_ptr<gui::BrowseControl> currentGrid() {
  const Value g = browse::GETKBROWS();
  if (!g.isObject()) return nullptr;
  auto grid = std::dynamic_pointer_cast<gui::BrowseControl>(g.asObject());
  return grid && !grid->destroyed() ? grid : nullptr;
}

Value columnValue(int n) {
  auto grid = currentGrid();
  if (!grid) return Value();
  auto col = grid->browse().getColumn(n);
  if (!col || !col->dataBlock) return Value();
  return (*col->dataBlock)();
}

std::string workDirectory() {
  const Value d = util::callIfExists("RDRIVE");
  if (d.isString() && !rt::alltrim(d.asString()).empty()) return rt::resolveTaskPath(d.asString());
  return rt::workDir();
}

// A key value of the same type for rows read after the browse has gone.
Value blankOf(const Value& v) {
  if (v.isNumeric()) return Value(0);
  if (v.isDate()) return Value(rt::Date());
  return Value("");
}

// The key block of a computed column: it reads that column of that browse while the browse
// lives, never the thread's browse of the moment.
rt::BlockPtr columnKey(std::weak_ptr<gui::BrowseControl> grid, std::weak_ptr<gui::BrowseColumn> column, char mode, Value blank) {
  return rt::CodeBlock::fromFunction([grid, column, mode, blank](Args) -> Value {
    auto g = grid.lock();
    auto c = column.lock();
    if (!g || g->destroyed() || !c || !c->dataBlock) return blank;
    const Value v = (*c->dataBlock)();
    if (mode == 'H') return Value(HUPPER(v.stringOr("")));
    if (mode == 'A') return Value(rt::upper(v.stringOr("")));
    return v;
  });
}

struct SortIndex {
  int task = 0;
  int area = 0;
  std::string path;
};

// Each sort index's file, with the index file that was controlling before it (empty: record
// order): a browse sorted twice goes back past both when it closes.
std::mutex gBeforeMutex;
std::map<std::string, std::string> gBefore;

std::string orderBefore(const std::string& path, table::WorkArea& w) {
  std::lock_guard lock(gBeforeMutex);
  std::string b = gBefore.count(path) ? gBefore[path] : std::string();
  for (int guard = 0; guard < 1000 && !b.empty(); ++guard) {
    for (int i = 1; i <= w.orderCount(); ++i)
      if (rt::sameFileName(w.orderBag(i), b)) return b;
    auto it = gBefore.find(b);
    b = it == gBefore.end() ? std::string() : it->second;
  }
  return {};
}

// The browse has gone: its index leaves the work area (the table's own indexes stay, in their
// order) and the file is deleted.
void dropSortIndex(const SortIndex& si) {
  if (rt::currentTask().id() == si.task) {
    if (table::WorkArea* w = table::workAreas().area(si.area)) {
      std::vector<std::string> bags;
      bool ours = false;
      for (int i = 1; i <= w->orderCount(); ++i) {
        const std::string b = w->orderBag(i);
        if (rt::sameFileName(b, si.path)) ours = true;
        else if (std::find(bags.begin(), bags.end(), b) == bags.end()) bags.push_back(b);
      }
      if (ours) {
        const bool controlling = w->order() > 0 && rt::sameFileName(w->orderBag(), si.path);
        const std::string keepBag = controlling ? std::string() : w->order() > 0 ? w->orderBag() : std::string();
        const std::string keepName = controlling ? std::string() : w->orderName();
        std::string back;
        if (controlling) back = orderBefore(si.path, *w);
        w->clearIndexes();
        for (const auto& b : bags) w->addIndexFile(b);
        int to = 0;
        for (int i = 1; i <= w->orderCount() && to == 0; ++i) {
          if (controlling ? rt::sameFileName(w->orderBag(i), back)
                          : rt::sameFileName(w->orderBag(i), keepBag) && w->orderName(i) == keepName)
            to = i;
        }
        w->setOrder(to);
      }
    }
  }
  std::error_code ec;
  std::filesystem::remove(si.path, ec);
}

}  // namespace

Value SWS_FUNC(int n) { return columnValue(n); }
Value SWS_FUNCH(int n) { return Value(HUPPER(columnValue(n).stringOr(""))); }
Value SWS_FUNCA(int n) { return Value(rt::upper(columnValue(n).stringOr(""))); }

std::string SWSORT(const Value& id, const Value& columns) {
  auto grid = currentGrid();
  table::WorkArea* w = table::workAreas().currentArea();
  if (!grid || !w) return {};
  const bool progress = w->lastRec() >= 200;
  if (progress) util::callIfExists("MOZIZ", {Value("E"), Value("Ideiglenes")});
  int n = grid->browse().colPos();
  std::string cid = id.isString() ? std::string(rt::alltrim(id.asString())) : std::string();
  const auto object = browse::asColumn(columns);
  Value spec;
  if (object) {
    for (int i = 1; i <= grid->browse().colCount(); ++i)
      if (grid->browse().getColumn(i) == object->column()) n = i;
    spec = object->xFldSpec;
  } else if (columns.isArray() && n >= 1 && static_cast<size_t>(n) <= columns.asArray()->size()) {
    spec = columns.asArray()->items[static_cast<size_t>(n - 1)];
  }
  if (cid.empty()) cid = w->alias();

  std::string key;
  rt::BlockPtr block;
  if (spec.isNumeric() && spec.asInt() >= 1 && spec.asInt() <= w->fieldCount()) {
    const int f = static_cast<int>(spec.asInt());
    const std::string name = w->fieldName(f);
    key = w->fieldGet(f).isString() ? (LADSDBE() ? "Upper(" : "HUpper(") + name + ")" : name;
  } else {
    auto col = grid->browse().getColumn(n);
    const Value first = col && col->dataBlock ? (*col->dataBlock)() : Value();
    const std::string digits = std::to_string(n);
    char mode = 0;
    if (object && first.isString()) mode = LADSDBE() ? 'A' : 'H';
    key = mode == 'A' ? "SWS_FuncA(" + digits + ")" : mode == 'H' ? "SWS_FuncH(" + digits + ")" : "SWS_Func(" + digits + ")";
    block = columnKey(grid, col, mode, blankOf(first));
  }

  // A name of its own: two sorts of one table, or two stations on one work drive, never meet.
  const std::string path = rt::createUniqueFile(workDirectory(), cid, w->indexExtension());
  {
    std::lock_guard lock(gBeforeMutex);
    gBefore[path] = w->order() > 0 ? w->orderBag() : std::string();
  }
  try {
    table::WorkArea::IndexCreate ic;
    ic.bagPath = path;
    ic.tag = "SWSORT";
    ic.keyText = key;
    ic.key = block;
    w->createIndex(ic);
  } catch (...) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (progress) util::callIfExists("MOZIZ", {Value("U")});
    throw;
  }
  const SortIndex si{rt::currentTask().id(), w->number(), path};
  if (QWidget* widget = grid->widget()) QObject::connect(widget, &QObject::destroyed, [si] { dropSortIndex(si); });
  if (progress) util::callIfExists("MOZIZ", {Value("U")});
  grid->browse().refreshAll();
  return path;
}

VAB_REGISTER(print_report_column_sort) {
  rt::registerFunction("SWSORT", [](Args a) {
    SWSORT(a[1], a[2]);
    return Value();
  }, 0, 2);
  // Key functions of sort indexes: they only read the browse's column.
  rt::registerFunction("SWS_FUNC", [](Args a) { return SWS_FUNC(static_cast<int>(a[1].numberOr(0))); }, 1, 1, true);
  rt::registerFunction("SWS_FUNCH", [](Args a) { return SWS_FUNCH(static_cast<int>(a[1].numberOr(0))); }, 1, 1, true);
  rt::registerFunction("SWS_FUNCA", [](Args a) { return SWS_FUNCA(static_cast<int>(a[1].numberOr(0))); }, 1, 1, true);
}

}  // namespace vab
