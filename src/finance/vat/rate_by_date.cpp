// The VAT code of a line at its completion date: the article keeps today's code, the rules
// below give the code of the law in force at the date the caller put in `dTeljDat`.
#include <string>

#include "db/access/access.h"
#include "finance/tables/money.h"
#include "finance/vat/vat_rules.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "sales/helpers/variants.h"
#include "ui/lookup/code_lookup.h"
#include "util/callstack.h"
#include "util/sheet_columns.h"

namespace vab::finance {

using rt::Date;
using rt::Value;

namespace {

Date ymd(int y, int m, int d) { return Date::fromYmd(y, m, d); }

// The completion date of the caller; empty when it has none.
Date completionDate() {
  Value d;
  if (!rt::findVar("dTeljDat", d) || !d.isDate()) return {};
  return d.asDate();
}

bool is(const std::string& code, const char* old) { return code.rfind(old, 0) == 0; }

// The article code of the line: the line editor's entry while it runs, else field 3 of the
// current record. `editorEvenEmpty`: the editor's entry even when it is empty. A field 3 that is
// not text (the selected table is not a line table) gives no article.
Value lineArticle(bool editorEvenEmpty) {
  if (VOLTPROC(Value("TBREKEDIT1"))) {
    Value aGet;
    if (rt::findVar("aGet", aGet) && aGet.isArray() && aGet.asArray()->size() >= 3) {
      const Value& c = aGet.asArray()->at(3);
      if (editorEvenEmpty || !(c.isNil() || rt::isEmpty(c))) return c;
    }
  }
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w || w->fieldCount() < 3 || w->eof()) return Value();
  Value code = w->fieldGet(3);
  return code.isString() ? code : Value();
}

// One change that maps a code back before its date and forward from it.
Value simpleChange(const Value& code, Date change, const char* before, const char* after) {
  const Date d = completionDate();
  if (d.empty() || !code.isString()) return code;
  const std::string c = code.asString();
  if (d < change && is(c, after)) return Value(before);
  if (d >= change && is(c, before)) return Value(after);
  return code;
}

bool changeBetween(const Value& newer, const Value& older, Date change) {
  const Date n = newer.isDate() ? newer.asDate() : Date();
  const Date o = older.isDate() ? older.asDate() : Date();
  if (n.empty()) return false;
  return (o.empty() || o < change) && n >= change;
}

}  // namespace

Value AFAELL2009(const Value& code) { return simpleChange(code, ymd(2009, 7, 1), "20", "25"); }
Value AFAELL2012(const Value& code) { return simpleChange(code, ymd(2012, 1, 1), "25", "27"); }

Value AFAELL2014(const Value& code) {
  const Date d = completionDate();
  if (d.empty() || !code.isString() || rt::isEmpty(code)) return code;
  if (rt::parseNumber(rt::ltrim(code.asString())) != 5) return code;
  const Value agtor = rt::publics::get("agtor");
  if (!TableDesc::isDescriptor(agtor)) return code;
  auto& areas = table::workAreas();
  const int area = areas.areaOf(TableDesc(agtor).alias());
  int pos = area > 0 ? areas.area(area)->fieldPos("AVAMTARIFA") : 0;
  if (area == 0) {
    const Value p = DBFLDPOS(agtor, Value("AVAMTARIFA"));
    pos = static_cast<int>(p.numberOr(0));
  }
  if (pos < 1) return code;
  Value tariff;
  table::WorkArea* here = areas.currentArea();
  if (here && rt::upper(here->alias()).rfind("AGTOR", 0) == 0) {
    tariff = here->eof() ? Value("") : here->fieldGet(pos);
  } else if (const Value article = lineArticle(true); article.isString() && !rt::isEmpty(article)) {
    tariff = lookup::KODKIF(agtor, article, Value(pos), Value(false));
  }
  const std::string prefix(rt::left(tariff.stringOr(""), 4));
  if ((prefix == "0103" || prefix == "0203") && d < ymd(2014, 1, 1)) return Value("27");
  return code;
}

Value AFAELL2006(const Value& codeIn) {
  Value code = codeIn;
  if (AFASET(&code).logicalOr(false)) return code;
  const Date d = completionDate();
  if (d.empty() || !code.isString()) return code;
  std::string c = code.asString();
  if (d < ymd(2006, 1, 1)) {
    if (is(c, "20") || is(c, "27")) c = "25";
  } else if (is(c, "25") || is(c, "27")) {
    c = "20";
  }
  const Value article = lineArticle(false);
  if (d < ymd(2006, 9, 1)) {
    Value backup;
    if (is(c, "20") && rt::findVar("agtor15", backup) && TableDesc::isDescriptor(backup) && !(article.isNil() || rt::isEmpty(article))) {
      const int field = sales::variantOn("LVOGAP") ? 5 : 6;
      if (is(lookup::KODKIF(backup, article, Value(field), Value(false)).stringOr(""), "15")) c = "15";
    }
  } else {
    if (is(c, "15")) c = "20";
    Value v = AFAELL2014(AFAELL2012(AFAELL2009(Value(c))));
    c = v.stringOr(c);
  }
  if (!c.empty() && rt::utf8Length(c) == 2 && d.year() >= 2015) return FADOELL(Value(c), article);
  return Value(c);
}

// The changes by their dates: 2006.01.01 and 2006.09.01, 2009.07.01, 2012.01.01 and the
// 2014.01.01 change of some meat products.
bool AFAVALT2009(const Value& newer, const Value& older) { return changeBetween(newer, older, ymd(2009, 7, 1)); }
bool AFAVALT2012(const Value& newer, const Value& older) { return changeBetween(newer, older, ymd(2012, 1, 1)); }
bool AFAVALT2014(const Value& newer, const Value& older) { return changeBetween(newer, older, ymd(2014, 1, 1)); }
bool AFAVALT2006(const Value& newer, const Value& older) {
  return changeBetween(newer, older, ymd(2006, 1, 1)) || changeBetween(newer, older, ymd(2006, 9, 1)) ||
         AFAVALT2009(newer, older) || AFAVALT2012(newer, older) || AFAVALT2014(newer, older);
}

VAB_REGISTER(finance_vat_rate_by_date) {
  using rt::Args;
  rt::registerFunction("AFAELL2006", [](Args a) { return AFAELL2006(a[1]); }, 1, 1);
  rt::registerFunction("AFAELL2009", [](Args a) { return AFAELL2009(a[1]); }, 1, 1);
  rt::registerFunction("AFAELL2012", [](Args a) { return AFAELL2012(a[1]); }, 1, 1);
  rt::registerFunction("AFAELL2014", [](Args a) { return AFAELL2014(a[1]); }, 1, 1);
  rt::registerFunction("AFAVALT2006", [](Args a) { return Value(AFAVALT2006(a[1], a[2])); }, 2, 2);
  rt::registerFunction("AFAVALT2009", [](Args a) { return Value(AFAVALT2009(a[1], a[2])); }, 2, 2);
  rt::registerFunction("AFAVALT2012", [](Args a) { return Value(AFAVALT2012(a[1], a[2])); }, 2, 2);
  rt::registerFunction("AFAVALT2014", [](Args a) { return Value(AFAVALT2014(a[1], a[2])); }, 2, 2);
}

}  // namespace vab::finance
