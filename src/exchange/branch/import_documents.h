// The head office's merge of a branch's document tables: supplier orders, invoices, delivery
// notes, incoming supplies and other goods movements.
#pragma once

#include <vector>

#include "exchange/branch/import_frame.h"

namespace vab::branch {

// The sections of the document tables, in the order they run (invoices, delivery notes,
// incoming supplies, movements); each applies when its received file and central table are there.
const std::vector<const ImportSection*>& documentSections();
// The supplier orders alone, taken instead of everything else in the supplier-order installation.
const ImportSection* supplierOrderSection();

// The branch's range of movement serials: the offset its serials take and the multiplier
// (serials below it take the offset), for the text width of the serials received and held.
struct SerialRange {
  double offset = 0;
  double multiplier = 1;
};
SerialRange movementSerialRange(const ImportFrame& frame, int receivedWidth, int centralWidth, double centralFirst);
// The serial a received one is stored under: below the multiplier it takes the offset, within
// the branch's range it stays; nullopt for one outside both (another branch's range).
std::optional<double> branchSerial(const SerialRange& range, double serial);

}  // namespace vab::branch
