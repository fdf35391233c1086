// The supply lot ledger: one lot per delivery that brings goods into a warehouse (an incoming
// supply item, a receipt movement, the opening stock), with its received and used quantity,
// purchase price and date. Sales draw on the lots through the allocation (allocation.h).
#pragma once

#include <string>

#include "platform/rt/value.h"
#include "util/workarea_save.h"

namespace vab::table {
class WorkArea;
}

namespace vab::stock {

// BESZALLAZ: a new lot number for the warehouse, drawn under the counter's lock.
rt::Value BESZALLAZ(const rt::Value& warehouse);

// BSZHFELDE: creates, updates, reduces or removes the lot of the current source row (an
// incoming-supply item, a goods movement, a stock-taking line or a stock record). The quantity
// it could not record: a re-post below what is used already, or a supplier return beyond the
// free quantity of the matching lots; 0 when everything is recorded.
double BSZHFELDE(const rt::Value& warehouse, const rt::Value& mode, const rt::Value& quantity, const rt::Value& multiplier = {},
                 const rt::Value& commit = {}, const rt::Value& price = {}, const rt::Value& article = {},
                 const rt::Value& source = {}, const rt::Value& productionList = {});

// SZABADARU: the free quantity of the article's open lots in the warehouse, or with `reserve`
// the quantity reserved from them for `need` (lowered by it). `list` receives one
// {lot number, record, quantity} per open lot visited. Nothing is written.
double SZABADARU(const rt::Value& warehouse, const rt::Value& article, rt::Value& need, rt::Value& list, const rt::Value& reserve = {},
                 const rt::Value& price = {}, rt::Value* salePrice = nullptr);

namespace lots {

// Placeholder sources: the opening stock of a warehouse and article, a return no sale covers.
inline constexpr double kOpeningSource = 11111111;
inline constexpr double kUncoveredReturn = 22222222;

// The warehouse as it begins the keys of BESZ_VAN.
std::string warehouseText(const rt::Value& warehouse);
// The article as it stands in the keys of BESZ_VAN: numeric codes through the article
// picture, text codes padded to the lot table's field.
std::string articleText(table::WorkArea& lots, const rt::Value& article);
bool sameArticle(const rt::Value& a, const rt::Value& b);
// A number or a text holding one.
double numberOf(const rt::Value& v);
// A number in the form the field stores it: numeric, or right-aligned text of its width.
rt::Value fitted(table::WorkArea& w, int pos, double n);
// A lot table's descriptor as the task sees it: a work copy the task swapped in, else the
// program's own.
rt::Value descriptor(const char* name);
// Makes the table current in the given order, opening it when the task has not; a table open
// already keeps its lock state. Its work area, 0 when it could not be opened.
int selectLots(const rt::Value& descriptor, int order);
// Whether a lot of these prices counts where lots are told apart by price.
bool femir();

// Hides deleted records for its lifetime and puts the task's setting back.
using DeletedHidden = vab::DeletedHidden;

// The used quantity of every lot made again from its links, so that what a workstation stopped
// between a lot and its link left over is exact again. The placeholder lots of uncovered
// returns keep theirs: they hold their return in the received quantity instead.
void remakeUsed();

// Tells the clerk what quantity of an article the lots could not take in or give out.
void sayUnrecorded(const rt::Value& warehouse, const rt::Value& article, double quantity);
// Tells the clerk what quantity of a sale no lot covered.
void sayUncovered(const rt::Value& warehouse, const rt::Value& article, double quantity);

// The three-letter firm code of the per-warehouse lot numbering.
inline constexpr const char* kPerWarehouseNumbering = "RKL";

}  // namespace lots

}  // namespace vab::stock
