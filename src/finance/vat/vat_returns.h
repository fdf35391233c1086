// The VAT list of a period (one row per invoice with its base and VAT by every active rate) and
// the VAT report per partner tax number (the invoices whose VAT reaches the reporting
// threshold, grouped by partner, partners without a tax number written to "jelent.txt").
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::finance::vat {

// The reporting threshold of the year of `date`: 2000000 up to 2014, 1000000 from 2015.
double AFA_LIMIT(const rt::Value& date);

// AFAJELENT(nTip, data mode, period): nTip 1 sales invoices, else purchase invoices; a period
// that is not an array {from, to} is asked. Shown: NIL. Data mode: {rows, gross, VAT}.
rt::Value AFAJELENT(const rt::Value& nTip, const rt::Value& dataMode, const rt::Value& period);
// Opens the invoice of a report row in view mode; nothing for an empty number.
void AFAJELSZLA(const rt::Value& nTip, const rt::Value& number);

// AFALIST(lVevoi, lt): sales (true) or purchase invoices, by performance date (true) or by
// payment date.
void AFALIST(const rt::Value& lVevoi, const rt::Value& lt);
// The n-th code of this window's rate-code list ("" past its end).
std::string AFARET(int n);
// "1" for a forint invoice (no currency or "HUF"), else "2": the current sales header.
std::string BELFSZLA();
// The block giving C_OSSZ(field `field`, `base`, AFARET(i)) on the current header record.
rt::Value AFACBGEN(int field, bool base, int i);

namespace vat_list_detail {
// The picture of the rate columns for a period (dates or empty).
std::string ratePicture(const rt::Value& from, const rt::Value& to);
// The codes of the active rates of `fado` for a period start, sorted; kept as this window's
// rate-code list.
std::vector<std::string> readRateCodes(const rt::Value& from);
}  // namespace vat_list_detail

}  // namespace vab::finance::vat
