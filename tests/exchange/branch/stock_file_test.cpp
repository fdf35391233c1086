// The stock list file: what is listed, the article code's type, and the final name.
#include <gtest/gtest.h>

#include <filesystem>

#include "branch_fixture.h"
#include "exchange/branch/stock_file.h"

namespace vab::testing {

namespace fs = std::filesystem;
using rt::Value;

class StockFile : public BranchTest {
 protected:
  void stock(const std::vector<std::vector<Value>>& rows, bool numericCodes) {
    const char type = numericCodes ? 'N' : 'C';
    makeTable("AGTOR", "agtor", {{"ASZAM", type, numericCodes ? 8 : 14, 0}, {"ANEV", 'C', 40, 0}, {"AMEE", 'C', 3, 0}},
              {"ASZAM"},
              {{numericCodes ? Value(101) : Value("A-1"), Value("Csavar, horganyzott, hatszögletű fejjel, M8"), Value("db")}});
    makeTable("RAKTAR", "raktar",
              {{"RAKSZAM", 'N', 3, 0}, {"RASZAM", type, numericCodes ? 8 : 14, 0}, {"RNYITOKM", 'N', 12, 3},
               {"RNYITOKE", 'N', 14, 2}, {"RNYITODAT", 'D', 8, 0}, {"RNOVEKM", 'N', 12, 3}, {"RNOVEKE", 'N', 14, 2},
               {"RCSOKKM", 'N', 12, 3}, {"RCSOKKE", 'N', 14, 2}, {"RAPSZAM", 'N', 4, 0}},
              {numericCodes ? "Str(RAKSZAM,3)+Str(RASZAM,8)" : "Str(RAKSZAM,3)+RASZAM"}, rows);
    rt::publics::set("A_KULCS", numericCodes ? Value(0) : Value(std::string(14, ' ')));
    rt::publics::set("P_ASZAM_", Value("99999999"));
    table::workAreas().closeAll();
  }
};

TEST_F(StockFile, ListsWhatIsInStockUnderItsFinalName) {
  auto r = [](int store, Value article, double open, double in, double out, double value, int partner = 0) {
    return std::vector<Value>{Value(store), std::move(article), Value::number(open, 3), Value::number(value, 2), Value(),
                              Value::number(in, 3), Value::number(0, 2), Value::number(out, 3), Value::number(0, 2),
                              Value(partner)};
  };
  stock({r(1, Value("A-1"), 5, 2, 3, 100),        // 4 left
         r(1, Value("B-9"), 0, 0, 0, 50),          // a value without a quantity: not listed
         r(2, Value("A-1"), 1, 0, 3, -20),         // a negative stock is listed with its sign
         r(3, Value("A-1"), 9, 0, 0, 90, 17)},     // held for a partner: not listed
        false);
  fs::create_directories(root_ + "/TOVABBIT");
  ASSERT_TRUE(branch::RAKTOV("TOVABBIT/RAKT03"));
  EXPECT_FALSE(fs::exists(root_ + "/TOVABBIT/RAKT03.DBF"));
  const std::string list = root_ + "/TOVABBIT/RAKT03.TXT";
  ASSERT_TRUE(fs::exists(list));
  EXPECT_EQ(records(list, 1), (std::vector<std::string>{"A-1", "A-1"}));
  EXPECT_EQ(records(list, 2), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(records(list, 3), (std::vector<std::string>{"Csavar, horganyzott, hatszögle", "Csavar, horganyzott, hatszögle"}));  // cut to 30
  EXPECT_EQ(records(list, 5), (std::vector<std::string>{"4", "-2"}));
  EXPECT_EQ(records(list, 6), (std::vector<std::string>{"100", "-20"}));
  EXPECT_EQ(table::workAreas().areaOf("RAKTAR"), 0);

  // A list waiting under the ".TXT" name is not overwritten: the new one keeps the ".DBF" name.
  ASSERT_TRUE(branch::RAKTOV("TOVABBIT/RAKT03"));
  EXPECT_TRUE(fs::exists(root_ + "/TOVABBIT/RAKT03.DBF"));

  // A quantity too wide for its field makes no list at all.
  table::workAreas().closeAll();
  fs::remove_all(root_ + "/TOVABBIT");
  fs::create_directories(root_ + "/TOVABBIT");
  stock({r(1, Value("A-1"), 9e7, 9e7, 0, 1)}, false);
  EXPECT_FALSE(branch::RAKTOV("TOVABBIT/RAKT03"));
  EXPECT_TRUE(shown("A-1"));
  EXPECT_TRUE(fs::is_empty(root_ + "/TOVABBIT"));
}

TEST_F(StockFile, NumericArticleCodesKeepTheirPicturesWidth) {
  table::workAreas().closeAll();
  stock({{Value(1), Value(101), Value::number(2, 3), Value::number(10, 2), Value(), Value::number(0, 3), Value::number(0, 2),
          Value::number(0, 3), Value::number(0, 2), Value(0)},
         {Value(1), Value(555), Value::number(1, 3), Value::number(1, 2), Value(), Value::number(0, 3), Value::number(0, 2),
          Value::number(0, 3), Value::number(0, 2), Value(0)}},
        true);
  fs::create_directories(root_ + "/TOVABBIT");
  ASSERT_TRUE(branch::RAKTOV("TOVABBIT/RAKT01"));
  table::OpenSpec spec = openSpec(root_ + "/TOVABBIT/RAKT01.TXT", "PEEK");
  spec.readOnly = true;
  const int n = table::workAreas().use(spec, 0);
  const auto fields = table::workAreas().area(n)->structure();
  table::workAreas().close(n);
  EXPECT_EQ(fields[0].type, 'N');
  EXPECT_EQ(fields[0].len, 8);
  EXPECT_EQ(records(root_ + "/TOVABBIT/RAKT01.TXT", 1), (std::vector<std::string>{"101", "555"}));
  // The unknown article 555 is named by the look-up's not-found text.
  const auto names = records(root_ + "/TOVABBIT/RAKT01.TXT", 3);
  EXPECT_EQ(names[0], "Csavar, horganyzott, hatszögle");
  EXPECT_NE(names[1].find("Hibás kód"), std::string::npos) << names[1];
}

}  // namespace vab::testing
