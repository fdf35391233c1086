// The comparisons and code conversions the head office's merge of a branch's tables uses, and
// the switches of the supplier-order installation.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::branch {

// A received cash-voucher item row (its fields, then its deleted flag) against the current
// record of the current work area: true when a field other than the two ledger accounts
// (PTTFOKSZ, PTTMFOK) differs; at most `count` fields and never the deleted flag are compared.
bool PNEMKONTVALT(const rt::Value& row, int64_t count);
// The listed field positions of the current record against those of the current record of work
// area `area`: true at the first that differs.
bool VANVALT(const rt::Value& fields, int area);
// The article code the head office keeps for a branch's article code: the code itself while no
// replacement row names it (the table stays empty).
std::string RCIKKCSERE(const std::string& code);
// The head office's partner code of a branch's partner code: the merged branch (nTelepkod) times
// 10000 plus the code.
double RPARTCSERE(double code);
// The partner code of a branch site under LFEMIR: codes 3 to 9899 take the site's offset.
double FEMPARTCONV(double code, double site);
// "LUFUGOZ.TXT" is found on the path (asked afresh each time).
bool LLUFUGOZ();
// The user firm name begins with "LUFUG" (any case).
bool LUFUGOZBLT();

}  // namespace vab::branch
