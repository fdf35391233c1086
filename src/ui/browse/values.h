// Small value helpers the browse loops share.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "platform/rt/memvar.h"
#include "platform/rt/value.h"

namespace vab::browse {

// The variable of that name visible here (PRIVATE first, then PUBLIC); NIL when none exists.
inline rt::Value memvar(std::string_view name) {
  rt::Value v;
  return rt::findVar(name, v) ? v : rt::Value();
}

// The block's result for the arguments; NIL for anything that is no block.
inline rt::Value evalOrNil(const rt::Value& block, std::vector<rt::Value> args = {}) {
  if (!block.isBlock()) return {};
  return rt::evalBlock(block, std::span<rt::Value>(args));
}

// A member of an object; NIL for anything that is no object.
inline rt::Value memberOf(const rt::Value& obj, std::string_view name) {
  return obj.isObject() ? obj.asObject()->getMember(name) : rt::Value();
}

}  // namespace vab::browse
