// The suppliers' invoices to the firm as the online invoice service of interface 3.0 holds them:
// the digest of a period (queryInvoiceDigest as customer, page after page) and the data of each
// invoice (queryInvoiceData with the supplier's tax number), kept in the table OSBESZLA, one row
// per supplier and invoice number; and the invoices recorded here (the finance part's supplier
// invoices, the incoming supplies) set against them.
//
// Table fields by position: 1 supplier's tax number (8 digits), 2 name, 3 invoice number, 4 issue
// date, 5 net, 6 VAT, 7 gross (forints), 8 currency, 9 category, 10 operation, 11 day of the
// fetch, 12 the invoice data document as received.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/value.h"

namespace vab::tax::v3 {

// The service takes at most this many days between the two dates of a digest query; a longer
// period is asked in parts.
inline constexpr int kDigestDays = 35;

// One supplier invoice as the service reported it.
struct ReportedInvoice {
  std::string supplierTaxNumber;  // 8 digits
  std::string supplierName, invoiceNumber, currency, category, operation;
  rt::Date issueDate;
  double net = 0, vat = 0, gross = 0;  // forints
  std::string data;                    // the invoice data document, decoded
};

// What a fetch brought: everything of the period, or nothing and why.
struct InboundFetch {
  bool ok = false;
  std::string error;  // for the clerk, in Hungarian
  std::vector<ReportedInvoice> invoices;
};

// Asks the service for the suppliers' invoices issued from `from` to `to` and the data of each.
// Every request is checked against the 3.0 schema before it leaves, every answer before it is
// read (it must answer that very request). The first request refused or failed ends the fetch.
InboundFetch fetchInboundInvoices(rt::Date from, rt::Date to);

// OSBESZLADBF: the PUBLIC descriptor OSBESZLA, built once a run; with `make`, the table is made
// beside the report log when it is missing. True when its file exists.
bool OSBESZLADBF(bool make = false);

// Writes the fetched invoices into OSBESZLA under the table's lock: a supplier's invoice number
// already there is updated, a new one appended, so a period fetched again is never doubled.
// False (with `why`) when the table cannot be made, locked or written.
bool storeInboundInvoices(const std::vector<ReportedInvoice>& invoices, std::string& why);

// The key both sides are matched by: the first 8 digits of the tax number (hyphens, blanks and a
// country prefix ignored) and the invoice number trimmed, in capitals.
std::string inboundKey(std::string_view taxNumber, std::string_view invoiceNumber);

// One line of the comparison.
struct InboundDifference {
  enum class Kind { ReportedNotRecorded, RecordedNotReported };
  Kind kind = Kind::ReportedNotRecorded;
  std::string taxNumber, supplierName, invoiceNumber;
  rt::Date date;
  double net = 0, vat = 0, gross = 0;  // forints
  uint32_t record = 0;                 // the row of OSBESZLA (reported ones)
};

// The reported invoices issued in the period that nothing recorded here matches, then the
// recorded ones of the period (supplier invoices by their invoice date, supplies without a
// finance invoice by their delivery date) that no reported invoice matches; each side in
// supplier and number order.
std::vector<InboundDifference> inboundDifferences(rt::Date from, rt::Date to);

// ONLBESZLST: the menu's screen: asks for the period, fetches it, lists the differences; Enter
// on a reported row shows the invoice's data.
void ONLBESZLST();

}  // namespace vab::tax::v3
