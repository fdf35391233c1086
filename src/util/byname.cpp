#include "util/byname.h"

#include "platform/rt/registry.h"

namespace vab::util {

rt::Value callIfExists(std::string_view name, std::vector<rt::Value> args) {
  if (!rt::functionExists(name)) return {};
  return rt::callFunction(name, std::move(args));
}

bool logicalIfExists(std::string_view name, std::vector<rt::Value> args, bool def) {
  return callIfExists(name, std::move(args)).logicalOr(def);
}

bool markerFileFound(std::string_view file) {
  return logicalIfExists("VANFILE", {rt::Value(file)}, false);
}

}  // namespace vab::util
