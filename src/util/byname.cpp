#include "util/byname.h"

#include <span>

#include "platform/rt/error.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"

namespace vab::util {

rt::Value callIfExists(std::string_view name, std::vector<rt::Value> args) {
  // One look-up of the name: progress reports call through here every few records.
  const rt::FunctionInfo* fi = rt::findFunction(name);
  if (!fi) {
    rt::functionExists(name);  // notes the name as asked for but missing
    return {};
  }
  return fi->fn(rt::Args(std::span<rt::Value>(args)));
}

bool logicalIfExists(std::string_view name, std::vector<rt::Value> args, bool def) {
  return callIfExists(name, std::move(args)).logicalOr(def);
}

bool markerFileFound(std::string_view file) {
  return logicalIfExists("VANFILE", {rt::Value(file)}, false);
}

rt::Value varValue(std::string_view name) {
  rt::Value v;
  rt::findVar(name, v);
  return v;
}

rt::Value varBlock(const std::string& name) {
  return rt::Value(rt::CodeBlock::fromFunction([name](rt::Args b) {
    if (b.count() >= 1 && !b[1].isNil()) rt::assignVar(name, b[1]);
    return varValue(name);
  }));
}

rt::Value readSetting(std::string_view name) {
  rt::Value value;
  rt::Value previous;
  const bool handler = rt::functionExists("SMERROR");
  if (handler) previous = rt::setErrorBlock(rt::Value(rt::macroBlock("{|oError| SMError(oError)}")));
  try {
    if (handler || rt::varExists(name)) value = rt::macroEval(name);
  } catch (const rt::RuntimeError&) {
    // The handler has made the setting, but the failed read does not go on: read it again.
    value = rt::Value();
    rt::findVar(name, value);
  }
  if (handler) rt::setErrorBlock(previous);
  return value;
}

int languageIndex() {
  rt::Value v = callIfExists("R_NYELVM");
  int i = v.isNumeric() ? static_cast<int>(v.asInt()) : 1;
  return i < 1 || i > 3 ? 1 : i;
}

std::string pick3(const char* hu, const char* de, const char* en) {
  switch (languageIndex()) {
    case 2: return de;
    case 3: return en;
    default: return hu;
  }
}

}  // namespace vab::util

namespace vab::util {

rt::Value callOrSay(const char* name, std::vector<rt::Value> args, const std::string& what) {
  if (rt::functionExists(name)) return rt::callFunction(name, std::move(args));
  static const char* const missing[] = {"nem érhető el ebben a változatban.", "ist in dieser Version nicht verfügbar.",
                                        "is not available in this version."};
  callIfExists("RMESSAGEBOX", {rt::Value(), rt::Value(), rt::Value(what + "|" + missing[languageIndex() - 1])});
  return rt::Value();
}

}  // namespace vab::util
