// Opening stock values from the stock-taking entry's purchase price: only rows with a quantity
// and no value, only the entry of that warehouse with the stock-taking source.
#include <gtest/gtest.h>

#include <fstream>

#include "master/master_fixture.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "program/new_data_dir.h"
#include "util/workarea_save.h"

namespace vab::testing {
namespace {

using rt::Value;

class StockValues : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("supip");
    addCatalogueTables(data_, {"BESZALL"});
    std::ofstream(data_ / "EGZAKTAR.TXT") << "";
    openDataDir();
    rt::registerFunction("RMESSAGEBOX", [](rt::Args) { return Value(); });
  }
  void TearDown() override { closeDataDir(); }
  void rows(const char* var, const std::vector<std::vector<std::pair<const char*, Value>>>& rs) {
    const Value d = rt::publics::get(var);
    ASSERT_TRUE(TableDesc::isDescriptor(d)) << var;
    ASSERT_TRUE(DBSELECT(d, Value(false), Value(1)));
    table::WorkArea* a = table::workAreas().currentArea();
    for (const auto& r : rs) {
      ASSERT_TRUE(a->append());
      for (const auto& [f, v] : r) a->fieldPut(f, v);
    }
    a->commit();
    DB_IO(d, DBIO_CLOSE);
  }
};

TEST_F(StockValues, RowsWithAQuantityAndNoValueTakeTheStockTakingPrice) {
  rows("beszall", {{{"BSZSORSZ", Value(1)}, {"BSZRAKTAR", Value(2)}, {"BSZCIKK", Value("A")}, {"BSZBSZLA", Value(11111111)}, {"BSZBESZAR", Value::number(99, 2)}},
                   {{"BSZSORSZ", Value(2)}, {"BSZRAKTAR", Value(1)}, {"BSZCIKK", Value("A")}, {"BSZBSZLA", Value(5000)}, {"BSZBESZAR", Value::number(77, 2)}},
                   {{"BSZSORSZ", Value(3)}, {"BSZRAKTAR", Value(1)}, {"BSZCIKK", Value("A")}, {"BSZBSZLA", Value(11111111)}, {"BSZBESZAR", Value::number(12.5, 2)}},
                   {{"BSZSORSZ", Value(4)}, {"BSZRAKTAR", Value(1)}, {"BSZCIKK", Value("B")}, {"BSZBSZLA", Value(11111111)}, {"BSZBESZAR", Value::number(0, 2)}}});
  rows("raktar", {{{"RAKSZAM", Value(1)}, {"RASZAM", Value("A")}, {"RNYITOKM", Value::number(4, 3)}},
                  {{"RAKSZAM", Value(1)}, {"RASZAM", Value("B")}, {"RNYITOKM", Value::number(4, 3)}},
                  {{"RAKSZAM", Value(3)}, {"RASZAM", Value("A")}, {"RNYITOKM", Value::number(4, 3)}},
                  {{"RAKSZAM", Value(2)}, {"RASZAM", Value("A")}, {"RNYITOKM", Value::number(-1, 3)}},
                  {{"RAKSZAM", Value(2)}, {"RASZAM", Value("A")}, {"RNYITOKM", Value::number(2, 3)}, {"RNYITOKE", Value::number(5, 2)}}});
  rt::callFunction("SUPIPJAV");
  ASSERT_TRUE(DBSELECT(rt::publics::get("raktar"), Value(false), Value(0)));
  table::WorkArea* a = table::workAreas().currentArea();
  std::vector<double> values;
  for (a->goTop(); !a->eof(); a->skip(1)) values.push_back(a->fieldGet(4).numberOr(-1));
  // Warehouse 1's A from its own stock-taking entry; B's price is 0; warehouse 3 has no entry;
  // a negative quantity and a row with a value stay.
  EXPECT_EQ(values, (std::vector<double>{50, 0, 0, 0, 5}));
}

}  // namespace
}  // namespace vab::testing
