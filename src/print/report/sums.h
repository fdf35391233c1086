// Subtotal and total rows of a printed list, or the sum records of a list written as a table.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::report {

// Prints (or stores) the subtotal rows of the groups that ended at a key change, or the grand
// total (lFinal); clears the accumulators printed; after a key change refreshes the key state.
void LSTSUMIR(int nWork, bool lKeyTexts, const rt::Value& lFinal, const rt::Value& aColAlign, bool lOutPrint,
              int nTableArea, const rt::Value& nSummaryKind, rt::Value& nPage, const rt::Value& lNoDetail);
// The cell text of a sum: with thousands separators when SMTagol is on or `force`, falling back
// to the plain form when the picture cannot hold the value.
std::string T_S_GEN(double value, int width, int decimals, bool force);
// A number picture of exactly `width` characters with thousands separators.
std::string T_P_GEN(int width, int decimals);
// The setting SMAlaHuz (rule above the subtotal row).
bool S_ALAHUZ();
// Element i of the flags true: clears it and returns the text; else as many blanks.
std::string KALAHUZ(const rt::Value& flags, int i, const std::string& text);

}  // namespace vab::report
