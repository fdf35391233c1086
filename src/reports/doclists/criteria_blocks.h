// The building blocks the document lists share: the checks of their criteria lines (code-table
// look-ups run as an entry's validation), the option arrays of a criteria line, the view action
// of a browsed document and the colour rule of order lines. One copy, used by every document
// list and every list that restates their criteria.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::doclists {

// Option array of one criteria line: {range flag, check, picture, help key, default from,
// default to, exact marker}, trimmed after its last given element; NIL when nothing is given
// (one value, no check, the generator's default picture). A new array each call: the criteria
// window completes a line's options in place (a date line gets its date check), so no two lines
// may share one.
rt::Value lineSpec(bool range, const rt::Value& check = {}, const rt::Value& picture = {}, const rt::Value& helpKey = {},
                   const rt::Value& exact = {});

// The checks, each a block answering a logical; every one lets the empty value pass. A table
// whose descriptor is not there checks nothing.
rt::Value siteCheck();                       // KODELLEDIT over tphely
rt::Value partnerCheck(bool showText);       // KODELLEDIT over partner with the partner picker
rt::Value bankCheck();                       // any value while lJovedeki is true, else bank
rt::Value paymentModeCheck();                // KODELL over fizmod with its picker
rt::Value deliveryModeCheck();               // KODELLEDIT over SZALLMOD
rt::Value currencyCheck();                   // KODELLEDIT over deviza, picker columns 1-4
rt::Value articleCodeCheck();                // AGKOD_E
rt::Value articleGroupCheck(bool showText);  // ACSOPELL
rt::Value countryCheck();                    // KODELLEDIT over orszag, the picker adds and changes
rt::Value countyCheck();                     // KODELLEDIT over megye, the picker adds and changes
rt::Value articleCheck();                    // KODELLEDIT over agtor in AGLSTSOR's order, columns 1-4
rt::Value unitCheck();                       // KODELLEDIT over meegys, MEFLDSPEC's columns, nMEMezo
rt::Value letterCheck(const std::string& letters = " SMJ");  // GLELL(letters): one of the letters

// The exact marker of the article-group line: CSOPEXACT's answer, NIL when it is off or missing.
rt::Value groupExactMarker();

// Enter on a browsed line: `form`(field `field` of the current record, 4[, extra]), the header
// form of that document for viewing; says so when the form is not in this edition.
rt::Value viewAction(const char* form, int field, const rt::Value& extra = {});
// The same, `what` naming the view in the message when the form is not in this edition.
rt::Value viewAction(const char* form, int field, const rt::Value& extra, const std::string& what);
// The same with a fourth argument after the third (NIL leaves it empty): a delivery note is
// viewed as SZAMLAKARB(number, 4, , .T.).
rt::Value viewAction(const char* form, int field, const rt::Value& third, const rt::Value& fourth, const std::string& what);

// The colour rule of order lines: {1,2} when ordered (field `ordered`) less delivered (field
// `delivered`) of the line in work area `area` is 0, else {3,4}.
rt::Value deliveredColour(int area, int ordered, int delivered);

}  // namespace vab::doclists
