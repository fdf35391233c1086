// Posting a count: the differences against the frozen stock as correction movements posted to
// the live stock, equal lines merged, stock not counted zeroed when asked, the marker that
// refuses a second posting, and the tables a run must have to itself.
#include <signal.h>

#include <set>

#include "db/counters/counters.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "util/value_text.h"
#include "station_process.h"
#include "stock/stocktaking/post/count_post_fixture.h"

namespace vab::testing {
namespace {

namespace fs = std::filesystem;

const char* const kDay = "20240315";

TEST_F(CountPostTest, DifferencesAreCorrectedOnceAndEqualLinesMerged) {
  prices("C-300", 12.5, 9);
  frozen({{1, "A-100", 6, 60}, {1, "B-200", 10, 150}, {2, "B-200", 5, 50}, {1, "C-200", 3, 3}}, false);
  // The live stock has moved on since the count was opened: 3 more of B-200.
  appendStock(rt::publics::get("raktar"), {{1, "A-100", 6, 60}, {1, "B-200", 13, 195}, {2, "B-200", 5, 50}, {1, "C-200", 3, 3}});
  // A deleted line takes no part, not even in the merge.
  lines({{"A-100", 5}, {"A-100", 3}, {"B-200", 4}, {"C-300", 7}, {"A-100", 100, true}, {"C-200", 3}});
  // The live stock table open in the task as a window leaves it: the book is still the frozen one.
  ASSERT_TRUE(DBSELECT(rt::publics::get("raktar"), Value(false), Value(1)));
  count::selectCount("40315", true);
  count::LELTARFELD(Value(true));
  count::LELTARRESET();
  table::workAreas().closeAll();
  EXPECT_EQ(movements(), (std::vector<PostedCorrection>{{10, 0, 1, kDay, "A-100", 2, 10, "L240315N"},
                                            {11, 1, 0, kDay, "B-200", 6, 15, "L240315C"},
                                            {10, 0, 1, kDay, "C-300", 7, 12.5, "L240315N"}}));
  EXPECT_EQ(live(1, "A-100"), 8);
  EXPECT_EQ(live(1, "B-200"), 7);
  EXPECT_EQ(live(1, "C-300"), 7);
  EXPECT_EQ(live(2, "B-200"), 5);
  EXPECT_EQ(countLines(), (std::vector<CountedLine>{{"A-100", 8}, {"A-100", 0, true}, {"B-200", 4}, {"C-300", 7}, {"A-100", 100, true},
                                             {"C-200", 3}}));
  EXPECT_EQ(text("LEL40315.TXT"), okMarker());

  // Posted: a second run is refused with the marker's text and changes nothing.
  post();
  EXPECT_TRUE(shown("A leltár adatok feldolgozása már megtörtént !\r\n" + okMarker()));
  EXPECT_EQ(movements().size(), 3u);
  EXPECT_EQ(live(1, "A-100"), 8);
}

// The count keeps its own date: posted years later it is still the 15 March of its files.
TEST_F(CountPostTest, TheCountIsDatedByItsOwnDay) {
  rt::clock::setFixedLocal(2030, 6, 1, 12);
  frozen({{1, "A-100", 1, 10}});
  lines({{"A-100", 2}});
  post();
  ASSERT_EQ(movements().size(), 1u);
  EXPECT_EQ(movements()[0].date, kDay);
  EXPECT_EQ(movements()[0].voucher, "L240315N");
}

TEST_F(CountPostTest, StockNotCountedIsZeroedOnlyWhenBothQuestionsAreYes) {
  struct Case {
    std::deque<std::string> answers;
    std::vector<PostedCorrection> expected;
  };
  const PostedCorrection counted{10, 0, 1, kDay, "A-100", 1, 0, "L240315N"};  // only warehouse 2 had it: priced 0
  const std::vector<Case> cases = {
      {{"I", "I"}, {counted, {10, 0, 1, kDay, "B-200", 2, 10, "L240315N"}}},
      {{"I", "N"}, {counted}},
      {{"N"}, {counted}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers.size() > 1 ? c.answers[1] : c.answers[0]);
    TearDown();
    SetUp();
    std::ofstream(data_ / "LELTNULL.TXT") << "";
    // Below 0.01 is no stock; another warehouse's stock is not this count's.
    frozen({{1, "B-200", -2, -20}, {1, "C-300", 0.004, 1}, {2, "A-100", 5, 50}});
    lines({{"A-100", 1}});
    answers = c.answers;
    post();
    EXPECT_EQ(movements(), c.expected);
    const std::vector<CountedLine> after = countLines();
    EXPECT_EQ(after.size(), c.expected.size());
    if (c.expected.size() == 2) {
      EXPECT_EQ(after.back(), (CountedLine{"B-200", 0}));
    }
  }
}

// A price the movement cannot hold is named and its line left out, never posted at 0; the
// marker then still closes the count.
TEST_F(CountPostTest, APriceTooWideForTheMovementIsNamedNotZeroed) {
  frozen({{1, "B-200", 1, 5000000000.0}, {1, "A-100", 4, 40}});
  lines({{"B-200", 0}, {"A-100", 3}});
  post();
  EXPECT_EQ(movements(), (std::vector<PostedCorrection>{{11, 1, 0, kDay, "A-100", 1, 10, "L240315C"}}));
  EXPECT_TRUE(shown("B-200: 5000000000.00"));
  EXPECT_EQ(live(1, "B-200"), 1);
  EXPECT_EQ(text("LEL40315.TXT"), okMarker());
}

// The book is decided on its decimals: 0.3 in and 0.1 out counted 0.2 is no difference (no
// correction of 0 under a voucher of its own), and 0.21 in and 0.2 out is 0.01 of stock that the
// zeroing writes off, not a hair below 0.01.
TEST_F(CountPostTest, QuantitiesInThousandthsAreComparedOnTheirDecimals) {
  std::ofstream(data_ / "LELTNULL.TXT") << "";
  frozen({{1, "A-100", 0, 0}, {1, "B-200", 0, 0}});
  count::selectCount("40315", true);
  const Value stock = count::countStock();
  ASSERT_TRUE(DBSELECT(stock, Value(false), Value(1)));
  table::WorkArea* w = table::workAreas().currentArea();
  for (w->goTop(); !w->eof(); w->skip(1)) {
    const bool a = rt::rtrim(w->fieldGet(2).stringOr("")) == "A-100";
    ASSERT_TRUE(DB_IO(stock, DBIO_RLOCK));
    w->fieldPut(6, Value::number(a ? 0.3 : 0.21, 3));
    w->fieldPut(8, Value::number(a ? 0.1 : 0.2, 3));
    DB_IO(stock, DBIO_COMMIT);
    DB_IO(stock, DBIO_UNLOCK);
  }
  DB_IO(stock, DBIO_CLOSE);
  count::LELTARRESET();
  lines({{"A-100", 0.2}});
  answers = {"I", "I"};
  post();
  EXPECT_EQ(movements(), (std::vector<PostedCorrection>{{11, 1, 0, kDay, "B-200", 0.01, 0, "L240315C"}}));
}

// With the counter table the vouchers are counter numbers: a run of shortages draws one.
TEST_F(CountPostTest, ShortagesOnlyDrawOneVoucherNumber) {
  rt::publics::set("lKulcsDbf", Value(true));
  rt::publics::set("cTphKod", Value("1"));
  frozen({{1, "A-100", 4, 40}, {1, "B-200", 5, 50}});
  lines({{"A-100", 3}, {"B-200", 1}});
  const Value day(rt::Date::fromYmd(2024, 3, 15));
  const Value next = UJSORSZ(Value("FORGBIZ"), Value(1), day, Value(false), Value(true), Value("1"));
  const double before = UJSORSZ(Value("FORGBIZ"), Value(1), day, Value(false)).numberOr(0);
  post();
  const std::vector<PostedCorrection> m = movements();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].voucher, m[1].voucher);
  EXPECT_EQ(m[0].voucher, std::string(rt::alltrim(DATATOSTR(next))));
  EXPECT_EQ(UJSORSZ(Value("FORGBIZ"), Value(1), day, Value(false)).numberOr(0), before + 1);
  EXPECT_EQ(text("LEL40315.TXT"), okMarker());
}

