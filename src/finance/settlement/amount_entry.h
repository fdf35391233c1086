// The amount typed into the cell of a selection list, and its small companions.
#pragma once

#include "platform/rt/value.h"

namespace vab::finance::settle {

// ALEN(x): the number of non-empty elements of an array; 0 for anything else.
int ALEN(const rt::Value& x);
// KIVELEM(aSelected, key): the key is one of the entries.
bool KIVELEM(const rt::Value& aSelected, const rt::Value& key);
// COLERTEK(oColumn): the value the column shows; a text such as "1,234.50" as the number 1234.5.
rt::Value COLERTEK(const rt::Value& column);
// Removes position nPos (1-based) of the array, leaving an empty slot at its end.
void ADELSLOT(const rt::Value& array, int nPos);

// FTELL(x, @aSelected, @aFizFt, @aRecno, nPos, @cVevo, bOssz, @aKellFt) and BFTELL (without
// aKellFt): the check of a confirmed cell entry. Only a marked invoice takes an amount; one above
// the remainder is refused (sales side: asked under FIZLEHETTOBB), and so is one of the
// remainder's other sign; 0 takes the invoice out of the selection.
bool FTELL(const rt::Value& x, const rt::Value& aSelected, const rt::Value& aFizFt, const rt::Value& aRecno,
           const rt::Value& nPos, const rt::Value& cVevo, const rt::Value& bOssz, const rt::Value& aKellFt);
bool BFTELL(const rt::Value& x, const rt::Value& aSelected, const rt::Value& aFizFt, const rt::Value& aRecno,
            const rt::Value& nPos, const rt::Value& cVevo, const rt::Value& bOssz);

bool FIZLEHETTOBB();  // KOLIDERA, or "SZFIZLTB.TXT": kept for the run
void resetAmountEntry();  // forgets FIZLEHETTOBB, as a new run would

}  // namespace vab::finance::settle
