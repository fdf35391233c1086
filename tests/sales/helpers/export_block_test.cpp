// The export block below the items of an export document: where the loading place, the bank
// details and the packaging lines land in each installation form, the copy number or the firm
// lines at the foot, the row handed back to the printout, and the compact flowing form.
#include <fstream>

#include "print_grid.h"
#include "sales/helpers/export_data.h"

namespace vab::testing {
namespace {

using rt::Value;
using Fields = std::vector<std::pair<const char*, Value>>;

class ExportBlock : public PrintGridTest {
 protected:
  void SetUp() override {
    PrintGridTest::SetUp();
    seedTable("szlafej", std::vector<Fields>{{{"SZAMLSZAM", Value("2025000001")}, {"SZLAPLD", Value(0)}},
                                             {{"SZAMLSZAM", Value("2025000002")}, {"SZLAPLD", Value(2)}}});
    exportData({"FCA Budapest", "Budapest", "10 Kisten", "", "Palette", "OTP Bank", "OTPVHUHB", "11773016-11111018", "LKW",
                "ABC-123"});
    rt::registerFunction("TELEPMEZO", [](rt::Args a) {
      static const std::map<int, Value> site = {{3, Value("Demo Kft.")}, {4, Value("1111 Budapest, Fő u. 1.")},
                                                {6, Value("Tel: +36 1 234 5678, Fax: +36 1 234 5679")}};
      const auto it = site.find(static_cast<int>(a[1].numberOr(0)));
      return it == site.end() ? Value("") : it->second;
    });
  }
  void invoice(uint32_t recno) {
    ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1)));
    table::workAreas().currentArea()->goTo(recno);
  }
  // A job whose print row is `row`.
  std::shared_ptr<GridPdf> jobAt(double row) {
    auto p = job();
    R_P_ROW(Value::number(row));
    return p;
  }
};

TEST_F(ExportBlock, FixedPageFormWithTheCopyNumber) {
  invoice(1);
  auto pdf = jobAt(30);
  sales::SZCSOMNYOMW(Value(2));
  const std::vector<GridText> expected = {
      {32, 6, "Aufladestelle : Budapest", false},
      {43, 6, "Bankkonto:", true},  // the fixed row K_ROW + 43, whatever the items' length
      {43, 20, "OTP Bank", false},
      {44, 20, "OTPVHUHB", false},
      {45, 20, "11773016-11111018", false},
      {48, 6, "10 Kisten", false},
      {50, 6, "Palette", false},  // the empty second packaging line keeps its row
      {53, 9, " 1.Auflagenhöhe", false},
  };
  EXPECT_EQ(pdf->texts, expected);
  EXPECT_EQ(var("nTetelVeg"), 50);
  EXPECT_EQ(R_P_ROW().numberOr(0), 44);  // the block ends on the fixed row K_ROW + 44
  // A header printed twice before: the third copy.
  invoice(2);
  pdf = jobAt(30);
  sales::SZCSOMNYOMW(Value(3), Value(true));
  EXPECT_TRUE(pdf->has({53, 9, " 3.Copy", false}));
  EXPECT_TRUE(pdf->row(32).empty());  // no loading place
  EXPECT_TRUE(pdf->has({43, 6, "Bank details:", true}));
}

TEST_F(ExportBlock, LanguagesWithoutCaptions) {
  invoice(1);
  for (int lang : {1, 4}) {
    auto pdf = jobAt(30);
    sales::SZCSOMNYOMW(Value(lang));
    EXPECT_EQ(pdf->row(32), (std::vector<GridText>{{32, 6, " : Budapest", false}})) << lang;
    EXPECT_EQ(pdf->row(43), (std::vector<GridText>{{43, 20, "OTP Bank", false}})) << lang;
  }
}

