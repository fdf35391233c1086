// The item-level sales evaluation: invoice lines chosen by criteria, sorted, with their invoice,
// customer, dates, article, quantity, forint value, VAT and gross value and the totals; or, in the
// two valuation modes, each line valued at a sale price of the article master picked by price
// category (the delivery-round mode also with a settlement discount and the invoiced value).
#pragma once

#include "platform/rt/value.h"

namespace vab::evaluations {

enum class EvalMode { Standard, PriceCategory, DeliveryRound };

// The mode the two menu arguments choose: the second counts only together with the first.
EvalMode evalModeOf(const rt::Value& first, const rt::Value& second);

// ERT_KIM(first, second): the evaluation, repeated until the criteria window is left with Esc.
void ERT_KIM(const rt::Value& first, const rt::Value& second);

// ERT_KIM2(first, second): the criteria rows of the mode shown in the criteria window; answers
// {criteria values (empty after Esc), row specs, mode title, criteria text}. The window stays
// open for the caller to close.
rt::Value ERT_KIM2(const rt::Value& first, const rt::Value& second);

// For the current invoice line:
// "T" for a stock-kept article, "S" for a service (and for a code the article table lacks).
std::string ARUSZOLG();
// Kind 0 the VAT, kind 1 the gross value in forints, as text of Sz_ArLen width, two decimals.
std::string NET_BR(int kind);
// The article's price in article field `priceField`, less `discount` per cent when given; with
// `value` the quantity times that price; 12 wide with two decimals.
std::string ADOAR(int priceField, bool value, const rt::Value& discount);
// The check of the article cell edited in place.
bool RCIKKELL();

// The settlement discount of the delivery-round valuation: the number in "UKEDVEZM.TXT" of the
// task's data directory; 2.5 when the file is missing, empty, 0 or no number.
double settlementDiscount();

}  // namespace vab::evaluations