// A count whose lines, frozen copy or movements another station holds is not posted.
TEST_F(CountPostTest, ATableHeldElsewhereStopsTheRunWithAMessage) {
  frozen({{1, "A-100", 4, 40}});
  lines({{"A-100", 3}});
  struct Case {
    const char* what;
    std::function<Value()> table;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"frozen copy", [] { return count::countStock(); }, "A raktár állomány használatban van, a feldolgozás nem indítható !"},
      {"count lines", [] { return count::countLines(); }, "A leltár állomány használatban van, a feldolgozás nem indítható !"},
      {"movements", [] { return rt::publics::get("forg"); }, "A mozgás állomány használatban van, a feldolgozás nem indítható !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    table::workAreas().closeAll();
    const fs::path ready = dir_ / "READY", done = dir_ / "DONE";
    fs::remove(ready);
    fs::remove(done);
    const pid_t peer = elsewhere([&] {
      count::selectCount("40315", true);
      if (!DBSELECT(c.table(), Value(true), Value(1))) return 1;
      touch(ready);
      return waitFor(done) ? 0 : 2;
    });
    ASSERT_TRUE(waitFor(ready));
    boxes.clear();
    post();
    touch(done);
    EXPECT_EQ(reap(peer), 0);
    EXPECT_TRUE(shown(c.message));
    EXPECT_TRUE(movements().empty());
    EXPECT_FALSE(fs::exists(data_ / "LEL40315.TXT"));
  }
  post();
  EXPECT_EQ(movements().size(), 1u);
}

