// The price box of a line ("Árak"): the sale prices and today's promotional prices of the line's
// article, or the article's supply lots in the lot installation, and the partner's own price;
// the price picked goes into the line's price (or the movement's prices). Line editors, the
// article-code check, the movement entry and the cash sale's price correction call it.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales::lines {

// `nValaszt` the row to preselect (taken unasked with "ARVALASZ.TXT"); `nArea` the caller's
// work area (the current one when not given); `nJel` the caller's action: a price is taken only
// when it is empty or below 3; `lGet` given: the price goes into the caller's entry instead of
// its table. The price taken; without one the partner's price (0 when it has none), or NIL when
// no partner price was looked up.
rt::Value ARVALASZT(const rt::Value& nValaszt = {}, const rt::Value& nArea = {}, const rt::Value& nJel = {},
                    const rt::Value& lGet = {});

}  // namespace vab::sales::lines
