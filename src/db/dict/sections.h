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
// An offer table: its head, then copies of the order table's elements as they now stand, with
// the offer's own index files from the catalogue (orders.cpp).
rt::Value offerCopy(const rt::Value& order, std::string_view file, const Tri& title);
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
// The site-number width nTphLen (site.cpp).
void readSiteNumberWidth();

}  // namespace vab::db
