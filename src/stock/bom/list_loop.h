// What the bill-of-materials lists share: the selection loop of criteria, sort order, query and
// browse; the window and criteria dialog they pass; and the column pieces they build from.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::stock::bom {

// One pass of a selection list with a non-empty selection.
struct ListPass {
  rt::Value fields;     // the criteria list of the dialog
  rt::Value order;      // the sort order chosen
  rt::Value work;       // the selection's work area (record numbers in field 1), or the table's own
  std::string heading;  // dialog title + criteria header text
};

// Repeats until the criteria dialog is left with empty criteria: the dialog (`criteria` answers
// {criteria, criteria list, title, header text}), the sort order, the query into a selection
// table, the no-data message or `browse`, the selection table deleted and the dialog closed. The
// PRIVATE aSor and aFelt of the caller receive the pass's sort order and criteria. `baseArea` is
// the work area the query runs on.
void runSelectionLoop(int baseArea, const std::function<rt::Value()>& criteria, const std::function<void(const ListPass&)>& browse);

// The criteria dialog of these lists: GENLEV on `desc` with the window {1, 10, 21, 75, ...}
// widened to 2 × the article picture's length + `widen`, the title, the criteria and their
// attribute triples; {its criteria, the criteria list, the title, the header text}.
rt::Value criteriaDialog(const rt::Value& x, const rt::Value& desc, const std::string& title, const rt::Value& fields,
                         const rt::Value& attrs, int widen);

// The browse window {0, 0, RMAXROW(), right, NIL, .T., 3, 1}.
rt::Value listWindow(int right, int top = 0);

// A block made from C++ with its source text, and a computed column {heading, block, type}.
rt::Value codeBlock(std::function<rt::Value()> fn, std::string src);
rt::Value computedColumn(const std::string& heading, std::function<rt::Value()> fn, const std::string& src, const char* type);

// Field n of the current record (of the blank record at end of file); NIL past the last field.
rt::Value fieldOf(int n);
// The first 25 characters of an article's name (KODKIF of the article table, field 2).
std::string articleName(const rt::Value& article);
// An article's stock quantity in a warehouse (0: all), as its text 10 wide with 2 decimals
// gives it (too wide: 0).
double stockShown(double warehouse, const rt::Value& article);
// The producible quantity of a product from the material warehouse's stock (KESZM over the
// PRIVATE AE / ae array the list declared), `quiet` keeping the zero-quantity warning back.
double producible(const rt::Value& product, bool quiet);
// VANBEE by name: the article has a bill of materials.
bool hasBill(const rt::Value& article);
// The edit marks of a browse whose n columns are all read-only.
rt::Value readOnly(size_t n);
// The colour pair {1, 2} when `marked`, else {3, 4}.
rt::Value colourPair(bool marked);

// The short heading n of a descriptor (element 3), else its field title n.
std::string shortHeading(const rt::Value& desc, int n);

// A code column and its name column ("<short heading> megnevezése") for field n of a table
// whose fields hold article numbers.
std::vector<rt::Value> articleColumns(const rt::Value& desc, int n);

// The stock quantity of the article in field n ("Klt. menny."), in the material warehouse or
// over all warehouses.
rt::Value stockColumn(int n, bool materialWarehouse);

// The leading columns of a list of BEEPUL: the product and the component with their names, and
// the quantity with the component's unit.
std::vector<rt::Value> billColumns(const rt::Value& beepul);

// Hungarian texts: lHun as the task sees it (true when unset).
bool hungarian();

}  // namespace vab::stock::bom
