#include "print/lists/criteria_entry.h"

#include <cctype>

#include "db/access/access.h"
#include "platform/rt/dates.h"
#include "platform/rt/literal.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/lists/lists_util.h"
#include "ui/form/form_keys.h"
#include "ui/tips/tooltip_texts.h"
#include "util/byname.h"

namespace vab {

using rt::Value;
using rt::Date;

namespace {

using lists_detail::elem, lists_detail::call;

void extend(const Value& a, size_t n) {
  if (a.isArray() && a.asArray()->size() < n) a.asArray()->items.resize(n);
}

Value member(const Value& obj, const char* name) { return obj.isObject() ? obj.asObject()->getMember(name) : Value(); }

void setColour(const Value& get, int colour) { call(get, "SetColorBg", {Value(colour)}); }

// The criterion number (1) or the from/to slot (2) of an entry field.
int subscript(const Value& get, size_t i) { return static_cast<int>(elem(member(get, "Subscript"), i).numberOr(0)); }

int colourOfMark(const Value& mark) {
  if (mark.isLogical()) return kColourEmptyMark;
  if (mark.isString()) return kColourNegated;
  if (mark.isArray()) return kColourAlternatives;
  return -1;
}

Date dateOf(const Value& v) {
  if (v.isDate()) return v.asDate();
  if (v.isNumeric()) return Date::stod(rt::fixedText(v.asNumber(), 0));
  if (v.isString()) return Date::stod(std::string(rt::alltrim(v.asString())));
  return Date();
}

}  // namespace

void SETFLDCOLOR(const Value& get, const Value& row, const Value& mark) {
  if (!row.isArray()) return;
  extend(row, 4);
  Value& slot = row.asArray()->at(4);
  if (!slot.isNil()) {
    setColour(get, kColourPlain);
    slot = Value();
  } else {
    setColour(get, mark.isLogical() ? kColourEmptyMark : kColourNegated);
    slot = mark;
  }
}

void AMINTACONV(const Value& row, const Value& type) {
  if (type.stringOr("") != "D" || !row.isArray()) return;
  for (size_t k = 1; k <= 2 && k <= row.asArray()->size(); ++k) {
    Value& v = row.asArray()->at(static_cast<int64_t>(k));
    v = Value(rt::isEmpty(v) ? Date() : dateOf(v));
  }
}

void FELTSPECFELD(const Value& text, const Value& gets, const Value& range) {
  if (!text.isString() || rt::isEmpty(text)) return;
  Value rows, sortMap;
  if (!rt::findVar("aFelt", rows) || !rows.isArray()) return;
  rt::findVar("aSortEltol", sortMap);
  const double lowest = elem(range, 1).numberOr(0), highest = elem(range, 2).numberOr(0);
  const std::string& all = text.asString();
  for (size_t start = 0; start <= all.size();) {
    size_t end = all.find('\n', start);
    if (end == std::string::npos) end = all.size();
    std::string raw = all.substr(start, end - start);
    std::erase(raw, '\r');
    const std::string line(rt::alltrim(raw));
    start = end + 1;
    const size_t colon = line.find(':');
    if (line.empty() || colon == std::string::npos) continue;
    const std::string v = line.substr(colon + 1);
    if (rt::alltrim(v).empty()) continue;
    const double j = rt::val(line.substr(0, colon)).value;
    if (j <= 0 || j < lowest || j > highest) continue;
    size_t pos = 0;
    if (sortMap.isArray())
      for (const Value& e : sortMap.asArray()->items)
        if (elem(e, 2).isNumeric() && elem(e, 2).asNumber() == j) {
          pos = static_cast<size_t>(elem(e, 1).numberOr(0));
          break;
        }
    if (pos == 0 || pos > rows.asArray()->size()) continue;
    const Value current = elem(elem(rows, pos), 1);
    const char type = rt::valType(current);
    Value row;
    if (rt::ltrim(v).starts_with("{")) {
      if (!rt::readLiteral(v, row) || !row.isArray() || row.asArray()->items.empty()) continue;
      if (rt::valType(elem(row, 1)) != type) {
        const Value t(std::string(1, type));
        AMINTACONV(row, t);
        if (const Value& alts = elem(row, 4); alts.isArray())
          for (const Value& a : alts.asArray()->items) AMINTACONV(a, t);
      }
    } else {
      const size_t semi = v.find(';');
      const std::string lo = v.substr(0, semi), hi = semi == std::string::npos ? std::string() : v.substr(semi + 1);
      if (type == 'C') {
        const size_t width = rt::utf8Length(current.asString());
        row = Value::array({Value(rt::padr(lo, width)), Value(rt::padr(hi, width))});
      } else if (type == 'D') {
        row = Value::array({Value(rt::ctod(rt::alltrim(lo))), Value(rt::ctod(rt::alltrim(hi)))});
      } else if (type == 'N') {
        row = Value::array({Value(rt::val(lo)), Value(rt::val(hi))});
      } else {
        continue;
      }
    }
    if (rt::isEmpty(row)) continue;
    auto& slot = rows.asArray()->at(static_cast<int64_t>(pos));
    const bool whole = row.asArray()->size() > 2;
    if (whole) slot = row;
    // The rows are what the query reads: they take the values whether or not a field shows them.
    else if (slot.isArray()) {
      extend(slot, 2);
      slot.asArray()->at(1) = elem(row, 1);
      if (!rt::isEmpty(elem(row, 2))) slot.asArray()->at(2) = elem(row, 2);
    }
    if (!gets.isArray()) continue;
    const auto& list = gets.asArray()->items;
    for (size_t g = 0; g < list.size(); ++g) {
      if (subscript(list[g], 1) != static_cast<int>(pos)) continue;
      call(list[g], "SetData", {elem(row, 1)});
      if (!rt::isEmpty(elem(row, 2)) && g + 1 < list.size() && subscript(list[g + 1], 1) == static_cast<int>(pos))
        call(list[g + 1], "SetData", {elem(row, 2)});
      if (whole)
        if (const int c = colourOfMark(elem(row, 4)); c >= 0) setColour(list[g], c);
      break;
    }
  }
}

void AFELTISM(const Value& rows, const Value& previous, const Value& gets, const Value& cargo) {
  if (gets.isArray())
    for (const Value& g : gets.asArray()->items) {
      const int r = subscript(g, 1), c = subscript(g, 2);
      if (r < 1 || !previous.isArray() || static_cast<size_t>(r) > previous.asArray()->size()) continue;
      const Value prev = elem(previous, static_cast<size_t>(r));
      if (rt::isEmpty(prev)) continue;
      if (const Value v = elem(prev, static_cast<size_t>(c)); !rt::isEmpty(v)) call(g, "SetData", {v});
      const Value row = elem(rows, static_cast<size_t>(r));
      if (prev.isArray() && prev.asArray()->size() > 2 && row.isArray() && row.asArray()->size() < prev.asArray()->size()) {
        const size_t from = std::max<size_t>(row.asArray()->size(), 2);
        extend(row, prev.asArray()->size());
        for (size_t k = from + 1; k <= prev.asArray()->size(); ++k) row.asArray()->at(static_cast<int64_t>(k)) = elem(prev, k);
        if (const Value& mark = elem(prev, 4); !rt::isEmpty(mark))
          setColour(g, mark.isArray() ? kColourAlternatives : mark.isLogical() ? kColourEmptyMark : kColourNegated);
      }
    }
  if (!cargo.isArray()) return;
  table::WorkAreas& areas = table::workAreas();
  for (int n = 1; n <= 30; ++n) {
    table::WorkArea* a = areas.area(n);
    if (!a || a->alias().empty()) continue;
    for (const Value& pair : cargo.asArray()->items)
      if (elem(pair, 1).isString() && elem(pair, 1).asString() == a->alias()) {
        a->cargo = elem(pair, 2);
        break;
      }
  }
}

Value LPICGEN(const Value& text, const Value& control) {
  Value c = control.isArray() ? control : Value::array();
  extend(c, 3);
  std::string pic;
  for (const char ch : text.stringOr(""))
    if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) pic += ch == '.' || ch == ',' ? ch : '9';
  c.asArray()->at(3) = Value(pic);
  return c;
}

