// The cost-of-sales report's valuations: a sold item at the prescribed gross sale prices of the
// lots it was allocated to, and the incoming supplies of one article in the report's period.
#pragma once

#include "platform/rt/value.h"

namespace vab::stock::cos {

// ELMELADERT(cDocument, nItem): the sum over the item's usage links (both kinds) of the link
// quantity x the lot's sale price with the VAT of the lot's article, the price rounded to
// fillérs; a link whose lot is missing adds nothing. The current work area is given back.
double ELMELADERT(const rt::Value& document, const rt::Value& item);

// BSZFELGYUJT(article, dFrom, dTo, nSite, nWarehousePos): {quantity, value in forints} of the
// article's incoming items whose supply was delivered from dFrom to dTo (both inclusive), with a
// unit price above 0; nSite 0 or empty: every site, else the item's warehouse (the field at
// nWarehousePos of the items, the header's site when 0) must be it. A foreign-currency supply's
// line value is times its rate; each line value is rounded to fillérs.
rt::Value BSZFELGYUJT(const rt::Value& article, const rt::Value& from, const rt::Value& to, const rt::Value& site,
                      const rt::Value& warehousePos);

}  // namespace vab::stock::cos
