// The letterhead: the site's four lines at 37 columns right of the left column, the postal
// label by language, the page change and page number of a later page, the first sheet shared
// with the caption above it, and the pre-printed paper of the installations without it.
#include "sales/order_print/letterhead.h"

#include "lhead_fixture.h"
#include "platform/print/printer_device.h"
#include "platform/rt/strings.h"

namespace vab::testing {
namespace {

using sales::order_print::CEGFEJLEC;

class Letterhead : public LetterPrintGridTest {};

TEST_F(Letterhead, SiteLinesOnTheFirstPage) {
  set("K_ROW", Value(3));
  auto pdf = job();
  RPAGEINIT(Value(1));
  CEGFEJLEC(Value(4), Value(2), Value(), Value("M"));
  const std::vector<GridText> expected = {{4, 41, "Eladó Kft.", true},
                                          {5, 41, "1234 Kisfalu, Fő utca 1.", false},
                                          {6, 41, "Levélcím:1550 Budapest, Pf. 12.", false},
                                          {7, 41, "Tel: 1-234", false}};
  EXPECT_EQ(pdf->texts, expected);
  EXPECT_EQ(pdf->newPages, 0);
  EXPECT_EQ(R_P_ROW().numberOr(0), 7);
}

TEST_F(Letterhead, PostalLabelByLanguage) {
  struct Case {
    Value language;
    const char* label;
  };
  for (const Case& c : {Case{Value("A"), "Address:"}, Case{Value(3), "Address:"}, Case{Value("N"), "Address:"},
                        Case{Value("O"), "Address:"}, Case{Value("M"), "Levélcím:"}, Case{Value(""), "Levélcím:"},
                        Case{Value(), "Levélcím:"}, Case{Value(1), "Levélcím:"}}) {
    auto pdf = job();
    RPAGEINIT(Value(1));
    CEGFEJLEC(Value(0), Value(2), Value(), c.language);
    EXPECT_EQ(pdf->at(3, 37), std::string(c.label) + "1550 Budapest, Pf. 12.") << c.label;
  }
}

TEST_F(Letterhead, LaterPageChangesPageAndNumbersIt) {
  auto pdf = job();
  RPAGEINIT(Value(1));
  R_SAY(50, 0, Value("body"));
  CEGFEJLEC(Value(0), Value(2), Value(3), Value("M"));
  EXPECT_EQ(pdf->newPages, 1);
  EXPECT_TRUE(pdf->has({-1, 66, "  3.lap", false}));
  EXPECT_TRUE(pdf->has({1, 37, "Eladó Kft.", true}));
  EXPECT_TRUE(pdf->has({4, 37, "Tel: 1-234", false}));

  // With K_ROW 5 the number row is 0; a German letter says ".Seite".
  set("K_ROW", Value(5));
  auto second = job();
  RPAGEINIT(Value(1));
  R_SAY(50, 0, Value("body"));
  CEGFEJLEC(Value(0), Value(2), Value(2), Value("N"));
  const std::string seite = "  2" + sales::IDSTR(1, 2);
  EXPECT_TRUE(second->has({0, 70 - static_cast<double>(rt::utf8Length(sales::IDSTR(1, 2))), seite, false}));
  EXPECT_TRUE(second->has({6, 37, "Eladó Kft.", true}));
}

TEST_F(Letterhead, CaptionAndLetterheadShareTheFirstSheet) {
  set("K_ROW", Value(2));
  auto pdf = job();
  RPAGEINIT(Value(1));
  R_SAY(2, 30, Value("Rendelés-visszaigazolás"));
  CEGFEJLEC(Value(0), Value(2), Value(0), Value("M"));  // the letter's page counter before its items
  EXPECT_EQ(pdf->newPages, 0);
  EXPECT_TRUE(pdf->has({3, 37, "Eladó Kft.", true}));

  // A caller that starts its page again without a page number gets a fresh sheet.
  CEGFEJLEC(Value(0));
  EXPECT_EQ(pdf->newPages, 1);
  // And page 1 at the top of a sheet ejects nothing.
  auto fresh = job();
  RPAGEINIT(Value(1));
  CEGFEJLEC(Value(0), Value(2), Value(1));
  EXPECT_EQ(fresh->newPages, 0);
}

TEST_F(Letterhead, EmptySiteIsSiteOne) {
  for (const Value& site : {Value(), Value(0)}) {
    auto pdf = job();
    RPAGEINIT(Value(1));
    CEGFEJLEC(Value(0), site);
    ASSERT_FALSE(pdf->texts.empty());
    EXPECT_EQ(pdf->texts[0].text, std::string(rt::rtrim(lookup::KODKIF(rt::publics::get("tphely"), Value(1), Value(3), Value(false)).stringOr("?"))));
    EXPECT_TRUE(pdf->texts[0].bold);
  }
}

TEST_F(Letterhead, PrePrintedPaperOnlyMovesThePosition) {
  set("K_ROW", Value(0));
  for (const char* name : {"SULAVA KFT", "TIMEP"}) {  // the framed installation, LW_C
    firm(name);
    auto pdf = job();
    RPAGEINIT(Value(1));
    R_SAY(40, 0, Value("body"));
    CEGFEJLEC(Value(0), Value(2), Value(2));
    EXPECT_TRUE(pdf->has({-1, 66, "  2.lap", false})) << name;
    EXPECT_FALSE(pdf->anywhere("Eladó")) << name;
    EXPECT_EQ(R_P_ROW().numberOr(0), 6) << name;
  }
}

TEST_F(Letterhead, CharacterPrinterBeginsTheSheetByMovingUp) {
  rt::publics::set("SMGrafic", Value(false));
  const std::string out = (dir_ / "head.prn").string();
  print::PrinterDevice::setPrintFile(out);
  R_SAY(30, 0, Value("body"));
  CEGFEJLEC(Value(0), Value(2), Value(3));
  print::PrinterDevice::close();
  const std::vector<std::string> rows = fileRows(out);
  ASSERT_GE(rows.size(), 5u);
  // The form feed, then the page number on the sheet's first row at column 66.
  size_t ff = std::string::npos, at = 0;
  for (size_t i = 0; i < rows.size(); ++i)
    if ((ff = rows[i].find('\f')) != std::string::npos) {
      at = i;
      break;
    }
  ASSERT_NE(ff, std::string::npos);
  const std::string first = rows[at].substr(ff + 1);
  EXPECT_EQ(first.substr(0, 73), std::string(66, ' ') + "  3.lap");
  EXPECT_EQ(rows[at + 1].substr(0, 37), std::string(37, ' '));
  EXPECT_NE(rows[at + 1].find("Elad"), std::string::npos);
}

}  // namespace
}  // namespace vab::testing
