// What the supplier order header form does once its entry form returns: a new header stored
// through the document write unit (its number drawn there), a changed one written under its
// lock, and the deletion of an order with its items, every item locked before anything goes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::purchase::supplier_orders {

// The write-unit kind of a new header (no lines: the item maintenance writes them).
inline constexpr const char* kSupplierHeaderKind = "SRENDFEJ";
// The change kind of a deletion: its repair marks the header and the rest of the items.
inline constexpr const char* kSupplierDeleteKind = "SRENDTORL";

struct HeaderSave {
  rt::Value header, items;  // descriptors (DB_FEJ, DB_TET)
  bool lAj = false;
  int area = 0;             // the header's work area
  rt::Value fields;         // aFieldVez
  rt::Value addressFields;  // aFieldVez1, written when `addressAccepted`
  bool addressAccepted = false;
};

// Mode 1, form accepted: the header appended under the number the unit draws for the year of
// the delivery deadline; aGet[2] then holds it and the new record stays locked (true). Nothing
// stored: the clerk is told, the counter has not moved (false).
bool storeNewHeader(const HeaderSave& s, bool& locked);
// Mode 2, form accepted, the record locked: the values written back and committed.
bool storeChangedHeader(const HeaderSave& s);
// Mode 3 after the item maintenance confirmed: every live item of the number locked first; one
// held elsewhere: "Lefogott adatrekord, nem törölhető !", nothing deleted, false. Else the
// header and its items deleted under a change journal, `lTorolt` set, true.
bool deleteOrder(const HeaderSave& s, const rt::Value& number);
// The live item records of a number in the item table (selected, order 1).
std::vector<uint32_t> liveItems(const rt::Value& items, const rt::Value& number);

namespace header_save_detail {
// Called before each write of a deletion ("header", then "item" with its 1-based number):
// tests stop a station there.
void setDeleteHook(std::function<void(const std::string&, int)> hook);
}  // namespace header_save_detail

}  // namespace vab::purchase::supplier_orders
