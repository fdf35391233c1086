// The bank-rate entry of one bank and day: its rows from the currency list and the stored
// rates, the work table and its title, what is written back into ARF and what is left alone,
// `arfm` pointed at the work table in this task only, two stations on one bank and day; and the
// bank-rate list.
#include "master/currencies/bank_rate_entry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "master/currencies/rate_fixture.h"
#include "platform/rt/files.h"
#include "station_process.h"
#include "ui/texts/keyhelp.h"

namespace vab::testing {
namespace {

using V = std::vector<Value>;

class BankRateEntry : public RateTest {
 protected:
  void SetUp() override {
    RateTest::SetUp();
    work_ = dir_ / "work";
    std::filesystem::create_directories(work_);
    if (const char* w = std::getenv("VAB_WORK_DIR")) workWas_ = w;
    ::setenv("VAB_WORK_DIR", work_.string().c_str(), 1);
  }
  void TearDown() override {
    if (workWas_) ::setenv("VAB_WORK_DIR", workWas_->c_str(), 1);
    else ::unsetenv("VAB_WORK_DIR");
    RateTest::TearDown();
  }
  void model(int arfmFields = 7) {
    bankModel(arfmFields);
    // The dictionary's currency list: code, name, unit, rate.
    rows("deviza", {{{"DEVKOD", Value("EUR")}, {"DEVNEV", Value("Euró")}, {"DEVEGYS", Value(1)}},
                    {{"DEVKOD", Value("USD")}, {"DEVNEV", Value("Dollár")}, {"DEVEGYS", Value(1)}},
                    {{"DEVKOD", Value("JPY")}, {"DEVNEV", Value("Jen")}, {"DEVEGYS", Value(100)}},
                    {{"DEVKOD", Value("CHF")}, {"DEVNEV", Value("Frank")}, {"DEVEGYS", Value(1)}}});
    rows("arf", {arfRow("EUR", "MNB", day_, 1, 310, 320, 315, 1.1, 123, 0), arfRow("EUR", "OTP", day_, 1, 311, 321, 316, 1.2),
                 arfRow("JPY", "MNB", dayValue(2019, 3, 1), 100, 250, 260, 255, 0.9)});
    stub("KODBROWSE", [this](rt::Args a) {
      ++browses;
      desc = a[1];
      title = a[3].asArray()->at(1).stringOr("");
      help = a[3].asArray()->at(2).stringOr("");
      columns = a[4];
      bounds = {a[10], a[11]};
      enter = a[12];
      flags = a[14];
      table::WorkArea* w = table::workAreas().currentArea();
      file = w->alias();
      shown.clear();
      if (a[10].isNil()) {
        for (w->goTop(); !w->eof(); w->skip()) shown.push_back(row(*w));
      } else {
        for (; !w->eof() && !(*a[11].asBlock())().logicalOr(true); w->skip()) shown.push_back(row(*w));
      }
      if (inside) inside(*w);
      return Value();
    });
  }
  static V row(table::WorkArea& w) {
    V r;
    for (int i = 1; i <= w.fieldCount(); ++i) r.push_back(w.fieldGet(i));
    return r;
  }
  // Types values into the work table's row of `code`, as the row form would.
  static void type(table::WorkArea& w, const char* code, const std::vector<std::pair<int, double>>& values) {
    for (w.goTop(); !w.eof() && text(w.fieldGet(1)) != code; w.skip()) {
    }
    ASSERT_FALSE(w.eof()) << code;
    for (const auto& [field, v] : values) w.fieldPut(field, num(v));
  }
  // ARF's records of one bank and day, by currency.
  std::map<std::string, V> stored(const char* bank, const Value& day) {
    std::map<std::string, V> out;
    for (const auto& r : records("arf"))
      if (text(r[1]) == bank && show(r[2]) == show(day)) {
        EXPECT_EQ(out.count(text(r[0])), 0u) << "two records of " << text(r[0]);
        out[text(r[0])] = r;
      }
    return out;
  }
  std::vector<std::string> workFiles() const {
    std::vector<std::string> f;
    for (const auto& e : std::filesystem::directory_iterator(work_)) f.push_back(e.path().filename().string());
    for (const auto& e : std::filesystem::directory_iterator(data_))
      if (e.path().filename().string().starts_with("W")) f.push_back(e.path().filename().string());
    return f;
  }

