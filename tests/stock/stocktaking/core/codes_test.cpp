// Count codes from dates and times, the names of a count's files, and the count's warehouse as
// its warehouse file or its branch name gives it.
#include <gtest/gtest.h>

#include "stock/stocktaking/codes.h"
#include "stock/stocktaking/core/count_fixture.h"

namespace vab::testing {
namespace {

using namespace stock::count;

TEST(CountCodes, MinuteOfTheDayInHexAndBack) {
  const struct {
    const char* time;
    const char* hex;
  } cases[] = {{"00:00:00", "000"}, {"23:59:59", "59F"}, {"12:00:00", "2D0"}, {"10:30:45", "276"}, {"103045", "276"}};
  for (const auto& c : cases) EXPECT_EQ(TIMETOHEX(Value(c.time)), c.hex) << c.time;
  const struct {
    const char* hex;
    const char* time;
  } back[] = {{"59F", "2359"}, {"276", "1030"}, {"000", "0000"}, {"2D0", "1200"},
              // a character outside the alphabet counts as -1, a lower-case digit too
              {"01G", "0015"}, {"1G0", "0400"}, {"1a0", "0400"}};
  for (const auto& c : back) EXPECT_EQ(HEXTOTIME(Value(c.hex)), c.time) << c.hex;
}

TEST(CountCodes, CodesFromDatesAndTimes) {
  const auto d = [](int y, int m, int day) { return rt::Date::fromYmd(y, m, day); };
  EXPECT_EQ(plainCode(d(2024, 3, 15)), "40315");
  EXPECT_EQ(plainCode(d(2019, 1, 1)), "90101");
  EXPECT_EQ(plainCode(d(2014, 3, 15)), plainCode(d(2024, 3, 15))) << "ten years apart, one code";
  EXPECT_EQ(headerCode(d(2024, 3, 15), Value("10:30:45")), "075276");
  EXPECT_EQ(headerCode(d(2024, 12, 31), Value("23:59:00")), "36659F");
  EXPECT_EQ(headerCode(d(2019, 1, 1), Value("00:00:00")), "001000");
  EXPECT_EQ(DAYOFYEAR_(d(2023, 12, 31)), 365);
  EXPECT_EQ(DAYOFYEAR_(d(2024, 3, 1)), 61);
  EXPECT_EQ(DAYOFYEAR_(rt::Date()), 0);
}

TEST(CountCodes, FileNamesOfEachScheme) {
  const CountNames plain = countNames("40315", true);
  EXPECT_EQ(plain.lines, "LEL40315");
  EXPECT_EQ(plain.linesIndexes, (std::array<std::string, 3>{"LL140315", "LL240315", "LL340315"}));
  EXPECT_EQ(plain.stock, "RAK40315");
  EXPECT_EQ(plain.stockIndexes, (std::array<std::string, 3>{"RK140315", "RK240315", "RK340315"}));
  EXPECT_EQ(plain.warehouseFile, "LRK40315.TXT");
  EXPECT_EQ(plain.marker, "LEL40315.TXT");
  const CountNames header = countNames("075276", false);
  EXPECT_EQ(header.lines, "LE075276");
  EXPECT_EQ(header.linesIndexes, (std::array<std::string, 3>{"L1075276", "L2075276", "L3075276"}));
  EXPECT_EQ(header.stock, "RA075276");
  EXPECT_EQ(header.stockIndexes, (std::array<std::string, 3>{"R1075276", "R2075276", "R3075276"}));
  EXPECT_EQ(header.warehouseFile, "");
  EXPECT_EQ(countNames("340315", false).stockIndexes[2], "R3340315");
  // The warehouse file always drops the first three characters.
  EXPECT_EQ(LELRAKFILE("LEL40315"), "LRK40315.TXT");
  EXPECT_EQ(LELRAKFILE("LELTAR"), "LRKTAR.TXT");
  EXPECT_EQ(LELRAKFILE("LE075276"), "LRK75276.TXT");
}

class CountWarehouse : public CountTest {};

TEST_F(CountWarehouse, ReadFromTheWarehouseFileOrTheBranchName) {
  plant("LRK40315.TXT", 2024, 3, 15, "3");
  plant("LRK40316.TXT", 2024, 3, 16, "abc");
  const struct {
    const char* name;
    Value branch;
    int warehouse;
  } cases[] = {{"LEL40315", Value(), 3},       {"LEL40316", Value(), 0} /* not a number */,
               {"LEL40317", Value(), 1} /* no file */, {"LE340315", Value(true), 3},
               {"LE*40315", Value(true), 0} /* a site above 9 */};
  for (const auto& c : cases) EXPECT_EQ(LELTRAKGET(Value(c.name), c.branch), c.warehouse) << c.name;
}

TEST_F(CountWarehouse, AskedOnlyWithSeveralSitesAndWrittenAsDigits) {
  // The new data directory has one site: no question, no file.
  EXPECT_TRUE(LELTRAKSET(Value(true)).isNil());
  EXPECT_TRUE(pickers.empty());
  seedTable("tphely", std::vector<std::vector<std::pair<const char*, Value>>>{{{"TPSZAM", Value(2)}, {"TPNEV", Value("Bolt")}},
                                                                             {{"TPSZAM", Value(12)}, {"TPNEV", Value("Raktár")}}});
  stock::count::selectCount("40315", true);
  pick = [] { return Value::array({Value(12), Value("Raktár")}); };
  EXPECT_EQ(LELTRAKSET(Value(true)).numberOr(0), 12);
  EXPECT_EQ(read("LRK40315.TXT"), "12");
  EXPECT_EQ(LELTRAKGET(Value("LEL40315")), 12);
  // Left without a choice: nothing written, the earlier file stays.
  pick = [] { return Value(); };
  EXPECT_TRUE(LELTRAKSET(Value(true)).isNil());
  EXPECT_EQ(read("LRK40315.TXT"), "12");
  EXPECT_EQ(pickers, (std::vector<std::string>{"TPHELY", "TPHELY"}));
}

}  // namespace
}  // namespace vab::testing
