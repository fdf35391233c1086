// Order sheets made outside the system: a webshop mail whose text lists the items after fixed
// markers ("Cikk:"/"Cikksz", "Rendelt db:", "Egységár:", then "Név:"), and a spreadsheet whose
// first sheet holds one order per run of rows with the same reference in column A. Each order
// is stored whole through the document write unit, marked not reviewed; a sheet is read whole
// and checked before the first order is written, so a bad row imports nothing.
#pragma once

#include <string>
#include <vector>

#include "platform/office/xlsx_sheet.h"
#include "platform/rt/value.h"

namespace vab::sales::order_intake {

// One item read from a marker-layout mail.
struct MarkerItem {
  std::string article;
  double quantity = 0;
  double price = 0;
};
// The items and the buyer's name of a marker-layout mail text; false when an article marker is
// not followed by its quantity and price markers (the mail does not parse).
bool readMarkerMail(const std::string& text, const std::string& articleMarker, std::vector<MarkerItem>& items,
                    std::string& name);

// (mail, saving flag, folder of the saved copy): true when an order was made. RENDMFELD1 also
// prints the mail.
bool RENDMFELDCC1(const rt::Value& mail, const rt::Value& saving, const rt::Value& folder);
bool RENDMFELD1(const rt::Value& mail, const rt::Value& saving, const rt::Value& folder);

// One row of an order sheet, converted.
struct SheetRow {
  unsigned row = 0;  // in the sheet, from 1 (row 1 holds the headings)
  std::string reference;
  rt::Date deadline, orderDate;
  std::string contact;
  std::string article;
  double customer = 0;
  double quantity = 0;
};
// The rows of the sheet down to the first empty reference, converted; false with the bad row
// named in `why` when a value cannot be taken.
bool readSheetRows(const office::SheetData& sheet, int customerWidth, std::vector<SheetRow>& rows, std::string& why);

// Reads the workbook and makes its orders: their numbers in the order made, and the record
// numbers of their headers through `recnos`; NIL when the workbook could not be read.
rt::Value RENDMFELDCC(const rt::Value& file, rt::Value* recnos);
// The import with the file dialog when no file is given; the new orders shown afterwards.
void RFELDCC(const rt::Value& file);

}  // namespace vab::sales::order_intake
