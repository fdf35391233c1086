// The stock posting's roads into the lots: receipt and issue movements through the stock-balance
// update, a document's lines through the document posting, and the opening lots of the
// regeneration; what the lots cannot cover is told.
#include "platform/rt/clock.h"
#include "stock/lots/ledger/lot_fixture.h"
#include "stock/posting/line_posting.h"
#include "stock/regeneration/opening_batches.h"

namespace vab::testing {
namespace {

class LotCallers : public LotTest {
 protected:
  void extraTables() override {
    LotTest::extraTables();
    if (!std::filesystem::exists(data_ / "SZLATET.DBF")) makeCatalogueTable("SZLATET", (data_ / "SZLATET.DBF").string());
  }
  void SetUp() override {
    LotTest::SetUp();
    seed("agtor", {{{"ASZAM", Value("A-100")}, {"AELSZAR", Value::number(100)}}});
  }
  static bool move(double q, double& price, const char* dir, const char* kind, double document) {
    return postRef(1, Value("A-100"), q, price, dir, kind, Value(), {Value(), Value(), Value(), Value(), Value(), Value::number(document)});
  }
  bool told(const char* text) const {
    for (const std::string& b : boxes)
      if (b.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(LotCallers, MovementsMakeAndDrawOnLotsThroughTheStockUpdate) {
  double price = 100;
  ASSERT_TRUE(move(5, price, "+", "u", 4711));
  ASSERT_EQ(lots().size(), 1u);
  EXPECT_EQ(lots()[0].received, 5);
  EXPECT_EQ(lots()[0].source, 4711);
  EXPECT_EQ(lots()[0].price, 100);

  // An issue of 7: 5 from the lot, 2 uncovered at its price, and the clerk is told.
  double out = 0;
  boxes.clear();
  ASSERT_TRUE(move(7, out, "-", "u", 4712));
  EXPECT_EQ(out, 100);
  EXPECT_EQ(linkQuantities(), (std::vector<double>{5}));
  EXPECT_EQ(rt::rtrim(links()[0].document), "    4712");
  EXPECT_EQ(lots()[0].used, 5);
  EXPECT_TRUE(told("nem fedezett")) << (boxes.empty() ? "" : boxes.back());
  EXPECT_TRUE(told("2.000"));

  // The issue taken back gives its links back; the receipt taken back removes its lot.
  double back = 100;
  ASSERT_TRUE(move(7, back, "+", "m", 4712));
  EXPECT_TRUE(links().empty());
  EXPECT_EQ(lots()[0].used, 0);
  back = 100;
  ASSERT_TRUE(move(5, back, "-", "m", 4711));
  EXPECT_TRUE(lots().empty());
}

TEST_F(LotCallers, TheDocumentPostingStoresTheCostOfItsLotsAndNamesAnUncoveredItem) {
  addLot(1, 1, "A-100", 4, 0, 100, "20240101");
  addLot(2, 1, "A-100", 8, 0, 120, "20240201");
  seed("szlatet", {{{"SZAMLSZM", Value("D1")}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("A-100")}, {"ELMENNY", Value::number(10)},
                    {"ELEGYSAR", Value::number(150)}, {"STRAKTAR", Value(1)}},
                   {{"SZAMLSZM", Value("D2")}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("A-100")}, {"ELMENNY", Value::number(5)},
                    {"ELEGYSAR", Value::number(150)}, {"STRAKTAR", Value(1)}}});
  const auto post = [](const char* doc, uint32_t first, int direction) {
    ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1)));
    table::workAreas().currentArea()->goTo(first);
    stock::LinePosting p;
    p.document = Value(doc);
    p.direction = direction;
    p.firstRecord = first;
    p.warehouse = Value(1);
    p.afterTakeBack = stock::TakenBackLines::Keep;
    stock::KESZLETMOD(p);
  };
  const auto settlement = [](uint32_t rec) {
    EXPECT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1)));
    table::workAreas().currentArea()->goTo(rec);
    return table::workAreas().currentArea()->fieldGet("ELSZAMAR").numberOr(-1);
  };
  post("D1", 1, 1);
  EXPECT_EQ(linkQuantities(), (std::vector<double>{4, 6}));
  EXPECT_EQ(settlement(1), 112);  // (4 x 100 + 6 x 120) / 10
  EXPECT_FALSE(told("nem fedezett"));
  // Reversed: both lots full again; posted again: the same links.
  post("D1", 1, -1);
  EXPECT_TRUE(links().empty());
  EXPECT_EQ(lots()[0].used + lots()[1].used, 0);
  post("D1", 1, 1);
  EXPECT_EQ(linkQuantities(), (std::vector<double>{4, 6}));
  // Only 2 left for a line of 5: 3 uncovered, and the item is named.
  boxes.clear();
  post("D2", 2, 1);
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes[0].find("nem fedezett"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("1: 3.000"), std::string::npos) << boxes[0];
}

