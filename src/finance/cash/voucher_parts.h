// What the parts of the cash voucher's save share: the new voucher's save (voucher_save.cpp),
// its modification (voucher_change.cpp), its deletion (voucher_delete.cpp), the button row
// (voucher_buttons.cpp) and the read loop (voucher_read.cpp). Only these include it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "finance/cash/value_at.h"
#include "finance/cash/voucher_window.h"
#include "finance/cash_closing/currency_stock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/types.h"
#include "platform/rt/value.h"
#include "ui/dialog_words.h"
#include "util/byname.h"

namespace vab::finance::cash::voucher_parts {

using detail::at;
inline void putAt(const rt::Value& a, int n, const rt::Value& v) {
  if (a.isArray() && n >= 1 && static_cast<size_t>(n) <= a.asArray()->size()) a.asArray()->items[static_cast<size_t>(n - 1)] = v;
}
using vab::say;
inline bool yes(const rt::Value& answer, const char* letters = "IJY") {
  const std::string a = answer.stringOr("");
  return !a.empty() && std::string(letters).find(a[0]) != std::string::npos;
}
inline bool blank(const rt::Value& v) { return rt::isEmpty(v); }
inline rt::Value pub(const char* name) { return rt::publics::get(name); }

// The closings lock the register first and then read the vouchers: a save takes the register's
// lock before the header table's append lock, never the other way round. `tries` of 50 ms.
bool holdClosingRegister(int tries = 200);
void releaseClosingRegister();
// What the unit's steps need, in its `extra`: {desk, invoices, amounts, direction, kind "B"/"K"}.
// `traceAlias`: the header's alias when a new voucher's change trace is to be written (element 6
// {alias, recording user}, written by the finishing step).
rt::Value extraOf(const VoucherWindow& w, const std::string& traceAlias = {});
// A currency voucher of a table that keeps the desk's currency stock.
bool keepsStock(const VoucherWindow& w);
// The currency's stock walks wait while this save reckons and stores its voucher's stock, so that
// two stations' vouchers add up. False, said, when another station keeps holding it.
bool holdStock(const VoucherWindow& w, std::optional<closing::CurrencyWalkHold>& hold, int area);
// The desk's currency stock after this voucher, into the PTDKESZL pair of the values. A new
// voucher is reckoned before it is appended: every voucher there is walked (one more than the
// record count). A changed one: the stock before it, and the voucher as it now stands.
void stockAfter(VoucherWindow& w, std::vector<rt::Value>& v);
void optionalFields(VoucherWindow& w, std::vector<rt::Value>& v);
bool saveNew(VoucherWindow& w);
// The finishing step: the new voucher's change trace, then one link per handed-over invoice (an invoice already linked to this voucher
// by an earlier run is not linked again), then the invoices' settled state.
// The new voucher's trace row ("F", its alias, record and number) is there already.
bool traceWritten(const std::string& alias, uint32_t record, const std::string& number);
bool saveChanged(VoucherWindow& w);
// The form values as the read began (the trace compares with them), the window's own.
rt::Value& originalValues();
// The push buttons under the form, left to right (the F6 button the fourth).
void makeButtons(VoucherWindow& w, bool rounding);

}  // namespace vab::finance::cash::voucher_parts
