// The background task and its exit-time check over a small log: which invoice goes to the send
// with what, working days and the late list, the look-back depth, the sent list and its
// sub-number 9, the shared state between a pass and the exit check.
#include "tax/online/report_task.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/strings.h"
#include "tax/online/exchange_files.h"
#include "tax/online/log_fixture.h"

namespace vab::testing {
namespace {

using rt::Value;
namespace fs = std::filesystem;

struct LogRow {
  LogRow(std::string n, int s, int back, std::string r, std::string a2 = {}, std::string a3 = {},
         std::string st = {}, int k = 0)
      : number(std::move(n)), sub(s), daysBack(back), result(std::move(r)), answer2(std::move(a2)),
        answer3(std::move(a3)), station(std::move(st)), kind(k) {}
  std::string number;
  int sub;
  int daysBack;
  std::string result;
  std::string answer2;
  std::string answer3;
  std::string station;  // "" this workstation's key
  int kind;             // the request the row answers (1 a post, 3 a status query; 0 none)
};

class TaxReportTask : public TaxLogTest {
 protected:
  void SetUp() override {
    TaxLogTest::SetUp();
    makeLog();
    openDataDir();
    ASSERT_TRUE(tax::OSSZLADBF());
    tax::report_task_detail::reset();
    tax::exchange_detail::reset();
    // Tuesday 17 November 2026, 10:00.
    rt::clock::setFixedLocal(2026, 11, 17, 10);
    rt::registerFunction("ONLSZLAKULD", [this](rt::Args a) {
      std::string call = a[1].stringOr("?");
      if (a.count() >= 2 && a[2].isString()) call += "|" + a[2].asString();
      sends.push_back(call);
      if (call == failing) throw std::runtime_error("the service fell over");
      return Value();
    });
    rt::registerFunction("MEDIT", [this](rt::Args a) {
      shown.push_back(a[1].stringOr(""));
      titles.push_back(a[3].stringOr(""));
      return a[1];
    });
    rt::registerFunction("MOZIZ", [](rt::Args) { return Value(); });
    tax::report_task_detail::setWait([this](int h) {
      pauses.push_back(h);
      return static_cast<int>(pauses.size()) < passes;
    });
    tax::report_task_detail::setQuit([this] { ++quits; });
  }
  void TearDown() override {
    tax::report_task_detail::setWait({});
    tax::report_task_detail::setQuit({});
    tax::report_task_detail::reset();
    tax::exchange_detail::reset();
    rt::clock::setFixed(std::nullopt);
    TaxLogTest::TearDown();
  }
  void add(const std::vector<LogRow>& rows) {
    const std::string key = tax::OSUSERAZON(20);
    std::vector<std::vector<std::pair<const char*, Value>>> out;
    for (const LogRow& r : rows)
      out.push_back({{"OSSZLASZAM", Value(r.number)},
                     {"OSALSZAM", Value(r.sub)},
                     {"OSDATUM", Value(rt::clock::today() + (-r.daysBack))},
                     {"OSIDO", Value("09:00:00")},
                     {"OSEREDM", Value(r.result)},
                     {"OSVALASZ1", Value(r.kind)},
                     {"OSVALASZ2", Value(r.answer2)},
                     {"OSVALASZ3", Value(r.answer3)},
                     {"OSUSERAZ", Value(r.station.empty() ? key : r.station)}});
    seedTable("OSSZAMLA", out);
  }
  // One background pass: the task ends at its first pause.
  void backgroundPass() {
    passes = 1;
    tax::ONLSZLATASK(false);
  }
  std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
  double subNumberOf(const std::string& number) {
    EXPECT_TRUE(DBSELECT(rt::publics::get("OSSZAMLA"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    double sub = -1;
    for (w->goTop(); !w->eof(); w->skip(1))
      if (rt::rtrim(w->fieldGet(1).stringOr("")) == number) sub = w->fieldGet(2).numberOr(0);
    DB_IO(rt::publics::get("OSSZAMLA"), DBIO_CLOSE);
    return sub;
  }

  std::vector<std::string> sends, shown, titles;
  std::vector<int> pauses;
  std::string failing;
  int passes = 1, quits = 0;
};

TEST_F(TaxReportTask, EachInvoiceGetsWhatItStillNeeds) {
  const std::string token(48, 'T');
  add({{"B4", 1, 1, "ID0000000012", "", "", "", 1},  // the post's id, then the status row after it
       {"B4", 1, 1, "RECEIVED", "RECEIVED 2026-11-16", ""},
       {"B5", 1, 1, "DONE", "", ""},               // accepted once: finished
       {"B5", 1, 1, "Lezárt", "", ""},
       {"B1", 1, 1, "Lezárt", "", ""},
       {"B2", 1, 1, "", "", ""},                   // queued again
       {"B3", 1, 1, "ABCDEFGH12345678", "", "", "", 1},  // a transaction id
       {"BB", 1, 1, "TX7", "", "", "", 3},         // one of another length, its status query failed
       {"BC", 1, 1, "ABCDEFGH12345678", "", "", "", 5},  // no post's row: no transaction
       {"B6", 1, 1, "ABORTED", "hibás adószám", ""},
       {"B7", 1, 1, "Lezárt", "", "", "OTHER"},    // another workstation's
       {"6PEOLFSEMK", 1, 1, "Lezárt", "", ""},     // the connection test
       {"B8", 0, 1, "", "", ""},                   // the registration row only
       {"B9", 1, 0, token, "2026-11-17T09:00:00.000Z", "2026-11-17T10:05:00.000Z"},
       {"BA", 1, 0, token, "2026-11-17T09:00:00.000Z", "2026-11-17T09:55:00.000Z"}});
  failing = "B1";  // a failing invoice stops nothing
  backgroundPass();
  EXPECT_EQ(sorted(sends), sorted({"B1", "B2", "B3|ABCDEFGH12345678", "B4|ID0000000012", "B9|" + token, "BA", "BB|TX7"}));
  EXPECT_EQ(pauses, std::vector<int>{6000});
  EXPECT_EQ(tax::kommStat(), 0);
  EXPECT_EQ(rt::publics::get("nKommStat").numberOr(-1), 0);

  // On the service's test endpoint an aborted invoice is sent again; on production it is faulty.
  sends.clear();
  pauses.clear();
  rt::writeFileAtomic((data_ / "OSZTESZT.TXT").string(), "x");
  tax::exchange_detail::reset();
  backgroundPass();
  EXPECT_EQ(std::count(sends.begin(), sends.end(), "B6"), 1);

  sends.clear();
  fs::remove(data_ / "OSZTESZT.TXT");
  tax::exchange_detail::reset();
  tax::ONLSZLATASK(true);
  EXPECT_EQ(std::count(sends.begin(), sends.end(), "B6"), 0);
  ASSERT_EQ(shown.size(), 0u);  // it sent something: the next pass ends the check at once
  EXPECT_EQ(tax::kommStat(), 2);
}

TEST_F(TaxReportTask, FridayInvoiceIsSentOnTuesdayAndLateOnWednesday) {
  rt::clock::setFixedLocal(2026, 11, 13, 16);  // Friday
  add({{"F1", 1, 0, "Lezárt"}});
  struct Case {
    int day;
    int workingDays;
    bool sent;
  } cases[] = {{16, 1, true}, {17, 2, true}, {18, 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day);
    rt::clock::setFixedLocal(2026, 11, c.day, 10);
    EXPECT_EQ(tax::OSMUNKANAP(rt::Date::fromYmd(2026, 11, 13)), c.workingDays);
    sends.clear();
    tax::report_task_detail::reset();
    backgroundPass();
    EXPECT_EQ(sends, c.sent ? std::vector<std::string>{"F1"} : std::vector<std::string>{});
  }
  EXPECT_EQ(tax::OSMUNKANAP(rt::clock::today()), 0);
  // Good Friday and Easter Monday 2027 are no working days.
  rt::clock::setFixedLocal(2027, 3, 30, 10);
  EXPECT_EQ(tax::OSMUNKANAP(rt::Date::fromYmd(2027, 3, 25)), 1);

  // Late: listed at each exit, never sent, its row unchanged.
  rt::clock::setFixedLocal(2026, 11, 18, 10);
  for (int exit = 0; exit < 2; ++exit) {
    tax::report_task_detail::reset();
    shown.clear();
    tax::ONLSZLATASK(true);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Bejelentendő lejárt számlák: \r\nF1          " + rt::dtoc(rt::Date::fromYmd(2026, 11, 13)) + "\r\n\r\n");
    EXPECT_EQ(titles[0], "Számla bejelentés eredménye");
  }
  EXPECT_EQ(subNumberOf("F1"), 1);
}

TEST_F(TaxReportTask, SevenSentInvoicesSixALineListedOnce) {
  std::vector<LogRow> rows;
  for (int i = 1; i <= 7; ++i) rows.push_back({"202600000" + std::to_string(i), 1, 1, "DONE"});
  rows.push_back({"E1", 1, 2, "Hiba: 500", "Hiba: 500 Internal Server Error"});
  rows.push_back({"E1", 1, 2, "hibás", "a szolgáltatás hibát jelzett"});
  add(rows);
  tax::ONLSZLATASK(true);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0],
            "Elküldött számlák: \r\n2026000001, 2026000002, 2026000003, 2026000004, 2026000005, 2026000006\r\n"
            "2026000007\r\n\r\nBejelentendő hibás számlák: \r\nE1         (" +
                rt::dtoc(rt::Date::fromYmd(2026, 11, 15)) + " ) a szolgáltatás hibát jelzett\r\n");
  EXPECT_TRUE(sends.empty());
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(subNumberOf("202600000" + std::to_string(i)), 9);
  EXPECT_EQ(tax::kommStat(), 2);
  // At the next exit only the faulty invoice is left.
  tax::report_task_detail::reset();
  shown.clear();
  tax::ONLSZLATASK(true);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].find("Elküldött"), std::string::npos);
}

TEST_F(TaxReportTask, ALongLogShowsItsProgressAtExit) {
  std::vector<std::string> progress;
  rt::registerFunction("MOZIZ", [&](rt::Args a) {
    progress.push_back(a[1].isString() ? a[1].asString() + "|" + a[2].stringOr("") : "step");
    return Value();
  });
  std::vector<LogRow> rows;
  for (int i = 0; i < 100; ++i) rows.push_back({"X" + std::to_string(i), 1, 1, "DONE", "", "", "OTHER"});
  add(rows);
  tax::ONLSZLATASK(true);
  EXPECT_TRUE(progress.empty());  // 100 rows: no window
  add({{"X100", 1, 1, "DONE", "", "", "OTHER"}});
  tax::report_task_detail::reset();
  tax::ONLSZLATASK(true);
  ASSERT_GE(progress.size(), 3u);
  EXPECT_EQ(progress.front(), "E|Online számla jelentés ellenőrzése");
  EXPECT_EQ(progress.back(), "U|");
  EXPECT_EQ(std::count(progress.begin(), progress.end(), "step"), 100);
  EXPECT_TRUE(shown.empty());
}

TEST_F(TaxReportTask, TheLookBackDepth) {
  EXPECT_EQ(tax::OSVISSZANAP(), 30);
  const fs::path marker = data_ / "OSPOTLAS.TXT";
  const auto stamp = [&](int daysBack) {
    const auto back = rt::clock::now() - std::chrono::hours(24 * daysBack) - std::chrono::system_clock::now();
    fs::last_write_time(marker, fs::file_time_type::clock::now() +
                                    std::chrono::duration_cast<fs::file_time_type::duration>(back));
  };
  rt::writeFileAtomic(marker.string(), rt::dtoc(rt::clock::today() + (-10)) + "\r\n");
  stamp(1);
  EXPECT_EQ(tax::OSVISSZANAP(), 11);
  EXPECT_TRUE(fs::exists(marker));
  stamp(3);
  EXPECT_EQ(tax::OSVISSZANAP(), 30);
  EXPECT_FALSE(fs::exists(marker));

  // The scan stops at the depth; a last row older than it is still read.
  add({{"OLD2", 1, 41, "Lezárt"}, {"OLD1", 1, 40, "Lezárt"}});
  ASSERT_TRUE(DBSELECT(rt::publics::get("OSSZAMLA"), Value(false), Value(0)));
  auto list = tax::scanReportLog(false);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(rt::rtrim(list[0].number.stringOr("")), "OLD1");
  add({{"NEW", 1, 5, "Lezárt"}, {"NEW2", 1, 0, "Lezárt"}});
  ASSERT_TRUE(DBSELECT(rt::publics::get("OSSZAMLA"), Value(false), Value(0)));
  list = tax::scanReportLog(false);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(rt::rtrim(list[1].number.stringOr("")), "NEW");
}

TEST_F(TaxReportTask, TheSharedStateBetweenAPassAndTheExitCheck) {
  add({{"S1", 1, 1, "Lezárt"}});
  // An exit check has run: the task ends after its pass; an exit asked for: it quits then,
  // without its pause.
  for (int state : {2, 3}) {
    SCOPED_TRACE(state);
    tax::report_task_detail::reset(state);
    pauses.clear();
    quits = 0;
    passes = 5;
    tax::ONLSZLATASK(false);
    EXPECT_TRUE(pauses.empty());
    EXPECT_EQ(quits, state == 3 ? 1 : 0);
    EXPECT_EQ(tax::kommStat(), state);
  }
  // Passes follow each other 60 seconds apart until told to end.
  tax::report_task_detail::reset();
  pauses.clear();
  passes = 3;
  tax::ONLSZLATASK(false);
  EXPECT_EQ(pauses, (std::vector<int>{6000, 6000, 6000}));

  // The exit check while a pass decides: yes ends the program at once, no waits for the pass
  // and then checks.
  std::vector<std::string> asked;
  std::string answer;
  rt::registerFunction("RMESSAGEBOX", [&](rt::Args a) {
    asked.push_back(a[3].stringOr(""));
    EXPECT_EQ(a[5].stringOr(""), "IN");
    return Value(answer);
  });
  for (const char* a : {"I", "N"}) {
    SCOPED_TRACE(a);
    answer = a;
    tax::report_task_detail::reset(1);
    sends.clear();
    asked.clear();
    quits = 0;
    // The background pass goes on for three more waits of the check, then ends.
    tax::report_task_detail::setPassRunning(true);
    std::vector<int> statesWhileWaiting;
    tax::report_task_detail::setWait([&](int h) {
      if (h == 20) {
        statesWhileWaiting.push_back(tax::kommStat());
        if (statesWhileWaiting.size() == 3) tax::report_task_detail::setPassRunning(false);
      }
      return h == 20;
    });
    tax::ONLSZLATASK(true);
    EXPECT_EQ(statesWhileWaiting, (answer == "I" ? std::vector<int>{} : std::vector<int>{3, 3, 3}));
    EXPECT_EQ(tax::report_task_detail::passRunning(), answer == "I");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "A online számla jelentés még folyamatban van,|a kilépéskori ellenőrzés nem futtatható !|Ennek ellenére kilép ?");
    EXPECT_EQ(quits, answer == "I" ? 1 : 0);
    EXPECT_EQ(sends, answer == "I" ? std::vector<std::string>{} : std::vector<std::string>{"S1"});
    EXPECT_EQ(tax::kommStat(), 2);
  }
  // A second background task while one runs (a call text naming it) ends at once.
  tax::report_task_detail::reset();
  tax::report_task_detail::setWait([this](int h) { return pauses.push_back(h), false; });
  pauses.clear();
  sends.clear();
  int nested = 0;
  rt::registerFunction("ONLSZLAKULD", [&](rt::Args a) {
    sends.push_back(a[1].stringOr("?"));
    if (nested++ == 0) tax::ONLSZLATASK(false);
    return Value();
  });
  tax::ONLSZLATASK(false);
  EXPECT_EQ(sends, std::vector<std::string>{"S1"});
  EXPECT_EQ(pauses, std::vector<int>{6000});