// A station killed before any single write of the posting: the next run completes it, and
// nothing is posted twice. With the counter table the vouchers are drawn with their lines: each
// kill leaves the two vouchers drawn once, in order and without a gap, or not at all.
TEST_F(CountPostTest, KilledBeforeEveryWriteTheRerunCompletesAndNeverPostsTwice) {
  rt::publics::set("cTphKod", Value("1"));
  prices("C-300", 12.5);
  frozen({{1, "A-100", 6, 60}, {1, "B-200", 10, 150}});
  lines({{"A-100", 5}, {"A-100", 3}, {"B-200", 4}, {"C-300", 7}});
  table::workAreas().closeAll();
  const fs::path pristine = dir_ / "PRISTINE";
  fs::create_directories(pristine);
  for (const auto& e : fs::directory_iterator(data_))
    if (e.is_regular_file()) fs::copy_file(e.path(), pristine / e.path().filename());
  const auto restore = [&] {
    table::workAreas().closeAll();
    for (const auto& e : fs::directory_iterator(data_))
      if (e.is_regular_file()) fs::remove(e.path());
    for (const auto& e : fs::directory_iterator(pristine)) fs::copy_file(e.path(), data_ / e.path().filename());
  };
  const Value day(rt::Date::fromYmd(2024, 3, 15));
  const auto counter = [&] { return UJSORSZ(Value("FORGBIZ"), Value(1), day, Value(false)).numberOr(0); };
  const double first = UJSORSZ(Value("FORGBIZ"), Value(1), day, Value(false), Value(true), Value("1")).numberOr(0);
  const double counterBefore = counter();
  const auto journals = [&] {
    int n = 0;
    for (const auto& e : fs::directory_iterator(data_)) n += rt::upper(e.path().filename().string()).ends_with(".JRN");
    return n;
  };
  struct Case {
    const char* what;
    bool counterTable;
    std::string surplus, shortage;
    double drawn;  // numbers the counter passes
  } cases[] = {
      {"the count's own vouchers", false, "L240315N", "L240315C", 0},
      {"counter vouchers", true, rt::fixedText(first, 0), rt::fixedText(first + 1, 0), 2},
  };
  for (const Case& c : cases) {
    rt::publics::set("lKulcsDbf", Value(c.counterTable));
    const std::vector<PostedCorrection> expected{{10, 0, 1, kDay, "A-100", 2, 10, c.surplus},
                                                 {11, 1, 0, kDay, "B-200", 6, 15, c.shortage},
                                                 {10, 0, 1, kDay, "C-300", 7, 12.5, c.surplus}};
    int killedRuns = 0;
    for (int killAt = 1;; ++killAt) {
      SCOPED_TRACE(std::string(c.what) + ", killed before write " + std::to_string(killAt));
      restore();
      const pid_t child = ::fork();
      if (child == 0) {
        auto writes = std::make_shared<int>(0);
        const auto count = [writes, killAt] {
          if (++*writes == killAt) ::raise(SIGKILL);
        };
        table::DbfFile::setWriteHook(count);
        table::IndexFile::setWriteHook(count);
        post();
        ::_exit(0);
      }
      int status = 0;
      ::waitpid(child, &status, 0);
      const bool killed = WIFSIGNALED(status);
      table::workAreas().closeAll();
      // The run after it, on another station.
      post();
      EXPECT_EQ(movements(), expected);
      EXPECT_EQ(live(1, "A-100"), 8);
      EXPECT_EQ(live(1, "B-200"), 4);
      EXPECT_EQ(live(1, "C-300"), 7);
      EXPECT_EQ(text("LEL40315.TXT"), okMarker());
      EXPECT_EQ(counter(), counterBefore + c.drawn);
      EXPECT_EQ(journals(), 0);
      table::workAreas().closeAll();
      const std::vector<CountedLine> after = countLines();
      EXPECT_EQ(std::count_if(after.begin(), after.end(), [](const CountedLine& l) { return !l.deleted; }), 3);
      if (!killed) break;
      ++killedRuns;
      if (::testing::Test::HasFailure()) break;
    }
    EXPECT_GT(killedRuns, 10) << c.what;
  }
}

