// The bank switches and small helpers, and the checks and currency helpers of the bank form, on
// a data directory with the bank tables and a few own accounts.
#include "finance/bank_posting/bank_switches.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "finance/bank_posting/bank_checks.h"
#include "finance/bank_posting/bank_tables.h"
#include "btab_stand_in.h"
#include "finance/tables/form_detail.h"
#include "finance/tables/money.h"
#include "master/master_fixture.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"

namespace vab::testing {
namespace {

using rt::Value;
namespace bank = finance::bank;
namespace pub = rt::publics;
using BtabRow = std::vector<std::pair<const char*, Value>>;

class BtabSwitchesTest : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("btabsw");
    rt::setTaskDataDir(data_.string());
    rt::setDefaultDataDir(data_.string());
    pub::create("DEVIZAS", Value(true));
    ASSERT_TRUE(bank::createBankTables());
    openDataDir();
    pub::set("DEVIZAS", Value(true));
    forget();
    rt::clock::setFixedLocal(2024, 6, 12, 10);  // a Wednesday
    box_.emplace("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      return Value(answer);
    });
    account("11700000-11111111", "   ", 0, 0);
    account("11700000-22222222", "EUR", 2, 400);
    account("11700000-33333333", "HUF", 0, 950);
    account("11700000-44444444", "USD", 3, 900);
    table::workAreas().closeAll();
  }
  void TearDown() override {
    box_.reset();
    forget();
    rt::clock::setFixed(std::nullopt);
    closeDataDir();
  }
  static void forget() {
    bank::resetBankSwitches();
    finance::money_detail::forgetCaches();
    finance::detail::resetPrintHelpers();
  }
  void account(const char* number, const char* currency, int decimals, double rate, bool deleted = false) {
    appendRecord("sbank",
                 BtabRow{{"SCSEKK", Value(number)}, {"SDEV", Value(currency)}, {"SDKEREKIT", Value(decimals)},
                         {"SDSZORZO", Value::number(rate, 5)}},
                 deleted);
  }
  void statement(int serial, const char* account) {
    appendRecord("kivonat", BtabRow{{"KSORSZAM", Value(serial)}, {"KCSEKK", Value(account)}});
  }
  void marker(const char* name, bool present) {
    if (present) std::ofstream(data_ / name) << "";
    else std::filesystem::remove(data_ / name);
  }
  std::vector<std::string> boxes;
  std::string answer = "I";
  std::optional<BtabStandIn> box_;
};

TEST_F(BtabSwitchesTest, AccountDecimalsAndRateMarkers) {
  const struct {
    const char* account;
    int decimals;
    std::optional<double> rate;
  } cases[] = {
      {"", 2, std::nullopt},                   // blank: the default
      {"11700000-99999999", 2, std::nullopt},  // not an own account
      {"11700000-11111111", 0, 0},
      {"11700000-22222222", 2, 400},
      {"11700000-44444444   ", 3, 900},        // as the document's field holds it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.account);
    EXPECT_EQ(bank::DKEREK(c.account), c.decimals);
    EXPECT_EQ(rt::callFunction("DKEREK", {Value(c.account)}).numberOr(-1), c.decimals);
    EXPECT_EQ(bank::SDSZORZO(c.account), c.rate);
  }
  // The default follows the decimals marker.
  std::ofstream(data_ / "DEVKEREK.TXT") << "3\r\n";
  forget();
  EXPECT_EQ(bank::DKEREK(""), 3);
  EXPECT_EQ(bank::DKEREK("11700000-11111111"), 0);
  // The three bounds, each as its users name it.
  const struct {
    std::optional<double> rate;
    bool from900, above900, above990;
  } bounds[] = {{std::nullopt, false, false, false}, {899.99999, false, false, false}, {900, true, false, false},
                {900.00001, true, true, false},      {990, true, true, false},           {990.00001, true, true, true}};
  for (const auto& b : bounds) {
    SCOPED_TRACE(b.rate.value_or(-1));
    EXPECT_EQ(bank::rateMarkerFrom900(b.rate), b.from900);
    EXPECT_EQ(bank::rateMarkerAbove900(b.rate), b.above900);
    EXPECT_EQ(bank::rateMarkerAbove990(b.rate), b.above990);
  }
}

