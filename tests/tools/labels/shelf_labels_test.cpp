// Shelf labels: the size the marker file chooses, the name's size by its length, one page per
// label text, the address block of the installation, and a barcode that scans whole in every size.
#include <gtest/gtest.h>

#include "labels_fixture.h"
#include "tools/labels/labels.h"

namespace vab::testing {
namespace {

class ShelfLabelsJob : public LabelsTest {
 protected:
  void SetUp() override {
    LabelsTest::SetUp();
    articles({article("A1", "Körte", 100, 5991234567895), article("A2", std::string(19, 'N').c_str(), 1, 12345670),
              article("A3", std::string(20, 'M').c_str(), 1, 12345670), article("A4", std::string(25, 'B').c_str(), 1, 12345670)});
    makeTable("TPHELY", "tphely",
              {{"TPSZAM", 'N', 3, 0}, {"TPNEV", 'C', 30, 0}, {"TPCEGNEV", 'C', 50, 0}, {"TPCIM", 'C', 50, 0},
               {"TPPOSTCIM", 'C', 50, 0}, {"TPTELEFON", 'C', 30, 0}},
              {"TPSZAM"},
              {{Value(1), Value("Központ"), Value("Minta Kereskedő Kft."), Value("Fő utca 1."), Value("1011 Budapest"), Value("1-234-567")},
               {Value(2), Value("Telep"), Value("Második"), Value("Ipar út 2."), Value("6000 Kecskemét"), Value("76-123-456")}});
  }
  // How wide the font a text of the page was drawn in sets a letter (size times stretch): the
  // print object keeps its rows' height, a larger face widens the letters.
  static double sizeOf(const Job& j, const std::string& text) {
    double size = 0;
    for (const auto& c : j.doc.pages.at(0).commands) {
      if (auto f = std::get_if<print::cmd::Font>(&c)) size = f->font.pointSize * f->font.stretch / 100;
      if (auto t = std::get_if<print::cmd::Text>(&c); t && t->text.toStdString() == text) return size;
    }
    return -1;
  }
  static bool holds(const Job& j, size_t page, const std::string& text) {
    for (const auto& t : texts(j.doc, page))
      if (t.text == text) return true;
    return false;
  }
};

TEST_F(ShelfLabelsJob, TheMarkerFileChoosesTheSizeAndEverySizeScansWhole) {
  struct Case {
    std::optional<std::string> marker;
    bool direct;
    const char* firmLine;  // the header's firm text: site 1's firm, the large label's own
  } cases[] = {{std::nullopt, false, "Minta Kereskedő Kft."}, {std::string("2\r\n"), true, "Minta Kereskedő Kft."},
               {std::string("3"), true, "DEMO KFT."},          {std::string("szó"), true, "DEMO KFT."},
               {std::string(""), true, "DEMO KFT."}};
  for (const auto& c : cases) {
    if (c.marker) marker("VKODNYOM.TXT", *c.marker);
    else fs::remove(root_ + "/VKODNYOM.TXT");
    jobs.clear();
    reads = {{Value(2)}};
    labels::BARCODER(Value("A1"));
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].direct.logicalOr(false), c.direct);
    EXPECT_EQ(jobs[0].copies.numberOr(0), 2);
    EXPECT_TRUE(holds(jobs[0], 0, c.firmLine)) << c.marker.value_or("none");
    EXPECT_TRUE(holds(jobs[0], 0, "1011 Budapest"));
    // The small label's eight characters hold the thirteen digits narrower, never cut.
    EXPECT_EQ(scan(jobs[0], 0), std::vector<std::string>{"5991234567895"}) << c.marker.value_or("none");
  }
}

TEST_F(ShelfLabelsJob, TheNamesSizeFollowsItsLength) {
  // 19 characters the largest size, 20 the middle, 25 the base.
  for (const char* m : {"1", "2", "3"}) {
    marker("VKODNYOM.TXT", m);
    std::vector<double> sizes;
    for (const auto& [article, name] : {std::pair{"A2", std::string(19, 'N')}, {"A3", std::string(20, 'M')}, {"A4", std::string(25, 'B')}}) {
      jobs.clear();
      reads = {{Value(1)}};
      labels::BARCODER(Value(article));
      ASSERT_EQ(jobs.size(), 1u);
      sizes.push_back(sizeOf(jobs[0], name));
    }
    EXPECT_GT(sizes[0], sizes[1]) << "layout " << m;
    EXPECT_GT(sizes[1], sizes[2]) << "layout " << m;
  }
}

TEST_F(ShelfLabelsJob, LabelTextsGiveOnePageEachAndTheCurrentArticleIsLabelled) {
  onArticle("A1");
  const int here = table::workAreas().current();
  labels::BARCODER(Value("A4"), Value::array({Value("x1"), Value("x2"), Value("x3")}));
  ASSERT_EQ(jobs.size(), 1u);
  ASSERT_EQ(jobs[0].doc.pages.size(), 3u);
  EXPECT_EQ(jobs[0].copies.numberOr(0), 1);
  for (size_t p = 0; p < 3; ++p) {
    EXPECT_TRUE(holds(jobs[0], p, "A:x" + std::to_string(p + 1)));
    EXPECT_TRUE(holds(jobs[0], p, "Körte")) << "the current record, not the number given";
  }
  EXPECT_EQ(table::workAreas().current(), here);
  EXPECT_TRUE(reads.empty() && said.empty());

  // The installation with its second address: every address line from block 2.
  useFirm("QZ4 Kft.");
  jobs.clear();
  marker("VKODNYOM.TXT", "2");
  labels::BARCODER(Value(), Value::array({Value("y")}));
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(holds(jobs[0], 0, "6000 Kecskemét"));
  EXPECT_TRUE(holds(jobs[0], 0, "Ipar út 2."));
  EXPECT_FALSE(holds(jobs[0], 0, "1011 Budapest"));
}

TEST_F(ShelfLabelsJob, ATextBarcodeKeepsItsZerosAndOneTheSymbologyCannotHoldIsNamed) {
  table::workAreas().closeAll();
  makeTable("AGTOR", "agtor", {{"ASZAM", 'C', 14, 0}, {"ANEV", 'C', 40, 0}, {"AVONALKOD", 'C', 13, 0}}, {"ASZAM"},
            {{Value("T1"), Value("Nulla"), Value("00123")}, {Value("T2"), Value("Kicsi"), Value("12ab")}});
  marker("VKODNYOM.TXT", "2");
  labels::BARCODER(Value("T1"), Value::array({Value("x")}));
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(scan(jobs[0], 0), std::vector<std::string>{"00123        "}) << "the field's blanks inside the asterisks";
  EXPECT_TRUE(said.empty());
  labels::BARCODER(Value("T2"), Value::array({Value("x")}));
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_TRUE(holds(jobs[1], 0, "*12ab         *")) << "drawn as text";
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("*12ab         *"), std::string::npos) << said[0];
}

TEST_F(ShelfLabelsJob, FromTheMenuTheTypedArticleIsLabelledAndAnUnknownOneSaidNotBlank) {
  marker("VKODNYOM.TXT", "2");
  table::workAreas().select(0);
  reads = {{Value("A1")}, {Value(1)}};
  labels::BARCODER(Value(), Value());
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(holds(jobs[0], 0, "Körte"));
  EXPECT_TRUE(said.empty());

  reads = {{Value("NINCS")}};
  labels::BARCODER(Value(), Value());
  EXPECT_EQ(jobs.size(), 1u) << "no label of a blank article";
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0], "Nincs ilyen cikkszám !");
}

}  // namespace
}  // namespace vab::testing