TEST_F(ExportBlock, FlowingBankRowsWithTheTitleInstallation) {
  firm("KATOZE Kft");
  invoice(1);
  auto pdf = jobAt(30);
  sales::SZCSOMNYOMW(Value(3));
  for (const GridText& t : {GridText{32, 6, " : Budapest", false}, GridText{34, 6, "Bank details:", true},
                            GridText{34, 20, "OTP Bank", false}, GridText{36, 20, "11773016-11111018", false},
                            GridText{39, 6, "10 Kisten", false}, GridText{41, 6, "Palette", false}})
    EXPECT_TRUE(pdf->has(t)) << t;
  EXPECT_EQ(var("nTetelVeg"), 41);
  EXPECT_EQ(R_P_ROW().numberOr(0), 42);
}

TEST_F(ExportBlock, ShortFormSkipsEmptyPackagingLines) {
  firm("SUTU Kft");
  fileInData("NEMBIDOM.TXT", "");  // no export-form installation: the short form
  invoice(1);
  auto pdf = jobAt(30);
  sales::SZCSOMNYOMW(Value(2));
  const std::vector<GridText> expected = {
      {32, 2, "Bankkonto:", false}, {32, 16, "OTP Bank", false}, {33, 16, "OTPVHUHB", false},
      {34, 16, "11773016-11111018", false}, {35, 2, "10 Kisten", false}, {36, 2, "Palette", false},
  };
  EXPECT_EQ(pdf->texts, expected);
  EXPECT_EQ(var("nTetelVeg"), 36);
}

TEST_F(ExportBlock, BankInTheHeaderAndTheFirmLinesAtTheFoot) {
  firm("BIDO-M Kft");
  rt::publics::set("FelhSzekh", Value("1111 Budapest, Fő u. 1."));
  invoice(1);
  auto pdf = jobAt(30);
  sales::SZCSOMNYOMW(Value(2));
  const std::vector<GridText> expected = {
      {32, 6, "Budapest", false},
      {33, 6, "10 Kisten", false},
      {35, 6, "Palette", false},
      {53, 21, rt::padc("Demo Kft. - Ungarn", 50), false},
      {54, 22, rt::padc("Sitz: 1111 Budapest, Fő u. 1.", 50), false},
      {55, 22, rt::padc("Tel: +36 1 234 5678", 50), false},
      {56, 22, rt::padc("Fax: +36 1 234 5679", 50), false},
  };
  ASSERT_EQ(pdf->texts.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    GridText want = expected[i];
    want.text = std::string(rt::rtrim(want.text));
    EXPECT_EQ(pdf->texts[i], want) << i;
  }
  EXPECT_EQ(var("nTetelVeg"), 35);
}

TEST_F(ExportBlock, CompactFormFlowsFromThePrintRow) {
  invoice(1);
  exportData({"FCA Budapest", "Budapest", "10 Kisten", "", "Palette", "", "OTPVHUHB", "11773016-11111018", "LKW", ""});
  auto pdf = jobAt(30);
  sales::SZCSOMNYOMP(Value(3));
  const std::vector<GridText> expected = {
      {31, 2, " : Budapest", false},   {32, 2, "Bank details :", true}, {33, 17, "OTPVHUHB", true},  // bold until the bank values end
      {34, 17, "11773016-11111018", true}, {35, 2, "FCA Budapest", false}, {36, 2, "10 Kisten", false},
      {37, 2, "Palette", false},        {38, 2, "LKW", false},
  };
  EXPECT_EQ(pdf->texts, expected);
  pdf = jobAt(30);
  exportData({"", "Győr"});
  sales::SZCSOMNYOMP(Value(2));
  EXPECT_EQ(pdf->texts, (std::vector<GridText>{{31, 2, "Aufladestelle : Győr", false}, {32, 2, "Bankkonto :", true}}));
  // Without export data nothing is printed.
  set("aAdat", Value());
  pdf = jobAt(30);
  rt::callFunction("SZCSOMNYOMP", {Value(2)});
  EXPECT_TRUE(pdf->texts.empty());
}

}  // namespace
}  // namespace vab::testing
