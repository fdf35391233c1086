#include "sales/helpers/transfer_dates.h"

#include <mutex>
#include <optional>

#include "db/access/access.h"
#include "platform/rt/dates.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"

namespace vab::sales {

using rt::Value;

namespace {

std::mutex keptMutex;
std::optional<rt::Date> kept;

bool openHere(const char* var) {
  const Value d = util::varValue(var);
  return TableDesc::isDescriptor(d) && table::workAreas().areaOf(TableDesc(d).alias()) > 0;
}

rt::Date closingDate() {
  rt::Date date = rt::Date::fromYmd(1999, 1, 1);
  if (!VANDBFILE("MUSZAK") || !TableDesc::isDescriptor(util::varValue("muszak"))) return date;
  table::WorkAreas& areas = table::workAreas();
  const int here = areas.current();
  const bool transfersOpen = openHere("muszak"), invoicesOpen = openHere("szlafej");
  const Value transfers = util::varValue("muszak");
  if (DBSELECT(transfers, Value(false), Value(1))) {
    table::WorkArea* a = areas.currentArea();
    a->goBottom();
    const int datePos = a->fieldPos("MDATUM"), invoicePos = a->fieldPos("MSZLAIG");
    if (!a->eof() && datePos > 0) {
      const Value when = a->fieldGet(datePos);
      if (when.isDate()) date = when.asDate();
      const Value lastInvoice = invoicePos > 0 ? a->fieldGet(invoicePos) : Value();
      if (!rt::isEmpty(lastInvoice)) {
        const Value delivered = lookup::KODKIF(util::varValue("szlafej"), lastInvoice, Value(2), Value(false));
        if (delivered.isDate() && delivered.asDate() > date) date = delivered.asDate();
      }
    }
  }
  if (!invoicesOpen && TableDesc::isDescriptor(util::varValue("szlafej"))) DB_IO(util::varValue("szlafej"), DBIO_CLOSE);
  if (!transfersOpen) DB_IO(transfers, DBIO_CLOSE);
  areas.select(here);
  return date;
}

}  // namespace

rt::Date UTBIZDAT() {
  rt::Date date;
  {
    std::lock_guard lock(keptMutex);
    if (kept) date = *kept;
  }
  if (date.empty()) {
    date = closingDate();
    std::lock_guard lock(keptMutex);
    if (!kept) kept = date;
    date = *kept;
  }
  if (util::varValue("lFemir").logicalOr(false)) return date;
  return date - 1;
}

std::string TELJEVHO(const Value& dDate) {
  const rt::Date d = dDate.isDate() ? dDate.asDate() : rt::Date();
  return std::string(rt::utf8Left(rt::dtoc(d), 7));
}

std::string TELJEVHOP() { return "9999.99"; }

namespace transfer_dates_detail {
void reset() {
  std::lock_guard lock(keptMutex);
  kept.reset();
}
}  // namespace transfer_dates_detail

VAB_REGISTER(sales_transfer_dates) {
  using rt::Args;
  rt::registerFunction("UTBIZDAT", [](Args) { return Value(UTBIZDAT()); }, 0, 0);
  rt::registerFunction("TELJEVHO", [](Args a) { return Value(TELJEVHO(a[1])); }, 0, 1, true);
  rt::registerFunction("TELJEVHOP", [](Args) { return Value(TELJEVHOP()); }, 0, 0, true);
}

}  // namespace vab::sales
