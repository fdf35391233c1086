#include "purchase/supplier_orders/totals.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "master/prices/decimals.h"
#include "master/prices/entry_lines.h"
#include "master/prices/stored_lines.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/per_task.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "sales/helpers/print_rows.h"
#include "sales/invoices/totals.h"
#include "sales/lines/article_fields.h"
#include "sales/orders/list_guards.h"
#include "ui/entry/field_access.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/callstack.h"
#include "util/firm_name.h"
#include "util/value_checks.h"
#include "util/value_text.h"

namespace vab::purchase::supplier_orders {

using rt::Value;
using sales::orders::OrderOne;

namespace {

using util::given;
using util::num;
using rt::at;
using util::sameValue;
bool endsWithA(const std::string& alias) { return !alias.empty() && (alias.back() == 'A' || alias.back() == 'a'); }
bool zokavi() { return firmBegins("ZOKAVI"); }

// The article table of look-ups: the alternate one in the installation that keeps it.
Value articleTable() {
  if (zokavi()) {
    const Value alt = util::varValue("agtorb");
    if (TableDesc::isDescriptor(alt)) return alt;
  }
  return rt::publics::get("agtor");
}

// The order is domestic unless its header names a currency (SDEVIZA); a header table without
// the field keeps domestic orders only.
bool domesticHeader(table::WorkArea& header) {
  const int pos = header.fieldPos("SDEVIZA");
  return pos == 0 || !given(header.fieldGet(pos));
}

void recompute(OrderTotalsCache& c, const Value& number, bool offer) {
  auto& areas = table::workAreas();
  c = OrderTotalsCache{};
  c.number = number;
  c.offer = offer;
  const Value headerDesc = rt::publics::get(offer ? "srendfja" : "srendfej");
  const Value itemDesc = rt::publics::get(offer ? "srendtta" : "srendtet");
  if (!TableDesc::isDescriptor(headerDesc) || !TableDesc::isDescriptor(itemDesc)) return;

  const Value agtor = rt::publics::get("agtor");
  const Value agtor1 = rt::publics::get("agtor1");
  const int artArea = TableDesc::isDescriptor(agtor) ? sales::DBNYIT_1(agtor) : 0;
  const int art1Area = TableDesc::isDescriptor(agtor1) ? sales::DBNYIT_1(agtor1) : 0;
  table::WorkArea* art = artArea ? areas.area(artArea) : nullptr;
  const int aafaPos = art ? art->fieldPos("AAFA") : 0;

  const int itemArea = sales::DBNYIT_1(itemDesc, Value(true));
  const int headerArea = sales::DBNYIT_1(headerDesc);
  if (itemArea == 0 || headerArea == 0) return;
  table::WorkArea* items = areas.area(itemArea);
  table::WorkArea* header = areas.area(headerArea);
  bool ownRelation = false;
  if (art && items->relations().empty()) {
    items->addRelation(artArea, "STCIKKSZAM");
    if (art1Area > 0 && art1Area != artArea) items->addRelation(art1Area, "STCIKKSZAM");
    ownRelation = true;
  }

  // The header of the order itself decides the currency, whatever header record stood current.
  const uint32_t headerRec = header->recNo();
  bool found;
  areas.select(headerArea);
  {
    OrderOne byNumber(*header);
    found = header->seek(number, false);
  }
  if (found) c.domestic = domesticHeader(*header);
  header->goTo(headerRec);

  if (found) {
    areas.select(itemArea);
    OrderOne byNumber(*items);
    for (bool walk = items->seek(number, false); walk && !items->eof() && sameValue(items->fieldGet(1), number); items->skip(1)) {
      if (num(items->fieldGet(4)) == 0 || items->deleted()) continue;
      // A missing article gives the blank code: its net counts, with no VAT.
      const std::string code = art && !art->eof() && aafaPos > 0 ? art->fieldGet(aafaPos).stringOr("") : std::string();
      size_t i = 0;
      while (i < c.codes.size() && c.codes[i] != code) ++i;
      if (i == c.codes.size()) {
        c.codes.push_back(code);
        c.nets.push_back(0);
        c.vats.push_back(0);
      }
      areas.select(itemArea);
      c.nets[i] = rt::money::add(c.nets[i], prices::SNET1AR(false, c.domestic));
    }
    c.net = rt::money::sum(c.nets);
    for (size_t i = 0; i < c.codes.size(); ++i)
      c.vats[i] = rt::roundHalfAway(rt::money::percentOf(c.nets[i], prices::vatPercentOf(Value(c.codes[i]))), 0);
  }
  if (ownRelation) items->clearRelations();
}

// The item number of the line in the form.
Value formItemNumber() { return at(util::varValue("aGet"), 2); }

// The item forms open in each task, innermost last; the task's own totals when none is.
struct OpenForms {
  std::vector<std::shared_ptr<ItemTotals>> open;
  std::shared_ptr<ItemTotals> own;
};
rt::PerTask<OpenForms>& openForms() {
  static rt::PerTask<OpenForms> m;
  return m;
}

// Decided on the first call and kept for the run.
std::mutex switchMutex;
std::optional<bool> priceSwitch;

bool priceDefaultOn() {
  std::lock_guard lock(switchMutex);
  if (!priceSwitch) {
    const std::string firm = rt::upper(vab::FELHNEV());
    bool on = false;
    for (const char* code : {"ZEKO", "VOZOVE", "LUZA"}) on = on || firm.rfind(code, 0) == 0;
    priceSwitch = on || VANFILE("BSARSET.TXT");
  }
  return *priceSwitch;
}

// Field `field` of article `code` in the chosen article table; field 6 is the VAT code wherever
// that table keeps it. The current work area stays current.
Value articleField(const Value& field, const Value& code, const Value& rate) {
  Value result(std::string(5, ' '));
  const Value table = articleTable();
  if (!TableDesc::isDescriptor(table)) return result;
  auto& areas = table::workAreas();
  const int back = areas.current();
  Value f = field;
  if (num(field) == 6) {
    const int a = sales::DBNYIT_1(table);
    if (table::WorkArea* w = a ? areas.area(a) : nullptr; w && w->fieldPos("AAFA") > 0) f = Value(w->fieldPos("AAFA"));
    areas.select(back);
  }
  if (given(code)) result = lookup::KODKIF(table, code, f, Value(false));
  areas.select(back);
  if (given(rate)) result = Value(" 0");
  return result;
}

}  // namespace

double ItemTotals::RENDOSSZ(const Value& number, bool net, const Value& vatCode, bool refresh) {
  VAB_PROC("RENDOSSZ");
  auto& areas = table::workAreas();
  const int callerArea = areas.current();
  table::WorkArea* caller = areas.currentArea();
  const uint32_t callerRec = caller ? caller->recNo() : 0;
  const int callerOrder = caller ? caller->order() : 0;
  const bool offer = caller && endsWithA(caller->alias());
  if (totals_.number.isNil()) totals_.number = number.isNumeric() ? Value(0) : Value(std::string(10, ' '));
  if (!sameValue(number, totals_.number) || refresh || offer != totals_.offer) {
    recompute(totals_, number, offer);
    areas.select(callerArea);
    if (table::WorkArea* w = areas.currentArea(); w && w == caller) {
      if (w->order() != callerOrder) w->setOrder(callerOrder);
      w->goTo(callerRec);
    }
  }
  const OrderTotalsCache& c = totals_;
  if (c.codes.empty()) return 0;
  if (vatCode.isString()) {
    for (size_t i = 0; i < c.codes.size(); ++i)
      if (c.codes[i] == vatCode.asString()) return net ? c.nets[i] : c.vats[i];
    return 0;
  }
  const double total = net ? c.net : rt::money::add(c.net, rt::money::sum(c.vats));
  return rt::roundHalfAway(total, c.domestic ? prices::N_KEREK() : prices::defaultCurrencyDecimals());
}

Value ItemTotals::TESZAM(const Value& nJelArg, const Value& order, const Value& kindArg, const Value& rate) {
  const double nJel = num(nJelArg);
  LineValuesCache& l = line_;
  if (nJel == 0) {
    l.item = Value();
    l.startNet = l.startGross = 0;
    l.totalsKept = false;
    l.netTotal = l.grossTotal = 0;
    return Value(true);
  }
  const std::string kind = kindArg.stringOr("");
  // A form refilled for a row of another order starts afresh.
  const bool orderChanged = VOLTPROC(Value("GETUPDATE")) && !l.order.isNil() && !sameValue(order, l.order);
  l.order = order;
  const Value item = formItemNumber();
  const bool newLine = l.item.isNil() || !sameValue(l.item, item);
  if (newLine || orderChanged) {
    l.startNet = prices::SGNETAR(rate);
    l.startGross = prices::SGBRUTTOSZAM(1, rate);
    l.item = item;
  }
  if ((kind.rfind('S', 0) == 0 && !l.totalsKept) || (nJel < 3 && newLine) || orderChanged) {
    l.netTotal = RENDOSSZ(order, true, Value(), true);
    l.grossTotal = RENDOSSZ(order, false, Value(), true);
    l.totalsKept = true;
  }
  using rt::money::add;
  using rt::money::sub;
  const bool live = nJel == 1 || nJel == 2;
  if (kind == "N") return Value::number(prices::SGNETAR(rate));
  if (kind == "A") return Value::number(prices::SGBRUTTOSZAM(0, rate));
  if (kind == "B") return Value::number(prices::SGBRUTTOSZAM(1, rate));
  if (kind == "SN") return Value::number(add(l.netTotal, live ? sub(prices::SGNETAR(rate), l.startNet) : 0));
  if (kind == "SA") {
    const double stored = sub(l.grossTotal, l.netTotal);
    if (!live) return Value::number(stored);
    const double vatNow = sub(prices::SGBRUTTOSZAM(1, rate), prices::SGNETAR(rate));
    return Value::number(add(stored, sub(vatNow, sub(l.startGross, l.startNet))));
  }
  if (kind == "SB") return Value::number(add(l.grossTotal, live ? sub(prices::SGBRUTTOSZAM(1, rate), l.startGross) : 0));
  return Value::number(0);
}

std::string ItemTotals::STETSUMSTR(const Value& kindArg, const Value& column) {
  const int kind = static_cast<int>(num(kindArg));
  if (kind == 1) {
    table::WorkArea* items = table::workAreas().currentArea();
    const Value number = items && items->fieldCount() >= 1 ? items->fieldGet(1) : Value();
    footerNet_ = RENDOSSZ(number, true, Value(), true);
    footerGross_ = RENDOSSZ(number, false, Value(), false);
  }
  const double value = kind == 1 ? footerNet_ : kind == 2 ? rt::money::sub(footerGross_, footerNet_) : footerGross_;
  return sales::COLSUMSTR(Value::number(value), column);
}

std::shared_ptr<ItemTotals> currentItemTotals() {
  OpenForms& f = openForms().mine();
  if (!f.open.empty()) return f.open.back();
  if (!f.own) f.own = std::make_shared<ItemTotals>();
  return f.own;
}

ItemFormTotals::ItemFormTotals(std::shared_ptr<ItemTotals> totals) { openForms().mine().open.push_back(std::move(totals)); }
ItemFormTotals::~ItemFormTotals() {
  OpenForms& f = openForms().mine();
  if (!f.open.empty()) f.open.pop_back();
}

bool SKSTETSZAM(const Value& from, const Value& to) { return sales::lines::KSTETSZAM(from, to); }

bool SRARSET() {
  if (num(form::NLASTKEY()) == 3) return true;
  if (!priceDefaultOn()) return true;
  const Value aGet = util::varValue("aGet");
  const Value code = at(aGet, 3);
  if (!given(code)) return true;
  const Value active = entry::XGETACTIVE();
  const bool changed = active.isObject() && form::callObj(active, "Changed").logicalOr(false);
  if (given(at(aGet, 5)) && !changed) return true;
  const Value agtor = rt::publics::get("agtor");
  if (!TableDesc::isDescriptor(agtor)) return true;
  const int back = table::workAreas().current();
  Value price = lookup::KODKIF(agtor, code, Value(9), Value(false));
  if (!given(price)) price = lookup::KODKIF(agtor, code, Value(13), Value(false));
  table::workAreas().select(back);
  if (given(price) && !entry::GETPOS(Value(5)).isNil()) entry::GETSET(Value(5), price);
  return true;
}

Value STAGKIF(const Value& field, const Value& rate) { return articleField(field, at(util::varValue("aGet"), 3), rate); }

Value SAGKIF(const Value& field, const Value& rate) {
  table::WorkArea* w = table::workAreas().currentArea();
  return articleField(field, w && w->fieldCount() >= 3 ? w->fieldGet(3) : Value(), rate);
}

Value AGKIFB(const Value& field) {
  const Value alt = util::varValue("agtorb");
  table::WorkArea* w = table::workAreas().currentArea();
  if (!TableDesc::isDescriptor(alt) || !w || w->fieldCount() < 3) return Value();
  auto& areas = table::workAreas();
  const int back = areas.current();
  const int a = sales::DBNYIT_1(alt);
  table::WorkArea* altArea = a ? areas.area(a) : nullptr;
  const bool vat = altArea && altArea->fieldPos("AAFA") > 0 && num(field) == altArea->fieldPos("AAFA");
  areas.select(back);
  Value v = lookup::KODKIF0(Value(a), w->fieldGet(3), field, Value(false));
  areas.select(back);
  // The VAT rules say which code was valid at the completion date; without them the stored one.
  if (vat)
    if (const Value valid = util::callIfExists("AFAELL2006", {v}); !valid.isNil()) v = valid;
  return v;
}

double STSZFENG() { return 0; }

namespace totals_detail {
void forgetPriceSwitch() {
  std::lock_guard lock(switchMutex);
  priceSwitch.reset();
}
}  // namespace totals_detail

VAB_REGISTER(purchase_supplier_order_totals) {
  using rt::Args;
  // The totals the footers and the form read are the open item form's own.
  rt::registerFunction("STETSUMSTR", [](Args a) { return Value(currentItemTotals()->STETSUMSTR(a[1], a[3])); }, 1, 3);
  rt::registerFunction("SKSTETSZAM", [](Args a) { return Value(SKSTETSZAM(a[1], a[2])); }, 0, 2);
  rt::registerFunction("SRARSET", [](Args) { return Value(SRARSET()); }, 0, 0);
  rt::registerFunction("STAGKIF", [](Args a) { return STAGKIF(a[1], a[2]); }, 1, 2);
  rt::registerFunction("SAGKIF", [](Args a) { return SAGKIF(a[1], a[2]); }, 1, 2);
  rt::registerFunction("AGKIFB", [](Args a) { return AGKIFB(a[1]); }, 1, 1);
  rt::registerFunction("STSZFENG", [](Args) { return Value::number(STSZFENG()); }, 0, 0);
}

}  // namespace vab::purchase::supplier_orders
