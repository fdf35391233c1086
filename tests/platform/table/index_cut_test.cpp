// A shared index file cut short by a program that ignores the locks, while a handle has it open
// and has read and written it: the handle's next reads and writes report the damage as an error
// (or find the file rebuilt), and the process goes on.
#include <unistd.h>

#include <functional>

#include "platform/rt/error.h"
#include "table_fixture.h"

using namespace vab;
using namespace vab::table;
using namespace vab::table::testing;
using rt::Value;

namespace {

class IndexCut : public TableTest, public ::testing::WithParamInterface<Engine> {};

TEST_P(IndexCut, HandleOfACutIndexReportsDamageAndLives) {
  const Engine e = GetParam();
  const std::string bag = path(e == Engine::FoxCdx ? "IC.CDX" : "IC.NTX");
  createTable(path("IC"), {{"KOD", 'N', 8, 0}}, e);
  {
    WorkArea& a = open("IC", false, e);
    for (int k = 0; k < 3000; ++k) add(a, {Value(k)});
    WorkArea::IndexCreate c;
    c.bagPath = bag;
    c.tag = "IC";
    c.keyText = "KOD";
    a.createIndex(c);
    workAreas().closeAll();
  }
  WorkArea& a = open("IC", true, e);
  a.addIndexFile(bag);
  a.setOrder(1);
  ASSERT_TRUE(a.append());
  a.fieldPut("KOD", Value(5000));
  a.unlockAll();
  ASSERT_TRUE(a.seek(Value(2999)));
  // Cut to its header and first page: the pages the handle knows lie beyond the end now.
  ASSERT_EQ(::truncate(bag.c_str(), e == Engine::FoxCdx ? 1536 : 2048), 0);
  int failures = 0, done = 0;
  auto attempt = [&](const std::function<void()>& op) {
    try {
      op();
      ++done;
    } catch (const rt::RuntimeError& err) {
      ++failures;
      EXPECT_TRUE(err.info().genCode == rt::EG_CORRUPTION || err.info().genCode == rt::EG_READ)
          << err.what();
    }
  };
  attempt([&] { a.seek(Value(1500)); });
  attempt([&] { a.goBottom(); });
  attempt([&] {
    if (!a.append()) return;
    a.fieldPut("KOD", Value(6000));
    a.unlockAll();
  });
  EXPECT_EQ(failures + done, 3);
  EXPECT_GT(failures, 0) << "a cut index read as whole";
  try {
    workAreas().closeAll();
  } catch (const rt::RuntimeError&) {
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, IndexCut, ::testing::Values(Engine::DbfNtx, Engine::FoxCdx),
                         [](const auto& info) { return std::string(engineName(info.param)); });

}  // namespace
