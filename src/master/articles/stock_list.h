// The article stock list of the menu: stock at this site beside the net and gross sale prices.
#pragma once

namespace vab::articles {

void AGKESZLLST();

}  // namespace vab::articles
