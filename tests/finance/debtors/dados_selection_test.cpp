// The debtor list's selection: which open invoices it admits (state, cash, due date, amount,
// credit notes, the period's default bounds, days late), the notice levels, the automatic run's
// fixed answers, and the empty result: its message and no work table left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "dados_fixture.h"

namespace vab::testing {
namespace {

using finance::debtors::daysLate;
using finance::debtors::noticeLevelFlag;

class DadosSelection : public DadosTest {};

TEST_F(DadosSelection, OnlyOpenNonCashInvoicesWithADueDateAreOwed) {
  owed("OPEN1", 5, 10);
  owed("STATE0", 5, 10, 1000, 0);
  owed("STATE5", 5, 10, 1000, 5);
  owed("PAID6", 5, 10, 1000, 6);
  owed("CASH", 5, 10, 1000, 2, {{"FIZETMOD", Value("KP")}});
  owed("ZERO", 5, 10, 0);
  owed("CREDIT", 5, 10, -500, 2, {{"VRENDSZAM", Value("Jóváírás 12")}});
  owed("OLD3000", 5, 3000);
  owed("OLD3001", 5, 3001);
  owed("NOTDUE", 5, -7);
  owed("TODAY", 5, 0);
  salesInvoice("NODUE", 1000, 2, {{"FIZETOKOD", Value(5)}});
  struct Case {
    const char* overdue;
    const char* credit;
    const char* bank;
    std::vector<std::string> want;
  } cases[] = {
      {"I", "N", "N", {"OLD3000", "OPEN1", "STATE5"}},
      // A yes to credit notes keeps zero amounts out.
      {"I", "I", "N", {"CREDIT", "OLD3000", "OPEN1", "STATE5"}},
      // Bank items bring credit notes and zero amounts whatever the credit-note answer was.
      {"I", "N", "I", {"CREDIT", "OLD3000", "OPEN1", "STATE5", "ZERO"}},
      // Not only overdue: also the ones due today and next week (days late down to -1111).
      {"N", "N", "N", {"NOTDUE", "OLD3000", "OPEN1", "STATE5", "TODAY"}},
  };
  for (const Case& c : cases) {
    answers = {{"Csak a lejárt", c.overdue}, {"A jóváíró számlákat is", c.credit}, {"banki tételeket", c.bank}};
    shown.clear();
    runList();
    std::vector<std::string> got = listed();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.want) << c.overdue << c.credit << c.bank;
  }
}

TEST_F(DadosSelection, NoticeLevelsPickInvoicesByTheirLastNotice) {
  owed("NONE", 5, 10);
  owed("FIRST", 5, 10, 1000, 2, {{"SZBANK", Value("     " + std::string("    30") + "1")}});
  owed("SECOND", 5, 10, 1000, 2, {{"SZBANK", Value("     " + std::string("    35") + "2")}});
  owed("LAWYER", 5, 10, 1000, 2, {{"SZBANK", Value("Ügyvédnél")}});
  answers = {{"Csak a lejárt", "I"}};
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {" ", {"FIRST", "LAWYER", "NONE", "SECOND"}},
      {"E", {"LAWYER", "NONE"}},
      {"M", {"FIRST"}},
      {"T", {"SECOND"}},
  };
  for (const auto& [level, want] : cases) {
    shown.clear();
    runList({{"cElso", Value(level)}});
    std::vector<std::string> got = listed();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want) << "level '" << level << "'";
  }
  // The flag itself, on marks as the field holds them and as bare texts.
  EXPECT_EQ(noticeLevelFlag("", "E"), "1");
  EXPECT_EQ(noticeLevelFlag("ABCDE    381   ", "M"), "1");
  EXPECT_EQ(noticeLevelFlag("ABCDE    381", "T"), "0");
  EXPECT_EQ(noticeLevelFlag("Ügyvédnél", "M"), "0");
}

