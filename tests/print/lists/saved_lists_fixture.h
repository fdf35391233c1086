// Common ground of the saved-lists tests: the seven fields of KIMUTVEZ, a fresh data folder
// with DBF/NTX tables, and the menu table MENUDBF (its descriptor and the workstation line
// look-up as stand-ins, the table itself made empty and opened).
#pragma once

#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/engine/engine.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "util/util_test_support.h"

namespace vab::test {

inline const std::vector<table::FieldDef> kSavedListFields{
    {"KVPROC", 'C', 40, 0}, {"KVKIMNEV", 'C', 50, 0}, {"KVLEVMEZO", 'C', 100, 0}, {"KVLSTMEZO", 'C', 200, 0},
    {"KVUSER", 'C', 4, 0},  {"KVFELT", 'M', 10, 0},   {"KVBOOKM", 'C', 20, 0}};

class SavedListsBase : public testing::UtilTest {
 protected:
  void SetUp() override {
    gui::test::app();
    UtilTest::SetUp();
    access_detail::resetForTests();
    table::setDefaultEngine(table::Engine::DbfNtx);
  }
  void TearDown() override {
    table::workAreas().closeAll();
    access_detail::resetForTests();
    engine_detail::resetForTests();
    UtilTest::TearDown();
  }
  // MENUDBF's descriptor (ordered by MENUAZON) and FELHNETID: the line of an id in a list text.
  void provideMenuLookups() {
    provide("MENUDBF", [](rt::Args) {
      return makeDescriptor({"MENUDBF", "Menü", false, {}}, {}, {}, {IndexSpec{"MENUAZON", "MENUAZON", rt::Value(), false, rt::Value(), rt::Value()}});
    });
    provide("FELHNETID", [](rt::Args a) {
      const auto lines = rt::memoLines(a[2].stringOr(""), 79);
      for (size_t i = 0; i < lines.size(); ++i)
        if (rt::rtrim(lines[i]) == a[1].stringOr("")) return rt::Value(static_cast<int>(i + 1));
      return rt::Value(0);
    });
  }
  // An empty MENUDBF in the data folder, opened exclusively in a new area.
  table::WorkArea& createMenuTable() {
    table::createTable((dir_ / "MENUDBF.DBF").string(),
                       {{"MENUAZON", 'C', 10, 0}, {"MENUSZOVEG", 'C', 40, 0}, {"MENUPROC", 'C', 40, 0}, {"MENURET", 'C', 20, 0},
                        {"MENUILL", 'C', 10, 0}, {"MENUSKIP", 'L', 1, 0}, {"MENUHELP", 'M', 10, 0}},
                       table::Engine::DbfNtx);
    table::OpenSpec spec;
    spec.file = (dir_ / "MENUDBF.DBF").string();
    return *table::workAreas().area(table::workAreas().use(spec, 0));
  }
};

}  // namespace vab::test
