// Expression texts of the table engine (keys, FOR conditions, filters, relation keys) go through
// the macro compiler. Until it is linked into a program, a bare field name ("TPSZAM",
// "PARTNER->ANEV") still works, so the engine's own tools (copies, relations by field) run.
#include <cctype>

#include "platform/rt/error.h"
#include "platform/rt/fieldhook.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/table/table.h"

namespace vab::rt {
BlockPtr macroBlock(std::string_view text, MacroMode mode) __attribute__((weak));
}

namespace vab::table {

namespace {
bool isName(std::string_view s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

std::string trim(std::string_view s) {
  size_t a = s.find_first_not_of(' ');
  size_t b = s.find_last_not_of(' ');
  return a == std::string_view::npos ? std::string() : std::string(s.substr(a, b - a + 1));
}
}  // namespace

rt::BlockPtr compileExpression(const std::string& text) {
  if (&rt::macroBlock != nullptr) return rt::macroBlock(text, rt::MacroMode::Full);
  std::string t = rt::upperName(trim(text));
  std::string alias, name = t;
  size_t arrow = t.find("->");
  if (arrow != std::string::npos) {
    alias = trim(t.substr(0, arrow));
    name = trim(t.substr(arrow + 2));
  }
  if (!isName(name) || (!alias.empty() && !isName(alias)))
    rt::throwError(rt::makeError(rt::EG_UNSUPPORTED, "compile", "Expression compiler not available: " + text,
                                 {rt::Value(text)}, "DBFNTX"));
  return rt::CodeBlock::fromFunction(
      [alias, name](rt::Args) -> rt::Value {
        rt::FieldHook* hook = rt::fieldHook();
        rt::FieldSlot slot;
        if (!hook || !hook->findField(alias, name, slot))
          rt::throwError(rt::makeError(rt::EG_NOVAR, name, "Variable does not exist", {rt::Value(name)}));
        return hook->getField(slot);
      },
      "{||" + text + "}");
}

}  // namespace vab::table
