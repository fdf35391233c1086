// Saving, printing and deleting a cash voucher: the second half of the cash voucher window in
// its editing modes and the whole of its delete mode.
//
// A new voucher is stored as one document write unit (kind "PTAR"): under the header table's
// append lock and the closing register PNAPLO's file lock its closing check and number, its items
// as the unit's lines, the header, and the links to the invoices it pays in the finishing step.
// A station stopped part way leaves the unit's journal, which the next start finishes: header,
// items and links each once. A refused or failed save draws no number and leaves "PTARSZEM.TXT"
// as it was.
// A modification is one change of the unit (kCashChangeKind below).
#pragma once

#include <string>
#include <vector>

#include "finance/cash/voucher_window.h"
#include "platform/rt/value.h"

namespace vab::finance::cash {

inline constexpr const char* kCashVoucherKind = "PTAR";
// A stored voucher's modification (its header, items, currency stock and change trace) is one
// change of the document write unit: its journal is written before the first write, and a
// station stopped part way leaves it for the next start of the voucher window, which makes the
// writes it names (each so that making it again changes nothing): the voucher stands as it was
// modified, its items once each.
inline constexpr const char* kCashChangeKind = "PTARMOD";
// A stored voucher's deletion, one change: its journal (the item records, the invoices linked
// and what the stock needs) before the first write; a writer that stopped part way is finished
// by the next start of the window on any station (items, header, links, settled states, stock).
inline constexpr const char* kCashDeleteKind = "PTARTORL";

// The save of an accepted form (modes 1 and 2): true when the header and items were written.
// `original`: the form values as the read began (the change trace compares with them).
bool saveVoucher(VoucherWindow& w, const rt::Value& original = {});
// The deletion of mode 3 after its question: true when deleted.
bool deleteVoucher(VoucherWindow& w);
// The questions after a save (print, forwarding), asked only when `written`; for a new voucher
// made from handed-over invoices nothing more: their links are the unit's finishing step.
void afterSave(VoucherWindow& w, bool written);

// The "PTARSZEM.TXT" text of the four signatory codes: each right-aligned in two characters
// (three from 100 on), joined by CR LF, without a line end after the last.
std::string signatoryText(const std::vector<double>& codes);
// Writes it whole (a temporary file renamed over the old one). False when it could not.
bool writeSignatories(const rt::Value& aGet);

// PTRACEKEPZ(aGetOriginal, nJel): the change-trace entry; NIL when a modification changed nothing.
rt::Value PTRACEKEPZ(const rt::Value& aGet, const rt::Value& original, int nJel, int headerRecord,
                     const std::string& alias);

}  // namespace vab::finance::cash
