// Small helpers the partner form and its field lists share: a code block over a C++ routine
// that still shows its xBase source, and a PRIVATE/PUBLIC read by name.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/rt/memvar.h"
#include "platform/rt/types.h"

namespace vab::partners::detail {

inline rt::Value block(std::function<rt::Value()> fn, std::string src) {
  return rt::Value(rt::CodeBlock::fromFunction([fn = std::move(fn)](rt::Args) { return fn(); }, std::move(src)));
}

}  // namespace vab::partners::detail