TEST_F(BtabSwitchesTest, StatementOfAMarkerAccountKeepsNoAverage) {
  statement(1, "11700000-33333333");  // 950
  statement(2, "11700000-44444444");  // 900 exactly
  statement(3, "11700000-22222222");
  table::workAreas().closeAll();
  EXPECT_TRUE(bank::KESZETNEM(Value(1)));
  EXPECT_FALSE(bank::KESZETNEM(Value(2)));
  EXPECT_FALSE(bank::KESZETNEM(Value(3)));
  EXPECT_FALSE(bank::KESZETNEM(Value(9)));  // no such statement
  marker("NEMATLAR.TXT", true);
  forget();
  EXPECT_FALSE(bank::KESZETNEM(Value(1)));
}

TEST_F(BtabSwitchesTest, SwitchesAreKeptForTheRun) {
  EXPECT_FALSE(bank::BBELLENORZ());
  EXPECT_TRUE(bank::DEVVALKELL());
  marker("BBELLENO.TXT", true);
  marker("BDEVNEMV.TXT", true);
  EXPECT_FALSE(bank::BBELLENORZ());
  EXPECT_TRUE(bank::DEVVALKELL());
  forget();  // as a new start
  EXPECT_TRUE(bank::BBELLENORZ());
  EXPECT_FALSE(bank::DEVVALKELL());
  marker("BBELLENO.TXT", false);
  marker("BDEVNEMV.TXT", false);
  pub::set("FelhNev", Value("Qox Kereskedelmi Kft."));
  pub::set("DEVIZAS", Value(false));
  forget();
  EXPECT_TRUE(bank::BBELLENORZ());
  EXPECT_FALSE(bank::DEVVALKELL());
  pub::set("FelhNev", Value("Demo QOX Kft."));
  forget();
  EXPECT_FALSE(bank::BBELLENORZ());
}

TEST_F(BtabSwitchesTest, DayColourOfTheDueDate) {
  const struct {
    rt::Date date;
    int colour;
  } cases[] = {{rt::Date(), 1},
               {rt::Date::fromYmd(2024, 6, 12), 1},   // Wednesday
               {rt::Date::fromYmd(2024, 6, 15), 12},  // Saturday
               {rt::Date::fromYmd(2024, 6, 16), 11},  // Sunday
               {rt::Date::fromYmd(2024, 3, 15), 11}}; // a public holiday on a Friday
  for (const auto& c : cases) EXPECT_EQ(bank::dayColour(Value(c.date)), c.colour) << c.date.julian();
  // No form, or no field 16: nothing to colour, and the check passes.
  EXPECT_TRUE(bank::SETNAPSZIN(Value(rt::Date::fromYmd(2024, 6, 15))));
  EXPECT_TRUE(rt::callFunction("SETNAPSZIN", {Value(rt::Date())}).logicalOr(false));
}

