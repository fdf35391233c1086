// The item table of the supplier order letter in the fixed-pitch layout: its heading in the
// letter's language, the item rows with their prices and quantities, the rule under them and, in
// the installation that prints values, the net total, the VAT analysis and the gross total.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::purchase::supplier_orders {

// One VAT rate of the letter's totals: its slot (the order it was first met in) and the net base
// of its items.
struct LetterVatRate {
  double rate = 0;
  int slot = 0;
  double base = 0;
};

// Adds an item's value to the entry of exactly its rate, a new entry at the end when none has it.
void addToLetterRate(std::vector<LetterVatRate>& rates, double rate, double value);
// The VAT of a base at a rate, rounded to whole units.
double letterRateVat(double base, double rate);

// SRENDBELF(): the current header record's currency (SDEVIZA, when the table has that field) is
// empty or "HUF": the order is domestic.
bool SRENDBELF();

// STETFEJLH(lHun, currency, language index): the heading of the item table below the print row,
// between two double rules; language 4 prints the rules alone. The Hungarian flag is not read.
void STETFEJLH(const rt::Value& hungarian, const rt::Value& currency, const rt::Value& language);

// SRNYOMH0(number, lHun, lAj, left, currency, language letter): the item table of the order whose
// header is current, from SRENDTTA for a request (lAj) or SRENDTET, items of quantity 0 left out;
// "A rendeléstételek nem találhatók !" when it has none. A page that runs past row 60 goes on
// under a new heading (the PRIVATE nLap counts it). The caller's work area is selected again.
void SRNYOMH0(const rt::Value& number, const rt::Value& hungarian, const rt::Value& request, const rt::Value& left,
              const rt::Value& currency, const rt::Value& letter);

}  // namespace vab::purchase::supplier_orders
