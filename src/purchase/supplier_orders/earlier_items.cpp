#include "purchase/supplier_orders/earlier_items.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "platform/print/printer_device.h"
#include "platform/table/table.h"
#include "print/job/job.h"
#include "print/text/printer_codes.h"
#include "purchase/supplier_orders/letter.h"
#include "sales/helpers/amount_width.h"
#include "sales/order_print/letter_parts.h"
#include "sales/variants/captions.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::purchase::supplier_orders {

using rt::Value;
using namespace sales::order_print::letter_parts;

namespace {

double K() { return varNumber("K_POS"); }
void at(double r, double c, const std::string& text) { say(r, K() + c, text); }

std::string dateText(const Value& v) { return v.isDate() ? rt::dtoc(v.asDate()) : trimmed(v); }

// The page of the earlier items: the page header with its title, the header table selected.
void newPage(Value& page, int language, bool request) {
  if (rt::functionExists("SVFEJNYOM")) {
    std::vector<Value> args{page, Value(language), Value(request), Value(true)};
    rt::callFunction("SVFEJNYOM", rt::Args(std::span<Value>(args)));
    page = args[0];
    return;
  }
  // Without the page header the items still start on a sheet of their own.
  page = Value(static_cast<int>(page.numberOr(0)) + 1);
  if (graphicPrint()) {
    rt::callFunction("RSEGMENTCLOSE");
    RPAGECLOSE(Value::number(K()));
    RPAGEINIT(page);
    ZTEGMENTINIT(Value("12.Courier New"));
  } else {
    print::PrinterDevice::eject();
  }
  R_P_ROW(Value::number(varNumber("K_ROW")));
}

// What the letter prints of an article: always from the main article table.
struct Article {
  std::string tariff, unit;
};
Article articleOf(const Value& code, int tariffPos) {
  Article out;
  const int back = table::workAreas().current();
  const Value desc = rt::publics::get("agtor");
  if (TableDesc::isDescriptor(desc) && DBSELECT(desc, Value(false), Value(1))) {
    table::WorkArea* a = table::workAreas().currentArea();
    if (a->seek(code) && !a->eof()) {
      out.tariff = trimmed(a->fieldGet(5));
      if (tariffPos > 0 && !trimmed(a->fieldGet(tariffPos)).empty()) out.tariff = trimmed(a->fieldGet(tariffPos));
      out.unit = a->fieldGet(3).stringOr("");
    }
  }
  selectArea(back);
  return out;
}

int tariffPosition() {
  const int back = table::workAreas().current();
  int pos = 0;
  const Value desc = rt::publics::get("agtor");
  if (TableDesc::isDescriptor(desc) && DBSELECT(desc, Value(false), Value(1))) pos = table::workAreas().currentArea()->fieldPos("AVAMTARIFA");
  selectArea(back);
  return pos;
}

}  // namespace

void SRTETNYOM(Value& page, int language, bool request, int posWidth, const std::string& letter, double rows, bool /*local*/) {
  VAB_PROC("SRTETNYOM");
  table::WorkArea* h = table::workAreas().currentArea();
  if (!h) return;
  // 1. The supplier and the printed record.
  const Value supplier = h->fieldGet(6);
  const uint32_t rec = h->recNo();
  const int headerArea = table::workAreas().current();

  // 2.-4. The supplier's earlier orders, nearest first, by supplier code. A request stands in
  // its own table: the orders of its supplier are all earlier to it.
  Value list = Value::array();
  const Value orders = rt::publics::get("srendfej");
  if (TableDesc::isDescriptor(orders) && rt::functionExists("STETGYUJT")) {
    Value save;
    if (DBSET(orders, save, Value(2))) {
      table::WorkArea* o = table::workAreas().currentArea();
      bool on;
      if (request) {
        on = o->seek(supplier, false, true) && !o->eof();
      } else {
        o->goTo(rec);
        o->skip(-1);
        on = !o->bof();
      }
      while (on && !o->eof() && sameCode(o->fieldGet(6), supplier)) {
        const uint32_t here = o->recNo();
        std::vector<Value> args{list};
        rt::callFunction("STETGYUJT", rt::Args(std::span<Value>(args)));
        if (args[0].isArray()) list = args[0];
        o = table::workAreas().currentArea();
        o->goTo(here);
        o->skip(-1);
        if (o->bof()) break;
      }
    }
    DBREST(save);
  }
  selectArea(headerArea);
  table::workAreas().area(headerArea)->goTo(rec);

  // 5. Nothing open: no page.
  const auto& items = *list.asArray();
  if (items.size() == 0) return;

  // 6. The page of its own.
  newPage(page, language, request);
  const bool compressed = supplierRowsCompressed();
  const int tariffPos = tariffPosition();
  const Value articles = rt::publics::get("agtor");

  // 7. The items by order.
  double group = 0;
  for (size_t i = 1; i <= items.size(); ++i) {
    const Value e = items.at(i);
    if (!e.isArray() || e.asArray()->size() < 6) continue;
    const auto& el = *e.asArray();
    const double orderNo = el.at(1).numberOr(0);
    if (orderNo != group) {
      const double r = row() + 1;
      at(r, 0, "Rendelésszám :");
      codes(5);
      say(r, col() + 1, trimmed(el.at(1)));
      codes(6);
      say(r, col() + 3, "Megrend. dátuma : " + dateText(el.at(2)) + ", Kért száll.dátum : " + dateText(el.at(3)));
      group = orderNo;
    }
    const double r = row() + 1;
    at(r, 0, rt::str(el.at(4).numberOr(0), posWidth));
    const Value code = el.at(5);
    const Article art = articleOf(code, tariffPos);
    const std::string qty = sales::SZAMLENELL(Value(rt::str(el.at(6).numberOr(0), 12, 2)), Value(9));
    if (compressed) {
      std::string desc = trimmed(sales::IDKODNEV(articles, Value(language), code)) + " (" + trimmed(code);
      if (!art.tariff.empty()) desc += ":" + art.tariff;
      desc += ")";
      at(r, posWidth + 2, desc);
      at(r, 56, std::string(rt::substr(art.unit, 1, 4)));
      say(r, col() + 1, qty);
    } else {
      at(r, 4, code.isString() ? code.asString() : trimmed(code));
      const std::string name(rt::rtrim(sales::IDKODNEV(articles, Value(letter), code)));
      const size_t len = rt::utf8Length(name);
      if (len < 35) {
        say(r, col() + 1, name);
      } else if (len < 48) {
        codes(1);
        codes(3);
        at(r, 21, name);
        codes(2);
        codes(4);
      } else {
        codes(3);
        at(r, 21, name);
        codes(4);
      }
      std::string q = qty;
      if (q.ends_with(",-")) q = "  " + q.substr(0, q.size() - 2);
      if (q.ends_with(".00")) q = "   " + q.substr(0, q.size() - 3);
      at(r, 50, q);
      at(r, 60, std::string(rt::substr(art.unit, 1, 4)));
    }
    if (row() >= rows - 3) newPage(page, language, request);
  }
}

VAB_REGISTER(purchase_supplier_earlier_items) {
  rt::registerFunction("SRTETNYOM", [](rt::Args a) {
    Value page = a.count() >= 1 ? a[1] : Value(0);
    SRTETNYOM(page, static_cast<int>(a[2].numberOr(1)), a[3].logicalOr(false), static_cast<int>(a[4].numberOr(2)), a[5].stringOr(""),
              a[6].numberOr(60), a[7].logicalOr(true));
    if (a.count() >= 1) a.ref(1) = page;
    return Value();
  }, 0, 7);
}

}  // namespace vab::purchase::supplier_orders
