#include "master/articles/article_criteria.h"

#include <functional>
#include <span>
#include <vector>

#include "db/access/access.h"
#include "master/articles/article_values.h"
#include "master/articles/price_change.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "platform/rt/types.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::articles {

using rt::Args;
using rt::Value;
using util::callIfExists;
using util::varValue;

namespace {

int lang() {
  const int n = static_cast<int>(varValue("R_Nyelv").numberOr(1));
  return n == 2 || n == 3 ? n : 1;
}

std::string title() {
  const int l = lang();
  return l == 2 ? "Artikelselektion" : l == 3 ? "Article record selection" : "Árutörzs leválogatás";
}

Value check(std::function<bool()> fn, std::string src) {
  return Value(rt::CodeBlock::fromFunction([fn = std::move(fn)](Args) { return Value(fn()); }, std::move(src)));
}

Value block(std::function<Value()> fn, std::string src) {
  return Value(rt::CodeBlock::fromFunction([fn = std::move(fn)](Args) { return fn(); }, std::move(src)));
}

// A code-table check by the table's variable name; a table that is not there checks nothing.
Value codeCheck(const char* fn, const char* table, std::function<std::vector<Value>()> rest, std::string src) {
  return check([fn, table, rest = std::move(rest)] {
    const Value d = varValue(table);
    if (!TableDesc::isDescriptor(d)) return true;
    std::vector<Value> args{d};
    for (Value& v : rest()) args.push_back(std::move(v));
    return util::logicalIfExists(fn, args, true);
  }, std::move(src));
}

Value spec(Value range, Value valid = {}, Value picture = {}, Value help = {}) {
  std::vector<Value> items{std::move(range)};
  if (!valid.isNil() || !picture.isNil() || !help.isNil()) items.push_back(std::move(valid));
  if (!picture.isNil() || !help.isNil()) items.push_back(std::move(picture));
  if (!help.isNil()) items.push_back(std::move(help));
  return Value::array(std::move(items));
}

Value codeExists() {
  return check([] { return util::logicalIfExists("AGKOD_E", {}, true); }, "{||AGKOD_E()}");
}

Value unitCheck() {
  return codeCheck("KODELLEDIT", "meegys", [] {
    return std::vector<Value>{Value(false), Value(true), Value(true), Value(), callIfExists("MEFLDSPEC"), varValue("nMEMezo")};
  }, "{||KODELLEDIT(meegys,.F.,.T.,.T.,,MEFLDSPEC(),nMEMezo)}");
}

Value accountCheck(bool showText) {
  return codeCheck("KODELLOEDIT", "FOKSZ", [showText] {
    return std::vector<Value>{Value(true), showText ? Value(true) : Value(), varValue("nFSzMezo")};
  }, showText ? "{||KODELLOEDIT(FOKSZ,.T.,.T.,nFSzMezo)}" : "{||KODELLOEDIT(FOKSZ,.T.,,nFSzMezo)}");
}

Value currencyCheck() {
  return codeCheck("KODELLEDIT", "deviza", [] {
    return std::vector<Value>{Value(false), Value(true), Value(true), Value(), Value::array({Value(1), Value(2), Value(3), Value(4)})};
  }, "{||KODELLEDIT(deviza,.F.,.T.,.T.,,{1,2,3,4})}");
}

Value partnerCheck() {
  return codeCheck("KODELLEDIT", "partner", [] {
    Value columns;
    if (util::logicalIfExists("ZAFATLINE", {}, false)) {
      const Value nameAddress = block([] { return rt::callFunction("NEVCIMKIFP"); }, "{||NEVCIMKIFP()}");
      columns = Value::array({Value(1), Value::array({Value("Név és cím"), nameAddress, Value("C")}), Value(8), Value(7), Value(5)});
    } else {
      columns = Value::array({Value(1), Value(2), Value(3), Value(4), Value(5), Value(6), Value(7)});
    }
    return std::vector<Value>{Value(false), Value(true), Value(true), Value(2), columns, Value(2)};
  }, "{||KODELLEDIT(partner,.F.,.T.,.T.,2,aOszlop,2)}");
}

Value window() { return Value::array({Value(1), Value(10), Value(21), Value(75), Value(), Value(true), Value(3), Value(1)}); }

// The table's field position by name and the text width of field 1, read from an opened table.
struct TableShape {
  int supplier = 0;
  int codeWidth = 0;
};

TableShape shapeOf(const Value& desc) {
  TableShape s;
  if (!TableDesc::isDescriptor(desc)) return s;
  Value save;
  if (DBSET(desc, save)) {
    if (table::WorkArea* wa = table::workAreas().currentArea()) {
      s.supplier = wa->fieldPos("ABESZALL");
      const Value code = wa->fieldGet(1);
      s.codeWidth = static_cast<int>(rt::utf8Length(callIfExists("DATATOSTR", {code}).stringOr(code.isString() ? code.asString() : "")));
    }
  }
  DBREST(save);
  return s;
}

bool firmStarts(const char* prefix) { return rt::upper(varValue("FelhNev").stringOr("")).rfind(prefix, 0) == 0; }

std::string upToSlash(const std::string& s) {
  const size_t slash = s.find('/');
  return slash == std::string::npos ? s : s.substr(0, slash);
}

}  // namespace

