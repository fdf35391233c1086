// The address lines where the documents print them: the partner labels take the current
// partner's lines (with the mailing address when the clerk picks it), and the graphic page head
// of an export document the payer's and the buyer's address text.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "master/partners/label_printing.h"
#include "master/partners/partner_fixture.h"
#include "platform/print/printer_device.h"
#include "print/text/printer_codes.h"
#include "sales/helpers/box_menu_recorder.h"
#include "sales/helpers/graphic_header.h"
#include "sales/helpers/print_grid.h"

namespace vab::testing {
namespace {

using rt::Value;

class CorrLabelAddress : public PartnerTest {
 protected:
  void extraTables() override {
    makeCatalogueTable("PARTNER", {{"PZOLUJSAG", 'L', 1, 0}, {"PKARLAP", 'L', 1, 0}, {"PLISTA3", 'L', 1, 0},
                                   {"PLISTA4", 'L', 1, 0}, {"PLISTA5", 'L', 1, 0}, {"PLEVCIM", 'C', 60, 0}});
  }
  void SetUp() override {
    PartnerTest::SetUp();
    rt::publics::set("SMGrafic", Value(false));
    rt::publics::set("SMPRTIP", Value("EPSON FX"));
    detail::resetPrinterCodes();
    out_ = (dir_ / "labels.prn").string();
    print::PrinterDevice::setPrintFile(out_);
    recordBoxMenu([this](const BoxMenuCall&) { ++asked; }, [this] { return answer; });
    rt::registerFunction("ABLAKZAR", [](rt::Args) { return Value(); });
  }
  void TearDown() override {
    print::PrinterDevice::close();
    detail::resetPrinterCodes();
    PartnerTest::TearDown();
  }
  std::string print() {
    std::filesystem::remove(out_);
    print::PrinterDevice::setPrintFile(out_);
    EXPECT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(1)));
    partners::ETIKETTV(Value(table::workAreas().current()), Value(1), Value(0), Value(0));
    print::PrinterDevice::close();
    std::ifstream in(out_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string out_;
  int asked = 0, answer = 1;
};

TEST_F(CorrLabelAddress, TheLabelTakesTheAddressLinesOrTheChosenMailingAddress) {
  seed("partner", {{{"PSZAM", Value(7)}, {"PNEV", Value("Alfa Kft.")}, {"PCIM", Value(" Vac | 2600 |Fo u. 1.|2601|Pf. 12")},
                    {"PZOLUJSAG", Value(true)}},
                   {{"PSZAM", Value(8)}, {"PNEV", Value("Beta Kft.")}, {"PCIM", Value("Eger|3300|Dobo ter 1.")},
                    {"PLEVCIM", Value("Pecs, 7621, Kiraly u. 5., 2. em.")}, {"PZOLUJSAG", Value(true)}}});
  answer = 2;  // the character printer gets code page 852: plain letters here
  const std::string printed = print();
  // The P.O. box takes the street's place; the lines trimmed.
  for (const char* part : {"Vac", "2601", "Pf. 12", "Pecs", "7621", "Kiraly u. 5."}) EXPECT_NE(printed.find(part), std::string::npos) << part;
  for (const char* part : {" Vac |", "Fo u. 1.", "Eger", "Dobo ter", "2. em."}) EXPECT_EQ(printed.find(part), std::string::npos) << part;
  EXPECT_EQ(asked, 1);  // only the partner with a mailing address asks
  answer = 0;           // Esc keeps the normal address
  const std::string again = print();
  EXPECT_NE(again.find("Dobo ter 1."), std::string::npos);
  EXPECT_EQ(again.find("Kiraly"), std::string::npos);
}

class CorrHeaderAddress : public PrintGridTest {
 protected:
  void SetUp() override {
    PrintGridTest::SetUp();
    seedTable("partner", std::vector<std::vector<std::pair<const char*, Value>>>{
                             {{"PSZAM", Value(1)}, {"PNEV", Value("Export GmbH")}, {"PORSZ", Value("D")}, {"PCIM", Value("Wien|1010|Ringstraße 1.")}},
                             {{"PSZAM", Value(2)}, {"PNEV", Value("Nord AG")}, {"PORSZ", Value("CH")}, {"PCIM", Value("Basel|4051|Rheinweg 9.")}}});
    seedTable("szlafej", std::vector<std::vector<std::pair<const char*, Value>>>{
                             {{"SZAMLSZAM", Value("2025000001")}, {"SZALLDAT", Value(rt::Date::fromYmd(2025, 3, 5))},
                              {"VEVOKOD", Value(1)}, {"FIZETOKOD", Value(2)}},
                             {{"SZAMLSZAM", Value("2025000002")}, {"SZALLDAT", Value(rt::Date::fromYmd(2025, 3, 6))},
                              {"VEVOKOD", Value(9)}, {"FIZETOKOD", Value(2)}}});
    rt::registerFunction("TELEPMEZO", [](rt::Args) { return Value(""); });
    exportData({});
  }
};

TEST_F(CorrHeaderAddress, TheExportHeadPrintsBothPartnersAddressLines) {
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1)));
  table::workAreas().currentArea()->goTo(1);
  auto pdf = job();
  sales::SZFEJNYOMW(Value(2), Value(1));
  // Consignee on the left, buyer (the payer) on the right: postcode and city, then the street.
  EXPECT_EQ(pdf->at(9, 6), "1010 Wien");
  EXPECT_EQ(pdf->at(10, 6), "Ringstraße 1.");
  EXPECT_EQ(pdf->at(9, 49), "4051 Basel");
  EXPECT_EQ(pdf->at(10, 49), "Rheinweg 9.");
  // A consignee code that no partner has: no address lines.
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1)));
  table::workAreas().currentArea()->goTo(2);
  pdf = job();
  sales::SZFEJNYOMW(Value(2), Value(1));
  EXPECT_EQ(pdf->at(9, 6), "");
  EXPECT_EQ(pdf->at(9, 49), "4051 Basel");
}

}  // namespace
}  // namespace vab::testing
