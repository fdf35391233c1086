// A form opened from a browse keeps to it: GET_MOVE moves the browse from inside the form and
// refills the form when the record changed, GT_KERES searches the browse with what is typed in
// the form, GETUPDATE refills a form from the current record, REFRESHBROWSE redraws the
// thread's browse of a table after a maintenance form saved a record.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::form {

// GETUPDATE(oGetData, aTarget): reads the form's values again and shows them.
void GETUPDATE(const rt::Value& getData, const rt::Value& target = {});
// GET_MOVE(nMove, oGetData, aTarget, nAltMove, aMp2): moves 1 up, 2 down, 3 page up, 4 page
// down, 5 first, 6 last (or the modified arrow key of each; nAltMove the wheel event with aMp2).
void GET_MOVE(const rt::Value& move, const rt::Value& getData, const rt::Value& target = {},
              const rt::Value& altMove = {}, const rt::Value& mp2 = {});
// GT_KERES(nKey, @cKeres, oGetData, oBrw, xPanel): one key of a search typed in a form (or in the
// field panel beside a browse when there is no form).
void GT_KERES(int key, std::string& search, const rt::Value& getData, const rt::Value& browse = {},
              const rt::Value& panel = {});
// GINDXTIP(oData): the browse order's key at the browse area's current record; NIL without one.
rt::Value GINDXTIP(const rt::Value& browseData);
// REFRESHBROWSE(aDataBase, nRecno, lAll): redraws the thread's browse of that very descriptor.
void REFRESHBROWSE(const rt::Value& descriptor, const rt::Value& recno, const rt::Value& all);
// BROWSBOLHIV(oWin): the browse of a browse window (window, drawing area, browse); NIL otherwise.
rt::Value BROWSBOLHIV(const rt::Value& window);

}  // namespace vab::form
