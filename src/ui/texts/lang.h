// The language of the run and texts in several languages. The language code is 1 Hungarian,
// 2 German, 3 English, 4 Serbian; it is read afresh at each call from R_Nyelv, lHun and the
// program file's name, so nothing here keeps state.
#pragma once

#include <string>
#include <string_view>

#include "platform/rt/value.h"

namespace vab {

int R_NYELV_KOD();
// The variant of a text for the current language, with the fallback to R_Nyelv_D (else
// Hungarian) for a missing variant and the " / Hungarian" suffix of the two-language mode.
std::string R_NYELV(std::string_view hu, std::string_view de, std::string_view en, std::string_view sr = {});
// The same for a four-element array of texts (missing or non-text elements count as empty).
std::string R_NYELV(const rt::Value& texts);
// Index into three-variant texts, always 1 to 3: the code capped at 3; a code outside 1 to 4
// counts as 1.
int R_NYELVM();

// A text in the three interface languages, picked by R_NYELVM().
std::string txt(std::string_view hu, std::string_view de, std::string_view en);

}  // namespace vab
