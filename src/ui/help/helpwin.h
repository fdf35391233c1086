// The help window (F1: the long help of an entry field, always editable, a change kept only
// after a question) and the one-line editor of the status-line help (Alt+F1).
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab {

std::string HELPDISP(const rt::Value& nRec, const rt::Value& oGet = {});
void HELP(const rt::Value& cTopic, const rt::Value& nLine = {}, const rt::Value& aExtra = {});
// The help window on the current record of the help table (current work area).
void HELPMDISP(const rt::Value& cTitle, bool lFound, const rt::Value& cKey);
void HELPEDIT();
bool VALTKELL();

// Where the help window stands for a text: {top, left, bottom, right, NIL, .T., 3, 1}; `width`
// receives the text width it was sized for.
rt::Value helpWindowSpec(std::string_view text, int* width = nullptr);
// The window title: cut before its last "." when longer than the width.
std::string helpWindowTitle(std::string title, int width);

}  // namespace vab
