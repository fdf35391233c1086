// The quick cash sale: the lines of one sale typed or scanned into a work table of its own
// through the line browse, then, on leaving it, a cash invoice or an invoice stored with its
// lines, its stock posting and its total, and printed.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales::cash_sale {

// The menu function. The parameter is not read (no caller passes one). Returns .F.
bool SZARUROGZ(const rt::Value& param = {});

}  // namespace vab::sales::cash_sale
