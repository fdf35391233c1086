#include "sales/orders/gross_prices.h"

#include "db/access/access.h"
#include "docstore/numbers.h"
#include "master/prices/decimals.h"
#include "master/prices/stored_lines.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/fieldput.h"

namespace vab::sales::orders {

using rt::Value;

namespace {

bool given(const Value& v) { return !v.isNil() && !rt::isEmpty(v); }

// The VAT per cent of an article as stored (no date adjustment); 0 for an article not there.
double articleVat(const Value& code) {
  const Value agtor = rt::publics::get("agtor");
  if (!TableDesc::isDescriptor(agtor)) return 0;
  auto& areas = table::workAreas();
  const int back = areas.current();
  const int artArea = areas.areaOf(TableDesc(agtor).alias());
  table::WorkArea* art = artArea ? areas.area(artArea) : nullptr;
  const int pos = art && art->fieldPos("AAFA") > 0 ? art->fieldPos("AAFA") : 6;
  const Value vat = lookup::KODKIF(agtor, code, Value(pos), Value(false));
  areas.select(back);
  return prices::vatPercentOf(vat);
}

}  // namespace

bool LNETTOSIT() { return VANFILE("SZBRUTTO.TXT"); }

void RNETTOSIT() {
  auto& areas = table::workAreas();
  table::WorkArea* items = areas.currentArea();
  if (!items || items->fieldCount() < 8) return;
  const int itemArea = areas.current();
  const uint32_t rec = items->recNo();
  const Value number = items->fieldGet(1);
  const int order = items->order();
  // Domestic unit-price decimals, whatever the order's currency.
  const int places = prices::SZLAKEREK(Value(0), Value());
  const bool markIsText = items->fieldDef(8).type == 'C';
  int converted = 0;
  if (order != 1 && items->orderCount() >= 1) items->setOrder(1);
  for (bool on = items->seek(number, false); on && !items->eof() && docstore::sameDocumentNumber(items->fieldGet(1), number);
       items->skip(1)) {
    if (given(items->fieldGet(8))) continue;
    const double gross = items->fieldGet(5).numberOr(0);
    const double vat = articleVat(items->fieldGet(3));
    areas.select(itemArea);
    const double net = rt::roundHalfAway(rt::money::times(gross, 100) / (100 + vat), places);
    if (!FIELDPUT_R(5, Value::number(net, places))) continue;
    FIELDPUT_R(8, markIsText ? Value("1") : Value(1));
    ++converted;
  }
  if (items->order() != order) items->setOrder(order);
  items->goTo(rec);
  if (converted == 0) return;
  // The thread's item browse and its footers, by name as the other item services reach them.
  const Value browse = rt::callFunction("GETTBROWS");
  if (browse.isObject()) {
    form::callObj(browse, "RefreshAll");
    rt::callFunction("TFOOTINGFRISS", {browse, util::varValue("aTetSumBlock")});
  }
}

VAB_REGISTER(sales_order_gross_prices) {
  using rt::Args;
  rt::registerFunction("LNETTOSIT", [](Args) { return Value(LNETTOSIT()); }, 0, 0);
  rt::registerFunction("RNETTOSIT", [](Args) {
    RNETTOSIT();
    return Value();
  }, 0, 0);
}

}  // namespace vab::sales::orders
