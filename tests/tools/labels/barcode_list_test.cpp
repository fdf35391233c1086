// The barcode list: what the warehouse or the voucher gives, by name, eleven blocks on the first
// page and twelve on the others, every barcode of a page read back.
#include <gtest/gtest.h>

#include <algorithm>

#include "labels_fixture.h"
#include "tools/labels/labels.h"

namespace vab::testing {
namespace {

class BarcodeList : public LabelsTest {
 protected:
  void SetUp() override {
    LabelsTest::SetUp();
    makeTable("TPHELY", "tphely", {{"TPSZAM", 'N', 3, 0}, {"TPNEV", 'C', 30, 0}}, {"TPSZAM", "TPNEV"},
              {{Value(1), Value("Központ")}, {Value(2), Value("Telep")}});
    // As the picker answers: the row's code, then the further field asked for; nothing after Esc.
    rt::registerFunction("KODEDIT", [this](rt::Args a) {
      picked.push_back(TableDesc(a[1]).alias());
      if (pick.isNil()) return Value();
      return a[7].isNumeric() && a[7].asNumber() == 9 ? Value::array({Value(1), pick}) : Value::array({pick, Value("Központ")});
    });
  }
  void stock(const std::vector<std::vector<Value>>& rows) {
    makeTable("RAKTAR", "raktar",
              {{"RAKSZAM", 'N', 3, 0}, {"RASZAM", 'C', 14, 0}, {"RNYITOKM", 'N', 12, 3}, {"F4", 'N', 1, 0}, {"F5", 'N', 1, 0},
               {"RNOVEKM", 'N', 12, 3}, {"F7", 'N', 1, 0}, {"RCSOKKM", 'N', 12, 3}},
              {"Str(RAKSZAM,3)+RASZAM", "RASZAM", "RAKSZAM"}, rows);
  }
  // The article numbers of a page's blocks, in print order.
  static std::vector<std::string> blocks(const Job& j, size_t page) {
    std::vector<std::string> out;
    for (const auto& t : texts(j.doc, page))
      if (t.text.starts_with("Cikkszám:")) out.push_back(t.text.substr(std::string("Cikkszám:").size()));
    return out;
  }
  std::vector<std::string> picked;
  Value pick;
};

TEST_F(BarcodeList, AWarehousesStockOnHandByNameOverPages) {
  std::vector<std::vector<Value>> arts, rows;
  for (int i = 150; i >= 1; --i) {
    const std::string code = "C" + std::to_string(1000 + i), name = "Cikk " + std::to_string(1000 + i);
    arts.push_back(article(code.c_str(), name.c_str(), 1, 10000000 + i));
    rows.push_back({Value(1), Value(code), Value::number(2), Value(), Value(), Value::number(1), Value(), Value::number(1)});
  }
  arts.push_back(article("Z1", "Nulla", 1, 1));
  arts.push_back(article("Z2", "Minusz", 1, 2));
  arts.push_back(article("Z3", "Masik", 1, 3));
  articles(arts);
  rows.push_back({Value(1), Value("Z1"), Value::number(1), Value(), Value(), Value::number(0), Value(), Value::number(1)});
  rows.push_back({Value(1), Value("Z2"), Value::number(0), Value(), Value(), Value::number(0), Value(), Value::number(2)});
  rows.push_back({Value(2), Value("Z3"), Value::number(5), Value(), Value(), Value::number(0), Value(), Value::number(0)});
  stock(rows);
  answer = "T";
  pick = Value(1);
  labels::BARCODEK();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(picked, std::vector<std::string>{"TPHELY"});
  ASSERT_EQ(jobs[0].doc.pages.size(), 13u);
  EXPECT_EQ(blocks(jobs[0], 0).size(), 11u);
  for (size_t p = 1; p < 12; ++p) EXPECT_EQ(blocks(jobs[0], p).size(), 12u) << p;
  EXPECT_EQ(blocks(jobs[0], 12).size(), 7u);
  EXPECT_EQ(blocks(jobs[0], 0).front(), "C1001") << "sorted by name";
  EXPECT_EQ(blocks(jobs[0], 12).back(), "C1150");
  bool header = false;
  for (const auto& t : texts(jobs[0].doc, 0)) header |= t.text == "   1.lap";
  EXPECT_TRUE(header);
  std::vector<std::string> read = scan(jobs[0], 0), want;
  for (int i = 1; i <= 11; ++i) want.push_back(std::to_string(10000000 + i));
  std::sort(read.begin(), read.end());
  EXPECT_EQ(read, want);
}

TEST_F(BarcodeList, AVoucherListsEachArticleOnceAndNothingFoundSaysSo) {
  articles({article("A1", "Alma", 1, 11111111), article("B2", "Barack", 1, 22222222)});
  std::vector<table::FieldDef> f{{"FSZAM", 'N', 6, 0}, {"FMOZGAS", 'N', 2, 0}, {"FKIRAKTAR", 'N', 3, 0}, {"FBERAKTAR", 'N', 3, 0},
                                 {"FDATUM", 'D', 8, 0}, {"FCIKK", 'C', 14, 0}, {"FMENNY", 'N', 10, 2}, {"FAR", 'N', 12, 2},
                                 {"FBIZSZAM", 'C', 10, 0}};
  const auto line = [](int n, const char* article, const char* voucher) {
    return std::vector<Value>{Value(n), Value(1), Value(1), Value(2), Value(), Value(article), Value::number(1), Value(), Value(voucher)};
  };
  makeTable("FORG", "forg", f, {"FSZAM", "FCIKK", "FBIZSZAM", "FDATUM", "FBIZSZAM"},
            {line(1, "B2", "V1"), line(2, "B2", "V1"), line(3, "A1", "V2"), line(4, "B2", "V1"), line(5, "A1", "V1")});
  answer = "A";
  pick = Value("V1");
  labels::BARCODEK();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(blocks(jobs[0], 0), (std::vector<std::string>{"A1", "B2"}));
  std::vector<std::string> read = scan(jobs[0], 0);
  std::sort(read.begin(), read.end());
  EXPECT_EQ(read, (std::vector<std::string>{"11111111", "22222222"}));

  pick = Value("V9");
  said.clear();
  labels::BARCODEK();
  EXPECT_EQ(jobs.size(), 1u);
  EXPECT_EQ(said.back(), "Nincs a kérésnek megfelelő adat !");
  pick = Value();
  labels::BARCODEK();
  rt::publics::set("SMGrafic", Value(false));
  labels::BARCODEK();
  EXPECT_EQ(said.back(), "Címkenyomtatás csak grafikus módban lehetséges !");
  EXPECT_EQ(jobs.size(), 1u);
}

}  // namespace
}  // namespace vab::testing
