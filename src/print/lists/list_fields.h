// The list-field panel: the column of field titles at the left of a criteria window or a record
// form (numbered in the criteria window: the numbers the sort dialog asks for), with read-only
// value fields when viewing; single captions, value fields and code descriptions added to the
// same window lists; the record moves of a form's browse that refresh them, and the
// deleted-record mark of the window title.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab {

// Returns the first free column right of the panel.
double LISTFIELDS(const rt::Value& aDataBase, const rt::Value& nFrom = {}, const rt::Value& nTo = {},
                  const rt::Value& nMode = {}, const rt::Value& lNumbered = {}, const rt::Value& aFields = {},
                  const rt::Value& nOffset = {}, const rt::Value& nRowStep = {}, const rt::Value& nCol = {},
                  const rt::Value& aWin = {}, const rt::Value& oWin = {}, const rt::Value& aNumbers = {},
                  const rt::Value& aPages = {}, const rt::Value& aTabs = {});
// "{||DataToStr(aGet[n])}"
rt::Value LFBLOCK(int n);
rt::Value LSTFLDKIEGC(const rt::Value& oWin, double nRow, double nCol, const std::string& cCaption);
rt::Value LSTFLDKIEG(const rt::Value& oWin, double nRow, double nCol, const rt::Value& xField, const rt::Value& xPic,
                     const rt::Value& lRight);
rt::Value LFKBLOCK1(int n, const rt::Value& picture);
rt::Value LFKBLOCK2(int n, const rt::Value& block);
rt::Value LFKBLOCK3(int n);
rt::Value LSTFLDKIEGK(const rt::Value& oWin, double nRow, double nCol, int nFldPos, const rt::Value& aDataBase);
rt::Value LKODKIF(const rt::Value& aDataBase, int nFldPos);
// Moves the form's browse (1 up, 2 down, 3 page up, 4 page down, 5 top, 6 bottom; a wheel event
// ten rows) and refreshes the panel and the title when the record changed. A move that repeats
// the same task's last one on the same record does nothing.
void LST_MOVE(int nAction, const rt::Value& oBrowse, const rt::Value& aFields, const rt::Value& oWin,
              const rt::Value& nWheelEvent = {}, const rt::Value& aWheelParam = {});
void LGETUPDATE(const rt::Value& aFields, const rt::Value& oWin);
void TITLEELL(const rt::Value& oWin);

namespace list_fields_detail {
void resetMoves();  // tests
}

}  // namespace vab
