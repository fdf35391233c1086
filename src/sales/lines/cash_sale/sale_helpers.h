// The small rules behind the quick cash sale's line browse: the price offer after an article
// code, the price correction on F6, the stock check of a quantity, the recomputation of the
// line form's computed fields, the values of the line under entry, the quantity footer, and a
// few public helpers of the same kind (price sign, work-table totals, an article's VAT %).
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::sales::cash_sale {

// Offers the article's sale prices (or the special price given) for the empty unit-price entry;
// the chosen one goes into entry 5. Always true.
bool ARBEIR(const rt::Value& nDispoAr = {});
// F6: the price choice for the current work line, then the footers again.
void ARJAVIT(const rt::Value& oBrowse);
// The stock check of the quantity entry at warehouse nRaktar (nAnyag is not read).
bool VANARUSZ(const rt::Value& nRaktar, const rt::Value& nAnyag = {});
// Recomputes the computed entries nFrom..nTo of the line form. Always true.
bool SZTETSZAM(const rt::Value& nFrom = {}, const rt::Value& nTo = {});
// The line under entry: "N" net, "A" VAT, "B" gross; NIL for any other letter. Local to the
// cash sale: the line editor's TESZAM is another function.
rt::Value TESZAM(const rt::Value& cMit);
// Total nMit (1 quantity, 2 value) of the current work table as text in the width and decimals
// of the structure entry aStru {name, type, width, decimals}.
std::string SZSUMSTR(const rt::Value& nMit, const rt::Value& aStru);
bool SZARELL(const rt::Value& nAr);
// {quantity total, value total} of the current work table.
rt::Value SZMEOSSZ();
// The VAT percentage of the article's VAT code; 0 for an unknown article.
double SZAFA(const rt::Value& cCikk);

}  // namespace vab::sales::cash_sale
