// Choosing stock records: the menu item that asks for a warehouse and an article and opens the
// record form or the stock browse, and the warehouse picker of a document line's warehouse entry,
// which offers the warehouses that hold the line's article.
#pragma once

#include "platform/rt/value.h"

namespace vab::stock {

// RAKT_MOD(nJel): the dialog again and again until it is left with Esc.
void RAKT_MOD(const rt::Value& nJel);
// VANTAROLO(): true when the active entry holds a site code or a warehouse was picked.
bool VANTAROLO();
// VAL_X(x): a number as it is, anything else as its numeric value.
double VAL_X(const rt::Value& x);

}  // namespace vab::stock
