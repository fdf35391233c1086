// The article turnover card: every stock movement of one article in a period, at one site or at
// all sites, gathered into the work table AFWORK (one file per data directory, held exclusively
// for the length of a run), with running balances per site, shown in a browse from which Enter
// opens the source document and F4 the article's turnover-list menu. Beside it the small
// routines the card and the list blocks call by name.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"
#include "util/byname.h"

namespace vab::articles {

// ARUFORG(nSite, xArticle, dFrom, dTo): runs the card in the calling thread; all optional.
void ARUFORG(const rt::Value& site = {}, const rt::Value& article = {}, const rt::Value& from = {},
             const rt::Value& to = {});

// Signed quantity and value of the current AFWORK row (fields 5 and 8 times field 9).
double METRANS();
double ERTTRANS();
// Whether the stock record of the article at the warehouse holds any quantity or value.
bool AVANFORG(const rt::Value& warehouse, const rt::Value& article);
// One pending key taken without waiting; Esc asks whether to stop (0 printing, else processing).
bool PROCCANCEL(int mode);
// Puts work areas 1.. back on their saved {order, record} and selects `area`; nothing when the
// snapshot is empty.
void AFILEREST(int area, const rt::Value& snapshot);
// The year column of a date in the multi-year work table: year - first year + 4.
int KIMINDEX(const rt::Value& date, int firstYear);
// Partner (or, negative, site) name of the current AFWORK row at `width` characters.
std::string PARTKIF(int width);
// Opens the source document of a turnover row read-only.
void BIZMEGT(const rt::Value& number, const rt::Value& kind, const rt::Value& site, const rt::Value& article);
using util::callOrSay;
// The multi-year turnover report of the processing menu.
void EVESFRGKIM();
// The lot-number installation: the user firm name begins with "ZAVOBU MED".
bool ZAVOBUMED();


namespace turnover_detail {
// Forgets the defaults of the next entry window and the movement-kind texts.
void resetForTests();
// The movement-kind texts and signs as the card built them (empty before the first run).
std::vector<std::string> movementNames();
}  // namespace turnover_detail

}  // namespace vab::articles
