// The money totals of one customer order or offer from its items: the net and the VAT per VAT
// code, the net and gross total (converted at the header's rate), the list-price total and the
// weight; the footer texts of the item browse; the stored totals of every order header.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/seam.h"
#include "platform/rt/value.h"

namespace vab::sales::orders {

// One call of RENDOSSZ, by its parameters.
struct OrderTotalsCall {
  rt::Value number;                // 1: the order number
  bool net = false;                // 2: net (of a code) instead of gross (or the code's VAT)
  rt::Value vatCode;               // 3: a text asks for that code's figure, anything else the order
  bool force = false;              // 4: sum the items again even for the cached order
  rt::Value* currency = nullptr;   // 5: receives the total in the document currency when converted
  bool fillListPrices = false;     // 6: empty item list prices are filled from the article
};

double RENDOSSZ(const OrderTotalsCall& call);
// What the header form totals an order with: RENDOSSZ, or a stand-in.
rt::Seam<double(const OrderTotalsCall&)>& orderTotals();

// RTETSUMSTR(column, rate, browse column): the footer text of the item browse's column.
std::string RTETSUMSTR(const rt::Value& column, const rt::Value& rate = {}, const rt::Value& columnObj = {});

// Stores the gross total (field 41) and the list-price total (field 42) of every order header
// that lacks one of them; false when the header table has no such fields.
bool ZAERTTOLT();

// The net value of the current item as text.
std::string RTARSZAM();
// The header discount as the header form holds it (aFejGet[nFejEngPos]); NIL without one.
rt::Value RTSZFENG();

// What the last recomputing call of this task left, for tests.
struct OrderTotalsCache {
  bool offer = false;
  rt::Value number;  // NIL before the first call
  std::vector<std::string> codes;
  std::vector<double> nets, vats;
  double total = 0;  // Ossz
};

namespace totals_detail {
OrderTotalsCache cacheOfThisTask();
void forgetCaches();
}  // namespace totals_detail

}  // namespace vab::sales::orders
