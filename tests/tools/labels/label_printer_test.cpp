// The label printer's output: the template filled per installation and sent to the first
// parallel port through the port mapping, and the shelf-label job printing through it.
#include <gtest/gtest.h>

#include "labels_fixture.h"
#include "sales/helpers/shelf_labels.h"
#include "tools/labels/labels.h"

namespace vab::testing {
namespace {

class LabelPrinter : public LabelsTest {};

TEST_F(LabelPrinter, TheTemplateFilledAsEachInstallationPrints) {
  const std::string pear852 = "K\x94rte", pear1250 = "K\xf6rte";
  struct Case {
    const char* firm;
    std::vector<Value> article;
    std::string templ;
    int copies;
    std::string sent;
  } cases[] = {
      // Placeholders in any case, the template in capitals, the data texts in Windows 1250 and
      // never touched by the copy command (AP100 keeps its P1); the unit as stored.
      {"Demo Kft.", article("AP100", "Körte", 100, 5991234567895, "27", "1", 0.5, "kg"),
       "^xa@aadat[1]@|@AADAT[4]@|@aAdat[5]@|@aAdat[3]@|@aAdat[6]@|@aAdat[7]@|^pq1\r\n", 12,
       "^XA" + pear1250 + "|N: 100.0 Ft|B: 127.0 Ft|B: 63.5 Ft/kg |5991234567895|AP100         |^PQ12\r\n"},
      {"LUZA Kft.", article("AP100", "Körte", 100, 0, "27"), "@aAdat[1]@|@aAdat[3]@|@aAdat[4]@|@aadat[5]@|PQ1|P1", 3,
       pear852 + "|N:100 Ft B:127 Ft|AP100         |@aadat[5]@|PQ3|P3"},
      // The price per kilogram or litre, the article number, and one send per copy.
      {"Vozove-Ku Kft.", article("AP100", "Körte", 1000, 0, "0", "6", 0.5, "kg"), "@aAdat[3]@|@aAdat[4]@|@aAdat[5]@|@aAdat[6]@|PQ1;", 2,
       "1,000.0 Ft/db|2,000.0 Ft/KG|AP100|@aAdat[6]@|PQ2;1,000.0 Ft/db|2,000.0 Ft/KG|AP100|@aAdat[6]@|PQ2;"},
      {"Vozove-Ku Kft.", article("AP100", "Körte", 1000, 0, "0", "2", 0.75, "l"), "@aAdat[4]@", 1, "13.3 Ft/L"},
  };
  for (const auto& c : cases) {
    useFirm(c.firm);
    fs::remove(root_ + "/LPT1.OUT");
    articles({c.article});
    marker("CIMKE.TXT", c.templ);
    onArticle("AP100");
    labels::CIMKEKULD(Value(c.copies), Value(0));
    EXPECT_EQ(port(), c.sent) << c.firm;
    table::workAreas().closeAll();
  }
  EXPECT_TRUE(said.empty());
  for (const auto& e : fs::directory_iterator(rt::workDir()))
    EXPECT_FALSE(e.path().filename().string().starts_with("CIMKEWRK")) << "the filled copy goes with its call";
}

TEST_F(LabelPrinter, LongNamesSplitAtTheLastBreakWithinTheWidth) {
  const std::string thirty = "Alma korte szilva barack dinny";  // 30 characters
  const std::string longer = "Alma korte szilva barack dinnye";  // 31
  articles({article("A1", thirty.c_str(), 1), article("A2", longer.c_str(), 1)});
  onArticle("A1");
  EXPECT_EQ(labels::labelTexts(7)[0], thirty);
  EXPECT_EQ(labels::labelTexts(7)[1], "");
  onArticle("A2");
  EXPECT_EQ(labels::labelTexts(7)[0], "Alma korte szilva barack");
  EXPECT_EQ(labels::labelTexts(7)[1], "dinnye");
  useFirm("Vozove-Ku Kft.");
  onArticle("A2");
  EXPECT_EQ(labels::labelTexts(7).size(), 5u);
  EXPECT_EQ(labels::labelTexts(7)[1], "dinnye");
}

TEST_F(LabelPrinter, NoTemplateIsSilentAndAnUnmappedPortIsNamed) {
  articles({article("A1", "Alma", 1)});
  onArticle("A1");
  labels::CIMKEKULD(Value(1));
  EXPECT_FALSE(fs::exists(root_ + "/LPT1.OUT"));
  EXPECT_TRUE(said.empty());
  marker("CIMKE.TXT", "@aAdat[1]@");
  portMapped = false;
  labels::CIMKEKULD(Value(1));
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("LPT1"), std::string::npos) << said[0];
  EXPECT_EQ(table::workAreas().currentArea()->fieldGet(1).stringOr(""), "A1            ") << "record and area kept";
}

TEST_F(LabelPrinter, LPT1GoesWhereThePortSettingMapsIt) {
  // The program's own mapping: "LPT1" set to a printer queue, the spooler's client a script of
  // the test that keeps what it was handed.
  print::setPortResolver(keptPortResolver());
  const fs::path bin = fs::path(root_) / "bin";
  fs::create_directories(bin);
  marker("bin/lp", "#!/bin/sh\necho \"$@\" > \"" + root_ + "/lp.args\"\ncat > \"" + root_ + "/lp.data\"\n");
  fs::permissions(bin / "lp", fs::perms::owner_all);
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
  rt::publics::set("SMPortLPT1", Value("CIMKE"));
  articles({article("A1", "Alma", 1)});
  marker("CIMKE.TXT", "@aAdat[1]@ PQ1");
  onArticle("A1");
  labels::CIMKEKULD(Value(2));
  ::setenv("PATH", path.c_str(), 1);
  std::string data, args;
  EXPECT_TRUE(rt::readFile(root_ + "/lp.data", data));
  EXPECT_EQ(data, "Alma PQ2");
  EXPECT_TRUE(rt::readFile(root_ + "/lp.args", args));
  EXPECT_NE(args.find("CIMKE"), std::string::npos) << args;
  // A port mapped to nothing is named.
  rt::publics::set("SMPortLPT1", Value(""));
  labels::CIMKEKULD(Value(1));
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("LPT1"), std::string::npos);
}

TEST_F(LabelPrinter, TheShelfLabelJobPrintsThroughIt) {
  articles({article("A1", "Alma", 10), article("B2", "Barack", 20)});
  marker("ARVALT.TXT", "A1\r\nB2\r\n");
  marker("CIMKE.TXT", "@aAdat[1]@ PQ1\r\n");
  rt::registerFunction("ARVALTFILE", [this](rt::Args) { return Value(root_ + "/ARVALT.TXT"); });
  reads = {{Value(2)}};
  sales::BARCODES(Value());
  EXPECT_TRUE(browsed);
  EXPECT_EQ(port(), "Alma PQ2\r\nBarack PQ2\r\n");
  EXPECT_FALSE(fs::exists(root_ + "/ARVALT.TXT")) << "emptied once printing is confirmed";
}

}  // namespace
}  // namespace vab::testing
