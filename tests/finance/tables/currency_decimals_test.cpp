// The decimals of foreign amounts from their marker files and of own bank accounts, and the
// domestic-invoice tests.
#include <filesystem>

#include "finance/tables/finmoney_fixture.h"
#include "master/prices/decimals.h"
#include "platform/rt/files.h"
#include "platform/rt/macro.h"

namespace vab::testing {
namespace {

using finance::DEVFTKEREK;
using finance::DEVKEREK;

class FinMoneyDecimalsTest : public FinMoneyTest {
 protected:
  // Log files the helpers wrote to the work directory.
  static int logFiles() {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(rt::workDir()))
      if (e.path().filename().string().rfind("XF", 0) == 0) ++n;
    return n;
  }
};

TEST_F(FinMoneyDecimalsTest, TheMarkerFileGivesTheGeneralDecimalsOnceARun) {
  struct Case {
    const char* text;  // nullptr: no file
    int decimals;
    bool logged;
  } cases[] = {
      {nullptr, 2, false}, {"0", 0, false},    {"3\r\n", 3, false}, {"", 0, false},    {"  4 tizedes", 4, false},
      {"abc", 0, true},    {"\x01\x02", 0, true}, {"9999999999999999999999", 15, false},
  };
  for (const Case& c : cases) {
    marker("DEVKEREK.TXT", c.text);
    finance::money_detail::forgetCaches();
    const int before = logFiles();
    EXPECT_EQ(DEVKEREK(), c.decimals) << (c.text ? c.text : "no file");
    EXPECT_EQ(DEVKEREK(""), c.decimals);
    EXPECT_EQ(logFiles() > before, c.logged) << (c.text ? c.text : "no file");
  }
  // Changed while the program runs: the value of the first call stays, also for call texts.
  marker("DEVKEREK.TXT", "3");
  finance::money_detail::forgetCaches();
  EXPECT_EQ(DEVKEREK(), 3);
  marker("DEVKEREK.TXT", "1");
  EXPECT_EQ(DEVKEREK(), 3);
  EXPECT_EQ(rt::macroEval("DEVKEREK()").numberOr(-1), 3);
  marker("DEVKEREK.TXT", nullptr);
  EXPECT_EQ(DEVKEREK(), 3);
}

TEST_F(FinMoneyDecimalsTest, ThePriceModuleTakesTheGeneralDecimalsFromHere) {
  EXPECT_EQ(prices::defaultCurrencyDecimals(), 2);
  marker("DEVKEREK.TXT", "3\r\n");
  finance::money_detail::forgetCaches();
  EXPECT_EQ(prices::defaultCurrencyDecimals(), 3);
  marker("DEVKEREK.TXT", "0");
  finance::money_detail::forgetCaches();
  EXPECT_EQ(prices::defaultCurrencyDecimals(), 0);
}

TEST_F(FinMoneyDecimalsTest, ForintValuesFollowTheGeneralDecimalsUnlessTheirOwnFileSays) {
  marker("DEVKEREK.TXT", "3");
  EXPECT_EQ(DEVFTKEREK(), 3);
  finance::money_detail::forgetCaches();
  marker("DFTKEREK.TXT", "0");
  EXPECT_EQ(DEVFTKEREK(), 0);
  EXPECT_EQ(DEVKEREK(), 3);
  marker("DFTKEREK.TXT", "1");
  EXPECT_EQ(DEVFTKEREK(), 0);  // kept for the run
}

TEST_F(FinMoneyDecimalsTest, AnOwnAccountRoundsToItsOwnDecimalsAndAnUnknownOneToTheGeneral) {
  marker("DEVKEREK.TXT", "3");
  add("sbank", {{"SCSEKK", Value("11773016-11111111")}, {"SDKEREKIT", Value(2)}, {"SDEV", Value("EUR")}});
  add("sbank", {{"SCSEKK", Value("10402142-22222222")}, {"SDKEREKIT", Value(0)}, {"SDEV", Value("HUF")}});
  DB_IO(rt::publics::get("sbank"), DBIO_CLOSE);
  // The caller's table stays current on its record.
  invoice("A1");
  invoice("A2");
  table::WorkArea* inv = table::workAreas().currentArea();
  const uint32_t rec = inv->recNo();
  EXPECT_EQ(DEVKEREK("11773016-11111111"), 2);
  EXPECT_EQ(DEVKEREK("10402142-22222222"), 0);
  EXPECT_EQ(DEVKEREK("99999999-99999999"), 3);
  EXPECT_EQ(DEVKEREK("   "), 3);
  EXPECT_EQ(rt::macroEval("DEVKEREK('11773016-11111111')").numberOr(-1), 2);
  EXPECT_EQ(table::workAreas().currentArea(), inv);
  EXPECT_EQ(inv->recNo(), rec);
  EXPECT_EQ(table::workAreas().areaOf("SBANK"), 0);  // a value for call texts leaves no table open
  // Without the account table (no bank part kept) every account rounds as foreign amounts do.
  table::workAreas().closeAll();
  std::filesystem::remove(data_ / "SBANK.DBF");
  EXPECT_EQ(DEVKEREK("11773016-11111111"), 3);
  rt::publics::release("sbank");
  EXPECT_EQ(DEVKEREK("11773016-11111111"), 3);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(FinMoneyDecimalsTest, AnInvoiceIsDomesticAtTheRateZeroOrOne) {
  struct Case {
    const char* currency;
    double rate;
    bool domestic;
  } cases[] = {{"EUR", 0, true}, {"EUR", 1, true}, {"EUR", 1.5, false}, {"", 0, true}, {"USD", 0.99999, false}};
  for (const Case& c : cases) {
    invoice("R1", {{"DEVNEM", Value(c.currency)}, {"DEVSZORZ", Value(c.rate, 5)}, {"SZFENG", Value(12.5, 1)}});
    EXPECT_EQ(finance::SZBELF(), c.domestic) << c.currency << " " << c.rate;
    EXPECT_EQ(rt::macroEval("SZBELF()").logicalOr(!c.domestic), c.domestic);
    bool foreign = !c.domestic;
    EXPECT_EQ(fill(finance::SZFENGF(foreign), 1), "12.5");
    EXPECT_EQ(foreign, !c.domestic);
  }
  // A header without currency fields reads nothing.
  invoice("R2", {{"DEVSZORZ", Value(2.0, 5)}});
  rt::publics::set("nSzDevPos", Value(0));
  EXPECT_TRUE(finance::SZBELF());
  EXPECT_TRUE(finance::SZDEVNEM(Value("R2")).isNil());
}

TEST_F(FinMoneyDecimalsTest, ASupplierInvoiceIsDomesticAtTheRateZeroOrOneWhateverTableIsCurrent) {
  // Supplier invoices, where an installation keeps them: field 20 the currency, 21 the rate.
  std::vector<table::FieldDef> fields;
  for (int i = 1; i <= 22; ++i) fields.push_back({"F" + std::to_string(i), 'C', 3, 0});
  fields[0] = {"BSZAMLA", 'N', 10, 0};
  fields[20] = {"BDEVSZORZ", 'N', 9, 5};
  table::createTable((data_ / "BSZLAFEJ.DBF").string(), fields);
  rt::publics::set("bszlafej", makeDescriptor({"BSZLAFEJ", "Bejövő számlák", false, {}}));
  ASSERT_TRUE(DBSELECT(rt::publics::get("bszlafej"), Value(false), Value(0)));
  table::WorkArea* sup = table::workAreas().currentArea();
  for (double rate : {0.0, 1.0, 1.5}) {
    ASSERT_TRUE(sup->append());
    sup->fieldPut(21, Value(rate, 5));
  }
  sup->unlockAll();
  invoice("X1");
  table::WorkArea* inv = table::workAreas().currentArea();
  const uint32_t rec = inv->recNo();
  for (uint32_t r : {1u, 2u, 3u}) {
    sup->goTo(r);
    EXPECT_EQ(finance::BSZBELF(), r != 3) << r;
    EXPECT_EQ(table::workAreas().currentArea(), inv);
    EXPECT_EQ(inv->recNo(), rec);
    EXPECT_EQ(sup->recNo(), r);
  }
  table::workAreas().select(sup->number());
  EXPECT_FALSE(rt::macroEval("BSZBELF()").logicalOr(true));
}

TEST_F(FinMoneyDecimalsTest, TheDiscountAndCurrencyOfADocumentByItsNumber) {
  invoice("S1", {{"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(390.5, 5)}, {"SZFENG", Value(10.0, 1)}});
  add("szallfej", {{"SZAMLSZAM", Value("S1")}, {"SZFENG", Value(4.0, 1)}});
  EXPECT_EQ(rt::rtrim(finance::SZDEVNEM(Value("S1")).stringOr("?")), "EUR");
  EXPECT_EQ(finance::SZDEVNEM(Value("NINCS")).stringOr("?"), "   ");
  // From the delivery-note lines the delivery-note headers are read, else the invoices.
  ASSERT_TRUE(DBSELECT(rt::publics::get("szalltet"), Value(false), Value(1)));
  table::WorkArea* lines = table::workAreas().currentArea();
  bool foreign = true;
  EXPECT_EQ(fill(finance::SZFENG(Value("S1"), foreign), 1), "4.0");
  EXPECT_FALSE(foreign);
  EXPECT_EQ(table::workAreas().currentArea(), lines);
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(1)));
  EXPECT_EQ(fill(finance::SZFENG(Value("S1"), foreign), 1), "10.0");
  EXPECT_TRUE(foreign);
  EXPECT_EQ(fill(finance::SZFENG(Value("NINCS"), foreign), 1), "0.0");
  EXPECT_FALSE(foreign);
  // By reference from a call text.
  rt::publics::set("lDev", Value(false));
  EXPECT_EQ(rt::macroEval("SZFENG('S1', @lDev)").numberOr(-1), 10);
  EXPECT_TRUE(rt::publics::get("lDev").logicalOr(false));
}

}  // namespace
}  // namespace vab::testing
