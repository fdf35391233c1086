#include "print/lists/query_filter.h"

#include <algorithm>
#include <memory>

#include "db/access/access.h"
#include "platform/rt/dates.h"
#include "platform/rt/error.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "print/lists/lists_util.h"
#include "ui/browse/datablocks.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/column_text.h"
#include "util/hungarian.h"
#include "util/value_text.h"

namespace vab {

using rt::Args;
using rt::Value;

namespace {

using lists_detail::elem;

bool startsStar(const Value& v) {
  return v.isString() && v.asString().starts_with('*') && rt::utf8Length(rt::alltrim(v.asString())) > 1;
}

// A leading "*" of a list part goes when more than the "*" is there.
std::string withoutStar(const std::string& part) {
  return startsStar(Value(part)) ? part.substr(1) : part;
}

using rt::text;

// A value given for a column of type `type`, as that type (a text typed for a number or a date
// is read as one; never pasted into code).
Value typed(const Value& v, char type) {
  if (type == 'N') {
    if (v.isString()) return Value(rt::val(rt::alltrim(v.asString())));
    if (v.isNil()) return Value(0);
  } else if (type == 'D') {
    if (v.isString()) return Value(rt::ctod(v.asString()));
    if (v.isNil()) return Value(rt::Date());
  } else if (type == 'C' || type == 'M' || type == 'L') {
    if (v.isNil()) return Value("");
  }
  return v;
}

// One comparison of the column value with a constant.
struct Term {
  enum Kind { Eq, Exact, Ge, Le, Contains } kind;
  Value value;
  bool fold = false;  // the column value is case-folded (H_UPPER) first
};
using Alternatives = std::vector<Term>;  // any of them
using Conjunction = std::vector<Alternatives>;  // all of them

Term::Kind kindOf(const std::string& op) {
  if (op == "==") return Term::Exact;
  if (op == ">=") return Term::Ge;
  if (op == "<=") return Term::Le;
  return Term::Eq;
}

struct Criterion {
  std::vector<Conjunction> any;
  bool negated = false;
  bool valOfColumn = false;  // a computed numeric column given as text: its value read as a number
};

bool termHolds(const Term& t, const Value& column) {
  Value folded;
  if (t.fold) {
    if (column.isNil()) folded = Value("");
    else if (column.isString()) folded = Value(H_UPPER(column.asString()));
    else rt::argError("H_UPPER", {column});
  }
  const Value& left = t.fold ? folded : column;
  switch (t.kind) {
    case Term::Contains:
      if (!left.isString()) rt::argError("$", {t.value, left});
      return left.asString().find(t.value.asString()) != std::string::npos;
    case Term::Exact:
      return rt::valuesEqual(left, t.value, true);
    case Term::Eq:
      if (left.isString() && t.value.isString()) return queryCompare(left, t.value) == 0;
      return rt::valuesEqual(left, t.value, false);
    case Term::Ge:
      return queryCompare(left, t.value) >= 0;
    case Term::Le:
      return queryCompare(left, t.value) <= 0;
  }
  return false;
}

bool criterionHolds(const Criterion& c, const Value& p) {
  Value converted;
  if (c.valOfColumn && p.isString()) converted = Value(rt::val(p.asString()));
  const Value& column = c.valOfColumn && p.isString() ? converted : p;
  bool result = c.any.empty();  // a criterion that tests nothing keeps every record
  for (const auto& conj : c.any) {
    bool all = true;
    for (const auto& alts : conj) {
      bool one = alts.empty();
      for (const auto& t : alts)
        if (termHolds(t, column)) {
          one = true;
          break;
        }
      if (!one) {
        all = false;
        break;
      }
    }
    if (all) {
      result = true;
      break;
    }
  }
  return c.negated ? !result : result;
}

Value testBlock(std::shared_ptr<const Criterion> c) {
  return Value(rt::CodeBlock::fromFunction([c](Args a) { return Value(criterionHolds(*c, a[1])); }));
}

// A term for one side of a row or a pair: the value as the column compares it.
Term sideTerm(const std::string& op, const Value& value, char type, bool trimText) {
  Term t{kindOf(op), Value(), false};
  if (type == 'C' || type == 'M') {
    std::string s = H_UPPER(text(value));
    t.value = Value(trimText ? std::string(rt::rtrim(s)) : s);
    t.fold = true;
  } else if (type == 'L') {
    const std::string s = text(value);
    t.value = Value(trimText ? std::string(rt::rtrim(s)) : s);
  } else {
    t.value = typed(value, type);
  }
  return t;
}

std::vector<std::string> indexKeys(table::WorkArea& w) {
  std::vector<std::string> keys;
  for (int i = 1; i <= w.orderCount(); ++i) {
    std::string k = rt::upper(w.orderKey(i));
    if (rt::alltrim(k).empty()) break;
    keys.push_back(std::move(k));
  }
  return keys;
}

// The index range of a plain field criterion, or NIL.
Value indexRange(table::WorkArea& w, int field, char type, const Value& row, bool tag) {
  const std::vector<std::string> keys = indexKeys(w);
  const std::string name = rt::upper(w.fieldName(field));
  const Value& e1 = elem(row, 1);
  const Value& e2 = elem(row, 2);
  const Value to = rt::isEmpty(e2) ? e1 : e2;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] != name) continue;
    if (type == 'C' && (startsStar(e1) || tag)) return Value();
    Value from = typed(e1, type), end = typed(to, type);
    if (type == 'C') {
      from = Value(std::string(rt::rtrim(text(from))));
      end = Value(std::string(rt::rtrim(text(end))));
    }
    return Value::array({Value(field), Value(static_cast<int>(i + 1)), from, end});
  }
  if (tag) return Value();
  for (size_t i = 0; i < keys.size(); ++i) {
    if (!VANFLDINDEX(field, keys[i])) continue;
    const std::string& k = keys[i];
    const bool hKey = k.starts_with("HUPPER");
    if (!((hKey && !text(e1).starts_with('*')) || k.starts_with("DTO"))) return Value();
    const int saved = w.order();
    w.setOrder(static_cast<int>(i + 1));
    Value range;
    if (k[0] == 'H') {
      // The start without its trailing blanks: a padded value would land past the longer keys
      // that begin with it.
      std::string from = HUPPER(rt::rtrim(text(e1)));
      std::string end = text(to);
      const Value key = w.keyValue();
      const size_t keyLen = key.isString() ? rt::utf8Length(key.asString()) : 0;
      if (rt::utf8Length(from) > keyLen) {
        from = std::string(rt::utf8Left(from, keyLen));
        end = std::string(rt::utf8Left(end, keyLen));
      }
      end = HUPPER(rt::alltrim(end));
      range = Value::array({Value(field), Value(static_cast<int>(i + 1)), Value(from), Value(end),
                            Value(static_cast<int>(rt::utf8Length(end)))});
    } else {
      const Value d = typed(e1, 'D');
      const std::string from = k.size() > 3 && k[3] == 'C' ? rt::dtoc(d.asDate()) : d.asDate().dtos();
      range = Value::array({Value(field), Value(static_cast<int>(i + 1)), Value(from), typed(to, 'D')});
    }
    w.setOrder(saved);
    return range;
  }
  return Value();
}

