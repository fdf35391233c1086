// The body of an order or offer letter in the character layout: the item rows with their page
// changes, then the net total, the VAT breakdown and gross total of forint orders, and the total
// in words. A delivery note prints the items only.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::sales::order_print {

// RNYOM(order number, offer flag, @page counter, language 1..4). Called with the order's header
// current in the current work area and K_ROW, K_POS and lSzallito declared by the letter; the
// item table is the task's print pair. The current work area is given back.
void RNYOM(const rt::Value& number, const rt::Value& offer, rt::Value& page, const rt::Value& language);

// A total in words too long for one row, broken at its last blank at or before the 74th
// character: `first` stays on the row, `rest` goes one row down ("" and the whole text when no
// blank comes early enough).
void splitAmountWords(const std::string& words, std::string& first, std::string& rest);
// A total in words said at row `r`, column `c` between the emphasis codes: on one row while it
// is shorter than 75 characters, else broken by splitAmountWords over two.
void sayAmountWords(double r, double c, const std::string& words);

}  // namespace vab::sales::order_print
