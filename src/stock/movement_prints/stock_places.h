// The warehouses that hold an article (RAKLISTM): its stock records as a small browse, F4 on a
// row opening the article's turnover in that warehouse.
#pragma once

#include "platform/rt/value.h"

namespace vab::stock {

void RAKLISTM(const rt::Value& xCikk);

}  // namespace vab::stock
