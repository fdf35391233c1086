// The link of a document being entered to the customer's orders: the open-order scan when the
// customer is entered, the order-number check that copies an order's header data and collects
// its open lines, the re-collection for the line entry and the customer-limited order picker.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales {

// The open-order scan of a new document's customer (the header values aGet, customer in 5).
void openOrderScan(const rt::Value& aGet);
// RENDELL(aGet): the order-number field's check; always true.
bool RENDELL(const rt::Value& aGet);
// RENDTGYUJT(nOrder): collects the open lines of one order again (site from the caller's aGet).
void RENDTGYUJT(const rt::Value& order);
// RKODEDIT(desc, nOrder, aWindow, xKey, aEdit): picks one of the records whose field 6 is the
// key; field 2 of the choice, or the empty value of field 2's type.
rt::Value RKODEDIT(const rt::Value& desc, const rt::Value& order, const rt::Value& window, const rt::Value& key,
                   const rt::Value& editable);

// Helpers the header checks share.
namespace doc {
// The header value n of aGet (NIL beyond it).
rt::Value get(const rt::Value& aGet, int n);
// Sets header value n and shows it in the form (GETSET) with its explanation `text`.
void set(const rt::Value& aGet, int n, const rt::Value& value, const rt::Value& text = rt::Value(true));
// The thread's last key (form engine).
int lastKey();
// PRIVATE lJovair is true.
bool creditNote();
// A memvar holding a table descriptor, NIL when there is none.
rt::Value descriptor(const char* name);
// The current language: 1 Hungarian, 2 German, 3 English.
int lang();
// The one of three texts that lang() picks.
const char* pick3(const char* hu, const char* de, const char* en);
// Whether text `s` begins with `prefix` (the system's "=" on texts).
bool startsWith(const rt::Value& s, std::string_view prefix);
}  // namespace doc

}  // namespace vab::sales
