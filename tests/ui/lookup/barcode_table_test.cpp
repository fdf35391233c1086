// The barcode table over stand-ins for the browse, the entry form and the pickers: nothing
// without the table, the entry form for an article without barcodes, the list window's height,
// the article's barcode after changes, and a duplicate deleted from the list and saved anyway.
#include "ui/lookup/barcode_table.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "db/access/access.h"
#include "db/data_dir_fixture.h"
#include "ui/lookup/lookup_stands.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "ui/form/entry_state.h"

namespace vab::lookup::barcode_table_test {

using rt::Value;
using vab::testing::ix;
using vab::testing::openSpec;

class BarcodeTable : public vab::testing::DataDirTest {
 protected:
  BarcodeTable() : DataDirTest("barcodes", "I", [](int) {}) {}
  void resetState() override { form::entry_state_detail::reset(); }
  void SetUp() override {
    DataDirTest::SetUp();
    vab::testing::standInHotKeys(stand, keys);
    stand("KODBROWSE", [this](rt::Args a) {
      window = a[2];
      if (listAction) listAction(a);
      return Value::array();
    });
    // The entry form: the user types the barcode and the quantity and accepts.
    stand("AGETINP", [this](rt::Args) {
      Value aGet;
      rt::findVar("aGet", aGet);
      aGet.asArray()->at(2) = Value::number(typedBarcode);
      aGet.asArray()->at(3) = Value::number(typedQuantity);
      ++forms;
      return Value(3);
    });
    stand("BVALASZT", [this](rt::Args a) {
      duplicateRows = a[3];
      if (deleteInList) {
        std::vector<Value> args{duplicateRows.asArray()->at(1), Value()};
        rt::evalBlock(keys[-8], args);
      }
      return Value();
    });
    stand("RMESSAGEBOX", [this](rt::Args a) {
      messages.push_back(a[3].stringOr(""));
      if (auto once = std::exchange(beforeAnswer, nullptr)) once();
      return Value("I");
    });
    rt::publics::set("lVanEan", Value(true));
    table::createTable(root_ + "/AGTOR.DBF", {{"ASZAM", 'C', 6, 0}, {"ANEV", 'C', 20, 0}, {"AVONALKOD", 'N', 13, 0}});
    rt::publics::set("agtor", makeDescriptor(TableHead{"AGTOR", "Árutörzs", false, {}}, {}, {}, {ix("AGTOR_SZ", "ASZAM")}));
    table::createTable(root_ + "/EAN.DBF", {{"ARUKOD", 'C', 6, 0}, {"EANKOD", 'N', 16, 0}, {"MENNY", 'N', 6, 0}});
    rt::publics::set("ean", makeDescriptor(TableHead{"EAN", "Vonalkódok", false, {}},
                                           Value::array({Value("Cikkszám"), Value("Vonalkód"), Value("Mennyiség")}), {},
                                           {ix("EAARUKOD", "ARUKOD"), ix("EAEANKOD", "EANKOD")}));
    fill("agtor", {{Value("A1"), Value("Alma"), Value::number(111)}, {Value("B1"), Value("Bab"), Value::number(0)},
                   {Value("C1"), Value("Cékla"), Value::number(0)}});
  }
  void TearDown() override {
    DataDirTest::TearDown();
  }
  void fill(const char* desc, std::vector<std::vector<Value>> rows) {
    ASSERT_TRUE(DBSELECT(rt::publics::get(desc), Value(false), Value(1)));
    table::WorkArea* wa = table::workAreas().currentArea();
    for (auto& r : rows) {
      wa->append();
      for (size_t i = 0; i < r.size(); ++i) wa->fieldPut(static_cast<int>(i + 1), r[i]);
      wa->unlockAll();
    }
    wa->commit();
  }
  // The article table current on article `code`.
  table::WorkArea* onArticle(const std::string& code) {
    EXPECT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
    table::WorkArea* wa = table::workAreas().currentArea();
    EXPECT_TRUE(wa->seek(Value(rt::padr(code, 6)), false));
    return wa;
  }
  // Live barcode records: article, barcode, quantity.
  std::vector<std::string> barcodes() {
    const int a = table::workAreas().use(openSpec(root_ + "/EAN.DBF", "LOOK"));
    table::WorkArea* wa = table::workAreas().area(a);
    std::vector<std::string> out;
    for (uint32_t r = 1; r <= wa->lastRec(); ++r) {
      wa->goTo(r);
      if (!wa->deleted())
        out.push_back(std::string(rt::rtrim(wa->fieldGet(1).stringOr(""))) + " " +
                      std::to_string(static_cast<long long>(wa->fieldGet(2).numberOr(0))) + " " +
                      std::to_string(static_cast<long long>(wa->fieldGet(3).numberOr(0))));
    }
    table::workAreas().close(a);
    return out;
  }

