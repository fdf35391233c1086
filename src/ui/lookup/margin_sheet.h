// The margin table of the articles exchanged with a spreadsheet file: the export writes number,
// name, goods group, last purchase price, the four margins, the price rounding and the purchase
// currency of every article; the import stores changed margins and roundings and, when the user
// agrees, recomputes the sale prices of the changed margins, logging them in "ARVALT.TXT".
#pragma once

#include <string>

namespace vab::lookup {

// Asks for the web shop's product list and brings it up to date.
void WEBSHOP();
// The update of the product list at `path` in place: prices, price variants and stock of every
// known article; only the written cells change. An .xls list is left as it is and saved updated
// as an .xlsx beside it, named in the closing message.
void webshopUpdate(const std::string& path);
// Writes "agtorar.xlsx" in the task's data directory.
void AGTORAREXP();
// Asks for the workbook and imports it.
void AGTORARIMP();
// The import of the workbook at `path`, already chosen.
void agtorarImport(const std::string& path);
// Tells the user that a workbook could not be opened, with the reader's text.
void OPENERROR(const std::string& description);

}  // namespace vab::lookup
