// The supplier order and offer tables, the VAT-rate table and the storage warehouse number.
#include <gtest/gtest.h>

#include "db/dict/dict_fixture.h"
#include "db/dict/sections.h"

namespace vab {
namespace {

using rt::Value;

class SupplierOrderTest : public testing::DictTest {};

TEST_F(SupplierOrderTest, StorageWarehouseMarker) {
  struct Case {
    const char* text;  // nullptr: no marker file
    Value expected;
  } cases[] = {{"12", Value::number(12)}, {"", Value::number(0)}, {nullptr, Value()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "absent");
    std::filesystem::remove(std::filesystem::path(root_) / "TRAKTKOD.TXT");
    if (c.text) marker("TRAKTKOD.TXT", c.text);
    runAll();
    const Value v = pub("nTaroloRak");
    EXPECT_EQ(v.isNil(), c.expected.isNil());
    if (!c.expected.isNil()) {
      EXPECT_DOUBLE_EQ(v.asNumber(), c.expected.asNumber());
    }
  }
}

TEST_F(SupplierOrderTest, OffersKeepTheOrderIndexTitles) {
  runAll();
  auto indexTitles = [&](const char* d) {
    std::vector<std::string> r;
    const TableDesc t(pub(d));
    for (int i = 1; i <= t.indexCount(); ++i) r.push_back(t.index(i).title.stringOr(""));
    return r;
  };
  EXPECT_EQ(indexTitles("srendfja"), (std::vector<std::string>{"Rendelésszám", "Szállító kódja"}));
  EXPECT_EQ(db::titlesOf(pub("srendfja")).at(2).asString(), "Ajánlatszám");
  EXPECT_EQ(indexTitles("srendtta"), (std::vector<std::string>{"Rendelésszám", "Rend.+tétszám", "Árukód"}));
  EXPECT_EQ(TableDesc(pub("srendtta")).index(2).key, "Ind_Kif(STRENDSZAM,STTETSZ)");
  // The offer lists are copies: a later change of the order descriptor does not reach them.
  db::titlesOf(pub("srendtet")).at(1) = Value("x");
  EXPECT_EQ(db::titlesOf(pub("srendtta")).at(1).asString(), "Ajánlatszám");
  EXPECT_EQ(db::titlesOf(pub("Fado")).size(), 5u);
  EXPECT_EQ(db::headingsOf(pub("Fado")), &db::titlesOf(pub("Fado")));
  testing::checkDescriptorsAgainstCatalogue(10);
}

TEST_F(SupplierOrderTest, ValuesRoundAsNumbers) {
  std::vector<table::FieldDef> f = catalogueFields("SRENDTET");
  f[4].len = 16;
  f[4].dec = 5;
  remake("SRENDTET", f);
  runAll();
  rt::publics::set("Sz_MePic", Value("9999999.99"));
  ASSERT_TRUE(DBSELECT(pub("srendtet"), Value(false), Value(1)));
  table::WorkArea& a = table::workAreas().need("t");
  ASSERT_TRUE(a.append());
  auto eval = [&](const char* set, int col) {
    return (*pub(set).asArray()->at(col).asArray()->at(2).asBlock())().asNumber();
  };
  struct Case {
    double ordered, unit, delivered, value, missing;
  } cases[] = {{3, 0.333, 0, 1.00, 3}, {5, 2, 7, 10, -2}, {1, 123456789.004, 0, 123456789, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    a.fieldPut(4, Value::number(c.ordered));
    a.fieldPut(5, Value::number(c.unit));
    a.fieldPut(6, Value::number(c.delivered));
    EXPECT_DOUBLE_EQ(eval("SrendtetFoSp", 7), c.value);
    EXPECT_DOUBLE_EQ(eval("SRendFoSp", 13), c.value);
    EXPECT_DOUBLE_EQ(eval("SRendFoSp", 7), c.missing);
  }
  table::workAreas().closeAll();
  EXPECT_EQ(pub("SRendKimSumSp").asArray()->at(2).asArray(), pub("SrendtetFoSp").asArray()->at(7).asArray());
}

// On a database server the order-plus-item keys are written out by the order number's type.
TEST_F(SupplierOrderTest, ServerItemKeys) {
  struct Case {
    const char* type;
    const char* order;
    const char* item;
    const char* key;
  } cases[] = {{"N", "STRENDSZAM", "STTETSZ", "Str(STRENDSZAM,10)+Str(STTETSZ,2)"},
               {"C", "STRENDSZAM", "STTETSZ", "STRENDSZAM+Str(STTETSZ,2)"},
               {"C", "RTRENDSZAM", "RTTETSZ", "RTRENDSZAM+Str(RTTETSZ,2)"},
               {"N", "RTRENDSZAM", "RTTETSZ", "Str(RTRENDSZAM,10)+Str(RTTETSZ,2)"}};
  for (const Case& c : cases) {
    rt::publics::set("cRendIndTip", Value(c.type));
    EXPECT_EQ(db::serverItemKey(c.order, c.item), c.key);
  }
}

}  // namespace
}  // namespace vab
