// What of a payment voucher is linked to invoices already, and the guard that keeps a linked
// invoice from being changed or deleted.
#include <algorithm>
#include <cstdint>

#include "db/access/access.h"
#include "finance/tables/money.h"
#include "finance/tables/money_common.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/money_quotient.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::finance {

using rt::Value;
namespace mc = money_common;

namespace {

// The key in the type of the link table's field: a cash voucher number kept as text (right-
// aligned, as the numbering's conversion leaves it) is sought as text, a numeric one as a number.
Value keyFor(table::WorkArea& w, int pos, const Value& key) {
  const table::FieldDef f = w.fieldDef(pos);
  const bool textField = f.type == 'C';
  if (textField && key.isNumeric()) return Value(rt::padl(rt::str(key.asNumber(), f.len, 0), f.len));
  if (!textField && f.type == 'N' && key.isString()) return Value(rt::val(key.asString()));
  return key;
}

// The invoice's currency code and rate from its header; false when the invoice or its currency
// fields are not there.
bool invoiceCurrency(const Value& header, int pos, const Value& invoice, std::string& code, double& rate) {
  if (!TableDesc::isDescriptor(header) || pos <= 0) return false;
  const Value c = lookup::KODKIF(header, invoice, Value(pos), Value(false));
  table::WorkArea* h = table::workAreas().area(table::workAreas().areaOf(TableDesc(header).alias()));
  if (!h || h->eof() || !c.isString()) return false;
  code = std::string(rt::rtrim(c.asString()));
  rate = h->fieldCount() > pos ? h->fieldGet(pos + 1).numberOr(0) : 0;
  return true;
}

struct LinkWalk {
  double sum = 0;
  std::vector<Value> list;
};

// Walks the live links of the voucher in the link table of the direction; `mode` 0 sums, 1 lists
// the invoice numbers, any other the values.
LinkWalk walkLinks(const Value& key, std::string_view direction, int mode, std::string_view kind, const Value& currency) {
  LinkWalk out;
  if (rt::isEmpty(key)) return out;
  const bool convert = currency.isString() && rt::publics::get("DEVIZAS").logicalOr(false);
  const bool bank = mc::startsWith(kind, "B");
  const bool sales = direction == "+";
  const char* linkTable = sales ? "kszamban" : "bszamban";
  if (!TableDesc::isDescriptor(rt::publics::get(linkTable))) return out;
  const Value header = convert ? rt::publics::get(sales ? "szlafej" : "bszlafej") : Value();
  const int currencyPos = !convert ? 0 : sales ? mc::smallInt(rt::publics::get("nSzDevPos"), 0) : 20;
  const std::string wanted = convert ? std::string(rt::rtrim(currency.asString())) : std::string();
  const int foreignPlaces = convert && !wanted.empty() ? DEVKEREK() : 0;
  // Whole units of the finest decimals in play: fillér, or the currency's own places.
  const int places = std::max(2, foreignPlaces);

  int64_t units = 0;
  {
    // The caller's work area, record and order come back however the walk ends.
    TableVisit visit(linkTable, bank ? 2 : 3);
    table::WorkArea* w = visit.w();
    const int voucherField = bank ? 2 : 4;
    if (w && w->fieldCount() >= 4) {
      const Value k = keyFor(*w, voucherField, key);
      const int kidx = w->order();
      if (kidx > 0 && w->seek(k, false)) {
        for (; !w->eof(); w->skip(1)) {
          const Value v = w->fieldGet(voucherField);
          if (v.type() != k.type() || !rt::valuesEqual(v, k, false)) break;
          if (w->deleted()) continue;  // never counted, whatever SET DELETED says
          const double value = w->fieldGet(3).numberOr(0);
          double added = value;
          std::string code;
          double rate = 0;
          // A link whose invoice or rate cannot be found adds its value as it stands.
          if (convert && invoiceCurrency(header, currencyPos, w->fieldGet(1), code, rate) && rate != 0 &&
              !code.empty() && !mc::startsWith(wanted, code)) {
            added = wanted.empty() ? rt::roundHalfAway(rt::money::times(value, rate), 0)
                                   : rt::money::quotient(value, rate, foreignPlaces);
          }
          // Saturated, never wrapped: a damaged value cannot turn the sum round.
          if (__builtin_add_overflow(units, rt::money::units(added, places), &units)) units = added < 0 ? -INT64_MAX : INT64_MAX;
          if (mode == 1) out.list.push_back(w->fieldGet(1));
          else if (mode != 0) out.list.push_back(w->fieldGet(3));
        }
      }
    }
  }
  out.sum = rt::money::value(units, places);
  return out;
}

bool linkFound(const Value& number, std::string_view direction, int mode, bool say) {
  if (mode != 2 && mode != 3) return false;
  const Value desc = rt::publics::get(mc::startsWith(direction, "+") ? "kszamban" : "bszamban");
  if (!TableDesc::isDescriptor(desc)) return false;
  CurrentAreaBack back;
  DeletedHidden hidden;
  // The link table made current as it is open in this task: a file lock the caller holds on it
  // stays (selecting it anew through its descriptor unlocked would give the lock up).
  table::WorkArea* w = currentOrOpened(desc, 1);
  if (!w) return false;
  w->setOrder(1);
  const bool found = w->seek(keyFor(*w, 1, number), false);
  if (found && say)
    util::callIfExists("RMESSAGEBOX", {Value(), Value("Teljesítés adat van !"),
                                       Value(std::string("A számla már nem ") + (mode == 2 ? "módosítható !" : "törölhető !"))});
  return found;
}

}  // namespace

double SZAMVISZ(const Value& key, std::string_view direction, std::string_view kind, const Value& currency) {
  return walkLinks(key, direction, 0, kind, currency).sum;
}

std::vector<Value> SZAMVISZLIST(const Value& key, std::string_view direction, int mode, std::string_view kind,
                                const Value& currency) {
  return walkLinks(key, direction, mode == 0 ? 2 : mode, kind, currency).list;
}

bool VANKAPOCS(const Value& number, std::string_view direction, int mode) { return linkFound(number, direction, mode, true); }
bool VANKAPOCS1(const Value& number, std::string_view direction, int mode) { return linkFound(number, direction, mode, false); }

VAB_REGISTER(finance_payment_links) {
  using rt::Args;
  const auto text = [](const Value& v) { return v.isString() ? v.asString() : std::string(); };
  rt::registerFunction("SZAMVISZ", [text](Args a) {
    const std::string kind = a[4].isNil() ? std::string("B") : text(a[4]);
    if (a[3].isNil()) return Value(SZAMVISZ(a[1], text(a[2]), kind, a[5]), 2);
    return Value::array(SZAMVISZLIST(a[1], text(a[2]), mc::smallInt(a[3], 2), kind, a[5]));
  }, 1, 5);
  const auto guard = [text](bool say) {
    return [text, say](Args a) { return Value(linkFound(a[1], text(a[2]), mc::smallInt(a[3], 0), say)); };
  };
  rt::registerFunction("VANKAPOCS", guard(true), 3, 3);
  rt::registerFunction("VANKAPOCS1", guard(false), 3, 3);
}

}  // namespace vab::finance
