// Code-explanation labels of generated forms: a label beside a code field, placed by row and
// column and recorded in the form window's list, re-captioned when the description changes; and
// descriptions taken from the dictionary table.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::form {

// WKODKIFGEN(xRow, nCol, cLayout, cText, nColOffset, nWidth, oParent, nRowOffset, nColFactor).
rt::Value WKODKIFGEN(rt::Args args);
void GKIFGEN(const rt::Value& fieldNo, const rt::Value& layout, const rt::Value& text, const rt::Value& colOffset);
void DKODKIFIR(const rt::Value& row, const rt::Value& col, const std::string& text, const rt::Value& offset);
rt::Value KODKIFSZ(const std::string& group, const rt::Value& code);

}  // namespace vab::form
