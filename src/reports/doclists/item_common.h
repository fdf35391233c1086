// What the item criteria, the item reports and the item lists share: code blocks from C++ code,
// the criteria spec entries, the code-table checks of the criteria windows, the window call of the
// list generator and the language of a title.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/rt/value.h"
#include "util/array_values.h"

namespace vab::doclists::item_detail {

using util::arr;
rt::Value block(std::function<rt::Value()> fn, std::string src);
rt::Value check(std::function<bool()> fn, std::string src);
// Element n (1-based) of an array value, NIL when there is none.
using util::item;
using util::sizeOf;
// A copy of the array (NIL gives an empty one): lists change their copy, never the shared set.
rt::Value copyOf(const rt::Value& a);

// One of three texts by R_Nyelv: 2 German, 3 English, anything else Hungarian.
std::string byLanguage(const char* hu, const char* de, const char* en);

// Criteria spec entries: range (R), range with a check, with a help key, a single value.
rt::Value range(rt::Value valid = {}, rt::Value picture = {}, rt::Value help = {});
rt::Value single(rt::Value valid = {}, rt::Value picture = {});
// A range with a help key alone ({true, NIL, NIL, key}).
rt::Value rangeKey(const char* key);

// The checks of the criteria entries (the document lists' checks); each accepts an empty value.
rt::Value articleCodeCheck();   // AGKOD_E
rt::Value siteCheck();          // KODELLEDIT over tphely
rt::Value partnerCheck();       // KODELLEDIT over partner, the name beside the entry
rt::Value countryCheck();       // KODELLEDIT over orszag
rt::Value countyCheck();        // KODELLEDIT over megye
rt::Value paymentModeCheck();   // KODELL over fizmod
rt::Value articleCheck();       // KODELLEDIT over agtor
rt::Value groupCheck();         // ACSOPELL
rt::Value unitCheck();          // KODELLEDIT over meegys
rt::Value currencyCheck();      // KODELLEDIT over deviza
rt::Value letterCheck();        // GLELL(" SMJ")

// A column of a column set of the data dictionary (PUBLIC `set`, element n); NIL when absent.
rt::Value columnOf(const char* set, size_t n);
// The same column under a heading of its own (a new spec; the shared one stays as it is).
rt::Value retitled(const rt::Value& column, const std::string& heading);

// Field position of `name` in the current work area, 0 when absent.
int fieldHere(const char* name);

// GENLEV over `desc` with the criteria; returns the criteria result {rows, fields, title, text}.
rt::Value criteriaWindow(const rt::Value& desc, const rt::Value& window, const std::string& title,
                         const rt::Value& fields, const rt::Value& specs, int textWidth);

}  // namespace vab::doclists::item_detail
