// What the program's acceptance tests share: a data directory made as `vab --create-data`
// makes it, with the start-up's dictionary and help set up in Hungarian, and rows written into
// its tables through the access layer.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/dict/create.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"

namespace vab::testing {

// A new data directory named after `name` and the process, the current and default one, its
// tables described and its help set up, as the start-up leaves them.
inline std::filesystem::path startInNewDataDir(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  db::createDataDir({dir.string(), "Demo Kft.", 1});
  rt::setTaskDataDir(dir.string());
  rt::setDefaultDataDir(dir.string());
  rt::publics::set("R_Nyelv", 1);
  rt::publics::set("lHun", true);
  rt::callFunction("FILES");
  rt::callFunction("HELPSET", {rt::Value(true), rt::Value(0), rt::Value(0)});
  return dir;
}

// Rows written through the access layer, so that the indexes know them.
inline void seed(const rt::Value& desc, const std::vector<std::vector<rt::Value>>& rows) {
  ASSERT_TRUE(DBSELECT(desc));
  for (const auto& r : rows) {
    ASSERT_TRUE(DB_IO(desc, DBIO_APPEND));
    table::WorkArea* w = table::workAreas().currentArea();
    for (size_t i = 0; i < r.size(); ++i) w->fieldPut(static_cast<int>(i) + 1, r[i]);
  }
  DB_IO(desc, DBIO_COMMIT);
  DB_IO(desc, DBIO_UNLOCK);
  DB_IO(desc, DBIO_CLOSE);
}

}  // namespace vab::testing
