#include "sales/lines/line_helpers.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

#include "db/access/access.h"
#include "master/articles/trading_goods.h"
#include "master/prices/decimals.h"
#include "master/prices/stored_lines.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/report/task_part.h"
#include "sales/helpers/print_rows.h"
#include "sales/invoices/totals.h"
#include "sales/lines/article_fields.h"
#include "stock/movements/stock_check.h"
#include "ui/entry/field_access.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/firm_name.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::sales::lines {

using rt::Value;

namespace {

bool isEmptyArg(const Value& v) { return v.isNil() || rt::isEmpty(v); }

Value element(const char* list, size_t pos) {
  Value v;
  if (pos < 1 || !rt::findVar(list, v) || !v.isArray() || v.asArray()->size() < pos) return Value();
  return v.asArray()->at(pos);
}

// The footer totals of the line browse between the evaluations of one refresh, per thread.
struct FooterTotals {
  Value net, gross, netCur;
};

// A switch decided on its first use and kept for the run.
struct RunSwitch {
  std::mutex mutex;
  std::optional<bool> value;
  bool get(const char* file) {
    std::lock_guard lock(mutex);
    if (!value) value = !FILEPATH(file).empty();
    return *value;
  }
  void forget() {
    std::lock_guard lock(mutex);
    value.reset();
  }
};
RunSwitch gPartnerDiscounts;  // "PARTKEDV.DBF"
RunSwitch gCombinedOrders;    // "OSSZREND.TXT"

// The entry being left was changed in this visit.
bool activeChanged() {
  const Value active = entry::XGETACTIVE();
  return active.isObject() && form::objMember(active, "Changed").logicalOr(false);
}

bool sameNumber(const Value& a, const Value& b) {
  if (a.isNumeric() && b.isNumeric()) return a.asNumber() == b.asNumber();
  return rt::valuesEqual(a, b, false);
}

}  // namespace

std::string TETSUMSTR(const Value& kindArg, const Value& rate, const Value& column, const Value& inCurrency) {
  FooterTotals& t = report::taskPart<FooterTotals>();
  const int kind = static_cast<int>(kindArg.numberOr(0));
  if (kind == 1) {
    table::WorkArea* line = table::workAreas().currentArea();
    const Value number = line && line->fieldCount() >= 1 ? line->fieldGet(1) : Value("");
    Value netCur;
    TotalsCall net;
    net.number = number;
    net.net = true;
    net.force = true;
    net.currency = &netCur;
    net.rate = rate.numberOr(0);
    t.net = Value::number(SZLAOSSZ(net));
    Value unused;
    TotalsCall gross = net;
    gross.net = false;
    gross.force = false;
    gross.currency = &unused;
    t.gross = Value::number(SZLAOSSZ(gross));
    t.netCur = netCur;
  }
  Value n = t.net;
  if (!isEmptyArg(inCurrency) && !isEmptyArg(t.netCur)) n = t.netCur;
  double value;
  if (kind == 1) {
    value = n.numberOr(0);
  } else if (kind == 2 && isEmptyArg(rate)) {
    value = rt::money::sub(t.gross.numberOr(0), n.numberOr(0));
  } else if (kind == 2) {
    value = rt::roundHalfAway(rt::money::times(t.netCur.numberOr(0), rate.numberOr(0)), prices::defaultCurrencyDecimals());
  } else {
    value = t.gross.numberOr(0);
  }
  return COLSUMSTR(Value::number(value), column);
}

Value TSZFENG() {
  Value pos;
  if (!rt::findVar("nFejEngPos", pos) || pos.numberOr(0) < 1) return Value();
  return element("aFejGet", static_cast<size_t>(pos.numberOr(0)));
}

Value SZKESZLR(const Value& article) {
  std::vector<Value> pairs;
  Value save;
  Value area;
  if (!DBSET(rt::publics::get("raktar"), save, Value(2), &area)) return Value::array({});
  table::WorkArea* w = table::workAreas().currentArea();
  if (w && w->seek(article, false)) {
    for (; !w->eof() && rt::valuesEqual(w->fieldGet(2), article, false); w->skip(1)) {
      if (w->deleted()) continue;
      const double stock = rt::money::sub(rt::money::add(w->fieldGet(3).numberOr(0), w->fieldGet(6).numberOr(0)), w->fieldGet(8).numberOr(0));
      if (stock > 0) pairs.push_back(Value::array({w->fieldGet(1), Value::number(stock)}));
    }
  }
  DBREST(save);
  return Value::array(std::move(pairs));
}

int NUMDEC(const Value& number) {
  if (!number.isNumeric()) return 0;
  const std::string text = rt::strDefault(number.asNumeric());
  const size_t point = text.find('.');
  return point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

int MEGJMEZOPOS() {
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w) return 0;
  const int pos = w->fieldPos("TMEGJ");
  return pos > 0 ? pos : w->fieldPos("SZTMEGJ");
}

int VOSERAKPOS() {
  Value save;
  if (!DBSET(rt::publics::get("szlatet"), save, Value(1))) return 0;
  table::WorkArea* w = table::workAreas().currentArea();
  const int pos = w ? w->fieldPos("STRAKTAR") : 0;
  DBREST(save);
  return pos;
}

namespace {
bool stockCheck(const Value& warehouse) {
  const Value article = element("aGet", 3);
  const Value quantity = element("aGet", 4);
  const Value handling = TAGKIF(Value(18));
  return stock::VANARU(warehouse, article, quantity, Value(0), handling, Value(), util::varValue("lJovair"));
}
}  // namespace

