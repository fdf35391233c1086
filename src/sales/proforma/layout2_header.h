// The page header of the layout-2 pro-forma invoice of a customer order: the page change and page
// number, the title, the supplier block (the own site), the customer block (the payer and, when
// another, the ordering customer), the order data row and the item column titles. Everything is
// placed from the run's K_ROW / K_POS; the run goes on printing below the last row.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::proforma {

// ESZ2FEJNYOM(@nLap, xIgnored): the header of the order the current work area (rendfej) stands on;
// `page` comes back one higher, and from the second page on the page before is finished first.
void ESZ2FEJNYOM(rt::Value& page, const rt::Value& ignored = {});

// The title: "Jóváírás" for a customer reference that begins with it, else "E L Ő S Z Á M L A"
// for a pro-forma or "Szállítólevél" for the order printed as a delivery note.
std::string proformaTitle(const std::string& reference, bool invoice);

// The two item column title rows for the currency text (" Ft" for the home currency).
struct ItemTitles {
  std::string first, second;
};
ItemTitles itemTitles(const std::string& currency, bool invoice);

// The order data titles (80 characters).
std::string orderDataTitles(bool invoice);

}  // namespace vab::proforma
