// The decimal settings from the marker files of a data directory: which line of which file sets
// which setting, what leaves a default, the choice by kind and currency, and the decimals of
// totals that are read once.
#include "master/prices/decimals.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"

namespace vab::testing {

using rt::Value;

class PriceDecimals : public ::testing::Test {
 protected:
  void SetUp() override {
    access_detail::resetForTests();
    dir_ = std::filesystem::temp_directory_path() /
           ("vab-decimals-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    rt::setTaskDataDir(dir_.string());
    prices::detail::forgetTotalsDecimals();
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    prices::SETKEREKIT();  // back to the defaults
    prices::detail::forgetTotalsDecimals();
    for (const char* n : {"nSzeKerekBelf", "nSzeKerekDev", "nSztKerekBelf", "nSztKerekDev"}) rt::publics::release(n);
    rt::setTaskDataDir("");
    std::filesystem::remove_all(dir_);
    access_detail::resetForTests();
  }
  void write(const char* name, const std::string& text) { std::ofstream(dir_ / name, std::ios::binary) << text; }
  void remove(const char* name) { std::filesystem::remove(dir_ / name); }

  std::filesystem::path dir_;
};

TEST_F(PriceDecimals, MarkerFileLinesSetTheFourSettings) {
  struct Case {
    const char* sze;  // nullptr: no file
    const char* szt;
    int szeBelf, szeDev, sztBelf, sztDev;
  } cases[] = {
      {nullptr, nullptr, 1, 2, 1, 2},
      {"0", nullptr, 0, 2, 1, 2},
      {nullptr, " 0", 1, 2, 1, 2},
      {nullptr, "\n3", 1, 2, 1, 3},
      {"3\r\n4 tizedes\r\n", "0 forint\r\n5", 3, 4, 0, 5},
      {"-1\n+3", "x\n.5", 1, 2, 1, 2},
      {"", "", 1, 2, 1, 2},
      {"2.5", "99", 2, 2, 15, 2},
  };
  for (const Case& c : cases) {
    remove("SZEKEREK.TXT");
    remove("SZTKEREK.TXT");
    if (c.sze) write("SZEKEREK.TXT", c.sze);
    if (c.szt) write("SZTKEREK.TXT", c.szt);
    prices::SETKEREKIT();
    const prices::Decimals d = prices::decimals();
    const std::string what = std::string(c.sze ? c.sze : "-") + " / " + (c.szt ? c.szt : "-");
    EXPECT_EQ(d.szeBelf, c.szeBelf) << what;
    EXPECT_EQ(d.szeDev, c.szeDev) << what;
    EXPECT_EQ(d.sztBelf, c.sztBelf) << what;
    EXPECT_EQ(d.sztDev, c.sztDev) << what;
    EXPECT_EQ(rt::publics::get("nSztKerekDev").asNumber(), c.sztDev) << what;
  }
}

TEST_F(PriceDecimals, KindAndCurrencyChooseTheSetting) {
  write("SZEKEREK.TXT", "3\n4");
  write("SZTKEREK.TXT", "5\n6");
  rt::callFunction("SETKEREKIT");
  struct Case {
    Value kind, currency;
    int expected;
  } cases[] = {
      {Value(1), Value(0), 5},          {Value(1), Value(310.5, 1), 6}, {Value(0), Value("EUR"), 4},
      {Value(2), Value(""), 3},         {Value(1), Value("   "), 5},    {Value(1), Value(), 5},
      {Value(), Value("HUF"), 4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(rt::callFunction("SZLAKEREK", {c.kind, c.currency}).asNumber(), c.expected)
        << c.kind.numberOr(-1) << " " << c.currency.stringOr("");
}

TEST_F(PriceDecimals, TotalsDecimalsAreReadOnce) {
  struct Case {
    const char* text;  // nullptr: no file
    int expected;
  } cases[] = {{nullptr, 1}, {"0", 0}, {"", 0}, {"2\r\n", 2}, {"-1", -1}};
  for (const Case& c : cases) {
    remove("KEREKIT.TXT");
    if (c.text) write("KEREKIT.TXT", c.text);
    prices::detail::forgetTotalsDecimals();
    EXPECT_EQ(rt::callFunction("N_KEREK").asNumber(), c.expected) << (c.text ? c.text : "-");
  }
  // Changed after the first call: no effect until the next start.
  write("KEREKIT.TXT", "3");
  EXPECT_EQ(prices::N_KEREK(), -1);
  remove("KEREKIT.TXT");
  EXPECT_EQ(prices::N_KEREK(), -1);
}

TEST_F(PriceDecimals, DefaultCurrencyDecimalsComeFromTheFinanceTables) {
  EXPECT_EQ(prices::defaultCurrencyDecimals(), 2);
  rt::registerFunction("DEVKEREK", [](rt::Args a) { return a.count() == 0 ? Value(0) : Value(4); }, 0, 1);
  EXPECT_EQ(prices::defaultCurrencyDecimals(), 0);
}

}  // namespace vab::testing
