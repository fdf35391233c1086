// Pro-forma invoices of customer orders: the print of one order and the order list.
#include "sales/proforma/proforma_list.h"

#include <string>

#include "db/access/access.h"
#include "db/common/helpers.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "sales/conversions/order_convert.h"
#include "sales/invoice_print/print_switches.h"
#include "ui/lookup/lookup_common.h"
#include "ui/lookup/pickers.h"
#include "ui/texts/keyhelp.h"
#include "util/byname.h"

namespace vab::proforma {

using rt::Value;
using namespace lookup::common;

namespace {

Value orderDescriptor() {
  const Value d = util::varValue("rendfej");
  return TableDesc::isDescriptor(d) ? d : Value();
}

// The installation's layout: 1 the second one, any other value (or none) the first.
bool secondLayout() {
  const Value tip = util::varValue("SMsznytip");
  return tip.isNumeric() && tip.asNumber() == 1;
}

// The order header table back on the order the runs are to print.
void onOrder(int area, uint32_t rec) {
  table::workAreas().select(area);
  if (table::WorkArea* w = current(); w && w->recNo() != rec) w->goTo(rec);
}

void printSecondLayout() {
  util::callOrSay("ESZ2NYOM", {Value(), Value(false)}, "Az előszámla nyomtatása");
}

// The layout-2 copy into the order's PDF file. SMGrafic and SMPdf are this task's own for the copy
// (PRIVATEs the print engine reads as the run sees them), so a print of another window at the same
// time keeps its own; both come back, and PdfSzla(.F.) is called, however the copy ends.
void pdfCopy(int area, uint32_t rec) {
  rt::PrivateScope scope;
  scope.declare("SMGrafic", Value(true));
  scope.declare("SMPdf", util::varValue("SMPdf"));
  struct CopyEnd {
    bool pending = true;
    ~CopyEnd() {
      if (!pending) return;
      try {
        util::callIfExists("PdfSzla", {Value(false)});
      } catch (...) {
        // Already leaving on an error; the preset is dropped by the next PdfSzla call.
      }
    }
  } end;
  if (util::logicalIfExists("PdfSzla", {Value(true)}, false)) {
    onOrder(area, rec);
    printSecondLayout();
  }
  end.pending = false;
  util::callIfExists("PdfSzla", {Value(false)});
}

}  // namespace

void ESZAMLANY(const Value& order, const Value& /*unused*/) {
  VAB_PROC("ESZAMLANY");
  Value callerOrder;
  if (table::WorkArea* w = current(); w && !w->alias().empty()) callerOrder = Value(w->order());
  const Value desc = orderDescriptor();
  if (desc.isNil() || !DBSELECT(desc, Value(false), Value(1))) {
    lookup::ORDERREST(callerOrder);
    return;
  }
  const int area = table::workAreas().current();
  if (order.isNil()) {
    ESZAMLALST();
  } else if (table::WorkArea* w = current(); !w->seek(order, false)) {
    util::callIfExists("MMG", {Value(2)});  // no data
  } else {
    const uint32_t rec = w->recNo();
    const std::string payment = w->fieldGet(9).stringOr("");
    if (secondLayout()) printSecondLayout();
    else util::callOrSay("ESZNYOM", {Value(), Value(false)}, "Az előszámla nyomtatása");
    if (util::logicalIfExists("LVOZOVE", {}, false) && payment.starts_with("AT") && sales::pdfClassReady() &&
        rt::functionExists("PdfSzla"))
      pdfCopy(area, rec);
  }
  table::workAreas().select(area);
  lookup::ORDERREST(callerOrder);
}

void ESZAMLALST() {
  VAB_PROC("ESZAMLALST");
  const Value desc = orderDescriptor();
  if (desc.isNil() || !DBSELECT(desc, Value(false), Value(1))) return;
  current()->goTop();
  // The list's keys are gone when it closes, whichever way.
  struct KeysFree {
    ~KeysFree() {
      try {
        setKey(F7, Value());
        setKey(F5, Value());
      } catch (...) {
        // Already leaving on an error.
      }
    }
  } keys;
  setKey(F5, block([] { return util::callOrSay("BORITPR", {fieldOfRow(7)}, "A boríték nyomtatása"); }, "{||BORITPR(FieldGet(7))}"));
  const std::string help = WMG("K") + ",Enter:Előszámla nyomtatás,F5:Boríték";
  const Value columns = sales::orderListColumns();
  const Value enter = block([] {
    ESZAMLANY(fieldOfRow(2));
    return Value();
  }, "{||ESZAMLANY(FieldGet(2))}");
  const Value window = Value::array({Value(0), Value(2), Value(24), Value(77), Value(), Value(true), Value(3), Value(1)});
  util::callOrSay("KODBROWSE", {desc, window, Value::array({Value(TableDesc(desc).title()), Value(help)}), columns, Value(), Value(),
                                Value(), Value(), Value(false), Value(), Value(), enter, Value(), MFILL(columns)},
                  "Az előszámla lista");
}

VAB_REGISTER(sales_proforma_list) {
  using rt::Args;
  rt::registerFunction("ESZAMLANY", [](Args a) {
    ESZAMLANY(a[1], a[2]);
    return Value();
  }, 0, 2);
  rt::registerEntryPoint("ESZAMLALST", [](Args) {
    ESZAMLALST();
    return Value();
  }, 0, 0);
}

}  // namespace vab::proforma
