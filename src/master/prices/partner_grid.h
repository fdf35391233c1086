// The partner price entry grid: the prices of a partner (or price category) that start on one
// day, every article or one product group's, typed in a work-table grid and written back after
// a confirmation; and the same grid over an article selection for the articles' own price I.
#pragma once

#include "platform/rt/value.h"

namespace vab::prices {

// `selection`: the work area of an article selection (article-selection mode), NIL for the
// partner mode; `preset`: {partner or category, start date, end date[, currency]} of an opened
// price list, or NIL.
void PARTARROGZ(const rt::Value& selection = {}, const rt::Value& preset = {});
// The article selection for the grid (menu entry).
void FARROGZ();

}  // namespace vab::prices