ArticleCriteriaPlan articleCriteria(const Value& asked, const Value& tableChoice) {
  ArticleCriteriaPlan p;
  const bool articles = tableChoice.numberOr(0) == 0;
  p.title = title();
  p.window = window();
  p.table = rt::publics::get(articles ? "agtor" : "agtor1");
  rt::Array& w = *p.window.asArray();
  std::vector<Value> fields, specs;
  if (articles) {
    for (int n : {1, 2, 3, 8, 4, 5, 6, 9, 10, 11, 12, 13, 14, 7, 15, 16, 17, 18, 19}) fields.push_back(Value(n));
    const Value range = spec(Value(true));
    specs = {spec(Value(true), codeExists(), varValue("P_ASZAM_")),
             Value(),
             spec(Value(), unitCheck(), Value("@!")),
             spec(Value(), check([] { return util::logicalIfExists("ACSOPELL", {Value(true), Value(true)}, true); }, "{||ACSOPELL(.T.,.T.)}"),
                  Value("@!")),
             spec(Value(), accountCheck(true), Value("999999999")),
             Value(),
             range,
             range,
             spec(Value(), currencyCheck(), Value("@!")),
             range, range, range, range, range, range, range, range,
             Value(),
             range};
    const int l = lang();
    const char* heading = l == 2 ? "Weniger asl Min." : l == 3 ? "Less then min." : "Készl.kevés";
    fields.push_back(Value::array({Value(heading), block([] { return Value(KSZELLSEL()); }, "{||KSZELLSEL()}"), Value("C")}));
    specs.push_back(spec(Value(), Value(), Value(), Value("AMALATT")));
  } else {
    for (int n = 1; n <= 7; ++n) fields.push_back(Value(n));
    specs = {spec(Value(true), codeExists()), Value(), spec(Value(), unitCheck(), Value("@!")),
             spec(Value(), accountCheck(true), Value("999999999")), Value(), spec(Value(true)), spec(Value(true))};
  }
  if (articles && varValue("lAgExport").logicalOr(false)) {
    fields.push_back(Value(20));
    specs.push_back(spec(Value(), accountCheck(true), Value("999999999")));
    w.at(1) = Value::number(w.at(1).numberOr(1) - 1);
  }
  if (firmStarts("VOSEFEZ")) {
    fields.push_back(Value::array({Value("Term.számmal (I/N)"), block([] { return Value(" "); }, "{||' '}"), Value("C")}));
    specs.push_back(spec(Value(), check([] { return util::logicalIfExists("GLELL", {Value(" IN")}, true); }, "{||GLELL(' IN')}"), Value("!")));
    w.at(1) = Value::number(w.at(1).numberOr(1) - 1);
    p.productRow = static_cast<int>(fields.size());
  }
  if (articles && firmStarts("SULA")) specs.at(4) = spec(Value(true), accountCheck(false), Value("999999999"));
  const TableShape shape = shapeOf(p.table);
  if (shape.supplier > 0) {
    fields.push_back(Value(shape.supplier));
    specs.push_back(spec(Value(), partnerCheck()));
  }
  if (asked.numberOr(0) != 0) w.at(7) = Value::array({Value(3), Value(0)});
  if (shape.codeWidth > 12) {
    w.at(2) = Value::number(w.at(2).numberOr(10) - 3);
    p.captionWidth = Value(20);
  }
  p.fields = Value::array(std::move(fields));
  p.specs = Value::array(std::move(specs));
  return p;
}

