// The letters' small helpers: the closing text and its numbered variants, the item heading on
// the first and a later page in each language, the printer attribute strings, the town of a
// site, and the dates in words.
#include "sales/order_print/letter_helpers.h"

#include <fstream>

#include "lhead_fixture.h"
#include "print/text/printer_codes.h"
#include "sales/order_print/dates_words.h"

namespace vab::testing {
namespace {

namespace op = sales::order_print;

class LetterHelpers : public LetterPrintGridTest {
 protected:
  void file(const std::string& name, const std::string& text) { std::ofstream(data_ / name, std::ios::binary) << text; }
};

TEST_F(LetterHelpers, ClosingTextAndItsVariants) {
  file("RENDZAR.TXT", "Alap sor 1\r\nAlap sor 2\r\n");
  file("RENDZAR3.TXT", "Harmadik\r\n");
  file("AJ_ZAR.TXT", "Ajánlat vége\r\n");
  struct Case {
    Value offer, variant;
    const char* first;
    int lines;
  };
  for (const Case& c : {Case{Value(), Value(), "Alap sor 1", 2}, Case{Value(false), Value(3), "Harmadik", 1},
                        Case{Value(false), Value(4), "Alap sor 1", 2}, Case{Value(false), Value(1), "Alap sor 1", 2},
                        Case{Value(true), Value(3), "Ajánlat vége", 1}}) {
    auto pdf = job();
    RPAGEINIT(Value(1));
    set("K_POS", Value(4));
    R_SAY(10, 0, Value("x"));
    EXPECT_EQ(op::RENDVEG(Value(true), c.offer, c.variant), c.lines) << c.first;
    EXPECT_EQ(pdf->texts.size(), 1u);  // counting prints nothing
    EXPECT_EQ(op::RENDVEG(Value(), c.offer, c.variant), 0);
    EXPECT_EQ(pdf->at(12, 4), c.first);
    EXPECT_EQ(pdf->texts.size(), 1u + static_cast<size_t>(c.lines));
  }
  // A line of more than 79 characters takes two rows.
  file("RENDZAR.TXT", std::string(50, 'a') + " " + std::string(40, 'b'));
  EXPECT_EQ(op::RENDVEG(Value("x")), 2);
  // An empty or missing file: nothing.
  file("RENDZAR.TXT", " \r\n");
  EXPECT_EQ(op::RENDVEG(Value(1)), 0);
  std::filesystem::remove(data_ / "AJ_ZAR.TXT");
  auto pdf = job();
  RPAGEINIT(Value(1));
  EXPECT_EQ(op::RENDVEG(Value(), Value(true)), 0);
  EXPECT_TRUE(pdf->texts.empty());
}

TEST_F(LetterHelpers, HeadingOnTheFirstAndALaterPage) {
  set("K_ROW", Value(1));
  set("K_POS", Value(2));
  auto pdf = job();
  RPAGEINIT(Value(1));
  R_SAY(10, 0, Value("x"));
  Value page(0);
  op::TETFEJLEC(page, Value(""), Value(1));
  EXPECT_EQ(page.numberOr(0), 1);
  EXPECT_EQ(pdf->newPages, 0);
  EXPECT_FALSE(pdf->anywhere(".lap"));
  EXPECT_EQ(pdf->at(12, 2), "Tét.Cikk.Termék megnevezése          ÁFA   Menny. Menny. Egységár Rend.érték");
  EXPECT_EQ(pdf->at(13, 2), "sz. sz.                               %            egys.    Ft/Me         Ft");
  EXPECT_EQ(R_P_ROW().numberOr(0), 14);

  op::TETFEJLEC(page, Value("EUR"), Value(1));
  EXPECT_EQ(page.numberOr(0), 2);
  EXPECT_EQ(pdf->newPages, 1);
  EXPECT_TRUE(pdf->has({0, 68, "  2.lap", false}));  // K_POS + 66
  EXPECT_EQ(pdf->at(2, 2), "Tét.Cikk.Termék megnevezése          ÁFA   Menny. Menny. Egységár Rend.érték");
  EXPECT_EQ(pdf->at(3, 2), "sz. sz.                               %            egys.   EUR/Me        EUR");
}

TEST_F(LetterHelpers, HeadingRowsByLanguage) {
  struct Case {
    int language;
    const char* currency;
    bool deliveryNote;
    const char* first;
    const char* second;
  };
  for (const Case& c : {
           Case{1, "", true, "Tét.Cikk.Termék megnevezése          ÁFA   Menny. Menny. Egységár      Érték",
                "sz. sz.                               %            egys.    Ft/Me         Ft"},
           Case{2, "", false, "Pos.Specifikation                    MWS  Menge  Einh. Einh.Preis Betrag  Ft",
                "                                      %                     Ft/Me         Ft"},
           Case{2, "EUR", false, "Pos.Specifikation                    MWS  Menge  Einh. Einh.Preis Betrag EUR",
                "                                      %                    EUR/Me        EUR"},
           Case{3, "EUR", false, "Pos.Item                             VAT  Amount Quant. Unitprice Amount EUR",
                "              intr.code               %                    EUR/Me        EUR"},
       }) {
    auto pdf = job();
    RPAGEINIT(Value(1));
    set("lSzallito", Value(c.deliveryNote));
    Value page(0);
    op::TETFEJLEC(page, Value(c.currency), Value(c.language));
    EXPECT_EQ(pdf->at(2, 0), c.first) << c.language << c.currency;
    EXPECT_EQ(pdf->at(3, 0), c.second) << c.language << c.currency;
  }
  for (int language : {0, 4}) {
    auto pdf = job();
    RPAGEINIT(Value(1));
    Value page(0);
    op::TETFEJLEC(page, Value(""), Value(language));
    EXPECT_TRUE(pdf->texts.empty()) << language;
    EXPECT_FALSE(pdf->lines.empty()) << language;
  }
}

TEST_F(LetterHelpers, CharacterHeadingFeedsTheNextSheet) {
  rt::publics::set("SMGrafic", Value(false));
  set("K_ROW", Value(3));
  const std::string out = (dir_ / "tet.prn").string();
  print::PrinterDevice::setPrintFile(out);
  Value page(0);
  op::TETFEJLEC(page, Value(""), Value(1));
  R_SAY(40, 0, Value("item"));
  op::TETFEJLEC(page, Value(""), Value(1));
  print::PrinterDevice::close();
  std::ifstream in(out, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  const size_t ff = bytes.find('\f');
  ASSERT_NE(ff, std::string::npos);
  EXPECT_EQ(bytes.find('\f', ff + 1), std::string::npos);  // one sheet fed, not two
  EXPECT_EQ(bytes.substr(ff + 1, 73), std::string(66, ' ') + "  2.lap");
}

TEST_F(LetterHelpers, PrinterAttributesOnlyForThePrinter) {
  rt::publics::set("SMGrafic", Value(false));
  for (int code = 1; code <= 8; ++code) EXPECT_EQ(op::PR_VI(Value(code)), "") << code;
  set("lPrinter", Value(true));
  const std::string p1 = PR_V(1), p2 = PR_V(2), cond = PR_V(3);
  EXPECT_EQ(op::PR_VI(Value(1)), p1);
  EXPECT_EQ(op::PR_VI(Value(3)), p1 + cond);
  EXPECT_EQ(op::PR_VI(Value(4)), p2 + cond);
  EXPECT_EQ(op::PR_VI(Value(5)), PR_V(5));
  EXPECT_EQ(op::PR_VI(Value(8)), PR_V(8));
  EXPECT_FALSE(op::PR_VI(Value(3)).empty());
}

TEST_F(LetterHelpers, TownOfASite) {
  struct Case {
    const char* address;
    const char* town;
  };
  for (const Case& c : {Case{"1234 Kisfalu, Fő utca 1.", "Kisfalu"}, Case{"1234 Kisfalu,Fő utca 2.", "Kisfalu"},
                        Case{"1234 Kisfalu,Fő", "Kisfalu,Fő"}}) {
    ASSERT_TRUE(DBSELECT(rt::publics::get("tphely"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    ASSERT_TRUE(w->seek(Value(2), false));
    ASSERT_TRUE(w->rlock());
    w->fieldPut("TPCIM", Value(c.address));
    w->commit();
    w->unlockAll();
    EXPECT_EQ(op::FELHSZEKH(Value(2)), c.town) << c.address;
  }
  // No postcode: the postal address the same way.
  EXPECT_EQ(op::FELHSZEKH(Value(3)), "Kaposvár");
  // No site: site 1, whose address the firm was made with.
  EXPECT_EQ(op::FELHSZEKH(), op::FELHSZEKH(Value(1)));
  EXPECT_EQ(rt::callFunction("FELHSZEKH", {Value(2)}).stringOr(""), "Kisfalu,Fő");
}

TEST_F(LetterHelpers, DatesInWords) {
  const rt::Date july15 = rt::Date::fromYmd(2019, 7, 15), july5 = rt::Date::fromYmd(2019, 7, 5);
  EXPECT_EQ(op::MMONTH(3), "március");
  EXPECT_EQ(op::NMONTH(3), "März");
  EXPECT_EQ(op::MMONTH(0), "");
  EXPECT_EQ(op::NMONTH(-1), "");
  EXPECT_EQ(op::MMONTH(13), "");
  EXPECT_EQ(op::MDY(july15), "      2019. július 15.");
  EXPECT_EQ(rt::alltrim(op::MDY(july15)), "2019. július 15.");
  EXPECT_EQ(op::MDYN(july15, false), "15. Juli 2019.");
  EXPECT_EQ(op::MDYN(july15, true), "15.07.2019");
  EXPECT_EQ(op::MDYN(july5, true), "5.07.2019");
  EXPECT_EQ(op::MDYA(july15, false), "July 15.2019.");
  EXPECT_EQ(op::MDYA(july5, true), "07.5.2019");
  EXPECT_EQ(op::MDYA(rt::Date::fromYmd(2019, 11, 5), true), "11.5.2019");
  // An empty date has no month name.
  EXPECT_EQ(op::MDYN(rt::Date(), false), "0.  0.");
  // By name, as the letters' stored texts call them.
  EXPECT_EQ(rt::callFunction("MDY", {Value(july15)}).stringOr(""), "      2019. július 15.");
  EXPECT_EQ(rt::callFunction("MDYN", {Value(july15), Value(false)}).stringOr(""), "15. Juli 2019.");
  EXPECT_EQ(rt::callFunction("MMONTH", {Value(12)}).stringOr(""), "december");
}

}  // namespace
}  // namespace vab::testing
