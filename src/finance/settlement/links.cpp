// Invoice-payment links: writing, testing and removing the links of a voucher, and the test
// whether a document may still be changed freely.
#include "finance/settlement/links.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/trace/trace.h"
#include "finance/settlement/paid_amount.h"
#include "finance/settlement/settle_detail.h"
#include "finance/settlement/settled_state.h"
#include "finance/tables/ledger_checks.h"
#include "finance/tables/money.h"
#include "finance/tables/money_common.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/money_quotient.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "ui/dialog_words.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::finance::settle {

using rt::Value;
namespace mc = money_common;
using namespace detail;

namespace {

using vab::say;

std::string numberText(const Value& v) {
  if (v.isString()) return std::string(rt::alltrim(v.asString()));
  if (v.isNumeric()) return rt::fixedText(v.asNumber(), 0);
  return {};
}

std::string money(double v) { return rt::fixedText(v, 2); }

std::string currencyCode(const Value& v) {
  if (!v.isString()) return {};
  std::string c = rt::upper(std::string(rt::alltrim(v.asString())));
  return c == "HUF" ? std::string() : c;
}

using rt::at;

// The voucher number as the trace key wants it: a number (a character number by its value).
Value voucherNumber(const Value& v) {
  if (v.isString()) return Value::number(rt::parseNumber(rt::alltrim(v.asString())));
  return v;
}

void trace(bool sales, const Value& voucher, const Value& invoice, const char* kind) {
  if (!TRACEKELL()) return;
  GTRACE(Value::array({Value(sales ? "SZLAFEJ" : "BSZLAFEJ"), voucherNumber(voucher), invoice}), Value(kind));
}

// The invoices of the series from position `from` on that were still to be linked.
std::string invoicesLeft(const Value& invoices, const Value& values, size_t from) {
  std::string out;
  for (size_t i = from; i <= invoices.asArray()->size(); ++i) {
    const Value inv = at(invoices, i);
    if (rt::isEmpty(inv) || std::fabs(rt::roundHalfAway(at(values, i).numberOr(0), 2)) < 0.01) continue;
    if (!out.empty()) out += ", ";
    out += numberText(inv);
  }
  return out;
}

// The header's record lock held for one invoice's link, given back however the step ends.
struct HeaderHold {
  table::WorkArea* w = nullptr;
  uint32_t record = 0;
  bool taken = false;
  ~HeaderHold() {
    if (w && taken) w->dbrunlock(record);
  }
};

bool writeLinks(bool sales, const Value& invoices, const Value& voucher, const Value& values, bool bank,
                const Value& currency, const Value& given) {
  if (!invoices.isArray()) return true;
  const char* linkDesc = sales ? "kszamban" : "bszamban";
  const char* headDesc = sales ? "szlafej" : "bszlafej";
  if (!TableDesc::isDescriptor(rt::publics::get(linkDesc))) {
    // No link table: nothing is linked, and the caller must not take it for done.
    say("A számlák összerendelése nem sikerült, nem kapcsolt számlák: " + invoicesLeft(invoices, values, 1), {.window = util::callIfExists("MESSAGW")});
    return false;
  }
  const bool convert = currency.isString() && rt::publics::get("DEVIZAS").logicalOr(false);
  const std::string voucherCur = convert ? currencyCode(currency) : std::string();
  const bool headers = TableDesc::isDescriptor(rt::publics::get(headDesc));
  const bool excessAllowed = sales && util::logicalIfExists("FIZLEHETTOBB", {}, false);
  const int curPos = sales ? mc::smallInt(rt::publics::get("nSzDevPos"), 0) : 20;
  bool result = true;
  bool changed = false;

  TableVisit links(linkDesc, 1);
  table::WorkArea* lw = links.w();
  if (!lw || lw->fieldCount() < 4) {
    say("A számlák összerendelése nem sikerült, nem kapcsolt számlák: " + invoicesLeft(invoices, values, 1), {.window = util::callIfExists("MESSAGW")});
    return false;
  }
  const size_t n = invoices.asArray()->size();
  for (size_t i = 1; i <= n; ++i) {
    const Value inv = at(invoices, i);
    double value = rt::roundHalfAway(at(values, i).numberOr(0), 2);
    if (rt::isEmpty(inv) || std::fabs(value) < 0.01) continue;
    const std::string name = numberText(inv);

    // The invoice header, locked from reading what is paid on it until its link is written:
    // a second station linking the same invoice waits and then sees this link.
    std::optional<TableVisit> head;
    HeaderHold hold;
    if (headers) {
      head.emplace(headDesc, 1);
      table::WorkArea* hw = head->w();
      if (hw && hw->fieldCount() >= 12) {
        const Value key = keyFor(*hw, 1, inv);
        if (hw->seek(key, false) && sameKey(hw->fieldGet(1), key)) {
          hold.w = hw;
          hold.record = hw->recNo();
          if (!holdRecord(*hw, hold.record, hold.taken)) {
            hold.w = nullptr;
            say("A számlák összerendelése megszakadt, nem kapcsolt számlák: " + invoicesLeft(invoices, values, i), {.window = util::callIfExists("MESSAGW")});
            result = false;
            break;
          }
          hw->goTo(hold.record);
        }
      }
    }
    table::WorkArea* hw = hold.w;

    if (convert && hw) {
      const std::string invCur = curPos > 0 && hw->fieldCount() > curPos ? currencyCode(hw->fieldGet(curPos)) : "";
      const double rate = curPos > 0 && hw->fieldCount() > curPos ? hw->fieldGet(curPos + 1).numberOr(0) : 0;
      const bool differs = !invCur.empty() && !mc::startsWith(voucherCur, invCur);
      const bool hasGiven = !rt::isEmpty(at(given, i));
      if (differs && voucherCur.empty() && !hasGiven) {
        if (rate == 0) {
          say("A(z) " + name + " számla árfolyama hiányzik, nem kapcsolható !", {.window = util::callIfExists("MESSAGW")});
          result = false;
          continue;
        }
        value = rt::money::quotient(value, rate, DEVKEREK());
      } else if (differs && !hasGiven) {
        say("A bizonylat devizaneme (" + voucherCur + ") eltér a(z) " + name + " számla devizanemétől (" + invCur +
            "), nem kapcsolható !", {.window = util::callIfExists("MESSAGW")});
        result = false;
        continue;
      }
    }
    if (!rt::isEmpty(at(given, i))) value = rt::roundHalfAway(at(given, i).numberOr(0), 2);
    if (std::fabs(value) < 0.01) continue;

    if (hw) {
      // What is open now, read again under the lock: never more than it (beyond the tolerance).
      const OpenAmount o = openOf(*hw, sales);
      const int64_t paidSigned = cents(BANKVISZ(inv, Value(sales ? "+" : "-"), Value(), Value("M")).numberOr(0));
      const int64_t excess = std::llabs(paidSigned + cents(value)) - o.due;
      if (static_cast<double>(excess) >= o.tolCents && !excessAllowed) {
        if (static_cast<double>(o.open) < o.tolCents) {
          say("A(z) " + name + " számla már teljesített, nem kapcsolható !", {.window = util::callIfExists("MESSAGW")});
          result = false;
          continue;
        }
        const double open = fromCents(o.open);
        say("A(z) " + name + " számla hátraléka " + money(open) + ", a kapcsolt érték " + money(std::fabs(value)) +
            " helyett " + money(open) + " !", {.window = util::callIfExists("MESSAGW")});
        value = value < 0 ? -open : open;
        result = false;
      }
    }

    bool written = false;
    try {
      if (DB_IO(Value(lw->number()), DBIO_APPEND)) {
        lw->fieldPut(1, keyFor(*lw, 1, inv));
        const int voucherField = bank ? 2 : 4;
        lw->fieldPut(voucherField, keyFor(*lw, voucherField, voucher));
        lw->fieldPut(3, Value(value, 2));
        lw->commit();
        lw->dbrunlock(lw->recNo());
        written = true;
      }
    } catch (const rt::RuntimeError&) {
      // A write the table layer could not do (index lock, full disk): the series stops here.
      lw->unlockAll();
    }
    if (!written) {
      say("A számlák összerendelése megszakadt, nem kapcsolt számlák: " + invoicesLeft(invoices, values, i), {.window = util::callIfExists("MESSAGW")});
      result = false;
      break;
    }
    changed = true;
    if (values.isArray() && i <= values.asArray()->size()) values.asArray()->at(static_cast<int64_t>(i)) = Value(value, 2);
    trace(sales, voucher, inv, "O");
  }
  if (changed) dropPaidCache();
  return result;
}

bool linkedIn(const char* desc, const Value& voucher, bool bank) {
  if (!TableDesc::isDescriptor(rt::publics::get(desc))) return false;
  TableVisit visit(desc, bank ? 2 : 3);
  table::WorkArea* w = visit.w();
  if (!w || w->fieldCount() < 4) return false;
  const int field = bank ? 2 : 4;
  const Value key = keyFor(*w, field, voucher);
  if (!w->seek(key, false)) return false;
  for (; !w->eof(); w->skip(1)) {
    if (!sameKey(w->fieldGet(field), key)) return false;
    if (!w->deleted()) return true;
  }
  return false;
}

bool removeLinks(bool sales, const Value& invoice, const Value& voucher, bool bank) {
  const char* desc = sales ? "kszamban" : "bszamban";
  if (!TableDesc::isDescriptor(rt::publics::get(desc))) return true;
  bool result = true, changed = false;
  {
    TableVisit visit(desc, bank ? 2 : 3);
    table::WorkArea* w = visit.w();
    if (!w || w->fieldCount() < 4) return true;
    const int field = bank ? 2 : 4;
    const Value key = keyFor(*w, field, voucher);
    const Value invKey = invoice.isNil() ? Value() : keyFor(*w, 1, invoice);
    // The records first, then the removals: a removed record leaves the index order under it.
    std::vector<uint32_t> records;
    if (w->seek(key, false)) {
      for (; !w->eof(); w->skip(1)) {
        if (!sameKey(w->fieldGet(field), key)) break;
        if (w->deleted()) continue;
        if (!invoice.isNil() && !sameKey(w->fieldGet(1), invKey)) continue;
        records.push_back(w->recNo());
      }
    }
    for (uint32_t r : records) {
      w->goTo(r);
      bool taken = false;
      if (!holdRecord(*w, r, taken)) {
        result = false;
        break;
      }
      w->goTo(r);
      if (!w->deleted() && sameKey(w->fieldGet(field), key)) {
        w->deleteRecord();
        w->commit();
        changed = true;
        trace(sales, voucher, invoice.isNil() ? Value("") : invoice, "S");
      }
      if (taken) w->dbrunlock(r);
    }
  }
  if (changed) dropPaidCache();
  return result;
}

}  // namespace

