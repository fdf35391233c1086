#include "print/lists/fast_range.h"

#include <unordered_set>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/lists/lists_util.h"
#include "print/lists/query_filter.h"

namespace vab {

using rt::Args;
using rt::Value;

namespace {

using lists_detail::elem;

bool sameType(const Value& v, char type) { return type == 'N' ? v.isNumeric() : v.isDate(); }

// A {from, to} the collection applies as the scan's test does: a from value of the field's
// type and an empty to value (equality) or one of that type (closed range).
bool collectable(const Value& from, const Value& to, char type) {
  return !rt::isEmpty(from) && sameType(from, type) && (rt::isEmpty(to) || sameType(to, type));
}

// The row's values as {from, to} pairs, or nothing when a form is not one the collection
// applies exactly (a further value with only a to side, a text for a number...).
bool valuePairs(const Value& row, char type, std::vector<std::pair<Value, Value>>& out) {
  if (!collectable(elem(row, 1), elem(row, 2), type)) return false;
  out.emplace_back(elem(row, 1), elem(row, 2));
  const Value& other = elem(row, 4);
  if (rt::isEmpty(other)) return true;
  if (!other.isArray()) return false;
  for (const auto& pair : other.asArray()->items) {
    if (!pair.isArray() || (rt::isEmpty(elem(pair, 1)) && rt::isEmpty(elem(pair, 2)))) continue;  // the scan skips it too
    if (!collectable(elem(pair, 1), elem(pair, 2), type)) return false;
    out.emplace_back(elem(pair, 1), elem(pair, 2));
  }
  return true;
}

// The header descriptor kept in the memory variable named after the header's alias.
Value headerDescriptor(const std::string& alias) {
  Value d;
  if (!rt::findVar(alias, d) || !TableDesc::isDescriptor(d)) return Value();
  return d;
}

}  // namespace

Value TGGYORSIT(const Value& criteria, const Value& fields, int& nDel) {
  table::WorkAreas& was = table::workAreas();
  table::WorkArea* item = was.currentArea();
  if (!item) return Value::array();
  const std::string alias = rt::upper(item->alias());
  const size_t tet = alias.find("TET", 1);
  if (tet == std::string::npos || item->order() < 1 || item->orderCount() < 1 ||
      rt::upper(item->orderKey()) != rt::upper(item->orderKey(1)))
    return Value::array();
  const std::string headAlias = rt::strtran(alias, "TET", "FEJ");
  const Value desc = headerDescriptor(headAlias);
  if (desc.isNil()) return Value::array();
  const int headArea = was.areaOf(headAlias);
  table::WorkArea* head = headArea ? was.area(headArea) : nullptr;
  if (!head) return Value::array();
  const TableDesc td(desc);
  if (td.indexCount() < 1) return Value::array();
  const int itemArea = was.current();
  const uint32_t headRec = head->recNo();
  const bool headEof = head->eof();
  auto backToHeader = [&] {
    if (headEof) head->goTo(head->lastRec() + 1);
    else if (head->recNo() != headRec) head->goTo(headRec);
  };

  const size_t rows = fields.isArray() ? fields.asArray()->size() : 0;
  int setCount = 0;
  for (size_t i = 1; i <= rows; ++i) {
    const Value& row = elem(criteria, i);
    if (FELTKELL(row)) ++setCount;
    const Value& spec = elem(fields, i);
    if (rt::isEmpty(elem(row, 1)) || !spec.isArray() || !elem(spec, 1).isArray()) continue;
    if (!TableDesc::isDescriptor(elem(spec, 1)) || rt::upper(TableDesc(elem(spec, 1)).file()) != headAlias) continue;
    if (!elem(spec, 3).isNumeric()) continue;
    const int nMezo = static_cast<int>(elem(spec, 3).asInt());
    if (nMezo < 1 || nMezo > head->fieldCount()) continue;
    if (elem(row, 4).isString() && elem(row, 4).asString() == "!") continue;
    // Texts compare by prefix and by the exact flag in the scan; only dates and numbers are
    // collected here, where equality and ranges mean the same in both.
    const char type = head->file().fields()[static_cast<size_t>(nMezo - 1)].type;
    if (type != 'N' && type != 'D') continue;
    std::vector<std::pair<Value, Value>> values;
    if (!valuePairs(row, type, values)) continue;
    const std::string fieldName = rt::upper(head->fieldName(nMezo));

    for (int j = 1; j <= td.indexCount(); ++j) {
      if (rt::upper(rt::alltrim(td.index(j).key)) != fieldName) continue;
      if (j > head->orderCount()) continue;
      const int savedOrder = head->order();
      head->setOrder(j);
      head->seek(values[0].first, true);
      const bool reached = head->found() || (!head->eof() && rt::compareValues(head->fieldGet(nMezo), values[0].first) >= 0);
      if (!reached) {
        head->setOrder(savedOrder);
        backToHeader();
        continue;
      }
      const int keyField = head->fieldPos(rt::alltrim(td.index(1).key));
      if (keyField < 1) {
        head->setOrder(savedOrder);
        backToHeader();
        was.select(itemArea);
        return Value::array();
      }
      const uint32_t limit = head->lastRec() > 10000 || item->lastRec() > 100000 ? head->lastRec() / 2 : 99999999u;
      std::vector<Value> keys;
      std::unordered_set<std::string> seen;  // a document found by two values is listed once, as the scan lists its lines
      size_t capacity = 1000;
      bool gaveUp = false;
      for (size_t n = 0; n < values.size() && !gaveUp; ++n) {
        const Value& from = values[n].first;
        const Value& to = values[n].second;
        if (n > 0) head->seek(from, true);
        while (!head->eof()) {
          const Value v = head->fieldGet(nMezo);
          const bool holds = rt::isEmpty(to) ? rt::valuesEqual(v, from, true)
                                              : rt::compareValues(v, from) >= 0 && rt::compareValues(v, to) <= 0;
          if (!holds) break;
          if (!head->deleted()) {
            const Value key = head->fieldGet(keyField);
            if (seen.insert(rt::debugString(key)).second) {
              if (keys.size() == capacity) {
                if (keys.size() > limit) {
                  gaveUp = true;
                  break;
                }
                capacity += 500;
              }
              keys.push_back(key);
            }
          }
          head->skip();
        }
      }
      head->setOrder(savedOrder);
      backToHeader();
      was.select(itemArea);
      if (gaveUp) return Value::array();
      if (!keys.empty()) {
        nDel = setCount;
        return Value::array(std::move(keys));
      }
    }
  }
  return Value::array();
}

VAB_REGISTER(print_lists_fast_range) {
  rt::registerFunction(
      "TGGYORSIT",
      [](Args a) {
        int nDel = a.count() >= 3 ? static_cast<int>(a[3].numberOr(0)) : 0;
        Value r = TGGYORSIT(a[1], a[2], nDel);
        if (a.count() >= 3 && !r.asArray()->items.empty()) a.ref(3) = Value(nDel);
        return r;
      },
      2, 3);
  // The error handler of a guarded look-up: leaves the guarded step for its recovery branch.
  rt::registerFunction("DBFGENERROR", [](Args) -> Value { rt::breakSequence(Value()); }, 0, -1);
}

}  // namespace vab
