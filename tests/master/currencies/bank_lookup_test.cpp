// The bank-rate lookup: the day's rate of a kind per one unit, the default bank of
// "MNBARF.TXT", the forint in another base, the last known rate with its question, and every
// road out of it ending: accepted, supplied through the entry, refused, or no entry allowed.
#include <fstream>

#include "currency_fixture.h"
#include "platform/rt/settings_scope.h"

namespace vab::testing::currencies {
namespace {

namespace cur = vab::currencies;

Row bankRate(const char* bank, const char* code, rt::Date d, double unit, double buy, double sell, double mid = 0,
             double usd = 0) {
  auto n = [](double v) { return Value::number(v); };
  return {{"ARBANK", Value(bank)}, {"ARDEV", Value(code)}, {"ARDAT", Value(d)},     {"AREGYS", n(unit)},
          {"ARVETEL", n(buy)},     {"ARELAD", n(sell)},    {"ARKOZEP", n(mid)}, {"ARUSD", n(usd)}};
}

class CurLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.make({nullptr, false, true});
    dir.open([] { rt::publics::set("lEv2000", Value(true)); });
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      letters.push_back(a[5].stringOr(""));
      return Value(answer);
    });
    // The bank-rate entry: records its calls and, when told, appends the day's rate.
    rt::registerFunction("DEVFELV1", [this](rt::Args a) {
      entries.push_back(a.count() >= 3 ? "fill" : "entry");
      // ARF stays open under the lookup: the row goes into its work area as the entry writes it.
      if (supply) {
        table::WorkArea* w = table::workAreas().area(table::workAreas().areaOf("ARF"));
        EXPECT_NE(w, nullptr);
        if (w && DB_IO(rt::publics::get("arf"), DBIO_APPEND)) {
          for (const auto& [name, v] : *supply) w->fieldPut(name, v);
          w->commit();
          w->unlockAll();
        }
      }
      return Value();
    });
    dir.seed("arf", {bankRate("MNB  ", "EUR", ymd(2019, 3, 1), 1, 301, 311, 306, 1.13),
                     bankRate("MNB  ", "EUR", ymd(2019, 3, 3), 1, 303, 313, 308, 1.14),
                     bankRate("MNB  ", "EUR", ymd(2019, 3, 5), 1, 305, 315, 310, 1.15),
                     bankRate("MNB  ", "JPY", ymd(2019, 3, 4), 100, 38000, 39000, 38500, 0.9),
                     bankRate("OTP  ", "EUR", ymd(2019, 3, 4), 1, 299, 319, 309, 0)});
  }
  void TearDown() override { dir.close(); }
  Value look(const char* code, const char* bank, rt::Date d, const char* kind, bool ask = false, bool pair = false,
             Value entry = Value(true), Value base = Value()) {
    return cur::ARFVISZFL(Value(code), Value(bank), Value(d), Value(kind), Value(ask), Value(pair), entry, base);
  }
  static double n(const Value& v) { return v.numberOr(-1); }

  CurrencyDir dir;
  std::vector<std::string> boxes, letters, entries;
  std::string answer = "E";
  std::optional<Row> supply;
};