// The value block of a code look-up column {descriptor, key, shown field, ...}.
Value lookupBlock(const Value& spec, int baseArea) {
  const Value saved = lookup::DBORDSAV(elem(spec, 1));
  Value area;
  DBSELECT(elem(spec, 1), Value(false), Value(1), Value(), &area);
  const int lookArea = area.isNumeric() ? static_cast<int>(area.asInt()) : table::workAreas().current();
  bool isExpr = false;
  Value block;
  if (lookup::VANDBREL(baseArea, lookArea, &isExpr)) {
    block = browse::MFLDGETBLK(lookArea, elem(spec, 3));
    if (!saved.isNil())
      if (table::WorkArea* la = table::workAreas().area(lookArea)) la->setOrder(static_cast<int>(saved.asInt()));
  } else {
    block = isExpr ? browse::KKIF00(Value(lookArea), elem(spec, 2), elem(spec, 3), Value())
                   : browse::KKIF0(Value(lookArea), elem(spec, 2), elem(spec, 3), Value());
  }
  table::workAreas().select(baseArea);
  return block;
}

}  // namespace

int queryCompare(const Value& left, const Value& right) {
  if (left.isString() && right.isString()) {
    const std::string& r = right.asString();
    return rt::compareTexts(rt::utf8Left(left.asString(), rt::utf8Length(r)), r);
  }
  return rt::compareValues(left, right);
}

bool FELTKELL(const Value& row) {
  return !rt::isEmpty(elem(row, 1)) || !rt::isEmpty(elem(row, 2)) || !rt::isEmpty(elem(row, 4));
}

