#include "sales/conversions/advance_credit.h"

#include <algorithm>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/conversions/conversion_common.h"
#include "sales/helpers/variants.h"
#include "docstore/write_unit.h"
#include "sales/invoice_print/advance_invoices.h"
#include "sales/invoices/doc_state.h"
#include "sales/invoices/order_link.h"
#include "ui/lookup/doc_numbers.h"
#include "util/byname.h"
#include "util/fieldput.h"
#include "util/firm_name.h"
#include "util/value_text.h"

namespace vab::sales {

using rt::Value;

namespace {

constexpr const char* kKind = "ESZLAJOVA";
constexpr const char* kUsed = "Felhasznált";

bool used(table::WorkArea& h) { return std::string(rt::alltrim(h.fieldGet(7).stringOr(""))).starts_with("Felh"); }

// The advance invoice named in the unit, its header table selected and standing on it.
table::WorkArea* advanceOf(const docstore::WriteUnit& u) {
  if (!DBSELECT(doc::descriptor("szlafej"), Value(false), Value(1))) return nullptr;
  table::WorkArea* h = table::workAreas().currentArea();
  const Value& extra = u.extra;
  const Value number = extra.isArray() && extra.asArray()->size() >= 1 ? extra.asArray()->items[0] : Value();
  return h->seek(number, false) ? h : nullptr;
}

// Marks the advance invoice used; a record already marked stays as it is.
bool markUsed(const docstore::WriteUnit& u) {
  table::WorkArea* h = advanceOf(u);
  if (!h) return true;  // gone meanwhile: there is nothing left to mark
  if (used(*h)) return true;
  const Value head = doc::descriptor("szlafej");
  const bool held = h->isLocked(h->recNo());
  if (!held && !DB_IO(head, DBIO_RLOCK)) return false;
  h->fieldPut(7, Value(kUsed));
  DB_IO(head, DBIO_COMMIT);
  DB_IO(head, DBIO_UNLOCK);
  return true;
}

// The site whose counter numbers the credit: the advance invoice's (the TAMERU installation
// draws site 3's credits from site 2's counter).
Value numberingSite(const Value& aGet) {
  Value site = doc::get(aGet, 23);
  if (!site.isNumeric() || site.numberOr(0) <= 0) site = rt::publics::get("nTphKod");
  if (firmBegins("TAMERU") && site.numberOr(0) == 3) site = Value(2);
  return site;
}

}  // namespace

void ESZLAJOVA(const Value& reference) {
  const std::string ref = reference.stringOr("");
  if (rt::upper(ref.substr(0, std::min<size_t>(2, ref.size()))) != "E:") return;
  const Value head = doc::descriptor("szlafej");
  const Value lineDesc = doc::descriptor("szlatet");
  if (!TableDesc::isDescriptor(head) || !TableDesc::isDescriptor(lineDesc)) return;
  auto& areas = table::workAreas();
  // A credit a stopped run left half-written is finished first: its advance is then marked.
  docstore::writeUnitsFinish(kKind);
  // The table as the caller left it: its order and record come back at the end.
  Value headArea(areas.areaOf(TableDesc(head).alias()));
  if (headArea.numberOr(0) > 0) areas.select(static_cast<int>(headArea.numberOr(0)));
  else if (!DBSELECT(head, Value(false), Value(1), Value(), &headArea)) return;
  table::WorkArea* h = areas.currentArea();
  if (!h) return;
  const uint32_t back = h->recNo();
  const int order = h->order();
  const auto restore = [&] {
    areas.select(static_cast<int>(headArea.numberOr(0)));
    h->setOrder(order);
    h->goTo(back);
  };

  const int numberPos = h->fieldPos("SZAMLSZAM");
  const size_t width = numberPos > 0 ? static_cast<size_t>(h->fieldDef(numberPos).len) : 10;
  int length = static_cast<int>(width);
  // Only the first advance invoice of the reference is credited.
  const std::string number = ELOSZLASZAM(std::string(rt::substr(ref, 3, static_cast<int64_t>(width))), length);
  const Value payMode = h->fieldCount() >= 10 ? h->fieldGet(10) : Value();
  if (rt::alltrim(number).empty()) return;
  h->setOrder(1);
  if (!h->seek(Value(rt::padr(number, width)), false) || used(*h)) {
    restore();
    return;
  }
  const uint32_t advance = h->recNo();
  // The advance stays locked until it is marked: a second station waits, then finds it used.
  if (!DB_IO(head, DBIO_RLOCK)) {
    restore();
    return;
  }
  h->goTo(advance);
  if (used(*h)) {
    DB_IO(head, DBIO_UNLOCK);
    restore();
    return;
  }
  const Value advanceNumber = h->fieldGet(1);
  const std::string advanceText(rt::rtrim(advanceNumber.stringOr("")));
  std::vector<Value> image;
  for (int k = 1; k <= h->fieldCount(); ++k) image.push_back(h->fieldGet(k));
  Value aGet = Value::array(image);
  auto& g = aGet.asArray()->items;
  const Value today(rt::clock::today());
  for (size_t k : {1u, 2u, 3u}) g[k] = today;
  g[6] = Value(std::string(kJovairJel));
  if (g.size() >= 17) g[16] = Value(advanceText + " sz. előleg számla jóváírása");
  g[9] = payMode;
  g[12] = Value(6);

  // The advance invoice's lines.
  std::vector<Value> lines;
  if (DBSELECT(lineDesc, Value(false), Value(1))) {
    table::WorkArea* t = areas.currentArea();
    const int last = t->fieldCount();
    for (bool f = t->seek(advanceNumber, false); f && !t->eof() && rt::rtrim(t->fieldGet(1).stringOr("")) == advanceText; t->skip()) {
      if (t->deleted()) continue;
      std::vector<Value> l(static_cast<size_t>(last));
      for (int k = 3; k < last; ++k) l[static_cast<size_t>(k - 1)] = t->fieldGet(k);
      l[3] = Value(-t->fieldGet(4).numberOr(0), 2);
      lines.push_back(Value::array(std::move(l)));
    }
  }
  areas.select(static_cast<int>(headArea.numberOr(0)));
  h->goTo(advance);

  docstore::WriteUnit u;
  u.kind = kKind;
  u.headerTable = "szlafej";
  u.lineTable = "szlatet";
  u.extra = Value::array({advanceNumber});
  if (lines.empty()) {
    // Nothing to credit: the advance is used up all the same, and there is nothing to print.
    markUsed(u);
    restore();
    return;
  }
  h->goTo(advance);
  std::vector<Value> values(g.size());
  for (int k : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 17, 23})
    if (static_cast<size_t>(k) <= g.size()) values[static_cast<size_t>(k - 1)] = g[static_cast<size_t>(k - 1)];
  if (const int pld = h->fieldPos("SZLAPLD"); pld > 0) values[static_cast<size_t>(pld - 1)] = Value(0);
  values[0] = Value();
  u.numberDate = Value(rt::clock::today());
  u.header = Value::array(std::move(values));
  u.lines = Value::array(std::move(lines));
  docstore::WriteOutcome outcome;
  {
    // The site is changed for this task's draw only.
    rt::PrivateScope scope;
    scope.declare("nTphKod", numberingSite(aGet));
    outcome = docstore::writeUnitWrite(u);
  }
  g[0] = u.number;
  const bool written = outcome == docstore::WriteOutcome::Written;
  if (outcome == docstore::WriteOutcome::NoNumber) {
    areas.select(static_cast<int>(headArea.numberOr(0)));
    if (h->isLocked(advance)) DB_IO(head, DBIO_UNLOCK);
    restore();
    return;
  }
  areas.select(static_cast<int>(headArea.numberOr(0)));
  if (h->isLocked(advance)) DB_IO(head, DBIO_UNLOCK);
  if (!written) {
    restore();
    conv::say("Az előleg jóváíró számla írása félbemaradt, a következő indításkor befejeződik !");
    return;
  }
  if (conv::yes("Az előleg jóváíró számlát is kinyomtatja ?")) {
    h->setOrder(1);
    if (h->seek(u.number, false)) util::callOrSay("SZAMLANYOM", {u.number}, "A számla nyomtatása");
    areas.select(static_cast<int>(headArea.numberOr(0)));
  }
  restore();
}

VAB_REGISTER(sales_advance_credit) {
  // The mark is set while the advance is still locked; a unit finished at a later start sets it
  // after the credit's lines.
  docstore::registerWriteUnitStart(kKind, markUsed);
  docstore::registerWriteUnitFinish(kKind, markUsed);
  rt::registerFunction(kKind, [](rt::Args a) {
    ESZLAJOVA(a[1]);
    return Value();
  }, 1, 1);
}

}  // namespace vab::sales
