// The article master browse and the price pick-up and write of the article screens.
#pragma once

#include "platform/rt/value.h"

namespace vab::articles {

// The article browse: Enter opens the article form in `mode` (2 change, 3 delete, 4 view);
// `withOrders` (called with two arguments) adds the own and customer order columns; the export
// account column needs `second` empty.
void AGTOR_LST(const rt::Value& mode, const rt::Value& second = {}, bool withOrders = false);
// Sale prices I-IV (or, with a non-empty flag, the settlement price) of the current article into
// the caller's price array aAr.
void AGARFELSZ(const rt::Value& settlement = {});
// The picked-up prices into the current article under its record lock; false (nothing written)
// without picked-up prices or the lock.
bool AGARBEIR(const rt::Value& settlement = {});

// The article table (descriptor `agtor`) current in the order the article lists use, its state
// before kept in `save` for DBREST; false when it cannot be opened, with that state and the
// function keys saved in `keys` (SAVSETK) put back.
bool openArticleList(const rt::Value& agtor, const rt::Value& keys, rt::Value& save);

}  // namespace vab::articles
