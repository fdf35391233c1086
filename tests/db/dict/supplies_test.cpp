// The incoming supply tables: titles and columns that follow the installed layout, the identifier
// type and width, and the item values of a negative purchase price.
#include <gtest/gtest.h>

#include "db/dict/dict_fixture.h"
#include "db/dict/sections.h"

namespace vab {
namespace {

using rt::Value;
using table::FieldDef;

class SupplyTest : public testing::DictTest {
 protected:
  std::vector<std::string> titles(const char* desc) {
    std::vector<std::string> r;
    for (const Value& v : db::titlesOf(pub(desc)).items) r.push_back(v.asString());
    return r;
  }
  size_t headings(const char* desc) { return db::headingsOf(pub(desc))->size(); }
};

TEST_F(SupplyTest, HeaderVariants) {
  const std::vector<FieldDef> std13 = catalogueFields("BSZFEJ", 13);
  const FieldDef order{"BRENDSZAM", 'N', 10, 0}, contract{"BSZERZSZAM", 'C', 15, 0}, finance{"BPSZAMLA", 'C', 20, 0};
  auto with = [&](std::vector<FieldDef> f, std::initializer_list<FieldDef> more) {
    f.insert(f.end(), more);
    return f;
  };
  std::vector<FieldDef> charId = std13;
  charId[1] = {"BSZLSZAM", 'C', 12, 0};
  struct Case {
    const char* what;
    std::vector<FieldDef> fields;
    std::vector<std::string> appended;
    size_t setSize, reportSize;
    bool financeIndex, numeric;
    int width;
  } cases[] = {
      {"new directory", {}, {"Rendelésszám", "Szerződésszám", "Számlaszám"}, 14, 14, true, true, 10},
      {"13 fields", std13, {}, 11, 12, false, true, 10},
      {"13 fields, character identifier", charId, {}, 11, 12, false, false, 12},
      {"finance number only", with(std13, {finance}), {"Számlaszám"}, 12, 12, true, true, 10},
      {"order, contract, finance", with(std13, {order, contract, finance}),
       {"Rendelésszám", "Szerződésszám", "Számlaszám"}, 14, 14, true, true, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.fields.empty()) remake("BSZFEJ", c.fields);
    runAll();
    const std::vector<std::string> t = titles("bszfej");
    ASSERT_EQ(t.size(), 13 + c.appended.size());
    EXPECT_EQ(std::vector<std::string>(t.begin() + 13, t.end()), c.appended);
    EXPECT_EQ(headings("bszfej"), t.size());
    EXPECT_EQ(pub("BSzFejFoSp").asArray()->size(), c.setSize);
    EXPECT_EQ(pub("BSzFejLstSp").asArray(), pub("BSzFejFoSp").asArray());
    EXPECT_EQ(pub("BSzKimSp").asArray()->size(), c.reportSize);
    EXPECT_EQ(pub("BSzKimSumSp").asArray()->size(), 3u);
    const TableDesc d(pub("bszfej"));
    ASSERT_EQ(d.indexCount(), c.financeIndex ? 5 : 4);
    EXPECT_EQ(d.index(4).title.stringOr(""), "Szállítókód");
    if (c.financeIndex) {
      EXPECT_EQ(d.index(5).title.stringOr(""), "Számlaszám a pénzügyben");
    }
    EXPECT_EQ(pub("lNum_Azon").asLogical(), c.numeric);
    EXPECT_EQ(db::describeIncomingSupplies(db::startDictRun()), c.width);
    testing::checkDescriptorsAgainstCatalogue(10);
  }
  EXPECT_TRUE(boxes.empty());
}

TEST_F(SupplyTest, ItemTitlesFollowTheLayout) {
  const std::vector<FieldDef> std7 = catalogueFields("BSZTET", 7);
  const FieldDef place{"BTRAKTAR", 'N', 3, 0}, number{"BTGYSZAM", 'C', 20, 0}, price{"BTELADAR", 'N', 12, 2},
      valid{"BERVDAT", 'D', 8, 0}, x{"BEXTRA", 'C', 1, 0}, y{"BEXTRB", 'C', 1, 0};
  auto with = [&](std::initializer_list<FieldDef> more) {
    std::vector<FieldDef> f = std7;
    f.insert(f.end(), more);
    return f;
  };
  struct Case {
    const char* what;
    std::vector<FieldDef> fields;
    std::vector<std::string> from8;
  } cases[] = {
      {"new directory", {}, {"Tárolóhely", "Termelési szám,szín"}},
      {"storage at 10", with({valid, price, place, number}), {"Érv.dát.", "Eladási ár", "Tárolóhely", "Termelési szám,szín"}},
      {"selling price beyond the list", with({valid, x, y, price}), {"Érv.dát.", "Eladási ár", "", "Eladási ár"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.fields.empty()) remake("BSZTET", c.fields);
    runAll();
    const std::vector<std::string> t = titles("bsztet");
    EXPECT_EQ(std::vector<std::string>(t.begin() + 7, t.end()), c.from8);
    EXPECT_EQ(headings("bsztet"), t.size());
  }
  makeFromCatalogue("BSZTET");
  language(2);
  runAll();
  EXPECT_EQ(titles("bsztet")[7], "Tárolóhely");
  EXPECT_EQ(TableDesc(pub("bsztet")).index(2).title.stringOr(""), "Artikelnr.");
}

TEST_F(SupplyTest, ItemValues) {
  stand("ERTSZAM", [](rt::Args a) {
    return Value(a[1].asNumber() == 4 ? "     1234.50" : "");
  });
  stand("KODKIF", [](rt::Args a) -> Value {
    if (a[3].asNumber() == 7) return Value::number(300);
    return Value(rt::Date::fromYmd(2019, 3, 15));
  });
  runAll();
  rt::publics::set("Sz_MePic", Value("9999999.99"));
  const Value fo = pub("BSzTetFoSp");
  ASSERT_EQ(fo.asArray()->size(), 10u);
  ASSERT_TRUE(DBSELECT(pub("bsztet"), Value(false), Value(1)));
  table::WorkArea& a = table::workAreas().need("t");
  ASSERT_TRUE(a.append());
  auto eval = [&](int col) { return (*fo.asArray()->at(col).asArray()->at(2).asBlock())(); };
  struct Case {
    double qty, price, shownQty, value;
  } cases[] = {{3, 0.33, 3, 0.99}, {2.5, 10, 2.5, 25}, {4, -10, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.price);
    a.fieldPut(4, Value::number(c.qty));
    a.fieldPut(5, Value::number(c.price));
    EXPECT_DOUBLE_EQ(eval(4).asNumber(), c.shownQty);
    EXPECT_DOUBLE_EQ(eval(6).asNumber(), c.value);
  }
  EXPECT_DOUBLE_EQ(eval(7).asNumber(), 1234.50);
  EXPECT_EQ(eval(8).asString(), "2019.03");
  table::workAreas().closeAll();
  EXPECT_EQ(pub("BSzTetSumSp").asArray()->at(3).asArray(), fo.asArray()->at(7).asArray());
  EXPECT_EQ(pub("BSzKimSp").asArray()->at(10).asArray(), fo.asArray()->at(6).asArray());
  EXPECT_EQ(fo.asArray()->at(6).asArray()->at(1).asString(), "Érték Dev");
}

}  // namespace
}  // namespace vab
