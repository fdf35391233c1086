// The VAT breakdown text of an invoice header, the sort of text lines by fixed columns, and the
// installation's fixed VAT code.
#include <string>

#include "finance/tables/finmoney_fixture.h"
#include "platform/rt/macro.h"

namespace vab::testing {
namespace {

using finance::AFAPACK;
using finance::AFAUNPACK;
using finance::VatBreakdown;

TEST(FinMoneyVatText, TheWorkedExampleIsFortyTwoCharactersAndReadsBack) {
  const VatBreakdown b{3000, {" 0", "25"}, {1000, 2000}, {0, 500}};
  const std::string text = AFAPACK(b);
  EXPECT_EQ(text, "3000.00  0%1000.00;0.00 25%2000.00;500.00 ");
  EXPECT_EQ(text.size(), 42u);
  const VatBreakdown back = AFAUNPACK(text);
  EXPECT_EQ(back.total, 3000);
  EXPECT_EQ(back.codes, (std::vector<std::string>{" 0", "25"}));
  EXPECT_EQ(back.net, (std::vector<double>{1000, 2000}));
  EXPECT_EQ(back.vat, (std::vector<double>{0, 500}));
  // The same through call texts, as the header recomputation and the lists use them.
  const Value packed = rt::macroEval("AFAPACK(3000, {' 0','25'}, {1000,2000}, {0,500})");
  EXPECT_EQ(packed.stringOr(""), text);
  EXPECT_EQ(rt::macroEval("AFAUNPACK('" + text + "')[3][2]").numberOr(0), 2000);
  EXPECT_EQ(rt::macroEval("AFAUNPACK('" + text + "')[2][1]").stringOr(""), " 0");
}

TEST(FinMoneyVatText, CreditNotesRoundingAndOddTexts) {
  // A credit note: minus signs written and read back; amounts at the fillér they stand for.
  const std::string credit = AFAPACK({-1270.005, {"27"}, {-1000.004, }, {-270.0}});
  EXPECT_EQ(credit, "-1270.01 27%-1000.00;-270.00 ");
  const VatBreakdown c = AFAUNPACK(credit);
  EXPECT_EQ(rt::fixedText(c.total, 2), "-1270.01");
  EXPECT_EQ(c.net, (std::vector<double>{-1000}));
  EXPECT_EQ(c.vat, (std::vector<double>{-270}));
  // A sum with binary noise is written at its fillér.
  EXPECT_EQ(AFAPACK({0.1 + 0.2, {}, {}, {}}), "0.30 ");
  // Only a total; a rate without its ";"; an amount too wide for its field.
  const VatBreakdown onlyTotal = AFAUNPACK("1500.00 ");
  EXPECT_EQ(onlyTotal.total, 1500);
  EXPECT_TRUE(onlyTotal.codes.empty() && onlyTotal.net.empty() && onlyTotal.vat.empty());
  const VatBreakdown noSemi = AFAUNPACK("1270.00 27%1000.00 ");
  ASSERT_EQ(noSemi.codes.size(), 1u);
  EXPECT_EQ(noSemi.vat[0], 1000);
  const std::string wide = AFAPACK({1e15, {"27"}, {1e15}, {5}});
  EXPECT_EQ(wide, "*************** 27%***************;5.00 ");
  EXPECT_EQ(AFAUNPACK(wide).total, 0);
  EXPECT_EQ(AFAUNPACK(wide).vat[0], 5);
  // An empty text gives four empty values to the call texts.
  const Value none = rt::macroEval("AFAUNPACK('')");
  ASSERT_TRUE(none.isArray());
  ASSERT_EQ(none.asArray()->size(), 4u);
  for (const Value& v : none.asArray()->items) EXPECT_TRUE(v.isNil());
}

TEST(FinMoneyVatText, EveryRateIsReadBackBeyondTen) {
  VatBreakdown b;
  b.total = 0;
  for (int i = 0; i < 12; ++i) {
    b.codes.push_back(rt::padl(std::to_string(i + 1), 2));
    b.net.push_back(100.0 * (i + 1) + 0.01);
    b.vat.push_back(i + 0.5);
    b.total += b.net.back() + b.vat.back();
  }
  const VatBreakdown back = AFAUNPACK(AFAPACK(b));
  ASSERT_EQ(back.codes.size(), 12u);
  EXPECT_EQ(back.codes, b.codes);
  for (size_t i = 0; i < 12; ++i) {
    EXPECT_EQ(rt::fixedText(back.net[i], 2), rt::fixedText(b.net[i], 2)) << i;
    EXPECT_EQ(rt::fixedText(back.vat[i], 2), rt::fixedText(b.vat[i], 2)) << i;
  }
  EXPECT_EQ(rt::fixedText(back.total, 2), rt::fixedText(b.total, 2));
}

TEST(FinMoneyVatText, LinesSortByTheirMiddleColumnsThenTheirStart) {
  const auto line = [](const char* start, const char* middle) { return rt::padr(start, 25) + middle + "\r\n"; };
  const std::string text = line("Beta", "0000002") + line("Alfa", "0000002") + line("Gamma", "0000001");
  EXPECT_EQ(finance::TEXTSORT(text), line("Gamma", "0000001") + line("Alfa", "0000002") + line("Beta", "0000002"));
  EXPECT_EQ(rt::macroEval("TEXTSORT('b' + Chr(13) + Chr(10) + 'a' + Chr(13) + Chr(10))").stringOr(""), "a\r\nb\r\n");
  // Many lines, and a last line without its line end, all come back.
  std::string many;
  for (int i = 200; i > 0; --i) many += line("x", rt::padl(std::to_string(i), 7, "0").c_str());
  many += rt::padr("utolsó", 25) + "0000000";
  const std::string sorted = finance::TEXTSORT(many);
  const std::string last = rt::padr("utolsó", 25) + "0000000\r\n";
  EXPECT_EQ(sorted.substr(0, last.size()), last);
  size_t lines = 0;
  for (size_t p = 0; (p = sorted.find("\r\n", p)) != std::string::npos; p += 2) ++lines;
  EXPECT_EQ(lines, 201u);
  EXPECT_EQ(finance::TEXTSORT(""), "");
}

class FinMoneyAfasetTest : public FinMoneyTest {};

TEST_F(FinMoneyAfasetTest, TheFixedVatCodeOfTheInstallation) {
  finance::AFASET(nullptr, true);
  Value code("27");
  EXPECT_FALSE(finance::AFASET(&code).logicalOr(true));
  EXPECT_EQ(code.stringOr(""), "27");
  marker("AFASET.TXT", "AM\r\n");
  EXPECT_FALSE(finance::AFASET(&code).logicalOr(true));  // read once until a reset
  EXPECT_TRUE(finance::AFASET(&code, true).isNil());
  EXPECT_EQ(code.stringOr(""), "27");
  EXPECT_TRUE(finance::AFASET(&code).logicalOr(false));
  EXPECT_EQ(code.stringOr(""), "AM");
  marker("AFASET.TXT", "K");
  finance::AFASET(nullptr, true);
  rt::publics::set("cAfa", Value("27"));
  EXPECT_TRUE(rt::macroEval("AFASET(@cAfa)").logicalOr(false));
  EXPECT_EQ(rt::publics::get("cAfa").stringOr(""), "K ");
}

}  // namespace
}  // namespace vab::testing
