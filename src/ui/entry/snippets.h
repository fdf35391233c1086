// Stored text snippets: phrases kept in the text-pattern table under Alt-letter hot keys, put
// into the entry field or edit being typed in (Alt+letter, or F2 with a browse of them all).
#pragma once

#include "platform/rt/value.h"

namespace vab::entry {

// SZM2(oControl, @lChanged, nKey): inserts the text stored under the Alt+letter key (the browse's
// choice without a key) at the caret. Leaving the browse or the choice box changes nothing.
void SZM2(const rt::Value& control, rt::Value* changed, const rt::Value& key);

namespace snippets_detail {
// Forgets whether the text-pattern table was found (tests).
void reset();
}  // namespace snippets_detail

}  // namespace vab::entry
