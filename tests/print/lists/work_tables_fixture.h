// A data directory and a separate work directory per test, a source table, and stand-ins for
// the progress window (recording its refreshes, reporting a stop where the test asks), the
// interrupt question.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "print/scratch_dirs_fixture.h"

namespace vab::test {

namespace fs = std::filesystem;
using rt::Value;

class WorkTablesFixture : public ScratchDirsTest {
 protected:
  void SetUp() override {
    openDirs("vab-wt-");
    rt::clock::setFixedLocal(2024, 3, 31, 10, 0, 0);
    rt::registerFunction("C_TEMPDIR", [this](rt::Args) { return Value(workDir); }, 0, 1);
    rt::registerFunction("MOZIZ", [this](rt::Args a) -> Value {
      if (a[1].isNumeric()) {
        refreshes.push_back(static_cast<long>(a[1].asInt()));
        if (!stopAt.empty() && stopAt.front() == a[1].asInt()) {
          stopAt.erase(stopAt.begin());
          return Value(true);
        }
        return Value();
      }
      events.push_back(a[1].stringOr("?"));
      return Value(false);
    });
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args) {
      ++questions;
      return Value(answer);
    });
  }
  void TearDown() override {
    table::workAreas().closeAll();
    rt::publics::release("aSortField");
    rt::clock::setFixed(std::nullopt);
    closeDirs();
  }

  // SRC.DBF in the data directory, n records: KOD "K" + number, NEV, AR = i * 1.25, DATUM, OK.
  int makeSource(int n) {
    const std::string path = (data_ / "SRC.DBF").string();
    table::createTable(path, {{"KOD", 'C', 6, 0}, {"NEV", 'C', 10, 0}, {"AR", 'N', 10, 2}, {"DATUM", 'D', 8, 0},
                              {"OK", 'L', 1, 0}});
    const int area = table::workAreas().use({path, "SRC", true, false, std::nullopt});
    table::WorkArea& w = *table::workAreas().area(area);
    for (int i = 1; i <= n; ++i) {
      w.append();
      w.fieldPut(1, Value("K" + std::to_string(1000 + (n - i))));  // descending codes
      w.fieldPut(2, Value(i % 2 ? "páratlan" : "páros"));
      w.fieldPut(3, Value(i * 1.25, 2));
      w.fieldPut(4, Value(rt::Date::fromYmd(2024, 1, 1) + i));
      w.fieldPut(5, Value(i % 3 == 0));
    }
    w.commit();
    w.goTop();
    return area;
  }

  static Value block(std::function<Value()> fn, std::string text = {}) {
    return Value(rt::CodeBlock::fromFunction([fn](rt::Args) { return fn(); }, std::move(text)));
  }
  static Value field(int pos) {
    return block([pos] { return table::workAreas().currentArea()->fieldGet(pos); });
  }
  static Value always() { return block([] { return Value(true); }); }


  std::string workDir = "";  // what C_TEMPDIR answers; set to work_ by tests that want one
  std::vector<long> refreshes;
  std::vector<std::string> events;
  std::vector<long> stopAt;  // refresh positions that report a stop
  std::string answer = "F";
  int questions = 0;
};

}  // namespace vab::test
