// The memo editor: one window in which a longer text (a memo field, a remark, a result list, a
// text file) is shown or edited, with its button row, printing, stored snippets and, for texts of
// a browse's records, stepping to the previous or next record. Also the text-file maintenance.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::entry {

// MEDIT(mMemo, aWinSpec, xTitle, lEditable, lKeepOpen, xPrint, bStep, aDataBase): the text when
// accepted (Ctrl+W or the accept button), NIL when left.
rt::Value MEDIT(const rt::Value& memo, const rt::Value& spec, const rt::Value& title = {},
                const rt::Value& editable = {}, const rt::Value& keepOpen = {}, const rt::Value& print = {},
                const rt::Value& step = {}, const rt::Value& descriptor = {});
// The window plan the editor opens for a text: a copy of `spec` grown for the buttons and the
// text; `spec` itself is widened when the title does not fit it.
rt::Value meditWindow(const rt::Value& spec, const std::string& title, const std::string& text);
// MPUSHBGEN(cButtons, xOption, oWin, @nX): the extra buttons; returns the key table.
rt::Value MPUSHBGEN(const rt::Value& description, const rt::Value& option, const rt::Value& window, double& x);
// MEMORTRIM(cText): the text without trailing blank lines.
std::string MEMORTRIM(const std::string& text);
// SZOVKARB(cTitle, cFile): edits a text file of the data path and writes it back when accepted.
// The name is a bare file name; one with a directory part is refused with a message.
void SZOVKARB(const rt::Value& title, const rt::Value& file);

}  // namespace vab::entry
