#include "finance/bank_documents/entry_settling.h"

#include <cmath>

#include "finance/bank_documents/statements.h"
#include "finance/bank_posting/bank_checks.h"
#include "finance/bank_posting/bank_switches.h"
#include "finance/bank_posting/bank_tables.h"
#include "finance/tables/money.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/registry.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::finance::bank {

using rt::Value;
using util::callIfExists;

namespace {

// Positions of the form's field array: the full BANKBIZ list of the field map.
constexpr int kNumber = kSzam, kPartner = kParner, kPartnerAccount = kPcsekk, kAccount = kFok, kSettled = kTelj,
              kRemark = kKozlem, kAmount = kOsszeg, kDue = kFizeth;

Value item(const Value& a, int n) {
  if (!a.isArray() || n < 1 || static_cast<size_t>(n) > a.asArray()->size()) return {};
  return a.asArray()->at(n);
}

void put(EntrySettling& s, int pos, const Value& v) {
  if (!s.aGet.isArray()) return;
  auto& items = s.aGet.asArray()->items;
  if (static_cast<size_t>(pos) > items.size()) items.resize(static_cast<size_t>(pos));
  items[static_cast<size_t>(pos - 1)] = v;
}

Value at(const EntrySettling& s, int pos) { return item(s.aGet, pos); }

std::string trimmed(const Value& v) {
  if (v.isString()) return std::string(rt::alltrim(v.asString()));
  if (v.isNumeric()) return std::string(rt::alltrim(rt::str(v.asNumber())));
  return {};
}

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// "HUF" and blanks are forint: "".
std::string currencyCode(const Value& v) {
  std::string c = v.isString() ? std::string(rt::alltrim(v.asString())) : std::string();
  return c == "HUF" ? std::string() : c;
}

// A field of an invoice header: the sales invoices (szlafej) or the supplier invoices (bszlafej);
// NIL when the invoice is not there.
Value invoiceField(bool sales, const Value& number, int pos) {
  const Value desc = rt::publics::get(sales ? "szlafej" : "bszlafej");
  if (!desc.isArray() || number.isNil()) return {};
  CurrentAreaBack back;
  TableVisit visit(sales ? "szlafej" : "bszlafej", 1);
  table::WorkArea* h = visit.w();
  if (!h || pos > h->fieldCount() || !h->seek(invoiceKey(*h, number), false) || h->eof()) return {};
  return h->fieldGet(pos);
}

std::string salesCurrency(const Value& number) {
  CurrentAreaBack back;
  return currencyCode(SZDEVNEM(number.isNumeric() ? Value(std::string(rt::alltrim(rt::str(number.asNumber())))) : number));
}

std::string supplierCurrency(const Value& number) { return currencyCode(invoiceField(false, number, 20)); }

// A partner field found by name ("PCSEKK", "PVEVOF", "PSZALLF"); NIL when the partner table has
// no such field.
Value partnerField(const Value& code, const std::string& field) {
  const Value desc = rt::publics::get("partner");
  if (!desc.isArray() || field.empty()) return {};
  CurrentAreaBack back;
  int pos = 0;
  {
    TableVisit visit("partner", 1);
    if (visit.w()) pos = visit.w()->fieldPos(field);
  }
  if (pos <= 0) return {};
  return lookup::KODKIF(desc, code, Value(pos), Value(false));
}

bool isEmptyValue(const Value& v) { return v.isNil() || rt::isEmpty(v); }

bool userFirmIs(const char* prefix) { return startsWith(rt::publics::get("FelhNev").stringOr(""), prefix); }

std::string lastTwo(const std::string& kind) {
  const std::string k = rt::padr(kind, 4);
  return std::string(rt::right(k, 2));
}

// The currency of the first invoice of a selection, "" for forint.
std::string selectionCurrency(const Value& chosen, bool sales) {
  return sales ? currencyCode(KSZLADEV(chosen)) : currencyCode(Value(BSZLADEV(chosen)));
}

void chooseSides(EntrySettling& s) {
  const bool receipt = startsWith(s.kind, "+");
  s.partnerField = (receipt != s.creditNotes) ? "PVEVOF" : "PSZALLF";
}

void partnerDefaults(EntrySettling& s, bool accountFromInvoice) {
  const Value partner = at(s, kPartner);
  if (!accountFromInvoice || isEmptyValue(at(s, kPartnerAccount))) {
    const Value cs = partnerField(partner, "PCSEKK");
    if (!cs.isNil()) put(s, kPartnerAccount, cs);
  }
  if (isEmptyValue(at(s, kAccount))) {
    const Value acc = partnerField(partner, s.partnerField);
    if (!acc.isNil()) put(s, kAccount, acc);
  }
}

}  // namespace

