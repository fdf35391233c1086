// The cash-check sheet: the desk's denominations, the voucher counts, the ruled table on a
// graphic page and its place (below the summary, or a page of its own).
#include "cbook_fixture.h"

namespace vab::finance::closing::cash_check_test {

using rt::Value;
using namespace cbook_fixture;

class CbookCashCheck : public CbookTest {};

TEST_F(CbookCashCheck, DenominationsAndTheirColumn) {
  struct Case {
    const char* stored;
    std::vector<std::string> entries;
  } lists[] = {
      {"5; 500 ;20000", {"5", "500", "20000"}},
      {"", {"20000", "10000", "5000", "2000", "1000", "500", "200", "100", "50", "20", "10", "5"}},
      {"   ", {"20000", "10000", "5000", "2000", "1000", "500", "200", "100", "50", "20", "10", "5"}},
  };
  for (const auto& c : lists) EXPECT_EQ(denominations(c.stored), c.entries) << "'" << c.stored << "'";
  // Shorter than six characters: a blank after, then seven wide, so they end alike.
  struct Text {
    const char* entry;
    const char* shown;
  } texts[] = {{"5", "     5 "}, {"500", "   500 "}, {"20000", " 20000 "}, {"100000", " 100000"}, {"1234567", "1234567"}};
  for (const auto& t : texts) EXPECT_EQ(denominationText(t.entry), t.shown) << t.entry;
}

// A page with 42 rows left takes the sheet three rows below the summary; otherwise it gets a page
// of its own with the title block but no column headings.
TEST_F(CbookCashCheck, TheSheetOnAGraphicPage) {
  desk(1, "Valuta", "EUR", "5; 500 ;20000");
  voucher(1, "B", date(2025, 1, 2), 1, {{"1", "911", "Be", 1}}, 400);
  voucher(2, "B", date(2025, 1, 2), 1, {{"1", "911", "Be", 2}}, 400);
  voucher(3, "K", date(2025, 1, 2), 1, {{"1", "511", "Ki", 1}}, 400);
  closing(date(2025, 1, 2), date(2025, 1, 2), 0, 3, 1, 1);
  for (int rows : {100, 50}) {
    SCOPED_TRACE(rows);
    pdfRows = rows;
    print(date(2025, 1, 2), date(2025, 1, 2), Value(1));
    const auto* title = pdf->find("Pénztárellenőrzés            Mellékletek:");
    ASSERT_NE(title, nullptr);
    const size_t at = static_cast<size_t>(title - pdf->texts.data());
    const double t = title->row;
    const auto* closingCash = pdf->find("Záró  pénzkészlet :");
    if (rows == 100) {
      EXPECT_EQ(pdf->pages[at], 1);
      EXPECT_EQ(t, closingCash->row + 4);
    } else {
      EXPECT_EQ(pdf->pages[at], 2);
      EXPECT_EQ(pdf->pages.back(), 2);
      EXPECT_TRUE(pdf->anywhere("Dátum : 2025.01.20   2.lap"));
      EXPECT_EQ(std::count_if(pdf->texts.begin(), pdf->texts.end(),
                              [](const auto& x) { return x.text == "Bizonyl. Jog- Főkönyvi"; }),
                1);
    }
    EXPECT_EQ(title->col, 10);
    EXPECT_EQ(pdf->at(t + 1, 40), "        2 db bevételi bizonylat");
    EXPECT_EQ(pdf->at(t + 2, 7), "db  címlet         EUR  f");
    EXPECT_EQ(pdf->at(t + 2, 40), "        1 db kiadási  bizonylat");
    EXPECT_EQ(pdf->at(t + 4, 11), "     5");
    EXPECT_EQ(pdf->at(t + 5, 11), "   500");
    EXPECT_EQ(pdf->at(t + 6, 11), " 20000");
    EXPECT_EQ(pdf->at(t + 8, 6), "Összesen :                         Pénztáros");
    EXPECT_EQ(pdf->at(t + 12, 6), "Hiány    :                          Ellenőr");
    EXPECT_EQ(pdf->at(t + 14, 6), "Többlet  :");
    const double b = t + 16;
    for (const vab::testing::GridLine& l :
         {vab::testing::GridLine{t, 5, t, 35}, {b, 35, b, 5}, {t - 0.1, 4.9, t - 0.1, 35.1}, {t + 1.8, 5, t + 1.8, 35},
          {t + 5.2, 5, t + 5.2, 35}, {t + 7.2, 5, t + 7.2, 35}, {t + 7.3, 5, t + 7.3, 35}, {t + 1.8, 10, t + 7.2, 10},
          {t + 1.8, 30, t + 7.2, 30}, {b - 6.2, 5, b - 6.2, 35}, {b - 2.2, 5, b - 2.2, 35}})
      EXPECT_TRUE(pdf->hasLine(l)) << l;
    EXPECT_FALSE(pdf->hasLine({t + 8.2, 5, t + 8.2, 35}));  // a fourth denomination row
    pdf.reset();
  }
}

}  // namespace vab::finance::closing::cash_check_test
