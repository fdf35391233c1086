// Hungarian public holidays, Easter, the calendar colours of a date, first and last day of a
// year. Fixed in the code; no state, no table.
#pragma once

#include "platform/rt/value.h"

namespace vab {

// The fixed holidays, Easter Monday, Whit Monday, and Good Friday from 2017 (when it became a
// public holiday).
bool SPECUNNEP(rt::Date d);
// Exceptional days of the UNNEP table (KIVNAP, MUNKANAP): SPECMUNKANAP a weekday listed as a rest
// day, SPECSZOMBAT a Saturday or Sunday listed as a working day. False without the table.
bool SPECMUNKANAP(rt::Date d);
bool SPECSZOMBAT(rt::Date d);
// Easter Monday of the year (Gregorian computus).
rt::Date HUSVETHETFO(int year);
// {3, 4} ordinary, {12, 15} Saturday, {11, 15} Sunday or holiday; a given default pair is
// returned itself for an ordinary day.
rt::Value NAPSZIN(rt::Date d, const rt::Value& defaultPair = {});
rt::Date BOY(rt::Date d);
rt::Date EOY(rt::Date d);

}  // namespace vab