bool TAGOLOVAN(Value& value) {
  if (!value.isString()) return false;
  const std::string s = value.asString();
  const size_t pos = s.find(';');
  if (pos == std::string::npos || pos == 0) return false;
  if (!rt::alltrim(std::string_view(s).substr(pos + 1)).empty()) return true;
  value = Value(rt::padr(s.substr(0, pos), rt::utf8Length(s)));
  return false;
}

std::vector<std::string> listNeedles(const std::string& textIn) {
  std::vector<std::string> needles;
  std::string t = textIn;
  for (size_t pos; (pos = t.find(';')) != std::string::npos && pos > 0;) {
    const std::string part = t.substr(0, pos);
    std::string rest = t.substr(pos + 1);
    if (rt::alltrim(rest).empty()) {
      t = withoutStar(part);
      break;
    }
    needles.push_back(H_UPPER(withoutStar(part)));
    t = std::move(rest);
  }
  if (!rt::alltrim(t).empty()) needles.push_back(H_UPPER(rt::rtrim(t)));
  return needles;
}

std::string TOBBFELTGEN(const std::string& textIn) {
  std::string out;
  const auto needles = listNeedles(textIn);
  for (const auto& n : needles) {
    if (!out.empty()) out += ".or.";
    out += (n.find('\'') == std::string::npos ? "'" + n + "'" : "\"" + n + "\"") + "$H_Upper(p)";
  }
  return needles.size() > 1 ? "(" + out + ")" : out;
}

size_t MUVELETPOS(const std::string& key) {
  for (char c : {')', ',', '+'}) {
    const size_t p = key.find(c);
    if (p != std::string::npos) return p + 1;
  }
  return 0;
}

bool VANFLDINDEX(int field, const std::string& key) {
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w || field < 1 || field > w->fieldCount()) return false;
  const std::string k = rt::upper(key);
  const size_t at = k.find(rt::upper(w->fieldName(field)));
  if (at == std::string::npos) return false;
  const size_t op = MUVELETPOS(k);
  return op == 0 || at + 1 < op;
}

Value FLDBLK(int field) {
  return Value(rt::CodeBlock::fromFunction([field](Args) { return table::workAreas().need("FLDBLK").fieldGet(field); }));
}

Value LOGFLDBLK(int field) {
  return Value(rt::CodeBlock::fromFunction([field](Args) {
    return Value(LOG_DISP(table::workAreas().need("LOGFLDBLK").fieldGet(field).logicalOr(false)));
  }));
}

std::string criterionOperator(int k, int side, const Value& rows) {
  const Value& row = elem(rows, static_cast<size_t>(k));
  if (side == 2) return "<=";
  if (!rt::isEmpty(elem(row, 2))) return ">=";
  return elem(row, 3).isNil() ? "=" : "==";
}

