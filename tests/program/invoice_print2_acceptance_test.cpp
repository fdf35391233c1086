// An invoice printed in the second layout as the clerk meets it, over a data directory made by
// `vab --create-data`, on 14 March 2025: the seller "Demo Kft." (12345678-2-42), the payer
// "Árvíztűrő Kft." (partner 5, 87654321-2-13), invoice 2400001 paid in cash with 24 lines of
// "Árvíztűrő tükörfúrógép" 1 × 100 at 27 % and one line of "Tükörfúró fej" 4 × 50 at 5 %. The
// firm prints with its logo and striped lines into a PDF under PDFDIR; on a character printer the
// same layout goes out in code page 852 with its control codes. The print command of the finished
// PDF is noted instead of run.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QString>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/menu/dispatch.h"
#include "app/menu/proclog.h"
#include "db/access/access.h"
#include "master/prices/decimals.h"
#include "platform/gui/testdriver.h"
#include "platform/os/windows_api.h"
#include "platform/print/printer_device.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "program/form_driver.h"
#include "program/invoice_print_desk.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"
#include "test_paths.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
using rt::Value;
using testing::FunctionThreadRef;
using testing::has;
using testing::tool;
using testing::allTexts;
using testing::onTop;
using testing::top;

constexpr const char* kNumber = "2400001";

// The pages of a `pdftotext -layout` text (form feeds between them).
std::vector<std::string> pagesOf(const std::string& text) {
  std::vector<std::string> pages;
  size_t at = 0;
  for (size_t ff; (ff = text.find('\f', at)) != std::string::npos; at = ff + 1) pages.push_back(text.substr(at, ff - at));
  if (at < text.size()) pages.push_back(text.substr(at));
  return pages;
}

class InvoicePrint2Acceptance : public testing::InvoicePrintDesk {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(prepare("vab-accept-invprint2"));
    std::ofstream(dir_ / "PRSZCSIK.TXT", std::ios::binary) << "";
    // The firm's logo (twice as wide as high, dark blue) and the light stripe of the lines.
    QImage logo(240, 120, QImage::Format_RGB32);
    logo.fill(QColor(20, 40, 160));
    ASSERT_TRUE(logo.save(QString::fromStdString((dir_ / "CEGLOGO.BMP").string()), "BMP"));
    QImage stripe(600, 12, QImage::Format_RGB32);
    stripe.fill(QColor(200, 230, 200));
    ASSERT_TRUE(stripe.save(QString::fromStdString((dir_ / "SORMINTA.BMP").string()), "BMP"));
    testing::seedFields("agtor", {{{"ASZAM", Value("FG1")}, {"ANEV", Value("Árvíztűrő tükörfúrógép")}, {"AMEE", Value("db")}, {"AAFA", Value("27")}},
                                  {{"ASZAM", Value("FF1")}, {"ANEV", Value("Tükörfúró fej")}, {"AMEE", Value("db")}, {"AAFA", Value(" 5")}}});
    testing::FieldValues head = invoiceHead(kNumber);
    head.push_back({"SZOSSZEG", Value::number(0, 2)});
    testing::seedFields("szlafej", {head});
    std::vector<testing::FieldValues> lines;
    for (int i = 1; i <= 24; ++i) lines.push_back(line(kNumber, i, "FG1", 1, 100, "27"));
    lines.push_back(line(kNumber, 25, "FF1", 4, 50, " 5"));
    testing::seedFields("szlatet", lines);
    rt::publics::set("SMsznytip", Value(1));
    // The own site, as the start-up sets it from the workstation's settings.
    rt::publics::set("TelepSzam", Value(1));
    open();
  }

  // "Számlák nyomtatása", Enter on the invoice, the official print chosen ("H"); after the print
  // the totals box and the list, each left with Esc.
  void printOfficially(const std::string& number = kNumber, bool pdf = true) {
    std::shared_ptr<gui::Window> list;
    FunctionThreadRef t = printFromList(list, number);
    ASSERT_TRUE(t && list);
    const std::string listTitle = list->title();
    std::string shown;
    auto kind = choosePrintType(t, list, "H", &shown);
    ASSERT_TRUE(kind);
    EXPECT_TRUE(has(shown, "Hivatalos számla")) << shown;
    if (pdf) {
      // The finished PDF: viewed, printed or left; the clerk prints it.
      auto ask = top(t, "", kind);
      ASSERT_TRUE(ask) << onTop(t);
      ASSERT_TRUE(has(allTexts(*ask), "A PDF állományt megnézi vagy nyomtatja ?")) << allTexts(*ask);
      ASSERT_TRUE(gui::test::answer(*t, "N"));
    }
    closeAfterPrint(t, listTitle);
  }

  // An invoice of partner 5 paid in cash, kept among the invoices (status 1) and not yet printed.
  static testing::FieldValues invoiceHead(const std::string& number) {
    return {{"SZAMLSZAM", Value(number)}, {"SZALLDAT", Value(rt::Date::fromYmd(2025, 3, 10))},
            {"SZAMLDAT", Value(rt::Date::fromYmd(2025, 3, 14))}, {"FIZHAT", Value(rt::Date::fromYmd(2025, 3, 14))},
            {"VEVOKOD", Value(5)}, {"FIZETOKOD", Value(5)}, {"FIZETMOD", Value("KP")}, {"LKESZ", Value(1)},
            {"KTELEPKOD", Value(1)}, {"SZLAPLD", Value(0)}};
  }
  // Line `n` of the invoice, out of warehouse 1.
  static testing::FieldValues line(const std::string& number, int n, const char* article, double qty, double price, const char* vat) {
    return {{"SZAMLSZM", Value(number)}, {"TETSZ", Value(n)}, {"CIKKSZAM", Value(article)}, {"CFAJTA", Value("1")},
            {"STRAKTAR", Value(1)}, {"ELMENNY", Value::number(qty, 2)}, {"ELEGYSAR", Value::number(price, 2)}, {"SZTAFA", Value(vat)}};
  }

  std::string pdfFile(const std::string& number = kNumber) const { return (dir_ / "PDFDIR" / ("S" + number + ".pdf")).string(); }
  std::vector<std::string> header() { return testing::readBack(dir_, "SZLAFEJ", "SZAMLSZAM,SZOSSZEG,LKESZ,SZLAPLD"); }

};

