// Promotional prices: which record the look-up answers with when periods overlap, and what the
// maintenance window writes, in the net and the gross entry mode. The form, the progress window
// and the browse are stood in: the browse stand-in types into the work table's cells as the
// clerk would.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include <sys/wait.h>
#include <unistd.h>

#include "master/master_fixture.h"
#include "master/prices/promo_prices.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"

namespace vab::testing {
namespace {

using rt::Value;
using Row = std::map<std::string, Value>;

rt::Date d(int m, int day) { return rt::Date::fromYmd(2024, m, day); }

struct Promo {
  const char* code;
  rt::Date from, to;
  double p1, p2 = 0;
};

class EditedCell : public rt::Object {
 public:
  explicit EditedCell(double v) : v_(v) {}
  std::string className() const override { return "XGET"; }
  Value callMethod(std::string_view name, rt::Args) override { return name == "GetData" ? Value::number(v_, 2) : Value(); }

 private:
  double v_;
};

class PromoTest : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("promo");
    makeCatalogueTable("SPECAR", (data_ / "SPECAR.DBF").string());
    openDataDir();
    rt::clock::setFixedLocal(2024, 3, 15, 12);
    workDirWas_ = std::getenv("VAB_WORK_DIR") ? std::getenv("VAB_WORK_DIR") : "";
    std::filesystem::create_directories(dir_ / "WORK");
    ::setenv("VAB_WORK_DIR", (dir_ / "WORK").c_str(), 1);
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      return Value(answer);
    });
    rt::registerFunction("MESSAGEBOX", [](rt::Args) { return Value("N"); });
    for (const char* n : {"ABLAKNYIT", "ABLAKZAR", "SAYGEN", "HELPCOLLECT", "HELPCLOSE", "MOZIZ", "SAVSETK", "RESTSETK", "SETKEY_R"})
      rt::registerFunction(n, [](rt::Args) { return Value(); });
    // An entry: its variable name and its VALID, so the form stand-in can check as the reader would.
    rt::registerFunction("GETGEN", [](rt::Args a) { return Value::array({a[9], a[7]}); });
    rt::registerFunction("READMODALR", [this](rt::Args a) {
      ++reads;
      entries = a[1];
      if (form) return Value(form());
      rt::assignVar("dKezd", Value(from));
      rt::assignVar("dVeg", Value(to));
      rt::assignVar("cACsop", Value(group));
      return Value(3);
    });
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      columns = a[4];
      marks = a[14];
      table::WorkArea* w = table::workAreas().area(static_cast<int>(a[13].numberOr(0)));
      EXPECT_NE(w, nullptr);
      if (!w) return Value();
      workFile = w->alias();
      for (w->goTop(); !w->eof(); w->skip()) {
        const std::string code(rt::rtrim(w->fieldGet(1).stringOr("")));
        shown[code] = {w->fieldGet(2).numberOr(-1), w->fieldGet(3).numberOr(-1), w->fieldGet(4).numberOr(-1),
                       w->fieldGet(5).numberOr(-1), w->fieldGet(6).numberOr(-1)};
        if (auto t = typed.find(code); t != typed.end())
          for (const auto& [field, v] : t->second) w->fieldPut(field, Value::number(v, 2));
      }
      if (duringBrowse) duringBrowse();
      return Value::array();
    });
    seedTable("agtor", std::vector<Row>{
                           {{"ASZAM", Value("A-1")}, {"ANEV", Value("Alma")}, {"ACSOP", Value("1")}, {"AAFA", Value("27")}},
                           {{"ASZAM", Value("A-10")}, {"ANEV", Value("Banán")}, {"ACSOP", Value("12")}, {"AAFA", Value("27")}},
                           {{"ASZAM", Value("B-1")}, {"ANEV", Value("Citrom")}, {"ACSOP", Value("2")}, {"AAFA", Value("5")}},
                       });
  }

  void TearDown() override {
    if (workDirWas_.empty()) ::unsetenv("VAB_WORK_DIR");
    else ::setenv("VAB_WORK_DIR", workDirWas_.c_str(), 1);
    rt::clock::setFixed(std::nullopt);
    closeDataDir();
  }

  void promos(const std::vector<Promo>& rows) {
    std::vector<Row> r;
    for (const Promo& p : rows)
      r.push_back({{"SPARCIKK", Value(p.code)}, {"SPARKEZD", Value(p.from)}, {"SPARVEG", Value(p.to)},
                   {"SPARAR1", Value::number(p.p1, 2)}, {"SPARAR2", Value::number(p.p2, 2)}});
    seedTable("specar", r);
  }

  // Every promotional record: article, first day, last day, price I, price II.
  std::vector<std::tuple<std::string, rt::Date, rt::Date, double, double>> stored() {
    std::vector<std::tuple<std::string, rt::Date, rt::Date, double, double>> out;
    EXPECT_TRUE(DBSELECT(rt::publics::get("specar"), Value(false), Value(0)));
    table::WorkArea& w = *table::workAreas().currentArea();
    for (w.goTop(); !w.eof(); w.skip())
      out.emplace_back(std::string(rt::rtrim(w.fieldGet(1).stringOr(""))), w.fieldGet(2).asDate(), w.fieldGet(3).asDate(),
                       w.fieldGet(4).numberOr(0), w.fieldGet(5).numberOr(0));
    return out;
  }

  bool workFilesLeft() const {
    for (const auto& e : std::filesystem::directory_iterator(dir_ / "WORK"))
      if (e.path().filename().string().starts_with("WS")) return true;
    return false;
  }

  std::string answer = "I", group;
  rt::Date from = d(3, 1), to = d(3, 31);
  std::vector<std::string> boxes;
  std::function<int()> form;
  std::function<void()> duringBrowse;
  int reads = 0;
  Value entries, columns, marks;
  std::string workFile;
  std::map<std::string, std::vector<double>> shown;            // code → W2..W6 as the browse got them
  std::map<std::string, std::map<int, double>> typed;          // code → work field → value typed
  std::string workDirWas_;
};

