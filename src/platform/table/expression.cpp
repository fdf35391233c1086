// Expression texts of the table engine (keys, FOR conditions, filters, relation keys) are the
// system's own configuration: compiled by the macro compiler in full mode.
#include "platform/rt/macro.h"
#include "platform/table/table.h"

namespace vab::table {

rt::BlockPtr compileExpression(const std::string& text) { return rt::macroBlock(text, rt::MacroMode::Full); }

}  // namespace vab::table