ArticleCriteriaPlan extraArticleCriteria(const Value& asked) {
  ArticleCriteriaPlan p;
  p.title = title();
  p.window = window();
  p.table = rt::publics::get("agtor");
  const Value sgCheck = check([] {
    const std::string v = callIfExists("GETVAR").stringOr("");
    return std::string("   |SG2|SG3").find(v) != std::string::npos;
  }, "{||GetVar()$'   |SG2|SG3'}");
  const Value range = spec(Value(true));
  const Value sgSpec = spec(Value(), sgCheck, Value("@!"));
  std::vector<Value> fields, specs;
  for (int n = 25; n <= 38; ++n) {
    fields.push_back(Value(n));
    specs.push_back(n <= 27 ? range : n == 28 ? sgSpec : Value());
  }
  if (asked.numberOr(0) != 0) p.window.asArray()->at(7) = Value::array({Value(10), Value(0)});
  p.fields = Value::array(std::move(fields));
  p.specs = Value::array(std::move(specs));
  return p;
}

namespace {

Value runGenlev(const Value& asked, const ArticleCriteriaPlan& p) {
  std::vector<Value> args{asked.isNumeric() ? asked : Value(0), p.table, p.window, Value(p.title), p.fields, p.specs,
                          p.captionWidth, Value(35), Value(), Value(), Value("")};
  Value criteria;
  if (rt::functionExists("GENLEV"))
    criteria = rt::callFunction("GENLEV", Args(std::span<Value>(args)));
  else
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A leválogatás nem érhető el ebben a változatban.")});
  if (!criteria.isArray()) criteria = Value::array();
  Value fields = p.fields;
  // The product-number answer only decides whether codes are listed whole or cut at "/".
  if (p.productRow > 0 && !rt::isEmpty(criteria) && criteria.asArray()->size() >= static_cast<size_t>(p.productRow)) {
    const Value row = criteria.asArray()->at(p.productRow);
    const std::string answer = row.isArray() && !row.asArray()->items.empty() ? std::string(rt::alltrim(row.asArray()->at(1).stringOr(""))) : std::string();
    rt::Array& f = *fields.asArray();
    if (answer == "N") {
      if (Value& code = criteria.asArray()->at(1); code.isArray()) {
        for (Value& v : code.asArray()->items)
          if (v.isString()) v = Value(upToSlash(v.asString()));
      }
      Value heading("Cikkszám");
      if (TableDesc::isDescriptor(p.table) && TableDesc(p.table).array().size() >= 2) {
        const Value& titles = TableDesc(p.table).array().at(2);
        if (titles.isArray() && !titles.asArray()->items.empty() && titles.asArray()->at(1).isString()) heading = titles.asArray()->at(1);
      }
      f.at(1) = Value::array({heading, block([] {
                                const Value code = table::workAreas().currentArea() ? table::workAreas().currentArea()->fieldGet(1) : Value("");
                                return Value(GBCIKKSZ(code.stringOr("")));
                              }, "{||GBCikksz(FieldGet(1))}"),
                              Value("C")});
    }
    if (answer == "N" || answer == "I")
      f.at(p.productRow) = Value::array({Value("Term.számmal (I/N)"), block([answer] { return Value(answer); }, "{||'" + answer + "'}"), Value("C")});
  }
  return Value::array({criteria, fields, Value(p.title), args[10].isString() ? args[10] : Value("")});
}

}  // namespace

Value AGTOR_LEV2(const Value& asked, const Value& tableChoice) { return runGenlev(asked, articleCriteria(asked, tableChoice)); }

Value AGTOR_LEV22(const Value& asked) { return runGenlev(asked, extraArticleCriteria(asked)); }

VAB_REGISTER(articles_criteria) {
  rt::registerFunction("AGTOR_LEV2", [](Args a) { return AGTOR_LEV2(a[1], a[2]); }, 0, 2);
  rt::registerFunction("AGTOR_LEV22", [](Args a) { return AGTOR_LEV22(a[1]); }, 0, 1);
}

}  // namespace vab::articles
