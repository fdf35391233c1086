// The fixed-width fields of the ledger hand-over files.
#include <gtest/gtest.h>

#include "exchange/ledger/handover_fields.h"

namespace vab::testing {

using rt::Date;

TEST(LedgerFields, RunCodeAndVatCodesFollowTheRunDate) {
  EXPECT_EQ(ledger::runCode(Date::fromYmd(2026, 3, 5)), "260305");
  EXPECT_EQ(ledger::runCode(Date::fromYmd(2009, 12, 31)), "091231");
  const auto before = ledger::vatCodes(Date::fromYmd(2011, 12, 31));
  const auto after = ledger::vatCodes(Date::fromYmd(2012, 1, 1));
  EXPECT_EQ(before[1], "25");
  EXPECT_EQ(after[1], "27");
  for (const auto& codes : {before, after}) {
    EXPECT_EQ(codes[0], "18");
    EXPECT_EQ(codes[2], " 0");
    EXPECT_EQ(codes[3], "  ");
  }
}

TEST(LedgerFields, NumbersAreRightAlignedAndNeverCut) {
  struct Case {
    double value;
    int width, decimals;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {1234.5, 15, 2, "        1234.50"},
      {-80.004, 10, 2, "    -80.00"},
      {-0.001, 6, 2, "  0.00"},
      {385.12345, 9, 5, "385.12345"},
      {1000.0, 9, 5, std::nullopt},   // a rate of 1000 does not fit nine characters
      {123456789012.0, 12, 2, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ledger::rightNumber(c.value, c.width, c.decimals), c.want) << c.value;
}

TEST(LedgerFields, CodesAreZeroFilledAndTextsPadded) {
  EXPECT_EQ(ledger::zeroFilled(0, 5), "00000");
  EXPECT_EQ(ledger::zeroFilled(1, 5), "00001");
  EXPECT_EQ(ledger::zeroFilled(99999, 5), "99999");
  EXPECT_EQ(ledger::zeroFilled(100000, 5), std::nullopt);
  EXPECT_EQ(ledger::zeroFilled(-3, 5), std::nullopt);
  EXPECT_EQ(ledger::zeroFilled(2.5, 5), std::nullopt);
  EXPECT_EQ(ledger::padded("921", 8), "921     ");
  EXPECT_EQ(ledger::padded("Kovács és Társa", 6), "Kovács");
  EXPECT_EQ(ledger::padded("Győr", 6), "Győr  ");
  EXPECT_EQ(ledger::padded("", 3), "   ");
}

}  // namespace vab::testing
