// The macro compiler: expression texts (index keys, filters, column blocks, call texts, "aGet[3]")
// compiled at run time into trees, cached by text, and evaluated against the current task: its
// work areas (through the field hook), PRIVATE and PUBLIC variables and registered functions.
// "&name" and "&(expr)" as whole operands compile the text the operand holds when they are
// reached; "&" inside a text ("abc&x.def") is not substituted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/rt/macro_mode.h"
#include "platform/rt/value.h"

namespace vab::rt {

namespace macro {
struct Node;
}

// Names reach the field hook, the registry and Object::getMember/setMember/callMethod in upper
// case, as the language ignores case in names.

// A compiled text. Immutable and shared between tasks and threads; always held by a MacroPtr
// (blocks made from it keep it alive).
class Macro : public std::enable_shared_from_this<Macro> {
 public:
  Macro(std::string text, MacroMode mode, std::unique_ptr<macro::Node> root, int depth = 0);
  ~Macro();
  Macro(const Macro&) = delete;
  Macro& operator=(const Macro&) = delete;

  const std::string& text() const { return text_; }
  MacroMode mode() const { return mode_; }

  Value eval() const;
  // Whether the text names something that can be assigned (variable, field, element, member).
  bool assignable() const;
  // Assigns through the text; raises EG_SYNTAX when it is not assignable.
  void assign(const Value& v) const;
  // "{|..| ..}" gives that block; any other text a block without parameters whose source is
  // "{||" + text + "}".
  BlockPtr block() const;

  const macro::Node& root() const { return *root_; }
  // How deeply the tree nests (the stack its evaluation may take, in levels).
  int depth() const { return depth_; }

 private:
  std::string text_;
  MacroMode mode_;
  std::unique_ptr<macro::Node> root_;
  int depth_;
};

// Compiles a text, or returns the tree already compiled from the same text and mode.
// A syntax error (or, in restricted mode, a construct not allowed) raises EG_SYNTAX with the
// text in the description.
MacroPtr macroCompile(std::string_view text, MacroMode mode = MacroMode::Full);

Value macroEval(std::string_view text, MacroMode mode = MacroMode::Full);
BlockPtr macroBlock(std::string_view text, MacroMode mode = MacroMode::Full);
// Assigns through a target text such as "aGet[3]", "ANEV" or "SZLAFEJ->SZSZAM".
void macroAssign(std::string_view target, const Value& v);
// Whether the text compiles; the reason in *error when it does not.
bool macroCompiles(std::string_view text, std::string* error = nullptr, MacroMode mode = MacroMode::Full);

// TYPE(): the type letter of the text's value; "U" when it refers to an undefined variable or
// fails at evaluation, "UE" when it does not compile, "UI" when it calls an undefined function.
// Errors met on the way are not shown to the error block.
std::string macroType(std::string_view text);

// Number of compiled texts held by the cache, and the bytes they take (tests and diagnostics).
size_t macroCacheSize();
size_t macroCacheBytes();

// Counts bytes that a function is about to allocate against the budget of the restricted
// evaluation running on the current task; raises EG_LIMIT past it. Nothing outside one. Every
// function that can build a value much larger than its arguments calls it before it allocates.
void chargeEvalBudget(size_t bytes);
// The largest value one call builds from a size it is given.
constexpr size_t kMaxBuiltSize = size_t{1} << 30;
// A size that a function takes from an argument (a width, a count, a repetition) to build a value
// of: the one way such a size reaches an allocation. A number not above 0 (NaN too) gives 0, a
// fraction is cut off; inside a restricted evaluation `unit` bytes for each are charged to the
// budget first; anywhere, past kMaxBuiltSize bytes it raises "String overflow" naming `fn`.
// A value that is not a number gives `def`, uncharged.
size_t guardedSize(double n, const char* fn, size_t unit = 1);
size_t guardedSize(const Value& v, const char* fn, size_t unit = 1, size_t def = 0);
// Whether a restricted evaluation runs on the current task: what a pure function would otherwise
// decide for the whole run at its first call (a latch) it leaves undecided then.
bool inRestrictedEval();

}  // namespace vab::rt
