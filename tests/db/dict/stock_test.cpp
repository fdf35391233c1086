// The stock table with its key, its storage-warehouse upgrade and columns; the movement tables
// fitted to the fields the movement table has.
#include <gtest/gtest.h>

#include "db/dict/dict_fixture.h"

namespace vab {
namespace {

using rt::Value;
using table::FieldDef;

class StockTest : public testing::DictTest {
 protected:
  std::vector<std::string> titles(const char* desc) {
    std::vector<std::string> r;
    for (const Value& v : db::titlesOf(pub(desc)).items) r.push_back(v.asString());
    return r;
  }
  size_t count(const char* set) { return pub(set).asArray()->size(); }
  Value eval(const char* set, int col) { return (*pub(set).asArray()->at(col).asArray()->at(2).asBlock())(); }
  table::WorkArea& here() { return table::workAreas().need("test"); }
  // The table's fields, the catalogue's with one changed.
  std::vector<FieldDef> with(const std::string& file, size_t n, const FieldDef& f) {
    std::vector<FieldDef> st = catalogueFields(file);
    st[n - 1] = f;
    return st;
  }
};

TEST_F(StockTest, PlainStockTable) {
  const char* index2[] = {"Árukód", "Artikel Nr", "Article code"};
  for (int lang = 1; lang <= 3; ++lang) {
    SCOPED_TRACE(lang);
    language(lang);
    runAll();
    const TableDesc d(pub("raktar"));
    ASSERT_EQ(d.indexCount(), 3);
    EXPECT_EQ(d.index(1).key, "Str(RAKSZAM,3)+RASZAM");
    EXPECT_EQ(d.index(2).title.asString(), index2[lang - 1]);
    EXPECT_EQ(titles("raktar").size(), 10u);
    EXPECT_EQ(count("RaktFoSp"), 14u);
    EXPECT_EQ(pub("RaktLstSp").asArray(), pub("RaktFoSp").asArray());
    EXPECT_EQ(count("RaktSumSp"), 10u);
    EXPECT_EQ(pub("RaktSumSp").asArray()->at(2).asArray(), pub("RaktFoSp").asArray()->at(5).asArray());
  }
  EXPECT_EQ(titles("raktar").back(), "Customer nr.");
  testing::checkDescriptorsAgainstCatalogue(10);
}

// Whatever the layout, the stock key finds every record in order 1.
TEST_F(StockTest, EveryRecordFoundByItsKey) {
  struct Case {
    const char* what;
    bool numeric;
    bool sutu;
    const char* key;
  } cases[] = {{"character codes", false, false, "Str(RAKSZAM,3)+RASZAM"},
               {"numeric codes", true, false, "Str(RAKSZAM,3)+Str(RASZAM,6)"},
               {"numeric codes, key by call", true, true, "RakKulcs(RAKSZAM,RASZAM)"},
               {"character codes, key by call", false, true, "RakKulcs(RAKSZAM,RASZAM)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    switchTo("SUTU", c.sutu);
    remake("AGTOR", c.numeric ? with("AGTOR", 1, {"ASZAM", 'N', 6, 0}) : catalogueFields("AGTOR"));
    remake("RAKTAR", c.numeric ? with("RAKTAR", 2, {"RASZAM", 'N', 6, 0}) : catalogueFields("RAKTAR"));
    runAll();
    EXPECT_EQ(TableDesc(pub("raktar")).index(1).key, c.key);
    ASSERT_TRUE(DBSELECT(pub("raktar"), Value(false), Value(1)));
    table::WorkArea& a = here();
    const std::vector<std::pair<int, Value>> recs = {
        {1, c.numeric ? Value(471) : Value("471")}, {12, c.numeric ? Value(5) : Value("5")},
        {1, c.numeric ? Value(999999) : Value("ABC-12")}, {12, c.numeric ? Value(471) : Value("471")}};
    for (const auto& [w, art] : recs) {
      ASSERT_TRUE(a.append());
      a.fieldPut(1, Value(w));
      a.fieldPut(2, art);
    }
    a.commit();
    for (uint32_t r = 1; r <= recs.size(); ++r) {
      a.goTo(r);
      const Value key = rt::callFunction("RAKKULCS", {a.fieldGet(1), a.fieldGet(2)});
      ASSERT_TRUE(a.seek(key)) << key.asString();
      EXPECT_EQ(a.recNo(), r);
    }
    if (c.numeric) {
      EXPECT_EQ(rt::callFunction("RAKKULCS", {Value(1), Value(471)}).asString(), "  1   471");
    }
    table::workAreas().closeAll();
  }
}

TEST_F(StockTest, CurrentStockColumns) {
  rt::publics::set("Sz_MePic", Value("9999999.99"));
  stand("FOGYAR1", [](rt::Args) { return Value::number(2.5); });
  stand("KODKIF", [](rt::Args) { return Value::number(1.25); });
  runAll();
  ASSERT_TRUE(DBSELECT(pub("raktar"), Value(false), Value(1)));
  table::WorkArea& a = here();
  ASSERT_TRUE(a.append());
  const double values[] = {10, 100, 0, 5, 50.5, 3, 30.25};
  for (int f = 3; f <= 9; ++f)
    if (f != 5) a.fieldPut(f, Value::number(values[f - 3]));
  EXPECT_DOUBLE_EQ(eval("RaktFoSp", 4).asNumber(), 12);
  EXPECT_DOUBLE_EQ(eval("RaktFoSp", 5).asNumber(), 120.25);
  EXPECT_DOUBLE_EQ(eval("RaktFoSp", 6).asNumber(), 15);
  EXPECT_DOUBLE_EQ(eval("RaktFoSp", 7).asNumber(), 30);
  // Values beyond what a text of twelve holds keep their digits.
  a.fieldPut(4, Value::number(12345678901.25));
  EXPECT_DOUBLE_EQ(eval("RaktFoSp", 5).asNumber(), 12345678921.5);
  table::workAreas().closeAll();
}

TEST_F(StockTest, SettlementPriceExtension) {
  switchTo("SUTU", true);
  struct Case {
    int lang;
    const char* title10;
    const char* heading10;
    const char* heading11;
  } cases[] = {{1, "Elszámoló ár", "Elszámoló;ár", "Elszámoló ár;dátuma"},
               {2, "Elszámoló;ár", "Elszámoló;ár", "Elsz.ár dátuma"},
               {3, "Std cost", "Std cost", "Date of;std cost"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    language(c.lang);
    runAll();
    const std::vector<std::string> t = titles("raktar");
    ASSERT_EQ(t.size(), 21u);
    EXPECT_EQ(t[9], c.title10);
    EXPECT_EQ(db::headingsOf(pub("raktar"))->at(10).asString(), c.heading10);
    EXPECT_EQ(db::headingsOf(pub("raktar"))->at(11).asString(), c.heading11);
    EXPECT_EQ(count("RaktFoSp"), 26u);
    EXPECT_EQ(count("RaktSumSp"), 16u);
  }
}

TEST_F(StockTest, StorageWarehouseGainsThePartnerField) {
  marker("TRAKTKOD.TXT", "12\n");
  remake("RAKTAR", catalogueFields("RAKTAR", 9));
  table::OpenSpec os;
  os.file = root_ + "/RAKTAR.DBF";
  os.alias = "FILL";
  const int n = table::workAreas().use(os);
  ASSERT_GT(n, 0);
  table::WorkArea& f = *table::workAreas().area(n);
  for (int i = 1; i <= 3; ++i) {
    ASSERT_TRUE(f.append());
    f.fieldPut(1, Value(12));
    f.fieldPut(2, Value("A" + std::to_string(i)));
    f.fieldPut(3, Value(i));
  }
  f.deleteRecord();
  f.commit();
  table::workAreas().closeAll();

  runAll();
  const TableDesc d(pub("raktar"));
  ASSERT_EQ(d.indexCount(), 4);
  EXPECT_EQ(d.index(4).key, "RakKulcsP(RAPSZAM,RASZAM)");
  EXPECT_EQ(d.index(4).condition.asString(), "RAKSZAM=nTaroloRak");
  EXPECT_EQ(d.index(4).title.asString(), "Partner");
  ASSERT_TRUE(DBSELECT(pub("raktar"), Value(false), Value(4)));
  table::WorkArea& a = here();
  ASSERT_EQ(a.fieldPos("RAPSZAM"), 10);
  EXPECT_EQ(a.lastRec(), 3u);
  a.goTo(3);
  EXPECT_TRUE(a.deleted());
  EXPECT_DOUBLE_EQ(a.fieldGet(3).asNumber(), 3);
  // The partner index holds the storage warehouse's records by partner and article.
  a.goTo(1);
  ASSERT_TRUE(a.dbrlock());
  a.fieldPut("RAPSZAM", Value(25));
  a.commit();
  EXPECT_TRUE(a.seek(db::RAKKULCSP(Value(25), a.fieldGet(2))));
  EXPECT_EQ(a.recNo(), 1u);
  table::workAreas().closeAll();

  // Converted once: the next start leaves the file as it is.
  const std::string before = bytes("RAKTAR.DBF");
  runAll();
  EXPECT_EQ(bytes("RAKTAR.DBF"), before);
  EXPECT_TRUE(boxes.empty());
  testing::checkDescriptorsAgainstCatalogue(10);
}

TEST_F(StockTest, StockTableHeldElsewhereIsNotConverted) {
  remake("RAKTAR", catalogueFields("RAKTAR", 9));
  runAll();
  marker("TRAKTKOD.TXT", "12");
  {
    OtherStation other(root_, pub("raktar"));
    ASSERT_TRUE(other.opened);
    runAll();
  }
  EXPECT_FALSE(boxes.empty());
  // The descriptor describes the table as it is, and it opens with its indexes.
  EXPECT_EQ(TableDesc(pub("raktar")).indexCount(), 3);
  ASSERT_TRUE(DBSELECT(pub("raktar"), Value(false), Value(1)));
  EXPECT_EQ(here().fieldCount(), 9);
  table::workAreas().closeAll();
  runAll();
  EXPECT_EQ(TableDesc(pub("raktar")).indexCount(), 4);
}

TEST_F(StockTest, NoStorageWarehouseNoPartnerIndex) {
  for (const char* text : {"", "0"}) {
    SCOPED_TRACE(text);
    marker("TRAKTKOD.TXT", text);
    remake("RAKTAR", catalogueFields("RAKTAR", 9));
    runAll();
    EXPECT_EQ(TableDesc(pub("raktar")).indexCount(), 3);
    ASSERT_TRUE(DBSELECT(pub("raktar"), Value(false), Value(1)));
    EXPECT_EQ(here().fieldCount(), 9);
    table::workAreas().closeAll();
  }
}

TEST_F(StockTest, MovementTitlesFollowTheFieldCount) {
  const FieldDef production{"FTERMSZAM", 'M', 10, 0};
  auto first = [&](size_t n, bool withProduction = false) {
    std::vector<FieldDef> f = catalogueFields("FORG", n);
    if (withProduction) f.push_back(production);
    return f;
  };
  struct Case {
    const char* what;
    std::vector<FieldDef> fields;
    int indexes;
    std::vector<std::string> last;  // the titles from 10 on
    size_t columns;
  } cases[] = {
      {"full layout", catalogueFields("FORG"), 6, {"Távoli telep", "Átvevő partner", "Rögzítés dátuma", "Rögzítő", "Termelési szám"}, 16},
      {"12 fields", first(12), 6, {"Távoli telep", "Átvevő partner", "Eladási ár"}, 14},
      {"12 fields, the last the production number", first(11, true), 6,
       {"Távoli telep", "Átvevő partner", "Eladási ár", "", "Termelési szám"}, 16},
      {"10 fields", first(10), 6, {"Távoli telep", "Átvevő partner"}, 13},
      {"8 fields", first(8), 4, {}, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    remake("FORG", c.fields);
    runAll();
    const std::vector<std::string> t = titles("forg");
    ASSERT_EQ(t.size(), 9 + c.last.size());
    EXPECT_EQ(std::vector<std::string>(t.begin() + 9, t.end()), c.last);
    EXPECT_EQ(db::headingsOf(pub("forg"))->size(), t.size());
    EXPECT_EQ(TableDesc(pub("forg")).indexCount(), c.indexes);
    EXPECT_EQ(count("FORGFoSp"), c.columns);
    EXPECT_EQ(count("FORGKimSp"), 9u);
    EXPECT_EQ(pub("P_FORGME_").asString(), "9999999.99");
  }
  EXPECT_TRUE(boxes.empty());
}

TEST_F(StockTest, MovementIndexTitlesInEnglish) {
  language(3);
  runAll();
  const TableDesc d(pub("forg"));
  EXPECT_EQ(d.index(5).title.asString(), "Voucher nr. (egyedi)");
  EXPECT_EQ(d.index(6).title.asString(), "Voucher nr. (mind)");
  EXPECT_EQ(d.index(2).title.asString(), "Article");
  testing::checkDescriptorsAgainstCatalogue(10);
}

TEST_F(StockTest, IncreaseAndDecreaseByMovementType) {
  std::string type;
  stand("MOZGKOD", [&](rt::Args) { return Value(type); });
  runAll();
  ASSERT_TRUE(DBSELECT(pub("forg"), Value(false), Value(1)));
  table::WorkArea& a = here();
  ASSERT_TRUE(a.append());
  struct Case {
    const char* type;
    double qty, price;
    double in, inValue, out, outValue;
  } cases[] = {{"˝", 3, 2.5, 3, 7.5, 3, 7.5},   {"+", 3, 2.5, 3, 7.5, 0, 0}, {"-", 3, 2.5, 0, 0, 3, 7.5},
               {"+", 1.5, 2.25, 1.5, 3.38, 0, 0}, {"", 3, 2.5, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.qty));
    type = c.type;
    a.fieldPut(7, Value::number(c.qty));
    a.fieldPut(8, Value::number(c.price));
    const double expected[] = {c.in, c.inValue, c.out, c.outValue};
    for (int col = 7; col <= 10; ++col) {
      const Value v = eval("FORGFoSp", col);
      EXPECT_DOUBLE_EQ(v.asNumber(), expected[col - 7]) << col;
      // Zeros carry the decimals of what they stand for.
      if (v.asNumber() == 0) {
        EXPECT_EQ(v.asNumeric().decimals, 2) << col;
      }
    }
  }
  table::workAreas().closeAll();
  EXPECT_EQ(pub("FORGSumSp").asArray()->at(1).asArray(), pub("FORGFoSp").asArray()->at(7).asArray());
  EXPECT_EQ(pub("FORGKimSp").asArray()->at(8).asArray(), pub("FORGFoSp").asArray()->at(10).asArray());
}

TEST_F(StockTest, MovementArticleColumn) {
  runAll();
  EXPECT_TRUE(pub("FORGFoSp").asArray()->at(6).isArray());
  marker("ACIKKSOR.TXT");
  runAll();
  EXPECT_EQ(pub("FORGFoSp").asArray()->at(6).asInt(), 6);
  EXPECT_EQ(pub("FORGKimSp").asArray()->at(1).asInt(), 6);
}

}  // namespace
}  // namespace vab