bool KAPOCS(const Value& dir, const Value& invoices, const Value& voucher, const Value& values, const Value& mode,
            const Value& kind, const Value& currency, const Value& given) {
  DeletedHidden hidden;
  const bool sales = salesDir(dir);
  const bool bank = !(kind.isString() && mc::startsWith(rt::upper(kind.asString()), "P"));
  const int m = mode.isNumeric() ? mc::smallInt(mode, 0) : 0;
  switch (m) {
    case 1:
      if (invoices.isNil()) return true;
      return writeLinks(sales, invoices, voucher, values, bank, currency, given);
    case 2: {
      const std::string refusal = std::string("A bizonylat számlához kapcsolódik,") +
                                  (bank ? " csak törölni lehet !" : "|a módosításhoz szüntesse meg az összerendelést !");
      bool result = true;
      for (const char* desc : {"kszamban", "bszamban"}) {
        if (linkedIn(desc, voucher, bank)) {
          say(refusal, {.window = util::callIfExists("MESSAGW")});
          result = false;
        }
      }
      return result;
    }
    case 3:
      return removeLinks(sales, invoices, voucher, bank);
    default:
      return true;
  }
}

bool NAPDELL1(const Value& date, const Value& posted, const Value& keep) {
  if (!rt::isEmpty(keep)) return false;
  if (posted.isNil()) {
    // An empty date comes before every closing.
    if (!date.isDate()) return false;
    const Value closed = UTZARDAT();
    return closed.isDate() && date.asDate() <= closed.asDate();
  }
  return !rt::isEmpty(posted);
}

VAB_REGISTER(finance_settle_links) {
  using rt::Args;
  rt::registerFunction("KAPOCS", [](Args a) { return Value(KAPOCS(a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8])); }, 1, 8);
  rt::registerFunction("NAPDELL1", [](Args a) { return Value(NAPDELL1(a[1], a.count() >= 2 ? a[2] : Value(), a[3])); }, 1, 3,
                       true);
}

}  // namespace vab::finance::settle
