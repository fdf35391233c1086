// The account card of one partner: its sales invoices and credit notes, the delivery notes not
// invoiced yet and its incoming supplies, with the signed amounts and what is still to be paid,
// shown in date order in a work table with totals, overdue and late-paid invoices marked.
#pragma once

#include "platform/rt/value.h"

namespace vab::partners {

// One row of the card: {kind code, number, date, due date, payment mode or supplier's number,
// signed amount, signed payable[, settlement date]}; invoice rows carry the eighth element.
// PFORGLIST shows them (`withPayable` adds the payable, settlement date and delay columns).
void PFORGLIST(const rt::Value& rows, const rt::Value& partnerName, const rt::Value& withPayable);
// On the current row of the card's work table: the invoice is overdue and not paid in full.
bool ESZFIZNINCS();
// On the current row of the card's work table: settled more than 15 days after its due date.
bool ESZFIZKES();

// The card of the partner `code`; `byCustomer` (by reference) the customer-or-payer choice (true:
// by customer code), which the first call in a window fixes for its later ones.
void PARTFORG(const rt::Value& code, rt::Value* byCustomer = nullptr);
// The settled amount of the current sales invoice header, signed; in forints unless
// `inCurrency` is true.
double TELJNUM(const rt::Value& inCurrency = {});

// The descriptors of the payment-link tables (Kszamban, Bszamban, bankbiz), made as PUBLICs
// where the finance part has not made them.
void paymentLinkDescriptors();
// The no-data message of the card.
void noTurnoverData();

namespace turnover_detail {
// Forgets the remembered customer-or-payer choice, as a new start would (tests).
void resetForTests();
}  // namespace turnover_detail

}  // namespace vab::partners