TEST_F(DadosSelection, DaysLateAreThePlainDifference) {
  EXPECT_EQ(daysLate(rt::Date::fromYmd(2024, 3, 14), rt::Date::fromYmd(2024, 3, 15)), 1);
  EXPECT_EQ(daysLate(rt::Date::fromYmd(2024, 3, 22), rt::Date::fromYmd(2024, 3, 15)), -7);
  EXPECT_EQ(daysLate(rt::Date(), rt::Date::fromYmd(2024, 3, 15)), 0);
  // An invoice 10000 days late is listed with 10000, not cut to four digits.
  owed("ANCIENT", 5, 10000);
  owed("RECENT", 5, 3);
  answers = {{"Csak a lejárt", "I"}};
  runList({{"dAlsD", Value(today - 20000)}});
  ASSERT_EQ(listed(), (std::vector<std::string>{"ANCIENT", "RECENT"}));
  const int late = columnOf("Késés;(nap)");
  ASSERT_GE(late, 0);
  EXPECT_EQ(shown.back().rows[0][static_cast<size_t>(late)].numberOr(0), 10000);
  EXPECT_EQ(shown.back().rows[1][static_cast<size_t>(late)].numberOr(0), 3);
  // The days bounds of the form: from 5 to 100 days.
  shown.clear();
  runList({{"dAlsD", Value(today - 20000)}, {"also", Value(5)}, {"felso", Value(100)}});
  EXPECT_TRUE(listed().empty());
}

TEST_F(DadosSelection, AutomaticRunAnswersFourQuestionsItself) {
  // The date-basis question is asked where the marker file is; the circle box with export
  // accounts and no partner given.
  marker("ADOS_SEL.TXT", "x");
  rt::publics::set("lAgExport", Value(true));
  owed("OPEN1", 5, 10);
  owed("CREDIT", 5, 10, -500, 2, {{"VRENDSZAM", Value("Jóváírás 12")}});
  owed("NOTDUE", 5, -7);
  answers = {{"Csak a lejárt", "N"}, {"A jóváíró számlákat is", "I"}, {"Teljesítési dátum", "T"}};
  runList({}, Value(), Value(true));
  EXPECT_EQ(listed(), (std::vector<std::string>{"OPEN1"}));
  EXPECT_EQ(asked, (std::vector<std::string>{"Jóváíró számlákat és banki tételeket is kér ?"}));
  EXPECT_EQ(boxes_, 0);
  EXPECT_TRUE(shown.back().started);
  // Asked by hand, the same run asks all four, and the credit note comes with the yes.
  asked.clear();
  shown.clear();
  answers["Csak a lejárt"] = "I";
  answers["Teljesítési dátum"] = "F";
  runList();
  EXPECT_EQ(asked.size(), 4u);
  EXPECT_EQ(boxes_, 1);
  std::vector<std::string> got = listed();
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"CREDIT", "OPEN1"}));
  EXPECT_FALSE(shown.back().started);
}

TEST_F(DadosSelection, PartnerRangeAndForintFlagNarrowTheList) {
  owed("ALFA", 5, 10);
  owed("KOV7", 7, 10);
  owed("ZETA", 9, 10, 1000, 2, {{"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(390.0, 5)}, {"DEVOSSZEG", Value(10.0, 2)}});
  answers = {{"Csak a lejárt", "I"}};
  runList({{"PartTol", Value(6)}, {"PartIg", Value(9)}});
  EXPECT_EQ(listed(), (std::vector<std::string>{"KOV7", "ZETA"}));
  shown.clear();
  runList({{"lForint", Value(false)}});
  EXPECT_EQ(listed(), (std::vector<std::string>{"ZETA"}));
  EXPECT_NE(shown.back().title.find("Nem forintos"), std::string::npos);
  shown.clear();
  runList({{"lForint", Value(true)}});
  EXPECT_EQ(listed(), (std::vector<std::string>{"ALFA", "KOV7"}));
}

TEST_F(DadosSelection, NoMatchSaysSoAndLeavesNoWorkTable) {
  owed("PAID6", 5, 10, 1000, 6);
  for (const char* bank : {"N", "I"}) {
    answers = {{"Csak a lejárt", "I"}, {"banki tételeket", bank}};
    noData = 0;
    runList();
    EXPECT_EQ(noData, 1) << bank;
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(workFilesLeft().empty()) << workFilesLeft().front();
  }
  // And after a list that had rows, with the bank table beside it.
  owed("OPEN1", 5, 10);
  answers = {{"Csak a lejárt", "I"}, {"banki tételeket", "I"}};
  runList();
  ASSERT_EQ(listed().size(), 1u);
  EXPECT_TRUE(workFilesLeft().empty());
  EXPECT_TRUE(rt::currentTask().settings.deleted == false);
}

}  // namespace
}  // namespace vab::testing
