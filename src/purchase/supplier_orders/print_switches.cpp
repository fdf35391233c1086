#include "purchase/supplier_orders/print_switches.h"

#include <algorithm>
#include <optional>
#include <string>

#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/per_task.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "purchase/supplier_orders/letter.h"
#include "sales/helpers/variants.h"
#include "util/firm_name.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::purchase::supplier_orders {

using rt::Value;

namespace {

// Kept for the task: a switch file made or removed meanwhile counts from the next task on, and
// a task on another data directory works its own out.
struct Switches {
  std::optional<bool> compressed;
  std::optional<int> footRows, pictureRows;
};
rt::PerTask<Switches>& switches() {
  static rt::PerTask<Switches> s;
  return s;
}

// The number a file of the task's directory holds (its whole content, leading blanks allowed);
// 0 without the file or when it reads as no number.
double numberOfFile(const char* name) {
  std::string path, text;
  if (!rt::tryResolvePath(rt::taskDataDir(), name, path) || !rt::readFile(path, text)) return 0;
  return rt::val(rt::alltrim(text)).value;
}

int keptNumber(std::optional<int>& kept, const char* file, int fallback, double above, double below) {
  if (!kept) {
    const double n = numberOfFile(file);
    kept = n > above && n < below ? static_cast<int>(n) : fallback;
  }
  return *kept;
}

}  // namespace

void STETGYUJT(Value& items) {
  VAB_PROC("STETGYUJT");
  table::WorkArea* h = table::workAreas().currentArea();
  if (!h || !items.isArray()) return;
  // 1. The order's number and dates, from the header by position.
  const Value number = h->fieldGet(2), date = h->fieldGet(3), deadline = h->fieldGet(7);
  // 2. The items by order number; the caller's state comes back.
  Value save;
  if (!DBSET(rt::publics::get("srendtet"), save, Value(1))) {
    DBREST(save);
    return;
  }
  // 3. The live items not yet delivered in full.
  if (table::WorkArea* t = table::workAreas().currentArea(); t && t->seek(number)) {
    for (; !t->eof() && t->fieldGet(1).numberOr(0) == number.numberOr(0); t->skip()) {
      if (t->deleted()) continue;
      const double ordered = t->fieldGet(4).numberOr(0), delivered = t->fieldGet(6).numberOr(0);
      if (delivered >= ordered) continue;
      const int dec = std::max(t->fieldDef(4).dec, t->fieldDef(6).dec);
      items.asArray()->items.push_back(
          Value::array({number, date, deadline, t->fieldGet(2), t->fieldGet(3), Value::number(rt::roundHalfAway(ordered - delivered, dec), dec)}));
    }
  }
  // 4. Back where it was.
  DBREST(save);
}

bool compressedSupplierRows() {
  Switches& s = switches().mine();
  if (!s.compressed) {
    const bool on = VANFILE("SRPSURIT.TXT") || firmBegins("SULAVA");
    s.compressed = on && !sales::variantOn("FOFADO");
  }
  return *s.compressed;
}

bool GYARTOCIKKSZ() {
  const Value answer = rt::callFunction("RMESSAGEBOX", {Value(), Value(), Value("Saját vagy gyártói cikkszámot kér a bizonylatra ?"),
                                                        Value("Saját/Gyártói"), Value("SG")});
  return rt::upper(answer.stringOr("")) == "G";
}

int RVLAPCS() { return keptNumber(switches().mine().footRows, "RVLAPCS.TXT", 4, 0, 20); }

int RVBMPSOR() { return keptNumber(switches().mine().pictureRows, "RVBMPSor.TXT", 55, 40, 70); }

namespace print_switches_detail {
void reset() { switches().mine() = Switches{}; }
}  // namespace print_switches_detail

VAB_REGISTER(purchase_supplier_print_switches) {
  using rt::Args;
  rt::registerFunction("STETGYUJT", [](Args a) {
    if (a.count() >= 1) STETGYUJT(a.ref(1));
    return Value();
  }, 1, 1);
  rt::registerFunction("GYARTOCIKKSZ", [](Args) { return Value(GYARTOCIKKSZ()); }, 0, 0);
  rt::registerFunction("RVLAPCS", [](Args) { return Value(RVLAPCS()); }, 0, 0);
  rt::registerFunction("RVBMPSOR", [](Args) { return Value(RVBMPSOR()); }, 0, 0);
  setSupplierRowsCompressed(compressedSupplierRows);
}

}  // namespace vab::purchase::supplier_orders
