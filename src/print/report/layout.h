// The column layout of a printed list: headings, widths, alignment, sum columns and their
// accumulators, the heading line of a text file, and the paper check.
#pragma once

#include "platform/rt/value.h"

namespace vab::report {

// Lays out the columns of the running list (its layout's aFields) and returns the alignment
// values; an empty array when the paper check refuses the list, {1} after the heading line of a
// delimited text file. aColHeads, oBrowse and lFooting receive what the data model says.
rt::Value FEJLECGEN(const rt::Value& aDataBase, const rt::Value& aSum, bool lKeyTexts, const rt::Value& lOutPrint,
                    const rt::Value& aPicture, rt::Value* aColHeads = nullptr, const rt::Value& nHandle = {},
                    rt::Value* oBrowse = nullptr, rt::Value* lFooting = nullptr);

// The length of the running list's first heading row, and its heading rows.
int LCIMLEN();
std::string LCIMGET(const rt::Value& second);

}  // namespace vab::report
