// Late-payment interest of a paid amount at the yearly rates of the rate table KKAMAT, and the
// days late of a payment; the exchange-rate difference of a payment of a currency invoice.
// Registered under their names; KESNAP and the rate differences as pure.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::finance::settle {

// KKAMATOSSZ(dDue, dPaid, nAmount, nPartner, @cText): the interest from the day after the due
// date to the payment date, period by period (both ends counted), each period rounded to whole
// units. The partner's own periods, else the general ones (code 0), else those of the lowest
// code. Without a usable rate table the rate in "KKAMATSZ.TXT" (20 % where it gives none) for
// dPaid - dDue - 1 days. `text`, when given, receives the periods in date order before what it held.
double KKAMATOSSZ(const rt::Value& due, const rt::Value& paid, const rt::Value& amount, const rt::Value& partner,
                  std::string* text = nullptr);

// KESNAP(dDue, dPaid): dPaid - (dDue + 1) days; may be negative.
double KESNAP(const rt::Value& due, const rt::Value& paid);

// ARFNYER(nBankSerial, nValue, nInvoiceRate, cDirection, cCurrency): the forints of the linked
// value at the bank document's own rate less those at the invoice's rate; negated for supplier
// invoices. ARFNYERP the same for a cash voucher; ARFNYERX picks one by the link. A divisor 0
// (no currency amount on the document, a voucher of 0) gives 0.
double ARFNYER(const rt::Value& bank, const rt::Value& value, const rt::Value& rate, const rt::Value& dir,
               const rt::Value& currency);
double ARFNYERP(const rt::Value& cash, const rt::Value& value, const rt::Value& rate, const rt::Value& dir,
                const rt::Value& currency = {});
double ARFNYERX(const rt::Value& bank, const rt::Value& value, const rt::Value& cash, const rt::Value& rate,
                const rt::Value& dir, const rt::Value& currency);

}  // namespace vab::finance::settle