TEST_F(BtabSwitchesTest, DateCheckAsksOutsideSixtyDaysBackAndThirtyAhead) {
  const rt::Date today = rt::clock::today();
  const struct {
    int offset;
    bool asks;
  } cases[] = {{-60, false}, {-61, true}, {0, false}, {30, false}, {31, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    for (const char* a : {"I", "N"}) {
      answer = a;
      boxes.clear();
      const bool passed = bank::BBDATELL(Value(today + c.offset));
      EXPECT_EQ(boxes.size(), c.asks ? 1u : 0u);
      EXPECT_EQ(passed, !c.asks || std::string(a) == "I");
    }
  }
  boxes.clear();
  EXPECT_TRUE(bank::BBDATELL(Value(rt::Date())));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(BtabSwitchesTest, PartnerAccountNumberCheck) {
  const struct {
    const char* account;
    bool changed;
    const char* reply;
    bool passes, asks;
  } cases[] = {
      {"", true, "I", false, false},
      {"                          ", true, "I", false, false},
      {"1170000011111111", true, "I", true, true},     // 16 characters just typed: asked
      {"1170000011111111", true, "N", false, true},
      {"1170000011111111", true, "J", true, true},      // yes in German
      {"1170000011111111", true, "Y", true, true},      // and in English
      {"  1170000011111111        ", false, "N", true, false},  // left as it was
      {"11700000111111112", true, "N", true, false},    // 17 characters
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.account) + "/" + c.reply);
    answer = c.reply;
    boxes.clear();
    EXPECT_EQ(bank::BBCSEKKELL(Value(c.account), c.changed), c.passes);
    EXPECT_EQ(boxes.size(), c.asks ? 1u : 0u);
    if (c.asks) {
      EXPECT_EQ(boxes.at(0), "A pénzforgalmi jelzőszám valószínűleg hibás !|Jóváhagyja ?");
    }
  }
  // With no entry field active nothing is asked.
  boxes.clear();
  EXPECT_TRUE(bank::BBCSEKKELL(Value("1170000011111111")));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(BtabSwitchesTest, AmountChecks) {
  const std::string abk = "A bevételhez kapcsolódó bankköltséget|mínusz (-) előjellel kell rögzíteni !";
  const struct {
    const char* kind;
    double amount;
    bool forint, currency, message;
  } cases[] = {
      {"+ABK", 0, false, false, true},     {"+ABK", 5, false, false, true},  {"+ABK", -0.5, true, true, false},
      {"-AT ", -2.5, true, false, false},  {"-AT ", -3, false, false, false}, {"-AT ", 0, false, false, false},
      {"-AT ", 2.99, true, true, false},   {"+AT ", 100, true, true, false},  {"-AT ", 0.001, true, true, false},
      {"-AT ", -0.001, false, false, false}, {"-ABK", -1, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.amount));
    boxes.clear();
    EXPECT_EQ(bank::BBOSSZELL(c.kind, Value::number(c.amount, 2)), c.forint);
    EXPECT_EQ(bank::BBDEVOSSZELL(c.kind, Value::number(c.amount, 2)), c.currency);
    EXPECT_EQ(boxes, c.message ? std::vector<std::string>(2, abk) : std::vector<std::string>{});
  }
  // As the form calls them, on its field array.
  rt::PrivateScope scope;
  Value& aGet = scope.declare("aGet", Value::array(std::vector<Value>(31)));
  aGet.asArray()->at(3) = Value("-AT ");
  aGet.asArray()->at(15) = Value::number(-2.5, 2);
  aGet.asArray()->at(24) = Value::number(-2.5, 2);
  aGet.asArray()->at(28) = Value::number(10, 2);
  EXPECT_TRUE(rt::callFunction("BBOSSZELL").logicalOr(false));
  EXPECT_FALSE(rt::callFunction("BBDEVOSSZELL", {Value(24)}).logicalOr(true));
  EXPECT_TRUE(rt::callFunction("BBDEVOSSZELL", {Value(28)}).logicalOr(false));
}

