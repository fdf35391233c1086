// The per-voucher values of the cash voucher lists and queries. The look-ups into the item table
// are visits (DBSET/DBREST): the caller's work area, its order and its record come back, and so
// does the item table's own place.
#include "finance/cash_closing/query_helpers.h"

#include "finance/cash_closing/header_row.h"

#include <string>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::finance::closing {

using rt::Value;

using detail::headerArea;

namespace {

constexpr int kJobWidth = 10;  // PTTEMASZAM C 10


bool itemsPresent() { return TableDesc::isDescriptor(rt::publics::get("ptartet")); }

using rt::text;

// The width of the job-number field of the item table, when it has one.
int jobWidth(table::WorkArea& items) {
  const int p = items.fieldPos("PTTEMASZAM");
  return p > 0 ? static_cast<int>(items.fieldDef(p).len) : kJobWidth;
}

// The voucher number of the current header, NIL when no header stands.
Value currentNumber() {
  table::WorkArea* h = headerArea();
  if (!h || h->eof()) return {};
  return h->fieldGet(1);
}

// The first live item of voucher `number` that `take` accepts gives its value.
template <class Take>
std::string firstItem(const Value& number, Take take, std::string none) {
  if (number.isNil() || !itemsPresent()) return none;
  TableVisit visit("ptartet", 1);
  table::WorkArea* t = visit.w();
  if (!t || !t->seek(number, false)) return none;
  const int job = t->fieldPos("PTTEMASZAM");
  if (job <= 0) return none;
  for (; !t->eof() && rt::valuesEqual(t->fieldGet(1), number, true); t->skip(1)) {
    if (t->deleted()) continue;
    const std::string j = text(t->fieldGet(job));
    if (take(j)) return rt::padr(j, static_cast<size_t>(jobWidth(*t)));
  }
  return none;
}

std::string blankJob() {
  int width = kJobWidth;
  if (itemsPresent()) {
    Value save, area;
    if (DBSET(rt::publics::get("ptartet"), save, Value(1), &area)) {
      if (table::WorkArea* t = table::workAreas().currentArea()) width = jobWidth(*t);
      DBREST(save);
    }
  }
  return rt::space(width);
}

}  // namespace

std::string VUROAZON(const Value& part, const Value& lookUp) {
  std::string id;
  if (rt::isEmpty(lookUp)) {
    if (table::WorkArea* h = headerArea(); h && !h->eof()) {
      if (const int p = h->fieldPos("PTAZON"); p > 0) id = text(h->fieldGet(p));
    }
  } else {
    // The current record is an item: its header's identifier.
    table::WorkArea* cur = table::workAreas().currentArea();
    const Value number = cur && !cur->eof() ? cur->fieldGet(1) : Value();
    if (!number.isNil() && TableDesc::isDescriptor(rt::publics::get("ptarfej"))) {
      TableVisit visit("ptarfej", 1);
      if (table::WorkArea* h = visit.w(); h && h->seek(number, false))
        if (const int p = h->fieldPos("PTAZON"); p > 0) id = text(h->fieldGet(p));
    }
  }
  if (part.isNumeric() && part.asNumber() == 1) return std::string(rt::left(id, 3));
  return std::string(rt::substr(id, 5, 10));
}

double PBIZFOLYO(const Value& number) {
  if (number.isNil() || !itemsPresent()) return 0;
  TableVisit visit("ptartet", 1);
  table::WorkArea* t = visit.w();
  if (!t || !t->seek(number, false)) return 0;
  double sum = 0;
  for (; !t->eof() && rt::valuesEqual(t->fieldGet(1), number, true); t->skip(1)) {
    if (t->deleted()) continue;
    const std::string account = text(t->fieldGet(4));
    if (account.starts_with("31") || account.starts_with("45") || account.starts_with("44"))
      sum = rt::money::add(sum, t->fieldGet(6).numberOr(0));
  }
  return sum;
}