// A credit note of 5 after an invoice of 10: the lots give 5 back newest first, and the stock
// takes the goods back at that value, as the lots hold it.
TEST_F(LotCallers, ACreditNoteBringsItsGoodsBackAtWhatItsLotsGaveBack) {
  addLot(1, 1, "A-100", 4, 0, 100, "20240101");
  addLot(2, 1, "A-100", 8, 0, 120, "20240201");
  seed("raktar", {stockRow(1, "A-100", 12, 1360, 0, 0)});
  seed("szlatet", {{{"SZAMLSZM", Value("D1")}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("A-100")}, {"ELMENNY", Value::number(10)},
                    {"ELEGYSAR", Value::number(150)}, {"STRAKTAR", Value(1)}},
                   {{"SZAMLSZM", Value("C1")}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("A-100")}, {"ELMENNY", Value::number(-5)},
                    {"ELEGYSAR", Value::number(150)}, {"STRAKTAR", Value(1)}}});
  const auto post = [](const char* doc, uint32_t first, bool credit) {
    ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1)));
    table::workAreas().currentArea()->goTo(first);
    stock::LinePosting p;
    p.document = Value(doc);
    p.direction = 1;
    p.firstRecord = first;
    p.warehouse = Value(1);
    p.creditNote = credit;
    stock::KESZLETMOD(p);
  };
  post("D1", 1, false);
  // Out: 4 x 100 + 6 x 120.
  EXPECT_EQ(records(), (std::vector<StockRec>{turnover(1, "A-100", 12, 1360, 10, 1120)}));
  post("C1", 2, true);
  EXPECT_EQ(linkQuantities(), (std::vector<double>{4, 6, -5}));
  EXPECT_EQ(lots()[1].used, 1);
  // The 5 come back at 5 x 120: 7 in stock worth 840, as the lots hold them.
  EXPECT_EQ(records(), (std::vector<StockRec>{turnover(1, "A-100", 12, 1360, 5, 520)}));
}

TEST_F(LotCallers, OpeningLotsGetNumbersOfTheirOwn) {
  seed("raktar", {{{"RAKSZAM", Value(1)}, {"RASZAM", Value("A-100")}, {"RNYITOKM", Value::number(5)}},
                  {{"RAKSZAM", Value(2)}, {"RASZAM", Value("A-100")}, {"RNYITOKM", Value::number(3)}}});
  ASSERT_TRUE(DBSELECT(rt::publics::get("beszall"), Value(true), Value(1)));
  stock::NYITOELL();
  const std::vector<Lot> l = lots();
  ASSERT_EQ(l.size(), 2u);
  EXPECT_GT(l[0].number, 0);
  EXPECT_GT(l[1].number, 0);
  EXPECT_NE(l[0].number, l[1].number);
  EXPECT_EQ(l[0].source, 11111111);
}

}  // namespace
}  // namespace vab::testing
