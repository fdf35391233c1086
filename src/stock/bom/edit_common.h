// What the bill windows and the valued list share: the bill primitives they call, the window
// title and placement, and the close-down of a bill window.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::stock::bom::edit {

// The record numbers of the product's rows over all levels, depth first (with `leaves` the
// sub-assembly rows left out); the bill table stands on the product's first row. Empty when a
// stored cycle stopped the walk (its message has been shown).
std::vector<rt::Value> collectRows(const rt::Value& product, bool leaves);
// The producible quantity of an article from the material warehouse's stock (KESZM with init
// and multiplier 1), `ae` its result array.
double producible(const rt::Value& warehouse, const rt::Value& article, rt::Value& ae);

// The footer text of a column total: COLSUMSTR's, or the total as STR(n, 12, 2) without it.
rt::Value footerText(std::vector<rt::Value> args);

// "A(z) <number> <name> termék beépülési jegyzéke".
std::string billTitle(const rt::Value& nSzam);
// The top row of a nested window: the current window's, one lower unless it is below row 19.
int nestedTop(int top);
bool sameArticle(const rt::Value& a, const rt::Value& b);
// <0, 0, >0 as article numbers order: numbers by value, texts whole (a shorter number is no
// prefix of a longer one: "P" comes before "PA" and never equals it).
int articleOrder(const rt::Value& a, const rt::Value& b);
// The key that seeks exactly this article in a table whose field `field` holds article numbers:
// a text padded to the field's width.
rt::Value exactKey(const rt::Value& article, int field = 1);

}  // namespace vab::stock::bom::edit
