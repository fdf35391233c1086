// The stock-taking sheet of the lot-price installation prints one row per price group of an
// article's lots in stock, read from the lot table.
#include "sales/helpers/stocktaking_sheet.h"
#include "stock/lots/views/lot_view_fixture.h"

namespace vab::testing {
namespace {

class SheetLots : public LotViewTest {};

TEST_F(SheetLots, OneRowPerPriceGroupOfTheLotsInStock) {
  rt::publics::set("lFemir", true);
  lots({{1, 1, "A-100", 5, 3, 100, 99.5}, {2, 1, "A-100", 4, 0, 100, 120}, {3, 1, "A-100", 1, 0, 100, 99.5},
        {4, 2, "A-100", 7, 0, 100, 99.5}, {5, 1, "B-200", 2, 2, 40, 50}});
  // A sheet run begins afresh, whatever an earlier one left.
  rt::registerFunction("LISTAZ", [](rt::Args) { return Value(); });
  rt::registerFunction("FIELDSEL", [](rt::Args a) { return a[3]; });
  sales::LELTARIV(Value(1), Value());
  table::createTable((data_ / "LISTA.DBF").string(), {{"CIKK", 'C', 14, 0}});
  table::OpenSpec spec;
  spec.file = (data_ / "LISTA.DBF").string();
  spec.alias = "LISTA";
  ASSERT_GT(table::workAreas().use(spec, table::workAreas().freeArea()), 0);
  table::WorkArea& w = *table::workAreas().currentArea();
  for (const char* a : {"B-200", "A-100"}) {
    ASSERT_TRUE(w.append());
    w.fieldPut(1, Value(a));
  }
  w.commit();
  w.unlockAll();
  std::vector<std::vector<double>> printed;
  for (w.goTop(); !w.eof(); w.skip(1)) printed.push_back(numbers(sales::GRKESZLDB(Value(1), w.fieldGet(1), Value(w.number()))));
  EXPECT_EQ(printed, (std::vector<std::vector<double>>{{0, 0, 0}, {100, 152, 4}, {100, 126, 3}}));
}

}  // namespace
}  // namespace vab::testing
