// Gross price entry of order items, in installations that keep "SZBRUTTO.TXT": the unit prices
// are typed with VAT and converted to net prices for the whole order in one go. An item's
// packing-code field marks it converted, so a second run converts only the items entered since.
#pragma once

namespace vab::sales::orders {

// True when the marker file "SZBRUTTO.TXT" is on the data path.
bool LNETTOSIT();
// Converts the gross unit prices of the current item record's order (the current work area, the
// item table of the thread's item browse) to net prices; refreshes the browse and its footers
// when anything was converted.
void RNETTOSIT();

}  // namespace vab::sales::orders
