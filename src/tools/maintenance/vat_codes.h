// The VAT codes of document lines set again: each line gets the code the VAT rules give at its
// document's completion date, for the document's partner and currency.
#pragma once

#include "platform/rt/value.h"

namespace vab::tools {

// What a run did: lines written, and lines of documents in a closed period, left as they were.
struct VatCodeRun {
  int written = 0;
  int closed = 0;
};

// AFABEALLIT(table): the item table by descriptor or by its variable's name; empty: the invoice
// lines. `ask`: the clerk confirms first, told the table and its line count (from the menu).
VatCodeRun AFABEALLIT(const rt::Value& table, bool ask);

}  // namespace vab::tools
