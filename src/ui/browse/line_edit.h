// The line editor of a header/line-item browse: one line in a generated entry form, as a new
// line, a change of the current line or a view, written back under the record lock (or after
// the append), with the browse's record list and footers kept up to date. The document modules
// tune it through PRIVATE variables (TBFldVez, TBFnBlock, TBFldPos, TBLstBlock, TBAzonBlk,
// TBGetFeldBlk, bTEditBlock, bTEvalBlock, aTEIsmetel, aGet_Sav, aTetSumBlock).
#pragma once

#include "platform/rt/value.h"

namespace vab::browse {

// Runs the editor until it is left: after a new line the next new line, in view mode the line
// under the cursor after PgUp/PgDn; a change ends after one pass. `bLineEdit`, when given,
// replaces one pass and gets (field 1, mode, field 2). Answers the last pass's key.
rt::Value TBREKEDIT(const rt::Value& browseData, int nJel, const rt::Value& lFooting, const rt::Value& xWinPos = {},
                    const rt::Value& bLineEdit = {});
// One pass: 3 accepted (written in modes 1 and 2), 18 PgUp, 27 left or refused. `lFinished` is
// set when the user accepted and finished the entry; `xWinPos` carries the form's place.
rt::Value TBREKEDIT1(const rt::Value& browseData, int nJel, const rt::Value& lFooting, rt::Value* lFinished,
                     rt::Value* xWinPos);
// Whether the user is done entering lines (without a question when "JOVAHGYN.TXT" exists).
bool KERDEZ(const rt::Value& grid);
// A block answering element n of the form's values.
rt::Value RGETBLK(int n);
// Marks a field description as display-only for the form (element 7 := 1).
void NEMMOD(const rt::Value& spec);
// True when any element of the array is not empty.
bool VANELOZOGET(const rt::Value& values);

namespace line_edit_detail {
// Forgets the "JOVAHGYN.TXT" decision, so that a test can decide it again.
void resetConfirmSwitch();
}

}  // namespace vab::browse
