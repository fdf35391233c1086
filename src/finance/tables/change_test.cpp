// The change test of finance documents: was a document modified or deleted on a given day in one
// of the fields that matter to finance, read from the change trace (headers TRANZF, changed-field
// rows TRANZT).
#include <algorithm>
#include <string>
#include <vector>

#include "db/trace/trace.h"
#include "finance/tables/form_helpers.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::finance {

using rt::Args;
using rt::Value;

namespace {

struct FfWatched {
  const char* table;
  std::vector<int> fixed;
  std::vector<std::pair<const char*, bool>> optional;  // name, only with business lines
  bool currency = false;                               // the three currency fields from nSzDevPos
};

const std::vector<FfWatched>& watchedTables() {
  static const std::vector<FfWatched> t{
      {"SZLAFEJ", {2, 6, 12}, {{"SZTEMASZAM", false}, {"SZFUZLAG", true}, {"SZAFADAT", false}, {"KAFAKDATUM", false}}, true},
      {"SZLATET", {3, 4, 5, 6}, {}},
      {"BSZLAFEJ", {3, 2, 7, 12, 20, 21, 22},
       {{"BFOKSZ", false}, {"BROGZKOD", true}, {"BSZAFADAT", false}, {"BFATIPKOD", false}, {"BAFADEVARF", false}, {"BAFAKDATUM", false}}},
      {"BSZLATET", {3, 4, 5, 6, 7}, {{"BTEMASZAM", false}}},
      {"PTARFEJ", {3, 4, 6, 17, 18}, {{"PTUZLAG", true}}},
      {"PTARTET", {4, 5, 6, 7}, {}},
      {"BANKBIZ", {2, 12, 6, 9, 15, 20, 24, 25}, {}},
  };
  return t;
}

std::string tableNameOf(const Value& desc) {
  if (!desc.isArray() || desc.asArray()->size() == 0) return {};
  const Value& head = desc.asArray()->at(1);
  const Value name = head.isArray() && head.asArray()->size() > 0 ? head.asArray()->at(1) : head;
  return rt::upper(rt::alltrim(name.stringOr("")));
}

bool contains(const std::vector<int>& list, int n) { return std::find(list.begin(), list.end(), n) != list.end(); }

}  // namespace

std::vector<int> BVALTMEZOK(const std::string& tableName) {
  for (const FfWatched& w : watchedTables()) {
    if (tableName != w.table) continue;
    std::vector<int> list = w.fixed;
    if (w.currency) {
      const Value pos = rt::publics::exists("nSzDevPos") ? rt::publics::get("nSzDevPos") : Value();
      if (pos.isNumeric() && pos.asInt() > 0)
        for (int i = 0; i < 3; ++i) list.push_back(static_cast<int>(pos.asInt()) + i);
    }
    table::WorkArea* area = table::workAreas().area(table::workAreas().areaOf(w.table));
    if (area) {
      const bool lines = rt::varExists("Uzletag");
      for (const auto& [name, withLines] : w.optional)
        if (!withLines || lines)
          if (const int p = area->fieldPos(name); p > 0) list.push_back(p);
    }
    return list;
  }
  return {};
}

bool FBIZMOD(const Value& desc, const Value& key, const Value& date, Value* kind) {
  const std::string name = tableNameOf(desc);
  if (!TRACEKELL()) return true;
  bool result = false;
  Value save, area;
  if (DBSET(rt::publics::get("tranzf"), save, Value(3), &area)) {
    table::WorkArea* h = table::workAreas().currentArea();
    std::string search = rt::padr(name, 8) + std::string(rt::ltrim(DATATOSTR(key)));
    // A longer bank document number must not match a shorter one.
    if (name == "BANKBIZ") search += " ";
    auto headerKey = [h] { return h->fieldGet("TRFILE").stringOr("") + h->fieldGet("TRKULCS").stringOr(""); };
    if (h) h->seek(Value(search), true);
    if (h && !h->eof() && headerKey().starts_with(search)) {
      const std::vector<int> watched = BVALTMEZOK(name);
      const rt::Date day = date.isDate() ? date.asDate() : rt::Date();
      while (!h->eof() && headerKey().starts_with(search)) {
        const Value d = h->fieldGet("TRDATUM");
        const std::string k(rt::alltrim(h->fieldGet("TRJELL").stringOr("")));
        if (d.isDate() && d.asDate() == day && (k == "M" || k == "T")) {
          if (kind) {
            const std::string was(rt::alltrim(kind->stringOr("")));
            if (was.empty()) *kind = Value(k);
            else if (was == "M" && k == "T") *kind = Value("T");
          }
          const Value id = h->fieldGet("TRAZON");
          Value rowsSave, rowsArea;
          if (DBSET(rt::publics::get("tranzt"), rowsSave, Value(1), &rowsArea)) {
            table::WorkArea* r = table::workAreas().currentArea();
            if (r->seek(id, false)) {
              while (!r->eof() && rt::valuesEqual(r->fieldGet("TRTAZON"), id, true)) {
                const int field = static_cast<int>(r->fieldGet("TRTMEZO").numberOr(0));
                const std::string other(rt::upper(rt::alltrim(r->fieldGet("TRTFILE").stringOr(""))));
                result = other.empty() ? contains(watched, field) : contains(BVALTMEZOK(other), field);
                if (result) break;
                r->skip(1);
              }
            }
            DBREST(rowsSave);
          }
        }
        if (result) break;
        h->skip(1);
      }
    }
    DBREST(save);
  }
  if (!result && (name == "SZLAFEJ" || name == "BSZLAFEJ")) {
    Value copy = kind ? *kind : Value();
    const Value lines = rt::publics::exists(name == "SZLAFEJ" ? "szlatet" : "bszlatet")
                            ? rt::publics::get(name == "SZLAFEJ" ? "szlatet" : "bszlatet")
                            : Value();
    if (lines.isArray()) result = FBIZMOD(lines, key, date, &copy);
  }
  return result;
}

VAB_REGISTER(finance_change_test) {
  rt::registerFunction("BVALTMEZOK", [](Args a) {
    std::vector<Value> items;
    for (int n : BVALTMEZOK(a[1].stringOr(""))) items.emplace_back(n);
    return Value::array(std::move(items));
  }, 1, 1);
  rt::registerFunction("FBIZMOD", [](Args a) {
    Value* kind = a.count() >= 4 ? &a.ref(4) : nullptr;
    return Value(FBIZMOD(a[1], a[2], a[3], kind));
  }, 3, 4);
}

}  // namespace vab::finance
