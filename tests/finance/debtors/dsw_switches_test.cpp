// The switches of the finance lists, the cash voucher date, and the working-day corrections.
#include <gtest/gtest.h>

#include "finance/debtors/late_interest.h"
#include "finance/debtors/switches.h"
#include "finance/settlement/slink_fixture.h"
#include "platform/rt/macro.h"
#include "sales/helpers/variants.h"

namespace vab::testing {
namespace {

namespace dd = finance::debtors;
using rt::Date;

class DswSwitchesTest : public SlinkTest {
 protected:
  void SetUp() override {
    SlinkTest::SetUp();
    dd::switches_detail::reset();
    sales::variants_detail::reset();
  }
  void TearDown() override {
    dd::switches_detail::reset();
    sales::variants_detail::reset();
    SlinkTest::TearDown();
  }
  void firm(const char* name) {
    rt::publics::set("FelhNev", Value(name));
    dd::switches_detail::reset();
    sales::variants_detail::reset();
  }
};

TEST_F(DswSwitchesTest, AdvanceAndBusinessLineSwitchesByFirmNameAndMarkerFile) {
  const struct {
    const char* firm;
    const char* eloleg;    // ELOLEG.TXT content, nullptr: no file
    bool eloltobb;         // ELOLTOBB.TXT present
    const char* kirlista;  // KIRLISTA.TXT content
    bool advance, several, linesAsked, linesPlain;
  } cases[] = {
      {"DEMO KFT", nullptr, false, nullptr, false, false, false, false},
      {"DEMO KFT", " \t\r\n\r\n", false, nullptr, false, false, false, false},
      {"DEMO KFT", "ELO01\r\n", false, "", true, false, true, false},
      {"DEMO KFT", "\x01\x02\x03", false, nullptr, false, false, false, false},
      {"KADITEZIT KFT", nullptr, false, nullptr, false, true, false, false},
      {"UPO BT", nullptr, false, nullptr, false, true, false, false},
      {"X UPO", nullptr, false, nullptr, false, false, false, false},
      {"X UPO", nullptr, true, nullptr, false, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.firm) + " / " + (c.eloleg ? c.eloleg : "-"));
    marker("ELOLEG.TXT", c.eloleg);
    marker("ELOLTOBB.TXT", c.eloltobb ? "" : nullptr);
    marker("KIRLISTA.TXT", c.kirlista);
    firm(c.firm);
    EXPECT_EQ(dd::VANELOLEGCIKK(), c.advance);
    EXPECT_EQ(dd::ELOLEGLEHETTOBB(), c.several);
    EXPECT_EQ(dd::VANUZLETAG(Value(true)), c.linesAsked);
    EXPECT_EQ(dd::VANUZLETAG(), c.linesPlain);
  }
  // The business-line descriptor alone switches them on.
  rt::publics::set("uzletag", makeDescriptor({"UZLETAG", "Üzletágak", false, {}}));
  EXPECT_TRUE(dd::VANUZLETAG());
}

TEST_F(DswSwitchesTest, TheAdvanceAnswersAreKeptForTheRun) {
  marker("ELOLEG.TXT", "   \r\n");
  firm("DEMO KFT");
  EXPECT_FALSE(dd::VANELOLEGCIKK());
  EXPECT_FALSE(dd::ELOLEGLEHETTOBB());
  marker("ELOLEG.TXT", "ELO01\r\n");
  marker("ELOLTOBB.TXT", "");
  EXPECT_FALSE(dd::VANELOLEGCIKK());
  EXPECT_FALSE(rt::macroEval("ElolegLehetTobb()").logicalOr(true));
  // A new run reads them again.
  dd::switches_detail::reset();
  EXPECT_TRUE(rt::macroEval("VanElolegCikk()").logicalOr(false));
  EXPECT_TRUE(dd::ELOLEGLEHETTOBB());
}

TEST_F(DswSwitchesTest, EditionCaptionHookAndCashVoucherDate) {
  EXPECT_TRUE(rt::macroEval("VabPrg()").logicalOr(false));
  const char* captions[] = {"ÁFA tételek (Igen/Nem)", "MWS Posten (Ja/Nein)", "VAT records (Jes/No)"};
  for (int lang = 1; lang <= 3; ++lang) {
    rt::publics::set("R_Nyelv", Value(lang));
    EXPECT_EQ(dd::CAFATINSZOV(), captions[lang - 1]);
  }
  rt::publics::set("R_Nyelv", Value(1));
  // Without the installation hook: false and nothing called; with it, its answer.
  ASSERT_FALSE(rt::functionExists("MSZMEZOKELL"));
  EXPECT_FALSE(dd::MSZMEZOKELL_());
  rt::registerFunction("MSZMEZOKELL", [](rt::Args) { return Value(true); }, 0, 0);
  EXPECT_TRUE(dd::MSZMEZOKELL_());
  rt::unregisterFunction("MSZMEZOKELL");

  cashVoucher(501, date(2023, 10, 24), 1000);
  table::workAreas().closeAll();
  EXPECT_EQ(dd::PBTELJ(Value(501)), date(2023, 10, 24));
  // A voucher the table does not hold: the empty date, no error text.
  EXPECT_TRUE(dd::PBTELJ(Value(999)).empty());
  const Value byName = rt::macroEval("PbTelj(999)");
  ASSERT_TRUE(byName.isDate());
  EXPECT_TRUE(byName.asDate().empty());
}

TEST_F(DswSwitchesTest, WorkingDayCorrectionsOfDueAndPaymentDates) {
  const struct {
    const char* name;
    Date (*fn)(Date);
    Date in, want;
  } cases[] = {
      {"due Saturday: Sunday and the holiday Monday skipped", dd::KORRFH, date(2023, 10, 21), date(2023, 10, 24)},
      {"due on Christmas Saturday", dd::KORRFH, date(2021, 12, 25), date(2021, 12, 27)},
      {"due on Easter Monday", dd::KORRFH, date(2022, 4, 18), date(2022, 4, 19)},
      {"due on a working day", dd::KORRFH, date(2023, 10, 20), date(2023, 10, 20)},
      {"empty due date", dd::KORRFH, Date(), Date()},
      {"back from a holiday Monday", dd::KORRFIZDAT, date(2023, 10, 23), date(2023, 10, 20)},
      {"empty back", dd::KORRFIZDAT, Date(), Date()},
      {"paid Tuesday counts from Monday", dd::KORRTDAT, date(2023, 10, 24), date(2023, 10, 23)},
      {"paid Monday counts from Sunday", dd::KORRTDAT, date(2023, 10, 16), date(2023, 10, 15)},
      {"empty payment date", dd::KORRTDAT, Date(), Date()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.fn(c.in), c.want);
  }
  EXPECT_FALSE(dd::UNNEP(date(2024, 12, 24)));
  EXPECT_TRUE(dd::UNNEP(date(2024, 12, 26)));
  EXPECT_TRUE(dd::UNNEP(date(2022, 4, 18)));
  // The installation that counts from the working day before.
  firm("VOGAP KFT");
  EXPECT_EQ(dd::KORRTDAT(date(2023, 10, 24)), date(2023, 10, 20));
  EXPECT_EQ(rt::macroEval("DToS(KorrTDat(SToD('20231024')))").stringOr(""), "20231020");
  firm("DEMO KFT");
  EXPECT_EQ(rt::macroEval("DToS(KorrFH(SToD('20231021')))").stringOr(""), "20231024");
}

TEST_F(DswSwitchesTest, ExpectedInterestColumnAskedOnlyWithItsMarkerFile) {
  int asked = 0;
  std::string answer = "I";
  rt::registerFunction("RMESSAGEBOX", [&](rt::Args a) {
    ++asked;
    EXPECT_EQ(a[3].stringOr(""), "A vátható késedelmi kamat összegét is kéri a listára ?");
    EXPECT_EQ(a[5].stringOr(""), "IN");
    return Value(answer);
  });
  EXPECT_FALSE(dd::KKAMATIS());
  EXPECT_EQ(asked, 0);
  marker("KKAMATIS.TXT", "");
  for (const auto& [given, want] : std::vector<std::pair<std::string, bool>>{{"I", true}, {"N", false}, {"", false}}) {
    answer = given;
    EXPECT_EQ(dd::KKAMATIS(), want) << given;
  }
  EXPECT_EQ(asked, 3);
}

}  // namespace
}  // namespace vab::testing
