// A list written as a table file: the structure derived from the list's columns (a table list)
// or from the listed array (an array list), created and opened for the list to fill.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::report {

// Creates the output table of a table list (one field per column of aFields, W1, W2, ...) and
// opens it exclusively in a new area; the area number, or NIL when the file is not there after
// creation. The selected area stays selected. Kind "D": the name as given (the user's file),
// any other kind: in the work folder.
rt::Value DBFGEN(const std::string& cName, const rt::Value& aFields, const rt::Value& aSum, const std::string& cKind);
// The same for an array list: the columns aColIndex of aData, typed and sized by their values
// (with the browse's pictures when the second argument is a browse), or the structure aAVStru.
rt::Value ADBFGEN(const std::string& cName, const rt::Value& browseOrHeads, const rt::Value& aData,
                  const rt::Value& aColIndex, const std::string& cKind);
// Decimals of array column n: those of the first number whose text shows a decimal point.
int RDECKERES(const rt::Value& aData, int n);

}  // namespace vab::report
