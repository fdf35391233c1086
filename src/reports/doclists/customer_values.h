// The computed rows and columns of the sales item lists in the installation with its own article
// numbers, hectolitre quantities and customer categories, and the customer address and tax
// number of their subtotal rows. Each works on the current record of the current table (an
// invoice, delivery-note or incoming-supply line, or its work-table copy, which keeps the line's
// field order) or on its argument, and changes no data: every look-up goes through KODKIF, which
// leaves the work area, order and record as they were.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::doclists {

// "I" when the article has its own customer article number (more than five characters without
// trailing blanks in article field 28), else "N".
std::string KICIKKIN(const rt::Value& article);
// That article number with its trailing blanks, or blanks as wide as the field.
std::string KICIKK(const rt::Value& article);
// The signal date of the current invoice line's header (the first eight characters of header
// field 9 as YYYYMMDD); an empty date when that text is no date.
rt::Value KIJELDAT();
// The same for the current delivery-note line.
rt::Value KIJELDATSZ();
// The category of the current line: "B" for an order line with an agent, "M" or "C" by the
// customer's category letter for an own-numbered article, one blank otherwise.
std::string KIRENDTIP();
// The quantity of the current line in hectolitres (0 at a negative unit price; the plain quantity
// when the article has no hectolitres per unit). ELMENNYBAME is the same function.
double ELMENNYAME();
// Field n of the partner whose code is field 1 of the current record; the address (6) with its
// parts joined by ", ", 50 characters wide.
rt::Value FVEVOCIM(int n);

}  // namespace vab::doclists