TEST_F(BtabSwitchesTest, CurrencyHelpers) {
  const struct {
    Value code, expected;
  } codes[] = {{Value("HUF"), Value("   ")}, {Value("EUR"), Value("EUR")}, {Value("   "), Value("   ")},
               {Value(""), Value("")},       {Value(), Value()},            {Value("HU"), Value("HU")}};
  for (const auto& c : codes) {
    const Value got = bank::DEVNEMELL(c.code);
    EXPECT_EQ(got.isNil(), c.expected.isNil()) << c.code.stringOr("NIL");
    EXPECT_EQ(got.stringOr("NIL"), c.expected.stringOr("NIL")) << c.code.stringOr("NIL");
  }
  const struct {
    const char* account;
    const char* currency;
  } accounts[] = {{"11700000-11111111", "   "}, {"11700000-33333333", "   "}, {"11700000-22222222", "EUR"},
                  {"11700000-99999999", "   "}};
  for (const auto& a : accounts) {
    EXPECT_EQ(bank::BANKDEVNEM(a.account), a.currency) << a.account;
    EXPECT_EQ(rt::callFunction("BANKDEVNEM", {Value(a.account)}).stringOr(""), a.currency) << a.account;
  }
  EXPECT_EQ(bank::SZLASZOV("K", false), " KS telj.");
  EXPECT_EQ(bank::SZLASZOV("B", true), " BJ telj.");
  // The supplier invoice's currency, through the settlement part's look-up.
  const bool standIn = !rt::functionExists("KODKIFBS");
  if (standIn)
    rt::registerFunction("KODKIFBS", [](rt::Args a) { return Value(a[1].stringOr("") == "B-1" ? "HUF" : "EUR"); }, 0, 2);
  const Value one = Value::array({Value(), Value(), Value(), Value(), Value::array({Value("B-1")})});
  const Value two = Value::array({Value(), Value(), Value(), Value(), Value::array({Value("B-2"), Value("B-1")})});
  if (standIn) {
    EXPECT_EQ(bank::BSZLADEV(one), "   ");
    EXPECT_EQ(bank::BSZLADEV(two), "EUR");
    rt::unregisterFunction("KODKIFBS");
  }
  EXPECT_EQ(bank::BSZLADEV(Value::array({Value(), Value()})), "   ");
  EXPECT_EQ(bank::KSZLADEV(Value::array({Value(), Value(), Value(), Value(), Value::array()})).stringOr(""), "   ");
}

TEST_F(BtabSwitchesTest, ForeignAccountSearch) {
  int pos = -1, count = -1;
  EXPECT_TRUE(bank::VANDEVBANK(pos, count));
  EXPECT_EQ(pos, 5);
  EXPECT_EQ(count, 4);
  // Forint and HUF accounts only, a deleted euro account among them.
  table::workAreas().closeAll();
  table::createTable((data_ / "SBANK.DBF").string(), {{"SCSEKK", 'C', 26, 0}, {"SBANKNEV", 'C', 30, 0}, {"SFOKSZAM", 'C', 9, 0},
                                                     {"SDKEREKIT", 'N', 1, 0}, {"SDEV", 'C', 3, 0}});
  EXPECT_FALSE(bank::VANDEVBANK(pos, count));
  EXPECT_EQ(count, 0);
  appendRecord("sbank", BtabRow{{"SCSEKK", Value("1")}, {"SDEV", Value("HUF")}});
  appendRecord("sbank", BtabRow{{"SCSEKK", Value("2")}, {"SDEV", Value("   ")}});
  appendRecord("sbank", BtabRow{{"SCSEKK", Value("3")}, {"SDEV", Value("EUR")}}, true);
  table::workAreas().select(1);
  const int here = table::workAreas().current();
  Value byRefPos(0), byRefCount(0);
  std::vector<Value> args{byRefPos, byRefCount};
  const Value found = rt::callFunction("VANDEVBANK", rt::Args(std::span<Value>(args)));
  EXPECT_FALSE(found.logicalOr(true));
  EXPECT_EQ(args[0].numberOr(0), 5);
  EXPECT_EQ(args[1].numberOr(0), 2);
  EXPECT_EQ(table::workAreas().current(), here);
  // Without the currency field every account is a forint one.
  table::workAreas().closeAll();
  table::createTable((data_ / "SBANK.DBF").string(), {{"SCSEKK", 'C', 26, 0}, {"SBANKNEV", 'C', 30, 0}});
  appendRecord("sbank", BtabRow{{"SCSEKK", Value("1")}});
  EXPECT_FALSE(bank::VANDEVBANK(pos, count));
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(bank::BANKDEVNEM("1"), "   ");
}

}  // namespace
}  // namespace vab::testing
