// What the partner tests share: a new data directory (with the EU country table), rows written
// by field name through the access layer, the running form's value array and active entry, and
// a message box that records what it showed and answers from a queue.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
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
#include "ui/form/entry_state.h"

namespace vab::testing {

using rt::Value;
using FieldValues = std::vector<std::pair<const char*, Value>>;

// An entry field as the checks see it: its value and whether it was changed in this visit.
class FakeEntry : public rt::Object {
 public:
  FakeEntry(bool changed, Value value) : changed_(changed), value_(std::move(value)) {}
  std::string className() const override { return "FAKEENTRY"; }
  Value getMember(std::string_view name) override { return rt::upper(name) == "CHANGED" ? Value(changed_) : Value(); }
  Value callMethod(std::string_view name, rt::Args) override { return rt::upper(name) == "GETDATA" ? value_ : Value(); }

 private:
  bool changed_;
  Value value_;
};

class PartnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    rt::publics::clearAll();
    access_detail::resetForTests();
    access_detail::setRetryWait([](int) {});
    dir_ = std::filesystem::temp_directory_path() /
           ("vab-partner-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    data_ = dir_ / "DATA";
    db::createDataDir({data_.string(), "Demo Kft.", 1});
    makeCatalogueTable("EUORSZAG");
    makeCatalogueTable("PSZEMELY");
    extraTables();
    rt::setTaskDataDir(data_.string());
    rt::setDefaultDataDir(data_.string());
    rt::publics::set("R_Nyelv", 1);
    rt::publics::set("lHun", true);
    rt::callFunction("FILESTPH");
    rt::callFunction("FILES");
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      titles.push_back(a[2].stringOr(""));
      boxes.push_back(a[3].stringOr(""));
      letters.push_back(a[5].stringOr(""));
      if (answers.empty()) return Value("");
      const std::string r = answers.front();
      answers.pop_front();
      return Value(r);
    });
  }

  void TearDown() override {
    form::SETOGETACTIVE(Value());
    table::workAreas().closeAll();
    rt::setTaskDataDir("");
    rt::setDefaultDataDir("");
    rt::publics::clearAll();
    access_detail::setRetryWait({});
    access_detail::resetForTests();
    std::filesystem::remove_all(dir_);
  }

  // Tables a test wants made or replaced before the dictionary runs.
  virtual void extraTables() {}

  void makeCatalogueTable(const std::string& file, const std::vector<table::FieldDef>& extra = {}) {
    for (const auto& t : db::Catalogue::builtin().tables()) {
      if (t.file != file) continue;
      std::vector<table::FieldDef> fields;
      for (const auto& f : t.fields) fields.push_back({f.name, f.type, f.width, f.decimals});
      fields.insert(fields.end(), extra.begin(), extra.end());
      std::filesystem::remove(data_ / (file + ".DBF"));
      table::createTable((data_ / (file + ".DBF")).string(), fields);
      return;
    }
    FAIL() << "no " << file << " in the catalogue";
  }

  static void seed(const char* descName, const std::vector<FieldValues>& rows) {
    const Value desc = rt::publics::get(descName);
    ASSERT_TRUE(TableDesc::isDescriptor(desc)) << descName;
    ASSERT_TRUE(DBSELECT(desc));
    for (const auto& r : rows) {
      ASSERT_TRUE(DB_IO(desc, DBIO_APPEND));
      table::WorkArea* w = table::workAreas().currentArea();
      for (const auto& [name, v] : r) {
        ASSERT_GT(w->fieldPos(name), 0) << descName << "." << name;
        w->fieldPut(name, v);
      }
    }
    DB_IO(desc, DBIO_COMMIT);
    DB_IO(desc, DBIO_UNLOCK);
    DB_IO(desc, DBIO_CLOSE);
  }

  // The running form's PRIVATE aGet with `size` places.
  Value& values(size_t size) { return scope_.declare("aGet", Value::array(std::vector<Value>(size))); }
  static void activate(bool changed, Value value = {}) {
    form::SETOGETACTIVE(Value(rt::ObjectPtr(std::make_shared<FakeEntry>(changed, std::move(value)))));
  }
  void marker(const char* name, const std::string& content = "") {
    std::ofstream((data_ / name).string(), std::ios::binary) << content;
  }

  std::filesystem::path dir_, data_;
  rt::PrivateScope scope_;
  std::vector<std::string> titles, boxes, letters;
  std::deque<std::string> answers;
};

}  // namespace vab::testing
