#include "exchange/ledger/partner_key.h"

#include <atomic>
#include <string>

#include "db/access/access.h"
#include "db/keys/areas_kept.h"
#include "exchange/ledger/kept_values.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/hungarian.h"
#include "util/value_text.h"

namespace vab::ledger {

using rt::Value;

namespace {

int nameKeyLength() {
  int n = kept::nameKeyLength.load();
  if (n > 0) return n;
  n = 5;
  if (VANFILE("PNEVILEN.TXT")) {
    const Value v = util::callIfExists("PNEVILEN");
    const double d = v.isNumeric() ? v.asNumber() : rt::val(v.stringOr("15")).value;
    n = d >= 1 ? static_cast<int>(d) : 15;
  }
  int expected = -1;
  kept::nameKeyLength.compare_exchange_strong(expected, n);
  return kept::nameKeyLength.load();
}

// The partner's name read through a handle of its own, for a partner table whose current
// record holds a change not yet written: moving that area would write it.
std::string nameBeside(table::WorkArea& open, const Value& partner) {
  table::WorkAreas& areas = table::workAreas();
  std::string name;
  int area = 0;
  try {
    table::OpenSpec spec;
    spec.file = open.file().path();
    spec.alias = "PNKPARTNER";
    spec.readOnly = true;
    area = areas.use(spec, areas.freeArea());
    if (table::WorkArea* a = areas.area(area))
      for (a->goTop(); !a->eof(); a->skip(1))
        if (rt::valuesEqual(a->fieldGet(1), partner, true)) {
          name = a->fieldGet(2).stringOr("");
          break;
        }
  } catch (const rt::RuntimeError&) {
    name.clear();
  }
  if (area > 0) areas.close(area);
  return name;
}

}  // namespace

std::string PNK(const Value& partner) {
  const size_t n = static_cast<size_t>(nameKeyLength());
  std::string name;
  {
    db::AreasKept kept;
    const Value table = rt::publics::get("partner");
    if (TableDesc::isDescriptor(table)) {
      table::WorkAreas& areas = table::workAreas();
      table::WorkArea* open = areas.area(areas.areaOf(TableDesc(table).alias()));
      name = open && open->recordImage().dirty ? nameBeside(*open, partner)
                                               : lookup::KODKIF(table, partner, Value(2), Value(false)).stringOr("");
    }
  }
  return HUPPER(rt::padr(rt::utf8Left(name, n), n));
}

VAB_REGISTER(ledger_partner_key) {
  using rt::Args;
  using rt::registerFunction;
  // Index keys call it; it reads the partner table and leaves the work areas as they were.
  registerFunction("PNK", [](Args a) { return Value(PNK(a[1])); }, 1, 1, true);
}

}  // namespace vab::ledger
