// The second unit of the order item form and the line lists: which entries open, which unit is
// accepted, and line quantities shown in the line's second unit.
#include <gtest/gtest.h>

#include "master/master_fixture.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "platform/rt/value.h"
#include "util/workarea_save.h"

namespace vab::testing {
namespace {

using rt::Value;

// The article's second unit is kept in ACSOP (field 8) and its factor in AUBESZAR (field 9).
constexpr int kFactorField = 9;

class SecondUnit : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("masme");
    openDataDir();
    rt::publics::set("AltMeSz1", Value(kFactorField));
    rt::publics::set("Sz_MePic", Value("99999.99"));
    ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
    table::WorkArea* a = table::workAreas().currentArea();
    for (const auto& [code, unit, factor] : {std::tuple{"KARTON", "KRT", 5.0}, std::tuple{"DARAB", "", 0.0}}) {
      ASSERT_TRUE(a->append());
      a->fieldPut(1, Value(code));
      a->fieldPut(3, Value("DB"));
      a->fieldPut(8, Value(unit));
      a->fieldPut(9, Value::number(factor, 2));
    }
    a->commit();
  }
  void TearDown() override { closeDataDir(); }

  // A customer-order line table with or without the line's own unit and factor fields.
  table::WorkArea* orderLines(bool unit, bool factor) {
    std::vector<table::FieldDef> f = {{"RTRENDSZAM", 'N', 10, 0}, {"RTTETSZ", 'N', 2, 0}, {"RTCIKKSZAM", 'C', 14, 0},
                                      {"RTMENNY", 'N', 10, 2},    {"RTEGYSAR", 'N', 10, 2}, {"RTARENGEDM", 'N', 5, 1},
                                      {"RTSZME", 'N', 10, 2}};
    if (unit) f.push_back({"RTMASME", 'C', 3, 0});
    if (factor) f.push_back({"RTMASMESZ", 'N', 10, 2});
    const std::string path = (data_ / ("RT" + std::to_string(++made_) + ".DBF")).string();
    table::createTable(path, f);
    const int area = table::workAreas().use({path, "", true, false, {}});
    return table::workAreas().area(area);
  }
  void line(table::WorkArea* w, const char* article, double ordered, double delivered, const char* unit, double factor) {
    ASSERT_TRUE(w->append());
    w->fieldPut(3, Value(article));
    w->fieldPut(4, Value::number(ordered, 2));
    w->fieldPut(7, Value::number(delivered, 2));
    if (const int p = w->fieldPos("RTMASME"); p > 0) w->fieldPut(p, Value(unit));
    if (const int p = w->fieldPos("RTMASMESZ"); p > 0) w->fieldPut(p, Value::number(factor, 2));
  }
  static double rt_menny(int mode) { return rt::callFunction("RT_MENNY", {Value(mode)}).numberOr(-1); }
  int made_ = 0;
};

