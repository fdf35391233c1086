// The stock and value regeneration of the installation that starts its stock from the count
// posts the count through the count posting in the middle of its rebuild: the corrections are
// stored there and posted once, by the regeneration's own replay.
#include <span>

#include "master/master_fixture.h"
#include "stock/regeneration/regen.h"
#include "stock/regeneration/regen_fixture.h"
#include "stock/stocktaking/selection.h"

namespace vab::testing {
namespace {

class CountRegenRoad : public RegenTest {
 protected:
  void extraTables() override {
    RegenTest::extraTables();
    makeCatalogueTable("LELTAR", (data_ / "LELTAR.DBF").string());
    makeCatalogueTable("LELTAR", (data_ / "LEL40315.DBF").string());
    makeCatalogueTable("RAKTAR", (data_ / "RAK40315.DBF").string());
  }
  void SetUp() override {
    RegenTest::SetUp();
    seedMasters();
    rt::registerFunction("NETWORK", [](rt::Args) { return Value(false); });
    rt::registerFunction("KODELLEDIT", [](rt::Args) { return Value(true); });
    rt::registerFunction("GETGEN", [](rt::Args a) { return a[8]; });
    // The start date dialog: 1 March 2024 typed and confirmed.
    rt::registerFunction("READMODALR", [](rt::Args a) {
      std::vector<Value> v{Value(rt::Date::fromYmd(2024, 3, 1))};
      rt::evalBlock(a[1].asArray()->at(1), std::span<Value>(v));
      return Value(3);
    });
  }
};

TEST_F(CountRegenRoad, TheRegenerationPostsTheCountOnce) {
  rt::publics::set("lFemir", Value(true));
  stock::count::selectCount("40315", true);
  {
    const Value frozen = stock::count::countStock();
    ASSERT_TRUE(DBSELECT(frozen, Value(false), Value(1)));
    ASSERT_TRUE(DB_IO(frozen, DBIO_APPEND));
    table::WorkArea* w = table::workAreas().currentArea();
    w->fieldPut("RAKSZAM", Value(1));
    w->fieldPut("RASZAM", Value("A-100"));
    w->fieldPut("RNYITOKM", Value::number(10));
    DB_IO(frozen, DBIO_COMMIT);
    DB_IO(frozen, DBIO_CLOSE);
    const Value lines = stock::count::countLines();
    ASSERT_TRUE(DBSELECT(lines, Value(false), Value(1)));
    ASSERT_TRUE(DB_IO(lines, DBIO_APPEND));
    w = table::workAreas().currentArea();
    w->fieldPut(1, Value(1));
    w->fieldPut(2, Value("A-100"));
    w->fieldPut(3, Value::number(12, 3));
    DB_IO(lines, DBIO_COMMIT);
    DB_IO(lines, DBIO_CLOSE);
  }
  stock::count::LELTARRESET();
  table::workAreas().closeAll();
  answers = {"I", "N", "N"};
  stock::REGEN();
  const auto moves = rowsOf("forg", {2, 4, 6, 7});
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0][0].numberOr(0), 10);
  EXPECT_EQ(moves[0][1].numberOr(0), 1);
  EXPECT_EQ(moves[0][3].numberOr(0), 2);
  int posted = 0;
  for (const RegenPosting& p : postings) posted += p.article == "A-100" && p.quantity == 2 && p.direction == "+";
  EXPECT_EQ(posted, 1);
  EXPECT_TRUE(std::filesystem::exists(data_ / "LEL40315.TXT"));
}

}  // namespace
}  // namespace vab::testing
