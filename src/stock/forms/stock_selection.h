// The stock selection list: criteria on the stock columns (and on request on article columns), a
// sort order, the matching records in a work table shown with totals, again until the criteria
// window is left; and the value functions its criteria and columns use.
#pragma once

#include "platform/rt/value.h"

namespace vab::stock {

// RAKT_LEV(xRovid): empty for the full form, anything else for the short one.
void RAKT_LEV(const rt::Value& xRovid = {});
// RAKT_LEV2(xRovid): {criteria, criteria columns, criteria text}; empty criteria after Esc.
rt::Value RAKT_LEV2(const rt::Value& xRovid = {});
// Of the current stock record: "0" without stock, "1" with stock (negative counts as stock).
std::string VANKESZL();
// Of the current stock record: current value / current quantity, 0 without quantity.
double ATLAGAR();
// Of the current stock record: quantity × the article's last purchase price, in its currency or,
// with `toForint`, in forints.
double DEVKESZAR(const rt::Value& toForint = {});

}  // namespace vab::stock
