// What the program's acceptance tests share: a data directory made as `vab --create-data`
// makes it, with the start-up's dictionary and help set up in Hungarian, rows written into its
// tables through the access layer and read back by python3-dbf, an outside tool.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/access/access.h"
#include "db/dict/catalogue.h"
#include "db/dict/create.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/python_reader.h"
#include "platform/table/server.h"
#include "platform/table/table.h"
#include "tax/online/print_hooks.h"

namespace vab::testing {

// An empty place under the temp folder named after `name` and the process, so that tests
// running at once do not share it; whatever an earlier run left there is gone.
inline std::filesystem::path freshDir(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  return dir;
}

// `dir` the current and default data directory, the texts Hungarian, as the start-up leaves them.
inline void startIn(const std::filesystem::path& dir) {
  rt::setTaskDataDir(dir.string());
  rt::setDefaultDataDir(dir.string());
  rt::publics::set("R_Nyelv", 1);
  rt::publics::set("lHun", true);
}

// The documents' work files in "WORK" under `dir`, where VAB_WORK_DIR sends them; the test
// unsets VAB_WORK_DIR when it ends.
inline void useWorkDir(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir / "WORK");
  ::setenv("VAB_WORK_DIR", (dir / "WORK").c_str(), 1);
}

// A new data directory named after `name` and the process, the current and default one, its
// tables described and its help set up, as the start-up leaves them.
inline std::filesystem::path startInNewDataDir(const std::string& name) {
  const std::filesystem::path dir = freshDir(name);
  db::createDataDir({dir.string(), "Demo Kft.", 1});
  startIn(dir);
  rt::callFunction("FILES");
  rt::callFunction("HELPSET", {rt::Value(true), rt::Value(0), rt::Value(0)});
  return dir;
}

// Tables an installation adds beside those `--create-data` makes: empty, as the catalogue
// describes them; one already there is kept. When `dir` is the current data directory of a
// station whose tables are on a server database, they are made there.
inline void addCatalogueTables(const std::filesystem::path& dir, const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    const db::CatalogueTable* t = db::Catalogue::builtin().table(file);
    ASSERT_TRUE(t) << file;
    std::string path = (dir / (t->file + ".DBF")).string();
    if (!serverDatabase().empty() && std::filesystem::path(rt::taskDataDir()) == dir) path = realPath(t->file + ".DBF");
    if (table::server::isServerPath(path) ? table::server::tableExists(path) : std::filesystem::exists(path)) continue;
    std::vector<table::FieldDef> fields;
    for (const auto& f : t->fields) fields.push_back({f.name, f.type, f.width, f.decimals});
    table::createTable(path, fields);
  }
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

// The same into the table of the public descriptor `name`.
inline void seed(const char* name, const std::vector<std::vector<rt::Value>>& rows) {
  const rt::Value desc = rt::publics::get(name);
  ASSERT_TRUE(TableDesc::isDescriptor(desc)) << name;
  seed(desc, rows);
}

// Rows given field by field, into the table of the public descriptor `name`; a field the table
// does not have fails the test rather than being dropped.
using FieldValues = std::vector<std::pair<const char*, rt::Value>>;
inline void seedFields(const char* name, const std::vector<FieldValues>& rows) {
  const rt::Value desc = rt::publics::get(name);
  ASSERT_TRUE(TableDesc::isDescriptor(desc)) << name;
  ASSERT_TRUE(DBSELECT(desc));
  for (const FieldValues& r : rows) {
    ASSERT_TRUE(DB_IO(desc, DBIO_APPEND));
    table::WorkArea* w = table::workAreas().currentArea();
    for (const auto& [field, v] : r) {
      ASSERT_GT(w->fieldPos(field), 0) << name << "." << field;
      w->fieldPut(field, v);
    }
  }
  DB_IO(desc, DBIO_COMMIT);
  DB_IO(desc, DBIO_UNLOCK);
  DB_IO(desc, DBIO_CLOSE);
}

inline constexpr const char* kReadBackScript = R"PY(
import sys, dbf
t = dbf.Table(sys.argv[1], codepage='cp852')
t.open(dbf.READ_ONLY)
names = sys.argv[3].split(',')
out = open(sys.argv[2], 'w', encoding='utf-8')
for r in t:
    cells = [str(r[n.lower()]).strip() for n in names]
    out.write('|'.join(cells) + ('|*' if dbf.is_deleted(r) else '') + '\n')
t.close()
)PY";

// The rows of table `file` of `dir` as python3-dbf reads them: the named fields (comma
// separated) joined by "|", "|*" after a deleted row. Closes the work areas first, so that all
// that was written is on disk.
inline std::vector<std::string> readBack(const std::filesystem::path& dir, const std::string& file, const std::string& names) {
  table::workAreas().closeAll();
  const std::string out = (dir / "read.txt").string();
  EXPECT_EQ(table::testing::runPython((dir / "read.py").string(), kReadBackScript, {(dir / (file + ".DBF")).string(), out, names}), 0);
  std::ifstream in(out);
  std::vector<std::string> rows;
  for (std::string l; std::getline(in, l);) rows.push_back(l);
  return rows;
}

// What a test leaves behind of its data directory: nothing open, the real clock, no current or
// default data directory, no publics, and the directory gone.
inline void leaveDataDir(const std::filesystem::path& dir) {
  table::workAreas().closeAll();
  // Whether the online invoice log is kept is decided once a run: the next test's data
  // directory decides anew.
  tax::print_hooks_detail::reset();
  rt::clock::setFixed(std::nullopt);
  rt::setTaskDataDir("");
  rt::setDefaultDataDir("");
  rt::publics::clearAll();
  std::filesystem::remove_all(dir);
}

}  // namespace vab::testing