std::string PBMARADVAN() {
  table::WorkArea* h = headerArea();
  if (!h || h->eof()) return "N";
  AreaPlaceBack back(*h);
  const Value number = h->fieldGet(1);
  if (rt::isEmpty(h->fieldGet(4))) return "N";
  if (rt::money::compare(PBIZFOLYO(number), 0) <= 0) return "N";
  const double amount = h->fieldGet(6).numberOr(0);
  const Value rate = h->fieldCount() >= 18 ? h->fieldGet(18) : Value();
  double value;
  if (rt::isEmpty(rate)) {
    // The rounding items are no part of what invoices can take.
    value = rt::money::sub(amount, util::callIfExists("PTKEREKITT", {number}).numberOr(0));
  } else {
    value = rt::roundHalfAway(rt::money::times(amount, rate.numberOr(0)), 2);
  }
  const double linked = rt::money::add(util::callIfExists("SZAMVISZ", {number, Value("+"), Value(), Value("P")}).numberOr(0),
                                       util::callIfExists("SZAMVISZ", {number, Value("-"), Value(), Value("P")}).numberOr(0));
  return rt::money::compare(rt::money::sub(value, linked), 0) > 0 ? LOG_DISP(true) : "N";
}

std::string PTETMUNKA(const Value& pair) {
  if (!pair.isArray() || pair.asArray()->items.empty()) return blankJob();
  const std::string wanted = text(pair.asArray()->at(1));
  const Value number = currentNumber();
  return firstItem(
      number, [&](const std::string& j) { return rt::rtrim(j) == rt::rtrim(wanted) && !rt::alltrim(j).empty(); }, blankJob());
}

std::string PTETMUNKAL() {
  return firstItem(currentNumber(), [](const std::string& j) { return !rt::alltrim(j).empty(); }, blankJob());
}

std::string PTSZLA() {
  table::WorkArea* h = headerArea();
  if (!h || h->eof()) return "";
  AreaPlaceBack back(*h);
  const std::string partner = text(h->fieldGet(5));
  const size_t width = h->fieldDef(5).len + 15;
  std::string result = partner;
  if (itemsPresent()) {
    const Value number = h->fieldGet(1);
    std::string item;
    {
      TableVisit visit("ptartet", 1);
      if (table::WorkArea* t = visit.w(); t && t->seek(number, false)) item = text(t->fieldGet(5));
    }
    const bool invoice = item.find("szla") != std::string::npos || item.find("számla") != std::string::npos;
    if (invoice && item.find("kiegy") != std::string::npos)
      result = std::string(rt::alltrim(partner)) + " " + std::string(rt::left(item, 20));
  }
  return rt::padr(result, width);
}

Value PSZVISZ(const Value& recNo) {
  if (!TableDesc::isDescriptor(rt::publics::get("ptarfej"))) return {};
  TableVisit visit("ptarfej", 1);
  table::WorkArea* h = visit.w();
  if (!h) return {};
  h->goTo(static_cast<uint32_t>(recNo.numberOr(0)));
  return h->fieldGet(1);
}

std::string FOKSZPIC() {
  const Value len = util::varValue("nFokszLen");
  const int n = len.isNumeric() && len.asNumber() > 0 ? static_cast<int>(len.asNumber()) : 9;
  return rt::replicate("9", n);
}

VAB_REGISTER(finance_closing_query_helpers) {
  rt::registerFunction("VUROAZON", [](rt::Args a) { return Value(VUROAZON(a[1], a[2])); }, 0, 2);
  rt::registerFunction("PBMARADVAN", [](rt::Args) { return Value(PBMARADVAN()); }, 0, 0);
  rt::registerFunction("PBIZFOLYO", [](rt::Args a) { return Value(PBIZFOLYO(a[1]), 2); }, 1, 1);
  rt::registerFunction("PTETMUNKA", [](rt::Args a) { return Value(PTETMUNKA(a[1])); }, 0, 1);
  rt::registerFunction("PTETMUNKAL", [](rt::Args) { return Value(PTETMUNKAL()); }, 0, 0);
  rt::registerFunction("PTSZLA", [](rt::Args) { return Value(PTSZLA()); }, 0, 0);
  rt::registerFunction("PSZVISZ", [](rt::Args a) { return PSZVISZ(a[1]); }, 1, 1);
  rt::registerFunction("FOKSZPIC", [](rt::Args) { return Value(FOKSZPIC()); }, 0, 0);
}

}  // namespace vab::finance::closing
