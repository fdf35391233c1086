// Movement tables that keep a sale price with each line (FELADAR as field 12): the movement form
// asks the price before the quantity, closes it for issues and demands a sale price for
// receipts; transfer lines carry both prices, a remote receipt keeping the gross sale price.
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "stock/movements/movement_entry.h"
#include "stock/movements/movement_fixture.h"
#include "stock/movements/movement_state.h"
#include "stock/movements/movement_transfer.h"

namespace vab::testing {
namespace {

class SalePriceLayout : public MovementTest {
 protected:
  void extraTables() override {
    const db::CatalogueTable* layout = db::Catalogue::builtin().variant("FORG", "FEMIR");
    ASSERT_NE(layout, nullptr);
    std::vector<table::FieldDef> fields;
    for (const auto& f : layout->fields) fields.push_back({f.name, f.type, f.width, f.decimals});
    std::filesystem::remove(data_ / "FORG.DBF");
    table::createTable((data_ / "FORG.DBF").string(), fields);
  }
  void SetUp() override {
    MovementTest::SetUp();
    seed("agtor", {{{"ASZAM", Value("D-400")}, {"ANEV", Value("Szeg")}, {"AAFA", Value("27")}, {"AELSZAR", Value::number(8, 2)}}});
  }
  void TearDown() override {
    rt::publics::set("lFemir", Value(false));
    MovementTest::TearDown();
  }
  static double salePrice(uint32_t record) {
    EXPECT_TRUE(DBSELECT(rt::publics::get("forg"), Value(false), Value(1)));
    table::WorkArea* wa = table::workAreas().currentArea();
    wa->goTo(record);
    return wa->fieldGet("FELADAR").numberOr(-1);
  }
  int works_ = 0;
  // The form's entries by the field each edits (0 for a computed one).
  static std::vector<int> entryFields(const Value& list) {
    std::vector<int> r;
    for (const Value& e : list.asArray()->items) {
      const Value ref = e.asArray()->at(1);
      r.push_back(ref.isArray() ? 0 : static_cast<int>(ref.numberOr(0)));
    }
    return r;
  }
};

TEST_F(SalePriceLayout, TheFormAsksThePriceFirstAndASalePriceForReceipts) {
  seed("raktar", {opening(1, "A-100", 10, 100)});
  Value fields;
  std::vector<bool> priceOpen, saleAccepted;
  Value chosenPrice;
  rt::registerFunction("KODELL", [](rt::Args) { return Value(true); });
  // The price box is asked with no preset row and the movement table as the caller's table.
  auto boxArgs = std::make_shared<Value>();
  rt::registerFunction("ARVALASZT", [boxArgs](rt::Args a) {
    *boxArgs = Value::array({a[1], a[2], Value(table::workAreas().areaOf("FORG"))});
    return Value::number(42, 2);
  });
  inForm = [&] {
    fields = forms.back().fields;
    const auto& list = fields.asArray()->items;
    const Value price = list[6], sale = list[8];
    for (bool in : {false, true}) {
      rt::assignVar("lBeMozg", Value(in));
      priceOpen.push_back(rt::evalBlock(price.asArray()->at(2)).logicalOr(false));
    }
    for (double v : {0.0, 15.0}) {
      activate(Value::number(v, 2));
      saleAccepted.push_back(rt::evalBlock(sale.asArray()->at(3)).logicalOr(false));
    }
    // The article of an issue: the clerk picks one of its prices into the price field.
    rt::assignVar("lKiMozg", Value(true));
    activate(Value("A-100"));
    EXPECT_TRUE(rt::evalBlock(list[5].asArray()->at(3)).logicalOr(false));
    chosenPrice = stock::getAt(8);
    rt::assignVar("lKiMozg", Value(false));
  };
  typing = {{3, {{2, Value(2)}, {4, Value(1)}, {6, Value("A-100")}, {7, Value::number(2, 2)}, {8, Value::number(10, 2)},
                 {12, Value::number(15, 2)}}}};
  answers = {"N"};
  EXPECT_TRUE(stock::FORG_KARB(Value(0), Value(1)));
  EXPECT_EQ(entryFields(fields), (std::vector<int>{1, 5, 2, 3, 4, 6, 8, 7, 12, 0}));
  EXPECT_EQ(priceOpen, (std::vector<bool>{false, true})) << "closed for issues";
  EXPECT_EQ(saleAccepted, (std::vector<bool>{false, true}));
  EXPECT_DOUBLE_EQ(chosenPrice.numberOr(0), 42);
  ASSERT_TRUE(boxArgs->isArray());
  EXPECT_TRUE(boxArgs->asArray()->at(1).isNil());
  EXPECT_EQ(boxArgs->asArray()->at(2).numberOr(0), boxArgs->asArray()->at(3).numberOr(-1));
  EXPECT_DOUBLE_EQ(salePrice(1), 15);
  EXPECT_DOUBLE_EQ(balance(1, "A-100").qty, 12);
}

TEST_F(SalePriceLayout, TransferLinesCarryBothPrices) {
  rt::publics::set("lFemir", Value(true));
  seed("raktar", {opening(1, "D-400", 10, 80)});
  const auto work = [this](double buy, double sell) {
    const std::string path = (dir_ / ("WD" + std::to_string(::getpid()) + "_" + std::to_string(++works_) + ".DBF")).string();
    table::createTable(path, {{"ARSPRSZ0", 'N', 3, 0}, {"ARSPRSZ", 'N', 3, 0}, {"ARCIKK", 'C', 14, 0}, {"ARMENNY", 'N', 10, 2},
                              {"ARBESZAR", 'N', 12, 2}, {"ARELADAR", 'N', 12, 2}});
    const int area = table::workAreas().use({path, "", false, false, {}});
    table::WorkArea* w = table::workAreas().area(area);
    EXPECT_TRUE(w->append());
    w->fieldPut(3, Value("D-400"));
    w->fieldPut(4, Value::number(2, 2));
    w->fieldPut(5, Value::number(buy, 2));
    w->fieldPut(6, Value::number(sell, 2));
    w->commit();
    return area;
  };
  const auto head = [](int out, int in, int site) {
    std::vector<Value> h(13);
    h[2] = Value(out);
    h[3] = Value(in);
    h[4] = Value(rt::Date::fromYmd(2024, 5, 15));
    h[9] = Value(site);
    return Value::array(std::move(h));
  };
  // A local transfer keeps the net sale price; a remote receipt the gross one (27 % VAT).
  EXPECT_FALSE(stock::postTransferLines(head(1, 2, 0), Value("H"), {}, {}, Value(3), {}, work(9, 10)).empty());
  EXPECT_FALSE(stock::postTransferLines(head(0, 2, 7), Value("T"), {}, Value("+"), Value(3), {}, work(9, 10)).empty());
  EXPECT_DOUBLE_EQ(salePrice(1), 10);
  EXPECT_DOUBLE_EQ(salePrice(2), 12.7);
  // The purchase price of the line is the price posted into the receiving warehouse.
  EXPECT_EQ(postings.back(), (Posting{2, "D-400", 2, 9, "+", "u"}));
}

}  // namespace
}  // namespace vab::testing
