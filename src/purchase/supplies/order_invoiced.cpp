#include "purchase/supplies/order_invoiced.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/access/run_tables.h"
#include "master/prices/stored_lines.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "sales/order_intake/order_reports.h"
#include "ui/dialog_words.h"
#include "util/byname.h"
#include "util/workarea_save.h"
#include "util/callstack.h"
#include "util/value_text.h"

namespace vab::purchase::supplies {

using rt::Args;
using rt::Value;

namespace {

constexpr const char* kInvoicedField = "RTKISZAML";

using vab::say;

// An order number as text, whether a table keeps it as a number or as text.
std::string numberText(const Value& v) {
  if (v.isNumeric()) return rt::fixedText(v.asNumber(), 0);
  return std::string(rt::alltrim(v.stringOr("")));
}

// The order number as the key of a table's field of this definition.
Value keyFor(const Value& number, const table::FieldDef& f) {
  if (f.type == 'N' || f.type == 'F') return number.isNumeric() ? number : Value::number(rt::parseNumber(numberText(number)));
  return Value(rt::padr(numberText(number), static_cast<size_t>(f.len)));
}

int fieldOr(table::WorkArea& w, const char* name, int position) {
  const int p = w.fieldPos(name);
  return p > 0 ? p : position;
}

// x / n in units, halves away from zero.
int64_t divideRounded(int64_t x, int64_t n) {
  const int64_t q = x / n, r = x % n;
  if (2 * (r < 0 ? -r : r) >= n) return q + (x < 0 ? -1 : 1);
  return q;
}

// The invoice headers' order on the order number alone; 0 when the installation builds none.
int orderNumberIndex(const Value& szlafej) {
  const TableDesc d(szlafej);
  for (int n = 1; n <= d.indexCount(); ++n)
    if (rt::upper(rt::alltrim(d.index(n).key)) == "RENDSZAM") return n;
  return 0;
}

struct Entry {
  uint32_t record;
  double net;
};

}  // namespace

int invoicedValueField(table::WorkArea& items) {
  if (!util::logicalIfExists("RIGEP", {}, false)) return 0;
  const int p = items.fieldPos(kInvoicedField);
  if (p == 0) return 0;
  const char type = items.fieldDef(p).type;
  return type == 'N' || type == 'F' ? p : 0;
}

std::vector<double> invoicedShares(double invoiced, const std::vector<double>& netValues) {
  const size_t n = netValues.size();
  std::vector<double> out(n, 0);
  if (n == 0) return out;
  // In fillérs, as integers: the shares are told to the fillér, then stored in forints.
  const int64_t total = rt::money::units(invoiced, 2);
  std::vector<int64_t> share(n, 0);
  if (n == 1) {
    share[0] = total;
  } else {
    int64_t rest = total;
    for (size_t i = 0; i < n; ++i) {
      const int64_t net = rt::money::units(netValues[i], 2);
      share[i] = net != 0 ? std::min(rest, net) : divideRounded(rest, static_cast<int64_t>(n));
      rest -= share[i];
    }
    share[0] += rest;
  }
  const int64_t forints = divideRounded(total, 100);
  int64_t others = 0;
  for (size_t i = 1; i < n; ++i) {
    const int64_t f = divideRounded(share[i], 100);
    out[i] = static_cast<double>(f);
    others += f;
  }
  out[0] = static_cast<double>(forints - others);
  return out;
}

double SZLAERTGY(const Value& order, int headerArea, int itemArea) {
  VAB_PROC("SZLAERTGY");
  CurrentAreaBack back;
  table::WorkAreas& areas = table::workAreas();
  table::WorkArea* h = areas.area(headerArea);
  table::WorkArea* t = areas.area(itemArea);
  if (!h || !t) return 0;
  const int fOrder = fieldOr(*h, "RENDSZAM", 22), fRate = fieldOr(*h, "DEVSZORZ", 20);
  const int fQty = fieldOr(*t, "ELMENNY", 4);
  const std::string wanted = numberText(order);
  const int headerOrder = h->order();
  double total = 0;
  areas.select(headerArea);
  for (bool f = h->seek(keyFor(order, h->fieldDef(fOrder)), false); f && !h->eof(); h->skip(1)) {
    if (numberText(h->fieldGet(fOrder)) != wanted) break;
    const Value invoice = h->fieldGet(1);
    const double rate = h->fieldGet(fRate).numberOr(0);
    const uint32_t at = h->recNo();
    areas.select(itemArea);
    const std::string number(rt::rtrim(invoice.stringOr("")));
    for (bool g = t->seek(keyFor(invoice, t->fieldDef(1)), false); g && !t->eof(); t->skip(1)) {
      if (std::string(rt::rtrim(t->fieldGet(1).stringOr(""))) != number) break;
      double value = rt::money::times(t->fieldGet(fQty).numberOr(0), prices::KEREKAR());
      if (rate != 0) value = rt::roundHalfAway(rt::money::times(value, rate), 0);
      total = rt::money::add(total, value);
    }
    // The price look-up reads the line's header: the walk goes on from where it stood.
    areas.select(headerArea);
    h->setOrder(headerOrder);
    h->goTo(at);
  }
  return total;
}

int RTSZERTSET() {
  VAB_PROC("RTSZERTSET");
  CurrentAreaBack back;
  const Value rendtet = rt::publics::get("rendtet"), rendfej = rt::publics::get("rendfej");
  const Value szlafej = rt::publics::get("szlafej"), szlatet = rt::publics::get("szlatet");
  for (const Value* d : {&rendtet, &rendfej, &szlafej, &szlatet})
    if (!TableDesc::isDescriptor(*d)) return -1;
  const int byOrder = orderNumberIndex(szlafej);
  if (byOrder == 0) {
    say("A számlák rendelésszám szerinti indexe nincs meg (SZLAFRSZ.TXT) !|A kiszámlázott értékek nem változtak.");
    return -1;
  }
  {
    Value look;
    if (!DBSELECT(rendtet, Value(false), Value(1), Value(), &look)) return -1;
    table::WorkArea* w = table::workAreas().area(static_cast<int>(look.numberOr(0)));
    if (!w || invoicedValueField(*w) == 0) {
      say("A rendelés tételek nem tartalmazzák a kiszámlázott értéket (" + std::string(kInvoicedField) +
          ") !|A kiszámlázott értékek nem változtak.");
      return -1;
    }
  }
  // The whole job recomputes every order: the order tables are its own while it runs.
  RunTables held;
  if (!held.takeTable(rendtet) || !held.takeTable(rendfej)) return -1;
  DeletedHidden hidden;
  Value itemArea, headerArea, invoiceItemArea;
  if (!DBSELECT(szlafej, Value(false), Value(byOrder), Value(), &headerArea)) return -1;
  if (!DBSELECT(szlatet, Value(false), Value(1), Value(), &invoiceItemArea)) return -1;
  if (!DBSELECT(rendtet, Value(false), Value(1), Value(), &itemArea)) return -1;
  const int items = static_cast<int>(itemArea.numberOr(0));
  const int headers = static_cast<int>(headerArea.numberOr(0)), lines = static_cast<int>(invoiceItemArea.numberOr(0));
  table::WorkAreas& areas = table::workAreas();
  table::WorkArea* w = areas.area(items);
  const int field = invoicedValueField(*w);
  if (field == 0) return -1;
  const int decimals = w->fieldDef(field).dec;

  int written = 0;
  bool stopped = false;
  std::vector<Entry> list;
  Value current;
  double invoiced = 0;
  const auto shareOut = [&] {
    if (stopped || list.empty() || !(invoiced > 0)) return;
    std::vector<double> nets;
    for (const Entry& e : list) nets.push_back(e.net);
    const std::vector<double> shares = invoicedShares(invoiced, nets);
    const uint32_t here = w->recNo();
    const bool atEnd = w->eof();
    areas.select(items);
    for (size_t i = 0; i < list.size(); ++i) {
      w->goTo(list[i].record);
      if (!DB_IO(Value(items), DBIO_RLOCK)) {
        stopped = true;
        break;
      }
      w->fieldPut(field, Value::number(shares[i], decimals));
      w->commit();
      DB_IO(Value(items), DBIO_UNLOCK);
      ++written;
    }
    if (atEnd) w->goTo(w->lastRec() + 1);
    else w->goTo(here);
  };

  areas.select(items);
  util::callIfExists("MOZIZ", {Value("E"), Value("Számlák feldolgozása")});
  int done = 0;
  for (w->goTop(); !w->eof() && !stopped;) {
    const Value number = w->fieldGet(1);
    if (current.isNil() || numberText(number) != numberText(current)) {
      shareOut();
      if (stopped) break;
      current = number;
      list.clear();
      invoiced = SZLAERTGY(number, headers, lines);
      areas.select(items);
    }
    list.push_back({w->recNo(), sales::order_intake::RENDTERT(rendfej, 1)});
    areas.select(items);
    w->skip(1);
    util::callIfExists("MOZIZ", {Value(++done)});
  }
  shareOut();
  util::callIfExists("MOZIZ", {Value("U")});
  if (stopped) say("A feldolgozás megszakadt: egy rendelés tétel nem zárolható !|A már kiírt értékek megmaradnak, a feldolgozás megismételhető.");
  return written;
}

VAB_REGISTER(purchase_supplies_order_invoiced) {
  rt::registerEntryPoint("RTSZERTSET", [](Args) { RTSZERTSET(); return Value(); }, 0, 0);
  rt::registerFunction("SZLAERTGY", [](Args a) {
    return Value::number(SZLAERTGY(a[1], static_cast<int>(a[2].numberOr(0)), static_cast<int>(a[3].numberOr(0))));
  }, 3, 3);
}

}  // namespace vab::purchase::supplies