// Two stations storing count corrections at once, each voucher drawn by its unit: every
// voucher once, the counter past all of them and no number left out.
TEST_F(CountPostTest, TwoStationsStoringAtOnceDrawDifferentVouchers) {
  rt::publics::set("lKulcsDbf", Value(true));
  rt::publics::set("cTphKod", Value("1"));
  const rt::Date date = rt::Date::fromYmd(2024, 3, 15);
  const Value day(date);
  const double first = UJSORSZ(Value("FORGBIZ"), Value(1), day, Value(false), Value(true), Value("1")).numberOr(0);
  const double counterBefore = UJSORSZ(Value("FORGBIZ"), Value(1), day, Value(false)).numberOr(0);
  table::workAreas().closeAll();
  constexpr int kRuns = 8;
  const fs::path go = dir_ / "GO";
  std::vector<pid_t> stations;
  for (const char* article : {"A-100", "B-200"})
    stations.push_back(elsewhere([&, article] {
      if (!waitFor(go)) return 2;
      for (int i = 0; i < kRuns; ++i) {
        count::Correction shortage{11, 1, 0, date, article, 1, 10, ""}, surplus{10, 0, 1, date, article, 2, 10, ""};
        if (!count::storeCorrections({shortage, surplus}, false, false, Value("1"))) return 3;
      }
      return 0;
    }));
  touch(go);
  for (const pid_t p : stations) EXPECT_EQ(reap(p), 0);
  const std::vector<PostedCorrection> m = movements();
  ASSERT_EQ(m.size(), 4u * kRuns);
  std::set<std::string> vouchers, wanted;
  for (const PostedCorrection& c : m) vouchers.insert(c.voucher);
  for (int k = 0; k < 4 * kRuns; ++k) wanted.insert(rt::fixedText(first + k, 0));
  EXPECT_EQ(vouchers, wanted);
  EXPECT_EQ(UJSORSZ(Value("FORGBIZ"), Value(1), day, Value(false)).numberOr(0), counterBefore + 4 * kRuns);
}

// The menu call chooses the count and asks before it starts.
TEST_F(CountPostTest, TheMenuRunChoosesTheCountAndAsksFirst) {
  frozen({{1, "A-100", 4, 40}});
  lines({{"A-100", 3}});
  answers = {"N"};
  rt::callFunction("LELTARFELD");
  EXPECT_TRUE(shown("A leltár adatok feldolgozása indítható ?"));
  EXPECT_TRUE(movements().empty());
  EXPECT_FALSE(fs::exists(data_ / "LEL40315.TXT"));
  answers = {"I"};
  rt::callFunction("LELTARFELD");
  EXPECT_EQ(movements().size(), 1u);
  EXPECT_EQ(live(1, "A-100"), 3);
  // A caller that names no count gets none: the base table is never posted.
  count::LELTARFELD(Value(true));
  EXPECT_EQ(movements().size(), 1u);
}

}  // namespace
}  // namespace vab::testing
