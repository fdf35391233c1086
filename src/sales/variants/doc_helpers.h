// Small helpers of the document modules: picker column lists that show the name in the program's
// language, the foreign-currency test, a directory's write test, an order line's value, the
// converted quantity of a line and the warehouse of stock figures.
#pragma once

#include <string>
#include <string_view>

#include "platform/rt/value.h"

namespace vab::sales {

// Column lists of the payment-mode and unit pickers: element i holds field i, except that the
// name (field 2) and the German or English name field change places when the program runs in
// that language. Built once, on the first call, and kept for the run.
rt::Value FIZMFLDSPEC();
rt::Value MEFLDSPEC();

// A foreign currency: not empty and not beginning with "HUF".
bool DEVIZAS(std::string_view currency);

// The directory when a probe file can be created in it (directory + probe, "PROBA.TXT" when the
// probe is empty), else an empty text; an empty directory gives an empty text and no file.
// Only a probe this call created is erased.
std::string DRIVEDIRELL(std::string_view directory, std::string_view probe = {});

// Field 9 of customer-order line (order, item), 0 when there is none.
rt::Value RTETPOS(const rt::Value& order, const rt::Value& item);

// The quantity divided by the article's conversion factor (field 25, else 33, else 29); 0 when
// the article has none of them.
double HEKTOMENNY(const rt::Value& article, double quantity);

// The warehouse of stock figures: the site number when it is 1 or more or the firm is "DEMA…",
// else the numeric value of `cTphKod` (NIL when that is empty).
rt::Value RAKTKODGET();

namespace variants_detail {
void forgetColumnLists();
}

}  // namespace vab::sales
