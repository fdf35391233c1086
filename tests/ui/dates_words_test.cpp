// Month and weekday names and the long date, with the regional settings fixed to Hungarian and
// then to others (the names still follow the program's language).
#include <gtest/gtest.h>

#include <QLocale>

#include "platform/rt/memvar.h"
#include "ui/dates_words.h"

namespace vab {
namespace {

using rt::Value;

class DatesWordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = QLocale();
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    resetDateNames();
    rt::publics::set("R_Nyelv", 1);
  }
  void TearDown() override {
    QLocale::setDefault(saved_);
    resetDateNames();
    rt::publics::release("R_Nyelv");
  }
  QLocale saved_;
};

TEST_F(DatesWordsTest, NamesUnderHungarianSettings) {
  EXPECT_EQ(MCMONTH(Value(3)), "március");
  EXPECT_EQ(MCMONTH(Value(3), Value(true)), "Március");
  EXPECT_EQ(MCMONTH(Value(10), Value(true)), "Október");  // the accented first letter too
  EXPECT_EQ(MCMONTH(Value(3), Value(true), Value(2)), "März");
  EXPECT_EQ(MCMONTH(Value(rt::Date::fromYmd(2020, 10, 9)), Value(), Value(3)), "October");
  EXPECT_EQ(MCMONTH(Value(6), Value(), Value(3)), "June");
  EXPECT_EQ(RNAPNEV(1, Value(1)), "vasárnap");
  EXPECT_EQ(RNAPNEV(2, Value(1)), "hétfő");
  EXPECT_EQ(RNAPNEV(7, Value(3)), "Saturday");
  EXPECT_EQ(RNAPNEV(4, Value(2)), "Mittwoch");
  const std::string d = MDAT(rt::Date::fromYmd(2019, 1, 5));
  EXPECT_EQ(d.substr(d.find_first_not_of(' ')), "2019. január 5.");
  rt::publics::set("R_Nyelv", 2);
  EXPECT_EQ(MCMONTH(Value(3)), "März");  // the current language
  const std::string g = MDAT(rt::Date::fromYmd(2024, 12, 24));
  EXPECT_EQ(g.substr(g.find_first_not_of(' ')), "2024. Dezember 24.");
}

TEST_F(DatesWordsTest, OtherRegionalSettingsLeaveTheHungarianNames) {
  for (const QLocale& system : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                                QLocale(QLocale::German, QLocale::Germany)}) {
    QLocale::setDefault(system);
    resetDateNames();
    EXPECT_EQ(MCMONTH(Value(12), Value(true)), "December") << system.name().toStdString();
    EXPECT_EQ(MCMONTH(Value(3), Value(), Value(1)), "március") << system.name().toStdString();
    EXPECT_EQ(RNAPNEV(6, Value(1)), "péntek") << system.name().toStdString();
    EXPECT_EQ(RNAPNEV(2), "hétfő") << system.name().toStdString();
    const std::string d = MDAT(rt::Date::fromYmd(2026, 12, 18));
    EXPECT_EQ(d.substr(d.find_first_not_of(' ')), "2026. december 18.") << system.name().toStdString();
    EXPECT_EQ(MCMONTH(Value(3), Value(), Value(3)), "March");  // the other columns stay
  }
}

}  // namespace
}  // namespace vab
