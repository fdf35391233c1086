// Marking partners for address labels (a one-letter mark in the partner record) and the entry
// windows that print labels by mark letter or by mailing list.
#pragma once

#include "platform/rt/value.h"

namespace vab::partners {

// Clears every mark of the partner table once the clerk agrees.
void ETIKINIT();
// Asks a mark letter and opens the marking list; F4 there marks the whole list.
void ETIKVAL(const rt::Value& compact);
// Writes `letter` into the mark of every partner of the current selection (scope 0) or of the
// current partner (any other scope).
void ETIKJEL(const rt::Value& letter, const rt::Value& scope);
// Prints the labels of the partners that carry a mark letter.
void ETIKPRINT();
// Prints the labels of a mailing list ("ZKGEF") over a range of partner codes.
void ETIKPRINTV();

}  // namespace vab::partners
