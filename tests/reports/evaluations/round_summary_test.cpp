// The delivery-round print of a week: the goods summary of a carrier in the order its articles
// first occur (supplement articles one piece each, items of no quantity left out), rows without
// a carrier left out, the text printer's output as it stands in a small fixture, and the PDF's
// page heading of the carrier.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <sstream>

#include "platform/gui/testdriver.h"
#include "platform/print/print_test_util.h"
#include "platform/print/printer_device.h"
#include "platform/rt/error.h"
#include "print/graphic/rprinter.h"
#include "print/job/print_state.h"
#include "print/pdf/pdf_object.h"
#include "print/text/printer_codes.h"
#include "reports/evaluations/delivery_fixture.h"
#include "reports/evaluations/failing_print.h"
#include "reports/evaluations/round_summary.h"
#include "test_paths.h"

namespace vab::evaluations::test {

namespace fs = std::filesystem;

TEST(GoodsSummary, ArticlesAddUpInTheOrderTheyFirstOccur) {
  std::vector<CarrierArticleTotal> t;
  ZAARUADD(t, "B-2", 1.5);
  ZAARUADD(t, "A-1", 2);
  ZAARUADD(t, "B-2", 1);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].code, "B-2");
  EXPECT_DOUBLE_EQ(t[0].quantity, 2.5);
  EXPECT_EQ(t[1].code, "A-1");
  EXPECT_DOUBLE_EQ(t[1].quantity, 2);
}

class RoundPrint : public DeliveryTest {
 protected:
  void SetUp() override {
    gui::test::app();
    DeliveryTest::SetUp();
    makeSupplements();
    // Address order: 101 (1111), 104 (8200), supplement 1 (8200), 107 (9021).
    orders({{101, "SZ-1", 2, date(2027, 1, 15), 3, "  ", " ", 125000, 20000, "", "HK", "Csengessen"},
            {104, "SZ-4", 1, date(2027, 1, 16), 3, "  ", " ", 9900},
            {107, "SZ-7", 3, Value(rt::Date()), 3}});
    items({{101, "B-2", 1.5}, {101, "A-1", 2}, {104, "C-3", 0}, {104, "A-1", 1}, {107, "C-3", 5}});
    supplements({{1, date(2027, 1, 3), 3, 1, "A-1", "C-3", "", "SZ-9", "pótlás"}});
    weeks = {3};
  }
  void TearDown() override {
    print::PrinterDevice::close();
    printState() = PrintTaskState{};
    detail::resetPrinterCodes();
    rt::currentTask().settings.device = "SCREEN";
    DeliveryTest::TearDown();
  }
  // The list drawn up, carrier 2 given to the rows down to the supplement, and F7 pressed.
  void printRound() {
    inside = [&] {
      carrierSlots = {2};
      table::WorkArea* w = table::workAreas().area(work);
      w->goTop();
      w->skip(2);
      const uint32_t here = w->recNo();
      press(-4);
      press(-6);
      EXPECT_EQ(table::workAreas().area(work)->recNo(), here);  // the list keeps its row
    };
    SZIRLIST();
    ASSERT_EQ(browsed, 1);
  }
  static std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(RoundPrint, TheTextPrinterGetsTheRoundAndTheGoodsSummary) {
  rt::publics::set("SMGrafic", Value(false));
  rt::publics::set("SMPRTIP", Value("EPSON FX"));
  detail::resetPrinterCodes();
  // Outside the data directory, which may lie under /dev/shm (a path there is taken for a device).
  const std::string out = (fs::temp_directory_path() / ("round-" + std::to_string(::getpid()) + ".prn")).string();
  print::PrinterDevice::setPrintFile(out);
  printRound();
  print::PrinterDevice::close();
  const std::string got = fileBytes(out);
  fs::remove(out);
  const std::string fixture = std::string(VAB_TEST_SOURCE_DIR) + "/reports/evaluations/fixtures/round_text.prn";
  EXPECT_EQ(got, fileBytes(fixture));
}

TEST_F(RoundPrint, ThePdfIsHeadedByItsCarrierAndSumsItsGoods) {
  rt::publics::set("SMGrafic", Value(true));
  rt::publics::set("SMPdf", Value(true));
  const std::string file = root_ + "/round.pdf";
  rt::registerFunction("QPdfN", [](rt::Args) { return Value(rt::ObjectPtr(std::make_shared<QPdf>("A4 Landscape"))); });
  rt::registerFunction("RPREVIEW", [file](rt::Args) {
    Value o;
    rt::findVar("oPrint", o);
    std::vector<Value> args{Value(file)};
    if (o.isObject()) o.asObject()->callMethod("SaveToFile", rt::Args(std::span<Value>(args)));
    return Value(true);
  });
  printRound();
  ASSERT_TRUE(fs::exists(file));
  const std::string text = print::test::pdfText(file).toStdString();
  EXPECT_NE(text.find("Terítési összesítő ( 2. szállító )"), std::string::npos) << text;
  EXPECT_NE(text.find("Áruszállítási összesítő ( 2. szállító )"), std::string::npos) << text;
  // B-2 first seen, A-1 from both orders and the supplement, C-3 once from the supplement
  // (the item of 104 has no quantity; order 107 has no carrier).
  std::vector<std::string> goods;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const std::string t(rt::alltrim(line));
    if (t.size() > 3 && t[1] == '-' && (t[0] == 'A' || t[0] == 'B' || t[0] == 'C')) {
      std::string squeezed;
      for (char ch : t)
        if (ch != ' ' || (!squeezed.empty() && squeezed.back() != ' ')) squeezed += ch;
      goods.push_back(squeezed);
    }
  }
  EXPECT_EQ(goods, (std::vector<std::string>{"B-2 Bútorlap 1.5", "A-1 Ágybetét 4.0", "C-3 Csavar 1.0"})) << text;
  EXPECT_EQ(text.find("SZ-7"), std::string::npos);
  EXPECT_NE(text.find("Megjegyzés:Csengessen"), std::string::npos);
}

// A runtime error part way through the round (the character printer's port mapped to no
// printer, the graphic job's preview) ends it with the output back on the screen and its graphic
// job closed.
TEST_F(RoundPrint, ARuntimeErrorMidPrintLeavesTheScreenAndNoJobOpen) {
  testing::expectAFailedPrintPutsBack(
      {true, false},
      [&] {
        weeks = {3};
        browsed = 0;
      },
      [&] { printRound(); });
}

}  // namespace vab::evaluations::test
