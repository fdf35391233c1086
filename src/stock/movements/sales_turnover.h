// The outgoing side of an article's or a site's turnover: invoice lines, and the lines of
// delivery notes not yet invoiced, one row per document line with its quantity, value at
// booking price and value at sales price; the list of one article with unit prices and totals.
#pragma once

#include "platform/rt/value.h"

namespace vab::stock {

// nRsz the site (0: all), nSzam the article (empty: all), aDatTolIg {first, last date}, used
// only in the list of one article.
void SZLFEJTET_LST(const rt::Value& nRsz, const rt::Value& nSzam, const rt::Value& aDatTolIg = {});
void SZALFT_LST(const rt::Value& nRsz, const rt::Value& nSzam, const rt::Value& aDatTolIg = {});

// On the current invoice or delivery-note line; a deduction line (negative unit price) counts 0.
double TETMENNY();
double SZLAERTE();
double SZLAERTEAR();

}  // namespace vab::stock