TEST_F(InvoicePrint2Acceptance, ALongCashInvoiceGoesIntoAPdfWithLogoStripesAndTheTotalsWrittenBack) {
  ASSERT_NO_FATAL_FAILURE(printOfficially());
  ASSERT_TRUE(fs::is_regular_file(pdfFile()));
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], (std::vector<std::string>{"lp", "--", pdfFile()}));
  const std::string text = tool("pdftotext", {"-layout", QString::fromStdString(pdfFile()), "-"});
  const std::vector<std::string> pages = pagesOf(text);
  ASSERT_GE(pages.size(), 2u) << text;
  // With the logo the seller's name and address lines are the logo's.
  for (const char* part : {"S Z Á M L A", "12345678-2-42", "Árvíztűrő Kft.", "87654321-2-13", kNumber,
                           "Árvíztűrő tükörfúrógép"})
    EXPECT_TRUE(has(pages[0], part)) << part << "\n" << pages[0];
  // The second page repeats the header.
  for (const char* part : {"  2.lap", "S Z Á M L A", "12345678-2-42", "87654321-2-13"})
    EXPECT_TRUE(has(pages[1], part)) << part << "\n" << pages[1];
  const std::string& last = pages.back();
  const size_t five = last.find(" 5 % adóalap :"), high = last.find("27 % adóalap :");
  ASSERT_NE(five, std::string::npos) << last;
  ASSERT_NE(high, std::string::npos) << last;
  EXPECT_LT(five, high) << "the lower rate is listed first";
  for (const char* part : {"Számla végösszege", "3,258.00", "Fizetendő :", "3,260.00", "azaz Háromezer-kettőszázötvennyolc Forint"})
    EXPECT_TRUE(has(text, part)) << part << "\n" << last;
  // Written back: the total, the status of a printed invoice and one copy counted.
  EXPECT_EQ(header(), std::vector<std::string>{std::string(kNumber) + "|3258.0|2|1"});

  // Page 1 as the clerk sees it: the logo's blue in the upper left, the stripes' green across the
  // lines, the totals in bold.
  const fs::path png = dir_ / "page";
  tool("pdftoppm", {"-r", "60", "-f", "1", "-l", "1", "-png", QString::fromStdString(pdfFile()), QString::fromStdString(png.string())});
  QImage page;
  for (const auto& e : fs::directory_iterator(dir_))
    if (e.path().extension() == ".png" && e.path().filename().string().rfind("page", 0) == 0) page.load(QString::fromStdString(e.path().string()));
  ASSERT_FALSE(page.isNull());
  if (const char* shots = std::getenv("VAB_GUI_PNG_DIR"); shots && *shots)
    page.save(QString::fromStdString((fs::path(shots) / "invoice-layout2-page1.png").string()));
  int blueTop = 0, greenRows = 0;
  for (int y = 0; y < page.height(); ++y) {
    int green = 0;
    for (int x = 0; x < page.width(); ++x) {
      const QColor c = page.pixelColor(x, y);
      if (y < page.height() / 4 && x < page.width() / 2 && c.blue() > 120 && c.red() < 60 && c.green() < 80) ++blueTop;
      if (c.green() > 215 && c.red() > 185 && c.red() < 215 && c.blue() > 185 && c.blue() < 215) ++green;
    }
    if (green > page.width() / 3) ++greenRows;
  }
  EXPECT_GT(blueTop, 100) << "no logo in the header's upper left";
  EXPECT_GT(greenRows, 10) << "no stripes behind the lines";
  const auto boldOf = [this](const std::string& word) { return testing::boldIn(pdfFile(), word); };
  EXPECT_EQ(boldOf("3,258.00"), 1);
  EXPECT_EQ(boldOf("Háromezer-kettőszázötvennyolc"), 1);
  EXPECT_EQ(boldOf("tükörfúrógép"), 0);
}

