// The articles that share a barcode with another article, listed for correction.
#pragma once

#include "platform/rt/value.h"

namespace vab::ledger {

// The rows of the list: {article number, name, barcode, stock in warehouse 15} per article whose
// barcode another article has too, in barcode order, the articles of one barcode together.
// Articles without a barcode are left out; barcodes that begin with "0" are listed like any other.
rt::Value sameBarcodeRows();

// LIGVKODLIST(): the list "Azonos vonalkódú áruk" in the array picker; with no such article the
// standard "no data" message instead.
void LIGVKODLIST();

}  // namespace vab::ledger
