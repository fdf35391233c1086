// The body of a cost estimate: the items priced with their multipliers, optionally sorted and
// subtotalled by cost centre and followed by the bill-of-materials components of each article;
// then the net total, the VAT by rate, the gross total and the gross total in words.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::sales::order_print {

// One bill-of-materials row of an article, for a given item quantity and multiplier.
struct ComponentLine {
  std::string article;  // the component's article number
  double quantity = 0;  // component quantity x item quantity
  double price = 0;     // the component's sale price I x item multiplier
  double value = 0;     // price x quantity
};

// KTGVNYOM(number, offer flag, @page counter, options): the item table of the task's print pair
// at the current print position. `options` holds the three answers "I"/"N": sorted by cost
// centre, components listed, subtotal per cost centre. The header table is current on entry,
// positioned on the header, and selected again on return. K_ROW, K_POS and lSzallito are the
// caller's PRIVATEs.
void KTGVNYOM(const rt::Value& number, const rt::Value& offer, rt::Value& page, const rt::Value& options);

// KTETFEJLEC(@page counter, currency label): raises the counter; from the second page on starts a
// new page with its number; prints the table heading. An empty label is " Ft".
void KTETFEJLEC(rt::Value& page, const rt::Value& currency);

// BEEPGYUJTV(article, quantity, multiplier): the article's bill-of-materials rows, none when the
// installation keeps no bill of materials or the article has no rows. The caller's work area and
// its position come back.
std::vector<ComponentLine> BEEPGYUJTV(const rt::Value& article, double quantity, double multiplier);

}  // namespace vab::sales::order_print
