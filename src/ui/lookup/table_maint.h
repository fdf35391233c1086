// The generic maintenance of small code tables in one browse (DBKARB), with its two fixed
// variants for the chart of accounts and the statistical codes, deletion and restoring without a
// question, the work-in-progress window, and the byte size of a table file.
#pragma once

#include "platform/rt/value.h"

namespace vab::lookup {

void DBKARB(const rt::Value& table, const rt::Value& wide = {}, const rt::Value& restore = {});
void FOKSZKARB();
rt::Value KSHKARB();
// Delete or restore the current record of the thread's browse, under its record lock only.
void RTOROL1(const rt::Value& table);
void RVISSZA1(const rt::Value& table);
void MUKJELZ(const rt::Value& text = {}, const rt::Value& rows = {});
double DBFSIZE();

// The title of a foreign-language field after the last letter of its name ("" when none).
std::string languageTitle(const std::string& fieldName);

}  // namespace vab::lookup
