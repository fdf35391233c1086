#include "reports/doclists/criteria_blocks.h"

#include <vector>

#include "db/access/access.h"
#include "master/partners/form_aids.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/table/table.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/lang.h"
#include "util/byname.h"

namespace vab::doclists {

using rt::Value;
using util::callIfExists;
using util::logicalIfExists;
using util::varValue;

namespace {

// A code-table check over the descriptor in the variable `table`; the further arguments follow
// the descriptor.
Value tableCheck(const char* fn, const char* table, std::vector<Value> rest, std::string src) {
  return lookup::common::check([fn, table, rest] {
    const Value d = varValue(table);
    if (!TableDesc::isDescriptor(d)) return true;
    std::vector<Value> args{d};
    args.insert(args.end(), rest.begin(), rest.end());
    return logicalIfExists(fn, std::move(args), true);
  }, std::move(src));
}

}  // namespace

Value lineSpec(bool range, const Value& check, const Value& picture, const Value& helpKey, const Value& exact) {
  std::vector<Value> items{range ? Value(true) : Value(), check, picture, helpKey, Value(), Value(), exact};
  while (!items.empty() && items.back().isNil()) items.pop_back();
  if (items.empty()) return Value();
  return Value::array(std::move(items));
}

Value siteCheck() { return tableCheck("KODELLEDIT", "tphely", {Value(false), Value(true)}, "{||KODELLEDIT(tphely,.F.,.T.)}"); }

Value partnerCheck(bool showText) {
  return lookup::common::check([showText] {
    const Value d = varValue("partner");
    if (!TableDesc::isDescriptor(d)) return true;
    return logicalIfExists("KODELLEDIT", {d, Value(false), Value(true), showText ? Value(true) : Value(), Value(2),
                                          partners::partnerPickColumns(), Value(2)},
                           true);
  }, showText ? "{||KODELLEDIT(partner,.F.,.T.,.T.,2,aOszlop,2)}" : "{||KODELLEDIT(partner,.F.,.T.,,2,aOszlop,2)}");
}

Value bankCheck() {
  return lookup::common::check([] {
    if (varValue("lJovedeki").logicalOr(false)) return true;
    const Value d = varValue("bank");
    if (!TableDesc::isDescriptor(d)) return true;
    return logicalIfExists("KODELLEDIT", {d, Value(true), Value(true), Value(true)}, true);
  }, "{||lJovedeki.or.KODELLEDIT(bank,.T.,.T.,.T.)}");
}

Value paymentModeCheck() {
  return lookup::common::check([] {
    const Value fizmod = varValue("fizmod");
    if (!TableDesc::isDescriptor(fizmod)) return true;
    const Value picker = lookup::common::block([fizmod] {
      return callIfExists("KODEDIT", {fizmod, Value(1), Value(false), Value(1), callIfExists("FIZMFLDSPEC"), Value(), varValue("nFMMezo")});
    }, "{||KODEDIT(fizmod,1,.F.,1,FIZMFLDSPEC(),,nFMMezo)}");
    return logicalIfExists("KODELL", {fizmod, picker, Value(true), Value(true), Value(), varValue("nFMMezo"), Value(true)}, true);
  }, "{||KODELL(fizmod,{||KODEDIT(fizmod,1,.F.,1,FIZMFLDSPEC(),,nFMMezo)},.T.,.T.,,nFMMezo,.T.)}");
}

Value deliveryModeCheck() {
  return tableCheck("KODELLEDIT", "SZALLMOD", {Value(false), Value(true), Value(true)}, "{||KODELLEDIT(SZALLMOD,.F.,.T.,.T.)}");
}

Value currencyCheck() {
  return tableCheck("KODELLEDIT", "deviza",
                    {Value(false), Value(true), Value(true), Value(), Value::array({Value(1), Value(2), Value(3), Value(4)})},
                    "{||KODELLEDIT(deviza,.F.,.T.,.T.,,{1,2,3,4})}");
}

Value articleCodeCheck() {
  return lookup::common::check([] { return logicalIfExists("AGKOD_E", {}, true); }, "{||AGKOD_E()}");
}

Value articleGroupCheck(bool showText) {
  return lookup::common::check([showText] { return logicalIfExists("ACSOPELL", {Value(true), showText ? Value(true) : Value()}, true); },
                               showText ? "{||ACSOPELL(.T.,.T.)}" : "{||ACSOPELL(.T.)}");
}

Value countryCheck() {
  return tableCheck("KODELLEDIT", "orszag", {Value(true), Value(true), Value(true)}, "{||KODELLEDIT(orszag,.T.,.T.,.T.)}");
}

Value countyCheck() {
  return tableCheck("KODELLEDIT", "megye", {Value(true), Value(true), Value(true)}, "{||KODELLEDIT(megye,.T.,.T.,.T.)}");
}

// The picker order and the unit columns are asked at each run: both answer from their own
// remembered first answer.
Value articleCheck() {
  return lookup::common::check([] {
    const Value d = varValue("agtor");
    if (!TableDesc::isDescriptor(d)) return true;
    return logicalIfExists("KODELLEDIT", {d, Value(false), Value(true), Value(true), callIfExists("AGLSTSOR"),
                                          Value::array({Value(1), Value(2), Value(3), Value(4)})},
                           true);
  }, "{||KODELLEDIT(agtor,.F.,.T.,.T.,AGLSTSOR(),{1,2,3,4})}");
}

Value unitCheck() {
  return lookup::common::check([] {
    const Value d = varValue("meegys");
    if (!TableDesc::isDescriptor(d)) return true;
    return logicalIfExists("KODELLEDIT", {d, Value(false), Value(true), Value(true), Value(), callIfExists("MEFLDSPEC"), Value(),
                                          varValue("nMEMezo")},
                           true);
  }, "{||KODELLEDIT(meegys,.F.,.T.,.T.,,MEFLDSPEC(),,nMEMezo)}");
}

Value letterCheck(const std::string& letters) {
  return lookup::common::check([letters] { return logicalIfExists("GLELL", {Value(letters)}, true); },
                               "{||GLELL('" + letters + "')}");
}

Value groupExactMarker() { return logicalIfExists("CSOPEXACT", {}, false) ? Value(true) : Value(); }

Value viewAction(const char* form, int field, const Value& extra) {
  return viewAction(form, field, extra, txt("A bizonylat megtekintése", "Die Ansicht des Belegs", "Viewing the document"));
}

Value viewAction(const char* form, int field, const Value& extra, const std::string& what) {
  return viewAction(form, field, extra, Value(), what);
}

namespace {

std::string literal(const Value& v) {
  if (v.isLogical()) return v.asLogical() ? ".T." : ".F.";
  if (v.isNumeric()) return rt::fixedText(v.asNumber(), v.decimals());
  return "";
}

}  // namespace

Value viewAction(const char* form, int field, const Value& third, const Value& fourth, const std::string& what) {
  std::string src = std::string("{||") + form + "(FieldGet(" + std::to_string(field) + "),4";
  if (!third.isNil() || !fourth.isNil()) src += "," + literal(third);
  if (!fourth.isNil()) src += "," + literal(fourth);
  src += ")}";
  return lookup::common::block([form, field, third, fourth, what] {
    std::vector<Value> args{lookup::common::fieldOfRow(field), Value(4)};
    if (!third.isNil() || !fourth.isNil()) args.push_back(third);
    if (!fourth.isNil()) args.push_back(fourth);
    return util::callOrSay(form, std::move(args), what);
  }, src);
}

Value deliveredColour(int area, int ordered, int delivered) {
  return lookup::common::block([area, ordered, delivered] {
    table::WorkArea* wa = table::workAreas().area(area);
    const bool done = wa && rt::roundHalfAway(rt::money::sub(wa->fieldGet(ordered).numberOr(0), wa->fieldGet(delivered).numberOr(0)), 2) == 0;
    return lookup::common::colourPair(done);
  }, "{||if(FieldGet(" + std::to_string(ordered) + ")-FieldGet(" + std::to_string(delivered) + ")==0,{1,2},{3,4})}");
}

}  // namespace vab::doclists
