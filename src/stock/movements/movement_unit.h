// The goods movements' unit as the stock area names it: stored through the document write
// unit (docstore/movement_unit.h), one journal family, one finishing and one transaction on a
// server with the documents; the stock postings it makes are installed from here.
#pragma once

#include "docstore/movement_unit.h"

namespace vab::stock {

using docstore::drawMovementNumber;
using docstore::MovementOp;
using docstore::MovementOutcome;
using docstore::MovementUnit;
using docstore::movementUnitsFinish;
using docstore::recordValues;
using docstore::writeMovementUnit;

}  // namespace vab::stock
