// A new data directory of the demo firm as the program's tests start it: the dictionary's
// tables, the run's settings (Hungarian), the descriptors (FILES) and the help table.
#pragma once

#include <filesystem>

#include "db/dict/create.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"

namespace vab::testing {

inline void startDemoDataDir(const std::filesystem::path& dir) {
  std::filesystem::remove_all(dir);
  db::createDataDir({dir.string(), "Demo Kft.", 1});
  rt::setTaskDataDir(dir.string());
  rt::setDefaultDataDir(dir.string());
  rt::publics::set("R_Nyelv", 1);
  rt::publics::set("lHun", true);
  rt::callFunction("FILES");
  rt::callFunction("HELPSET", {rt::Value(true), rt::Value(0), rt::Value(0)});
}

}  // namespace vab::testing
