#include "sales/conversions/offer_order.h"

#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/conversions/conversion_common.h"
#include "docstore/write_unit.h"
#include "sales/invoices/order_link.h"
#include "ui/lookup/doc_numbers.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::sales {

using rt::Value;
using util::callIfExists;

namespace {
constexpr const char* kKind = "AJTOREND";
}

void AJTOREND(const Value& number, bool offer) {
  // A copy that a stopped run left half-written is finished first.
  docstore::writeUnitsFinish(kKind);
  const char* srcLines = offer ? "rendteta" : "rendtet";
  const char* dstHead = offer ? "rendfej" : "rendfeja";
  const char* dstLines = offer ? "rendtet" : "rendteta";
  const std::string subject = offer ? "A rendelés " : "Az ajánlat ";
  const std::string source = offer ? "Az ajánlat " : "A rendelés ";
  if (!conv::yes(subject + "készítés indítható ?")) return;
  callIfExists("MUKJELZ", {Value(source + "feldolgozása folyik")});

  rt::PrivateScope scope;
  const Value order = doc::descriptor("rendfej");
  const size_t titles = TableDesc::isDescriptor(order) && TableDesc(order).array().items.size() > 1 &&
                                TableDesc(order).array().items[1].isArray()
                            ? TableDesc(order).array().items[1].asArray()->items.size()
                            : 0;
  std::vector<Value> values;
  if (table::WorkArea* here = table::workAreas().currentArea())
    for (size_t n = 1; n <= titles && static_cast<int>(n) <= here->fieldCount(); ++n) values.push_back(here->fieldGet(static_cast<int>(n)));
  values.resize(titles);
  Value& aGet = scope.declare("aGet", Value::array(values));

  Value save;
  const Value lineDesc = doc::descriptor(srcLines);
  if (!TableDesc::isDescriptor(lineDesc) || !DBSET(lineDesc, save, Value(1))) {
    callIfExists("ABLAKZAR");
    return;
  }
  std::vector<Value> lines;
  table::WorkArea* w = table::workAreas().currentArea();
  for (bool f = w->seek(number, false); f && !w->eof() && w->fieldGet(1).numberOr(-1) == number.numberOr(-2); w->skip()) {
    if (w->deleted()) continue;
    std::vector<Value> line;
    // Field 2 left empty: the copy's lines are numbered anew.
    for (int k = 1; k <= w->fieldCount(); ++k) line.push_back(k == 2 ? Value() : w->fieldGet(k));
    lines.push_back(Value::array(std::move(line)));
  }

  bool done = false, stopped = false;
  Value newNumber;
  if (!lines.empty() && DBSELECT(doc::descriptor(dstHead), Value(false), Value(1))) {
    docstore::WriteUnit u;
    u.kind = kKind;
    u.headerTable = dstHead;
    u.lineTable = dstLines;
    u.headerNumberField = 2;
    u.numberDate = doc::get(aGet, 8);
    std::vector<Value> head;
    for (const Value& v : aGet.asArray()->items) head.push_back(rt::isEmpty(v) ? Value() : v);
    if (head.size() >= 2) head[1] = Value();
    u.header = Value::array(std::move(head));
    u.lines = Value::array(std::move(lines));
    const docstore::WriteOutcome outcome = docstore::writeUnitWrite(u);
    newNumber = u.number;
    if (aGet.asArray()->size() >= 2) aGet.asArray()->items[1] = newNumber;
    done = outcome == docstore::WriteOutcome::Written;
    stopped = outcome == docstore::WriteOutcome::Left;
  }
  callIfExists("ABLAKZAR");
  if (!done) {
    conv::say(subject + (stopped ? "generálása félbemaradt, a következő indításkor befejeződik !" : "generálás sikertelen volt !"));
    DBREST(save);
    return;
  }
  rt::callFunction("RENDFKARB", {newNumber, Value(2), Value(!offer)});
  DBREST(save);
}

VAB_REGISTER(sales_offer_order) {
  rt::registerFunction("AJTOREND", [](rt::Args a) { AJTOREND(a[1], a[2].logicalOr(false)); return Value(); }, 1, 2);
}

}  // namespace vab::sales