  std::filesystem::path work_;
  std::optional<std::string> workWas_;
  const Value day_ = dayValue(2019, 3, 5);
  int browses = 0;
  Value desc, columns, enter, flags;
  std::pair<Value, Value> bounds;
  std::string title, help, file;
  std::vector<V> shown;
  std::function<void(table::WorkArea&)> inside;
};

TEST_F(BankRateEntry, TheDayIsEnteredAndWrittenBack) {
  model();
  std::vector<std::string> filesInside;
  inside = [&](table::WorkArea& w) {
    filesInside = workFiles();
    type(w, "USD", {{3, 295}, {4, 305}, {5, 300}, {6, 1}});
    type(w, "CHF", {{3, 280}});
    type(w, "EUR", {{3, 0}, {4, 0}, {5, 0}, {6, 0}});  // cleared: the stored record stays as it was
  };
  currencies::DEVFELV1(day_, Value("MNB"));
  ASSERT_EQ(browses, 1);
  EXPECT_EQ(title, "2019.03.05-i MNB árfolyamok");
  EXPECT_EQ(help, WMG("KM"));
  EXPECT_EQ(enter.asBlock()->source(), "{||SDBKARB(arfm,3,2)}");
  EXPECT_EQ(show(flags), show(Value::array(V(7, Value(false)))));
  EXPECT_EQ(show(columns), show(Value::array({Value(1), Value(2), Value(3), Value(4), Value(5), Value(6), Value(7)})));
  // One row per currency of the list: the stored rates of the bank and day, else zeros and the
  // list's unit (JPY's record of another day is not this day's).
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(show(shown[0]), "CHF|1|0|0|0|0|0");
  EXPECT_EQ(show(shown[1]), "EUR|1|310|320|315|1.1|0");
  EXPECT_EQ(show(shown[2]), "JPY|100|0|0|0|0|0");
  EXPECT_EQ(show(shown[3]), "USD|1|0|0|0|0|0");
  // The work table lived in the work directory under its claimed name, and is gone.
  ASSERT_EQ(filesInside.size(), 2u);
  EXPECT_TRUE(file.starts_with("WD")) << file;
  EXPECT_TRUE(workFiles().empty());

  const auto mnb = stored("MNB", day_);
  ASSERT_EQ(mnb.size(), 3u);
  // Cleared to zeros: neither changed nor removed; field 9 kept.
  EXPECT_EQ(show(mnb.at("EUR")), show((V{Value("EUR"), Value("MNB  "), day_, Value(1), Value(310), Value(320), Value(315), num(1.1), Value(123), Value(0)})));
  EXPECT_EQ(show(mnb.at("USD")), show((V{Value("USD"), Value("MNB  "), day_, Value(1), Value(295), Value(305), Value(300), Value(1), Value(0), Value(0)})));
  EXPECT_EQ(show(mnb.at("CHF")[4]), show(Value(280)));
  EXPECT_EQ(mnb.count("JPY"), 0u);
  EXPECT_EQ(show(stored("OTP", day_).at("EUR")[6]), show(Value(316)));
}

TEST_F(BankRateEntry, AChangedRateKeepsItsRecordAndItsField9) {
  model();
  inside = [&](table::WorkArea& w) { type(w, "EUR", {{5, 318}}); };
  const size_t before = records("arf").size();
  currencies::DEVFELV1(day_, Value("MNB  "));
  const auto mnb = stored("MNB", day_);
  EXPECT_EQ(show(mnb.at("EUR")[6]), show(Value(318)));
  EXPECT_EQ(show(mnb.at("EUR")[8]), show(Value(123)));
  EXPECT_EQ(records("arf").size(), before);
}

TEST_F(BankRateEntry, TheFillInModeOpensTheRateCells) {
  model();
  currencies::DEVFELV1(day_, Value("MNB  "), Value(true));
  EXPECT_EQ(show(flags), show(Value::array({Value(false), Value(), Value(), Value(), Value(), Value(), Value()})));
}

TEST_F(BankRateEntry, AFiveFieldWorkTableShowsAndCopiesBackFiveFields) {
  model(5);
  inside = [&](table::WorkArea& w) {
    EXPECT_EQ(w.fieldCount(), 5);
    type(w, "CHF", {{3, 280}, {5, 285}});
  };
  currencies::DEVFELV1(day_, Value("MNB  "));
  EXPECT_EQ(show(columns), show(Value::array({Value(1), Value(2), Value(3), Value(4), Value(5)})));
  EXPECT_EQ(flags.asArray()->size(), 5u);
  const auto chf = stored("MNB", day_).at("CHF");
  EXPECT_EQ(show(chf[4]), show(Value(280)));
  EXPECT_EQ(show(chf[6]), show(Value(285)));
  EXPECT_EQ(show(chf[7]), show(Value(0)));
}

TEST_F(BankRateEntry, ArfmNamesTheWorkTableInThisTaskOnly) {
  model();
  std::string here, there;
  inside = [&](table::WorkArea&) {
    here = TableDesc(rt::publics::get("arfm")).file();
    rt::Task other("other");
    rt::TaskScope scope(other);
    there = TableDesc(rt::publics::get("arfm")).file();
  };
  currencies::DEVFELV1(day_, Value("MNB  "));
  EXPECT_EQ(show(here), show(file));
  EXPECT_EQ(there, "ARFM");
  EXPECT_EQ(TableDesc(rt::publics::get("arfm")).file(), "ARFM");
  EXPECT_EQ(TableDesc(rt::publics::get("arfm")).title(), "Devizaárfolyam");
  EXPECT_EQ(TableDesc(rt::publics::get("arfm")).index(1).name, "ARFM_KOD");
}

// A second station appends the day's EUR record of the bank while this one is about to: this one
// finds it under the append lock and writes its rates into it, so the day keeps one EUR record.
TEST_F(BankRateEntry, TwoStationsOnOneBankAndDayLeaveOneRecordPerCurrency) {
  model();
  const auto held = dir_ / "held";
  pid_t child = 0;
  inside = [&](table::WorkArea& w) {
    type(w, "CHF", {{3, 280}, {4, 290}, {5, 285}});
    child = elsewhere([&] {
      const Value arf = rt::publics::get("arf");
      if (!DBSELECT(arf, Value(false), Value(3))) return 1;
      table::WorkArea* a = table::workAreas().currentArea();
      if (!a->lockHeader()) return 2;
      touch(held);
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      if (!a->append()) return 3;
      a->fieldPut(1, Value("CHF"));
      a->fieldPut(2, Value("MNB  "));
      a->fieldPut(3, day_);
      a->fieldPut(7, Value(111));
      a->commit();
      a->unlockAll();
      a->unlockHeader();
      return 0;
    });
    ASSERT_TRUE(waitFor(held));
  };
  currencies::DEVFELV1(day_, Value("MNB  "));
  EXPECT_EQ(reap(child), 0);
  const auto mnb = stored("MNB", day_);
  ASSERT_EQ(mnb.count("CHF"), 1u);
  EXPECT_EQ(show(mnb.at("CHF")[6]), show(Value(285)));
}

TEST_F(BankRateEntry, TheListOfAllRatesOfADayAndOfNone) {
  model();
  rt::currentTask().settings.deleted = false;
  currencies::DEVLIST1(Value(rt::Date()), Value("MNB  "));
  ASSERT_EQ(browses, 1);
  EXPECT_EQ(title, "Devizaárfolyamok");
  EXPECT_EQ(help, WMG("K8"));
  EXPECT_TRUE(bounds.first.isNil());
  // Every record, by bank, date and currency.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(text(shown[0][0]) + text(shown[0][1]), "JPYMNB");
  EXPECT_EQ(text(shown[1][0]) + text(shown[1][1]), "EURMNB");
  EXPECT_EQ(text(shown[2][0]) + text(shown[2][1]), "EUROTP");
  EXPECT_FALSE(rt::currentTask().settings.deleted);

  rows("arf", {arfRow("USD", "MNB", day_, 1, 290, 300, 295, 1), arfRow("CHF", "MNB", dayValue(2019, 3, 6), 1, 1, 1, 1, 1)});
  currencies::DEVLIST1(day_, Value("MNB  "));
  ASSERT_EQ(browses, 2);
  EXPECT_EQ(title, "Devizaárfolyamok listája (MNB, 2019.03.05)");
  EXPECT_EQ(help, WMG("KP"));
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(text(shown[0][0]), "EUR");
  EXPECT_EQ(text(shown[1][0]), "USD");
  EXPECT_EQ(TableDesc(rt::publics::get("arf")).title(), "Devizaárfolyamok");

  // No rate of the day anywhere: said, no browse.
  currencies::DEVLIST1(dayValue(2019, 3, 2), Value("MNB  "));
  EXPECT_EQ(browses, 2);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxTitles[0], "Nincs adat");
  EXPECT_EQ(boxes[0], "Az adott napra nincs árfolyam adat !");
}

}  // namespace
}  // namespace vab::testing
