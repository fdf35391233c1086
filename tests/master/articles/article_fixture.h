// What the article master tests share: a new data directory made by the dictionary, rows written
// by field name through the access layer, and stand-ins for message boxes and for the routines of
// subsystems that are not there, recording what was asked of them.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "master/master_fixture.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"

namespace vab::testing {

using rt::Value;
using ArticleRow = std::map<std::string, Value>;

class ArticleTest : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("articles");
    openDataDir();
    rt::callFunction("HELPSET", {Value(true), Value(0), Value(0)});
    rt::clock::setFixedLocal(2024, 3, 31, 12);
    deletedWas_ = rt::currentTask().settings.deleted;
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      boxSpecs.push_back(a[1]);
      if (answers.empty()) return Value("");
      const std::string ans = answers.front();
      answers.pop_front();
      return Value(ans);
    });
    // The access layer's error box: give up at once.
    rt::registerFunction("MESSAGEBOX", [this](rt::Args a) {
      errorBoxes.push_back(a[3].stringOr(""));
      return Value("N");
    });
  }

  void TearDown() override {
    table::workAreas().closeAll();
    rt::currentTask().settings.deleted = deletedWas_;
    rt::clock::setFixed(std::nullopt);
    closeDataDir();
  }

  // Rows written by field name; `deleted` marks every row written as deleted.
  static void seed(const char* descName, const std::vector<ArticleRow>& rows, bool deleted = false) {
    seedTable(descName, rows, deleted);
  }

  // The article table current on the article `code` (index by code).
  static table::WorkArea* onArticle(const std::string& code) {
    const Value desc = rt::publics::get("agtor");
    if (!DBSELECT(desc, Value(false), Value(1))) return nullptr;
    table::WorkArea* w = table::workAreas().currentArea();
    if (w) w->seek(Value(code));
    return w;
  }

  std::vector<std::string> boxes;
  std::vector<Value> boxSpecs;
  std::vector<std::string> errorBoxes;
  std::deque<std::string> answers;
  bool deletedWas_ = true;
};

}  // namespace vab::testing
