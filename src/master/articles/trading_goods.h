// The trading-goods article master AGTORK: the articles the article master marks as trading goods,
// rebuilt once a day at the first start of a workstation that keeps the date file.
#pragma once

#include <string>

namespace vab::articles {

// The workstation's date file of the last rebuild, in the user's configuration folder.
std::string cikklistPath();
// The date file exists: the daily rebuild is on at this workstation.
bool VANKERCIKK();
// Rebuilds AGTORK when the date file holds no date or one before today, then writes today's
// date; nothing (no date either) when AGTORK could not be had under its lock.
void NAPISZURES();
// The rebuild itself; false when AGTORK could not be had under its lock (nothing changed then).
bool HCIKKSZUR();

}  // namespace vab::articles
