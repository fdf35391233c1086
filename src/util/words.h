// Amounts in words for documents (Hungarian, German, English) and cutting a text in two at a
// word boundary for two printed lines of a fixed width.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab {

// The amount in words, then the currency ("Forint" when none is given, and the decimals then
// followed by "fillér"). A negative amount begins with the word for minus.
std::string BETUVEL(double amount, const rt::Value& currency = {});
std::string BETUVELD(double amount, const rt::Value& currency = {});
std::string BETUVELA(double amount, const rt::Value& currency = {});
// Cuts text so that it fits width, at the last blank, ",", "-", "." or "/" within it; the rest
// goes to rest (which may still be longer). Without any of them the cut is at the width.
void DARABOL(std::string& text, std::string& rest, int width);

}  // namespace vab
