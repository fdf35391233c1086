// Small services on stored orders and offers: the completion state of an order from its items
// (it only rises), the sendable quantity of each item, the ordered quantities added to the
// article turnover table, and the contact event of a saved offer. The contact-event table and
// the article turnover table belong to another component; their descriptors are made here.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::sales::order_intake {

// The completion state of the order's items: 0 nothing delivered, 1 partly, 2 complete.
int RTETKESZ(const rt::Value& number);
// The state computed into the header when it rose (field 14); the computed state, else 0.
int RENDKESZELL(const rt::Value& number);
// Ordered minus delivered into the field at `fieldPos`, for each item of the current item's
// order from the current item on (deleted ones too).
void BUKULDHETOGEN(int fieldPos);
// Adds `quantity` to the article's turnover; with an order number, each live item's ordered
// quantity to its article's. Articles not in the turnover table are left out.
void BSFOROGUPDATE(const rt::Value& number, const rt::Value& article = {}, const rt::Value& quantity = {});
// The customer's event of the offer being saved (aGet), made or refreshed.
void ESEMBOV();

// The descriptors `esemeny` (contact events: number, partner, date, kind, text, person,
// follow-up date, recording user; orders by number and by partner) and `bforog` (article code,
// ordered quantity; order by article) in their PUBLICs, made when missing.
void describeEventTables();
// Creates the tables' files in the task's data directory when they are not there.
bool createEventTable();
bool createTurnoverTable();

}  // namespace vab::sales::order_intake
