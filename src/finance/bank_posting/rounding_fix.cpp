#include <cmath>

#include "finance/bank_documents/document_save.h"
#include "finance/bank_posting/cost_lines.h"
#include "finance/bank_posting/value_reads.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "util/byname.h"

namespace vab::finance::bank {

using rt::Value;
using reads::num;
using namespace save_detail;

namespace {
Value form() { return util::varValue("aGet"); }

// The label at the amount field's row, written into the form's window through the screen
// layer (the same in every mode: the built window keeps its texts in view mode too).
void show(double row, double col, const std::string& text) {
  util::callIfExists("ABLAKIR0", {Value::number(row), Value::number(col), Value(text)});
}
}  // namespace

std::optional<double> correctedAmount(const Value& aGet) {
  const double rounding = num(at(aGet, 31)), cost = num(at(aGet, 26)), second = num(at(aGet, 30));
  if ((rounding == 0 && cost == 0 && second == 0) || num(at(aGet, 15)) == 0) return std::nullopt;
  const double sign = at(aGet, 3).stringOr("").substr(0, 1) == "+" ? -1 : 1;
  const double rate = num(at(aGet, 29)) != 0 ? num(at(aGet, 29)) : num(at(aGet, 25));
  if (!accountCurrency(at(aGet, 12)).empty()) return rt::money::add(num(at(aGet, 24)), rounding);
  const double secondFt = rt::roundHalfAway(rt::money::times(second, rate), accountDecimals(at(aGet, 12)));
  return rt::money::add(rt::money::add(rt::money::add(num(at(aGet, 15)), rounding), sign * cost), sign * secondFt);
}

std::string correctedAmountText(double amount) {
  return "Biz.korr.összege:" + rt::transform(Value::number(amount, 2), "999,999,999.99");
}

bool KERELTIR(int /*nJel*/) {
  const std::optional<double> amount = correctedAmount(form());
  if (!amount) return true;
  const Value row = util::varValue("nOSor"), col = util::varValue("nOOszl");
  if (!row.isNumeric() || !col.isNumeric()) return true;
  show(row.asNumber(), col.asNumber() + 19, correctedAmountText(*amount));
  return true;
}

bool DDBKKORR(double& nRDDBK, int nJel) {
  if (nJel > 1) return true;
  const Value a = form();
  const std::string second(rt::rtrim(at(a, 27).stringOr(""))), cur(rt::rtrim(at(a, 23).stringOr("")));
  const double cost = num(at(a, 30));
  if (second.empty() || second == cur || cost == nRDDBK) return true;
  setAt(a, 28, Value::number(rt::money::add(num(at(a, 28)), rt::money::sub(cost, nRDDBK)), 2));
  util::callIfExists("GETSET", {Value(28), at(a, 28)});
  util::callIfExists("DSZFTSZAMOL", {});
  nRDDBK = cost;
  return true;
}

void SETOSSZPOS(const Value& aFldVez) {
  if (!aFldVez.isArray()) return;
  const auto& specs = aFldVez.asArray()->items;
  for (size_t i = 0; i < specs.size(); ++i) {
    const Value first = specs[i].isArray() ? at(specs[i], 1) : specs[i];
    if (first.numberOr(0) != 15) continue;
    rt::assignVar("nOSor", Value(static_cast<int>(i + 1)));
    rt::assignVar("nOOszl", Value(20));
    return;
  }
}

VAB_REGISTER(bank_rounding_fix) {
  rt::registerFunction("KERELTIR", [](rt::Args a) { return Value(KERELTIR(static_cast<int>(a[1].numberOr(1)))); }, 0, 1);
  rt::registerFunction("DDBKKORR", [](rt::Args a) {
    double kept = a[1].numberOr(0);
    const bool ok = DDBKKORR(kept, static_cast<int>(a[2].numberOr(1)));
    if (a.count() >= 1) a.ref(1) = Value::number(kept, 2);
    return Value(ok);
  }, 0, 2);
  rt::registerFunction("SETOSSZPOS", [](rt::Args a) {
    SETOSSZPOS(a[2]);
    return Value();
  }, 0, 2);
  rt::registerFunction("BANKKTGGEN", [](rt::Args a) {
    const Value aGet = a.count() >= 5 && a[5].isArray() ? a[5] : util::varValue("aGet");
    BANKKTGGEN(a[1].stringOr(""), a[2].stringOr("BBBNKKTG.TXT"), static_cast<int>(a[3].numberOr(0)), static_cast<int>(a[4].numberOr(1)), aGet);
    return Value();
  }, 0, 5);
  rt::registerFunction("BBBKONT", [](rt::Args a) {
    const Value work = a.count() >= 3 && a[3].isArray() ? a[3] : util::varValue("aGet");
    return Value(BBBKONT(a[1].stringOr(""), a[2].stringOr(""), work));
  }, 0, 3);
}

}  // namespace vab::finance::bank
