// What the incoming-supply entry keeps between its routines while one supply is entered: the
// open supplier-order rows of the supplier, their records and where a row holds the article code.
// It belongs to the task that runs the entry, so another window (a list, a second entry refused
// as such) never sees or changes one entry's rows and marks. Each routine keeps what only it
// needs in a state of its own beside this one.
#pragma once

#include "platform/rt/value.h"

namespace vab::purchase::supplies {

struct SupplyEntryState {
  // One row per open supplier-order item (aSzRendTet); the chosen flag is its last element.
  rt::Value aSzRendTet = rt::Value::array({});
  // The SRENDTET record of each row (aSzRendRec).
  rt::Value aSzRendRec = rt::Value::array({});
  // The element of a row that holds the article code (nCikkSzPos): 1, or 6 with MAGEREND.
  int nCikkSzPos = 1;
  // The header form's rows less one, kept for the windows placed under the form; 0: not known,
  // the item browse keeps its own place.
  int headerRows = 0;
};

// The current task's state, made on first use and dropped when the task ends.
SupplyEntryState& supplyEntryState();
// Forgets the current task's state (a new header form starts from empty rows).
void dropSupplyEntryState();

}  // namespace vab::purchase::supplies
