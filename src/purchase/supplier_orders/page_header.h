// The head of every page of the firm's supplier order and request for quotation: the page
// change and number, the title (or the order form picture), the firm's and the supplier's
// blocks, the contact persons, on the first page the order details, the frame and the item
// table's headings, on the graphic page or a text printer.
#pragma once

#include "platform/rt/value.h"

namespace vab::purchase::supplier_orders {

// SVFEJNYOM(@nPage, nLanguage, lRequest, lEarlier): prints the head for the selected header
// record (order or request table, positioned by the caller). Adds 1 to `page` first. Reads the
// caller's K_ROW, K_POS, nK_Pos0 and oPrint; with compressed rows on a graphic page leaves
// K_POS widened for the item rows. The print row ends on the heading rule (or the earlier
// orders' title); the date format comes back as it was.
void SVFEJNYOM(rt::Value& page, const rt::Value& language, const rt::Value& request, const rt::Value& earlier = {});

// The rectangle of the firm logo on the print grid by the picture's width / height (columns 29
// and 35 are fixed on the sheet); rows run from `top` to `bottom`.
struct SupplierLogoRect {
  double left, top, right, bottom;
};
SupplierLogoRect supplierLogoRect(double ratio, bool liFirm, double kRow, double kPos);

}  // namespace vab::purchase::supplier_orders
