// What the closings and the register share inside the cash-closing code.
#pragma once

#include <string>

#include "platform/rt/value.h"
#include "ui/dialog_words.h"

namespace vab::table {
class WorkArea;
}

namespace vab::finance::closing::detail {

// Several desks (lTobbPenzt).
bool severalDesks();
// The desk code the searches use: the code with several desks, 0 (every voucher, the register's
// last record) with a single desk.
rt::Value effectiveDesk(const rt::Value& desk);
// The current voucher header belongs to the desk (always with a single desk or desk 0).
bool deskMatches(table::WorkArea& w, const rt::Value& desk);
// The voucher number as a key of the header table's order 1 (its field's type and width).
rt::Value keyFor(table::WorkArea& w, const rt::Value& number);
// Voucher numbers compared in key order: numbers as numbers, text as right-padded text.
int compareNumbers(const rt::Value& a, const rt::Value& b);
bool emptyNumber(const rt::Value& v);
std::string numberText(const rt::Value& v);

using vab::say;
using vab::yes;
using vab::askYes;

}  // namespace vab::finance::closing::detail
