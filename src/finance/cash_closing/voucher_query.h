// The cash voucher query (PTF_LEV): cash vouchers selected by criteria, sorted and browsed, with
// the voucher window, the invoice links and, on request, every listed voucher printed one after
// the other. Three switches pick the variant: print, storno (cancelled vouchers and their
// criterion) and remainder (what is not yet linked to invoices). Every way out gives back the
// function keys, F11 and F12, the deleted-record setting and the voucher table's title (changed
// only in the task's own view); the work table is erased.
#pragma once

#include "platform/rt/value.h"

namespace vab::finance::closing {

// The menu entry; a switch counts as set when it is not empty.
void PTF_LEV(const rt::Value& print = {}, const rt::Value& storno = {}, const rt::Value& remainder = {});

// The criteria rows and the criteria window: {aFelt, criterion fields, window title, criteria
// text}; aFelt is empty after Esc. The pick switch offers the voucher picker on the number.
rt::Value PTF_LEV2(const rt::Value& nFirst, const rt::Value& storno, const rt::Value& remainder, const rt::Value& pick);

// The page of the PDF batch that the `count`-th printed voucher closes: count ÷ per page + 1 when
// count is a multiple of the vouchers per page, else 0 (no new page). Fewer than one voucher per
// page counts as three.
int batchPageAfter(int count, const rt::Value& perPage);

}  // namespace vab::finance::closing
