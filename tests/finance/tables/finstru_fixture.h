// What the tests of the finance field lists share: a data directory, tables made in it with
// their descriptors as publics, and python3-dbf's reading of a table.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/data_dir_fixture.h"
#include "finance/tables/structures.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/python_reader.h"
#include "platform/table/table.h"

namespace vab::finance::finstru_test {

// "name T(w,d) ..." on the first line, then one line per record: each value stripped, '|' between.
inline const char* const kReadTable = R"PY(
import sys, dbf
t = dbf.Table(sys.argv[1])
t.open(dbf.READ_ONLY)
out = open(sys.argv[2], 'w', encoding='utf-8')
out.write(' '.join(s.upper() for s in t.structure()) + '\n')
for r in t:
    out.write('|'.join(('' if v is None else str(v).rstrip()) for v in (r[i] for i in range(len(r)))) + '\n')
t.close()
)PY";

class FinstruTest : public vab::testing::DataDirTest {
 protected:
  FinstruTest() : DataDirTest("finstru", "N", [](int) {}) {}

  // Creates the table file, its descriptor under the public `alias` (lower-case file name when
  // empty) and the records given (values by field position).
  rt::Value make(const std::string& file, const Structure& fields, const std::vector<std::vector<rt::Value>>& rows = {},
                 std::string alias = {}) {
    std::filesystem::remove(root_ + "/" + file + ".DBF");
    table::createTable(root_ + "/" + file + ".DBF", fields);
    const rt::Value d = makeDescriptor(TableHead{file, file, false, {}});
    if (alias.empty()) alias = rt::lower(file);
    rt::publics::set(alias, d);
    EXPECT_TRUE(DBSELECT(d, rt::Value(false), rt::Value(0)));
    table::WorkArea& a = table::workAreas().need("test");
    for (const auto& row : rows) {
      EXPECT_TRUE(a.append());
      for (size_t i = 0; i < row.size(); ++i)
        if (!row[i].isNil()) a.fieldPut(static_cast<int>(i) + 1, row[i]);
    }
    a.commit();
    DB_IO(d, DBIO_CLOSE);
    return d;
  }
  // Selects the table of the descriptor (its structure is then the current one).
  void select(const rt::Value& d) { ASSERT_TRUE(DBSELECT(d, rt::Value(false), rt::Value(0))); }

  // The table as python3-dbf reads it.
  std::string read(const std::string& file) {
    const std::string out = root_ + "/read.txt";
    if (table::testing::runPython(root_ + "/read.py", kReadTable, {root_ + "/" + file + ".DBF", out}) != 0)
      return "python3-dbf failed";
    std::ifstream in(out);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string bytes(const std::string& file) {
    std::ifstream in(root_ + "/" + file + ".DBF", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void marker(const std::string& name) { std::ofstream(root_ + "/" + name) << ""; }
  // A switch routine answering `on` for this test (the registry is restored after each test).
  void switchTo(const char* name, bool on) {
    rt::registerFunction(name, [on](rt::Args) { return rt::Value(on); });
  }
};

// "NAME T w d" of each field, space-separated, as a compact form of a list.
inline std::string shape(const Structure& s) {
  std::string out;
  for (const auto& f : s) {
    if (!out.empty()) out += ' ';
    out += f.name + ':' + f.type + std::to_string(f.len) + (f.dec ? "." + std::to_string(f.dec) : "");
  }
  return out;
}
inline std::vector<std::string> names(const Structure& s) {
  std::vector<std::string> out;
  for (const auto& f : s) out.push_back(f.name);
  return out;
}

}  // namespace vab::finance::finstru_test
