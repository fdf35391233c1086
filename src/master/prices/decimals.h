// The decimals of document amounts: unit prices and line values, domestic and foreign, loaded
// once at start-up from "SZEKEREK.TXT" and "SZTKEREK.TXT"; the decimals of forint totals from
// "KEREKIT.TXT" on first use; the default currency decimals.
#pragma once

#include "platform/rt/value.h"

namespace vab::prices {

// The four settings. Before SETKEREKIT has run they hold the defaults, so an early caller
// still rounds sensibly.
struct Decimals {
  int szeBelf = 1;  // nSzeKerekBelf: domestic unit prices
  int szeDev = 2;   // nSzeKerekDev: foreign unit prices
  int sztBelf = 1;  // nSztKerekBelf: domestic line values
  int sztDev = 2;   // nSztKerekDev: foreign line values
};

Decimals decimals();
inline int unitDecimals(bool domestic) { return domestic ? decimals().szeBelf : decimals().szeDev; }
inline int lineDecimals(bool domestic) { return domestic ? decimals().sztBelf : decimals().sztDev; }

// Loads the four settings from the marker files on the data path (defaults where a file or a
// line gives no number) and publishes them as the PUBLICs of the same names.
void SETKEREKIT();
// Kind 1 the line-value decimals, any other kind the unit-price decimals; an empty currency
// (empty text, 0, NIL) the domestic ones.
int SZLAKEREK(const rt::Value& kind, const rt::Value& currency);
// The decimals of forint totals: "KEREKIT.TXT"'s number (an empty file 0), 1 without the file;
// read on the first call and kept for the run.
int N_KEREK();
// DEVKEREK() of the finance tables: the default currency decimals; 2 while it is not there.
int defaultCurrencyDecimals();

namespace detail {
// Forgets the decimals of totals, as a new start would (tests).
void forgetTotalsDecimals();
}  // namespace detail

}  // namespace vab::prices
