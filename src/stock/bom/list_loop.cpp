#include "stock/bom/list_loop.h"

#include <algorithm>
#include <span>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "stock/bom/costing.h"
#include "stock/bom/rows.h"
#include "stock/movements/movement_rules.h"
#include "util/byname.h"
#include "util/array_values.h"

namespace vab::stock::bom {

using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

using util::item;

void setPrivate(const char* name, const Value& v) {
  if (Value* p = rt::varRef(name)) *p = v;
}

bool emptyCriteria(const Value& c) { return !c.isArray() || c.asArray()->size() == 0; }

std::string timeName() {
  std::string t = rt::clock::timeString();
  std::erase(t, ':');
  return t;
}

}  // namespace

void runSelectionLoop(int baseArea, const std::function<Value()>& criteria, const std::function<void(const ListPass&)>& browse) {
  auto& areas = table::workAreas();
  for (;;) {
    const Value answer = criteria();
    setPrivate("aSor", answer);
    const Value felt = item(answer, 1);
    if (emptyCriteria(felt)) {
      callIfExists("ABLAKZAR");
      break;
    }
    setPrivate("aFelt", felt);
    ListPass pass;
    pass.fields = item(answer, 2);
    pass.heading = item(answer, 3).stringOr("") + item(answer, 4).stringOr("");
    std::string name = timeName();
    std::vector<Value> sortArgs{Value(), Value(static_cast<long long>(felt.asArray()->size()))};
    if (rt::functionExists("SORTBEKER")) rt::callFunction("SORTBEKER", Args(std::span<Value>(sortArgs)));
    pass.order = sortArgs[0];
    setPrivate("aSor", pass.order);
    if (areas.area(baseArea)) areas.select(baseArea);
    std::vector<Value> genArgs{pass.order, felt, Value(name), pass.fields};
    if (rt::functionExists("TEMPLSTGEN")) pass.work = rt::callFunction("TEMPLSTGEN", Args(std::span<Value>(genArgs)));
    else util::callOrSay("TEMPLSTGEN", {}, "A leválogatás");
    name = genArgs[2].stringOr(name);
    const int workNo = static_cast<int>(pass.work.numberOr(0));
    table::WorkArea* work = workNo > 0 ? areas.area(workNo) : nullptr;
    if (!work || work->lastRec() == 0) {
      callIfExists("MMG", {Value(2)});
    } else {
      if (areas.area(baseArea)) areas.select(baseArea);
      browse(pass);
    }
    // The table the list runs on is never a selection table to delete.
    if (workNo > 0 && workNo != baseArea) callIfExists("WORKDEL", {Value(name), pass.work});
    callIfExists("ABLAKZAR");
    if (areas.area(baseArea)) areas.select(baseArea);
  }
}

Value criteriaDialog(const Value& x, const Value& desc, const std::string& title, const Value& fields, const Value& attrs, int widen) {
  const int pictureLen = static_cast<int>(rt::utf8Length(util::varValue("P_ASZAM_").stringOr("")));
  const int left = 10;
  const int right = std::max(75, left + 2 * pictureLen + widen);
  const Value win = Value::array({Value(1), Value(left), Value(21), Value(right), Value(), Value(true), Value(3), Value(1)});
  std::vector<Value> args{x.isNil() ? Value(0) : x, desc, win, Value(title), fields, attrs,
                          Value(std::max(15, pictureLen + 1)), Value(35), Value(), Value(), Value("")};
  Value result;
  if (rt::functionExists("GENLEV")) result = rt::callFunction("GENLEV", Args(std::span<Value>(args)));
  else util::callOrSay("GENLEV", {}, "A leválogatás");
  return Value::array({result, fields, Value(title), args[10].isString() ? args[10] : Value("")});
}

Value listWindow(int right, int top) {
  const Value rows = callIfExists("RMAXROW");
  return Value::array({Value(top), Value(0), rows.isNumeric() ? rows : Value(24), Value(right), Value(), Value(true), Value(3), Value(1)});
}

Value codeBlock(std::function<Value()> fn, std::string src) {
  return Value(rt::CodeBlock::fromFunction([fn = std::move(fn)](Args) { return fn(); }, std::move(src)));
}

