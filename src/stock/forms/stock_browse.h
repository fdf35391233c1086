// The stock browse: every stock record, the articles of one warehouse (through a work table that
// carries the sort orders the stock table lacks) or one article in every warehouse, with the keys
// that reach the record form, the turnover lists, batch and consignment stock and the turnover card.
#pragma once

#include "platform/rt/value.h"

namespace vab::stock {

// RAKT_LST(nRsz, nSzam, nKod, lCsakMenny).
void RAKT_LST(const rt::Value& nRsz, const rt::Value& nSzam, const rt::Value& nKod, const rt::Value& lCsakMenny = {});

}  // namespace vab::stock
