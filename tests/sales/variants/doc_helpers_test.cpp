#include "sales/variants/doc_helpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "master/master_fixture.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"

namespace vab::testing {
namespace {

using rt::Value;
using Fields = std::vector<std::pair<const char*, Value>>;

std::vector<double> numbers(const Value& list) {
  std::vector<double> out;
  for (const Value& v : list.asArray()->items) out.push_back(v.numberOr(-1));
  return out;
}

class DocHelpersTest : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("dochelp");
    // Articles with their conversion factors at fields 25, 29 and 33.
    size_t base = 0;
    for (const auto& t : db::Catalogue::builtin().tables())
      if (t.file == "AGTOR") base = t.fields.size();
    std::vector<table::FieldDef> extra;
    for (size_t i = base + 1; i <= 33; ++i) extra.push_back({"X" + std::to_string(i), 'N', 8, 2});
    makeCatalogueTable("AGTOR", (data_ / "AGTOR.DBF").string(), extra);
    openDataDir();
    sales::variants_detail::forgetColumnLists();
  }
  void TearDown() override {
    sales::variants_detail::forgetColumnLists();
    closeDataDir();
  }
};

TEST_F(DocHelpersTest, ColumnListsShowTheProgramLanguagesNameOnceBuilt) {
  rt::publics::set("R_Nyelv", 2);
  EXPECT_EQ(numbers(sales::FIZMFLDSPEC()), (std::vector<double>{1, 5, 3, 4, 2, 6}));
  EXPECT_EQ(numbers(sales::MEFLDSPEC()), (std::vector<double>{1, 3, 2, 4}));
  rt::publics::set("R_Nyelv", 3);  // a language change keeps the lists of the run
  EXPECT_EQ(numbers(sales::FIZMFLDSPEC()), (std::vector<double>{1, 5, 3, 4, 2, 6}));
  sales::variants_detail::forgetColumnLists();
  EXPECT_EQ(numbers(sales::FIZMFLDSPEC()), (std::vector<double>{1, 6, 3, 4, 5, 2}));
  sales::variants_detail::forgetColumnLists();
  rt::publics::set("R_Nyelv", 1);
  EXPECT_EQ(numbers(rt::callFunction("MEFLDSPEC")), (std::vector<double>{1, 2, 3, 4}));
}

TEST_F(DocHelpersTest, PaymentModesWithoutTheLanguageNameKeepTheirOrder) {
  table::workAreas().closeAll();
  table::createTable((data_ / "FIZMOD.DBF").string(),
                     {{"FIKOD", 'C', 2, 0}, {"FINEV", 'C', 20, 0}, {"FISZOVEG", 'C', 40, 0}, {"FINAP", 'N', 3, 0}});
  openDataDir();
  rt::publics::set("R_Nyelv", 2);
  EXPECT_EQ(numbers(sales::FIZMFLDSPEC()), (std::vector<double>{1, 2, 3, 4}));
}

TEST_F(DocHelpersTest, ForeignCurrency) {
  const struct {
    const char* code;
    bool foreign;
  } cases[] = {{"", false}, {"   ", false}, {"HUF", false}, {"HUF ", false}, {"EUR", true}, {" HUF", true}};
  for (const auto& c : cases) {
    EXPECT_EQ(sales::DEVIZAS(c.code), c.foreign) << '"' << c.code << '"';
    EXPECT_EQ(rt::callFunction("DEVIZAS", {Value(c.code)}).asLogical(), c.foreign) << c.code;
  }
}

TEST_F(DocHelpersTest, WriteTestOfADirectoryErasesOnlyItsOwnProbe) {
  const std::filesystem::path dir = dir_ / "OUT";
  std::filesystem::create_directories(dir);
  const std::string prefix = dir.string() + "/";
  EXPECT_EQ(sales::DRIVEDIRELL("", ""), "");
  EXPECT_FALSE(std::filesystem::exists(data_ / "PROBA.TXT"));
  EXPECT_EQ(sales::DRIVEDIRELL(prefix, ""), prefix);
  EXPECT_FALSE(std::filesystem::exists(dir / "PROBA.TXT"));
  EXPECT_EQ(sales::DRIVEDIRELL((dir_ / "NONE").string() + "/", "P.TXT"), "");
  std::ofstream(dir / "MINE.TXT") << "kept";
  EXPECT_EQ(rt::callFunction("DRIVEDIRELL", {Value(prefix), Value("MINE.TXT")}).stringOr(""), prefix);
  std::ifstream in(dir / "MINE.TXT");
  std::string text;
  in >> text;
  EXPECT_EQ(text, "kept");
}

TEST_F(DocHelpersTest, OrderLineValueAndConvertedQuantity) {
  seedTable("rendtet", std::vector<Fields>{{{"RTRENDSZAM", Value(5)}, {"RTTETSZ", Value(1)}, {"RTCSOMKOD", Value("AB")},
                                            {"RTSZKOD", Value(7)}, {"RTSZME", Value(3.5, 2)}},
                                           {{"RTRENDSZAM", Value(5)}, {"RTTETSZ", Value(2)}, {"RTSZKOD", Value(0)}}});
  EXPECT_EQ(sales::RTETPOS(Value(5), Value(1)).numberOr(-1), 7);
  EXPECT_EQ(sales::RTETPOS(Value(5), Value(3)).numberOr(-1), 0);
  EXPECT_EQ(sales::RTETPOS(Value(6), Value(1)).numberOr(-1), 0);
  seedTable("agtor", std::vector<Fields>{{{"ASZAM", Value("F25")}, {"X25", Value(4.0, 2)}, {"X33", Value(8.0, 2)}},
                                         {{"ASZAM", Value("F33")}, {"X33", Value(8.0, 2)}, {"X29", Value(2.0, 2)}},
                                         {{"ASZAM", Value("F29")}, {"X29", Value(2.0, 2)}},
                                         {{"ASZAM", Value("NONE")}}});
  const struct {
    const char* article;
    double result;
  } cases[] = {{"F25", 2.5}, {"F33", 1.25}, {"F29", 5}, {"NONE", 0}, {"MISSING", 0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(sales::HEKTOMENNY(Value(c.article), 10), c.result) << c.article;
}

TEST_F(DocHelpersTest, WarehouseOfStockFigures) {
  rt::publics::set("cTphKod", "3");
  EXPECT_EQ(sales::RAKTKODGET().numberOr(-1), 1);  // no RAKTKOD.TXT
  std::ofstream(data_ / "RAKTKOD.TXT") << "0";
  EXPECT_EQ(sales::RAKTKODGET().numberOr(-1), 3);
  rt::publics::set("cTphKod", "");
  EXPECT_TRUE(sales::RAKTKODGET().isNil());
  rt::publics::set("FelhNev", "Dema Kft.");
  EXPECT_EQ(rt::callFunction("RAKTKODGET").numberOr(-1), 0);
  std::ofstream(data_ / "RAKTKOD.TXT") << "4";
  EXPECT_EQ(sales::RAKTKODGET().numberOr(-1), 4);
}

}  // namespace
}  // namespace vab::testing
