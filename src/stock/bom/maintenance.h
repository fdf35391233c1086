// Bill-of-materials maintenance: the window of one product's own rows (BEEPT_LST), the exploded
// bill over all levels with a value per row (BEEPT_LSTR), the row form (BEEPKARB), the check of
// a component typed into a cell (BCIKKELL) and the placeholder test (BURESREC).
#pragma once

#include "platform/rt/value.h"

namespace vab::stock::bom {

// The product's own rows, editable in the cell and through the row form. NIL, or false when
// the bill table cannot be selected.
rt::Value BEEPT_LST(const rt::Value& nSzam);
// The product's bill over all levels (with `lAlap` only the base materials), valued by the
// settlement prices. NIL, or false when the bill table cannot be selected.
rt::Value BEEPT_LSTR(const rt::Value& nSzam, const rt::Value& lAlap = {});
// The row form: mode 1 new, 2 change, 3 delete, 4 view; `newProduct` (any non-empty value)
// asks only for a product and writes its placeholder row. True when a row was written or
// deleted.
bool BEEPKARB(const rt::Value& nSzam, const rt::Value& mode, const rt::Value& newProduct = {});
// The component typed into the active entry field is in the article master; a missing one may
// be created on the spot (the check still fails for that attempt).
bool BCIKKELL();
// The bill row `recno` of the current work area has no component; the record pointer stays.
bool BURESREC(const rt::Value& recno);

}  // namespace vab::stock::bom
