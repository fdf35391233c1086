// What the nodes of a compiled text (macro_tree.h) need of the macro compiler (macro.h) without
// including it: the modes a text is compiled in, the budget of a restricted evaluation, and the
// compiled text by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vab::rt {

// Full: the program's own texts. Restricted: texts from outside the program's own tables; only
// field and variable reads and functions registered as pure are allowed, anything else is a
// compile error. Letter: restricted, under the same budget, and besides the pure functions those
// registered as letter functions (whose effects stay in the letter being printed: control codes
// and fonts of the current print job, its date format, lines of the current job). Only the
// letter template engine compiles in this mode.
enum class MacroMode : uint8_t { Full, Restricted, Letter };
// Restricted and Letter texts: no assignment, no "&", no object access, the budget.
constexpr bool isRestrictedMode(MacroMode m) { return m != MacroMode::Full; }

// One restricted evaluation may allocate at most this much and take at most this many steps
// (calls and operators): past either it raises EG_LIMIT, so that a hostile text cannot hold the
// program or its memory.
constexpr size_t kRestrictedBytes = size_t{16} << 20;
constexpr uint64_t kRestrictedSteps = 100000;

class Macro;
// A compiled text is always held by a MacroPtr (blocks made from it keep it alive).
using MacroPtr = std::shared_ptr<const Macro>;

}  // namespace vab::rt
