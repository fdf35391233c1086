#include "reports/evaluations/invoice_values.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "db/access/access.h"
#include "db/keys/keys.h"
#include "finance/tables/money.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/per_task.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/workarea_save.h"
#include "util/array_values.h"

namespace vab::evaluations {

using rt::Args;
using rt::Value;

namespace {

table::WorkArea* current() { return table::workAreas().currentArea(); }

Value fieldOf(int n) {
  table::WorkArea* w = current();
  return w && !w->eof() && n <= w->fieldCount() ? w->fieldGet(n) : Value();
}

using util::textOf;

// The first three characters of the payment mode, as the field holds them.
std::string paymentMode() { return rt::padr(rt::left(textOf(fieldOf(10)), 3), 3); }

// The sums of one invoice, kept per window between the value columns of one row.
struct LineSums {
  bool valid = false;
  std::string number;
  std::array<double, 4> sums{};
};

rt::PerTask<LineSums>& kept() {
  static rt::PerTask<LineSums> k;
  return k;
}

// Whole fillér, so that many lines add up exactly.
int64_t filler(double amount) { return rt::money::units(amount, 2); }

std::array<double, 4> readLines(const Value& number) {
  std::array<double, 4> out{};
  const TableVisit visit("szlatet", 1);
  table::WorkArea* lines = visit.w();
  if (!lines) return out;
  const Value agtor = util::varValue("agtor");
  double net = 0;
  int64_t gross = 0, netDisc = 0, grossDisc = 0;
  const std::string key = textOf(number);
  lines->seek(number);
  for (; !lines->eof() && rt::rtrim(textOf(lines->fieldGet(1))) == rt::rtrim(key); lines->skip(1)) {
    // The list may be showing deleted records: a deleted line never counts.
    if (lines->deleted()) continue;
    const double discount = lines->fieldGet(6).numberOr(0);
    if (discount >= 100) continue;
    const double v = rt::money::times(lines->fieldGet(5).numberOr(0), lines->fieldGet(4).numberOr(0));
    double rate = 0;
    if (TableDesc::isDescriptor(agtor)) {
      const Value r = lookup::KODKIF(agtor, lines->fieldGet(3), Value(6), Value(false));
      rate = r.isNumeric() ? r.asNumber() : rt::val(textOf(r)).value;
    }
    const double g = rt::money::add(100, rate);
    net = rt::money::add(net, v);
    gross += filler(rt::money::percentOf(v, g));
    netDisc += filler(rt::money::percentOff(v, discount));
    grossDisc += filler(rt::money::percentOff(rt::money::percentOf(v, g), discount));
  }
  out[0] = rt::roundHalfAway(rt::roundHalfAway(net, 8), 0);
  out[1] = rt::roundHalfAway(static_cast<double>(gross) / 100, 0);
  out[2] = rt::roundHalfAway(static_cast<double>(netDisc) / 100, 0);
  out[3] = rt::roundHalfAway(static_cast<double>(grossDisc) / 100, 0);
  return out;
}

double signedTotal() { return db::SZFEJSZORZO() * std::abs(fieldOf(12).numberOr(0)); }

// The customer code of the current record: of its header on a line table.
Value customerCode() {
  table::WorkArea* w = current();
  if (!w) return Value();
  const std::string alias = rt::upper(w->alias());
  if (alias.find("TET") != std::string::npos) {
    const Value header = util::varValue(alias == "SZLATET" ? "szlafej" : "szallfej");
    if (!TableDesc::isDescriptor(header)) return Value();
    return lookup::KODKIF(header, fieldOf(1), Value(5), Value(false));
  }
  return fieldOf(5);
}

}  // namespace

double SZBRUTTOE(int which) {
  LineSums& k = kept().mine();
  const Value number = fieldOf(1);
  const std::string key = textOf(number);
  if (!k.valid || k.number != key) {
    k.sums = readLines(number);
    k.number = key;
    k.valid = true;
  }
  return which >= 1 && which <= 4 ? k.sums[static_cast<size_t>(which - 1)] : 0;
}

void forgetInvoiceValues() { kept().mine() = LineSums{}; }

double KPSZLAERT() {
  const double total = signedTotal();
  return paymentMode() == "KP " ? finance::KPKEREK5(total) : total;
}

double KPSZLAKP() {
  if (paymentMode() != "KP ") return 0;
  return rt::roundHalfAway(KPSZLAERT() - rt::val(textOf(fieldOf(8))).value, 2);
}

std::string townOf(const std::string& address) {
  const size_t bar = address.find('|');
  return rt::padr(rt::left(bar == std::string::npos ? address : address.substr(0, bar), 15), 15);
}

std::string SZHELYSEG() {
  const Value code = customerCode();
  if (code.isNil() || rt::isEmpty(code)) return std::string(15, ' ');
  const Value partner = util::varValue("partner");
  if (!TableDesc::isDescriptor(partner)) return std::string(15, ' ');
  const Value address = lookup::KODKIF(partner, code, Value(6), Value(false));
  if (rt::isEmpty(address)) {
    // An empty address or a code the partner table does not hold: the look-up's own text tells.
    const std::string shown = textOf(lookup::KODKIF(partner, code, Value(6), Value(true)));
    if (shown.find("Hibás kód") != std::string::npos) return rt::padr(" Hibás kód !", 15);
    return std::string(15, ' ');
  }
  return townOf(textOf(address));
}

std::string PSZHELYSEG() {
  table::WorkArea* w = current();
  if (!w || rt::upper(w->alias()) != "PARTNER") return std::string(15, ' ');
  const std::string address = textOf(fieldOf(6));
  if (rt::alltrim(address).empty()) return std::string(15, ' ');
  return townOf(address);
}

std::string SZLA_SZALL() { return rt::isEmpty(fieldOf(3)) ? "2" : "1"; }

std::string FSZLA_SZALL() {
  const Value header = util::varValue("szlafej");
  if (!TableDesc::isDescriptor(header)) return "2";
  return rt::isEmpty(lookup::KODKIF(header, fieldOf(1), Value(3), Value(false))) ? "2" : "1";
}

std::string NOPASZMEGRTIP() {
  const std::string ref = textOf(fieldOf(7));
  if (ref.empty()) return " ";
  if (rt::isDigitFirst(ref)) return "A";
  if (rt::isAlphaFirst(ref)) return rt::upper(rt::left(ref, 1));
  return " ";
}

VAB_REGISTER(evaluations_invoice_values) {
  // Keeps the last invoice's sums in the window: not free of effects.
  rt::registerFunction("SZBRUTTOE", [](Args a) { return Value::number(SZBRUTTOE(static_cast<int>(a[2].numberOr(0))), 0); }, 0, 2);
  rt::registerFunction("KPSZLAERT", [](Args) { return Value::number(KPSZLAERT(), 2); }, 0, 0, true);
  rt::registerFunction("KPSZLAKP", [](Args) { return Value::number(KPSZLAKP(), 2); }, 0, 0, true);
  rt::registerFunction("SZHELYSEG", [](Args) { return Value(SZHELYSEG()); }, 0, 1, true);
  rt::registerFunction("PSZHELYSEG", [](Args) { return Value(PSZHELYSEG()); }, 0, 1, true);
  rt::registerFunction("SZLA_SZALL", [](Args) { return Value(SZLA_SZALL()); }, 0, 0, true);
  // Not pure: the look-up opens the invoice header table where it is not open.
  rt::registerFunction("FSZLA_SZALL", [](Args) { return Value(FSZLA_SZALL()); }, 0, 0);
  rt::registerFunction("NOPASZMEGRTIP", [](Args) { return Value(NOPASZMEGRTIP()); }, 0, 0, true);
}

}  // namespace vab::evaluations