// A corrective invoice: each line of the corrected invoice beside its corrected line, and after
// each pair the difference of the two.
TEST_F(InvoicePrint2Acceptance, ACorrectiveInvoicePrintsItsLinesInPairsWithTheirDifferences) {
  const std::string number = "2400002";
  testing::FieldValues head = invoiceHead(number);
  head.push_back({"SZMEGJ", Value("H:2400001")});
  testing::seedFields("szlafej", {head});
  testing::seedFields("szlatet", {line(number, 1, "FG1", -1, 100, "27"), line(number, 2, "FG1", 2, 100, "27"),
                                  line(number, 3, "FF1", -4, 50, " 5"), line(number, 4, "FF1", 2, 50, " 5")});
  table::workAreas().closeAll();
  ASSERT_NO_FATAL_FAILURE(printOfficially(number));
  const std::string text = tool("pdftotext", {"-layout", QString::fromStdString(pdfFile(number)), "-"});
  // The rows in their order: label, line, label, line, difference; twice.
  std::vector<std::string> rows;
  for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) {
    const std::string row(rt::alltrim(text.substr(at, nl - at)));
    if (row.starts_with("Eredeti számla tétel") || row.starts_with("Helyesbítő tétel") || row.starts_with("Különbözet:")) rows.push_back(row);
  }
  ASSERT_EQ(rows.size(), 6u) << text;
  EXPECT_EQ(rows[0], "Eredeti számla tétel");
  EXPECT_EQ(rows[1], "Helyesbítő tétel");
  EXPECT_EQ(rows[3], "Eredeti számla tétel");
  EXPECT_EQ(rows[4], "Helyesbítő tétel");
  // Line 1 and 2: 1 piece more, 100 net, 27 VAT, 127 gross; lines 3 and 4: 2 pieces less, 100
  // net and 5 VAT back.
  const auto words = [](const std::string& row) {
    std::vector<std::string> w;
    for (size_t at = 0; at < row.size();) {
      const size_t b = row.find_first_not_of(' ', at);
      if (b == std::string::npos) break;
      const size_t e = row.find(' ', b);
      w.push_back(row.substr(b, e == std::string::npos ? std::string::npos : e - b));
      at = e == std::string::npos ? row.size() : e;
    }
    return w;
  };
  EXPECT_EQ(words(rows[2]), (std::vector<std::string>{"Különbözet:", "1.00", "100,00", "27", "127,00"})) << rows[2];
  EXPECT_EQ(words(rows[5]), (std::vector<std::string>{"Különbözet:", "-2.00", "-100,00", "-5", "-105,00"})) << rows[5];
}

// On a character printer (`SMGrafic` .F., code page 852) the print goes out as the printer's own
// bytes: ESC/P codes, the accented letters and the frame lines in code page 852 and a form feed
// at the end. A two-line invoice must come out exactly as the kept sample.
TEST_F(InvoicePrint2Acceptance, OnACharacterPrinterATwoLineInvoiceComesOutByteForByteAsTheSample) {
  const std::string number = "2400003";
  testing::seedFields("szlafej", {invoiceHead(number)});
  testing::seedFields("szlatet", {line(number, 1, "FG1", 1, 100, "27"), line(number, 2, "FF1", 4, 50, " 5")});
  table::workAreas().closeAll();
  fs::remove(dir_ / "SZLAPDF.TXT");
  const std::string out = printOnCharacterPrinter();
  ASSERT_NO_FATAL_FAILURE(printOfficially(number, false));
  print::PrinterDevice::close();
  const std::string bytes = testing::fileBytes(out);
  const fs::path samplePath = fs::path(VAB_TEST_SOURCE_DIR) / "program" / "samples" / "invoice2_two_lines.prn";
  const std::string sample = testing::fileBytes(samplePath);
  ASSERT_FALSE(sample.empty()) << samplePath;
  if (bytes != sample) {
    const fs::path got = fs::path(::testing::TempDir()) / "invoice2_two_lines.prn";
    std::ofstream(got, std::ios::binary) << bytes;
    size_t at = 0;
    while (at < bytes.size() && at < sample.size() && bytes[at] == sample[at]) ++at;
    FAIL() << "the print differs from the sample from byte " << at << "; written to " << got;
  }
  // What the sample holds, so that a sample of another layout cannot pass: the letters of
  // "Árvíztűrő" (ő 0x8B, ű 0xFB), the double and single frame lines, bold on and off, and the
  // form feed that ends the page.
  for (const std::string& part : {std::string("\xb5rv\xa1zt\xfbr\x8b"), std::string(10, '\xcd'), std::string(10, '\xc4'),
                                 std::string("\x1b" "E"), std::string("\x1b" "F")})
    EXPECT_NE(sample.find(part), std::string::npos) << ::testing::PrintToString(part);
  EXPECT_EQ(sample.rfind('\f'), sample.find_last_not_of("\r\n"));
}

}  // namespace
}  // namespace vab
