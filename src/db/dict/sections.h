// The table sections of the dictionary run, one function per section, in the order the run
// calls them; each lives in the file of its business area.
#pragma once

#include "db/dict/dictionary.h"

namespace vab::db {

// General code tables (codes.cpp).
void describePaymentModes(const DictRun& run);  // fizmod, unnep
void describeUnits(const DictRun& run);         // meegys, csomkod
void describeCodeTables(const DictRun& run);    // orszag ... deviza
// Partners and market codes (partners.cpp).
void describePartners(const DictRun& run);
// Articles, other goods, bill of materials (articles.cpp).
void describeArticles(const DictRun& run);
// Banks; production contracts (banks.cpp).
void describeBanks(const DictRun& run);
void describeContracts(const DictRun& run);
// Invoice headers (invoices.cpp); the header table stays open for the line sections.
void describeInvoiceHeaders(const DictRun& run);
void closeInvoiceHeaders();
// Invoice lines (invoice_lines.cpp): described while the header table is open; finished (the
// VAT-code field and its job) after the header table is closed.
void describeInvoiceLines(const DictRun& run);
void finishInvoiceLines();
// Invoice item list and report sets (invoice_items.cpp), built while the line table is open.
void describeInvoiceItems(const DictRun& run);
// Order and offer headers (orders.cpp).
void describeOrderHeaders(const DictRun& run);
// Order and offer lines, their column sets and item sets (orders.cpp); the offer line table last.
void describeOrderLines(const DictRun& run);
void describeOfferLines();
// Incoming supply headers and items (supplies.cpp); gives the width of the supply identifier as
// text, which the supply-batch keys use.
int describeIncomingSupplies(const DictRun& run);
// The site-number width nTphLen (site.cpp).
void readSiteNumberWidth();

}  // namespace vab::db
