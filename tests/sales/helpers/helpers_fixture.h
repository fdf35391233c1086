// A data directory of its own for the document-helper tests, with tables made from a field list
// and a descriptor, filled with rows.
#pragma once

#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/data_dir_fixture.h"
#include "platform/rt/memvar.h"
#include "platform/table/table.h"

namespace vab::testing {

class HelpersTest : public DataDirTest {
 protected:
  HelpersTest() : DataDirTest("helpers", "I", [](int) {}) {}

  void SetUp() override {
    DataDirTest::SetUp();
    table::setDefaultEngine(table::Engine::DbfNtx);
  }

  // Creates FILE.DBF with the fields, its descriptor in the PUBLIC `var` (one index per key) and
  // the rows; the table is left closed.
  rt::Value makeTable(const std::string& file, const std::string& var, const std::vector<table::FieldDef>& fields,
                      const std::vector<std::string>& keys, const std::vector<std::vector<rt::Value>>& rows = {}) {
    table::createTable(root_ + "/" + file + ".DBF", fields);
    std::vector<IndexSpec> ixs;
    for (size_t i = 0; i < keys.size(); ++i) ixs.push_back(ix((file + std::to_string(i + 1)).c_str(), keys[i].c_str()));
        const rt::Value desc = makeDescriptor({file, file, false, {}}, {}, {}, ixs);
    rt::publics::set(var, desc);
    append(desc, rows);
    return desc;
  }

  void append(const rt::Value& desc, const std::vector<std::vector<rt::Value>>& rows) {
    EXPECT_TRUE(DBSELECT(desc, rt::Value(false), rt::Value(1)));
    table::WorkArea& w = *table::workAreas().currentArea();
    for (const auto& row : rows) {
      EXPECT_TRUE(w.append());
      for (size_t i = 0; i < row.size(); ++i)
        if (!row[i].isNil()) w.fieldPut(static_cast<int>(i) + 1, row[i]);  // NIL: left empty
      w.unlockAll();
    }
    w.commit();
    table::workAreas().close(w.number());
  }

  static rt::Value date(int y, int m, int d) { return rt::Value(rt::Date::fromYmd(y, m, d)); }
};

}  // namespace vab::testing
