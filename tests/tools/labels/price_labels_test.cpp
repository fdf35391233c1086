// Price labels of the changed-price articles: the file read in whole lines, the shop keys'
// marks, a label per marked article on the job's own label printer, and the file emptied only
// as it was read.
#include <gtest/gtest.h>

#include "app/menu/hotkeys.h"
#include "labels_fixture.h"
#include "tools/labels/labels.h"

namespace vab::testing {
namespace {

class PriceLabels : public LabelsTest {
 protected:
  void SetUp() override {
    LabelsTest::SetUp();
    rt::publics::set("A_KULCS", Value(0));
    std::vector<table::FieldDef> f{{"ASZAM", 'N', 8, 0}, {"ANEV", 'C', 40, 0}, {"AMEE", 'C', 3, 0}, {"F4", 'C', 1, 0},
                                   {"F5", 'C', 1, 0},    {"AAFA", 'C', 2, 0},  {"AAR1", 'N', 12, 2}};
    for (int i = 8; i <= 25; ++i) f.push_back({"F" + std::to_string(i), 'C', 1, 0});
    f.push_back({"ABOLT", 'C', 4, 0});  // field 26: the shops
    f.push_back({"AVONALKOD", 'N', 13, 0});
    f.push_back({"AALTMESZ", 'N', 10, 3});
    f.push_back({"AALTME", 'C', 3, 0});
    const auto row = [&](int number, const char* name, double price, const char* vat, const char* shops, double barcode, double multi) {
      std::vector<Value> r(f.size());
      r[0] = Value(number), r[1] = Value(name), r[5] = Value(vat), r[6] = Value::number(price, 2), r[25] = Value(shops);
      r[26] = Value::number(barcode), r[27] = Value::number(multi, 3), r[28] = Value("kg");
      return r;
    };
    makeTable("AGTOR", "agtor", f, {"ASZAM"},
              {row(1234, "Körte", 1234.5, "0", "13", 5991234567895, 4), row(1235, "Alma", 254, "27", "2", 0, 0),
               row(1236, "Szilva", 100, "27", "24", 96385074, 0)});
    rt::registerFunction("ARVALTFILE", [this](rt::Args) { return Value(root_ + "/ARVALT.TXT"); });
  }
  std::vector<std::string> pageTexts(const Job& j) {
    std::vector<std::string> out;
    for (const auto& t : texts(j.doc, 0)) out.push_back(t.text);
    return out;
  }
};

TEST_F(PriceLabels, TheFileIsReadInWholeLines) {
  const std::string wrapped = "1235 Alma " + std::string(80, '-') + " 120.00";
  EXPECT_EQ(labels::changedNumbers("1234 Körte 1 kg\r\n   szilva\r\n" + wrapped + "\r\n0 semmi\r\n1234\r\n"),
            (std::vector<double>{1234, 1235, 1234}));
  EXPECT_TRUE(labels::changedNumbers(" \t\r\n\r\n").empty());
}

TEST_F(PriceLabels, ShopKeysMarkTheirRowsAndTheMarkedOnesGetLabels) {
  marker("ARVALT.TXT", "1234\r\n1235\r\n1236\r\n");
  std::vector<bool> marks;
  // The clerk presses F1, then F2, then F5 in the picker.
  rt::registerFunction("BVALASZT", [&](rt::Args a) {
    const Value rows = a[3];
    for (int key : {28, -1, -4}) rt::evalBlock(SETKEY_R(key));
    for (const Value& r : rows.asArray()->items) marks.push_back(r.asArray()->items[3].logicalOr(false));
    return Value(true);
  });
  labels::BARCODEJARV();
  EXPECT_EQ(marks, (std::vector<bool>{false, true, true})) << "F2 replaced F1's marks";
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(pageTexts(jobs[0]), (std::vector<std::string>{"Alma", "200 Ft"}));
  EXPECT_EQ(pageTexts(jobs[1]), (std::vector<std::string>{"Szilva", "79 Ft", "96385074"}));
  EXPECT_EQ(scan(jobs[1], 0), std::vector<std::string>{"96385074"});
  EXPECT_EQ(said, (std::vector<std::string>{"A nyomtatás indítható ?", "A megváltozott árú termékeket gyűjtő állományt kiüríti ?"}));
  std::string left = "x";
  ASSERT_TRUE(rt::readFile(root_ + "/ARVALT.TXT", left));
  EXPECT_EQ(left, "");

  // A price recomputation writing the file while the list is open: the file is kept.
  marker("ARVALT.TXT", "1234\r\n");
  rt::registerFunction("BVALASZT", [&](rt::Args) {
    marker("ARVALT.TXT", "1234\r\n1236\r\n");
    return Value(true);
  });
  said.clear();
  labels::BARCODEJARV();
  ASSERT_TRUE(rt::readFile(root_ + "/ARVALT.TXT", left));
  EXPECT_EQ(left, "1234\r\n1236\r\n");
  ASSERT_EQ(said.size(), 2u);
  EXPECT_NE(said[1].find("ARVALT.TXT"), std::string::npos) << said[1];

  fs::remove(root_ + "/ARVALT.TXT");
  said.clear();
  labels::BARCODEJARV();
  EXPECT_EQ(said, std::vector<std::string>{"Nincs megváltozott árú árucikk !"});
}

TEST_F(PriceLabels, TheLabelPrinterIsTheJobsOwn) {
  printers = {"Irodai", "Cimke SATO-4 CL4"};
  rt::publics::set("SMPRTIP_G", Value("Irodai"));
  marker("VKODNYOM.TXT", "SATO-4\r\n");
  std::vector<std::string> duringJob;
  rt::registerFunction("RPREVIEW", [&](rt::Args a) {
    duringJob.push_back(rt::publics::get("SMPRTIP_G").stringOr("") + "|" + (a[1].logicalOr(false) ? "direct" : "asked"));
    if (auto p = currentRPrinter()) jobs.push_back({p->document(), a[1], a[2], ""});
    return Value(true);
  });
  ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
  ASSERT_TRUE(table::workAreas().currentArea()->seek(Value(1234)));
  reads = {{Value(3)}};
  labels::BARCODEJ(Value(1234), Value());
  EXPECT_EQ(duringJob, std::vector<std::string>(3, "Irodai|direct")) << "three copies, one at a time";
  EXPECT_EQ(opened, std::vector<std::string>{"Cimke SATO-4 CL4"});
  ASSERT_FALSE(jobs.empty());
  EXPECT_EQ(pageTexts(jobs[0]), (std::vector<std::string>{"Körte", "1235 Ft", "4.938 Ft/kg ", "5991234567895"}));
  EXPECT_EQ(scan(jobs[0], 0), std::vector<std::string>{"5991234567895"});

  // Lower case matches no printer: the text itself is the printer's name.
  marker("VKODNYOM.TXT", "sato-4\r\n");
  opened.clear();
  labels::BARCODEJ(Value(1234), Value(true));
  EXPECT_EQ(opened, std::vector<std::string>{});
  EXPECT_EQ(rt::publics::get("SMPRTIP_G").stringOr(""), "Irodai");
}

}  // namespace
}  // namespace vab::testing
