// Count codes and the names of a count's files.
//
// A stock count is a set of small files sharing one code: the count lines (LEL/LE), the frozen
// copy of the stock taken when the count was opened (RAK/RA), the index files of both, the
// warehouse file LRK<code>.TXT (plain counts) and, once posted, the processed marker.
//   plain count   code "40315"  (last digit of the year, month, day)
//   header count  code "075276" (day of the year, minute of the day in three hex digits)
//   branch count  code "340315" (the branch's site digit + the plain code)
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/rt/value.h"

namespace vab::stock::count {

// The minute of the day of a time text ("10:30:45", "103045") as three upper-case hex digits
// ("276"); seconds are ignored. The second argument is accepted and ignored.
std::string TIMETOHEX(const rt::Value& time, const rt::Value& unused = {});
// The inverse: "276" -> "1030" (hhmm). A character outside 0-9A-F counts as -1.
std::string HEXTOTIME(const rt::Value& hex, const rt::Value& unused = {});
// The ordinal day of the date within its year (1 for 1 January); 0 for the empty date.
int DAYOFYEAR_(const rt::Date& date);

// The plain code of a date: "40315" for 2024-03-15.
std::string plainCode(const rt::Date& date);
// The header code of a date and a time text: "075276" for 2024-03-15 10:30:45.
std::string headerCode(const rt::Date& date, const rt::Value& time);

// The names of one count's files, upper case, without directory or extension unless stated.
struct CountNames {
  std::string code;                 // "40315", "075276", "340315"
  std::string lines;                // LEL40315 / LE075276
  std::array<std::string, 3> linesIndexes;  // LL140315.. / L1075276..
  std::string stock;                // RAK40315 / RA075276
  std::array<std::string, 3> stockIndexes;  // RK140315.. / R1075276..
  std::string warehouseFile;        // LRK40315.TXT (plain only, else "")
  std::string marker;               // LEL40315.TXT: written when the count is posted
};
// plain: the LEL/RAK scheme; otherwise the LE/RA scheme of header and branch counts.
CountNames countNames(std::string_view code, bool plain);
// The names of the base tables (LELTAR, LELTARS.., RAKTAR, RAKTAR_S..).
CountNames baseNames();

// "LRK" + the name from its fourth character on + ".TXT" (LEL40315 -> LRK40315.TXT).
std::string LELRAKFILE(std::string_view linesName);
// The count's warehouse: with a non-empty branch flag the third character of the name; else the
// number in the warehouse file found on the data path list (0 when it is not a number); else 1.
int LELTRAKGET(const rt::Value& linesName, const rt::Value& branch = {});
// Asks for the count's warehouse and writes its warehouse file (in the data directory). With an
// empty flag the user first selects a count (and the selection is ended afterwards). Returns the
// chosen site number, NIL when none was asked or chosen.
rt::Value LELTRAKSET(const rt::Value& lNew = {});

// The directory prefix of a sibling installation's working directory: "..\" when the data
// directory's path contains the folder named by the setting, "" otherwise.
std::string countDirPrefix();

}  // namespace vab::stock::count
