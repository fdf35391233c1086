#include "sales/invoice_print/print_entry.h"

#include <span>
#include <vector>

#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/helpers/variants.h"
#include "sales/invoice_print/print_job.h"
#include "util/byname.h"

namespace vab::sales {

using rt::Value;

namespace {

constexpr int kF5 = -4;

bool isEmptyArg(const Value& v) { return v.isNil() || rt::isEmpty(v); }

Value field(table::WorkArea* h, int pos) { return h && pos > 0 && pos <= h->fieldCount() ? h->fieldGet(pos) : Value(); }

}  // namespace

bool secondLayout(double sznytip, bool rizevazit, bool lsulava, bool delivery, bool currencyEmpty) {
  if (sznytip == 1) return true;
  if (rizevazit) return currencyEmpty;
  return delivery && !lsulava;
}

void SZAMLANYOM(const Value& number, const Value& printArg, const Value& deliveryArg, const Value& moreCopies,
                Value& vatChoice, Value& language) {
  const bool print = printArg.isNil() ? true : printArg.logicalOr(true);
  const bool delivery = deliveryArg.logicalOr(false);
  if (isEmptyArg(number)) {
    util::callOrSay("SZAMLALST", {Value(true), Value(delivery)}, "A számlák listája");
    return;
  }
  if (!print && !delivery) {
    util::callOrSay("SZBORITPR", {number}, "A boríték nyomtatása");
    return;
  }
  auto& areas = table::workAreas();
  const int headerArea = areas.current();
  table::WorkArea* h = areas.area(headerArea);
  if (!h) return;
  const bool second = secondLayout(util::varValue("SMsznytip").numberOr(0), variantOn("RIZEVAZIT"),
                                   util::logicalIfExists("LSULAVA", {}, false), delivery, rt::isEmpty(field(h, 19)));
  const int counterPos = h->fieldPos("SZLAPLD");
  const double counterBefore = counterPos > 0 ? h->fieldGet(counterPos).numberOr(0) : 0;
  double payable = 0;
  if (second) {
    if (rt::functionExists("SZ2NYOM")) {
      std::vector<Value> args{Value(delivery), vatChoice, language};
      payable = rt::callFunction("SZ2NYOM", rt::Args(std::span<Value>(args))).numberOr(0);
      vatChoice = args[1];
      language = args[2];
    } else {
      util::callOrSay("SZ2NYOM", {}, "A számla nyomtatása (2. forma)");
    }
  } else {
    payable = SZNYOM(Value(delivery), vatChoice, language);
  }
  areas.select(headerArea);
  h = areas.area(headerArea);

  // The first official print is the one that moved the counter from 0 to 1: a test print of an
  // invoice printed once already leaves it at 1 and reports nothing again.
  if (!delivery && h && counterPos > 0 && counterBefore == 0 && h->fieldGet(counterPos).numberOr(0) == 1) {
    util::callIfExists("ONLSZLANYOMOK");
    areas.select(headerArea);
  }
  const bool f5 = util::callIfExists("LASTKEY").numberOr(0) == kF5;
  if (!f5 && payable > 0 && isEmptyArg(moreCopies) && !delivery) {
    util::callIfExists("SZLAOSSZIR", {Value::number(payable)});
    util::callIfExists("ABLAKZAR");
  }
}

VAB_REGISTER(sales_invoice_print_entry) {
  rt::registerFunction("SZAMLANYOM", [](rt::Args a) {
    Value vat = a[5], lang = a[6];
    SZAMLANYOM(a[1], a[2], a[3], a[4], vat, lang);
    if (a.count() >= 5) a.ref(5) = vat;
    if (a.count() >= 6) a.ref(6) = lang;
    return Value();
  }, 0, 6);
}

}  // namespace vab::sales