TEST_F(CurLookup, TheDaysRateOfEachKindPerUnit) {
  const bool deletedWas = rt::currentTask().settings.deleted;
  rt::currentTask().settings.deleted = false;  // the lookup hides them for its own run only
  EXPECT_DOUBLE_EQ(n(look("JPY", "MNB  ", ymd(2019, 3, 4), "V")), 380);
  EXPECT_DOUBLE_EQ(n(look("JPY", "MNB  ", ymd(2019, 3, 4), "E")), 390);
  EXPECT_DOUBLE_EQ(n(look("JPY", "MNB  ", ymd(2019, 3, 4), "K")), 385);
  EXPECT_DOUBLE_EQ(n(look("JPY", "MNB  ", ymd(2019, 3, 4), "U")), 0.009);
  const Value all = look("JPY", "MNB  ", ymd(2019, 3, 4), "O");
  ASSERT_TRUE(all.isArray());
  EXPECT_DOUBLE_EQ(all.asArray()->at(1).numberOr(0), 380);
  EXPECT_DOUBLE_EQ(all.asArray()->at(2).numberOr(0), 390);
  EXPECT_DOUBLE_EQ(all.asArray()->at(3).numberOr(0), 0.009);
  // The first exact hit comes plain, also with the pair form.
  EXPECT_DOUBLE_EQ(n(look("EUR", "OTP", ymd(2019, 3, 4), "V", true, true)), 299);
  // The forint in euro: the euro in forints.
  EXPECT_DOUBLE_EQ(n(look("HUF", "MNB  ", ymd(2019, 3, 3), "K", false, false, Value(true), Value("EUR"))), 308);
  // A cross rate: the yen in euro through the dollar values.
  EXPECT_NEAR(n(look("JPY", "MNB  ", ymd(2019, 3, 4), "K", false, false, Value(true), Value("USD"))), 0.009, 1e-12);
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(entries.empty());
  // The record reader by name, on the current record: the yen's buy rate per unit.
  ASSERT_TRUE(DBSELECT(rt::publics::get("arf"), Value(false), Value(3)));
  ASSERT_TRUE(table::workAreas().currentArea()->seek(Value("MNB  JPY20190304")));
  std::vector<Value> args{Value(), Value("JPY"), Value("MNB  "), Value(ymd(2019, 3, 4)), Value("V")};
  EXPECT_TRUE(rt::callFunction("ARFTOLT", rt::Args(std::span<Value>(args))).logicalOr(false));
  EXPECT_DOUBLE_EQ(args[0].numberOr(0), 380);
  // The deleted setting is back.
  EXPECT_FALSE(rt::currentTask().settings.deleted);
  rt::currentTask().settings.deleted = deletedWas;
}

TEST_F(CurLookup, TheBankOfTheMarkerFileStandsForEveryBank) {
  {
    std::ofstream(dir.file("MNBARF.TXT")) << "  OTP \r\nother\r\n";
  }
  cur::currencies_detail::resetLookupForTests();
  EXPECT_DOUBLE_EQ(n(look("EUR", "MNB  ", ymd(2019, 3, 4), "V")), 299);
  EXPECT_DOUBLE_EQ(n(look("EUR", "", ymd(2019, 3, 4), "E")), 319);
  // Read once a run: a changed file counts from the next start.
  std::filesystem::remove(dir.file("MNBARF.TXT"));
  EXPECT_DOUBLE_EQ(n(look("EUR", "XYZ", ymd(2019, 3, 4), "V")), 299);
  // A longer first line is cut to the five characters of a bank code.
  {
    std::ofstream(dir.file("MNBARF.TXT")) << "MNB  Magyar Nemzeti Bank\n";
  }
  cur::currencies_detail::resetLookupForTests();
  EXPECT_DOUBLE_EQ(n(look("EUR", "OTP", ymd(2019, 3, 3), "V")), 303);
}

TEST_F(CurLookup, TheLastKnownRateNeverOneDatedAfterTheAskedDay) {
  struct Case {
    const char* name;
    rt::Date asked;
    const char* kind;
    bool ask;
    std::string answer;
    double rate;
    rt::Date date;
    size_t boxes;
  } cases[] = {
      {"03-04 silently: the 03-03 rate", ymd(2019, 3, 4), "V", false, "", 303, ymd(2019, 3, 3), 0},
      {"03-04 accepted", ymd(2019, 3, 4), "E", true, "E", 313, ymd(2019, 3, 3), 1},
      {"03-04 refused: 0 with the known date", ymd(2019, 3, 4), "V", true, "N", 0, ymd(2019, 3, 3), 1},
      {"03-04 left with Esc", ymd(2019, 3, 4), "V", true, " ", 0, ymd(2019, 3, 3), 1},
      {"02-20: every rate later, buy", ymd(2019, 2, 20), "V", false, "", 0, ymd(2019, 3, 1), 0},
      {"02-20: every rate later, middle", ymd(2019, 2, 20), "K", true, "E", 0, ymd(2019, 3, 1), 1},
      {"after the last: the 03-05 rate", ymd(2019, 4, 1), "K", false, "", 310, ymd(2019, 3, 5), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    answer = c.answer;
    const Value r = look("EUR", "MNB", c.asked, c.kind, c.ask, true);
    ASSERT_TRUE(r.isArray());
    EXPECT_DOUBLE_EQ(r.asArray()->at(1).numberOr(-1), c.rate);
    EXPECT_EQ(r.asArray()->at(2).asDate(), c.date);
    EXPECT_EQ(boxes.size(), c.boxes);
    EXPECT_TRUE(entries.empty());  // the pair form never opens the entry by itself
  }
  rt::DateFormatScope format("yyyy.mm.dd");
  boxes.clear();
  answer = "E";
  look("EUR", "MNB", ymd(2019, 2, 20), "V", true, true);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].substr(0, boxes[0].find(",|")),
            "Az adott napra, bankra és devizára nincsen adat!|Az utolsó ismert árfolyam dátuma: 2019.03.01");
  const Value all = look("EUR", "MNB", ymd(2019, 2, 20), "O");
  ASSERT_TRUE(all.isArray());
  for (const Value& v : all.asArray()->items) EXPECT_EQ(v.numberOr(-1), 0);
}

