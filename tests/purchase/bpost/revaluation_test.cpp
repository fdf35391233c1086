// The settlement prices from the latest incoming items with the stock revalued at them, and the
// article codes written into the price-change file by article name.
#include <gtest/gtest.h>

#include "bpost_fixture.h"
#include "purchase/supplies/revaluation.h"

namespace vab::testing {
namespace {

using Revaluation = BpostTest;

TEST_F(Revaluation, SettlementPricesFromTheLatestItemsAndStockRevalued) {
  seedTable("bszfej", std::vector<Row>{{{"BSZLSZAM", Value::number(1)}, {"BDEVIZA", Value("HUF")}, {"BDEVSZORZ", Value(1.0, 5)}},
                                       {{"BSZLSZAM", Value::number(2)}, {"BDEVIZA", Value("EUR")}, {"BDEVSZORZ", Value(400.0, 5)}},
                                       {{"BSZLSZAM", Value::number(3)}, {"BDEVIZA", Value("   ")}, {"BDEVSZORZ", Value(0.0, 5)}}});
  seedTable("bsztet", std::vector<Row>{{{"BSZLSZM", Value::number(1)}, {"BCIKKSZAM", Value("A1")}, {"BEEGYSAR", Value(900.0, 2)}},
                                       {{"BSZLSZM", Value::number(2)}, {"BCIKKSZAM", Value("A1")}, {"BEEGYSAR", Value(2.5, 2)}},
                                       // A2: the last item is deleted; the one before it counts (an empty currency, rate 0: 1)
                                       {{"BSZLSZM", Value::number(3)}, {"BCIKKSZAM", Value("A2")}, {"BEEGYSAR", Value(150.5, 2)}},
                                       {{"BSZLSZM", Value::number(1)}, {"BCIKKSZAM", Value("")}, {"BEEGYSAR", Value(7.0, 2)}}});
  seedTable("bsztet", std::vector<Row>{{{"BSZLSZM", Value::number(2)}, {"BCIKKSZAM", Value("A2")}, {"BEEGYSAR", Value(9.0, 2)}}}, true);
  seedTable("raktar", std::vector<Row>{{{"RAKSZAM", Value(1)}, {"RASZAM", Value("A2")}, {"RNYITOKM", Value(12.0, 3)}, {"RNOVEKM", Value(2.0, 3)},
                                        {"RCSOKKM", Value(4.0, 3)}},
                                       {{"RAKSZAM", Value(2)}, {"RASZAM", Value("N1")}, {"RNYITOKM", Value(3.0, 3)}}});
  table::workAreas().closeAll();
  ASSERT_TRUE(sup::ELSZARAKT());
  EXPECT_EQ(field("agtor", 1, "AELSZAR"), 1000);
  EXPECT_EQ(field("agtor", 2, "AELSZAR"), 150.5);
  EXPECT_EQ(field("agtor", 3, "AELSZAR"), 0);  // no items: kept
  // 12 × 150.5; the increase and the decrease at the same price.
  EXPECT_EQ(field("raktar", 2, "RNYITOKE"), 1806);
  EXPECT_EQ(field("raktar", 2, "RNOVEKE"), 301);
  EXPECT_EQ(field("raktar", 2, "RCSOKKE"), 602);
  EXPECT_EQ(field("raktar", 1, "RNYITOKE"), 5000);  // A1: 5 at 1000
}

TEST_F(Revaluation, PriceChangeTexts) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (const Case& c : std::vector<Case>{{"BP 1 12345", "BP 1-12345"},
                                         {"BP 1 123", "BP 1 123"},
                                         {"DRN 1 23456", "DRN 1-23456"},
                                         {"TL16 x TL16", "TL 16 x TL 16"},
                                         {"TR16-abcdef", "TR 16-abcdef"},
                                         {"TL16 ab", "TL16 ab"},
                                         {"Csavar M8   ", "Csavar M8"}}) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(sup::priceChangeText(c.in), c.out);
  }
}

TEST_F(Revaluation, ThePriceChangeFileGetsTheCodesByName) {
  EXPECT_FALSE(sup::ARVFELD());
  EXPECT_EQ(boxes.back(), "Árváltozás állomány nem található !");
  const std::string path = (data_ / "arvalt.dbf").string();
  for (const bool withName : {true, false}) {
    SCOPED_TRACE(withName);
    table::workAreas().closeAll();
    std::vector<table::FieldDef> f{{"KOD", 'C', 14, 0}, {"SZOVEG", 'C', 40, 0}};
    if (withName) f.push_back({"ANEV", 'C', 40, 0});
    table::createTable(path, f);
    {
      table::OpenSpec spec;
      spec.file = path;
      spec.alias = "SEED";
      spec.shared = false;
      const int a = table::workAreas().use(spec, 0);
      table::WorkArea* w = table::workAreas().area(a);
      for (const char* t : {"Csav", "", "Any", "Nincs ilyen"}) {
        w->append();
        w->fieldPut(2, Value(t));
      }
      w->commit();
      table::workAreas().close(a);
    }
    // "Csav" names A1 only; "Any" A2; an empty text names nothing.
    ASSERT_TRUE(sup::ARVFELD());
    EXPECT_EQ(boxes.back(), "Árváltozás állomány kész !");
    table::workAreas().closeAll();
    table::OpenSpec spec;
    spec.file = path;
    spec.alias = "CHECK";
    const int a = table::workAreas().use(spec, 0);
    table::WorkArea* w = table::workAreas().area(a);
    std::vector<std::string> got;
    for (uint32_t r = 1; r <= w->lastRec(); ++r) {
      w->goTo(r);
      got.push_back(std::string(rt::rtrim(w->fieldGet(1).stringOr(""))) + "|" + (withName ? std::string(rt::rtrim(w->fieldGet(3).stringOr(""))) : ""));
    }
    EXPECT_EQ(got, (std::vector<std::string>{withName ? "A1|Csavar" : "A1|", "|", withName ? "A2|Anya" : "A2|", "|"}));
    table::workAreas().closeAll();
  }
}

}  // namespace
}  // namespace vab::testing
