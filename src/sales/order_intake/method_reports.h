// The order reports by ordering method and town of delivery, and the unfulfilled order items
// (the production programme of one installation): one pass of criteria, query and browse each.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::sales::order_intake {

// Order headers by number, customer, dates, ordering method, town, payment mode, readiness.
void RENDFKIM();
// The ordering-method letter of the current order header: its customer's reference begins
// with a letter (that letter) or a digit ("A"); else blank.
std::string NOPAMEGRTIP();
// The town of delivery in a header text ("…: [postcode ]town, …"), 25 characters, blank when
// the text names none. Without a text: header field 18, when it holds text.
std::string NOPAMEGRTELEP(const rt::Value& cText = {});
// The order items still to deliver, by delivery deadline and order number.
void RENDMEGKELL();

}  // namespace vab::sales::order_intake