TEST_F(PromoTest, OverlappingPeriodsAnswerByTheOrderOfAdding) {
  const struct {
    std::vector<Promo> rows;
    const char* code;
    rt::Date at;
    double price;  // -1: no promotion
    rt::Date from, to;
  } cases[] = {
      // A (1-31) then B (10-20): B does not hold A's first day.
      {{{"A-1", d(3, 1), d(3, 31), 100}, {"A-1", d(3, 10), d(3, 20), 80}}, "A-1", d(3, 15), 100, d(3, 1), d(3, 31)},
      // B then A: A holds B's first day and replaces it.
      {{{"A-1", d(3, 10), d(3, 20), 80}, {"A-1", d(3, 1), d(3, 31), 100}}, "A-1", d(3, 15), 100, d(3, 1), d(3, 31)},
      // Both ends hold.
      {{{"A-1", d(3, 10), d(3, 20), 80}}, "A-1", d(3, 10), 80, d(3, 10), d(3, 20)},
      {{{"A-1", d(3, 10), d(3, 20), 80}}, "A-1", d(3, 20), 80, d(3, 10), d(3, 20)},
      {{{"A-1", d(3, 10), d(3, 20), 80}}, "A-1", d(3, 21), -1, {}, {}},
      // An empty last day never holds a date.
      {{{"A-1", d(3, 10), rt::Date(), 80}}, "A-1", d(3, 15), -1, {}, {}},
      // Another article's promotion whose code begins with this one is not this one's.
      {{{"A-10", d(3, 1), d(3, 31), 70}}, "A-1", d(3, 15), -1, {}, {}},
      {{{"A-10", d(3, 1), d(3, 31), 70}}, "A-10", d(3, 15), 70, d(3, 1), d(3, 31)},
  };
  for (const auto& c : cases) {
    DB_IO(rt::publics::get("specar"), DBIO_CLOSE);
    std::filesystem::remove(data_ / "SPECAR.DBF");
    for (const auto& e : std::filesystem::directory_iterator(data_))
      if (rt::upper(e.path().filename().string()).starts_with("SPECAR")) std::filesystem::remove(e.path());
    makeCatalogueTable("SPECAR", (data_ / "SPECAR.DBF").string());
    promos(c.rows);
    const rt::Date sentinel = d(1, 2);
    std::vector<Value> args{Value(c.code), Value(c.at), Value(sentinel)};
    const Value r = rt::callFunction("SPECARVAN", rt::Args(std::span<Value>(args)));
    if (c.price < 0) {
      EXPECT_TRUE(r.isArray() && r.asArray()->size() == 0) << c.code << " " << rt::dtoc(c.at);
      EXPECT_EQ(args[1].asDate(), c.at);
      EXPECT_EQ(args[2].asDate(), sentinel);
      continue;
    }
    ASSERT_EQ(r.asArray()->size(), 4u) << rt::dtoc(c.at);
    EXPECT_EQ(r.asArray()->at(1).numberOr(0), c.price) << rt::dtoc(c.at);
    EXPECT_EQ(args[1].asDate(), c.from);
    EXPECT_EQ(args[2].asDate(), c.to);
  }
}

