#include "ui/browse/fieldsel.h"

#include <algorithm>
#include <vector>

#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/browse/abrowsedata.h"
#include "ui/lookup/column_text.h"
#include "util/byname.h"
#include "util/callstack.h"
#include "util/value_text.h"
#include "util/workarea_save.h"
#include "util/array_values.h"

namespace vab::browse {

using rt::Args;
using rt::Value;

namespace {

const Value& item(const Value& a, size_t i) {
  static const Value nil;
  return a.isArray() && i >= 1 && i <= a.asArray()->size() ? a.asArray()->items[i - 1] : nil;
}
using util::sizeOf;
double len(const std::string& s) { return static_cast<double>(rt::utf8Length(s)); }

// The widest line of a heading whose lines are split by ";".
double headingWidth(const std::string& heading) {
  double w = 0;
  for (size_t p = 0;;) {
    const size_t q = heading.find(';', p);
    w = std::max(w, len(heading.substr(p, q == std::string::npos ? std::string::npos : q - p)));
    if (q == std::string::npos) return w;
    p = q + 1;
  }
}

// In array mode a spec is the number of its column in the caller's headings and rows, which
// keep their order when the chooser reorders the set.
size_t arrayColumn(const Value& spec, size_t position, size_t columns) {
  const double n = spec.numberOr(0);
  return n >= 1 && n <= static_cast<double>(columns) && n == static_cast<double>(static_cast<size_t>(n))
             ? static_cast<size_t>(n)
             : position;
}

const std::vector<const char*>& gridHeadings(int language, bool sums) {
  static const std::vector<const char*> withSum[] = {{"Választható mező", "Összegzés", "Mezőhossz"},
                                                     {"Kolumne", "Summieren", "Feldlänge"},
                                                     {"Columns", "Summarizing", "Field length"}};
  static const std::vector<const char*> without[] = {
      {"Választható mező", "Mezőhossz"}, {"Kolumne", "Feldlänge"}, {"Columns", "Field length"}};
  return sums ? withSum[language - 1] : without[language - 1];
}

}  // namespace

size_t T_E_KERES(const Value& array, const Value& value) {
  for (size_t i = 1; i <= sizeOf(array); ++i) {
    const Value& e = item(array, i);
    if (e.type() == value.type() && rt::valuesEqual(e, value, true)) return i;
  }
  return 0;
}

Value FIELDARRGEN(const Value& descriptor, double& longest, const Value& full, const Value& current, const Value& sums,
                  const Value& headings, const Value& data, Value& lengths) {
  const bool table = !descriptor.isNil();
  const bool sumColumn = table && sums.isArray();
  const size_t n = sizeOf(full);
  std::vector<Value> widths(n);
  std::vector<std::string> titles(n);
  for (size_t i = 1; i <= n; ++i) {
    const Value& spec = item(full, i);
    if (table) {
      titles[i - 1] = lookup::FEJGEN(descriptor, spec, Value(2));
      widths[i - 1] = Value::number(headingWidth(lookup::FEJGEN(descriptor, spec)));
    } else {
      titles[i - 1] = item(headings, arrayColumn(spec, i, sizeOf(headings))).stringOr("");
      widths[i - 1] = Value::number(len(titles[i - 1]));
    }
    longest = std::max(longest, len(titles[i - 1]));
  }
  const Value firstRow = item(data, 1);
  std::vector<Value> rows;
  rows.reserve(n);
  for (size_t i = 1; i <= n; ++i) {
    const Value& spec = item(full, i);
    std::string title = rt::strtran(titles[i - 1], ";", " ");
    std::string sample;
    bool numeric = false;
    if (table) {
      Value type;
      sample = lookup::CADATGEN(spec, &type);
      numeric = type.stringOr("") == "N";
    } else {
      const Value& v = item(firstRow, arrayColumn(spec, i, sizeOf(firstRow)));
      sample = DATATOSTR(v);
      numeric = v.isNumeric();
    }
    const size_t sumAt = sumColumn ? T_E_KERES(sums, spec) : 0;
    const bool shown = T_E_KERES(current, spec) > 0;
    widths[i - 1] = Value::number(std::max(len(sample), widths[i - 1].numberOr(0)) + 1);
    if (i == 1) title = rt::padr(title, static_cast<size_t>(longest));
    std::vector<Value> row{Value(title)};
    if (sumColumn) row.emplace_back(sumAt > 0 ? CSUM() : numeric && i > 1 ? CNUM() : std::string(i == 1 ? 5 : 1, ' '));
    row.push_back(widths[i - 1]);
    row.emplace_back(shown);
    rows.push_back(Value::array(std::move(row)));
  }
  lengths = Value::array(std::move(widths));
  return Value::array(std::move(rows));
}

Value FIELDSEL(const Value& descriptor, Value& full, Value& current, Value* sums, const Value& headings,
               const Value& data) {
  VAB_PROC("FIELDSEL");
  // A saved list that is run again keeps its stored columns.
  if (VOLTPROC(Value("KIMDOPROC")) &&
      !VOLTPROC(Value::array({Value("KODBROWSE"), Value("TETBROWSE"), Value("AVALASZT")})))
    return current;
  const int language = std::clamp(util::languageIndex(), 1, 3);
  const bool table = !headings.isArray();
  const bool sumSet = table && sums && sums->isArray();
  Value saved;
  bool excursion = false;
  double available = 0;
  if (table) {
    excursion = true;
    DBSET(descriptor, saved, Value(1));
    const table::WorkArea* wa = table::workAreas().currentArea();
    available = std::min<double>(static_cast<double>(sizeOf(item(descriptor, 2))), wa ? wa->fieldCount() : 0);
  } else {
    available = static_cast<double>(sizeOf(headings));
  }
  double longest = 0;
  Value lengths;
  Value rows = FIELDARRGEN(table ? descriptor : Value(), longest, full, current, sumSet ? *sums : Value(), headings,
                           data, lengths);
  const auto& heads = gridHeadings(language, sumSet);
  longest = std::max(longest, len(heads[0]));
  const double right = 2 + std::max(longest, 27.0) + 5;
  const double bottom = std::min(1 + std::max(available, static_cast<double>(sizeOf(full))) + 3, 24.0);
  const Value window = Value::array({Value(1), Value(2), Value::number(bottom), Value::number(right),
                                     Value(ABROWSESZIN()), Value(true), Value(3), Value(1)});
  const size_t shownAt = sumSet ? 4 : 3;
  const Value colours = Value::array({Value("{|x|if(TColor(" + std::to_string(shownAt) + "),{7,8},{15,8})}")});
  static const char* const titles[] = {"Lista oszlopok kiválasztása", "Kolumne wählen", "Column selection"};
  std::vector<Value> gridHeads;
  for (const char* h : heads) gridHeads.emplace_back(h);

  // The picker moves the column specs of the full set with its rows; its answer is not
  // consulted: the rows as the user left them decide, however it was closed.
  if (const rt::FunctionInfo* picker = rt::findFunction("AVALASZT")) {
    std::vector<Value> args{window,      Value(titles[language - 1]), Value::array(std::move(gridHeads)),
                            Value(true), colours,                     Value(),
                            descriptor,  full,                        Value(),
                            rows,        lengths};
    picker->fn(Args(std::span<Value>(args)));
    full = args[7];
  }

  std::vector<Value> chosen, summed;
  const std::string sumMark = CSUM();
  for (size_t i = 1; i <= sizeOf(full) && i <= sizeOf(rows); ++i) {
    const Value& row = item(rows, i);
    if (item(row, shownAt).logicalOr(false)) chosen.push_back(item(full, i));
    if (sumSet && item(row, 2).stringOr("") == sumMark) summed.push_back(item(full, i));
  }
  if (sumSet) *sums = Value::array(std::move(summed));
  current = Value::array(std::move(chosen));
  if (excursion) DBREST(saved);
  return current;
}

bool BRFLDSPEC(const Value& state, const Value& headings, const Value& data) {
  if (!state.isObject()) return false;
  rt::Object& s = *state.asObject();
  const Value before = s.getMember("aFldSpecW");
  const std::vector<Value> old = before.isArray() ? before.asArray()->items : std::vector<Value>{};
  Value full = s.getMember("aFldSpecSav"), current = before;
  if (!headings.isArray()) {
    Value sums = s.getMember("aSumSpecW");
    FIELDSEL(s.getMember("aDataBase"), full, current, &sums);
    s.setMember("aSumSpecW", sums);
  } else {
    FIELDSEL(Value(), full, current, nullptr, headings, data);
  }
  s.setMember("aFldSpecSav", full);
  s.setMember("aFldSpecW", current);
  if (sizeOf(current) != old.size()) return true;
  for (size_t i = 0; i < old.size(); ++i) {
    const Value& now = current.asArray()->items[i];
    if (now.type() != old[i].type() || !rt::valuesEqual(now, old[i], true)) return true;
  }
  return false;
}

VAB_REGISTER(ui_browse_fieldsel) {
  rt::registerFunction("FIELDSEL", [](Args a) {
    Value full = a[2], current = a[3], sums = a[4];
    Value r = FIELDSEL(a[1], full, current, &sums, a[5], a[6]);
    if (a.count() >= 2) a.ref(2) = full;
    if (a.count() >= 3) a.ref(3) = current;
    if (a.count() >= 4 && sums.isArray()) a.ref(4) = sums;
    return r;
  }, 3, 6);
  rt::registerFunction("FIELDARRGEN", [](Args a) {
    double longest = a[2].numberOr(0);
    Value lengths;
    Value r = FIELDARRGEN(a[1], longest, a[3], a[4], a[5], a[6], a[7], lengths);
    if (a.count() >= 2) a.ref(2) = Value::number(longest);
    if (a.count() >= 8) a.ref(8) = lengths;
    return r;
  }, 3, 8);
  rt::registerFunction("T_E_KERES", [](Args a) { return Value::number(static_cast<double>(T_E_KERES(a[1], a[2]))); }, 2, 2);
  rt::registerFunction("BRFLDSPEC", [](Args a) { return Value(BRFLDSPEC(a[1], a[2], a[3])); }, 1, 3);
}

}  // namespace vab::browse