  vab::testing::StandIns stand;
  std::map<int, Value> keys;
  std::function<void(rt::Args)> listAction;
  std::function<void()> beforeAnswer;
  std::vector<std::string> messages;
  Value window, duplicateRows;
  double typedBarcode = 0, typedQuantity = 1;
  bool deleteInList = false;
  int forms = 0;
};

TEST_F(BarcodeTable, NothingWithoutTheTable) {
  rt::publics::set("lVanEan", Value(false));
  table::WorkArea* art = onArticle("B1");
  EANIR(Value::array({Value("B1    "), Value("Bab"), Value::number(999)}));
  EANDISP(Value("B1    "));
  EXPECT_EQ(forms, 0);
  EXPECT_EQ(table::workAreas().currentArea(), art);
  EXPECT_TRUE(barcodes().empty());
}

TEST_F(BarcodeTable, ArticleWithoutBarcodesOpensTheFormAndTakesTheNewCode) {
  table::WorkArea* art = onArticle("B1");
  typedBarcode = 5990000000012;
  EANDISP(Value("B1    "));
  EXPECT_EQ(forms, 1);
  EXPECT_EQ(table::workAreas().currentArea(), art);
  EXPECT_EQ(art->fieldGet(3).numberOr(0), 5990000000012);
  EXPECT_EQ(barcodes(), (std::vector<std::string>{"B1 5990000000012 1"}));
}

TEST_F(BarcodeTable, ListHeightAndTheLastQuantityOneBarcodeWins) {
  fill("ean", {{Value("C1"), Value::number(301), Value(1)}, {Value("C1"), Value::number(302), Value(1)},
               {Value("C1"), Value::number(303), Value(2)}});
  table::WorkArea* art = onArticle("C1");
  // In the list the user adds a barcode of quantity 1 with F3.
  typedBarcode = 304;
  listAction = [this](rt::Args) { rt::evalBlock(keys[-2]); };
  EANDISP(Value("C1    "));
  EXPECT_EQ(window.asArray()->at(3).numberOr(0), 15);
  EXPECT_EQ(art->fieldGet(3).numberOr(0), 304);
  // The first barcode changed to quantity 3: the last quantity-1 one in index order stays.
  typedBarcode = 305;
  typedQuantity = 3;
  listAction = [this](rt::Args a) { rt::evalBlock(a[12]); };
  EANDISP(Value("C1    "));
  EXPECT_EQ(art->fieldGet(3).numberOr(0), 304);
  EXPECT_EQ(barcodes(), (std::vector<std::string>{"C1 305 3", "C1 302 1", "C1 303 2", "C1 304 1"}));
}

TEST_F(BarcodeTable, DuplicateDeletedFromTheListThenSavedAnyway) {
  fill("ean", {{Value("A1"), Value::number(111), Value(1)}, {Value("C1"), Value::number(222), Value(1)}});
  table::WorkArea* art = onArticle("B1");
  typedBarcode = 111;
  deleteInList = true;
  EANDISP(Value("B1    "));
  ASSERT_TRUE(duplicateRows.isArray());
  ASSERT_EQ(duplicateRows.asArray()->size(), 1u);
  EXPECT_EQ(std::string(rt::rtrim(duplicateRows.asArray()->at(1).asArray()->at(2).stringOr(""))), "Alma");
  EXPECT_EQ(duplicateRows.asArray()->at(1).asArray()->at(1).numberOr(-1), 0);  // shown as deleted
  EXPECT_EQ(barcodes(), (std::vector<std::string>{"C1 222 1", "B1 111 1"}));
  // A1 held the deleted barcode: its field is cleared; B1 took the new one.
  EXPECT_EQ(art->fieldGet(3).numberOr(0), 111);
  onArticle("A1");
  EXPECT_EQ(table::workAreas().currentArea()->fieldGet(3).numberOr(-1), 0);
}

TEST_F(BarcodeTable, AnotherStationsBarcodeStoredMeanwhileStopsTheSave) {
  fill("ean", {{Value("A1"), Value::number(111), Value(1)}});
  onArticle("B1");
  typedBarcode = 111;
  // While the user answers, another station stores the same barcode.
  beforeAnswer = [this] {
    const int other = table::workAreas().use(openSpec(root_ + "/EAN.DBF", "OTHER"));
    table::WorkArea* wa = table::workAreas().area(other);
    wa->addIndexFile(root_ + "/EAARUKOD.NTX");
    wa->addIndexFile(root_ + "/EAEANKOD.NTX");
    ASSERT_TRUE(wa->append());
    wa->fieldPut(1, Value("C1"));
    wa->fieldPut(2, Value::number(111));
    wa->fieldPut(3, Value(1));
    wa->commit();
    table::workAreas().close(other);
  };
  EANDISP(Value("B1    "));
  EXPECT_EQ(barcodes(), (std::vector<std::string>{"A1 111 1", "C1 111 1"}));
  ASSERT_FALSE(messages.empty());
  EXPECT_NE(messages.back().find("közben"), std::string::npos);
}

}  // namespace vab::lookup::barcode_table_test