TEST_F(PromoTest, ExactStartTakesTheLastAddedOfTheDayAndLeavesTheDatesAlone) {
  promos({{"A-1", d(3, 1), d(3, 10), 10}, {"A-1", d(3, 5), d(3, 31), 20}, {"A-1", d(3, 1), d(3, 31), 30}});
  const int callerArea = table::workAreas().current();
  std::vector<Value> args{Value("A-1"), Value(d(3, 1)), Value(), Value(-1)};
  const Value r = rt::callFunction("SPECARVAN", rt::Args(std::span<Value>(args)));
  EXPECT_EQ(r.asArray()->at(1).numberOr(0), 30);
  EXPECT_EQ(args[3].numberOr(0), 3);
  EXPECT_EQ(args[1].asDate(), d(3, 1));
  EXPECT_TRUE(args[2].isNil());
  EXPECT_EQ(table::workAreas().current(), callerArea);
  args = {Value("A-1"), Value(d(3, 2)), Value(), Value(-1)};
  EXPECT_EQ(rt::callFunction("SPECARVAN", rt::Args(std::span<Value>(args))).asArray()->size(), 0u);
  EXPECT_EQ(args[3].numberOr(-1), 0);
}

TEST_F(PromoTest, ApprovedRunOverwritesPricesOfTheDayAndAddsTypedRowsOfTheGroup) {
  promos({{"A-1", d(3, 1), d(3, 20), 100, 90}, {"A-1", d(2, 1), d(2, 28), 55}});
  group = "1";
  typed["A-1"] = {{3, 95}};   // price II
  typed["A-10"] = {{2, 50}};  // price I
  prices::SPECARROGZ();
  // Group "1" takes A-1 and A-10 ("12"), never B-1; A-1 shows the stored prices of the day.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown["A-1"], (std::vector<double>{100, 90, 0, 0, 1}));
  EXPECT_EQ(shown["A-10"], (std::vector<double>{0, 0, 0, 0, 0}));
  // Net mode: price III, IV, I, II after the code and the name.
  ASSERT_EQ(columns.asArray()->size(), 6u);
  for (size_t i = 3; i <= 6; ++i) EXPECT_EQ(columns.asArray()->at(i).numberOr(0), (std::vector<int>{4, 5, 2, 3})[i - 3]);
  // The stored last day stays, the new row takes the period entered.
  using T = std::tuple<std::string, rt::Date, rt::Date, double, double>;
  EXPECT_EQ(stored(), (std::vector<T>{T{"A-1", d(3, 1), d(3, 20), 100, 95}, T{"A-1", d(2, 1), d(2, 28), 55, 0},
                                      T{"A-10", d(3, 1), d(3, 31), 50, 0}}));
  EXPECT_FALSE(workFilesLeft());
  // The price cells refuse a negative price, any other column is not edited.
  const auto& m = marks.asArray()->items;
  ASSERT_EQ(m.size(), 6u);
  EXPECT_FALSE(m[0].logicalOr(true));
  for (double v : {-0.01, 0.0, 12.5}) {
    rt::registerFunction("XGETACTIVE", [v](rt::Args) { return Value(rt::ObjectPtr(std::make_shared<EditedCell>(v))); });
    for (size_t i = 2; i < 6; ++i) EXPECT_EQ(rt::evalBlock(m[i]).logicalOr(false), v >= 0) << v;
  }
}

TEST_F(PromoTest, RefusedOrLeftRunWritesNothingAndRemovesTheWorkTable) {
  promos({{"A-1", d(3, 1), d(3, 20), 100}});
  typed["A-1"] = {{2, 1}};
  typed["B-1"] = {{2, 2}};
  answer = "N";
  prices::SPECARROGZ();
  EXPECT_EQ(shown.size(), 3u);  // no group: every article
  EXPECT_EQ(stored().size(), 1u);
  EXPECT_EQ(std::get<3>(stored()[0]), 100);
  EXPECT_FALSE(workFilesLeft());
  // Esc on the form: no browse at all.
  shown.clear();
  form = [] { return 27; };
  prices::SPECARROGZ();
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(stored().size(), 1u);
}

TEST_F(PromoTest, FormAsksAgainWithoutAFirstDayAndRefusesAnEndBeforeIt) {
  int step = 0;
  form = [&] {
    ++step;
    if (step == 1) return 3;  // nothing typed
    rt::assignVar("dKezd", Value(d(3, 10)));
    rt::assignVar("dVeg", Value(d(3, 9)));
    // The last entry's VALID: an end before the first day is refused.
    const Value valid = entries.asArray()->items.back().asArray()->at(2);
    EXPECT_FALSE(rt::evalBlock(valid).logicalOr(true));
    rt::assignVar("dVeg", Value(d(3, 10)));
    EXPECT_TRUE(rt::evalBlock(valid).logicalOr(false));
    return 3;
  };
  answer = "I";
  typed["B-1"] = {{2, 5}};
  prices::SPECARROGZ();
  EXPECT_EQ(reads, 2);
  EXPECT_EQ(boxes.front(), "Töltse ki a dátumokat !");
  ASSERT_EQ(stored().size(), 1u);
  EXPECT_EQ(std::get<1>(stored()[0]), d(3, 10));
  EXPECT_EQ(std::get<2>(stored()[0]), d(3, 10));
}

