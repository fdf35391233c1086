// Opening a document listed in a settlement view, always read-only (mode 4 of its own form),
// and the invoice card of a listed invoice.
#include <string>

#include "finance/settlement/linked_documents.h"
#include "finance/settlement/view_support.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::finance::settle {

using rt::Value;
using util::callIfExists;
using util::callOrSay;
using namespace view;

void SZMEGNEZ(const Value& kind, const Value& number, const Value& numericCash) {
  const Value keys = callIfExists("SAVSETK");
  auto& areas = table::workAreas();
  const int area = areas.current();
  table::WorkArea* w = areas.area(area);
  const uint32_t rec = w ? w->recNo() : 0;
  const std::string view = txt("A bizonylat megtekintése", "Die Belegansicht", "The document view");
  if (startsWith(kind, "Sz")) callOrSay("BSZKARB", {numberOf(number), Value(4)}, view);
  else if (startsWith(kind, "Ér")) callOrSay("SZAMLAKARB", {number, Value(4)}, view);
  else if (startsWith(kind, "B")) callOrSay("BBIZ_KARB", {numberOf(number), Value(4)}, view);
  else callOrSay("PTAR_KARB", {numericCash.logicalOr(false) ? numberOf(number) : number, Value(4)}, view);
  callIfExists("RESTSETK", {keys});
  areas.select(area);
  if (table::WorkArea* back = areas.area(area); back && rec) back->goTo(rec);
}

void BSZLAKARTON() {
  table::WorkArea* w = table::workAreas().currentArea();
  const bool sales = w && startsWith(w->fieldGet(1), "É");
  Value save;
  if (!DBSET(rt::publics::get(sales ? "szlafej" : "bszlafej"), save, Value(1))) return;
  // The invoice card belongs to the finance editions; here it is named as missing.
  callOrSay("SZLAKARTON", {Value(sales ? 1 : 2)}, txt("A számla karton (SzlaKarton)", "Die Rechnungskartei (SzlaKarton)",
                                                      "The invoice file-card (SzlaKarton)"));
  DBREST(save);
}

VAB_REGISTER(finance_settle_open_linked) {
  rt::registerFunction("SZMEGNEZ", [](rt::Args a) {
    SZMEGNEZ(a[1], a[2], a[3]);
    return Value();
  }, 0, 3);
  rt::registerFunction("BSZLAKARTON", [](rt::Args) {
    BSZLAKARTON();
    return Value();
  }, 0, 1);
}

}  // namespace vab::finance::settle