  // The exit hook runs the exit check once for the threads that hold a logical last window.
  struct Thread : rt::Object {
    explicit Thread(Value w) : last(std::move(w)) {}
    std::string className() const override { return "Thread"; }
    Value getMember(std::string_view) override { return last; }
    Value last;
  };
  rt::publics::set("aThread", Value::array({Value(rt::ObjectPtr(std::make_shared<Thread>(Value()))),
                                            Value(rt::ObjectPtr(std::make_shared<Thread>(Value(true)))),
                                            Value(rt::ObjectPtr(std::make_shared<Thread>(Value(false))))}));
  tax::report_task_detail::reset();
  sends.clear();
  nested = 1;
  tax::ONLTASKZAR();
  EXPECT_EQ(sends, std::vector<std::string>{"S1"});
  EXPECT_EQ(tax::kommStat(), 2);
  rt::publics::set("aThread", Value::array({Value(rt::ObjectPtr(std::make_shared<Thread>(Value())))}));
  tax::report_task_detail::reset();
  sends.clear();
  tax::ONLTASKZAR();
  EXPECT_TRUE(sends.empty());

  // No log file: the task ends at once.
  fs::remove(data_ / "OSSZAMLA.DBF");
  tax::report_task_detail::reset();
  pauses.clear();
  tax::ONLSZLATASK(false);
  EXPECT_TRUE(pauses.empty());
}

}  // namespace
}  // namespace vab::testing
