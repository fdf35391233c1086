// The end of the supplier order letter: the VAT groups gathered from its items, the rule under
// them, the breakdown of a domestic order with its rounded group nets, the totals, the order's
// note, the delivery address, place and date, the closing text and the earlier open items.
#pragma once

#include <string>
#include <vector>

namespace vab::purchase::supplier_orders {

struct SupplierLetter;

// One VAT code of the letter: its rate, its slot (the order it was first met in) and its text;
// the net and VAT sums of its items.
struct VatGroup {
  double rate = 0;
  int slot = 0;
  std::string code;
  double net = 0;
  double vat = 0;
};
using VatGroups = std::vector<VatGroup>;

// Adds an item to the group of its exact VAT code text (a new group at the end when none has it);
// the VAT amount is the net times the rate, rounded to `decimals`.
void addToGroup(VatGroups& groups, const std::string& code, double rate, double net, int decimals);

// Rounds every group's net to `decimals`; what the rounded nets miss of `total`, itself taken at
// those decimals, goes to the group whose net the rounding moved most (the first of equals; a
// group that did not move takes nothing). Answers that total, which the nets now add up to.
double roundGroupNets(VatGroups& groups, double total, int decimals);

// Prints everything after the last item row, the header table selected.
void printTotalsAndClosing(SupplierLetter& l);

}  // namespace vab::purchase::supplier_orders
