// What the database-layer tests share: an index entry for a descriptor, and a fixture with a
// data directory of its own (in memory where /dev/shm is there), a task working in it, a
// message box that answers one letter, and the access layer's state reset around each test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"

namespace vab::testing {

inline IndexSpec ix(const char* name, const char* key) {
  IndexSpec s;
  s.name = name;
  s.key = key;
  return s;
}

// An open of a table file (under an alias of its own when given).
inline table::OpenSpec openSpec(const std::string& file, const std::string& alias = {}) {
  table::OpenSpec s;
  s.file = file;
  s.alias = alias;
  return s;
}

// The first numeric field of a table in record order, deleted records negative; each live value
// must be found by the table's first index. The table is opened through its descriptor and
// closed again.
inline std::vector<int> recordCodes(const rt::Value& desc, const std::string& alias) {
  std::vector<int> out;
  EXPECT_TRUE(DBSELECT(desc, rt::Value(false), rt::Value(1)));
  table::WorkArea* wa = table::workAreas().area(table::workAreas().areaOf(alias));
  if (!wa) return out;
  rt::currentTask().settings.deleted = false;
  for (uint32_t r = 1; r <= wa->lastRec(); ++r) {
    wa->goTo(r);
    const int k = static_cast<int>(wa->fieldGet(1).numberOr(0));
    out.push_back(wa->deleted() ? -k : k);
  }
  rt::currentTask().settings.deleted = true;
  for (int k : out) {
    if (k > 0) {
      EXPECT_TRUE(wa->seek(rt::Value(k))) << k;
    }
  }
  DB_IO(desc, DBIO_CLOSE);
  return out;
}

// A table of the data directory (on the server when one is set) made with its fields, and its
// descriptor, with an index order per key (FILE1, FILE2, …), set in the public `var`.
inline rt::Value describedTable(const std::string& file, const std::string& var, const std::vector<table::FieldDef>& fields,
                                const std::vector<std::string>& keys) {
  table::createTable(realPath(file + ".DBF"), fields);
  std::vector<IndexSpec> ixs;
  for (size_t i = 0; i < keys.size(); ++i) ixs.push_back(ix((file + std::to_string(i + 1)).c_str(), keys[i].c_str()));
  const rt::Value desc = makeDescriptor({file, file, false, {}}, {}, {}, ixs);
  rt::publics::set(var, desc);
  return desc;
}

class DataDirTest : public ::testing::Test {
 protected:
  // `name` names the task and the folder ("vab_<name>_..."); MESSAGEBOX answers `boxAnswer`;
  // `retryWait` stands in for the access layer's wait between tries.
  DataDirTest(std::string name, std::string boxAnswer, std::function<void(int)> retryWait)
      : name_(std::move(name)), boxAnswer_(std::move(boxAnswer)), retryWait_(std::move(retryWait)) {}

  // The state of the layer under test, reset before each test and again after it.
  virtual void resetState() {}

  void SetUp() override {
    std::filesystem::path base =
        std::filesystem::exists("/dev/shm") ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
    std::string tmpl = (base / ("vab_" + name_ + "_XXXXXX")).string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    rt::publics::clearAll();
    access_detail::resetForTests();
    resetState();
    access_detail::setRetryWait(retryWait_);
    rt::registerFunction("MESSAGEBOX", [answer = boxAnswer_](rt::Args) { return rt::Value(answer); });
    task_ = std::make_unique<rt::Task>(name_);
    scope_ = std::make_unique<rt::TaskScope>(*task_);
    rt::setTaskDataDir(root_);
  }

  void TearDown() override {
    table::workAreas().closeAll();
    rt::setTaskDataDir("");
    scope_.reset();
    task_.reset();
    rt::unregisterFunction("MESSAGEBOX");
    access_detail::setRetryWait({});
    resetState();
    rt::publics::clearAll();
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }

  std::string root_;
  std::unique_ptr<rt::Task> task_;
  std::unique_ptr<rt::TaskScope> scope_;

 private:
  std::string name_;
  std::string boxAnswer_;
  std::function<void(int)> retryWait_;
};

}  // namespace vab::testing
