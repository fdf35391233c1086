// The invoice data document of one outgoing invoice for the online invoice service: the parties,
// the invoice data, the lines, the VAT breakdown and the totals, written as the service's
// invoice data schema wants them, kept in "xmlkuld/<number>.xml" and handed back Base64-encoded
// for the manage-invoice request. A document that does not pass the built-in schema is never
// handed on: what the check found goes to the log and to the user.
#pragma once

#include <optional>
#include <string>

#include "platform/rt/value.h"
#include "tax/online/issued_document.h"

namespace vab::tax::online {

// ONLSZLAJEL: the Base64 text of the invoice's data document, or "" when none is built (the
// number not found; a modification of an invoice whose own report was not accepted; the schema
// refused it). The document kept at the invoice's first official print goes as it was kept;
// without one (an invoice printed before documents were kept) it is built from the data now.
// `crc` receives CRCSZAMSTR of the Base64 text, `kind` the invoice kind (0 ordinary, 1
// corrective, 2 storno); an empty `timestamp` is filled with the request time now. A non-empty
// `annulment` names the body invoiceAnnulment instead of invoiceExchange.
std::string ONLSZLAJEL(const std::string& number, std::string* crc = nullptr, std::string* timestamp = nullptr,
                       int* kind = nullptr, const rt::Value& annulment = {});

// The document of the invoice as it is issued now, for keeping (a modification of an invoice not
// yet reported is built too); none when the invoice is not found or the schema refuses it.
std::optional<IssuedDocument> issuedInvoiceData(const std::string& number);

// OSZLAHEADER: the XML declaration and the opening Invoice tag with the data namespace.
std::string OSZLAHEADER();

// GYUJTOSZLA: the delivery notes the lines of the invoice name ({line number, note text, date}
// per line), empty when fewer than two; `start`/`end` receive the earliest and latest date.
rt::Value GYUJTOSZLA(const std::string& number, rt::Date* start = nullptr, rt::Date* end = nullptr);

// KOZVSZOLG: the article is an intermediated service ("KOZVSZLG.TXT", read once per run; only
// articles that exist count).
bool KOZVSZOLG(const rt::Value& article);

// The VAT-rate elements of a line or a breakdown row for a VAT code text: a positive rate as
// vatPercentage 0.27, "0" as vatPercentage 0, FA as domestic reverse charge, AK/AN out of scope.
std::string vatRateContent(const std::string& code);

namespace detail {
// Forgets the intermediated-service list (tests).
void resetIntermediatedServices();
}  // namespace detail

}  // namespace vab::tax::online
