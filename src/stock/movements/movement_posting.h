// Stock postings of movement records, shared by the movement writers (the numbering is the
// movement unit's).
#pragma once

#include <functional>

#include "platform/rt/value.h"

namespace vab::table {
class WorkArea;
}

namespace vab::stock {

// The numeric value of a marker file's whole content (found on the data path), 0 when it is
// missing or unreadable.
double markerNumber(const char* file);

// One stock-balance update (KESZALL). `price` comes back changed when the stock hands back the
// unit price of the lots consumed. Warehouse 0 posts nothing; a missing posting routine (said
// once) or a refused posting answers false. `fresh`: a new posting with code and date.
bool post(const rt::Value& warehouse, const rt::Value& article, const rt::Value& qty, rt::Value& price, const char* direction,
          const char* kind, bool fresh, const rt::Value& code, const rt::Value& date, const rt::Value& number,
          const rt::Value& partner = {});

// What a movement record holds for its postings.
struct Posted {
  rt::Value out, in, article, qty, price, code, date, number;
  rt::Value partner;  // field 11: the storage warehouse's stock record is the partner's
  static Posted of(table::WorkArea& wa);
};

// Takes back exactly what the record posted: the stored warehouses, quantity and price. When
// the second half fails the first is posted again, so nothing is left half taken back.
bool reverse(const Posted& p);
// Posts a movement: the issue first, the receipt at the price the issue handed back (`price`
// comes back as the issue left it). A receipt that fails takes the issue back. `beforeReceipt`
// runs between the two postings.
bool postNew(const Posted& p, rt::Value& price, bool fresh, const std::function<void()>& beforeReceipt = {});

}  // namespace vab::stock
