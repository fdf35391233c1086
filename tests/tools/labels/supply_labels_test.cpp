// The labels of an incoming supply: the lines as label counts, corrected in the browse, drawn one
// per page in the layout the marker file chooses, or sent to the label printer.
#include <gtest/gtest.h>

#include "labels_fixture.h"
#include "other_workstation.h"
#include "tools/labels/labels.h"

namespace vab::testing {
namespace {

class SupplyLabels : public LabelsTest {
 protected:
  void SetUp() override {
    LabelsTest::SetUp();
    articles({article("A1", "Alma", 100, 5991234567895), article("B2", "Barack", 200, 4006381333931),
              article("C3", "Citrom", 300, 12345670)});
    supply({{Value(2025100077), Value(1), Value("A1"), Value(2)},
            {Value(2025100077), Value(2), Value("B2"), Value(5)},
            {Value(2025100077), Value(3), Value("X9"), Value(0)},
            {Value(2025100077), Value(4), Value("C3"), Value(1)},
            {Value(2025100078), Value(1), Value("A1"), Value(9)}});
  }
};

TEST_F(SupplyLabels, ASupplyGivesItsCountsOnGraphicPagesAsOnTheLabelPrinter) {
  const int caller = table::workAreas().current();
  labels::BARCODEF(Value(2025100077));
  ASSERT_EQ(jobs.size(), 1u);
  ASSERT_EQ(jobs[0].doc.pages.size(), 8u) << "2 + 5 + 1 labels";
  EXPECT_EQ(scan(jobs[0], 0), std::vector<std::string>{"5991234567895"});
  EXPECT_EQ(scan(jobs[0], 6), std::vector<std::string>{"4006381333931"});
  EXPECT_EQ(scan(jobs[0], 7), std::vector<std::string>{"12345670"});
  bool named = false;
  for (const auto& t : texts(jobs[0].doc, 7)) named |= t.text == "Citrom";
  EXPECT_TRUE(named);

  marker("CIMKE.TXT", "@aAdat[1]@:PQ1;");
  labels::BARCODEFD(Value(2025100077));
  EXPECT_EQ(port(), "Alma:PQ2;Barack:PQ5;Citrom:PQ1;");
  EXPECT_EQ(table::workAreas().current(), caller) << "the caller's work area selected again";
}

TEST_F(SupplyLabels, CountsSetToNoneInTheBrowseAreLeftOut) {
  browseEdit = [](table::WorkArea& w) {
    w.goTo(2);
    w.fieldPut(2, Value(0));
  };
  labels::BARCODEF(Value(2025100077));
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].doc.pages.size(), 3u);
  browseEdit = [](table::WorkArea& w) {
    for (w.goTop(); !w.eof(); w.skip(1)) w.fieldPut(2, Value(0));
  };
  labels::BARCODEF(Value(2025100077));
  answer = "N";
  browseEdit = nullptr;
  labels::BARCODEF(Value(2025100077));
  labels::BARCODEF(Value(2025100099));  // no such supply
  EXPECT_EQ(jobs.size(), 1u) << "nothing printed";
  EXPECT_EQ(said, std::vector<std::string>(3, "A címkenyomtatás indítható ?")) << "asked after each browse only";
}

TEST_F(SupplyLabels, TheMarkerFileChoosesAndPlacesTheLayout) {
  struct Case {
    std::optional<std::string> marker;
    double nameX, nameY, barX, barY;
  } cases[] = {{std::nullopt, 40, 370, 40, 100},
               {std::string("2\r\n100\r\n30\r\n"), 100, 250, 100, 80},
               {std::string(""), 40, 240, 40, 70},
               {std::string("1\r\n"), 40, 370, 40, 100}};
  for (const auto& c : cases) {
    if (c.marker) marker("VKODNYOM.TXT", *c.marker);
    else fs::remove(root_ + "/VKODNYOM.TXT");
    jobs.clear();
    onArticle("A1");
    reads = {{Value(1)}};
    labels::BARCODEF(Value("A1"));
    ASSERT_EQ(jobs.size(), 1u);
    const auto page = texts(jobs[0].doc, 0);
    ASSERT_FALSE(page.empty());
    EXPECT_EQ(page[0].text, "Alma");
    EXPECT_NEAR(page[0].x, c.nameX, 0.5) << c.marker.value_or("none");
    EXPECT_NEAR(page[0].y, c.nameY, 0.5) << c.marker.value_or("none");
    const auto bar = firstBar(jobs[0].doc, 0);
    ASSERT_TRUE(bar);
    EXPECT_NEAR(bar->first, c.barX, 0.5);
    EXPECT_NEAR(bar->second, c.barY, 0.5);
    EXPECT_EQ(scan(jobs[0], 0), std::vector<std::string>{"5991234567895"}) << c.marker.value_or("none");
  }
}

TEST_F(SupplyLabels, ThePriceTypeChoosesThePriceFieldOfASingleArticle) {
  useFirm("Vozove-Ku Kft.");
  marker("CIMKE.TXT", "@aAdat[3]@;");
  onArticle("A1");
  reads = {{Value(1), Value(2)}};  // one label, price type 2
  labels::BARCODEFD(Value(12345678));
  EXPECT_EQ(port(), "254.0 Ft/db;") << "AAR2 with its VAT";
  fs::remove(root_ + "/LPT1.OUT");
  reads.clear();
  labels::BARCODEFD(Value(2025100077));
  EXPECT_EQ(port().substr(0, 12), "127.0 Ft/db;") << "a supply takes AAR1";
}

TEST_F(SupplyLabels, TwoStationsLabellingAtOnceEachPrintTheirOwn) {
  marker("CIMKE.TXT", "@aAdat[1]@:PQ1;");
  // While this station's clerk corrects the counts, another station labels supply 78 through the
  // same data directory; its work table and filled template are its own.
  bool otherDone = false;
  std::unique_ptr<OtherWorkstation> other;
  browseEdit = [&](table::WorkArea& w) {
    if (other) return;  // the other station's own browse
    other = std::make_unique<OtherWorkstation>([this] {
      browseEdit = [](table::WorkArea&) {};
      labels::BARCODEFD(Value(2025100078));
      return port().find("Alma:PQ9;") != std::string::npos;
    });
    otherDone = other->took();
    w.goTo(2);
    w.fieldPut(2, Value(3));
  };
  labels::BARCODEFD(Value(2025100077));
  EXPECT_TRUE(otherDone);
  other.reset();
  EXPECT_EQ(port(), "Alma:PQ9;Alma:PQ2;Barack:PQ3;Citrom:PQ1;");
}

}  // namespace
}  // namespace vab::testing
