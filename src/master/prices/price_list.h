// The sale prices of an article as the line forms and the article form show them (with the
// promotion valid today), and the warning when an article is entered twice on one document.
#pragma once

#include "platform/rt/value.h"

namespace vab::prices {

// The price list of the current article record: entries {text}, the four sale prices, then the
// promotional prices valid today (in place of the sale prices when `keepSalePrices` is empty),
// with gross prices beside them where "BRELADAR.TXT" asks for it (the window's left column,
// element 2 of `position`, then moves 13 to the left), and the promotion's period last when
// `periodLine` is not empty.
rt::Value ARFELTOLT(const rt::Value& position, const rt::Value& keepSalePrices = {}, const rt::Value& periodLine = {});

// The check of a line's article field: true when the article is on no other line of the
// document, or the clerk confirms it. The current work area is the line table on the line.
bool AGNEMVOLTMEG();

// The small price window of the article form over the current article record.
void ARDISP1(const rt::Value& code);

}  // namespace vab::prices
