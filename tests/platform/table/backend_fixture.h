// Tests that run on each engine with its tables in files and on a database server (the test
// program's own, one database a test): one fixture, both back ends.
#pragma once

#include <memory>
#include <string>

#include "database_server.h"
#include "table_fixture.h"

namespace vab::table::testing {

struct Backend {
  Engine engine;
  bool server;
};

class BackendTest : public TableTest, public ::testing::WithParamInterface<Backend> {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    if (GetParam().server) {
      db_ = std::make_unique<vab::testing::TestDatabase>();
      ASSERT_TRUE(db_->ok()) << db_->error();
      location_ = db_->location();
    }
  }
  void TearDown() override {
    TableTest::TearDown();  // the task's sessions end with it
    db_.reset();
  }
  Engine engine() const { return GetParam().engine; }
  bool onServer() const { return GetParam().server; }

  std::unique_ptr<vab::testing::TestDatabase> db_;
};

inline std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
  return std::string(engineName(info.param.engine)) + (info.param.server ? "_Server" : "");
}

inline auto allBackends() {
  return ::testing::Values(Backend{Engine::DbfNtx, false}, Backend{Engine::FoxCdx, false}, Backend{Engine::DbfNtx, true},
                           Backend{Engine::FoxCdx, true});
}
inline auto serverBackends() { return ::testing::Values(Backend{Engine::DbfNtx, true}, Backend{Engine::FoxCdx, true}); }

}  // namespace vab::table::testing
