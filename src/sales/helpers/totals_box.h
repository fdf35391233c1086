// The invoice totals box: the amount payable, rounded for cash, the amount handed over and the
// change to give back.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::sales {

// Shows the box for the payable amount and reads the paid amount until Esc or acceptance; with
// xShowOnly not empty it only shows. The box's window stays open for the caller to close.
void SZLAOSSZIR(const rt::Value& nPayable, const rt::Value& xShowOnly = {});
// The paid amount's check: aPaid[2] := aPaid[1] - nRounded, shown in the change field.
bool VJSZAM(const rt::Value& nRounded, const rt::Value& aPaid);
// The amount as large digits drawn in text, one line per row (five rows).
std::vector<std::string> largeDigits(const std::string& text);

namespace totals_box_detail {
// Forgets the remembered large-digit setting (tests).
void reset();
}  // namespace totals_box_detail

}  // namespace vab::sales
