// The order and offer items of one article (or of every article): customer orders, customer
// offers, supplier orders and supplier offers, each in a browse of its own over a work table of
// the selected items' record numbers, with the ordered, delivered and still-to-deliver totals
// of one article as footers. Enter opens the row's order or offer for viewing.
#pragma once

#include "platform/rt/value.h"

namespace vab::purchase::supplier_orders {

// (site, article, filter): site 0 = every site; an empty article = every article; the filter
// (one article only): empty = every item, anything else = open items only, an array {from, to}
// = open items whose order's deadline lies between the two (no date condition without "to").
void RENDTET_LST(const rt::Value& nRsz, const rt::Value& nSzam, const rt::Value& xSzuro);
void AJTET_LST(const rt::Value& nRsz, const rt::Value& nSzam, const rt::Value& xSzuro);
void SRENDTET_LST(const rt::Value& nRsz, const rt::Value& nSzam, const rt::Value& xSzuro);
void SAJTET_LST(const rt::Value& nRsz, const rt::Value& nSzam, const rt::Value& xSzuro);

}  // namespace vab::purchase::supplier_orders
