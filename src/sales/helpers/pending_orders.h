// The stock of an article beside its pending orders: what customers ordered lately and what the
// firm itself ordered from suppliers, and the stock window shown while order items are entered.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales {

// The quantity of the article in customer orders (supplier orders) of the last days: the items
// are read backwards in the article order from the article's last item; an order dated today
// minus 5 days or later counts, one dated before today minus 20 days ends the walk. Items whose
// order header is missing count nothing. The caller's work area is restored.
double FUGGOREND(const rt::Value& article);
double FUGGOSREND(const rt::Value& article);
// The article's stock in the warehouse in a small list (with the pending quantities and the free
// stock in installations that keep them), or the "no stock" message.
void KMUTATTPH(const rt::Value& warehouse, const rt::Value& article);

}  // namespace vab::sales
