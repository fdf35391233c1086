// The valued bill list: its columns, title and footer, the nested break-down on F5 with the
// multiplied quantities, and what it gives back to its caller.
#include "platform/rt/registry.h"
#include "stock/bom/edit/bom_edit_fixture.h"
#include "stock/bom/valued_list.h"
#include "ui/lookup/lookup_common.h"

namespace vab::testing {
namespace {

using stock::bom::BEEPA_LST;

class BomValuedList : public BomEditTest {
 protected:
  void SetUp() override {
    BomEditTest::SetUp();
    if (HasFatalFailure()) return;
    // Last purchase prices, which value the list.
    for (const auto& [code, price] : std::vector<std::pair<const char*, double>>{{"A", 3}, {"B", 1.5}, {"C", 0.2}}) {
      Value save;
      ASSERT_TRUE(DBSET(rt::publics::get("agtor"), save, Value(1)));
      table::WorkArea* w = table::workAreas().currentArea();
      ASSERT_TRUE(w->seek(Value(code), false));
      ASSERT_TRUE(DB_IO(rt::publics::get("agtor"), DBIO_RLOCK));
      w->fieldPut("AUBESZAR", Value::number(price, 2));
      DB_IO(rt::publics::get("agtor"), DBIO_COMMIT);
      DB_IO(rt::publics::get("agtor"), DBIO_UNLOCK);
      DBREST(save);
    }
  }
};

TEST_F(BomValuedList, ColumnsTitleAndTheFooterOfTheRolledUpCost) {
  Value footer;
  std::vector<std::vector<double>> rows;
  inBomBrowse = [&](size_t) {
    const BomBrowse& b = bomBrowses.back();
    footer = (*b.footer.asArray()->at(1).asArray()->at(2).asBlock())(Value());
    EXPECT_EQ(b.footer.asArray()->at(1).asArray()->at(1).numberOr(0), 9);
    for (uint32_t r : b.shown) {
      goTo(r);
      rows.push_back({cell(b, 3).numberOr(-1), cell(b, 5).numberOr(-1), cell(b, 6).numberOr(-1), cell(b, 8).numberOr(-1),
                      cell(b, 9).numberOr(-1)});
    }
  };
  EXPECT_TRUE(rt::callFunction("BEEPA_LST", {Value("P"), Value(7), Value(1)}).isNil());
  ASSERT_EQ(bomBrowses.size(), 1u);
  const BomBrowse& b = bomBrowses[0];
  EXPECT_EQ(b.title, "A(z) P Termék beépülési jegyzéke,\u00A07 készíthető maximálisan");
  EXPECT_EQ(b.help, rt::callFunction("WMG", {Value("K")}).stringOr("") + ",Enter:Módosít,F3:Új elem,F5:Alábontás,F9:Töröl,Ctrl+P:Nyomtatás");
  ASSERT_EQ(b.columns.asArray()->size(), 9u);
  // The bill's own short heading of the component: with 14-character article numbers the
  // dictionary heads it with its field title.
  EXPECT_EQ(heading(b, 2).stringOr(""), "Cikkszám megnevezése");
  EXPECT_EQ(heading(b, 3).stringOr(""), "1 db-ban lévő;mennyiség");
  EXPECT_EQ(heading(b, 6).stringOr(""), "Készlet;mennyiség");
  EXPECT_EQ(heading(b, 7).stringOr(""), "Készíthető");
  EXPECT_EQ(b.windowTop(), 0);
  for (const Value& e : b.edit.asArray()->items) EXPECT_TRUE(e.isLogical() && !e.asLogical());
  // P>A: 2 at 3.00, 20 in stock at warehouse 2; P>S: 1 of S, whose own bill is 3 of B at 1.50.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (std::vector<double>{2, 2, 20, 3, 6}));
  EXPECT_EQ(rows[1], (std::vector<double>{1, 1, 0, 4.5, 4.5}));
  EXPECT_EQ(footer.stringOr(""), "SUM:10.50");
}

TEST_F(BomValuedList, F5BreaksDownWithTheQuantitiesMultipliedAtEveryLevel) {
  // Q needs 3 of S; S needs 2 of T (beside its 3 of B); T needs 5 of C.
  bill({{"Q", "S", 3}, {"S", "T", 2}, {"T", "C", 5}});
  seed("agtor", {article("Q", "Gép", 0), article("T", "Fél", 0)});
  int parentTop = 0;
  rt::registerFunction("GETABLAK", [&](rt::Args) {
    return Value::array({Value(parentTop), Value(0), Value(25), Value(77), Value(), Value(), Value()});
  });
  std::vector<std::vector<std::pair<double, double>>> levels;  // per list: {column 3, column 5} of its rows
  inBomBrowse = [&](size_t depth) {
    const BomBrowse& b = bomBrowses.back();
    parentTop = b.windowTop();
    std::vector<std::pair<double, double>> shown;
    for (uint32_t r : b.shown) {
      goTo(r);
      shown.emplace_back(cell(b, 3).numberOr(-1), cell(b, 5).numberOr(-1));
    }
    levels.push_back(shown);
    if (depth == 1) goTo(recordOf("Q", "S"));
    else if (depth == 2) goTo(recordOf("S", "T"));
    else return;
    press(lookup::common::F5);
  };
  ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(2)));
  const int area = table::workAreas().current();
  BEEPA_LST(Value("Q"), Value(1), Value(1));
  ASSERT_EQ(levels.size(), 3u);
  EXPECT_EQ(levels[0], (std::vector<std::pair<double, double>>{{3, 3}}));
  EXPECT_EQ(levels[1], (std::vector<std::pair<double, double>>{{3, 9}, {2, 6}}));
  EXPECT_EQ(levels[2], (std::vector<std::pair<double, double>>{{5, 30}}));
  EXPECT_EQ(bomBrowses[1].windowTop(), 1);
  EXPECT_EQ(bomBrowses[2].windowTop(), 2);
  EXPECT_EQ(bomBrowses[2].title.substr(0, 8), "A(z) T F");
  // Everything given back, also the keys of the outer list once it is left.
  EXPECT_EQ(table::workAreas().current(), area);
  EXPECT_EQ(table::workAreas().currentArea()->order(), 2);
  EXPECT_TRUE(rt::callFunction("SETKEY_R", {Value(lookup::common::F5)}).isNil());
  EXPECT_EQ(TableDesc(rt::publics::get("beepul")).title(), "Beépülési jegyzék");
}

