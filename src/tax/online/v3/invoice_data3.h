// The invoice data document of interface 3.0 (InvoiceData), written from the facts the report
// reads of an invoice: supplier and customer with the customer's VAT status, the invoice's
// data, every line with its amounts in the invoice currency and in forints, each VAT case as its
// own choice, the summary by VAT rate and the gross summary, and the reference of a
// modification or storno. The caller checks the document against the 3.0 schema.
#pragma once

#include <string>

#include "tax/online/invoice_facts.h"

namespace vab::tax::v3 {

// DOMESTIC (a domestic buyer with a Hungarian tax number or a group number), OTHER (a foreign
// buyer), PRIVATE_PERSON (a domestic buyer without a tax number or with a personal tax
// identifier, "8" and no VAT code: a cash customer, a private person among the partners).
std::string customerVatStatus(const online::InvoiceFacts& f);

// The content of a vatRate element for a VAT code of the invoice: a positive rate as
// vatPercentage; FA as domestic reverse charge; AK, AN out of scope (ATK); a zero rate as the
// exemption the invoice is: AAM under individual exemption, KBAET to a buyer with a community
// VAT number, EAM to another foreign buyer, TAM otherwise.
std::string vatRateChoice(const std::string& code, const online::InvoiceFacts& f);

std::string invoiceDataDocument(const online::InvoiceFacts& f);

}  // namespace vab::tax::v3
