// Captions of printed documents in the document's language, and names of coded items in it.
#pragma once

#include <string>
#include <string_view>

#include "platform/rt/value.h"

namespace vab::sales {

// Caption 1..22 in language 1 Hungarian, 2 German, 3 English, 4 Russian (the English texts);
// an unknown caption number gives an empty text.
std::string IDSTR(int caption, int language);
// The language index of a document language code: "N" 2, "A" 3, "O" 4, anything else 1.
int NYELVPOS(std::string_view code);
// Caption n from the Russian caption table by record number; empty without the table or record.
std::string OROSZSZOV(int caption);
// The name of `code` in a code table in the document language (an index 1..4 or its letter): the
// name field's language variant when it is filled, else the name (the code itself for units).
std::string IDKODNEV(const rt::Value& table, const rt::Value& language, const rt::Value& code);

}  // namespace vab::sales