TEST_F(SecondUnit, OrderLineQuantitiesInTheLinesSecondUnit) {
  const struct {
    const char* what;
    bool unitField, factorField;
    const char* article;
    double ordered, delivered;
    const char* unit;
    double factor;
    double delivered1, open2, ordered3;
  } cases[] = {
      {"base unit", false, false, "KARTON", 10, 4, "", 0, 4, 6, 10},
      {"over-delivered", false, false, "KARTON", 4, 10, "", 0, 10, 0, 4},
      {"line factor 2", true, true, "KARTON", 10, 4, "KRT", 2, 2, 3, 5},
      {"line factor empty", true, true, "KARTON", 10, 4, "KRT", 0, 4, 6, 10},
      {"no unit recorded", true, true, "KARTON", 10, 4, "", 2, 4, 6, 10},
      {"article factor 5", true, false, "KARTON", 10, 5, "KRT", 0, 1, 1, 2},
      {"article without factor", true, false, "DARAB", 10, 4, "KRT", 0, 4, 6, 10},
      {"unknown article", true, false, "NINCS", 10, 4, "KRT", 0, 4, 6, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    table::WorkArea* w = orderLines(c.unitField, c.factorField);
    line(w, c.article, c.ordered, c.delivered, c.unit, c.factor);
    EXPECT_DOUBLE_EQ(rt_menny(1), c.delivered1);
    EXPECT_DOUBLE_EQ(rt_menny(2), c.open2);
    EXPECT_DOUBLE_EQ(rt_menny(0), c.ordered3);
    EXPECT_DOUBLE_EQ(rt::callFunction("RT_MENNY").numberOr(-1), c.ordered3);
    table::workAreas().close(w->number());
  }
  // Without second units in the installation nothing converts.
  rt::publics::set("AltMeSz1", Value(""));
  table::WorkArea* w = orderLines(true, true);
  line(w, "KARTON", 10, 4, "KRT", 2);
  EXPECT_DOUBLE_EQ(rt_menny(0), 10);
  // Rounded to the quantity picture.
  rt::publics::set("AltMeSz1", Value(kFactorField));
  w->fieldPut(9, Value::number(3, 2));
  EXPECT_DOUBLE_EQ(rt_menny(0), 3.33);
}

TEST_F(SecondUnit, InvoiceLineQuantityIsZeroForANegativePrice) {
  const std::string path = (data_ / "SZT1.DBF").string();
  table::createTable(path, {{"SZAMLSZM", 'C', 10, 0}, {"TETSZ", 'N', 2, 0}, {"CIKKSZAM", 'C', 14, 0}, {"ELMENNY", 'N', 9, 2},
                            {"ELEGYSAR", 'N', 10, 2}, {"SZTMASME", 'C', 3, 0}});
  table::WorkArea* w = table::workAreas().area(table::workAreas().use({path, "", true, false, {}}));
  ASSERT_TRUE(w->append());
  w->fieldPut(3, Value("KARTON"));
  w->fieldPut(4, Value::number(10, 2));
  w->fieldPut(5, Value::number(100, 2));
  w->fieldPut(6, Value("KRT"));
  EXPECT_DOUBLE_EQ(rt::callFunction("SZT_MENNY").numberOr(-1), 2) << "the article's factor 5";
  w->fieldPut(5, Value::number(-100, 2));
  EXPECT_DOUBLE_EQ(rt::callFunction("SZT_MENNY").numberOr(-1), 0);
}

TEST_F(SecondUnit, TheItemFormOpensAndChecksTheSecondUnitByTheArticle) {
  rt::PrivateScope scope;
  Value& aGet = scope.declare("aGet", Value::array(std::vector<Value>(8)));
  Value typed;
  rt::registerFunction("GETVAR", [&](rt::Args) { return typed; });
  const struct {
    const char* article;
    const char* typed;
    bool open, accepted;
  } cases[] = {
      // The entry is as wide as the article's unit field (4 here).
      {"KARTON", "    ", true, true}, {"KARTON", "KRT ", true, true}, {"KARTON", "DB  ", true, false},
      {"KARTON", "KR  ", true, false}, {"DARAB", "KRT ", false, false}, {"DARAB", "", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.article) + "/" + c.typed);
    aGet.asArray()->items[2] = Value(c.article);
    typed = Value(c.typed);
    EXPECT_EQ(rt::callFunction("AGMEEGYVAN").logicalOr(!c.open), c.open);
    EXPECT_EQ(rt::callFunction("AGMEEGY").logicalOr(!c.accepted), c.accepted);
  }
  // The dependent entries open once the unit's element is filled, read when the block runs.
  const Value when = rt::callFunction("MASMEWBL", {Value(5)});
  ASSERT_TRUE(when.isBlock());
  aGet.asArray()->items[4] = Value("   ");
  EXPECT_FALSE(rt::evalBlock(when).logicalOr(true));
  aGet.asArray()->items[4] = Value("KRT");
  EXPECT_TRUE(rt::evalBlock(when).logicalOr(false));
}

}  // namespace
}  // namespace vab::testing
