// Circular letters to partners from the letter templates "KORLEVEL.TXT" and "KORLEV<n>.TXT"
// beside it, one letter a partner with the partner's name and address in the memory variables
// the templates read; and the form print of "GKMGREND.TXT".
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::correspondence {

// The templates of a folder that are offered, in their order: "KORLEVEL.TXT" (and any name that
// goes on with "EL") first, then those whose name goes on with a number above 0, by the number;
// equal numbers by name.
std::vector<std::string> circularTemplates(const std::vector<std::string>& names);

// The subject line of a template: the first line holding "Tárgy", else the first non-empty one.
std::string TARGYKERES(const std::string& file);

// The partner's name as the letters take it: up to the last break within 40 characters, and the
// rest.
void letterName(const std::string& name, std::string& first, std::string& rest);

// KORLEVEL(nPartnerArea, nSelectionArea, lOnlyCurrent).
void KORLEVEL(const rt::Value& partnerArea, const rt::Value& selectionArea, const rt::Value& onlyCurrent);
// GKADATIR(): the form "GKMGREND.TXT" for aGkSzamla.
void GKADATIR();

}  // namespace vab::correspondence
