// The numbers of stored documents: when two are the same, the year a number belongs to and the
// numbering by year and site.
#pragma once

#include <string>
#include <string_view>

#include "platform/rt/value.h"

namespace vab::table {
class WorkArea;
}

namespace vab::docstore {

// Two document numbers are the same number: numbers by value, texts without trailing blanks.
bool sameDocumentNumber(const rt::Value& a, const rt::Value& b);

// The year document number cNumber belongs to, nYear when it begins with that year. A number of
// eight places or fewer (or one beginning with "9") carries a two-digit year, read in the
// century nearest nYear.
int EVELL(int nYear, std::string_view cNumber);

// The site numbering of SZLASZGENP for the header table open in `wa`: the number it shows, or
// (take) the counter table's number taken; count -1 gives a taken number back to the counter
// table (nothing without one). NIL when the counter of the year and site has run past its five
// digits: the number composed then would be another site's.
struct SiteNumbering {
  int field = 1;      // the number field
  int dateField = 0;  // the document-date field
  int order = 1;      // the index order by number
  rt::Value date;     // its year numbers the document
  std::string site;   // cTphKod
};
rt::Value siteNumber(table::WorkArea& wa, const SiteNumbering& how, bool take = false, int count = 1);

}  // namespace vab::docstore