TEST_F(PromoTest, GrossModeShowsWithVatAndStoresOnlyEditedCellsBackNet) {
  std::ofstream(data_ / "DMERLEG.TXT") << "";
  promos({{"A-1", d(3, 1), d(3, 31), 100, 99.99}});
  typed["A-1"] = {{2, 254}};     // price I edited; price II (99.99 → 127.0) left alone
  typed["B-1"] = {{3, 105}};     // VAT 5: 105.0 gross is 100.0 net
  typed["A-10"] = {{4, 127.03}};  // 100.0236 → 100.0
  prices::SPECARROGZ();
  EXPECT_EQ(shown["A-1"], (std::vector<double>{127, 127, 0, 0, 1}));
  for (size_t i = 3; i <= 6; ++i) EXPECT_EQ(columns.asArray()->at(i).numberOr(0), static_cast<double>(i - 1));
  std::map<std::string, std::vector<double>> net;
  DBSELECT(rt::publics::get("specar"), Value(false), Value(0));
  table::WorkArea& w = *table::workAreas().currentArea();
  for (w.goTop(); !w.eof(); w.skip())
    net[std::string(rt::rtrim(w.fieldGet(1).stringOr("")))] = {w.fieldGet(4).numberOr(0), w.fieldGet(5).numberOr(0),
                                                               w.fieldGet(6).numberOr(0)};
  EXPECT_EQ(net["A-1"], (std::vector<double>{200, 99.99, 0}));
  EXPECT_EQ(net["B-1"], (std::vector<double>{0, 100, 0}));
  EXPECT_EQ(net["A-10"], (std::vector<double>{0, 0, 100}));
}

// Two workstations enter the same period: the one that writes second finds the record the first
// one added meanwhile and overwrites it instead of adding a second record of that day.
TEST_F(PromoTest, ASecondWorkstationWritingTheSamePeriodOverwritesInsteadOfDoubling) {
  int prepared[2], go[2];
  ASSERT_EQ(::pipe(prepared), 0);
  ASSERT_EQ(::pipe(go), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(120);
    typed["A-1"] = {{2, 60}};
    duringBrowse = [&] {
      char c = 'p';
      (void)!::write(prepared[1], &c, 1);
      (void)!::read(go[0], &c, 1);
    };
    prices::SPECARROGZ();
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  char c = 0;
  ASSERT_EQ(::read(prepared[0], &c, 1), 1);
  typed["A-1"] = {{2, 40}, {3, 7}};
  prices::SPECARROGZ();
  ASSERT_EQ(stored().size(), 1u);
  table::workAreas().closeAll();
  (void)!::write(go[1], "g", 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  using T = std::tuple<std::string, rt::Date, rt::Date, double, double>;
  EXPECT_EQ(stored(), (std::vector<T>{T{"A-1", d(3, 1), d(3, 31), 60, 0}}));
}

TEST_F(PromoTest, ListShowsEveryRecordReadOnly) {
  promos({{"A-1", d(3, 1), d(3, 31), 100}, {"B-1", d(3, 1), d(3, 31), 5}});
  Value title;
  rt::registerFunction("KODBROWSE", [&](rt::Args a) {
    title = a[3].asArray()->at(1);
    columns = a[4];
    marks = a[14];
    EXPECT_EQ(table::workAreas().currentArea()->alias(), "SPECAR");
    return Value();
  });
  rt::callFunction("SPECARLST");
  EXPECT_EQ(title.stringOr(""), "Akciós eladási árak");
  ASSERT_EQ(columns.asArray()->size(), 8u);
  EXPECT_EQ(columns.asArray()->at(8).numberOr(0), 3);  // the last day last
  for (const Value& m : marks.asArray()->items) EXPECT_FALSE(m.logicalOr(true));
}

TEST(PromoGross, ToOneDecimalBothWays) {
  const struct {
    double in, rate, gross, net;
  } cases[] = {{100, 27, 127, 78.7}, {99.99, 27, 127, 78.7}, {127, 27, 161.3, 100}, {10, 0, 10, 10}, {0.05, 5, 0.1, 0},
               {-10.05, 0, -10.1, -10.1}};
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(prices::promoGross(c.in, c.rate), c.gross) << c.in;
    EXPECT_DOUBLE_EQ(prices::promoNet(c.in, c.rate), c.net) << c.in;
  }
}

}  // namespace
}  // namespace vab::testing