TEST_F(CurLookup, EveryRoadOutOfTheQuestionEnds) {
  const Row day = bankRate("MNB  ", "EUR", ymd(2019, 3, 4), 1, 304, 314);
  struct Case {
    const char* name;
    bool pair;
    bool entryAllowed;
    std::string answer;
    bool supplies;
    double rate;
    const char* entries;  // the entry's calls, in order
    const char* letters;  // of the question
  } cases[] = {
      {"supplied in the fill-in entry", true, true, "P", true, 304, "fill", "PEN"},
      {"fill-in entry left without the rate", true, true, "P", false, 0, "fill", "PEN"},
      {"refused", true, true, "N", false, 0, "", "PEN"},
      {"no entry allowed: nothing to supply", true, false, "E", false, 303, "", "EN"},
      {"plain form: the entry first, then the question", false, true, "N", false, 0, "entry", "PEN"},
      {"plain form: supplied at the first entry", false, true, "N", true, 304, "entry", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.close();
    SetUp();
    boxes.clear(), letters.clear(), entries.clear();
    answer = c.answer;
    supply = c.supplies ? std::optional<Row>(day) : std::nullopt;
    const Value r = look("EUR", "MNB", ymd(2019, 3, 4), "V", true, c.pair, Value(c.entryAllowed));
    const Value rate = r.isArray() ? r.asArray()->at(1) : r;
    EXPECT_DOUBLE_EQ(rate.numberOr(-1), c.rate);
    std::string got;
    for (const auto& e : entries) got += (got.empty() ? "" : " ") + e;
    EXPECT_EQ(got, c.entries);
    std::string asked;
    for (const auto& l : letters) asked += l;
    EXPECT_EQ(asked, c.letters);
    if (c.pair && c.supplies) {
      EXPECT_EQ(r.asArray()->at(2).asDate(), ymd(2019, 3, 4));
    }
  }
}

TEST_F(CurLookup, ABankWithoutTheCurrencyIsSaidAndEnds) {
  struct Case {
    const char* name;
    bool pair, entryAllowed;
    const char* entries;
    size_t boxes;
  } cases[] = {
      {"pair form: 0, nothing said", true, true, "", 0},
      {"plain, entry allowed: said, the entry once", false, true, "entry", 1},
      {"plain, no entry allowed: said, no entry", false, false, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear(), entries.clear();
    const Value r = look("GBP", "MNB", ymd(2019, 3, 4), "V", true, c.pair, Value(c.entryAllowed));
    EXPECT_EQ((r.isArray() ? r.asArray()->at(1) : r).numberOr(-1), 0);
    std::string got;
    for (const auto& e : entries) got += (got.empty() ? "" : " ") + e;
    EXPECT_EQ(got, c.entries);
    EXPECT_EQ(boxes.size(), c.boxes);
    if (c.boxes) {
      EXPECT_EQ(boxes.back(), "Az adott bankra és devizára nincsen adat !");
    }
  }
}

}  // namespace
}  // namespace vab::testing::currencies
