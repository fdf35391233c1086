// The purchase-batch browse: its window, columns and totals, F9 bound for the browse only, and a
// batch that a sale took from refused for deletion.
#include <fstream>
#include <map>

#include "platform/rt/macro.h"
#include "platform/rt/types.h"
#include "stock/forms/stock_forms_fixture.h"
#include "stock/regeneration/batch_browse.h"

namespace vab::testing {
namespace {

class BatchBrowse : public StockFormTest {
 protected:
  void extraTables() override {
    std::ofstream((data_ / "EGZAKTAR.TXT").string()) << "";
    ::vab::testing::makeCatalogueTable("BESZALL", (data_ / "BESZALL.DBF").string());
    ::vab::testing::makeCatalogueTable("KGYKSZL", (data_ / "KGYKSZL.DBF").string());
  }
  void SetUp() override {
    StockFormTest::SetUp();
    rt::registerFunction("RMAXROW", [](rt::Args) { return Value(24); });
    // The deletion of the browse: its question answered from `confirm`.
    rt::registerFunction("RTOROL", [this](rt::Args a) {
      deletions.push_back(TableDesc(a[1]).file());
      if (!confirm) return Value();
      const Value area(table::workAreas().current());
      EXPECT_TRUE(DB_IO(area, DBIO_RLOCK));
      table::workAreas().currentArea()->deleteRecord();
      DB_IO(area, DBIO_COMMIT);
      DB_IO(area, DBIO_UNLOCK);
      return Value();
    });
  }
  static FieldValues batch(int number, double received, double used, int source) {
    return {{"BSZSORSZ", Value(number)}, {"BSZRAKTAR", Value(1)}, {"BSZCIKK", Value("A-100")}, {"BSZMENNY", Value::number(received)},
            {"BSZKMENNY", Value::number(used)}, {"BSZBSZLA", Value(source)}, {"BSZBESZAR", Value::number(10)}};
  }
  std::vector<std::string> deletions;
  bool confirm = false;
};

TEST_F(BatchBrowse, F9DeletesOnlyABatchNothingTookFrom) {
  ASSERT_TRUE(TableDesc::isDescriptor(rt::publics::get("beszall")));
  seed("beszall", {batch(1, 5, 0, 11111111), batch(2, 3, 1, 100), batch(3, 4, 0, 101), batch(4, 2, 0, 22222222)});
  seed("kgykszl", {{{"KKSZLA", Value("SZ1")}, {"KKSZTET", Value(1)}, {"KSORSZ", Value(3)}, {"KMENNY", Value::number(1)}}});
  const Value callerF9(rt::macroBlock("{||'caller'}"));
  rt::callFunction("SETKEY_R", {Value(-8), callerF9});
  std::map<int, size_t> asked;
  inBrowse = [&] {
    const Value f9 = rt::callFunction("SETKEY_R", {Value(-8)});
    EXPECT_TRUE(f9.isBlock() && f9.asBlock() != callerF9.asBlock());
    table::WorkArea* wa = table::workAreas().currentArea();
    for (int n : {1, 2, 3, 4}) {
      confirm = n != 4;  // the last one's question answered no
      for (wa->goTop(); !wa->eof() && wa->fieldGet(1).numberOr(0) != n; wa->skip(1)) {
      }
      rt::evalBlock(f9);
      asked[n] = deletions.size();
    }
    return Value();
  };
  stock::BESZJLIST();
  ASSERT_EQ(browses.size(), 1u);
  const auto& b = browses[0];
  EXPECT_EQ(b.title, "Beszállítás adminisztráció");
  EXPECT_EQ(b.help, rt::callFunction("WMG", {Value("K")}).stringOr("") + ",F9:Töröl");
  EXPECT_EQ(b.window.asArray()->at(3).numberOr(0), 24);
  EXPECT_EQ(b.window.asArray()->at(4).numberOr(0), 79);
  EXPECT_EQ(b.columns.asArray()->size(), 9u);
  EXPECT_EQ(b.sums.asArray()->at(1).numberOr(0), 4);
  EXPECT_EQ(b.sums.asArray()->at(2).numberOr(0), 5);
  EXPECT_EQ(asked, (std::map<int, size_t>{{1, 1}, {2, 1}, {3, 1}, {4, 2}})) << "used and linked batches never reach the question";
  EXPECT_EQ(boxes, std::vector<std::string>(2, "A tételből már felhasználás történt, nem törölhető !"));
  EXPECT_TRUE(rt::callFunction("SETKEY_R", {Value(-8)}).asBlock() == callerF9.asBlock()) << "F9 is the caller's again";
  ASSERT_TRUE(DBSELECT(rt::publics::get("beszall"), Value(false), Value(1)));
  std::vector<int> left;
  table::WorkArea* wa = table::workAreas().currentArea();
  for (wa->goTop(); !wa->eof(); wa->skip(1)) left.push_back(static_cast<int>(wa->fieldGet(1).numberOr(0)));
  EXPECT_EQ(left, (std::vector<int>{2, 3, 4}));
}

TEST_F(BatchBrowse, EmptyTable) {
  inBrowse = [&] {
    rt::evalBlock(rt::callFunction("SETKEY_R", {Value(-8)}));
    return Value();
  };
  stock::BESZJLIST();
  EXPECT_EQ(browses.size(), 1u);
  EXPECT_TRUE(boxes.empty());
}

// Without exact purchase costs the installation keeps no batches: the browse says so and opens
// nothing.
class BatchBrowseNotKept : public StockFormTest {};

TEST_F(BatchBrowseNotKept, SaysTheInstallationDoesNotKeepThem) {
  ASSERT_FALSE(TableDesc::isDescriptor(rt::publics::get("beszall")));
  stock::BESZJLIST();
  EXPECT_TRUE(browses.empty());
  EXPECT_EQ(boxes, std::vector<std::string>{"A beszállítás adminisztráció (BESZALL, EGZAKTAR.TXT)|ebben a telepítésben nincs."});
}

}  // namespace
}  // namespace vab::testing
