// Expression texts of the table engine. Filters and relation keys are the program's own: full
// mode. Index keys and FOR conditions are also read from index files and descriptors that any
// station can write: restricted mode.
#include "platform/rt/macro.h"
#include "platform/table/table.h"

namespace vab::table {

rt::BlockPtr compileExpression(const std::string& text) { return rt::macroBlock(text, rt::MacroMode::Full); }

rt::BlockPtr compileIndexExpression(const std::string& text) { return rt::macroBlock(text, rt::MacroMode::Restricted); }

}  // namespace vab::table
