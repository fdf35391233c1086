// What the currency tests share: a new data directory with the rate tables of a chosen model
// made beside the dictionary's own tables, the dictionary run over it (which describes them and
// fixes the rate model), rows written by field name, and everything put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "db/access/access.h"
#include "db/dict/catalogue.h"
#include "db/dict/create.h"
#include "master/currencies/bank_lookup.h"
#include "master/currencies/rate_tables.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"

namespace vab::testing::currencies {

using rt::Value;
using Row = std::vector<std::pair<const char*, Value>>;

inline rt::Date ymd(int y, int m, int d) { return rt::Date::fromYmd(y, m, d); }

// The fields of a catalogue table or of one of its other layouts.
inline std::vector<table::FieldDef> layoutFields(const char* file, const char* variant = nullptr) {
  const db::Catalogue& c = db::Catalogue::builtin();
  const db::CatalogueTable* t = variant ? c.variant(file, variant) : c.table(file);
  std::vector<table::FieldDef> fields;
  if (!t) {
    ADD_FAILURE() << "no layout " << file << " " << (variant ? variant : "");
    return fields;
  }
  for (const auto& f : t->fields) fields.push_back({f.name, f.type, f.width, f.decimals});
  return fields;
}

// Which rate tables the data directory holds.
struct RateFiles {
  const char* deviza = nullptr;  // nullptr: the dictionary's own list; "DATED4" or "DATED5"
  bool deviza0 = false;
  bool arf = false;  // ARF and ARFM
  bool vbank = false;
};

class CurrencyDir {
 public:
  void make(const RateFiles& files, const char* prefix = "cur") {
    gui::test::app();
    rt::publics::clearAll();
    access_detail::resetForTests();
    access_detail::setRetryWait([](int) {});
    vab::currencies::currencies_detail::resetForTests();
    vab::currencies::currencies_detail::resetLookupForTests();
    static int made = 0;
    dir_ = std::filesystem::temp_directory_path() / ("vab-" + std::string(prefix) + "-" + std::to_string(++made));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    data_ = dir_ / "DATA";
    db::createDataDir({data_.string(), "Demo Kft.", 1});
    auto make = [&](const char* file, std::vector<table::FieldDef> fields) {
      table::createTable((data_ / (std::string(file) + ".DBF")).string(), fields);
    };
    if (files.deviza) make("DEVIZA", layoutFields("DEVIZA", files.deviza));
    if (files.deviza0) make("DEVIZA0", layoutFields("DEVIZA0"));
    if (files.arf) {
      make("ARF", layoutFields("ARF"));
      make("ARFM", layoutFields("ARFM"));
    }
    if (files.vbank) make("VBANK", layoutFields("VBANK"));
  }
  // The task on the data directory, the dictionary run over it (settings first: `before`).
  template <class F>
  void open(F&& before) {
    rt::setTaskDataDir(data_.string());
    rt::setDefaultDataDir(data_.string());
    rt::publics::set("R_Nyelv", 1);
    rt::publics::set("lHun", true);
    before();
    rt::callFunction("FILESTPH");
    rt::callFunction("FILES");
  }
  void open() {
    open([] {});
  }
  void close() {
    table::workAreas().closeAll();
    rt::setTaskDataDir("");
    rt::setDefaultDataDir("");
    rt::publics::clearAll();
    rt::clock::setFixed(std::nullopt);
    access_detail::setRetryWait({});
    access_detail::resetForTests();
    vab::currencies::currencies_detail::resetForTests();
    vab::currencies::currencies_detail::resetLookupForTests();
    std::filesystem::remove_all(dir_);
  }
  // Rows appended through the descriptor `desc` in the order given.
  void seed(const char* desc, const std::vector<Row>& rows) {
    const Value d = rt::publics::get(desc);
    ASSERT_TRUE(TableDesc::isDescriptor(d)) << desc;
    ASSERT_TRUE(DBSELECT(d));
    for (const Row& r : rows) {
      ASSERT_TRUE(DB_IO(d, DBIO_APPEND));
      table::WorkArea* w = table::workAreas().currentArea();
      for (const auto& [name, v] : r) {
        ASSERT_GT(w->fieldPos(name), 0) << desc << "." << name;
        w->fieldPut(name, v);
      }
    }
    DB_IO(d, DBIO_COMMIT);
    DB_IO(d, DBIO_UNLOCK);
    DB_IO(d, DBIO_CLOSE);
  }
  std::string file(const std::string& name) const { return (data_ / name).string(); }
  const std::filesystem::path& data() const { return data_; }

 private:
  std::filesystem::path dir_, data_;
};

}  // namespace vab::testing::currencies
