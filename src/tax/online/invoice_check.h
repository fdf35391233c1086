// The check of an invoice's data XML before its first official print, and the comparison of
// sent invoice data files with the stored invoices.
//
// The document is checked against the invoice data schema carried in the program (libxml2,
// xml_schema.h). Its error list goes beside the document ("xmlkuld/<number>.hiba") and into a
// window; an invalid invoice is not printed. When the schema cannot be used (it does not load,
// or "Xml2XsdN.TXT" in the data directory switches the schema check off), the check of the
// parties' tax numbers and addresses decides; an invoice is never printed unchecked.
#pragma once

#include <functional>
#include <string>

#include "platform/rt/value.h"

namespace vab::tax {

// ONLSZLAELL: the current record of the current work area is the invoice header; true when the
// invoice may be printed. An issue date other than today is asked about: yes makes it today,
// "P" keeps it (a late submission), anything else refuses the print.
bool ONLSZLAELL();
// NETFRAMEWORK: 0 when the invoice data schema loads, else 1.
int NETFRAMEWORK();
// OSXMLELL: the address check of the current invoice: builds its data XML, reads the seller's
// and then the buyer's tax number and address elements; the errors are shown under the title
// "<number> xml hibalista". True when there is none.
bool OSXMLELL();
// SZLAXMLUTOELL: SZLAXMLFELD for element 1 of every row of `rows`, with one counter.
void SZLAXMLUTOELL(const rt::Value& rows);
// SZLAXMLFELD: compares "xmlkuld/<number>.xml" with the stored invoice; when they differ by
// more than 1 the difference list "xmlkuld/<number>.txt" is written and `errors` goes up.
void SZLAXMLFELD(const rt::Value& number, int& errors);
// ELLSZTGY: the invoice's lines of non-zero quantity as {item number, net value, 0}.
rt::Value ELLSZTGY(const std::string& number, double rate);

// The timestamp of an invoice data document: now in UTC, "yyyy-mm-ddThh:mm:ss.000Z".
std::string invoiceTimestamp();

namespace invoice_check_detail {
// Forgets the schema check's state for the run (tests).
void reset();
// Stands in for the schema's loading (tests); empty: the built-in schema.
void setSchemaLoads(std::function<bool()> loads);
}  // namespace invoice_check_detail

}  // namespace vab::tax
