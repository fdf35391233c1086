// Record keys of the cash and bank tables and the clean-up of the invoice selections' work
// tables.
//
// UJKULCS gives the key of a new cash voucher header or bank document: the next number of the
// counter table when the installation numbers through it (lKulcsDbf), else the last key of the
// table plus one. Looking at the number hands it out to nobody; reserving it takes it once, also
// between workstations: through the counter row's lock, or, without the counter table, by
// reading the last key and appending the new record in one hold of the table's append lock
// (reserveKey), so that two stations never store one key twice.
#pragma once

#include <functional>
#include <string>

#include "platform/rt/value.h"

namespace vab::finance {

// The key of a new record of the table described by `desc` (the current work area, standing in
// the order of its key), of the type of its field 1. `reserve` true takes it (see reserveKey
// for the table without the counter table). NIL when a reservation failed (a lock given up).
rt::Value UJKULCS(const rt::Value& desc, bool reserve = false);

// Without the counter table: holding the table's append lock, reads the last key (deleted
// records count) plus one and calls `append(key)`, which appends the new record and writes the
// key into it (through the layer, or the document write unit holding the same lock); the
// record is committed before the lock goes. With the counter table: takes the counter's number
// and calls `append` with it. The key, NIL when the lock or the append could not be had (then
// nothing was written). The table must be open in the calling task.
rt::Value reserveKey(const rt::Value& desc, const std::function<bool(const rt::Value& key)>& append);

// The next key after `last` (field 1 of the last record; empty: none) for a field of `type` and
// `width`: a number plus one, or a text read as a number plus one, right-aligned in the width.
rt::Value nextKeyAfter(const rt::Value& last, char type, int width);

// The seek key of cash voucher line `n` (serial * 100 + line number): right-aligned text of 12.
std::string PTIND(double n);

// Deletes the work tables of the invoice selections named by the caller's memvars: "K" the
// sales-invoice ones (cIds/nWorks, cIdsJ/nWorksJ), "B" the incoming-invoice ones (cIdb/nWorkb,
// cIdbJ/nWorkbJ), "M" all four; a pair with an empty name or area is skipped.
void SELWDEL(const std::string& selector);

}  // namespace vab::finance
