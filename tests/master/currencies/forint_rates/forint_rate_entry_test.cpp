// The daily forint-rate entry: the rows of a day (stored rates first, then the other currencies),
// what is written back and appended, the five-field unit, the question for an earlier day
// without rates, a second workstation in the entry, a missing work copy; and the list of a day,
// of the nearest earlier day, or of every day.
#include "master/currencies/forint_rate_entry.h"

#include <gtest/gtest.h>

#include "master/currencies/rate_fixture.h"
#include "other_workstation.h"
#include "ui/texts/keyhelp.h"

namespace vab::testing {
namespace {

using V = std::vector<Value>;

class ForintRates : public RateTest {
 protected:
  void model(bool five, bool workCopy = true) {
    forintModel(five, workCopy);
    rows("deviza0", {{{"DEVKOD0", Value("CHF")}, {"DEV0NEV", Value("Svájci frank")}, {"DEV0EGYS", Value(1)}},
                     {{"DEVKOD0", Value("EUR")}, {"DEV0NEV", Value("Euró")}, {"DEV0EGYS", Value(1)}},
                     {{"DEVKOD0", Value("JPY")}, {"DEV0NEV", Value("Jen")}, {"DEV0EGYS", Value(100)}},
                     {{"DEVKOD0", Value("USD")}, {"DEV0NEV", Value("Dollár")}, {"DEV0EGYS", Value(1)}}});
    stub("KODBROWSE", [this](rt::Args a) {
      ++browses;
      title = a[3].asArray()->at(1).stringOr("");
      help = a[3].asArray()->at(2).stringOr("");
      columns = a[4];
      flags = a[14];
      enter = a[12];
      table::WorkArea* w = table::workAreas().currentArea();
      file = w->alias();
      shown.clear();
      if (a[10].isNil()) {
        // In record order: row n of the day is record n of the work copy.
        const int order = w->order();
        w->setOrder(0);
        for (w->goTop(); !w->eof(); w->skip()) shown.push_back(row(*w));
        w->setOrder(order);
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
  static void type(table::WorkArea& w, const char* code, const std::vector<std::pair<int, double>>& values) {
    for (w.goTop(); !w.eof() && text(w.fieldGet(1)) != code; w.skip()) {
    }
    ASSERT_FALSE(w.eof()) << code;
    for (const auto& [field, v] : values) w.fieldPut(field, num(v));
  }
  static RateRow rate4(const char* code, Value day, double buy, double sell) {
    return {{"DEVKOD", Value(code)}, {"DEVDAT", day}, {"DEVVETEL", num(buy)}, {"DEVELAD", num(sell)}};
  }
  static RateRow rate5(const char* code, Value day, double unit, double buy, double sell) {
    return {{"DEVKOD", Value(code)}, {"DEVEGYS", num(unit)}, {"DEVVETEL", num(buy)}, {"DEVELAD", num(sell)}, {"DEVDAT", day}};
  }
  std::vector<std::string> codes() const {
    std::vector<std::string> c;
    for (const auto& r : shown) c.push_back(text(r[0]));
    return c;
  }

  int browses = 0;
  Value columns, flags, enter;
  std::string title, help, file;
  std::vector<V> shown;
  std::function<void(table::WorkArea&)> inside;
};

TEST_F(ForintRates, ANewDayAppendsOnlyTheRowsGivenABuyingRate) {
  model(false);
  const Value today = dayValue(2019, 3, 4);
  inside = [&](table::WorkArea& w) {
    EXPECT_EQ(file, "DEVIZAW");
    type(w, "EUR", {{3, 310}, {4, 320}});
    type(w, "USD", {{4, 300}});  // a selling rate alone adds nothing
  };
  currencies::DEVFELV(today);
  ASSERT_EQ(browses, 1);
  EXPECT_TRUE(boxes.empty());  // today: no question
  EXPECT_EQ(title, "Forint árfolyamok megadása (2019.03.04)");
  EXPECT_EQ(help, WMG("KM"));
  EXPECT_EQ(enter.asBlock()->source(), "{||ArfRekEdit()}");
  EXPECT_EQ(show(flags), show(Value::array({Value(false), Value(false), Value(), Value()})));
  ASSERT_EQ(columns.asArray()->size(), 4u);
  EXPECT_EQ(codes(), (std::vector<std::string>{"CHF", "EUR", "JPY", "USD"}));
  EXPECT_EQ(show(shown[1]), show((V{Value("EUR"), today, Value(0), Value(0)})));
  const auto stored = records("deviza");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(show(stored[0]), show((V{Value("EUR"), today, Value(310), Value(320)})));
  // The work copy is empty again and free for the next user.
  table::OpenSpec spec;
  spec.file = (data_ / "DEVIZAW.DBF").string();
  spec.alias = "CHECKW";
  spec.shared = false;
  const int n = table::workAreas().use(spec);
  ASSERT_GT(n, 0);
  EXPECT_EQ(table::workAreas().area(n)->lastRec(), 0u);
  table::workAreas().close(n);
  EXPECT_EQ(TableDesc(rt::publics::get("deviza")).title(), "Forint árfolyamok");
}

TEST_F(ForintRates, StoredRowsComeFirstAndAStoredZeroStays) {
  model(false);
  const Value day = dayValue(2019, 3, 1);
  rows("deviza", {rate4("USD", day, 300, 310), rate4("CHF", dayValue(2019, 2, 28), 270, 280), rate4("CHF", day, 280, 290)});
  inside = [&](table::WorkArea& w) {
    type(w, "USD", {{3, 0}, {4, 0}});
    type(w, "JPY", {{3, 250}, {4, 260}});
  };
  currencies::DEVFELV(day);
  EXPECT_TRUE(boxes.empty());  // an earlier day with rates: no question here
  EXPECT_EQ(codes(), (std::vector<std::string>{"USD", "CHF", "EUR", "JPY"}));
  const auto stored = records("deviza");
  ASSERT_EQ(stored.size(), 4u);
  EXPECT_EQ(show(stored[0]), show((V{Value("USD"), day, Value(0), Value(0)})));
  EXPECT_EQ(show(stored[1]), show((V{Value("CHF"), dayValue(2019, 2, 28), Value(270), Value(280)})));
  EXPECT_EQ(show(stored[2]), show((V{Value("CHF"), day, Value(280), Value(290)})));
  EXPECT_EQ(show(stored[3]), show((V{Value("JPY"), day, Value(250), Value(260)})));
}

TEST_F(ForintRates, TheFiveFieldLayoutCarriesTheUnit) {
  model(true);
  const Value day = dayValue(2019, 3, 4);
  rows("deviza", {rate5("JPY", day, 0, 250, 260)});
  inside = [&](table::WorkArea& w) { type(w, "CHF", {{3, 280}}); };
  currencies::DEVFELV(day);
  EXPECT_EQ(show(flags), show(Value::array({Value(false), Value(false), Value(), Value(), Value(false)})));
  EXPECT_EQ(show(columns.asArray()->at(5)), show(Value(2)));
  ASSERT_FALSE(shown.empty());
  // The stored record's empty unit shows the currency list's, and is written back.
  EXPECT_EQ(show(shown[0]), show((V{Value("JPY"), Value(100), Value(250), Value(260), Value(rt::Date())})));
  const auto stored = records("deviza");
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(show(stored[0]), show((V{Value("JPY"), Value(100), Value(250), Value(260), day})));
  EXPECT_EQ(show(stored[1]), show((V{Value("CHF"), Value(1), Value(280), Value(0), day})));
}

TEST_F(ForintRates, AnEarlierDayWithoutRatesAsksFirst) {
  model(false);
  answers = {"N"};
  currencies::DEVFELV(dayValue(2019, 3, 1));
  EXPECT_EQ(browses, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Korábbi dátumot adott meg,|de az adott napra nem létezik árfolyamtábla !|Folytatja új tábla megadásával ?");
  answers = {"I"};
  currencies::DEVFELV(dayValue(2019, 3, 1));
  EXPECT_EQ(browses, 1);
}

TEST_F(ForintRates, ASecondWorkstationInTheEntryKeepsThisOneOut) {
  model(false);
  rows("deviza", {rate4("USD", dayValue(2019, 3, 4), 300, 310)});
  OtherWorkstation other(data_ / "DEVIZAW.DBF", OtherWorkstation::Holds::Open);
  currencies::DEVFELV(dayValue(2019, 3, 4));
  EXPECT_EQ(browses, 0);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), "Az árfolyamrögzítő funkciót valaki már használja !");
  EXPECT_EQ(records("deviza").size(), 1u);
}

TEST_F(ForintRates, AMissingWorkCopyIsNamed) {
  model(false, false);
  currencies::DEVFELV(dayValue(2019, 3, 4));
  EXPECT_EQ(browses, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("DEVIZAW"), std::string::npos) << boxes[0];
}

TEST_F(ForintRates, TheListShowsTheDayOrTheNearestEarlierOne) {
  model(true);
  rows("deviza", {rate5("EUR", dayValue(2019, 2, 28), 1, 300, 310), rate5("EUR", dayValue(2019, 3, 1), 1, 301, 311),
                  rate5("USD", dayValue(2019, 3, 1), 1, 280, 290), rate5("USD", dayValue(2019, 3, 4), 1, 282, 292)});
  struct Case {
    Value asked;
    std::string title;
    std::vector<std::string> codes;
  };
  const Case cases[] = {
      {dayValue(2019, 3, 1), "Forint árfolyamok listája (2019.03.01)", {"EUR", "USD"}},
      {dayValue(2019, 3, 3), "Forint árfolyamok listája (2019.03.01)", {"EUR", "USD"}},  // a Sunday: the Friday before
      {dayValue(2019, 3, 20), "Forint árfolyamok listája (2019.03.04)", {"USD"}},         // after the last day: the last day
      {dayValue(2019, 2, 28), "Forint árfolyamok listája (2019.02.28)", {"EUR"}},
  };
  for (const Case& c : cases) {
    const int before = browses;
    currencies::DEVLIST(c.asked);
    ASSERT_EQ(browses, before + 1) << c.title;
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(help, WMG("KP"));
    EXPECT_EQ(codes(), c.codes) << c.title;
  }
  EXPECT_EQ(TableDesc(rt::publics::get("deviza")).title(), "Forint árfolyamok");
  EXPECT_TRUE(boxes.empty());

  currencies::DEVLIST(dayValue(2019, 2, 1));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Az adott napra nincs árfolyam adat !");

  // No date: every rate by date, with the date column of the five-field layout.
  currencies::DEVLIST(Value());
  EXPECT_EQ(title, "Forint árfolyamok");
  EXPECT_EQ(help, WMG("K8"));
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(show(shown[0][4]), show(dayValue(2019, 2, 28)));
  EXPECT_EQ(show(shown[3][4]), show(dayValue(2019, 3, 4)));
  EXPECT_EQ(columns.asArray()->size(), 6u);
  EXPECT_EQ(show(columns.asArray()->at(6)), show(Value(5)));
}

}  // namespace
}  // namespace vab::testing
