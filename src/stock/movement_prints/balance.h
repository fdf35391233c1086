// The material balance ("Anyagmérleg"): per article and warehouse or per ledger account, in
// quantity or value, the opening stock, the receipts and issues of a date range by origin or by
// movement kind, and the closing stock, collected in a work table of the run and browsed.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::stock {

// RFORGLIST(per article, in value).
void RFORGLIST(bool perArticle, bool valueMode);

// The names of a run's work table: "WS" + suffix (the table and its key index), "WD" + suffix
// (the name index), "WC" + suffix (the goods-group index), one suffix for the three, claimed in
// `dir` (ending in "/") by creating each file exclusively; counted up from `suffix` (hhmmss) till
// all three are free. False when the folder takes no file.
bool claimBalanceNames(const std::string& dir, std::string& suffix);
// Removes the files of the run's names (the ones it claimed only).
void removeBalanceFiles(const std::string& dir, const std::string& suffix);

// FWORKBOV(work area, row, per article, warehouse): one computed row into the work table.
void FWORKBOV(int area, const rt::Value& row, bool perArticle, const rt::Value& warehouse);
// The ledger-account groups (every leading part of an account) appended to the work table.
void balanceRollUp(int area);

// The account, a blank and its name in the chart of accounts.
std::string KODKIFFOK(const rt::Value& code);
// A public range test: value against the {from, to} pair of criteria[2].
bool FVIZSG(const rt::Value& test, const rt::Value& value, const rt::Value& criteria);

}  // namespace vab::stock
