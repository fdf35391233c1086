#include "tools/maintenance/repair_files.h"

#include <cmath>
#include <filesystem>
#include <functional>

#include "platform/rt/files.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "tools/maintenance/movement_repairs.h"
#include "ui/dialog_words.h"
#include "util/byname.h"

namespace vab::tools {

namespace {

constexpr const char* kDone = "Kész";

std::function<void(const std::string&)>& fileHook() {
  static std::function<void(const std::string&)> h;
  return h;
}

using vab::say;

}  // namespace

namespace repair_files {

void step(const char* name) {
  if (fileHook()) fileHook()(name);
}

std::string here(const char* name) { return rt::resolveTaskPath(name); }

bool exists(const char* name) { return std::filesystem::exists(here(name)); }

bool writeDone(const char* name) {
  step(name);
  std::string error;
  if (rt::writeFileAtomic(here(name), kDone, &error)) return true;
  say("A(z) " + std::string(name) + " nem írható: " + error);
  return false;
}

bool lineNumber(std::string_view line, double& out) {
  const std::string_view t = rt::alltrim(line);
  out = 0;
  if (t.empty()) return true;
  size_t used = 0;
  out = rt::parseNumber(t, &used);
  return used == t.size() && out >= 0 && out == std::floor(out);
}

}  // namespace repair_files

namespace repairs_detail {
void setFileStepHook(std::function<void(const std::string& file)> hook) { fileHook() = std::move(hook); }
}  // namespace repairs_detail

}  // namespace vab::tools
