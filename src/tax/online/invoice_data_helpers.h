// Small look-ups of the invoice data document: the service's unit code of a unit of measure,
// the last line number of an original invoice and its line matching a modifying one, the seller's excise licence number and the
// decimals of unit prices.
#pragma once

#include <string>

#include "platform/rt/value.h"
#include "tax/online/invoice_facts.h"

namespace vab::tax::online {

// MEEGYSCNV: the service's unit code ("OWN" when none applies); the text is compared unchanged.
std::string MEEGYSCNV(const std::string& unit);
// ORIGSZLALASTTET: the number of lines the original invoice was reported with; the header
// discount of the caller's current record counts as one line more.
int ORIGSZLALASTTET(const std::string& number);
// ORIGSZLATET: the line number of the original invoice's line that matches a collected line of
// the modifying invoice (its quantity text, signs removed, and its article code); 1 when none.
int ORIGSZLATET(const std::string& number, const rt::Value& collectedLine);
// IDOSZTESZT: the supply-period reader run over each line of "Idoszak.txt" in the data
// directory, its findings written to "idosz.txt" beside it; nothing without the file.
void IDOSZTESZT();
// JOVENGOLV: the excise licence number (from "HU" on) of the first line of "JOVEDEKI.TXT", read
// once per run; "" without the file or the "HU".
std::string JOVENGOLV();
// OSEGYSARDEC: the decimals of the unit price field of the invoice lines as the file holds them.
int OSEGYSARDEC();
// PENZFORG: cash-flow accounting is on ("PENZFORG.TXT" on the data path), taken once per run.
bool PENZFORG();

// The schema's payment method (TRANSFER, CASH, CARD, VOUCHER, OTHER) of a payment-mode code, by
// the kind its row in the payment-mode table names (cash, transfer, card, cash on delivery,
// voucher), in any of the row's names or its printed text. A code the table does not know, or
// whose names tell no kind, goes by the system's own codes: "KPB" card, "KP" cash, "ÁT"
// transfer; anything else is OTHER.
std::string paymentMethodOf(const std::string& mode);
// A line's unit of measure counts time (hour, minute, day, month): what is sold is a service.
bool timeUnit(const std::string& unit);

// A rate as the schema's decimal: at most four decimals, trailing zeros dropped (0.27, 0.125, 0).
std::string exactRate(double rate);
// A line's productCodes element (its own code, then its customs tariff); "" when it has neither.
std::string lineProductCodes(const LineFacts& line);
// A collective invoice line's delivery date and delivery note number elements; "" without a note.
std::string lineDeliveryNote(const LineFacts& line);

namespace detail {
// Forgets the kept licence number (tests).
void resetExciseLicence();
// Forgets the kept cash-flow accounting answer (tests).
void resetCashAccounting();
}  // namespace detail

}  // namespace vab::tax::online
