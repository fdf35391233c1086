// The closing date of the transfers to the head office and the year-month helpers.
#include "sales/helpers/transfer_dates.h"

#include <gtest/gtest.h>

#include "helpers_fixture.h"
#include "platform/rt/registry.h"

namespace vab::sales::transfer_dates_test {

using rt::Value;

class TransferDates : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    transfer_dates_detail::reset();
  }
};

TEST_F(TransferDates, ClosingDateOfTheLastTransfer) {
  struct Case {
    bool table;
    Value lastInvoice;
    bool femir;
    rt::Date want;
  } cases[] = {{false, Value(), false, rt::Date::fromYmd(1998, 12, 31)},
               {false, Value(), true, rt::Date::fromYmd(1999, 1, 1)},
               {true, Value(""), false, rt::Date::fromYmd(2024, 3, 9)},
               {true, Value(""), true, rt::Date::fromYmd(2024, 3, 10)},
               {true, Value("S2"), false, rt::Date::fromYmd(2024, 3, 11)},
               {true, Value("S1"), false, rt::Date::fromYmd(2024, 3, 9)}};
  for (const auto& c : cases) {
    transfer_dates_detail::reset();
    table::workAreas().closeAll();
    for (const char* f : {"MUSZAK.DBF", "MUSZAK1.NTX", "SZLAFEJ.DBF", "SZLAFEJ1.NTX"}) std::filesystem::remove(root_ + "/" + f);
    rt::publics::set("lFemir", Value(c.femir));
    makeTable("SZLAFEJ", "szlafej", {{"SZSZAM", 'C', 8, 0}, {"SZTELJ", 'D', 8, 0}}, {"SZSZAM"},
              {{Value("S1"), date(2024, 3, 1)}, {Value("S2"), date(2024, 3, 12)}});
    if (c.table)
      makeTable("MUSZAK", "muszak", {{"MSORSZ", 'N', 5, 0}, {"MDATUM", 'D', 8, 0}, {"MSZLAIG", 'C', 8, 0}}, {"MSORSZ"},
                {{Value(1), date(2024, 2, 1), Value("")}, {Value(2), date(2024, 3, 10), c.lastInvoice}});
    EXPECT_EQ(UTBIZDAT(), c.want) << c.table << c.femir;
    EXPECT_EQ(table::workAreas().areaOf("MUSZAK"), 0);
  }
  transfer_dates_detail::reset();
  EXPECT_EQ(rt::callFunction("UTBIZDAT").asDate(), rt::Date::fromYmd(2024, 3, 9));
  makeTable("MUSZAK", "muszak", {{"MSORSZ", 'N', 5, 0}, {"MDATUM", 'D', 8, 0}, {"MSZLAIG", 'C', 8, 0}}, {"MSORSZ"},
            {{Value(3), date(2024, 5, 2), Value("")}});
  EXPECT_EQ(UTBIZDAT(), rt::Date::fromYmd(2024, 3, 9));  // kept for the run
}

TEST_F(TransferDates, YearMonth) {
  EXPECT_EQ(TELJEVHO(date(2024, 3, 10)), "2024.03");
  EXPECT_EQ(rt::callFunction("TELJEVHOP").stringOr(""), "9999.99");
}

}  // namespace vab::sales::transfer_dates_test