bool VANARUG(const Value& warehouse) { return stockCheck(warehouse); }

bool VANARUGR(const Value& warehousePos) {
  return stockCheck(element("aGet", static_cast<size_t>(warehousePos.numberOr(0))));
}

bool KEDVSET() {
  if (!gPartnerDiscounts.get("PARTKEDV.DBF")) return true;
  // By name: an installation may bring its own discount rules.
  const double discount = util::callIfExists("PARTKEDVAD", {element("aFejGet", 5), element("aGet", 3)}).numberOr(0);
  if (discount > 0 && activeChanged()) entry::GETSET(Value(6), Value::number(discount));
  return true;
}

bool SULYBEALL() {
  const Value article = element("aGet", 3);
  if (!activeChanged() || isEmptyArg(article)) return true;
  const auto& areas = table::workAreas();
  const int back = areas.current();
  const Value weight = lookup::KODKIF(rt::publics::get("agtor"), article, Value(22), Value(false));
  table::workAreas().select(back);
  if (!isEmptyArg(weight)) entry::GETSET(Value(15), weight, Value(true));
  return true;
}

bool OSSZREND() { return gCombinedOrders.get("OSSZREND.TXT"); }

void SZLATETSAV(const Value& row, const Value& line) {
  if (!row.isArray() || row.asArray()->size() < 11) return;
  Value& made = row.asArray()->items[10];
  if (made.isLogical()) {
    made = line;
  } else if (made.isNumeric()) {
    made = Value::array({made, line});
  } else if (made.isArray()) {
    made.asArray()->items.push_back(line);
  }
}

bool SZLATETPOS(const Value& row, const Value& line) {
  if (!row.isArray() || row.asArray()->items.empty()) return false;
  const Value& made = row.asArray()->items.back();
  if (made.isNumeric()) return sameNumber(made, line);
  if (made.isArray()) {
    for (const Value& v : made.asArray()->items)
      if (sameNumber(v, line)) return true;
  }
  return false;
}

bool KERAGTOR() {
  return util::logicalIfExists("LSULAVA", {}, false) && VANDBFILE("AGTORK") && articles::VANKERCIKK();
}

bool SZKTGKELL() {
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w) return true;
  const uint32_t rec = w->recNo();
  double total = 0;
  bool transport = false;
  for (w->goTop(); !w->eof(); w->skip(1)) {
    total = rt::money::add(total, rt::val(prices::BRUTTOSZAM(1, false)).value);
    if (w->fieldCount() >= 3 && rt::alltrim(w->fieldGet(3).stringOr("")) == "791") transport = true;
  }
  w->goTo(rec);
  return !transport && rt::money::compare(total, 25000) < 0;
}

bool KELLFADO() {
  table::WorkArea* w = table::workAreas().currentArea();
  const bool deliveryNote = w && rt::upper(w->alias()).rfind("SZAL", 0) == 0;
  if (deliveryNote && (firmBegins("LI") || VANFILE("SZALLFAN.TXT"))) return false;
  return true;
}

bool TARHVAL() { return true; }

namespace line_helpers_detail {
void forgetSwitches() {
  gPartnerDiscounts.forget();
  gCombinedOrders.forget();
}
}  // namespace line_helpers_detail

VAB_REGISTER(sales_lines_line_helpers) {
  using rt::Args;
  rt::registerFunction("TETSUMSTR", [](Args a) { return Value(TETSUMSTR(a[1], a[2], a[3], a[4])); }, 1, 4);
  rt::registerFunction("TSZFENG", [](Args) { return TSZFENG(); }, 0, 0);
  rt::registerFunction("SZKESZLR", [](Args a) { return SZKESZLR(a[1]); }, 1, 1);
  rt::registerFunction("NUMDEC", [](Args a) { return Value(NUMDEC(a[1])); }, 1, 1, true);
  rt::registerFunction("MEGJMEZOPOS", [](Args) { return Value(MEGJMEZOPOS()); }, 0, 0);
  rt::registerFunction("VOSERAKPOS", [](Args) { return Value(VOSERAKPOS()); }, 0, 0);
  rt::registerFunction("VANARUG", [](Args a) { return Value(VANARUG(a[1])); }, 0, 1);
  rt::registerFunction("VANARUGR", [](Args a) { return Value(VANARUGR(a[1])); }, 1, 1);
  rt::registerFunction("KEDVSET", [](Args) { return Value(KEDVSET()); }, 0, 0);
  rt::registerFunction("SULYBEALL", [](Args) { return Value(SULYBEALL()); }, 0, 0);
  rt::registerFunction("OSSZREND", [](Args) { return Value(OSSZREND()); }, 0, 0);
  rt::registerFunction("SZLATETSAV", [](Args a) { SZLATETSAV(a[1], a[2]); return Value(); }, 2, 2);
  rt::registerFunction("SZLATETPOS", [](Args a) { return Value(SZLATETPOS(a[1], a[2])); }, 2, 2);
  rt::registerFunction("KERAGTOR", [](Args) { return Value(KERAGTOR()); }, 0, 0);
  rt::registerFunction("SZKTGKELL", [](Args) { return Value(SZKTGKELL()); }, 0, 0);
  rt::registerFunction("KELLFADO", [](Args) { return Value(KELLFADO()); }, 0, 0);
  rt::registerFunction("TARHVAL", [](Args) { return Value(TARHVAL()); }, 0, 0);
}

}  // namespace vab::sales::lines
