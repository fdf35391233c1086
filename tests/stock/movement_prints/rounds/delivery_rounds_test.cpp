// The delivery-round summary: which stock records it lists and how, the round files offered by
// their own numbers, the page header on later pages and its dates, the marker files, and the
// runs that end before anything is printed.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/print/printer_device.h"
#include "platform/rt/files.h"
#include "stock/movement_prints/delivery_rounds.h"
#include "stock/movement_prints/print_fixture.h"

namespace vab::testing {
namespace {

// A list row's number: four positions, blanks before digits.
bool lineNumber(const std::string& t) {
  return t.size() == 4 && std::isdigit(static_cast<unsigned char>(t.back())) && t.find_first_not_of(" 0123456789") == std::string::npos;
}

class DeliveryRounds : public MovementPrintTest {
 protected:
  void SetUp() override {
    MovementPrintTest::SetUp();
    siteFields({{"TPCEGNEV", Value("Fuvar Kft.")}, {"TPCIM", Value("Szeged, Fő u. 2.")}, {"TPTELEFON", Value("62/123-456")}});
    rt::registerFunction("BOXMENU", [this](rt::Args a) {
      offered.clear();
      for (const Value& v : a[1].asArray()->items) offered.push_back(v.stringOr(""));
      menuTitle = a[3].stringOr("");
      return Value(choice);
    });
  }
  void run(std::deque<std::string> a = {"I"}) {
    answers = std::move(a);
    stock::TJNYOM();
  }
  // The listed rows: line number, article, name and quantity as printed.
  std::vector<std::string> listed() const {
    std::vector<std::string> rows;
    if (!pdf) return rows;
    for (const auto& t : pdf->texts) {
      if (t.col != 0 || !lineNumber(t.text)) continue;
      const double r = t.row;
      const auto at = [&](double c) {
        for (const auto& u : pdf->texts)
          if (std::abs(u.row - r) < 0.01 && std::abs(u.col - c) < 0.01) return u.text;
        return std::string();
      };
      rows.push_back(t.text + "|" + at(6) + "|" + at(14) + "|" + at(64));
    }
    return rows;
  }
  std::vector<std::string> offered;
  std::string menuTitle;
  int choice = 1;
};

TEST_F(DeliveryRounds, ListsThePositiveStockOfTheWarehouseUnderTheHeader) {
  // F-600: 0.1 and 0.2 in, 0.3 out leaves nothing, though its binary fractions leave 5.6e-17.
  seed("raktar", {stock(1, "A-100", 2, 4, 1), stock(1, "B-200", 1, 0, 1), stock(1, "C-300", 0, 0, 2), stock(2, "B-200", 8),
                  stock(1, "F-600", 0.1, 0.2, 0.3)});
  seed("raktar", {stock(1, "D-400", 3)}, /*deleted=*/true);
  seed("agtor", {{{"ASZAM", Value("E-500")}, {"ANEV", Value("Szög")}}});
  seed("raktar", {stock(1, "E-500", 0.5)});
  const std::string format = rt::currentTask().settings.dateFormat;
  run();
  ASSERT_TRUE(pdf);
  EXPECT_EQ(listed(), (std::vector<std::string>{"   1|A-100|Csavar|          5.00", "   2|E-500|Szög|          0.50"}));
  EXPECT_NE(pdf->find("Terítőjárat főösszesítő").row, -1);
  EXPECT_EQ(pdf->find("Terítőjárat főösszesítő").col, 28);
  EXPECT_EQ(pdf->at(9, 0), "Fuvar Kft.");
  EXPECT_EQ(pdf->at(9, 58), "Érvényes: 2024.05.19");  // two calendar days on, over the weekend
  EXPECT_EQ(pdf->at(10, 0), "Szeged, Fő u. 2.");
  EXPECT_EQ(pdf->at(10, 58), "Dátum   : 2024.05.17");
  EXPECT_EQ(pdf->at(11, 0), "Telefon :62/123-456");
  EXPECT_EQ(pdf->find("Sor-").text, "Sor-  Cikk-   Áru megnevezés" + std::string(41, ' ') + "Mennyiség");
  EXPECT_EQ(pdf->find(".lap").row, -1) << "the first page carries no number";
  EXPECT_EQ(previews, 1);
  EXPECT_EQ(rt::currentTask().settings.dateFormat, format);
}

TEST_F(DeliveryRounds, AFullPageTurnsBeforeTheLineThatDoesNotFitAndNumbersTheNext) {
  rowsPerPage = 20;
  std::vector<FieldValues> rows;
  for (int i = 0; i < 12; ++i) {
    const std::string article = "X-" + std::to_string(10 + i);
    seed("agtor", {{{"ASZAM", Value(article)}, {"ANEV", Value("Áru " + std::to_string(i))}}});
    rows.push_back(stock(1, "", 1));
    rows.back()[1].second = Value(article);
  }
  seed("raktar", rows);
  run();
  ASSERT_TRUE(pdf);
  EXPECT_EQ(pdf->page, 1) << "a two-page job";
  EXPECT_EQ(pdf->at(6, 71, 1), "  2.lap");
  EXPECT_NE(pdf->at(7, 28, 1).find("Terítőjárat főösszesítő"), std::string::npos);
  // Line numbers run on over the page.
  const auto all = listed();
  ASSERT_EQ(all.size(), 12u);
  EXPECT_EQ(all.back().substr(0, 4), "  12");
  for (const auto& t : pdf->texts)
    if (t.col == 0 && t.text.find("   7") == 0) {
      EXPECT_GT(t.row, 900) << "the line that did not fit is on page 2";
    }
}

TEST_F(DeliveryRounds, TheRoundsAreOfferedByTheirNumbersAndTheChosenOnePrinted) {
  seed("raktar", {stock(1, "A-100", 1)});
  struct Case {
    std::vector<std::pair<const char*, const char*>> files;
    int choice;
    std::vector<std::string> offered;
    std::string printed;
  } cases[] = {
      {{}, 1, {}, ""},
      {{{"TERIT_N3.TXT", "Keleti járat\r\n\r\n  Gépkocsi: ABC-123\r\n"}}, 1, {}, "Keleti járat|  Gépkocsi: ABC-123"},
      {{{"TERIT_N1.TXT", "Egyes"}, {"TERIT_N2.TXT", "Kettes"}, {"terit_n10.txt", "Tizes"}, {"TERIT_NX.TXT", "nem járat"}},
       3,
       {"Terítőjárat 1", "Terítőjárat 2", "Terítőjárat 10"},
       "Tizes"},
      {{{"TERIT_N1.TXT", "Egyes"}, {"TERIT_N2.TXT", "Kettes"}}, 2, {"Terítőjárat 1", "Terítőjárat 2"}, "Kettes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.printed);
    for (const auto& e : std::filesystem::directory_iterator(data_))
      if (rt::upper(e.path().filename().string()).rfind("TERIT_N", 0) == 0) {
        std::filesystem::remove(e.path());
      }
    for (const auto& [name, text] : c.files) file(name, text);
    offered.clear();
    choice = c.choice;
    pdf.reset();
    run();
    EXPECT_EQ(offered, c.offered);
    if (!c.offered.empty()) {
      EXPECT_EQ(menuTitle, "Járat választás");
    }
    ASSERT_TRUE(pdf);
    // The round's text stands on the rows between the phone row and the double rule.
    std::string text;
    const double headings = pdf->find("Sor-").row;
    for (const auto& t : pdf->texts)
      if (t.row > 11 && t.row < headings && !t.text.empty()) text += (text.empty() ? "" : "|") + t.text;
    EXPECT_EQ(text, c.printed);
  }
}

TEST_F(DeliveryRounds, MarkerFilesMoveTheWarehouseAndTheOrigin) {
  seed("raktar", {stock(1, "A-100", 1), stock(2, "B-200", 3)});
  file("TERITRAK.TXT", "2\r\n");
  file("PRSZAMLA.TXT", "10\r\n5\r\n");
  run();
  ASSERT_TRUE(pdf);
  EXPECT_EQ(listed().size(), 0u) << "at column 0 nothing: the origin moved";
  EXPECT_EQ(pdf->at(13, 5), "Fuvar Kft.");
  EXPECT_EQ(pdf->find("B-200").col, 11);
  EXPECT_EQ(pdf->find("A-100").row, -1);
  // No number in them: the site's warehouse and the standard origin.
  file("TERITRAK.TXT", "raktár\r\n");
  file("PRSZAMLA.TXT", "x\r\n0\r\n");
  run();
  EXPECT_EQ(listed(), std::vector<std::string>{"   1|A-100|Csavar|          1.00"});
}

TEST_F(DeliveryRounds, EndsBeforePrintingOnEscapeNoOrAPrinterNotReady) {
  seed("raktar", {stock(1, "A-100", 1)});
  file("TERIT_N1.TXT", "Egyes");
  file("TERIT_N2.TXT", "Kettes");
  choice = 0;
  run();
  EXPECT_TRUE(boxes.empty()) << "escape in the choice: no question";
  choice = 1;
  run({"N"});
  EXPECT_EQ(boxes, std::vector<std::string>{"Az összesítő nyomatatás indítható ?"});
  rt::publics::set("SMGrafic", Value(false));
  rt::publics::set("SMPdf", Value(false));
  printerReady = false;
  run();
  EXPECT_EQ(jobs, 0);
  EXPECT_EQ(devices, 0);
}

// Text printing of a warehouse without stock: the closing rule, the page eject and the code reset
// reach the printer, no header.
TEST_F(DeliveryRounds, TextPrintingOfAnEmptyWarehouseIsTheRuleAndTheEjectOnly) {
  rt::publics::set("SMGrafic", Value(false));
  rt::publics::set("SMPdf", Value(false));
  seed("raktar", {stock(1, "A-100", 0), stock(2, "B-200", 3)});
  const auto printed = dir_ / "printed.prn";
  print::PrinterDevice::setPrintFile(printed.string());
  run();
  print::PrinterDevice::close();
  std::string bytes;
  ASSERT_TRUE(rt::readFile(printed.string(), bytes));
  const std::string text = rt::cp852ToUtf8(bytes);
  EXPECT_NE(text.find(rt::replicate("─", 78)), std::string::npos);
  EXPECT_NE(text.find('\f'), std::string::npos);
  EXPECT_EQ(text.find("Terítőjárat"), std::string::npos);
  EXPECT_EQ(text.find("B-200"), std::string::npos);
  EXPECT_EQ(devices, 1);
  EXPECT_EQ(jobs, 0);
}

}  // namespace
}  // namespace vab::testing
