#include "print/report/slist_table.h"

#include <algorithm>
#include <cmath>

#include "db/access/access.h"
#include "platform/rt/registry.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/job/list_helpers.h"
#include "print/report/report_util.h"
#include "print/report/task_part.h"
#include "ui/lookup/column_text.h"
#include "util/byname.h"
#include "util/callstack.h"
#include "util/value_text.h"

namespace vab::report {

using rt::Value;

namespace {

using detail::elem, detail::sizeOf, detail::sameValue;

// Digits after the first "." of a number's display text.
int decimalsOf(const std::string& text) {
  const size_t p = text.find('.');
  return p == std::string::npos ? 0 : static_cast<int>(text.size() - p - 1);
}

// The declared width of a column that is a field of the current area, else 0.
int declaredWidth(const Value& spec) {
  table::WorkArea* a = table::workAreas().currentArea();
  if (!a || !spec.isNumeric()) return 0;
  const int n = static_cast<int>(spec.asNumber());
  if (n < 1 || n > a->fieldCount()) return 0;
  return a->fieldDef(n).len;
}

// Gives field `pos` of the table open in `area` the width `len`: the table is rebuilt with the
// wider field, its rows carried over, and reopened in the same area with its indexes.
void widenField(int area, int pos, int len, int dec) {
  table::WorkAreas& areas = table::workAreas();
  table::WorkArea* wa = areas.area(area);
  if (!wa) return;
  const uint32_t rec = wa->recNo();
  const int order = wa->order();
  std::vector<std::string> bags;
  for (int i = 1; i <= wa->orderCount(); ++i)
    if (std::find(bags.begin(), bags.end(), wa->orderBag(i)) == bags.end()) bags.push_back(wa->orderBag(i));
  std::vector<table::FieldDef> fields = wa->structure();
  fields[pos - 1].len = len;
  fields[pos - 1].dec = dec;
  table::OpenSpec spec;
  spec.file = wa->file().path();
  spec.alias = wa->alias();
  spec.shared = wa->shared();
  spec.engine = wa->engine();
  const int selected = areas.current();
  areas.close(area);
  table::restructure(spec.file, fields, spec.engine);
  areas.use(spec, area);
  table::WorkArea* now = areas.area(area);
  for (const std::string& b : bags) now->addIndexFile(b);
  if (!bags.empty()) now->reindex();
  now->setOrder(order);
  now->goTo(rec);
  areas.select(selected);
}

// The width of a number's text with `dec` decimals (as fixedText writes it); a whole number
// without decimals is counted without making the text.
int numberWidth(double d, int dec) {
  if (dec == 0 && std::fabs(d) < 1e15 && d == std::trunc(d)) {
    int n = std::signbit(d) ? 2 : 1;  // fixedText writes -0 as "-0"
    for (double a = std::fabs(d); a >= 10; a = std::floor(a / 10)) ++n;
    return n;
  }
  return static_cast<int>(rt::fixedText(d, dec).size());
}

// Stores a value into a field of the current area whole: a text or number longer than the
// field widens the field first.
void putWhole(int area, int pos, const Value& v) {
  table::WorkArea* wa = table::workAreas().area(area);
  if (!wa || pos < 1 || pos > wa->fieldCount()) return;
  const table::FieldDef f = wa->fieldDef(pos);
  if (f.type == 'C' && v.isString()) {
    const int need = static_cast<int>(rt::utf8Length(rt::rtrim(v.asString())));
    if (need > f.len) widenField(area, pos, need, 0);
  } else if (f.type == 'N' && v.isNumeric()) {
    const int need = numberWidth(v.asNumber(), f.dec);
    if (need > f.len) widenField(area, pos, need, f.dec);
  }
  table::workAreas().area(area)->fieldPut(pos, v);
}

bool fitsField(char type, const Value& v) {
  switch (type) {
    case 'C': case 'M': return v.isString();
    case 'N': case 'F': return v.isNumeric();
    case 'D': return v.isDate();
    case 'L': return v.isLogical();
    default: return false;
  }
}

}  // namespace

ScreenListState& screenListState() { return taskPart<ScreenListState>(); }

int screenListKeyField(int nWork, const std::string& keyExpr) {
  table::WorkArea* w = table::workAreas().area(nWork);
  return w ? std::max(w->fieldPos(rt::alltrim(keyExpr)), 0) : 0;
}

rt::BlockPtr screenListKeyBlock(int nWork, const std::string& keyExpr) {
  rt::BlockPtr compiled = table::compileIndexExpression(keyExpr);
  table::WorkArea* w = table::workAreas().area(nWork);
  const int pos = screenListKeyField(nWork, keyExpr);
  if (pos < 1) return compiled;
  // The name resolves to this field whenever the area is current (a field before a memvar);
  // in any other area the compiled text answers.
  const std::string name = w->fieldName(pos);
  return rt::CodeBlock::fromFunction(
      [nWork, pos, name, compiled](rt::Args) {
        table::WorkAreas& areas = table::workAreas();
        table::WorkArea* a = areas.current() == nWork ? areas.currentArea() : nullptr;
        if (a && pos <= a->fieldCount() && a->file().fields()[static_cast<size_t>(pos - 1)].name == name)
          return a->fieldGet(pos);
        return compiled->call({});
      },
      keyExpr);
}

std::string screenListLabel(int nLang, int width) {
  if (nLang == 1) {
    if (width < 0 || width >= 9) return "Összesen:";
    return width >= 5 ? "Össz:" : "Ö:";
  }
  if (width < 0 || width >= 6) return "Total:";
  return width >= 4 ? "Tot:" : "T:";
}

Value WSTRGEN(const Value& aDatabase, const Value& aSum, int nLang) {
  VAB_PROC("WSTRGEN");
  ScreenListState& s = screenListState();
  table::WorkAreas& areas = table::workAreas();
  const int prev = areas.current();
  if (TableDesc::isDescriptor(aDatabase) && areas.areaOf(TableDesc(aDatabase).alias()) == 0)
    DBSELECT(aDatabase, Value(false), Value(1));
  std::vector<Value> structure, titles;
  s.aSumAcc = Value::array();
  s.aSumDec.clear();
  const int levels = s.nKeyLevels;
  auto zeros = [levels] {
    std::vector<Value> z(static_cast<size_t>(levels + 1), Value::number(0));
    return Value::array(std::move(z));
  };
  auto field = [](const std::string& name, char type, int len, int dec) {
    return Value::array({Value(name), Value(std::string(1, type)), Value::number(len), Value::number(dec)});
  };
  if (levels == 0) {
    titles.push_back(Value(" "));
    structure.push_back(field("W0", 'C', 2, 0));
  }
  const int64_t n = sizeOf(s.aFields);
  for (int64_t i = 1; i <= n; ++i) {
    const Value col = elem(s.aFields, i);
    const std::string heading = lookup::FEJGEN(aDatabase, col);
    Value type;
    std::string text = lookup::CADATGEN(col, &type);
    char t = type.stringOr("U").empty() ? 'U' : type.stringOr("U")[0];
    if (t == 'M') text = rt::padr(text, rt::utf8Length(heading));
    titles.push_back(Value(heading));
    const int dec = t == 'N' ? decimalsOf(text) : 0;
    // Never a field of no width: the declared width of the column counts too.
    const int len = std::max({static_cast<int>(rt::utf8Length(text)), declaredWidth(col), 1});
    const std::string name = "W" + std::to_string(i);
    if (i <= levels) {
      if (levels == 1) {
        if (t != 'C' && t != 'N' && t != 'D' && t != 'L') t = 'C';
        structure.push_back(field(name, t, t == 'D' ? 8 : (t == 'L' ? 1 : len), t == 'N' ? dec : 0));
      } else {
        structure.push_back(field(name, 'C', len + (i == 1 ? (levels - 1) * 2 : 0), 0));
      }
    } else {
      // Every summed column gets its number field and accumulator, a column whose value is not
      // a number too (it is summed from its text), so that the fields and the accumulators of
      // the rows stay in step with the sum specs.
      structure.push_back(field(name, 'N', len + 5, dec));
      s.aSumAcc.asArray()->items.push_back(zeros());
      s.aSumDec.push_back(dec);
    }
  }
  structure.push_back(field("W" + std::to_string(n + 1), 'N', 6, 0));
  static const char* const piece[] = {"Db", "Stück", "Piece"};
  titles.push_back(Value(piece[std::clamp(nLang, 1, 3) - 1]));
  s.aSumAcc.asArray()->items.push_back(zeros());
  (void)aSum;
  areas.select(prev);
  return Value::array({Value::array(std::move(structure)), Value::array(std::move(titles))});
}

void SKULCSGEN(int nWork) {
  VAB_PROC("SKULCSGEN");
  ScreenListState& s = screenListState();
  table::WorkAreas& areas = table::workAreas();
  const int calling = areas.current();
  {
    table::AreaScope in(nWork);
    s.xKeyValue = s.cKeyExpr.empty() || !areas.currentArea()
                      ? Value()
                      : (s.keyBlock ? s.keyBlock : table::compileIndexExpression(s.cKeyExpr))->call({});
  }
  if (s.nKeyLevels <= 0) return;
  if (!s.aKeyValues.isArray()) s.aKeyValues = Value::array();
  if (!s.aKeyTexts.isArray()) s.aKeyTexts = Value::array();
  s.aKeyValues.asArray()->items.resize(static_cast<size_t>(s.nKeyLevels));
  s.aKeyTexts.asArray()->items.resize(static_cast<size_t>(s.nKeyLevels));
  Value offset;
  const int eltol = rt::findVar("nKulcsEltol", offset) ? static_cast<int>(offset.numberOr(0)) : 0;
  table::WorkArea* w = areas.area(nWork);
  for (int L = 1; L <= s.nKeyLevels; ++L) {
    s.aKeyTexts.asArray()->at(L) = Value(lookup::CADATGEN(elem(s.aFields, L)));
    const int f = L + 1 + eltol;
    s.aKeyValues.asArray()->at(L) =
        calling == nWork ? s.xKeyValue : (w && f <= w->fieldCount() ? w->fieldGet(f) : Value());
  }
}

void SUMIRDB(int nWork, int nTemp, bool lFinal, bool lHasExpl, bool lIndexed) {
  VAB_PROC("SUMIRDB");
  ScreenListState& s = screenListState();
  if (lFinal) {
    WDBAPPEND(nTemp, 1, false, lIndexed);
    return;
  }
  const int levels = s.nKeyLevels;
  std::vector<bool> ended(static_cast<size_t>(levels + 1), false);
  if (levels == 1) {
    ended[1] = true;
  } else if (levels > 1) {
    table::WorkArea* w = table::workAreas().area(nWork);
    for (int L = 1; L <= levels; ++L) {
      const Value now = w && L + 1 <= w->fieldCount() ? w->fieldGet(L + 1) : Value();
      ended[L] = ended[L - 1] || !sameValue(now, elem(s.aKeyValues, L));
    }
  }
  for (int number = levels + 1; number >= 2; --number)
    if (ended[number - 1]) WDBAPPEND(nTemp, number, lHasExpl, false);
  SKULCSGEN(nWork);
}

void WDBAPPEND(int nTemp, int nLevel, bool lHasExpl, bool lIndexed) {
  VAB_PROC("WDBAPPEND");
  ScreenListState& s = screenListState();
  table::WorkAreas& areas = table::workAreas();
  const int prev = areas.current();
  // The language is asked once a run: it is a call by name, and this runs once a group.
  if (s.nLang == 0) s.nLang = util::languageIndex();
  const int nLang = s.nLang;
  areas.select(nTemp);
  DB_IO(Value::number(nTemp), DBIO_APPEND);
  table::WorkArea* wa = areas.area(nTemp);
  if (!wa) {
    areas.select(prev);
    return;
  }
  const int levels = s.nKeyLevels;
  const table::FieldDef first = wa->fieldCount() > 0 ? wa->fieldDef(1) : table::FieldDef{};
  const bool firstChar = wa->fieldCount() > 0 && first.type == 'C';
  const std::string label = screenListLabel(nLang, levels > 0 && firstChar ? first.len : -1);
  const std::string prefix = nLevel == 1 ? label : (lHasExpl ? std::string() : std::string(static_cast<size_t>(std::max(nLevel - 2, 0) * 2), ' '));
  if (levels == 1) {
    const char t = first.type;
    if (nLevel == 1) {
      if (lIndexed) {
        // A key that sorts after every group's, so that the total stays the last row.
        if (t == 'C') {
          putWhole(nTemp, 1, Value(rt::chr(255) + label));
        } else if (t == 'N') {
          const int digits = std::max(first.len - (first.dec > 0 ? first.dec + 1 : 0), 1);
          putWhole(nTemp, 1, Value::number(std::pow(10.0, digits) - 1));
        } else if (t == 'D') {
          putWhole(nTemp, 1, Value(rt::Date::fromYmd(2999, 12, 31)));
        }
      } else if (t == 'C') {
        putWhole(nTemp, 1, Value(label));
      }
    } else {
      const Value v = elem(s.aKeyValues, 1);
      const Value text = elem(s.aKeyTexts, 1);
      if (fitsField(t, v)) putWhole(nTemp, 1, v);
      else if (fitsField(t, text)) putWhole(nTemp, 1, text);
    }
  } else if (levels > 1) {
    for (int i = 1; i <= levels; ++i) {
      std::string text = i == 1 ? prefix : std::string();
      if (nLevel > 1 && i <= nLevel - 1) text += elem(s.aKeyTexts, i).stringOr("");
      putWhole(nTemp, i, Value(text));
    }
  } else {
    putWhole(nTemp, 1, Value(std::string(rt::utf8Left("M" + label, 2))));
  }
  const int fields = areas.area(nTemp)->fieldCount();
  const int from = levels > 0 ? levels + 1 : 2;
  const int shift = levels > 0 ? levels : 1;
  for (int j = from; j <= fields; ++j) {
    Value acc = elem(s.aSumAcc, j - shift);
    if (!acc.isArray() || nLevel > sizeOf(acc)) continue;
    putWhole(nTemp, j, acc.asArray()->at(nLevel));
    if (levels > 0) acc.asArray()->at(nLevel) = Value::number(0);
  }
  areas.select(prev);
}

GroupRowWriter::GroupRowWriter(int nTemp) : nTemp_(nTemp) { takeLayout(); }

void GroupRowWriter::takeLayout() {
  fields_.clear();
  if (table::WorkArea* wa = table::workAreas().area(nTemp_))
    for (const auto& f : wa->file().fields()) fields_.push_back(Field{f.type, f.len, f.dec});
}

bool GroupRowWriter::takes(const Value& value) const { return !fields_.empty() && fitsField(fields_[0].type, value); }

void GroupRowWriter::write(const Value& value, const Value& text, std::span<const double> sums) {
  VAB_PROC("WDBAPPEND");
  table::WorkAreas& areas = table::workAreas();
  table::WorkArea* wa = areas.area(nTemp_);
  if (!wa) return;
  if (!wa->append()) {
    // A refused append takes DB_IO's retries and question; the row is written as WDBAPPEND
    // writes it whatever the answer.
    const int prev = areas.current();
    areas.select(nTemp_);
    DB_IO(Value::number(nTemp_), DBIO_APPEND);
    areas.select(prev);
    if (!(wa = areas.area(nTemp_))) return;
  }
  // As putWhole: a text or number longer than its field widens the field (the table is made
  // again, in the same area) before it is stored.
  auto put = [&](size_t pos, const Value& v) {
    const Field f = fields_[pos - 1];
    int need = 0;
    if (f.type == 'C' && v.isString()) need = static_cast<int>(rt::utf8Length(rt::rtrim(v.asString())));
    else if (f.type == 'N' && v.isNumeric()) need = numberWidth(v.asNumber(), f.dec);
    if (need > f.len) {
      widenField(nTemp_, static_cast<int>(pos), need, f.type == 'N' ? f.dec : 0);
      takeLayout();
      if (!(wa = areas.area(nTemp_)) || pos > fields_.size()) return false;
    }
    wa->fieldPut(static_cast<int>(pos), v);
    return true;
  };
  if (fields_.empty()) return;
  const char t = fields_[0].type;
  if (fitsField(t, value)) {
    if (!put(1, value)) return;
  } else if (fitsField(t, text)) {
    if (!put(1, text)) return;
  }
  for (size_t j = 0; j < sums.size() && j + 2 <= fields_.size(); ++j)
    if (!put(j + 2, Value::number(sums[j]))) return;
}

bool FKERES1(const Value& x, const Value& y, Value& xKulcs) {
  xKulcs = Value();
  if (x.type() == y.type()) {
    if (x.isNumeric()) return x.asNumber() == y.asNumber();
    if (!x.isArray()) return false;
    const Value x1 = elem(x, 1), y1 = elem(y, 1);
    if (x1.type() != y1.type() || !FLDEGYEZIK(x1, y1)) return false;
    if (x1.isString()) return elem(x, 2).type() == elem(y, 2).type();
    if (!FLDEGYEZIK(elem(x, 2), elem(y, 2))) return false;
    const Value x3 = elem(x, 3), y3 = elem(y, 3);
    if (x3.type() == y3.type() && FKERES1(x3, y3, xKulcs)) return true;
    // A chained look-up whose inner key is the field the other column shows.
    if (x3.isArray() && elem(x3, 2).type() == y3.type() && FLDEGYEZIK(elem(x3, 2), y3)) {
      xKulcs = y;
      return true;
    }
    return false;
  }
  if (!x.isArray()) return false;
  const Value x2 = elem(x, 2);
  if (x2.type() == y.type() && FLDEGYEZIK(x2, y)) {
    xKulcs = y;
    return true;
  }
  return false;
}

Value KIFFILE(const Value& x, const Value& stop, Value* inner) {
  if (!x.isArray()) return {};
  const Value x3 = elem(x, 3);
  if (!x3.isArray()) return elem(x, 1);
  if (stop.isArray() && sameValue(elem(x, 1), elem(stop, 1))) {
    if (inner) *inner = x3;
    return elem(x, 1);
  }
  return KIFFILE(x3);
}

Value KIFMEZO(const Value& x) { return x.isArray() && sizeOf(x) == 3 ? KIFMEZO(elem(x, 3)) : x; }

bool VANRESZBR() { return VOLTPROC(Value("RESZBROWS")); }

VAB_REGISTER(report_slist_table) {
  using rt::Args;
  rt::registerFunction("WSTRGEN", [](Args a) {
    return WSTRGEN(a[1], a[2], static_cast<int>(a[3].numberOr(util::languageIndex())));
  }, 2, 3);
  rt::registerFunction("SKULCSGEN", [](Args a) {
    SKULCSGEN(static_cast<int>(a[1].numberOr(table::workAreas().current())));
    return Value();
  }, 0, 1);
  rt::registerFunction("SUMIRDB", [](Args a) {
    SUMIRDB(static_cast<int>(a[1].numberOr(0)), static_cast<int>(a[2].numberOr(0)), a[3].logicalOr(false),
            a[4].logicalOr(false), !rt::isEmpty(a[5]));
    return Value();
  }, 2, 5);
  rt::registerFunction("WDBAPPEND", [](Args a) {
    WDBAPPEND(static_cast<int>(a[1].numberOr(0)), static_cast<int>(a[2].numberOr(1)), a[3].logicalOr(false),
              !rt::isEmpty(a[4]));
    return Value();
  }, 2, 4);
  rt::registerFunction("FKERES1", [](Args a) {
    Value k;
    const bool r = FKERES1(a[1], a[2], k);
    if (a.count() >= 3) a.ref(3) = k;
    return Value(r);
  }, 2, 3);
  rt::registerFunction("KIFFILE", [](Args a) {
    Value inner = a.count() >= 3 ? a[3] : Value();
    const Value r = KIFFILE(a[1], a[2], &inner);
    if (a.count() >= 3) a.ref(3) = inner;
    return r;
  }, 1, 3);
  rt::registerFunction("KIFMEZO", [](Args a) { return KIFMEZO(a[1]); }, 1, 1);
  rt::registerFunction("VANRESZBR", [](Args) { return Value(VANRESZBR()); }, 0, 0);
}

}  // namespace vab::report
