// A data directory per test, the task's data directory pointed at it, the retry wait replaced by
// a step of the fixed clock, and recording stand-ins for the message boxes and the progress
// window.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/engine/opentime.h"
#include "platform/rt/clock.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "util/identity.h"

namespace vab::testing {

struct BoxCall {
  std::string name;     // MESSAGEBOX / RMESSAGEBOX
  std::string title;
  std::string text;
  std::string letters;
  rt::Value layout;
};

class AccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vab_dba_XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    rt::setTaskDataDir(dir.string());
    access_detail::resetForTests();
    detail::resetIdentity();  // single or network use is decided again, for this directory
    rt::publics::clearAll();
    table::setDefaultEngine(table::Engine::DbfNtx);
    rt::clock::setFixedLocal(2026, 12, 17, 9, 30, 15);
    access_detail::setRetryWait([this](int ms) {
      waits.push_back(ms);
      rt::clock::advance(std::chrono::milliseconds(ms));
      if (onWait) onWait(waits.size());
    });
    auto box = [this](const char* name) {
      return [this, name](rt::Args a) -> rt::Value {
        boxes.push_back({name, a[2].stringOr(""), a[3].stringOr(""), a[5].stringOr(""), a[1]});
        if (answers.empty()) return rt::Value(a[5].stringOr("").empty() ? "O" : "N");
        std::string s = answers.front();
        answers.pop_front();
        return rt::Value(s);
      };
    };
    rt::registerFunction("MESSAGEBOX", box("MESSAGEBOX"));
    rt::registerFunction("RMESSAGEBOX", box("RMESSAGEBOX"));
    rt::registerFunction("MOZIZ", [this](rt::Args a) {
      std::vector<rt::Value> v(a.span().begin(), a.span().end());
      progress.push_back(v);
      return rt::Value();
    });
  }

  void TearDown() override {
    table::workAreas().closeAll();
    access_detail::setRetryWait(nullptr);
    rt::unregisterFunction("MESSAGEBOX");
    rt::unregisterFunction("RMESSAGEBOX");
    rt::unregisterFunction("MOZIZ");
    rt::clock::setFixed(std::nullopt);
    rt::setTaskDataDir("");
    std::filesystem::remove_all(dir);
  }

  std::string path(const std::string& rel) const { return (dir / rel).string(); }

  // A table of PKOD C5, PNEV C20 with `records` rows ("K0001", "név 1"...), created in `sub`.
  void makeTable(const std::string& file, int records, const std::string& sub = "",
                 table::Engine engine = table::Engine::DbfNtx) {
    std::filesystem::create_directories(dir / sub);
    std::string p = (dir / sub / file).string();
    table::createTable(p, {{"PKOD", 'C', 5, 0}, {"PNEV", 'C', 20, 0}}, engine);
    rt::Task t("maker");
    rt::TaskScope scope(t);
    table::OpenSpec s;
    s.file = p;
    s.shared = false;
    s.engine = engine;
    int n = table::workAreas().use(s);
    ASSERT_NE(n, 0);
    auto* wa = table::workAreas().area(n);
    for (int i = 1; i <= records; ++i) {
      ASSERT_TRUE(wa->append());
      char kod[16];
      std::snprintf(kod, sizeof kod, "K%04d", records - i + 1);
      wa->fieldPut(1, rt::Value(kod));
      wa->fieldPut(2, rt::Value("név " + std::to_string(i)));
    }
    wa->commit();
    table::workAreas().closeAll();
  }

  // Builds an NTX index on a table with a given key (outside the layer).
  void makeNtx(const std::string& table, const std::string& ntx, const std::string& key) {
    rt::Task t("maker");
    rt::TaskScope scope(t);
    table::OpenSpec s;
    s.file = path(table);
    s.shared = false;
    int n = table::workAreas().use(s);
    ASSERT_NE(n, 0);
    table::WorkArea::IndexCreate ic;
    ic.bagPath = path(ntx);
    ic.keyText = key;
    table::workAreas().area(n)->createIndex(ic);
    table::workAreas().closeAll();
  }

  // The stored key of an NTX file.
  std::string storedKey(const std::string& ntx) {
    auto f = table::IndexFile::open(path(ntx), table::IndexFormat::Ntx);
    return f->order(0).keyExpr();
  }

  static rt::Value partnerDesc(std::vector<IndexSpec> idx = {}, rt::Value engine = {}) {
    return makeDescriptor(TableHead{"PARTNER", "Partnerek", false, engine}, rt::Value::array(), rt::Value(), idx);
  }

  static std::string readText(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::filesystem::path dir;
  std::vector<int> waits;
  std::function<void(size_t)> onWait;
  std::deque<std::string> answers;
  std::vector<BoxCall> boxes;
  std::vector<std::vector<rt::Value>> progress;
};

}  // namespace vab::testing