void VEZERSET(const Value& controls, int n) {
  if (!controls.isArray() || n < 1) return;
  extend(controls, static_cast<size_t>(n));
  const Value valid(rt::CodeBlock::fromFunction([n](rt::Args) {
    Value rows;
    rt::findVar("aFelt", rows);
    const Value v = elem(elem(rows, static_cast<size_t>(n)), 1);
    return Value(v.isString() && rt::utf8Length(v.asString()) <= 1 && std::string(" NIJY").find(v.asString().empty() ? " " : v.asString()) != std::string::npos);
  }, "{||aFelt[" + std::to_string(n) + "][1]$\" NIJY\"}"));
  controls.asArray()->at(n) = Value::array({Value(), valid, Value("@!")});
}

Value GFNAME(const Value& spec) {
  if (!elem(spec, 1).isArray()) return {};
  table::WorkAreas& areas = table::workAreas();
  const int before = areas.current();
  const std::string alias = elem(elem(elem(spec, 1), 1), 1).stringOr("");
  if (alias.empty() || !areas.select(alias)) DBSELECT(elem(spec, 1), Value(false), Value(1));
  Value name;
  if (elem(spec, 3).isArray()) name = GFNAME(elem(spec, 3));
  else if (table::WorkArea* a = areas.currentArea(); a && elem(spec, 3).isNumeric()) {
    const int n = static_cast<int>(elem(spec, 3).asNumber());
    if (n >= 1 && n <= a->fieldCount()) name = Value(a->fieldName(n));
  }
  areas.select(before);
  return name;
}