double settledSum(const Value& amounts) {
  double sum = 0;
  if (!amounts.isArray()) return sum;
  for (const Value& v : amounts.asArray()->items)
    if (v.isNumeric()) sum = rt::money::add(sum, std::fabs(v.asNumber()));
  return sum;
}

std::string settlementRemark(const Value& invoiceNumbers, const std::string& side, bool creditNotes, int width) {
  std::string text;
  if (invoiceNumbers.isArray())
    for (const Value& n : invoiceNumbers.asArray()->items) {
      if (!text.empty()) text += ";";
      text += trimmed(n);
    }
  text += side.empty() ? std::string(" szla telj.") : SZLASZOV(side, creditNotes);
  return rt::padr(text, static_cast<size_t>(width));
}

void settleChosenInvoices(EntrySettling& s, const Value& choice) {
  const Value numbers = item(choice, 5);
  const Value first = item(numbers, 1);
  const std::string end = lastTwo(s.kind);
  if (end == "AT") {
    put(s, kNumber, Value(trimmed(first)));
    if (!s.creditNotes) {
      s.side = "B";
      put(s, kDue, invoiceField(false, first, 5));
      put(s, kNumber, invoiceField(false, first, 2));
      s.invoiceCurrency = supplierCurrency(first);
    } else {
      s.side = "K";
      put(s, kDue, invoiceField(true, first, 4));
      s.invoiceCurrency = salesCurrency(first);
      if (userFirmIs("Folit-H")) put(s, kAccount, invoiceField(true, first, 20));
    }
  } else if (end == "IN") {
    put(s, kNumber, Value(trimmed(first)));
    if (!s.creditNotes) {
      put(s, kDue, invoiceField(true, first, 4));
    } else {
      put(s, kDue, invoiceField(false, first, 5));
      put(s, kNumber, invoiceField(false, first, 2));
    }
  }
  put(s, kPartner, item(choice, 2));
  chooseSides(s);
  if (s.side == "B") put(s, kPartnerAccount, invoiceField(false, first, 9));
  partnerDefaults(s, true);
  put(s, kSettled, item(choice, 3));
  put(s, kAmount, Value::number(settledSum(item(choice, 4)), 2));
}

void settleNonBankMovement(EntrySettling& s, const Value& choice) {
  const Value numbers = item(choice, 5);
  const Value first = item(numbers, 1);
  s.invoiceCurrency = s.side == "B" ? supplierCurrency(first) : salesCurrency(first);
  put(s, kRemark, Value(settlementRemark(numbers, s.side, s.creditNotes)));
}

void nonBankRounding(EntrySettling& s, const Value& choice) {
  const double total = util::varValue("OsszFt").numberOr(0);
  s.rounding = Value::number(rt::money::sub(total, settledSum(item(choice, 4))), 2);
}

