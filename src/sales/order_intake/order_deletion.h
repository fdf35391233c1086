// The deletion of old orders: customer orders and offers up to an end date (the last day of the
// previous month), supplier orders and requests for offer, each with its items, the tables
// packed at the end. The run takes its two tables to itself before it changes anything; where
// the installation keeps safety copies, both tables are copied whole first.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::sales::order_intake {

// The menu function: an empty supplier flag the customer side, an empty offer flag orders.
void RENDTORL(const rt::Value& supplier, const rt::Value& offer);
// The customer side; `kind` is " megrendelések " or " ajánlatok ".
void VRENDTORL(bool offer, const std::string& kind);
// The supplier side.
void MRENDTORL(bool offer, const std::string& kind);

// The first free name pair of the safety copies for the date: "RT"/"RF" + yymmdd, then with
// "A", "B", … after it; "" when every letter is taken. Both names free, whatever the case on disk.
std::string safetyCopySuffix(const std::string& dir, const rt::Date& day);

}  // namespace vab::sales::order_intake
