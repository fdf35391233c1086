#include "ui/browse/filter.h"

#include <cmath>

#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/browse/browsedata.h"
#include "ui/browse/columns.h"
#include "ui/browse/headings.h"
#include "ui/form/entry_state.h"
#include "ui/form/form_values.h"
#include "util/byname.h"
#include "util/hungarian.h"
#include "util/array_values.h"

namespace vab::browse {

using rt::Args;
using rt::Value;

namespace {

Value cond(std::function<bool()> test) {
  return Value(rt::CodeBlock::fromFunction([test](Args) { return Value(test()); }));
}

using util::textOf;
std::string rtrimmed(const Value& v) { return std::string(rt::rtrim(textOf(v))); }

// Compares only as many leading bytes of the folded value as the folded bound has.
int compareLead(const std::string& value, const std::string& bound) {
  return value.compare(0, bound.size(), bound);
}

// The empty value of a value's type: 0, blanks of the same length, the empty date, false.
Value emptyOf(const Value& v) {
  Value e = util::callIfExists("EMPTYVALGEN", {v});
  if (!e.isNil()) return e;
  switch (v.type()) {
    case rt::Type::Numeric: return Value(0);
    case rt::Type::Character: return Value(std::string(rt::utf8Length(v.asString()), ' '));
    case rt::Type::Date: return Value(rt::Date());
    case rt::Type::Logical: return Value(false);
    default: return {};
  }
}

Value rowSpec(const std::string& label, int n, const std::string& type, const std::string& name, Value when = {},
              Value valid = {}, Value picture = {}) {
  Value get = Value(rt::CodeBlock::fromFunction([n](Args) { return util::callIfExists("RGET", {Value(n)}); }));
  return Value::array({Value::array({Value(label), get, Value(type), Value(n), Value(name)}), when, valid, picture});
}

}  // namespace

std::string foldText(const std::string& text) { return HUPPER(text, true); }

Value columnValue(const Value& column) {
  if (!column.isObject()) return {};
  Value link = column.asObject()->getMember("dataLink");
  return link.isBlock() ? rt::evalBlock(link) : Value();
}

Value NFELTGEN(const Value& column, const Value& value) {
  return cond([column, value] {
    Value v = columnValue(column);
    return v.type() == value.type() && rt::compareValues(v, value) == 0;
  });
}

Value NFELTGEN(const Value& column, const Value& low, const Value& high) {
  const bool hasLow = !rt::isEmpty(low), hasHigh = !rt::isEmpty(high);
  return cond([=] {
    Value v = columnValue(column);
    if (hasLow && (v.type() != low.type() || rt::compareValues(v, low) < 0)) return false;
    if (hasHigh && (v.type() != high.type() || rt::compareValues(v, high) > 0)) return false;
    return true;
  });
}

Value NFELTGENN(const Value& column) {
  return cond([column] { return std::fabs(columnValue(column).numberOr(0)) > 0.001; });
}

Value CFELTGEN1(const Value& column, const std::string& begin, const std::string& part) {
  return cond([=] {
    const std::string v = foldText(textOf(columnValue(column)));
    return compareLead(v, begin) == 0 && (part.empty() || v.find(part) != std::string::npos);
  });
}

Value CFELTGEN2(const Value& column, const std::string& part, int field) {
  return cond([=] {
    Value raw;
    if (field > 0) {
      table::WorkArea* a = table::workAreas().currentArea();
      raw = a ? a->fieldGet(field) : Value();
    } else {
      raw = columnValue(column);
    }
    return !part.empty() && foldText(textOf(raw)).find(part) != std::string::npos;
  });
}

Value CFELTGEN3(const Value& column, const std::string& low, const std::string& high) {
  return cond([=] {
    const std::string v = foldText(textOf(columnValue(column)));
    return compareLead(v, low) >= 0 && (high.empty() || compareLead(v, high) <= 0);
  });
}

Value LFELTGEN(const Value& column, const Value& value) {
  return cond([column, value] {
    Value v = columnValue(column);
    return v.isLogical() && value.isLogical() && v.asLogical() == value.asLogical();
  });
}

bool TSZOVKERES(const Value& blocks, const std::string& text) {
  std::string joined;
  if (blocks.isArray())
    for (const Value& b : blocks.asArray()->items)
      if (b.isBlock()) joined += rtrimmed(rt::evalBlock(b));
  return foldText(joined).find(text) != std::string::npos;
}

Value TCFELTGEN(const Value& blocks, const std::string& text) {
  return cond([blocks, text] { return TSZOVKERES(blocks, text); });
}

Value BLOCKGYUJT(const Value& browse, Value& columns) {
  std::vector<Value> blocks, numbers;
  if (gui::Browse* grid = gridOf(browse)) {
    for (int i = 1; i <= grid->colCount() && blocks.size() < 100; ++i) {
      gui::BrowseColumnPtr col = grid->getColumn(i);
      if (!col->dataBlock) continue;
      if (!(*col->dataBlock)().isString()) continue;
      blocks.emplace_back(col->dataBlock);
      numbers.emplace_back(i);
    }
  }
  columns = Value::array(std::move(numbers));
  return Value::array(std::move(blocks));
}

Value SZURBEKER(const Value& column, const Value& browseData, Value& columns, const Value& textMode) {
  const int lang = util::languageIndex();
  auto tr = [lang](const char* hu, const char* de, const char* en) { return std::string(lang == 2 ? de : lang == 3 ? en : hu); };
  const Value savedList = form::AGETLIST();
  const Value savedActive = form::OGETACTIVE();
  rt::PrivateScope scope;
  Value& aGetVar = scope.declare("aGet", Value::array({Value()}));
  Value aGet = aGetVar;
  auto& get = aGet.asArray()->items;

  const bool text = !rt::isEmpty(textMode);
  const bool table = !columns.isLogical();  // the array picker passes true: no table behind it
  const Value dataBase = form::objMember(browseData, "aDataBase");
  std::string heading, typeLetter, cellText;
  if (text) {
    typeLetter = "C";
    heading = "Szöveg";
    get[0] = Value(std::string(25, ' '));
  } else {
    Value current;
    if (table) {
      const Value spec = form::objMember(column, "xFldSpec");
      heading = rt::strtran(util::callIfExists("FEJGEN", {dataBase, spec}).stringOr(""), ";", " ");
      Value type;
      std::vector<Value> argv{spec, Value()};
      if (rt::functionExists("CADATGEN")) {
        cellText = rt::callFunction("CADATGEN", Args(std::span<Value>(argv))).stringOr("");
        typeLetter = argv[1].stringOr("");
      }
      current = columnValue(column);
    } else {
      const std::string h = form::objMember(column, "heading").stringOr("");
      const size_t semi = h.find(';');
      heading = h.substr(0, semi);
      if (auto c = asColumn(column); c && c->multiLine() && semi != std::string::npos) heading += " " + h.substr(semi + 1);
      current = columnValue(column);
      typeLetter = std::string(1, rt::typeLetter(current.type()));
    }
    get[0] = emptyOf(current);
  }

  const std::string ge = ">=  " + tr("Nagyobb egyenlő", "Grösser oder gleich", "Greater or equal");
  const std::string le = "<=  " + tr("Kisebb  egyenlő ", "Kleiner oder gleich ", "Less or equal ");
  auto block = [](std::function<bool()> f) { return Value(rt::CodeBlock::fromFunction([f](Args) { return Value(f()); })); };
  // The rows' values as the form left them in aGet (read afresh: the form may replace the array).
  auto at = [](int n) {
    Value g;
    rt::findVar("aGet", g);
    return g.isArray() && static_cast<size_t>(n) <= g.asArray()->size() ? g.asArray()->items[static_cast<size_t>(n - 1)] : Value();
  };
  std::vector<Value> rows;
  if (text) {
    rows.push_back(rowSpec(tr("Szövegben van ", "Steht im Text ", "Text contains "), 1, "C", "SZOVBENNE"));
  } else if (typeLetter == "N" || typeLetter == "D") {
    Value picture;
    if (typeLetter == "N" && !cellText.empty()) {
      const std::string bare = rt::strtran(cellText, ",");
      std::string pic(rt::utf8Length(bare), '9');
      if (size_t dot = rt::at(".", bare); dot > 0) pic[dot - 1] = '.';
      picture = Value(pic);
    }
    get.resize(4);
    get[1] = get[2] = get[0];
    get[3] = Value(" ");
    Value row1Empty = block([at] { return rt::isEmpty(at(1)); });
    rows.push_back(rowSpec("==  " + tr("Érték   egyenlő", "Genaue   Summe", "Exact   value"), 1, typeLetter, "EGYENLO", {}, {}, picture));
    rows.push_back(rowSpec(ge, 2, typeLetter, "NAGYOBB", row1Empty, {}, picture));
    rows.push_back(rowSpec(le, 3, typeLetter, "KISEBBB", row1Empty, block([at] {
      return rt::isEmpty(at(2)) || rt::isEmpty(at(3)) || (at(2).type() == at(3).type() && rt::compareValues(at(2), at(3)) <= 0);
    }), picture));
    rows.push_back(rowSpec("=0  " + tr("0 érték (Igen/Nem)", "Null Wert (Ja/Nein)", "Zero value (Yes/No)"), 4, "C", "KISEBBB", {},
                           block([at] { return std::string(" IJYN").find(textOf(at(4)).substr(0, 1)) != std::string::npos && textOf(at(4)).size() == 1; }),
                           Value("!")));
  } else if (typeLetter == "C" || typeLetter == "M") {
    if (get[0].isString() && rt::utf8Length(get[0].asString()) > 25) get[0] = Value(std::string(rt::left(get[0].asString(), 25)));
    if (!get[0].isString()) get[0] = Value(std::string(25, ' '));
    get.resize(4, get[0]);
    Value firstTwoEmpty = block([at] { return rt::isEmpty(at(1)) && rt::isEmpty(at(2)); });
    rows.push_back(rowSpec(tr("Szöveg kezdete", "Textanfang ", "Beginning with"), 1, "C", "SZOVKEZD"));
    rows.push_back(rowSpec(tr("Szövegben van ", "Steht im Text ", "Text contains "), 2, "C", "SZOVBENNE"));
    rows.push_back(rowSpec(ge, 3, "C", "NAGYOBB", firstTwoEmpty));
    rows.push_back(rowSpec(le, 4, "C", "KISEBBB", firstTwoEmpty, block([at] {
      return rt::isEmpty(at(3)) || rt::isEmpty(at(4)) || foldText(rtrimmed(at(3))) <= foldText(rtrimmed(at(4)));
    })));
  } else if (typeLetter == "L") {
    const std::string yes = lang == 2 ? "J" : lang == 3 ? "Y" : "I";
    rows.push_back(rowSpec(tr("Oszlop tartalma ", "Inhalt der Kolumne ", "Column content ") +
                               util::callIfExists("INGEN", {Value(1)}).stringOr(""),
                           1, "L", "EGYENLO", {}, block([yes] { return util::logicalIfExists("GLELL", {Value("N" + yes)}, true); }),
                           Value("!")));
  } else {
    // No rows for this kind of value: no filter.
    return {};
  }

  Value fields = Value::array(std::move(rows));
  if (table) AGETGEN(dataBase, fields, 2);
  const std::string title = heading + tr(" szűrés (Ctrl+S : Be , Alt+S : Ki)", " szűrés (Ctrl+S : Ein , Alt+S : Aus)",
                                         " filter (Ctrl+S : On , Alt+S : Off)");
  Value spec = Value::array({Value(10), Value(14), Value(13), Value(58), Value(), Value(true), Value(3), Value(1)});
  const Value result = util::callIfExists("AGETINP", {dataBase, spec, Value(title), fields, Value(2), Value(), Value(true)});
  bool entered = false;
  for (int n = 1; n <= 4; ++n) entered = entered || !rt::isEmpty(at(n));

  Value condition;
  if (result.numberOr(0) == 3 && entered) {
    int field = 0;
    if (table && !text) {
      gui::Browse* grid = gridOf(form::objMember(browseData, "oBrowse"));
      const Value specs = form::objMember(browseData, "aFldSpecW");
      auto col = asColumn(column);
      if (grid && col && specs.isArray())
        for (size_t i = 1; i <= specs.asArray()->size() && static_cast<int>(i) <= grid->colCount(); ++i)
          if (grid->getColumn(static_cast<int>(i)) == col->column()) {
            if (specs.asArray()->items[i - 1].isNumeric()) field = static_cast<int>(specs.asArray()->items[i - 1].asNumber());
            break;
          }
    }
    if (text) {
      Value list = BLOCKGYUJT(form::objMember(browseData, "oBrowse"), columns);
      condition = TCFELTGEN(list, foldText(std::string(rt::alltrim(textOf(at(1))))));
    } else if (typeLetter == "N" || typeLetter == "D") {
      const std::string zero = rt::upper(std::string(rt::alltrim(textOf(at(4)))));
      if (typeLetter == "N" && !zero.empty())
        condition = zero == "N" ? NFELTGENN(column) : NFELTGEN(column, Value(-0.0001, 4), Value(0.0001, 4));
      else if (!rt::isEmpty(at(1)))
        condition = NFELTGEN(column, at(1));
      else
        condition = NFELTGEN(column, at(2), at(3));
    } else if (typeLetter == "C" || typeLetter == "M") {
      std::string r[4];
      for (int i = 0; i < 4; ++i) r[i] = foldText(rtrimmed(at(i + 1)));
      if (!r[2].empty() || !r[3].empty()) condition = CFELTGEN3(column, r[2], r[3]);
      else if (!r[0].empty()) condition = CFELTGEN1(column, r[0], r[1]);
      else condition = CFELTGEN2(column, r[1], field);
    } else {
      condition = LFELTGEN(column, at(1));
    }
  }

  util::callIfExists("ABLAKZAR");
  if (rt::isEmpty(columns) && table) AGETMEGJR();
  if (!rt::isEmpty(savedList)) form::SETAGETLIST(savedList);
  if (savedActive.isObject()) form::SETOGETACTIVE(savedActive);
  return condition;
}

VAB_REGISTER(browse_filter) {
  using rt::registerFunction;
  registerFunction("NFELTGEN", [](Args a) { return a.count() == 2 ? NFELTGEN(a[1], a[2]) : NFELTGEN(a[1], a[2], a[3]); }, 2, 3);
  registerFunction("NFELTGENN", [](Args a) { return NFELTGENN(a[1]); }, 1, 1);
  registerFunction("CFELTGEN1", [](Args a) { return CFELTGEN1(a[1], textOf(a[2]), textOf(a[3])); }, 2, 4);
  registerFunction("CFELTGEN2", [](Args a) { return CFELTGEN2(a[1], textOf(a[2]), static_cast<int>(a[3].numberOr(0))); }, 2, 3);
  registerFunction("CFELTGEN3", [](Args a) { return CFELTGEN3(a[1], textOf(a[2]), textOf(a[3])); }, 2, 4);
  registerFunction("LFELTGEN", [](Args a) { return LFELTGEN(a[1], a[2]); }, 2, 2);
  registerFunction("TSZOVKERES", [](Args a) { return Value(TSZOVKERES(a[1], textOf(a[2]))); }, 2, 2);
  registerFunction("TCFELTGEN", [](Args a) { return TCFELTGEN(a[1], textOf(a[2])); }, 2, 2);
  registerFunction("BLOCKGYUJT", [](Args a) {
    Value cols;
    Value r = BLOCKGYUJT(a[1], cols);
    if (a.count() >= 2) a.ref(2) = cols;
    return r;
  }, 1, 2);
  registerFunction("SZURBEKER", [](Args a) {
    Value cols = a[3];
    Value r = SZURBEKER(a[1], a[2], cols, a[4]);
    if (a.count() >= 3) a.ref(3) = cols;
    return r;
  }, 2, 4);
}

}  // namespace vab::browse
