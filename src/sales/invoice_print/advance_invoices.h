// Advance invoices on a final invoice. The final invoice names the advance invoices paid before
// it in its reference ("E:" or "R:", then the numbers, one separator character between two):
// their sum, the split of one advance over the final invoice's VAT rates with its deduction, and
// the two number helpers that turn a number as written into one the header index finds.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::sales {

// SZSZAMKIEG(number): a short invoice number completed with its century ("19" before a number
// beginning with "99", else "20"), while the current record's number carries none; beside a
// number that carries one, the number padded to 10 characters.
std::string SZSZAMKIEG(const std::string& number);

// ELOSZLASZAM(number, @length): the number as written cut at a comma or a blank and completed
// (SZSZAMKIEG); `length` receives how much of the text it took. "" for a number too short to be
// an invoice number.
std::string ELOSZLASZAM(const std::string& written, int& length);

// ELOSZOSSZ(reference, currency, noRecompute): the sum of the advance invoices the reference
// names, from the current table (the invoice headers, standing on the final invoice). Stored
// totals, or recomputed ones where a VAT-rate change lies between the two performance dates;
// with `currency` the amounts in the advances' currency. The table's order and record stay.
double ELOSZOSSZ(const std::string& reference, bool currency, bool noRecompute);

// ELOSZBONT: splits advance invoice `number` over the VAT rates and deducts it (times `sign`)
// from the final invoice's per-rate `vats` and `nets`; `rates` rows are {percent, row, code}.
// The advance's amounts accumulate in `elVats`, `elNets` and `elRates` ({percent, row}); the
// rates 25 and 27 meet as one row (a rate change). An advance larger than a rate of the invoice
// is used up to that rate's value when the clerk says so. `rateChangeOnly`: at a rate change
// only the VAT difference is deducted. The header table's record stays.
void ELOSZBONT(const rt::Value& number, rt::Value& vats, rt::Value& nets, const rt::Value& rates, rt::Value& elVats,
               rt::Value& elNets, rt::Value& elRates, const rt::Value& sign, bool rateChangeOnly);

}  // namespace vab::sales
