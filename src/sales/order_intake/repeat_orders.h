// The order header form's repeats: the customer's previous order copied into a new one (F4),
// the standing frame orders copied for the next delivery day (their models are the headers with
// a deadline in the model period and a customer reference beginning with "KERET"), and the
// warning of a second order of the customer for one deadline.
#pragma once

#include <functional>
#include <string>

#include "platform/rt/value.h"

namespace vab::sales::order_intake {

// The kinds of the document writes: the items copied into the new order, a frame order copied.
inline constexpr const char* kRepeatItemsKind = "RENDISM";
inline constexpr const char* kFrameCopyKind = "KRENDMAS";

// The previous order's live items become the items of the new order (aGet, the header table
// current on the new header).
void FEZORENDISM();
// The order-date check: offers the frame copies of the delivery day when there are none yet.
bool MKERETELL();
// Copies the models (by order number) for the delivery day, under a progress window.
void KRENDGEN(const rt::Date& deliveryDay, const rt::Value& models);
// One copy of the model: header and items under a new number of the delivery day's year.
void KRENDMAS(const rt::Date& deliveryDay, const rt::Value& model, const rt::Value& orderDate);
// The deadline check of a new order: false when the clerk stays on it after the warning.
bool MRDATELL(int nJel);

// The delivery day that follows an order date (a Friday's is the Monday after it).
rt::Date frameDeliveryDay(const rt::Date& orderDate);

namespace repeat_orders_detail {
// Called before each item the repeat writes (its running number): tests stop a station there.
void setWriteHook(std::function<void(int)> hook);
}  // namespace repeat_orders_detail

}  // namespace vab::sales::order_intake
