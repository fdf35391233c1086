// The invoice data document of interface 3.0 (InvoiceData), written from the facts the report
// reads of an invoice: supplier and customer with the customer's VAT status, the invoice's
// data, every line with its amounts in the invoice currency and in forints, each VAT case as its
// own choice, the summary by VAT rate and the gross summary, and the reference of a
// modification or storno. The caller checks the document against the 3.0 schema.
#pragma once

#include <string>

#include "tax/online/invoice_facts.h"

namespace vab::tax::v3 {

// DOMESTIC (a Hungarian tax number), OTHER (a foreign buyer, or a partner without one),
// PRIVATE_PERSON (a cash customer written on the invoice without a tax number).
std::string customerVatStatus(const online::InvoiceFacts& f);

// The content of a vatRate element for a VAT code of the invoice: a positive rate as
// vatPercentage; FA as domestic reverse charge; AK, AN out of scope (ATK); a zero rate as the
// exemption the invoice is: AAM under individual exemption, KBAET to a buyer with a community
// VAT number, EAM to another foreign buyer, TAM otherwise.
std::string vatRateChoice(const std::string& code, const online::InvoiceFacts& f);

std::string invoiceDataDocument(const online::InvoiceFacts& f);

}  // namespace vab::tax::v3
