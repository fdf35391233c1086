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
#include "master/master_fixture.h"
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

class PartnerTest : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("partner");
    makeCatalogueTable("EUORSZAG");
    makeCatalogueTable("PSZEMELY");
    extraTables();
    openDataDir();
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
    closeDataDir();
  }

  // Tables a test wants made or replaced before the dictionary runs.
  virtual void extraTables() {}

  // A catalogue table made anew in the data directory, with `extra` fields after its own.
  void makeCatalogueTable(const std::string& file, const std::vector<table::FieldDef>& extra = {}) {
    std::filesystem::remove(data_ / (file + ".DBF"));
    ::vab::testing::makeCatalogueTable(file, (data_ / (file + ".DBF")).string(), extra);
  }

  static void seed(const char* descName, const std::vector<FieldValues>& rows) { seedTable(descName, rows); }

  // The running form's PRIVATE aGet with `size` places.
  Value& values(size_t size) { return scope_.declare("aGet", Value::array(std::vector<Value>(size))); }
  static void activate(bool changed, Value value = {}) {
    form::SETOGETACTIVE(Value(rt::ObjectPtr(std::make_shared<FakeEntry>(changed, std::move(value)))));
  }
  void marker(const char* name, const std::string& content = "") {
    std::ofstream((data_ / name).string(), std::ios::binary) << content;
  }

  rt::PrivateScope scope_;
  std::vector<std::string> titles, boxes, letters;
  std::deque<std::string> answers;
};

}  // namespace vab::testing
