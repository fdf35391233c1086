// The uncovered-sales list: its lines and threshold, one heading per run, closed by the call
// without a quantity; and what viewing, printing or leaving it does.
#include <filesystem>

#include "platform/print/printer_device.h"
#include "platform/rt/files.h"
#include "stock/regeneration/regen_fixture.h"
#include "stock/regeneration/uncovered_sales.h"

namespace vab::testing {
namespace {

class UncoveredSales : public RegenTest {
 protected:
  void SetUp() override {
    RegenTest::SetUp();
    seed("szlatet", {{{"SZAMLSZM", Value("SZ1")}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("A-100")}, {"ELMENNY", Value::number(5)},
                      {"ELEGYSAR", Value::number(120.5)}},
                     {{"SZAMLSZM", Value("SZ2")}, {"TETSZ", Value(12)}, {"CIKKSZAM", Value("B-200")}, {"ELMENNY", Value::number(1)},
                      {"ELEGYSAR", Value::number(3)}}});
    ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(0)));
    lines = table::workAreas().currentArea();
  }
  std::string file() const {
    std::string bytes;
    rt::readFile((data_ / "KSZLHIBA.TXT").string(), bytes);
    return bytes;
  }
  table::WorkArea* lines = nullptr;
};

TEST_F(UncoveredSales, LinesAndThreshold) {
  lines->goTo(1);
  for (double q : {0.01, -0.01, 0.0}) stock::HIBADOK(Value::number(q, 3));
  EXPECT_FALSE(std::filesystem::exists(data_ / "KSZLHIBA.TXT")) << "nothing above 0.01: no file";
  stock::HIBADOK(Value::number(2.5, 3));
  lines->goTo(2);
  stock::HIBADOK(Value::number(0.011, 3));
  stock::HIBADOK();
  EXPECT_EQ(file(),
            "Sz\xA0mla T\x82t.  Cikksz\xA0m     Elad.\xA0r  Fedezetlen menny.\r\n"
            "SZ1         1 A-100             120.50      2.500 Fedezetlen \xA0ru\r\n"
            "SZ2        12 B-200               3.00      0.011 Fedezetlen \xA0ru\r\n");
}

TEST_F(UncoveredSales, ViewKeepsPrintRemovesLeaveKeeps) {
  std::vector<std::string> edited;
  rt::registerFunction("SZOVKARB", [&](rt::Args a) {
    edited.push_back(a[1].stringOr("") + "|" + a[2].stringOr(""));
    return Value();
  });
  rt::registerFunction("PRINTTESZT", [](rt::Args) { return Value(true); });
  const auto printed = dir_ / "printed.txt";
  rt::setTaskDataDir(data_.string());
  stock::HIBAIR();
  EXPECT_TRUE(boxes.empty()) << "no list: no question";
  lines->goTo(1);
  stock::HIBADOK(Value::number(2.5, 3));
  stock::HIBADOK();
  answers = {"N", "M"};
  stock::HIBAIR();
  stock::HIBAIR();
  EXPECT_EQ(boxes, std::vector<std::string>(2, "Készlettel nem lefedett eladások történtek !"));
  EXPECT_EQ(edited, std::vector<std::string>{"Készlettel nem fedezett tételek|KSZLHIBA.TXT"});
  EXPECT_TRUE(std::filesystem::exists(data_ / "KSZLHIBA.TXT"));
  print::PrinterDevice::setPrintFile(printed.string());
  answers = {"K"};
  stock::HIBAIR();
  print::PrinterDevice::close();
  EXPECT_FALSE(std::filesystem::exists(data_ / "KSZLHIBA.TXT")) << "printed: gone";
  std::string out;
  rt::readFile(printed.string(), out);
  EXPECT_NE(out.find("SZ1         1 A-100"), std::string::npos);
}

}  // namespace
}  // namespace vab::testing