Value computedColumn(const std::string& heading, std::function<Value()> fn, const std::string& src, const char* type) {
  return Value::array({Value(heading), codeBlock(std::move(fn), src), Value(type)});
}

Value fieldOf(int n) {
  // At the end of the table (an empty bill) the blank record's value, as a list's columns are
  // worked out on it.
  table::WorkArea* wa = table::workAreas().currentArea();
  return wa && n >= 1 && n <= wa->fieldCount() ? wa->fieldGet(n) : Value();
}

std::string articleName(const Value& article) {
  const int here = table::workAreas().current();
  const Value name = callIfExists("KODKIF", {rt::publics::get("agtor"), article, Value(2), Value(false)});
  table::workAreas().select(here);
  return std::string(rt::substr(name.stringOr(""), 1, 25));
}

double stockShown(double warehouse, const Value& article) {
  const int here = table::workAreas().current();
  const Value q = callIfExists("AKTKESZ", {Value::number(warehouse), article, Value(true), Value(false)});
  table::workAreas().select(here);
  const std::string text = rt::str(q.numberOr(0), 10, 2);
  return text.find('*') == std::string::npos ? rt::parseNumber(text) : 0;
}

double producible(const Value& product, bool quiet) {
  Value ae;
  if (!rt::findVar("AE", ae) || !ae.isArray()) ae = Value::array({Value(0), Value(0)});
  const int here = table::workAreas().current();
  const Value result = KESZM(Value(true), Value::number(stock::ANYAGRAK()), product, ae, Value(1), quiet ? Value(true) : Value());
  table::workAreas().select(here);
  if (Value* p = rt::varRef("AE")) *p = result.isArray() ? result : ae;
  return item(result.isArray() ? result : ae, 1).numberOr(0);
}

bool hasBill(const Value& article) {
  const int here = table::workAreas().current();
  const bool has = VANBEE(article);
  table::workAreas().select(here);
  return has;
}

Value readOnly(size_t n) {
  std::vector<Value> flags;
  flags.reserve(n);
  for (size_t i = 0; i < n; ++i) flags.emplace_back(false);
  return Value::array(std::move(flags));
}

Value colourPair(bool marked) { return marked ? Value::array({Value(1), Value(2)}) : Value::array({Value(3), Value(4)}); }

std::string shortHeading(const Value& desc, int n) {
  if (!TableDesc::isDescriptor(desc)) return "";
  const rt::Array& d = TableDesc(desc).array();
  const Value h = d.size() >= 3 ? item(d.at(3), static_cast<size_t>(n)) : Value();
  if (h.isString()) return h.asString();
  return d.size() >= 2 ? item(d.at(2), static_cast<size_t>(n)).stringOr("") : "";
}

std::vector<Value> articleColumns(const Value& desc, int n) {
  return {Value(n), computedColumn(shortHeading(desc, n) + " megnevezése", [n] { return Value(articleName(fieldOf(n))); },
                                   "{||Left(KodKif(agtor,FieldGet(" + std::to_string(n) + "),2),25)}", "C")};
}

Value stockColumn(int n, bool materialWarehouse) {
  const std::string where = materialWarehouse ? "AnyagRak()" : "0";
  return computedColumn(hungarian() ? "Klt. menny." : "Lagermenge",
                        [n, materialWarehouse] {
                          return Value::number(stockShown(materialWarehouse ? stock::ANYAGRAK() : 0, fieldOf(n)), 2);
                        },
                        "{||Val(Str(AktKesz(" + where + ",FieldGet(" + std::to_string(n) + "),.T.,.F.),10,2))}", "N");
}

std::vector<Value> billColumns(const Value& beepul) {
  std::vector<Value> cols = articleColumns(beepul, 1);
  for (Value& c : articleColumns(beepul, 2)) cols.push_back(std::move(c));
  cols.push_back(Value(3));
  cols.push_back(Value::array({rt::publics::get("agtor"), Value(2), Value(3)}));
  return cols;
}

bool hungarian() {
  Value v;
  return !(rt::findVar("lHun", v) && v.isLogical()) || v.asLogical();
}

}  // namespace vab::stock::bom
