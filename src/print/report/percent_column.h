// The percentage column of a browse (F6 of the screen list, or a column's header menu): each
// row's value of a column as a percentage of that column's total.
#pragma once

#include "platform/rt/value.h"

namespace vab {

// Inserts "Százalék" after the remembered (BRSZAZPOS) or current column of the current thread's
// table browse. Nothing when that column has or is a percentage column, or the next column is
// one.
void BRSZAZ();
// The calling task's remembered column: set to `x`, or to the position of `column` in its
// browse, when given; returns what is remembered.
rt::Value BRSZAZPOS(bool set = false, const rt::Value& x = {}, const rt::Value& column = {});
// v * 100 / total rounded to two decimals, as a number; 0 for a total of 0.
double BR_OSZLADAT(double total, const rt::Value& dataLink);
rt::Value BR_OSZLGEN(double total, const rt::Value& dataLink);
// A number unchanged, anything else read as one (VALSTRTRAN).
double NUM_GEN(const rt::Value& v);

}  // namespace vab
