// What the master-data tests share: a new data directory made by the dictionary in a folder of
// the test's own, the task opened on it in Hungarian, catalogue tables made empty beside it and
// rows written by field name through the access layer; closing puts the task back as it was.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/dict/catalogue.h"
#include "db/dict/create.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"

namespace vab::testing {

// A catalogue table made empty at `path` (its own layout, then `extra` fields).
inline void makeCatalogueTable(const std::string& file, const std::string& path,
                               const std::vector<table::FieldDef>& extra = {}) {
  for (const auto& t : db::Catalogue::builtin().tables()) {
    if (t.file != file) continue;
    std::vector<table::FieldDef> fields;
    for (const auto& f : t.fields) fields.push_back({f.name, f.type, f.width, f.decimals});
    fields.insert(fields.end(), extra.begin(), extra.end());
    table::createTable(path, fields);
    return;
  }
  ADD_FAILURE() << "no catalogue table " << file;
}

// Rows written by field name through the access layer (the indexes know them); `deleted` marks
// every row written as deleted. `Rows` holds (field name, value) pairs per row.
template <class Rows>
void seedTable(const char* descName, const Rows& rows, bool deleted = false) {
  const rt::Value desc = rt::publics::get(descName);
  ASSERT_TRUE(TableDesc::isDescriptor(desc)) << descName;
  ASSERT_TRUE(DBSELECT(desc));
  for (const auto& r : rows) {
    ASSERT_TRUE(DB_IO(desc, DBIO_APPEND));
    table::WorkArea* w = table::workAreas().currentArea();
    for (const auto& [name, v] : r) {
      ASSERT_GT(w->fieldPos(name), 0) << descName << "." << name;
      w->fieldPut(name, v);
    }
    if (deleted) w->deleteRecord();
  }
  DB_IO(desc, DBIO_COMMIT);
  DB_IO(desc, DBIO_UNLOCK);
  DB_IO(desc, DBIO_CLOSE);
}

// Appends one record (field name, value pairs) to the table of the descriptor `descName`, written
// as deleted when asked, committed and unlocked; the table stays the current work area.
template <class Fields>
void appendRecord(const char* descName, const Fields& fields, bool deleted = false) {
  const rt::Value desc = rt::publics::get(descName);
  ASSERT_TRUE(DBSELECT(desc));
  ASSERT_TRUE(DB_IO(desc, DBIO_APPEND));
  table::WorkArea* w = table::workAreas().currentArea();
  for (const auto& [name, v] : fields) {
    ASSERT_GT(w->fieldPos(name), 0) << descName << "." << name;
    w->fieldPut(name, v);
  }
  if (deleted) w->deleteRecord();
  w->commit();
  w->unlockAll();
}

// The stock of an article at warehouse 1 as the stock table holds it: opening + in - out.
inline double stockAtFirstWarehouse(const char* article) {
  EXPECT_TRUE(DBSELECT(rt::publics::get("raktar"), rt::Value(false), rt::Value(0)));
  table::WorkArea* w = table::workAreas().currentArea();
  for (w->goTop(); !w->eof(); w->skip(1))
    if (w->fieldGet(1).numberOr(0) == 1 && rt::alltrim(w->fieldGet(2).stringOr("")) == article)
      return w->fieldGet(3).numberOr(0) + w->fieldGet(6).numberOr(0) - w->fieldGet(8).numberOr(0);
  return 0;
}

class MasterTest : public ::testing::Test {
 protected:
  // A clean start and a new data directory in "<temp>/vab-<prefix>-<n>/DATA", n counting the
  // program's data directories (the test program's temporary folder is its own); the task is not
  // on it yet, so tables can be made or replaced first. The paths stay short: some land in
  // fields of the tables.
  void makeDataDir(const char* prefix) {
    gui::test::app();
    rt::publics::clearAll();
    access_detail::resetForTests();
    access_detail::setRetryWait([](int) {});
    static int made = 0;
    dir_ = std::filesystem::temp_directory_path() / ("vab-" + std::string(prefix) + "-" + std::to_string(++made));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    data_ = dir_ / "DATA";
    db::createDataDir({data_.string(), "Demo Kft.", 1});
  }

  // The task on the data directory with its tables described (`hungarian` sets lHun too).
  void openDataDir(bool hungarian = true) {
    rt::setTaskDataDir(data_.string());
    rt::setDefaultDataDir(data_.string());
    rt::publics::set("R_Nyelv", 1);
    if (hungarian) rt::publics::set("lHun", true);
    rt::callFunction("FILESTPH");
    rt::callFunction("FILES");
  }

  // Everything closed, the task off the data directory and the folder gone.
  void closeDataDir() {
    table::workAreas().closeAll();
    rt::setTaskDataDir("");
    rt::setDefaultDataDir("");
    rt::publics::clearAll();
    access_detail::setRetryWait({});
    access_detail::resetForTests();
    std::filesystem::remove_all(dir_);
  }

  std::filesystem::path dir_, data_;
};

}  // namespace vab::testing