bool selectAndSettle(EntrySettling& s) {
  const Value states = Value::array({Value(0), Value(2), Value(3), Value(5)});
  std::vector<Value> args(s.creditNotes ? 5 : 3);
  args[0] = states;
  args[2] = Value(true);
  if (s.creditNotes) args[4] = Value(true);
  const bool payment = startsWith(s.kind, "-");
  const auto select = [&](bool sales) {
    const char* name = sales ? "SZLASEL" : "BSZLASEL";
    return util::callOrSay(name, args, sales ? util::pick3("A vevőszámlák kiválasztása", "Die Auswahl der Ausgangsrechnungen",
                                                           "Selecting sales invoices")
                                             : util::pick3("A szállítói számlák kiválasztása", "Die Auswahl der Eingangsrechnungen",
                                                           "Selecting supplier invoices"));
  };
  Value chosen;
  if (s.creditNotes) {
    const bool sales = payment;
    chosen = select(sales);
    bool fits = false;
    if (chosen.isArray()) {
      const Value first = item(item(chosen, 5), 1);
      if (sales && startsWith(invoiceField(true, first, 7).stringOr(""), "Jóváírás")) fits = true;
      if (!sales && startsWith(trimmed(invoiceField(false, first, 2)), "J:")) fits = true;
      if (fits) {
        s.invoiceCurrency = selectionCurrency(chosen, sales);
        s.side = sales ? "K" : "B";
      }
    }
    if (!fits) {
      if (rt::functionExists("JOVAHIBA"))
        callIfExists("JOVAHIBA");
      else
        callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Csak jóváírással rendelhető össze !")});
      return false;
    }
    put(s, kRemark, Value(settlementRemark(item(chosen, 5), s.side, true)));
  } else {
    const bool sales = !payment;
    chosen = select(sales);
    if (!chosen.isArray()) return false;
    s.side = sales ? "K" : "B";
    if (chosen.asArray()->size() >= 5) put(s, kRemark, Value(settlementRemark(item(chosen, 5), s.side, false)));
    if (payment && userFirmIs("Folit-H")) put(s, kAccount, invoiceField(false, item(item(chosen, 5), 1), 20));
    s.invoiceCurrency = selectionCurrency(chosen, sales);
  }
  s.chosen = chosen;
  double rounding = util::varValue("OsszFt").numberOr(0);
  double amount = at(s, kAmount).numberOr(0);
  if (const Value amounts = item(chosen, 4); amounts.isArray())
    for (const Value& v : amounts.asArray()->items) {
      if (!v.isNumeric()) continue;
      amount = rt::money::add(amount, std::fabs(v.asNumber()));
      rounding = rt::money::sub(rounding, std::fabs(v.asNumber()));
    }
  put(s, kAmount, Value::number(amount, 2));
  s.rounding = Value::number(rounding, 2);
  put(s, kPartner, item(chosen, 2));
  chooseSides(s);
  const Value cs = partnerField(at(s, kPartner), "PCSEKK");
  put(s, kPartnerAccount, cs.isNil() ? Value(std::string()) : cs);
  if (isEmptyValue(at(s, kAccount))) {
    const Value acc = partnerField(at(s, kPartner), s.partnerField);
    if (!acc.isNil()) put(s, kAccount, acc);
  }
  return true;
}

bool cashFlowAsked(const std::string& kind, bool settlesInvoices) {
  if (settlesInvoices) return false;
  if (rt::padr(kind, 4).substr(1, 2) != "EG") return false;
  return DEVVALKELL();
}

std::vector<std::string> cashFlowEntries(const std::string& accountCurrency) {
  const std::string cur = currencyCode(Value(accountCurrency));
  const std::string first = cur.empty() ? std::string("Forintos") : cur + " devizanemben történt";
  return {first, "Nem " + first, "Számlától eltérő devizában befolyt"};
}

CashFlow cashFlowFlags(int choice, const std::string& accountCurrency) {
  CashFlow f;
  if (choice != 2 && choice != 3) return f;
  f.currencyDocument = f.currencyEntry = true;
  f.otherCurrency = choice == 3 || !currencyCode(Value(accountCurrency)).empty();
  return f;
}

CashFlow cashFlowChoice(const Value& ownAccount) {
  const std::string cur = currencyCode(Value(BANKDEVNEM(ownAccount.stringOr(""))));
  std::vector<Value> entries;
  for (const std::string& e : cashFlowEntries(cur)) entries.push_back(Value::array({Value(e)}));
  const Value box = Value::array({Value(6), Value(18), Value(16), Value(59), Value(), Value(true), Value(9), Value(1),
                                  Value::number(-1.0, 1)});
  const Value choice = callIfExists("BOXMENU", {Value::array(entries), Value(), Value("Pénzforgalom"), Value(1), box, Value(2)});
  callIfExists("ABLAKZAR");
  return cashFlowFlags(static_cast<int>(choice.numberOr(0)), cur);
}

}  // namespace vab::finance::bank
