#include "reports/doclists/item_common.h"

#include <span>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/byname.h"

namespace vab::doclists::item_detail {

using rt::Args;
using rt::Value;
using util::callIfExists;
using util::varValue;

Value arr(std::vector<Value> items) { return Value::array(std::move(items)); }

Value block(std::function<Value()> fn, std::string src) {
  return Value(rt::CodeBlock::fromFunction([fn = std::move(fn)](Args) { return fn(); }, std::move(src)));
}

Value check(std::function<bool()> fn, std::string src) {
  return block([fn = std::move(fn)] { return Value(fn()); }, std::move(src));
}

Value item(const Value& a, size_t n) { return a.isArray() && n >= 1 && a.asArray()->size() >= n ? a.asArray()->at(n) : Value(); }

size_t sizeOf(const Value& a) { return a.isArray() ? a.asArray()->size() : 0; }

Value copyOf(const Value& a) { return arr(a.isArray() ? a.asArray()->items : std::vector<Value>{}); }

std::string byLanguage(const char* hu, const char* de, const char* en) {
  const int l = static_cast<int>(rt::publics::get("R_Nyelv").numberOr(1));
  return l == 2 ? de : l == 3 ? en : hu;
}

Value range(Value valid, Value picture, Value help) {
  std::vector<Value> e{Value(true)};
  if (!valid.isNil() || !picture.isNil() || !help.isNil()) e.push_back(std::move(valid));
  if (!picture.isNil() || !help.isNil()) e.push_back(std::move(picture));
  if (!help.isNil()) e.push_back(std::move(help));
  return arr(std::move(e));
}

Value single(Value valid, Value picture) {
  if (valid.isNil() && picture.isNil()) return {};
  std::vector<Value> e{Value(), std::move(valid)};
  if (!picture.isNil()) e.push_back(std::move(picture));
  return arr(std::move(e));
}

Value rangeKey(const char* key) { return arr({Value(true), Value(), Value(), Value(key)}); }

namespace {

// A code-table check by the table's variable name; a table that is not described checks nothing.
Value codeCheck(const char* fn, const char* table, std::function<std::vector<Value>()> rest, std::string src) {
  return check([fn, table, rest = std::move(rest)] {
    const Value d = varValue(table);
    if (!TableDesc::isDescriptor(d)) return true;
    std::vector<Value> args{d};
    for (Value& v : rest()) args.push_back(std::move(v));
    return util::logicalIfExists(fn, args, true);
  }, std::move(src));
}

}  // namespace

Value articleCodeCheck() {
  return check([] { return util::logicalIfExists("AGKOD_E", {}, true); }, "{||AgKod_E()}");
}

Value siteCheck() {
  return codeCheck("KODELLEDIT", "tphely", [] { return std::vector<Value>{Value(false), Value(true)}; },
                   "{||KodEllEdit(tphely,.F. ,.T. )}");
}

Value partnerCheck() {
  return codeCheck("KODELLEDIT", "partner", [] {
    Value columns;
    if (util::logicalIfExists("ZAFATLINE", {}, false)) {
      const Value nameAddress = block([] { return callIfExists("NEVCIMKIFP"); }, "{||NEVCIMKIFP()}");
      columns = arr({Value(1), arr({Value("Név és cím"), nameAddress, Value("C")}), Value(8), Value(7), Value(5)});
    } else {
      columns = arr({Value(1), Value(2), Value(3), Value(4), Value(5), Value(6), Value(7)});
    }
    return std::vector<Value>{Value(false), Value(true), Value(true), Value(2), columns, Value(2)};
  }, "{||KODELLEDIT(partner,.F.,.T.,.T.,2,aOszlop,2)}");
}

Value countryCheck() {
  return codeCheck("KODELLEDIT", "orszag", [] { return std::vector<Value>{Value(true), Value(true), Value(true)}; },
                   "{||KODELLEDIT(orszag,.T.,.T.,.T.)}");
}

Value countyCheck() {
  return codeCheck("KODELLEDIT", "megye", [] { return std::vector<Value>{Value(true), Value(true), Value(true)}; },
                   "{||KODELLEDIT(megye,.T.,.T.,.T.)}");
}

Value paymentModeCheck() {
  return check([] {
    const Value d = varValue("fizmod");
    if (!TableDesc::isDescriptor(d)) return true;
    const Value field = varValue("nFMMezo");
    const Value picker = block([d, field] {
      return callIfExists("KODEDIT", {d, Value(1), Value(false), Value(1), callIfExists("FIZMFLDSPEC"), Value(), field});
    }, "{||KODEDIT(fizmod,1,.F.,1,FIZMFLDSPEC(),NIL,nFMMezo)}");
    return util::logicalIfExists("KODELL", {d, picker, Value(true), Value(true), Value(), field, Value(true)}, true);
  }, "{||KODELL(fizmod,{||KODEDIT(fizmod,1,.F.,1,FIZMFLDSPEC(),NIL,nFMMezo)},.T.,.T.,,nFMMezo,.T.)}");
}

Value articleCheck() {
  return codeCheck("KODELLEDIT", "agtor", [] {
    return std::vector<Value>{Value(false), Value(true), Value(true), callIfExists("AGLSTSOR"),
                              arr({Value(1), Value(2), Value(3), Value(4)})};
  }, "{||KODELLEDIT(agtor,.F.,.T.,.T.,AGLSTSOR(),{1,2,3,4})}");
}

Value groupCheck() {
  return check([] { return util::logicalIfExists("ACSOPELL", {Value(true)}, true); }, "{||ACSOPELL(.T.)}");
}

Value unitCheck() {
  return codeCheck("KODELLEDIT", "meegys", [] {
    return std::vector<Value>{Value(false), Value(true), Value(true), Value(), callIfExists("MEFLDSPEC"), Value(),
                              varValue("nMEMezo")};
  }, "{||KODELLEDIT(meegys,.F.,.T.,.T.,,MEFLDSPEC(),,nMEMezo)}");
}

Value currencyCheck() {
  return codeCheck("KODELLEDIT", "deviza", [] {
    return std::vector<Value>{Value(false), Value(true), Value(true), Value(), arr({Value(1), Value(2), Value(3), Value(4)})};
  }, "{||KODELLEDIT(deviza,.F.,.T.,.T.,,{1,2,3,4})}");
}

Value columnOf(const char* set, size_t n) { return item(rt::publics::get(set), n); }

Value retitled(const Value& column, const std::string& heading) {
  if (!column.isArray() || column.asArray()->size() < 2) return column;
  Value c = copyOf(column);
  c.asArray()->at(1) = Value(heading);
  return c;
}

int fieldHere(const char* name) {
  table::WorkArea* wa = table::workAreas().currentArea();
  return wa ? wa->fieldPos(name) : 0;
}

Value criteriaWindow(const Value& desc, const Value& window, const std::string& title, const Value& fields,
                     const Value& specs, int textWidth) {
  std::vector<Value> args{Value(0),        desc,    window,  Value(title), fields, specs,
                          Value(15),       Value(textWidth), Value(),      Value(), Value("")};
  const Value rows = rt::callFunction("GENLEV", Args(std::span<Value>(args)));
  return arr({rows.isArray() ? rows : arr({}), fields, Value(title), args[10].isString() ? args[10] : Value("")});
}

}  // namespace vab::doclists::item_detail
