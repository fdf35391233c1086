// The list of the delivery notes not yet invoiced: notes are marked with "+" (or all of one
// partner's with F7) and the marked ones become one invoice with F5.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::sales {

// SZALLLST1(x): the menu function; the argument is not used.
void SZALLLST1(const rt::Value& unused = {});
// VALASZT(@aSzallito, cMark): marks ("+") or unmarks ("-") the current delivery note.
void VALASZT(rt::Value& marked, const std::string& mark);
// SZMINDJELOL(@aSzallito, cMark, nWork): marks or unmarks every note of the work table; the
// notes it skips are named.
void SZMINDJELOL(rt::Value& marked, const std::string& mark, const rt::Value& work);
// KIVAL(aSzallito): the current delivery note is marked.
bool KIVAL(const rt::Value& marked);
// SAVSET_(xPair): without a pair removes the "+" and "-" key blocks and returns them; with the
// pair puts them back.
rt::Value SAVSET_(const rt::Value& pair = {});

namespace delivery_list_detail {
void reset();  // forgets the reference values of the marking (tests)
}

}  // namespace vab::sales
