#include "print/report/table_out.h"

#include <algorithm>
#include <filesystem>

#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/job/list_helpers.h"
#include "print/report/report_util.h"
#include "ui/lookup/column_text.h"
#include "util/byname.h"
#include "util/files_paths.h"
#include "util/value_text.h"

namespace vab::report {

using rt::Value;

namespace {

using detail::elem, detail::len, detail::isSumColumn;

int decimalsOf(const std::string& text) {
  const size_t dot = text.find('.');
  return dot == std::string::npos ? 0 : len(text.substr(dot + 1));
}

// The folder of the output table: none for the user's own table file, else the work folder.
std::string tablePath(const std::string& cName, const std::string& cKind) {
  std::string name(rt::alltrim(cName));
  if (cKind == "D") return rt::resolveTaskPath(name);
  // A work table stays in the work folder whatever its name holds.
  if (const size_t p = name.find_last_of("\\/"); p != std::string::npos) name = name.substr(p + 1);
  std::string dir = rt::functionExists("RDRIVE") ? util::callIfExists("RDRIVE").stringOr("") : rt::workDir();
  return rt::resolveTaskPath(dir + name);
}

// Creates the table, opens it in a free area exclusively, selects the area selected before.
Value createAndOpen(const std::string& path, const std::vector<table::FieldDef>& fields) {
  table::WorkAreas& areas = table::workAreas();
  const int selected = areas.current();
  table::createTable(path, fields, table::Engine::DbfNtx);
  std::string file = path;
  if (rt::upper(std::filesystem::path(file).extension().string()) != ".DBF") file += ".DBF";
  Value result;
  if (rt::findInDir(std::filesystem::path(file).parent_path().string(), std::filesystem::path(file).filename().string())) {
    table::OpenSpec spec;
    spec.file = file;
    spec.shared = false;
    spec.engine = table::Engine::DbfNtx;
    const int area = areas.use(spec, 0);
    if (area > 0) result = Value(area);
  }
  areas.select(selected);
  return result;
}

// The declared field of a column that shows a field of the current table, when it is one.
const table::FieldDef* declaredField(const Value& spec, std::vector<table::FieldDef>& structure) {
  if (!spec.isNumeric()) return nullptr;
  table::WorkArea* a = table::workAreas().currentArea();
  if (!a) return nullptr;
  structure = a->structure();
  const int64_t n = spec.asInt();
  if (n < 1 || n > static_cast<int64_t>(structure.size())) return nullptr;
  return &structure[n - 1];
}

// The widest display text of each computed column (a look-up or a block, not a field of the
// table) over the records of the current table, which the list is about to walk: the record at
// hand may show a shorter text than others. 0 for the field columns. The position is put back.
std::vector<int> widestComputed(const Value& aFields, int n) {
  std::vector<int> widest(static_cast<size_t>(n) + 1, 0);
  table::WorkArea* a = table::workAreas().currentArea();
  std::vector<int> computed;
  for (int i = 1; i <= n; ++i)
    if (!aFields.asArray()->at(i).isNumeric()) computed.push_back(i);
  if (!a || computed.empty()) return widest;
  const uint32_t rec = a->recNo();
  const bool atEnd = a->eof();
  for (a->goTop(); !a->eof(); a->skip(1))
    for (const int i : computed)
      widest[static_cast<size_t>(i)] = std::max(widest[static_cast<size_t>(i)], len(lookup::CADATGEN(aFields.asArray()->at(i))));
  a->goTo(atEnd ? a->lastRec() + 1 : rec);
  return widest;
}

}  // namespace

Value DBFGEN(const std::string& cName, const Value& aFields, const Value& aSum, const std::string& cKind) {
  VAB_PROC("DBFGEN");
  std::vector<table::FieldDef> fields;
  const int n = aFields.isArray() ? static_cast<int>(aFields.asArray()->size()) : 0;
  const std::vector<int> widest = widestComputed(aFields, n);
  for (int i = 1; i <= n; ++i) {
    const Value spec = aFields.asArray()->at(i);
    Value t;
    const std::string text = lookup::CADATGEN(spec, &t);
    std::string type = t.stringOr("C");
    int width = len(text);
    if (type == "C" || type == "N") width = std::max(width, widest[static_cast<size_t>(i)]);
    int decimals = type == "N" ? decimalsOf(text) : 0;
    // A field column is as wide as its field, whatever the record at hand shows.
    std::vector<table::FieldDef> structure;
    if (const table::FieldDef* f = declaredField(spec, structure)) {
      if (f->type == 'M') type = "M";
      if (std::string(1, f->type) == type) {
        width = std::max(width, f->len);
        if (type == "N") decimals = f->dec;
      }
    }
    const int extra = type == "N" && isSumColumn(spec, aSum) ? 5 : 0;
    table::FieldDef d;
    d.name = "W" + std::to_string(i);
    if (type == "M") {
      d.type = 'C';
      d.len = 46;
    } else if (type == "D") {
      d.type = 'D';
      d.len = 8;
    } else if (type == "L") {
      d.type = 'L';
      d.len = 1;
    } else if (type == "N") {
      d.type = 'N';
      d.len = std::max(width, 1) + extra + 1;
      d.dec = decimals;
    } else {
      d.type = 'C';
      d.len = std::max(width, 1) + 1;
    }
    fields.push_back(d);
  }
  return createAndOpen(tablePath(cName, cKind), fields);
}

int RDECKERES(const Value& aData, int n) {
  if (!aData.isArray()) return 0;
  for (const Value& row : aData.asArray()->items) {
    const Value v = elem(row, n);
    if (!v.isNumeric()) continue;
    const std::string text = rt::strDefault(v.asNumeric());
    if (text.find('.') != std::string::npos) return decimalsOf(text);
  }
  return 0;
}

Value ADBFGEN(const std::string& cName, const Value& browseOrHeads, const Value& aData, const Value& aColIndex,
              const std::string& cKind) {
  VAB_PROC("ADBFGEN");
  const bool browse = browseOrHeads.isObject();
  const Value first = elem(aData, 1);
  Value given;
  if (rt::findVar("aAVStru", given) && given.isArray()) {
    const size_t cols = browse ? static_cast<size_t>(browseOrHeads.asObject()->callMethod("COLCOUNT", rt::Args()).numberOr(0))
                               : (first.isArray() ? first.asArray()->size() : 0);
    if (given.asArray()->size() == cols) return createAndOpen(tablePath(cName, cKind), table::structureFromArray(given));
  }
  const std::vector<Value> rows = aData.isArray() ? aData.asArray()->items : std::vector<Value>{};
  std::vector<table::FieldDef> fields;
  const int n = aColIndex.isArray() ? static_cast<int>(aColIndex.asArray()->size()) : 0;
  for (int i = 1; i <= n; ++i) {
    const int col = static_cast<int>(elem(aColIndex, i).numberOr(0));
    const Value v = elem(first, col);
    table::FieldDef d;
    d.name = "W" + std::to_string(i);
    // Every row's value is stored whole: the widths are those of the longest value.
    auto longest = [&](auto textOf) {
      int w = 0;
      for (const Value& r : rows) w = std::max(w, textOf(elem(r, col)));
      return w;
    };
    if (v.isDate()) {
      d.type = 'D';
      d.len = 8;
    } else if (v.isLogical()) {
      d.type = 'L';
      d.len = 1;
    } else if (v.isNumeric()) {
      d.type = 'N';
      if (browse) {
        std::vector<Value> arg{Value(i)};
        const Value column = browseOrHeads.asObject()->callMethod("GETCOLUMN", rt::Args(std::span<Value>(arg)));
        const std::string picture = column.isObject() ? column.asObject()->getMember("PICTURE").stringOr("") : "";
        auto shown = [&](const Value& x) {
          if (!x.isNumeric()) return std::string();
          return picture.empty() ? std::string(rt::alltrim(rt::strDefault(x.asNumeric())))
                                 : rt::strtran(std::string(rt::alltrim(rt::transform(x, picture))), ",", "");
        };
        const std::string text = shown(v);
        d.len = std::max(longest([&](const Value& x) { return len(shown(x)); }), 2);
        d.dec = text.find('.') != std::string::npos ? decimalsOf(text) : (picture.empty() ? RDECKERES(aData, col) : 0);
        d.len = std::max(d.len, d.dec + 2);
      } else {
        d.len = std::max(12, longest([](const Value& x) {
          return x.isNumeric() ? len(rt::alltrim(rt::strDefault(x.asNumeric()))) : 0;
        }));
      }
    } else if (v.isString()) {
      Value decimals(0);
      const int w = std::max(longest([](const Value& x) { return x.isString() ? len(x.asString()) : 0; }), 1);
      d.type = 'C';
      d.len = w;
      // A column of number texts becomes a number column, when every row holds one.
      if (ISNUMCHAR(v, &decimals) && len(v.asString()) <= 20 && ISNUMCHARA(aData, col) && w <= 20) {
        d.type = 'N';
        d.dec = static_cast<int>(decimals.numberOr(0));
      }
    } else {
      // No type of its own: its text, as wide as the widest.
      d.type = 'C';
      d.len = std::max(longest([](const Value& x) { return len(DATATOSTR(x)); }), 1);
    }
    fields.push_back(d);
  }
  return createAndOpen(tablePath(cName, cKind), fields);
}

VAB_REGISTER(report_table_out) {
  using rt::Args;
  rt::registerFunction("DBFGEN", [](Args a) { return DBFGEN(a[1].stringOr(""), a[2], a[3], a[4].stringOr("")); }, 2, 4);
  rt::registerFunction("ADBFGEN", [](Args a) {
    return ADBFGEN(a[1].stringOr(""), a[2], a[3], a[4], a[5].stringOr(""));
  }, 3, 5);
  rt::registerFunction("RDECKERES", [](Args a) { return Value(RDECKERES(a[1], static_cast<int>(a[2].numberOr(0)))); }, 2, 2);
}

}  // namespace vab::report
