// The stock of one warehouse and article made again from the stored documents (KESZLKULCSREG).
#pragma once

#include "platform/rt/value.h"

namespace vab::stock {

// Empties the turnover of the stock record of the key and posts again every stored line that
// the stock rebuild counts into it. False when the stock record or a posting was given up. The
// storage warehouse, whose records are per partner, is left as it is.
bool restockKey(const rt::Value& warehouse, const rt::Value& article);

// The same for the storage warehouse's record of one partner and article: the movements into
// and out of the storage warehouse that name the partner, posted again.
bool restockPartnerKey(const rt::Value& partner, const rt::Value& article);

}  // namespace vab::stock
