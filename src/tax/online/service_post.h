// Posting a request to the online invoice service: the address and its authority come from the
// settings only (there is no built-in address), the operation from the request kind.
#pragma once

#include <string>
#include <string_view>

#include "platform/net/https.h"

namespace vab::tax {

// The setting prefix of the service: "VAB_ONLINE_INVOICE" (production) or
// "VAB_ONLINE_INVOICE_TEST" (the test service); read are <prefix>_URL, _CAFILE and _TIMEOUT.
std::string invoiceServicePrefix(bool testService);

// The operation of a request kind: 1 "manageInvoice", 2 "queryInvoiceData", 3
// "queryInvoiceStatus", 4 "queryTaxpayer" (as the service spells it), 5 "tokenExchange"; "" for any other kind.
std::string invoiceOperation(int kind);

// The operation of a request kind of interface 3.0: as above, but 1 is "manageAnnulment" for a
// technical annulment, 3 "queryTransactionStatus", and 6 "queryTransactionList" (which 1.1 lacks).
std::string invoiceOperation3(int kind, std::string_view body);

// Posts `body` (the request document) to "/invoiceService/<operation>" of the service (a document
// of interface 3.0 to "/invoiceService/v3/<operation>"), as
// "application/xml; charset=utf-8", on the network worker. A kind without an operation or a
// service whose address is not set is refused with the reason in `detail` and nothing is sent.
net::HttpsReply postToInvoiceService(int kind, const std::string& body, bool testService);

}  // namespace vab::tax