TEST_F(BomValuedList, ANestedListBelowRowNineteenKeepsItsParentsRow) {
  rt::registerFunction("GETABLAK", [](rt::Args) { return Value::array({Value(20), Value(0), Value(25), Value(77)}); });
  inBomBrowse = [&](size_t depth) {
    if (depth != 1) return;
    goTo(recordOf("P", "S"));
    press(lookup::common::F5);
  };
  BEEPA_LST(Value("P"), Value(-9), Value(1));
  ASSERT_EQ(bomBrowses.size(), 2u);
  EXPECT_EQ(bomBrowses[1].windowTop(), 20);
  // No candidate found: the title says -9.
  EXPECT_NE(bomBrowses[0].title.find("\u00A0-9 készíthető"), std::string::npos) << bomBrowses[0].title;
}

TEST_F(BomValuedList, AProductWithoutRowsSaysSoAndOpensNothing) {
  ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(2)));
  table::WorkArea* art = table::workAreas().currentArea();
  art->goBottom();
  const int area = table::workAreas().current();
  const uint32_t rec = art->recNo();
  EXPECT_TRUE(BEEPA_LST(Value("C"), Value(0), Value(1)).isNil());
  EXPECT_TRUE(bomBrowses.empty());
  EXPECT_EQ(boxes, (std::vector<std::string>{"A kért adat nem létezik !"}));
  EXPECT_EQ(table::workAreas().current(), area);
  EXPECT_EQ(table::workAreas().currentArea()->order(), 2);
  EXPECT_EQ(table::workAreas().currentArea()->recNo(), rec);
}

}  // namespace
}  // namespace vab::testing
