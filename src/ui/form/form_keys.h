// Form hot keys, key tables and stepping keys: the function-key tables of the two key schemes,
// function keys turned into form buttons and hot-key pairs, the mouse wheel with a modifier as
// an arrow key, Enter on the last field accepting a form, and the "+"/"-" steps of dates and
// (on touch screens) numbers.
#pragma once

#include <vector>

#include "platform/rt/value.h"

namespace vab::form {

std::vector<int> AKEYGEN();
std::vector<int> AXBEKEYGEN();
int NUMTOKEY(int n);
int KEYTOXBEKEY(int classicCode);
rt::Value SETGETKEY(int n, const rt::Value& hotKeys);
rt::Value KEYPOSTBLOCK(const rt::Value& key, const rt::Value& owner);
rt::Value SHIFTALTCTRL(const rt::Value& mp2);
bool GETENTERKILEP(const rt::Value& getList);
bool GETDATSET(const rt::Value& get, int key, bool touch);
// Days of the month of the date (Gregorian calendar: 1900 and 2100 are not leap years).
int RHOVEG(rt::Date d);

// The date moved by whole years or months, as the stepping keys move it: the last day of a
// month goes to the last day of the target month; another day keeps its number where the
// target month has it, else the month's last day.
rt::Date stepYears(rt::Date d, int years);
rt::Date stepMonths(rt::Date d, int months);

namespace form_keys_detail {
// Forgets the cached marker-file test (tests).
void reset();
}  // namespace form_keys_detail

}  // namespace vab::form
