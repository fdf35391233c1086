// The lengths of the partner and article name keys, from their marker files. Registered only
// when nobody has registered them: the owner's registration replaces these.
#include <cmath>

#include "db/dict/dictionary.h"
#include "platform/rt/registry.h"

namespace vab::db {

namespace {

// The marker file's number when above 5 and at most `max`, without blanks; else `dflt`.
rt::Value nameKeyLength(const char* file, int max, const char* dflt) {
  const std::optional<double> n = markerNumber(file);
  if (!n || !(*n > 5 && *n <= max)) return rt::Value(dflt);
  return rt::Value(std::to_string(static_cast<int>(std::floor(*n))));
}

}  // namespace

VAB_REGISTER(dict_name_keys) {
  if (!rt::findFunction("PNEVILEN"))
    rt::registerFunction("PNEVILEN", [](rt::Args) { return nameKeyLength("PNEVILEN.TXT", 35, "15"); }, 0, 0);
  if (!rt::findFunction("ANEVILEN"))
    rt::registerFunction("ANEVILEN", [](rt::Args) { return nameKeyLength("ANEVILEN.TXT", 50, "25"); }, 0, 0);
}

}  // namespace vab::db
