// The names of document kinds, the form each kind opens, and the account card of a partner that
// names its documents' kinds and opens them.
#include <gtest/gtest.h>

#include "finance/debtors/doc_kinds.h"
#include "finance/debtors/dflow_fixture.h"
#include "master/partners/partner_turnover.h"

namespace vab::testing::dflow {
namespace {

using finance::debtors::BIZNEV;
using finance::debtors::VBIZDISP;

class DflowKindsTest : public DflowTest {};

TEST_F(DflowKindsTest, KindNamesByLanguage) {
  const std::string blanks(12, ' ');
  struct Case {
    int language;
    Value code;
    std::string name;
  } cases[] = {
      {1, Value("S+"), "Ért.számla"}, {2, Value("S+"), "Rechnung"},      {3, Value("S+"), "Invoice"},
      {1, Value("F-"), "Beszállító"}, {1, Value("F+"), "Visszáru"},      {3, Value("F+"), "Items returned"},
      {1, Value("S-"), "É.jóváírás"}, {2, Value("S-"), "Gutschrift"},    {1, Value("T+"), "Szállító"},
      {1, Value("T-"), "S.visszáru"}, {2, Value("T-"), "Eigene Rückware"}, {1, Value("F-x"), "Beszállító"},
      // Shorter than every listed code, or not listed: no name.
      {1, Value("F"), blanks},        {1, Value(" S"), blanks},          {1, Value("V+"), blanks},
      {1, Value("B-"), blanks},       {1, Value(""), blanks},            {1, Value(), blanks},
      {1, Value(7), blanks},
  };
  for (const Case& c : cases) {
    rt::publics::set("R_Nyelv", Value(c.language));
    EXPECT_EQ(BIZNEV(c.code), c.name) << cell(c.code) << " in " << c.language;
  }
  // The total line takes the finance part's total caption of the run.
  rt::publics::set("R_Nyelv", Value(2));
  rt::publics::set("cOsszesen", Value("Insgesamt"));
  EXPECT_EQ(BIZNEV(Value("OS")), "Insgesamt");
  rt::publics::set("cOsszesen", Value("Total"));
  EXPECT_EQ(rt::callFunction("BIZNEV", {Value("OS")}).stringOr(""), "Total");
}

TEST_F(DflowKindsTest, EachKindOpensItsFormForViewing) {
  struct Case {
    Value number;
    const char* kind;
    std::string call;
  } cases[] = {
      {Value("12"), "F+", "BSZKARB(N:12,N:4)"},
      {Value("12"), "F-", "BSZKARB(N:12,N:4)"},
      {Value("A/2019/1"), "S-", "SZAMLAKARB(A/2019/1,N:4)"},
      {Value("A/2019/1"), "S+", "SZAMLAKARB(A/2019/1,N:4)"},
      {Value("SZ1"), "T-", "SZAMLAKARB(SZ1,N:4,NIL,T)"},
      {Value("7"), "V+", "VARHKARB(N:7,N:4)"},
      // A blank first: the contract held as a customer order, not the sales invoice.
      {Value("SZ-44"), " S", "RENDFKARB(SZ-44,N:4)"},
      {Value("  31"), "OS", "BBIZ_KARB(N:31,N:4)"},
      {Value("31"), "", "BBIZ_KARB(N:31,N:4)"},
      {Value("31"), "B+", "BBIZ_KARB(N:31,N:4)"},
      // A number text that does not start with digits reads as 0 where the form takes a number.
      {Value("X31"), "B-", "BBIZ_KARB(N:0,N:4)"},
  };
  for (const Case& c : cases) {
    opened.clear();
    VBIZDISP(c.number, Value(c.kind));
    EXPECT_EQ(opened, std::vector<std::string>{c.call}) << "'" << c.kind << "'";
  }
  EXPECT_TRUE(messages.empty());
}

TEST_F(DflowKindsTest, TheCallersAreaComesBackAndAMissingFormIsNamed) {
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(1)));
  const int partnerArea = table::workAreas().current();
  ASSERT_GT(partnerArea, 0);
  VBIZDISP(Value("1"), Value("S+"));  // the form stand-in selects another area
  EXPECT_EQ(table::workAreas().current(), partnerArea);
  ASSERT_EQ(opened.size(), 1u);

  rt::unregisterFunction("VARHKARB");
  VBIZDISP(Value("5"), Value("V-"));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("nem érhető el"), std::string::npos) << messages[0];
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_EQ(table::workAreas().current(), partnerArea);
}

TEST_F(DflowKindsTest, NoDetailMessageByLanguage) {
  const char* texts[] = {"Az adott sorban nincs részletező adat !", "Keine Daten !", "No data in detail !"};
  for (int language = 1; language <= 3; ++language) {
    rt::publics::set("R_Nyelv", Value(language));
    rt::callFunction("VNINCSADAT");
  }
  EXPECT_EQ(messages, (std::vector<std::string>{texts[0], texts[1], texts[2]}));
}

// The partner's account card: its kind column named, Enter opening the line's document, and a
// card without rows saying there is no detail.
TEST_F(DflowKindsTest, TheAccountCardNamesAndOpensItsDocuments) {
  for (const char* n : {"SAVSETK", "RESTSETK", "WMG"}) rt::registerFunction(n, [](rt::Args) { return Value(); });
  std::vector<std::string> kinds;
  std::vector<Value> enters;
  rt::registerFunction("TETBROWSE", [&](rt::Args a) {
    table::WorkArea& w = *table::workAreas().area(static_cast<int>(a[13].numberOr(0)));
    for (w.goTop(); !w.eof(); w.skip()) {
      kinds.push_back(std::string(rt::rtrim(w.fieldGet(1).stringOr(""))));
      rt::evalBlock(a[12]);  // Enter on the row
    }
    return Value();
  });
  const Value rows = Value::array(
      {Value::array({Value("S+"), Value("A1"), Value(day(4, 1)), Value(day(4, 9)), Value("AT"), Value::number(100, 2),
                     Value::number(100, 2), Value(rt::Date())}),
       Value::array({Value("F-"), Value::number(42), Value(day(4, 2)), Value(day(4, 9)), Value("B-12"), Value::number(-50, 2),
                     Value::number(0, 2)}),
       Value::array({Value("T+"), Value("SZ7"), Value(day(4, 3)), Value(rt::Date()), Value(""), Value::number(10, 2),
                     Value::number(0, 2)})});
  partners::PFORGLIST(rows, Value("Első"), Value(false));
  EXPECT_EQ(kinds, (std::vector<std::string>{"Ért.számla", "Beszállító", "Szállító"}));
  EXPECT_EQ(opened, (std::vector<std::string>{"SZAMLAKARB(A1,N:4)", "BSZKARB(N:42,N:4)", "SZAMLAKARB(SZ7,N:4,NIL,T)"}));
  EXPECT_TRUE(messages.empty());
  partners::PFORGLIST(Value::array(), Value("Első"), Value(false));
  EXPECT_EQ(messages, std::vector<std::string>{kNoDetail});
}

}  // namespace
}  // namespace vab::testing::dflow
