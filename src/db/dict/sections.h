// The table sections of the dictionary run, one function per section, in the order the run
// calls them; each lives in the file of its business area.
#pragma once

#include <string>
#include <string_view>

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
// Title and heading of field n, where the lists reach that far (orders.cpp).
void retitle(const rt::Value& desc, int n, const std::string& title, const std::string& heading);
// A descriptor of `file` made of copies of another's elements as they now stand (`elements`, by
// number from 2; empty: all), with its own index tags from the catalogue, in order (orders.cpp).
rt::Value copyDescriptor(const rt::Value& from, std::string_view file, const Tri& title,
                         std::initializer_list<int> elements = {});
// The key of an order-plus-item index on a database server, by the order-number type (orders.cpp).
std::string serverItemKey(const char* orderField, const char* itemField);
// Supplier orders and offers, the VAT-rate table, the storage warehouse (supplier_orders.cpp).
void describeSupplierOrders(const DictRun& run);
// Order and offer headers (orders.cpp).
void describeOrderHeaders(const DictRun& run);
// Order and offer lines, their column sets and item sets (orders.cpp); the offer line table last.
void describeOrderLines(const DictRun& run);
void describeOfferLines();
// Incoming supply headers and items (supplies.cpp); gives the width of the supply identifier as
// text, which the supply-batch keys use.
int describeIncomingSupplies(const DictRun& run);
// The stock table with the stock key (stock.cpp), after the storage warehouse is known.
void describeStock(const DictRun& run);
// Movement codes, movement lines and their remarks (movements.cpp).
void describeMovements(const DictRun& run);
// Journal periods, groups, postcodes, counters; the site number and the finance switch (groups.cpp).
void describeGroups(const DictRun& run);
// Ledger posting; the delivery notes as copies of the invoice descriptors (delivery_notes.cpp).
void describeDeliveryNotes(const DictRun& run);
// The last section of the run, from the agents to its end (closing.cpp); the width of the supply
// identifier as text keys the batches.
void describeClosingSection(const DictRun& run, int supplyIdWidth);
// Agents; secondary article numbers, barcodes, stock-taking lines, prices, partner discounts
// (extras.cpp).
void describeAgents(const DictRun& run);
void describeArticleExtras(const DictRun& run);
// The batch tables and keys for the supply identifier's width (batches.cpp).
void BSZFILES(int supplyIdWidth);
// Classification codes with the monthly rates; interest rates and receivables; contact persons;
// the mail tables (classification.cpp).
void describeClassificationCodes(const DictRun& run);
void describeRatesAndReceivables(const DictRun& run);
// The register of expected items (varhato, its column sets varhatoLstSp and varhatoSumSp) and
// its title codes (vpjc), each where its file exists; the last part of the rates section.
void describeExpectedItems();
void describeContacts(const DictRun& run);
void describeMail(const DictRun& run);
// The site-number width nTphLen (site.cpp).
void readSiteNumberWidth();

}  // namespace vab::db