std::string GENLSTHELP(const Value& spec, const Value& control) {
  if (!elem(control, 4).isNil()) return elem(control, 4).stringOr("");
  if (spec.isArray()) {
    const Value n = GFNAME(spec);
    return n.isString() && !n.asString().empty() ? n.asString() : " ";
  }
  if (spec.isNumeric()) {
    table::WorkArea* a = table::workAreas().currentArea();
    const int n = static_cast<int>(spec.asNumber());
    return a && n >= 1 && n <= a->fieldCount() ? a->fieldName(n) : std::string();
  }
  return {};
}

std::string LEVTOOLTIP(const Value& help, const Value& type, const Value& valid) {
  std::vector<Value> keys;
  if (valid.isBlock()) {
    const std::string src = rt::upper(valid.asBlock()->source());
    if (src.find("EDIT") != std::string::npos || src.find("VEVOELL") != std::string::npos) keys.push_back(Value(10));
  }
  const std::string t = type.stringOr("");
  if (t == "C" && keys.empty()) keys.insert(keys.end(), {Value(15), Value(16), Value(17)});
  else if (t == "D") keys.insert(keys.end(), {Value(12), Value(18)});
  else if (t == "N") keys.insert(keys.end(), {Value(16), Value(17), Value(18)});
  return R_TOOL(Value::array(std::move(keys)), help);
}

Value criteriaHotKeys() {
  Value keys = Value::array();
  for (const auto& [hot, n] : {std::pair{-40, 11}, std::pair{-41, 12}})
    if (util::callIfExists("SETKEY_R", {Value(hot)}).isBlock()) form::SETGETKEY(n, keys);
  return keys;
}

VAB_REGISTER(print_lists_criteria_entry) {
  using rt::Args;
  rt::registerFunction("SETFLDCOLOR", [](Args a) { SETFLDCOLOR(a[1], a[2], a[3]); return Value(); }, 3, 3);
  rt::registerFunction("FELTSPECFELD", [](Args a) { FELTSPECFELD(a[1], a[2], a[3]); return Value(); }, 3, 3);
  rt::registerFunction("AMINTACONV", [](Args a) { AMINTACONV(a[1], a[2]); return Value(); }, 2, 2);
  rt::registerFunction("AFELTISM", [](Args a) { AFELTISM(a[1], a[2], a[3], a[4]); return Value(); }, 4, 4);
  rt::registerFunction("LPICGEN", [](Args a) { return LPICGEN(a[1], a[2]); }, 1, 2);
  rt::registerFunction("VEZERSET", [](Args a) { VEZERSET(a[1], static_cast<int>(a[2].numberOr(0))); return Value(); }, 2, 2);
  rt::registerFunction("GENLSTHELP", [](Args a) { return Value(GENLSTHELP(a[1], a[2])); }, 1, 2);
  rt::registerFunction("GFNAME", [](Args a) { return GFNAME(a[1]); }, 1, 1);
  rt::registerFunction("LEVTOOLTIP", [](Args a) { return Value(LEVTOOLTIP(a[1], a[2], a[3])); }, 1, 3);
}

}  // namespace vab
