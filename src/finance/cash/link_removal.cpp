// Removing one invoice link of a cash voucher (PSKTOR): the voucher itself stays, the chosen link
// goes and the invoice's settled state follows. SZKER1 is the Enter action of the invoice picker;
// PSKVISZ tells which invoices a voucher is linked to.
#include <string>
#include <vector>

#include "finance/tables/money.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/invoices/closed_period.h"
#include "ui/dialog_words.h"
#include "ui/texts/keyhelp.h"
#include "util/byname.h"

namespace vab::finance::cash {

using rt::Value;
using util::callIfExists;

namespace {

std::string primaryDirection(const Value& kind) { return kind.stringOr("") == "B" ? "+" : "-"; }
std::string opposite(const std::string& dir) { return dir == "+" ? "-" : "+"; }

using vab::yes;

}  // namespace

std::vector<Value> PSKVISZ(const Value& number, const Value& kind) {
  const std::string dir = primaryDirection(kind);
  std::vector<Value> found = SZAMVISZLIST(number, dir, 1, "P");
  if (found.empty()) found = SZAMVISZLIST(number, opposite(dir), 1, "P");
  return found;
}

void SZKER1(const Value& invoice) {
  if (Value* s = rt::varRef("nS")) *s = invoice;
}

void PSKTOR(const Value& number, const Value& kind) {
  rt::PrivateScope scope;
  scope.declare("nS");
  table::WorkArea* h = table::workAreas().currentArea();
  if (!h) return;
  const int datePos = h->fieldPos("PTDATUM");
  const Value date = datePos > 0 ? h->fieldGet(datePos) : Value();
  const Value posted = h->fieldCount() >= 20 ? h->fieldGet(20) : Value();
  if (!sales::NAPDELL(date, posted)) return;
  std::string dir = primaryDirection(kind);
  std::vector<Value> invoices = SZAMVISZLIST(number, dir, 1, "P");
  std::vector<Value> values;
  if (invoices.empty()) {
    dir = opposite(dir);
    invoices = SZAMVISZLIST(number, dir, 1, "P");
  }
  if (invoices.empty()) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Nincs számlával összerendelve !")});
    return;
  }
  values = SZAMVISZLIST(number, dir, 2, "P");
  if (invoices.size() == 1) {
    SZKER1(invoices.front());
  } else {
    std::vector<Value> rows;
    for (size_t i = 0; i < invoices.size(); ++i)
      rows.push_back(Value::array({invoices[i], i < values.size() ? values[i] : Value(0)}));
    // The picker answers the row Enter chose (anything else when it was left another way).
    const Value got = callIfExists(
        "BVALASZT", {Value::array({Value(1), Value(1), Value(23), Value(45), Value(), Value(true), Value(1), Value(1)}),
                     Value::array({Value("Melyik számlához"), Value(WMG("KV"))}), Value::array(std::move(rows)),
                     Value::array({Value("Számlaszám"), Value("Érték")}), Value(false)});
    if (got.isArray() && !got.asArray()->items.empty()) SZKER1(got.asArray()->items.front());
  }
  // No invoice chosen (the picker left without Enter): nothing is asked and no link goes.
  const Value chosen = util::varValue("nS");
  if (rt::isEmpty(chosen)) return;
  if (!yes(callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Valóban töröljük a kapcsolatot ?"), Value(), Value("IN")})))
    return;
  if (!util::callOrSay("KAPOCS", {Value(dir), chosen, number, Value(), Value(3), Value("P")},
                       "A számlakapcsolat törlése (KAPOCS)").logicalOr(true))
    return;
  util::callOrSay("SZKESZALL", {Value::array({chosen}), Value(dir)}, "A számla kiegyenlítettsége (SZKESZALL)");
}

VAB_REGISTER(finance_cash_link_removal) {
  rt::registerFunction("PSKTOR", [](rt::Args a) { return PSKTOR(a[1], a[2]), Value(); }, 2, 2);
  rt::registerFunction("SZKER1", [](rt::Args a) { return SZKER1(a[1]), Value(); }, 1, 1);
  rt::registerFunction("PSKVISZ", [](rt::Args a) { return Value::array(PSKVISZ(a[1], a[2])); }, 2, 2);
}

}  // namespace vab::finance::cash
