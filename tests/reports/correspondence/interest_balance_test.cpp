// The interest note's table of late payments and its total, the balance letter, and the PDF
// files of the letters: their names, the next free name beside an existing file, the folder of
// the "Gak" installation.
#include <gtest/gtest.h>

#include <QImage>
#include <sstream>

#include "reports/correspondence/letters_fixture.h"

namespace vab::testing {
namespace {

class LettersInterestTest : public LettersTest {
 protected:
  void SetUp() override {
    LettersTest::SetUp();
    // The interest lines of each invoice as the late-payment interest gives them.
    rt::registerFunction("KKAMAT", [this](rt::Args a) {
      EXPECT_TRUE(a[1].logicalOr(false));
      const std::string number(rt::rtrim(table::workAreas().currentArea()->fieldGet(1).stringOr("")));
      std::vector<Value> out;
      for (const auto& l : lines[number])
        out.push_back(Value::array({Value(l.day), Value(l.days), Value::number(l.paid, 2), Value::number(l.interest, 2), Value(l.rates)}));
      return Value::array(out);
    });
  }
  struct Line {
    rt::Date day;
    int days;
    double paid, interest;
    std::string rates;
  };
  std::map<std::string, std::vector<Line>> lines;
};

TEST_F(LettersInterestTest, EachLatePaymentPrintsItsLineAndItsRatePeriodsThenTheTotalUnderARule) {
  bill("A", date(2019, 1, 1), 1000);
  bill("B", date(2019, 1, 2), 500);
  lines["A"] = {{date(2019, 1, 20), 9, 600, 3.21, "2019.01.11-2019.01.15: 7 %; 2019.01.16-2019.01.20: 8 %"},
                {date(2019, 1, 25), 14, 400, 2.5, "2019.01.11-2019.01.25: 7 %"}};
  file("KAMATERL.TXT", "Kamatterhelő levél @cPartner@\r\n");
  pdfTo("interest.pdf");
  workOf({"A", "B"});
  letter("KAMATTER");
  ASSERT_EQ(pdfs.size(), 1u);
  const GridPdf& p = page();
  const GridText* a = p.find("A");
  ASSERT_TRUE(a);
  const double r = a->row;
  EXPECT_DOUBLE_EQ(a->col, 6);
  EXPECT_EQ(p.at(r, 17), "2019.01.01");
  EXPECT_EQ(p.at(r, 29), "2019.01.11");
  EXPECT_EQ(p.at(r, 41), "2019.01.20");
  EXPECT_EQ(p.at(r, 51), "     9");
  EXPECT_EQ(p.at(r, 57), "        600.00");
  EXPECT_EQ(p.at(r, 71), "          3.21");
  EXPECT_EQ(p.row(r).size(), 7u) << "the currency code follows the first line's interest";
  EXPECT_EQ(p.at(r + 1, 41), "2019.01.11-2019.01.15: 7 %");
  EXPECT_EQ(p.at(r + 2, 41), "2019.01.16-2019.01.20: 8 %");
  EXPECT_EQ(p.at(r + 3, 41), "2019.01.25");
  EXPECT_EQ(p.at(r + 3, 71), "          2.50");
  EXPECT_EQ(p.row(r + 3).size(), 4u);
  EXPECT_EQ(p.at(r + 4, 41), "2019.01.11-2019.01.25: 7 %");
  // B: no late payment, its number and dates only.
  const GridText* b = p.find("B");
  ASSERT_TRUE(b);
  EXPECT_DOUBLE_EQ(b->row, r + 6);
  EXPECT_EQ(p.row(b->row).size(), 3u);
  // The rule over the interest column, the total under it.
  EXPECT_EQ(p.lines.size(), 2u) << "a double rule";
  const GridText* total = p.find("          5.71");
  ASSERT_TRUE(total);
  EXPECT_DOUBLE_EQ(total->col, 71);
  EXPECT_DOUBLE_EQ(total->row, b->row + 2);
  EXPECT_TRUE(p.find("Budapest, 2019.03.11"));
  EXPECT_TRUE(p.anywhere("Kamatterhelő levél Alfa Kereskedelmi Kft."));
  EXPECT_EQ(pdfFiles(), (std::vector<std::string>{"interest.pdf"}));
  EXPECT_EQ(proposed, (std::vector<std::string>{"20190311K_5_Alfa_Kft.pdf"}));
  EXPECT_EQ(std::string(rt::rtrim(markOf("A"))), "") << "the note writes nothing";
}

TEST_F(LettersInterestTest, WithoutInterestLinesTheZeroTotalStandsWhereFourOrTwoDigitYearsPutIt) {
  bill("A", date(2019, 1, 1), 1000);
  characterPrinting();
  for (const auto& [years, column] : std::vector<std::pair<bool, size_t>>{{true, 69}, {false, 67}}) {
    SCOPED_TRACE(column);
    rt::publics::set("lEv2000", Value(years));
    print::PrinterDevice::setPrintFile((data_ / "PRN.TXT").string());
    workOf({"A"});
    letter("KAMATTER");
    std::istringstream text(printed());
    std::string totalLine;
    for (std::string line; std::getline(text, line);)
      if (line.find("0.00") != std::string::npos) totalLine = line;
    EXPECT_EQ(totalLine.find("0.00"), column + 10) << totalLine;
  }
}

TEST_F(LettersInterestTest, ALineInAnotherCurrencyThanTheNotesLeavesOutRuleAndTotal) {
  bill("A", date(2019, 1, 1), 1000);
  bill("E", date(2019, 1, 1), 4000, "", {{"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(400.0, 5)}, {"DEVOSSZEG", Value(10.0, 2)}});
  lines["A"] = {{date(2019, 1, 20), 9, 600, 3.21, ""}};
  lines["E"] = {{date(2019, 1, 20), 9, 10, 0.02, ""}};
  pdfTo("two.pdf");
  workOf({"A", "E"});
  letter("KAMATTER");
  const GridPdf& p = page();
  EXPECT_TRUE(p.lines.empty());
  EXPECT_FALSE(p.find("          3.23"));
  const GridText* e = p.find("E");
  ASSERT_TRUE(e);
  EXPECT_EQ(p.at(e->row, 87), "EUR");
}

TEST_F(LettersInterestTest, AFullPageGoesOnWithTheNextLineBesideThePageNumber) {
  file("KAMATERS.TXT", "5\r\n");
  bill("A", date(2019, 1, 1), 1000);
  for (int i = 1; i <= 6; ++i) lines["A"].push_back({date(2019, 1, 20 + i), 9 + i, 100, 1, ""});
  pdfTo("pages.pdf");
  workOf({"A"});
  letter("KAMATTER");
  const GridPdf& p = page();
  EXPECT_EQ(p.newPages, 1);
  const GridText* number = p.find("  2.lap");
  ASSERT_TRUE(number);
  EXPECT_DOUBLE_EQ(number->col, 85);
  EXPECT_DOUBLE_EQ(number->row, 0);
  // The row of the page number carries the next interest line.
  EXPECT_FALSE(p.at(0, 41).empty());

  // A limit that reads as 0 leaves the page's own.
  file("KAMATERS.TXT", "abc\r\n");
  pdfs.clear();
  saveAs = (data_ / "one.pdf").string();
  workOf({"A"});
  letter("KAMATTER");
  EXPECT_EQ(page().newPages, 0);
}

TEST_F(LettersInterestTest, AForeignNoteAsksTheLanguageAndTakesItsHeadTemplate) {
  bill("E", date(2019, 1, 1), 4000, "", {{"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(400.0, 5)}, {"DEVOSSZEG", Value(10.0, 2)}});
  for (const char* f : {"KAMATERL.TXT", "KAMATER2.TXT", "FIZFELA2.TXT"}) file(f, "x\r\n");
  characterPrinting();
  language = 2;
  workOf({"E"});
  letter("KAMATTER");
  EXPECT_EQ(templateNames(), (std::vector<std::string>{"KAMATER2.TXT", "FIZFELA2.TXT"}));
  language = 0;
  templates.clear();
  workOf({"E"});
  letter("KAMATTER");
  EXPECT_TRUE(templates.empty()) << "Esc in the language box";
}

TEST_F(LettersInterestTest, TheBalanceLetterPrintsItsTemplateInEveryCurrencyAndAsksNoLanguage) {
  bill("E", date(2019, 1, 1), 4000, "", {{"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(400.0, 5)}, {"DEVOSSZEG", Value(10.0, 2)}});
  file("SZEGYENP.TXT", "4\r\n9\r\n");
  file("SZEGYENL.TXT", "Egyenlegközlő @cPartner@\r\n@cPartCim@\r\n");
  pdfTo("balance.pdf");
  workOf({"E"});
  letter("SZEGYENL");
  EXPECT_TRUE(languageTitles.empty());
  ASSERT_EQ(templates.size(), 1u);
  EXPECT_DOUBLE_EQ(templates[0].left, 9);
  EXPECT_TRUE(templates[0].onWorkTable);
  const GridText* first = page().find("Budapest / 1111 / Fő u. 1.");
  ASSERT_TRUE(first);
  EXPECT_DOUBLE_EQ(first->row, 5) << "the template's first line on row K_ROW";
  EXPECT_DOUBLE_EQ(first->col, 9);
  EXPECT_EQ(pdfFiles(), (std::vector<std::string>{"balance.pdf"}));
  EXPECT_EQ(proposed, (std::vector<std::string>{"20190311K_5_Alfa_Kft.pdf"}));
}

TEST_F(LettersInterestTest, TwoBalanceLettersOnACharacterPrinterStandOnSeparatePages) {
  bill("A", date(2019, 1, 1), 1000);
  file("SZEGYENL.TXT", "Egyenleg\r\n");
  characterPrinting();
  workOf({"A"});
  letter("SZEGYENL");
  letter("SZEGYENL");
  const std::string text = printed();
  ASSERT_EQ(std::count(text.begin(), text.end(), '\f'), 1) << text;
  EXPECT_LT(text.find("Egyenleg"), text.find('\f'));
  EXPECT_GT(text.rfind("Egyenleg"), text.find('\f'));
}

TEST_F(LettersInterestTest, SameDayLettersToOnePartnerEachKeepTheirFileAndNamesKeepOnlySafeCharacters) {
  bill("A", date(2019, 1, 1), 1000);
  bill("Z", date(2019, 1, 1), 1000, "", {{"FIZETOKOD", Value(9)}});
  file("SZEGYENL.TXT", "Egyenleg\r\n");
  output = 3;
  dir = Value(data_.string() + "/");
  // An older letter of the day stays too.
  file("20190311K_5_Alfa_Kft.pdf", "old");
  workOf({"A"});
  letter("KAMATTER");
  letter("SZEGYENL");
  workOf({"Z"});
  letter("SZEGYENL", 9);
  EXPECT_TRUE(proposed.empty()) << "the run's folder is known";
  EXPECT_EQ(pdfFiles(), (std::vector<std::string>{"20190311K_5_Alfa_Kft.pdf", "20190311K_5_Alfa_Kft_2.pdf",
                                                  "20190311K_5_Alfa_Kft_3.pdf", "20190311K_9_Ze_ta.pdf"}));
  std::ifstream old(data_ / "20190311K_5_Alfa_Kft.pdf");
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(old)), {}), "old");
  EXPECT_GT(std::filesystem::file_size(data_ / "20190311K_5_Alfa_Kft_3.pdf"), 100u);
}

TEST_F(LettersInterestTest, TheGakInstallationProposesItsPdfFolderBesideTheDataDirectory) {
  rt::registerFunction("LVOGAP", [](rt::Args) { return Value(true); });
  rt::publics::set("FelhNev", Value("Gak Kft."));
  std::filesystem::create_directories(dir_ / "OLMU" / "PDFDIR");
  // The letterhead and the signature from the bitmap folder beside the data directory.
  std::filesystem::create_directories(dir_ / "ALABMP");
  QImage picture(8, 4, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(QString::fromStdString((dir_ / "ALABMP" / "gakibfej_magy.bmp").string()), "BMP"));
  ASSERT_TRUE(picture.save(QString::fromStdString((dir_ / "ALABMP" / "gakalair.bmp").string()), "BMP"));
  bill("A", date(2019, 1, 1), 1000);
  output = 3;
  saveAs = (dir_ / "OLMU" / "PDFDIR" / "n.pdf").string();
  workOf({"A"});
  notice("1");
  ASSERT_EQ(proposed.size(), 1u);
  EXPECT_EQ(std::filesystem::path(proposed[0]), (dir_ / "OLMU" / "PDFDIR" / "20190311F_5_Alfa_Kft.pdf").lexically_normal());
  EXPECT_TRUE(std::filesystem::exists(dir_ / "OLMU" / "PDFDIR" / "n.pdf"));
  EXPECT_EQ(dir.stringOr(""), (dir_ / "OLMU" / "PDFDIR").string() + "/");
  EXPECT_EQ(page().pictures, 2);
}

}  // namespace
}  // namespace vab::testing
