// The short price form of the article price lists, and the article code cut at its "/" that the
// article lists show.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::articles {

// AG_KARB1(nList): the prices of the current article; nList 3 the sale prices, 4 the settlement
// price (other kinds: everything read-only). Only a level-9 user enters prices; the record is
// written only when the form is accepted. True when the prices were written.
bool AG_KARB1(const rt::Value& list);
// GBCIKKSZ(cCode): the code cut before its first "/", padded to the code's length.
std::string GBCIKKSZ(const std::string& code);

}  // namespace vab::articles
