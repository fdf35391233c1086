// Key functions that index keys and document code share: the warehouse number as key text;
// values of the current sales document and of articles.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::db {

// A block of one argument giving Str(site number, nLen).
rt::Value RAKSTRBLOCK(int nLen);
// The first call with a block installs it for the run (returns NIL); from then on the site
// number as key text. Without a block installed, and for a later block (the first one stays), NIL.
rt::Value RAKSTR(const rt::Value& x);

// ---- stock key -------------------------------------------------------------------------------

// A stock-key builder: {|nRaktar, cAnyag|} giving Str(warehouse, nRakLen) and the article code as
// passed; with an article width (numeric article codes) Str(article, nAgszLen) instead.
rt::Value RAKKBLOCK(int nRakLen, int nAgszLen = 0);
// A builder of a two-wide warehouse number and a numeric article of width nLen.
rt::Value RAKBLOCK(int nLen);
// The first call with a builder installs it for the run (returns NIL); from then on the stock
// key of warehouse and article. Without a builder installed, NIL; an installed one stays.
rt::Value RAKKULCS(const rt::Value& nRaktar, const rt::Value& xAnyag = {});
// The storage warehouse's key of partner and article: Str(partner, 4) followed by a character
// article code; a numeric article gives partner * 10^(article width) + article. The builder is
// chosen by the first call's article and kept for the run.
rt::Value RAKKULCSP(const rt::Value& nPart, const rt::Value& xAnyag);

// ---- batch keys ----------------------------------------------------------------------------

// {|x, y|} giving x right-aligned in w and y in 3: the batch source key of document x, item y.
rt::Value BSZTBLOCK(int w);
// The same for a text source number, taken as it is.
rt::Value BSZTBLOCK1();
// {|x, y|} giving warehouse x right-aligned in r, the article y (right-aligned in a when a > 0,
// else as passed), then the availability mark ("1" when received exceeds used, else a blank) and
// the batch order text, both of the batch table's record, whichever table is current.
rt::Value BSZMBLOCK(int r, int a = 0);
// The first call with a block installs it (returns NIL); then the key of (x, y). Never replaced.
rt::Value BSZT(const rt::Value& x, const rt::Value& y = {});
rt::Value BSZM(const rt::Value& x, const rt::Value& y = {});

// ---- sales documents ---------------------------------------------------------------------------

// Position of SZFENG (the header discount %) in the current work area's table, 0 without it.
int SZFENGPOS();
// The header discount of the current record, 0 when the table has none.
double SZF_ENG();
// The discount of the header table's current record (opened when not open); the caller's work
// area stays selected.
double SZAMLAENG(const rt::Value& header);
// The home-currency amount of the current invoice or delivery-note line (kind 1: line value,
// else unit price) after its header's discount, as text of width Sz_ArLen.
std::string SZTERT(int kind);
// -1 for a credit note (field 7 begins with "Jóváírás"), else 1.
int SZFEJSZORZO();
// Year and month of a date: the first seven characters in the current date format.
std::string EVHO(const rt::Date& d);
// The consumer price of an article: price I with its VAT, to two decimals; 0 when not found.
double FOGYAR1(const rt::Value& code);
// The first 20 characters of an article's name (20 blanks when not found).
std::string ANEV(const rt::Value& code);

namespace keys_detail {
// Forgets the installed blocks (tests).
void resetForTests();
void resetStockKeysForTests();
void resetBatchKeysForTests();
}  // namespace keys_detail

}  // namespace vab::db
