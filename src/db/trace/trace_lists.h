// The lists of the change trace: the changed fields of one or several entries, the selection
// lists of entries and of changed fields, and the trace of the record under a browse's cursor.
// Every list is a table browse, reached by name.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab {

// "Mező neve" of the current TRANZT row: the title of the changed field, 15 characters.
std::string TRFMEZONEV();
void TRTLIST(const rt::Value& nAzon, const rt::Value& title = {}, const rt::Value& all = {},
             const rt::Value& outerBrowse = {}, rt::Value* specBlock = nullptr);
void TRTKARB();
void TRMOVEF5(const rt::Value& browseData, int key);
void TRMOVEF4(const rt::Value& browseData, int key, const rt::Value& outerBrowse, rt::Value* specBlock);
void TRPOSTF4();
void TRLIST1MOVE(const rt::Value& browseData, int key);
rt::Value TRFEJLEV2(const rt::Value& first, const rt::Value& title, const rt::Value& shift = {});
rt::Value TRTETLEV2(const rt::Value& first, const rt::Value& title, const rt::Value& shift = {});
void TRFEJLEV();
void TRTETLEV();
void TRANZDISP();
void TRLIST1(const rt::Value& browseData, rt::Value* specBlock = nullptr);
// The work table of one pass: the time as hhmmss and a suffix no other pass has.
std::string traceWorkTableName();
// The kind criterion: blank, "M" or "T".
bool kindAccepted(const std::string& kind);

}  // namespace vab
