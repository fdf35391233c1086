// The letters' shared helpers against their byte-level and row-level cases: the attribute
// strings as the built-in character printer sends them, the closing text's three lines from two
// rows below the print row, and the empty operation by name.
#include <gtest/gtest.h>

#include <fstream>

#include "../lhead/lhead_fixture.h"
#include "sales/order_print/letter_helpers.h"

namespace vab::testing {
namespace {

namespace op = sales::order_print;

class StextLetterHelpers : public LetterPrintGridTest {};

TEST_F(StextLetterHelpers, AttributeBytesOfTheBuiltInPrinter) {
  rt::publics::set("SMGrafic", Value(false));
  set("lPrinter", Value(true));
  const std::string esc = "\x1b";
  const std::string want[] = {esc + "P", esc + "M", esc + "P" + esc + "\x0f", esc + "M" + esc + "\x0f",
                              esc + "E", esc + "F", esc + "-\x01", esc + "-" + std::string(1, '\0')};
  for (int code = 1; code <= 8; ++code) EXPECT_EQ(op::PR_VI(Value(code)), want[code - 1]) << code;
  for (const Value& other : {Value(0), Value(9), Value("3"), Value()}) EXPECT_EQ(op::PR_VI(other), "");
  set("lPrinter", Value(false));
  for (int code = 1; code <= 8; ++code) EXPECT_EQ(op::PR_VI(Value(code)), "") << code;
}

TEST_F(StextLetterHelpers, ClosingTextRowsFromTwoBelowThePrintRow) {
  std::ofstream(data_ / "RENDZAR.TXT", std::ios::binary) << "Első\r\nMásodik\r\nHarmadik\r\n";
  set("K_POS", Value(6));
  auto pdf = job();
  RPAGEINIT(Value(1));
  R_SAY(20, 0, Value("p"));
  EXPECT_EQ(op::RENDVEG(Value("x")), 3);
  EXPECT_EQ(pdf->texts.size(), 1u);
  EXPECT_EQ(op::RENDVEG(), 0);
  EXPECT_TRUE(pdf->has({22, 6, "Első", false}));
  EXPECT_TRUE(pdf->has({23, 6, "Második", false}));
  EXPECT_TRUE(pdf->has({24, 6, "Harmadik", false}));
  EXPECT_EQ(pdf->texts.size(), 4u);
  EXPECT_EQ(R_P_ROW().numberOr(0), 24);
}

TEST_F(StextLetterHelpers, EmptyOperationByName) {
  const rt::FunctionInfo* f = rt::findFunction("SETDBFEJTET");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(rt::callFunction("SETDBFEJTET").isNil());
}

}  // namespace
}  // namespace vab::testing
