// SUPIPJAV: stock rows with an opening quantity but no opening value take their value from the
// purchase price of the article's stock-taking entry among the supply batches (source
// 11111111) in the same warehouse.
#include "db/access/access.h"
#include "platform/rt/money.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "util/byname.h"

namespace vab::tools {

using rt::Args;
using rt::Value;

// BSZAR_K(article, warehouse, area): the purchase price of the first live stock-taking entry of
// the article in the warehouse, walking the batches (open in `area` by article) from the
// article on; 0 when there is none. The caller's work area is current again afterwards.
double BSZAR_K(const std::string& article, double warehouse, int area) {
  auto& areas = table::workAreas();
  const int back = areas.current();
  table::WorkArea* b = areas.area(area);
  double price = 0;
  if (b) {
    areas.select(area);
    const std::string code(rt::rtrim(article));
    b->seek(Value(code), true);
    for (; !b->eof() && std::string(rt::rtrim(b->fieldGet("BSZCIKK").stringOr(""))) == code; b->skip(1)) {
      if (b->deleted() || b->fieldGet("BSZBSZLA").numberOr(0) != 11111111 || b->fieldGet("BSZRAKTAR").numberOr(0) != warehouse) continue;
      price = b->fieldGet(8).numberOr(0);
      break;
    }
  }
  areas.select(back);
  return price;
}

void SUPIPJAV() {
  const Value beszall = util::varValue("beszall"), raktar = util::varValue("raktar");
  Value batchArea;
  if (!TableDesc::isDescriptor(beszall) || !VANDBFILE(TableDesc(beszall).file()) ||
      !DBSELECT(beszall, Value(false), Value(4), Value(), &batchArea)) {
    util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A beszállítás-adminisztráció (BESZALL) nincs meg: nincs mit javítani.")});
    return;
  }
  if (!TableDesc::isDescriptor(raktar) || !DBSELECT(raktar, Value(false), Value(1))) return;
  auto& areas = table::workAreas();
  table::WorkArea* s = areas.currentArea();
  const int stockArea = areas.current();
  int valued = 0;
  for (s->goTop(); !s->eof(); s->skip(1)) {
    if (s->deleted() || !(s->fieldGet(3).numberOr(0) > 0) || s->fieldGet(4).numberOr(0) != 0) continue;
    const double price = BSZAR_K(s->fieldGet(2).stringOr(""), s->fieldGet(1).numberOr(0), static_cast<int>(batchArea.numberOr(0)));
    if (!(price > 0)) continue;
    if (DB_IO(Value(stockArea), DBIO_RLOCK)) {
      s->fieldPut(4, Value::number(rt::money::times(s->fieldGet(3).numberOr(0), price), 2));
      DB_IO(Value(stockArea), DBIO_UNLOCK);
      ++valued;
    }
  }
  areas.closeAll();
  util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(std::to_string(valued) + " készletsor nyitó értéke a leltári beszerzési árból.")});
}

VAB_REGISTER(tools_stock_values) {
  rt::registerEntryPoint("SUPIPJAV", [](Args) {
    SUPIPJAV();
    return Value();
  }, 0, 0);
  rt::registerFunction("BSZAR_K", [](Args a) {
    return Value::number(BSZAR_K(a[1].stringOr(""), a[2].numberOr(0), static_cast<int>(a[3].numberOr(0))), 2);
  }, 3, 3);
}

}  // namespace vab::tools