Value FILTARRGEN(const Value& criteria, const Value& fields, Value& valueBlocks, Value* seek) {
  rt::Settings& sets = rt::currentTask().settings;
  const bool savedExact = sets.exact;
  sets.exact = false;
  table::WorkAreas& was = table::workAreas();
  const int baseArea = was.current();
  std::vector<Value> tests, values;
  if (seek) *seek = Value();
  try {
    const size_t rows = criteria.isArray() ? criteria.asArray()->size() : 0;
    for (size_t k = 1; k <= rows; ++k) {
      Value& row = criteria.asArray()->items[k - 1];
      if (!FELTKELL(row)) continue;
      const Value& spec = elem(fields, k);
      Value typeV;
      lookup::CADATGEN(spec, &typeV);
      const char type = typeV.isString() && !typeV.asString().empty() ? static_cast<char>(std::toupper(typeV.asString()[0])) : 'C';
      const Value other = elem(row, 4);
      auto c = std::make_shared<Criterion>();
      c->negated = other.isString() && other.asString() == "!";

      if (spec.isNumeric()) {
        const int field = static_cast<int>(spec.asInt());
        if (type != 'L') {
          values.push_back(FLDBLK(field));
          bool tag = false;
          if (type == 'C' && row.isArray() && !row.asArray()->items.empty()) tag = TAGOLOVAN(row.asArray()->items[0]);
          table::WorkArea* base = was.area(baseArea);
          if (seek && seek->isNil() && base && base->orderCount() > 0 && !c->negated && !other.isArray())
            *seek = indexRange(*base, field, type, row, tag);
        } else {
          values.push_back(LOGFLDBLK(field));
        }
      } else if (spec.isArray() && elem(spec, 1).isArray()) {
        values.push_back(lookupBlock(spec, baseArea));
      } else {
        values.push_back(elem(spec, 2));
        if (type == 'N') c->valOfColumn = !elem(row, 1).isNumeric();
      }

      // The terms of the row's own sides, all of which must hold.
      const bool charLike = type == 'C' || type == 'M' || type == 'L';
      const bool exactFlag = !elem(row, 3).isNil();
      Conjunction main;
      const size_t sides = std::min<size_t>(row.isArray() ? row.asArray()->size() : 0, 2);
      for (size_t l = 1; l <= sides; ++l) {
        const Value value = elem(row, l);
        const bool go = !rt::isEmpty(value) || (l == 1 && !rt::isEmpty(other)) || (l == 2 && other.isArray());
        if (!go) continue;
        if (l == 1 || !rt::isEmpty(value)) {
          Value probe = value;
          const bool list = charLike && !rt::isEmpty(value) && TAGOLOVAN(probe);
          if (list) {
            main.clear();
            Alternatives alts;
            for (auto& n : listNeedles(value.asString())) alts.push_back(Term{Term::Contains, Value(n), true});
            main.push_back(std::move(alts));
          } else if (charLike && !rt::isEmpty(value) && startsStar(value)) {
            main.push_back({Term{Term::Contains, Value(H_UPPER(std::string(rt::rtrim(value.asString())).substr(1))), true}});
          } else {
            const bool trim = !exactFlag && rt::isEmpty(other);
            main.push_back({sideTerm(criterionOperator(static_cast<int>(k), static_cast<int>(l), criteria), value, type, trim)});
          }
        }
        if (other.isArray() && l == 2) {
          if (rt::isEmpty(elem(row, 1)) && rt::isEmpty(elem(row, 2))) main.clear();
          if (!main.empty()) c->any.push_back(std::move(main));
          main.clear();
          const size_t pairs = other.asArray()->size();
          for (size_t j = 1; j <= pairs; ++j) {
            const Value& pair = other.asArray()->items[j - 1];
            if (!pair.isArray() || (rt::isEmpty(elem(pair, 1)) && rt::isEmpty(elem(pair, 2)))) continue;
            Conjunction part;
            for (size_t s = 1; s <= 2; ++s)
              if (!rt::isEmpty(elem(pair, s)))
                part.push_back({sideTerm(criterionOperator(static_cast<int>(j), static_cast<int>(s), other), elem(pair, s), type, false)});
            c->any.push_back(std::move(part));
          }
        }
      }
      if (!main.empty()) c->any.insert(c->any.begin(), std::move(main));
      tests.push_back(testBlock(std::move(c)));
    }
  } catch (...) {
    was.select(baseArea);
    sets.exact = savedExact;
    throw;
  }
  was.select(baseArea);
  sets.exact = savedExact;
  valueBlocks = Value::array(std::move(values));
  return Value::array(std::move(tests));
}

VAB_REGISTER(print_lists_query_filter) {
  rt::registerFunction("FELTKELL", [](Args a) { return Value(FELTKELL(a[1])); }, 1, 1);
  rt::registerFunction(
      "TAGOLOVAN",
      [](Args a) {
        if (a.count() < 1) return Value(false);
        Value v = a[1];
        const bool r = TAGOLOVAN(v);
        a.ref(1) = v;
        return Value(r);
      },
      1, 1);
  rt::registerFunction("TOBBFELTGEN", [](Args a) { return Value(TOBBFELTGEN(text(a[1]))); }, 1, 1);
  rt::registerFunction("MUVELETPOS", [](Args a) { return Value(static_cast<int>(MUVELETPOS(text(a[1])))); }, 1, 1);
  rt::registerFunction("VANFLDINDEX", [](Args a) { return Value(VANFLDINDEX(static_cast<int>(a[1].numberOr(0)), text(a[2]))); }, 2, 2);
  rt::registerFunction("FLDBLK", [](Args a) { return FLDBLK(static_cast<int>(a[1].numberOr(0))); }, 1, 1);
  rt::registerFunction("LOGFLDBLK", [](Args a) { return LOGFLDBLK(static_cast<int>(a[1].numberOr(0))); }, 1, 1);
  rt::registerFunction(
      "FILTARRGEN",
      [](Args a) {
        Value blocks;
        Value seek;
        Value r = FILTARRGEN(a[1], a[2], blocks, a.count() >= 4 ? &seek : nullptr);
        if (a.count() >= 3) a.ref(3) = blocks;
        if (a.count() >= 4) a.ref(4) = seek;
        return r;
      },
      2, 4);
}

}  // namespace vab
