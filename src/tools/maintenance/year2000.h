// The four-digit years of the document identifiers: the start-up check that decides between two-
// and four-digit years from the width of the incoming-supply identifier (and asks for the
// conversion while it is narrow), and the conversion job that widens the identifiers of every
// trade table to 10 and puts the century in front of each.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::tools {

// AZKIEG(value, type): an identifier of 7 or 8 characters gets "19" in front when it begins
// with "9", else "20" (type "N": through its digits, back as a number; a text comes back
// left-aligned); any other identifier is returned as it is.
rt::Value AZKIEG(const rt::Value& value, const std::string& type);

// Y2KELL(identifier text): 10 characters wide: four-digit years; else two-digit years and, when
// the date rule or the marker file "KONV2000.TXT" allows, the question whether to convert now.
void Y2KELL(const std::string& identifier);

// The conversion: every table taken first, each converted in one copy; the identifier of the
// incoming supplies, which marks the data as converted, goes last. True when every table that
// is there has been converted; otherwise the tables left are named and nothing says success.
bool convertYear2000(std::vector<std::string>* left = nullptr);

// KONV2000(lAsked): the conversion, ending the program when it is done; from the menu (lAsked
// not true) the clerk confirms it first.
void KONV2000(bool asked = false);

}  // namespace vab::tools
