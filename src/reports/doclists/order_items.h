// The customer-order item list: the order lines by line and header criteria, with the quantity
// still to deliver, its value and the overdue test; on the item-list pass loop. Also the
// overdue and undelivered tests of an order or an order line, which the own-order list shares.
#pragma once

#include "platform/rt/value.h"

namespace vab::doclists {

void RENDT_LST();
rt::Value RENDT_LST2();
// The current order (its header current) or order line is past its delivery deadline with
// quantity still undelivered. A line without its header has no deadline: never overdue.
bool RDATLEJART();
// Some line of the current order header, not deleted, is delivered less than ordered. The
// caller's area, order and record stand as they stood.
bool RMEMARADT();

// What the customer and the own orders differ in.
struct OrderTables {
  const char* headerAlias;  // the header table's alias
  const char* header;       // descriptor names
  const char* items;
  int deadline;   // header field of the delivery deadline
  int delivered;  // item field of the delivered quantity
};
extern const OrderTables kCustomerOrders;
extern const OrderTables kOwnOrders;

bool overdueHere(const OrderTables& t);
bool undeliveredLeft(const OrderTables& t);
// The header field `field` of the current line's order (its empty value without the header).
rt::Value headerOfLine(const OrderTables& t, int field);
// Ordered (field 4) less delivered, never below 0, of the current line.
double stillDue(const OrderTables& t);

}  // namespace vab::doclists
