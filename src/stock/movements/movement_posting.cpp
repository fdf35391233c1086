#include "stock/movements/movement_posting.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/basemenu.h"
#include "db/access/access.h"
#include "db/counters/counters.h"
#include "platform/rt/files.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "stock/forms/stock_common.h"
#include "stock/posting/stock_update.h"

namespace vab::stock {

using rt::Args;
using rt::Value;

double markerNumber(const char* file) {
  const std::string found = FILEPATH(file);
  std::string content;
  if (found.empty() || !rt::readFile(rt::resolveTaskPath(found), content)) return 0;
  return rt::val(content).value;
}

bool post(const Value& warehouse, const Value& article, const Value& qty, Value& price, const char* direction, const char* kind,
          bool fresh, const Value& code, const Value& date, const Value& number, const Value& partner) {
  if (warehouse.numberOr(0) == 0) return true;
  StockMove m;
  m.warehouse = warehouse;
  m.article = article;
  m.quantity = qty.numberOr(0);
  m.price = price.numberOr(0);
  m.in = std::string_view(direction) == "+";
  m.ordinary = std::string_view(kind) == "u";
  if (fresh) {
    m.moveCode = code;
    m.consumeDate = date;
    m.batches = Value::array({});
  }
  // The storage warehouse keeps a record per partner, as the stock rebuild posts it.
  if (storageWarehouse() != 0 && warehouse.numberOr(0) == storageWarehouse()) m.partner = partner;
  m.sourceDoc = number;
  const bool ok = stockPosting()(m, postingContextHere());
  price = Value::number(m.price);
  return ok;
}

Posted Posted::of(table::WorkArea& wa) {
  return {wa.fieldGet(3), wa.fieldGet(4), wa.fieldGet(6), wa.fieldGet(7), wa.fieldGet(8), wa.fieldGet(2), wa.fieldGet(5), wa.fieldGet(1),
          wa.fieldCount() >= 11 ? wa.fieldGet(11) : Value()};
}

bool reverse(const Posted& p) {
  Value price = p.price;
  if (!post(p.out, p.article, p.qty, price, "+", "m", false, {}, {}, p.number, p.partner)) return false;
  price = p.price;
  if (!post(p.in, p.article, p.qty, price, "-", "m", false, {}, {}, p.number, p.partner)) {
    Value again = p.price;
    post(p.out, p.article, p.qty, again, "-", "u", false, {}, {}, p.number, p.partner);
    return false;
  }
  return true;
}

bool postNew(const Posted& p, Value& price, bool fresh, const std::function<void()>& beforeReceipt) {
  const Value before = price;
  if (!post(p.out, p.article, p.qty, price, "-", "u", fresh, p.code, p.date, p.number, p.partner)) return false;
  if (beforeReceipt) beforeReceipt();
  Value inPrice = price;
  if (!post(p.in, p.article, p.qty, inPrice, "+", "u", fresh, p.code, p.date, p.number, p.partner)) {
    Value back = price;
    post(p.out, p.article, p.qty, back, "+", "m", false, {}, {}, p.number, p.partner);
    price = before;
    return false;
  }
  return true;
}

}  // namespace vab::stock
