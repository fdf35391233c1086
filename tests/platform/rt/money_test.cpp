// Money told on its decimals: sums, differences, comparisons, rounding losses and percentages of
// amounts whose doubles carry binary noise, the expectations worked out by hand on the decimals.
#include "platform/rt/money.h"
#include "platform/rt/money_quotient.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/rt/numbers.h"

using namespace vab::rt;

TEST(Money, WhatRoundingTakesAwayIsTheSameForTheSameDecimals) {
  // As doubles 100.3 - 100 is 0.29999999999999716 and 5.3 - 5 is 0.29999999999999982.
  ASSERT_NE(100.3 - 100, 5.3 - 5);
  struct Case {
    double a, b;
    int decimals;
  } ties[] = {{100.3, 5.3, 0}, {1000000.3, 0.3, 0}, {4500000.45, 0.45, 1}, {-100.3, 5.3, 0}, {123456789.67, 0.67, 0}};
  for (const auto& c : ties) {
    EXPECT_EQ(money::roundingLoss(c.a, c.decimals), money::roundingLoss(c.b, c.decimals)) << c.a << " " << c.b;
    EXPECT_TRUE(money::same(money::roundingLoss(c.a, c.decimals), money::roundingLoss(c.b, c.decimals)));
  }
  EXPECT_EQ(money::roundingLoss(100.3, 0), 0.3);
  EXPECT_EQ(money::roundingLoss(100.7, 0), 0.3);  // 100.7 rounds to 101
  EXPECT_EQ(money::roundingLoss(100.5, 0), 0.5);
  EXPECT_EQ(money::roundingLoss(100, 0), 0);
  EXPECT_GT(money::compare(money::roundingLoss(100.31, 0), money::roundingLoss(5.3, 0)), 0);
}

TEST(Money, SumsAndDifferencesAreTheDecimalOnes) {
  const std::vector<double> tenths(10, 0.1);
  EXPECT_EQ(money::sum(tenths), 1.0);  // as doubles 0.9999999999999999
  EXPECT_EQ(money::add(0.1, 0.2), 0.3);
  EXPECT_EQ(money::sub(100.3, 100), 0.3);
  EXPECT_EQ(money::sub(5.3, 5), 0.3);
  // Millions: the noise of the doubles there is above 10^-9.
  const std::vector<double> parts{4500000.1, 0.2, 1234567.35, 0.05};
  EXPECT_EQ(money::sum(parts), 5734567.7);
  EXPECT_TRUE(money::same(money::sum(parts), 5734567.7));
  EXPECT_TRUE(money::same(4500000.1 + 0.2, 4500000.3));
  EXPECT_EQ(money::compare(4500000.3, 4500000.31), -1);
  EXPECT_EQ(money::compare(-0.01, 0), -1);
  // Totals up to the eleven digits of a header's total field.
  EXPECT_EQ(money::add(99999999999.98, 0.01), 99999999999.99);
  EXPECT_EQ(money::sum(std::vector<double>{282673293.9, 0.1, 1000000000}), 1282673294.0);
}

TEST(Money, PercentagesOfAmountsOnTheirDecimals) {
  struct Case {
    double x, percent, of, off;
  } cases[] = {
      {100.3, 27, 27.081, 73.219}, {1000, 10, 100, 900}, {1234.57, 6.5, 80.24705, 1154.32295},
      {105.6, 18, 19.008, 86.592}, {-200.5, 5, -10.025, -190.475}, {1000, -5, -50, 1050},
      {999999999.99, 27, 269999999.9973, 729999999.9927},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(money::percentOf(c.x, c.percent), c.of) << c.x << " " << c.percent;
    EXPECT_EQ(money::percentOff(c.x, c.percent), c.off) << c.x << " " << c.percent;
  }
  // A quantity times a price: 1.5 * 33.3 is 49.949999999999996 as doubles, 49.95 on the decimals.
  EXPECT_EQ(money::times(1.5, 33.3), 49.95);
  EXPECT_EQ(roundHalfAway(money::times(1.5, 33.3), 1), 50.0);
  EXPECT_EQ(money::times(49.95, 1.25), 62.4375);
  EXPECT_EQ(money::times(-3, 111.11), -333.33);
  // Rounded afterwards, halves go away from zero on the decimal: 10.5 * 27 % is 2.835.
  EXPECT_EQ(roundHalfAway(money::percentOf(10.5, 27), 2), 2.84);
  EXPECT_EQ(roundHalfAway(money::percentOf(-10.5, 27), 2), -2.84);
}

TEST(Money, UnitsOfTheDecimalValue) {
  EXPECT_EQ(money::units(2.675, 2), 268);
  EXPECT_EQ(money::units(-1.005, 2), -101);
  EXPECT_EQ(money::units(100.3, 6), 100300000);
  EXPECT_EQ(money::units(0.0000004, 6), 0);
  EXPECT_EQ(money::units(0.0000005, 6), 1);
  EXPECT_EQ(money::value(100300000, 6), 100.3);
  EXPECT_EQ(money::placesFor(999999999.99), 6);
  EXPECT_EQ(money::placesFor(1e9), 5);
  EXPECT_EQ(money::placesFor(99999999999.99), 4);
  EXPECT_EQ(money::placesFor(1e12), 2);
}

TEST(Money, QuotientsRoundOnTheDecimalsOfTheirTerms) {
  struct Case {
    double a, b;
    int places;
    double want;
  } cases[] = {
      // 1.005 / 1 is 1.00499999999999989 as a double, 1.005 on its decimals.
      {1.005, 1, 2, 1.01},
      {-1.005, 1, 2, -1.01},
      {1.005, -1, 2, -1.01},
      // 116.745 forints at a rate of 1: the half fillér up; 0.35 / 0.7 is exactly 0.5.
      {116.745, 1, 2, 116.75},
      {0.35, 0.7, 0, 1},
      {-0.35, 0.7, 0, -1},
      // A rate from two amounts at five decimals: 1000 / 3 and 2 / 3.
      {1000, 3, 5, 333.33333},
      {2, 3, 5, 0.66667},
      // Thousands of forints: 1500 / 1000 is a tie, 1499.99 is not.
      {1500, 1000, 0, 2},
      {1499.99, 1000, 0, 1},
      // A price of a stock: 4.35 over 3 pieces at two decimals.
      {4.35, 3, 2, 1.45},
      {1e15, 0.001, 0, 1e18},  // beyond 18 digits of units: the quotient of the doubles
  };
  for (const auto& c : cases) EXPECT_EQ(money::quotient(c.a, c.b, c.places), c.want) << c.a << " / " << c.b;
  EXPECT_EQ(money::quotient(5, 0, 2), 0);
  EXPECT_EQ(money::quotient(0, 5, 2), 0);
}
