// The record editor of browse rows: a form built from the browse's columns to change the current
// record or add one, or the table's own maintenance function where it has one. Also the change
// of the current row through a given maintenance block, and the Cyrillic text field.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::entry {

// RREKEDIT(oBrowseData, nMode): 1 new record, 2 change the current one.
void RREKEDIT(const rt::Value& browseData, int mode);
// UJREKEDIT(bKarb): the block with 2 for the current row of the thread's table browse.
void UJREKEDIT(const rt::Value& block);
// SETOROSZ(@nField, @oFont, @oPS): the entry field of that field shows and takes Cyrillic text;
// always .T. (it is a WHEN block).
bool SETOROSZ(const rt::Value& field);

// A Cyrillic field keeps Windows-1251 bytes in a table whose text is code page 852: the text as
// read from the table (852 decoded) becomes the Cyrillic text, and back.
std::string cyrillicFromStored(const std::string& stored);
std::string cyrillicToStored(const std::string& text);

}  // namespace vab::entry
