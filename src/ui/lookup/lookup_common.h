// Small helpers that the look-up routines share: blocks from C++ code, variables by name, the
// thread's hot keys, the current row's code and a descriptor's title.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/value.h"
#include "platform/table/table.h"
#include "ui/dialog_words.h"
#include "util/byname.h"

namespace vab::lookup::common {

// Hot-key codes of the thread's hot-key table.
constexpr int F2 = -1, F3 = -2, F4 = -3, F5 = -4, F7 = -6, F8 = -7, F9 = -8, F10 = -9;

inline rt::Value block(std::function<rt::Value()> fn, std::string src) {
  return rt::Value(rt::CodeBlock::fromFunction([fn = std::move(fn)](rt::Args) { return fn(); }, std::move(src)));
}
inline rt::Value blockArgs(std::function<rt::Value(rt::Args)> fn, std::string src) {
  return rt::Value(rt::CodeBlock::fromFunction(std::move(fn), std::move(src)));
}
// A block answering a logical, as a WHEN or VALID clause does.
inline rt::Value check(std::function<bool()> fn, std::string src) {
  return block([fn = std::move(fn)] { return rt::Value(fn()); }, std::move(src));
}

// A PRIVATE or PUBLIC variable, NIL when neither exists.
inline rt::Value var(std::string_view name) {
  rt::Value v;
  rt::findVar(name, v);
  return v;
}

inline rt::Value setKey(int key, const rt::Value& blk) { return util::callIfExists("SETKEY_R", {rt::Value(key), blk}); }
inline rt::Value keyOf(int key) { return util::callIfExists("SETKEY_R", {rt::Value(key)}); }

inline table::WorkArea* current() { return table::workAreas().currentArea(); }
// Field n (default the code, 1) of the current record.
inline rt::Value fieldOfRow(int n = 1) {
  table::WorkArea* wa = current();
  return wa ? wa->fieldGet(n) : rt::Value();
}

// The title in a descriptor's head, which lists change for the time of a browse.
inline rt::Value& descTitle(const rt::Value& desc) { return TableDesc(desc).head().at(2); }

// Colour pair of a row: {1,2} highlighted, {3,4} normal.
inline rt::Value colourPair(bool highlighted) {
  return highlighted ? rt::Value::array({rt::Value(1), rt::Value(2)}) : rt::Value::array({rt::Value(3), rt::Value(4)});
}

using vab::say;

}  // namespace vab::lookup::common
