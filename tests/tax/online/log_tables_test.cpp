// The report log and the technical users: descriptors, whether an invoice is known to the log
// and was ever accepted, rows written by two workstations at once, the secrets read back only
// through their decoder.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "tax/online/log_fixture.h"
#include "tax/online/notices.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "station_process.h"
#include "platform/rt/strings.h"
#include "platform/table/dbf.h"
#include "platform/table/index.h"
#include "util/scrambler.h"

namespace vab::testing {
namespace {

using rt::Value;
using Fields = std::map<int, Value>;

class TaxLog : public TaxLogTest {};

Fields row(const char* number, const char* result, int kind = 1) {
  return {{1, Value(number)}, {2, Value(1)}, {3, Value(rt::clock::today())}, {4, Value(rt::clock::timeString())},
          {5, Value(result)}, {6, Value(kind)}};
}

TEST_F(TaxLog, DescriptorsAreBuiltOnceAndTheLogFileSaysWhetherReportingIsInstalled) {
  EXPECT_FALSE(tax::OSSZLADBF());
  const Value log = rt::publics::get("OSSZAMLA");
  ASSERT_TRUE(TableDesc::isDescriptor(log));
  TableDesc d(log);
  EXPECT_EQ(d.title(), "Online számla jelentés napló");
  EXPECT_EQ(d.indexCount(), 1);
  EXPECT_EQ(d.index(1).key, "OSSZLASZAM");
  EXPECT_EQ(d.index(1).title.stringOr(""), "Számlazám");
  EXPECT_EQ(log.asArray()->at(2).asArray()->size(), 7u);
  EXPECT_EQ(TableDesc(rt::publics::get("OSUGYINT")).title(), "Technikai felhasználó");
  makeLog();
  openDataDir();
  rt::publics::set("OSSZAMLA", log);  // a second call only tests the file
  EXPECT_TRUE(tax::OSSZLADBF());
  EXPECT_EQ(rt::publics::get("OSSZAMLA").asArray(), log.asArray());
  EXPECT_FALSE(tax::BEJELVOLT("A-123"));
  // No technical-user table here: the same message, nothing read.
  EXPECT_FALSE(tax::technicalUserSecret(7));
  EXPECT_EQ(messages.size(), 1u);
}

TEST_F(TaxLog, KnownToTheLogAndEverAccepted) {
  for (bool stationField : {true, false}) {
    SCOPED_TRACE(stationField ? "9 fields" : "8 fields");
    makeLog(stationField);
    openDataDir();
    // Stored in mixed order: the index brings an invoice's rows together.
    for (const Fields& f : {row("A-1", "Lezárt"), row("A-2", "DONE"), row("A-3", "ABORTED", 3), row("A-2", "", 5),
                            row("A-4", "Lezárt"), row("A-3", "Lezárt"), row("A-2", "Lezárt"), row("A-10", "DONE", 3),
                            row("A-6", "Lezárt"), row("A-6", "DONE.")})
      ASSERT_TRUE(tax::writeLogRow(f));
    const struct {
      const char* number;
      bool known;
      bool before, after;  // lNotDone as the caller sets it, and afterwards
    } cases[] = {
        {"A-1", true, false, true},    // only "Lezárt"
        {"A-2", true, true, false},    // "DONE" (padded to the field) followed by later rows
        {"A-3", true, false, true},    // "ABORTED" is no acceptance
        {"A-4", true, false, true},
        {"A-10", true, true, false},
        {"A-6", true, true, false},    // a settled duplicate's "DONE." is an acceptance too
        {"A-5", false, true, true},    // not logged: lNotDone untouched
        {"A-5", false, false, false},
        {"A-", false, true, true},     // a beginning of a number is no number
    };
    for (const auto& c : cases) {
      bool notDone = c.before;
      EXPECT_EQ(tax::BEJELVOLT(c.number, &notDone), c.known) << c.number;
      EXPECT_EQ(notDone, c.after) << c.number;
      // By name, lNotDone passed by reference.
      Value args[] = {Value(c.number), Value(c.before)};
      EXPECT_EQ(rt::callFunction("BEJELVOLT", rt::Args(args)).logicalOr(!c.known), c.known) << c.number;
      EXPECT_EQ(args[1].logicalOr(!c.after), c.after) << c.number;
    }
    // Field 9 only where the table has it; a row update keeps the others.
    ASSERT_TRUE(DBSELECT(rt::publics::get("OSSZAMLA"), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    EXPECT_EQ(w->fieldCount(), stationField ? 9 : 8);
    w->goTo(1);
    EXPECT_EQ(w->fieldGet(5).stringOr(""), std::string("Lezárt") + std::string(42, ' '));
    if (stationField) {
      EXPECT_EQ(w->fieldGet(9).stringOr(""), "WS01" + std::string(16, ' '));
    }
    // A list of the log open in this task keeps its place while a row is written.
    w->goTo(3);
    ASSERT_TRUE(tax::writeLogRow({{7, Value("PROCESSING  10:00:00")}, {8, Value("1")}}, 1));
    ASSERT_EQ(table::workAreas().currentArea(), w);
    EXPECT_EQ(w->recNo(), 3u);
    w->goTo(1);
    EXPECT_EQ(std::string(rt::rtrim(w->fieldGet(1).stringOr(""))), "A-1");
    EXPECT_EQ(std::string(rt::rtrim(w->fieldGet(7).stringOr(""))), "PROCESSING  10:00:00");
    EXPECT_EQ(w->lastRec(), 10u);
    closeDataDir();
    makeDataDir("tax");
  }
}

// A transaction id is what the service's schema types it as, on a row of a post or a status
// query: never told by its length.
TEST_F(TaxLog, ATransactionIsToldByItsTypeAndItsRowsKind) {
  const struct {
    const char* result;
    double kind;
    const char* id;
  } cases[] = {
      {"TX1", 1, "TX1"},                                            // the service's ids are 1 to 30 characters
      {"T0MG3YR0LCRLZ01A", 1, "T0MG3YR0LCRLZ01A"},
      {"A+b_123456789012345678901234567", 1, ""},                    // 31: too long
      {"A+b_12345678901234567890123456", 1, "A+b_12345678901234567890123456"},
      {"  TX7  ", 3, "TX7"},                                        // a status query left waiting
      {"DONE", 3, ""},                                              // the status the service gave
      {"ABORTED", 3, ""},
      {"PROCESSING", 3, ""},
      {"TX-1", 1, ""},                                              // no such character in an id
      {"Lezárt", 1, ""},
      {"TX1", 5, ""},                                               // a token row holds no transaction
      {"TX1", 0, ""},                                               // nor the closing or a queued row
      {"", 1, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(tax::rowTransaction(c.result, c.kind), c.id) << c.result << " kind " << c.kind;
  // An invoice's waiting transaction of any length is asked about, never posted again.
  makeLog();
  openDataDir();
  for (const Fields& f : {row("B-1", "TX1"), row("B-1", "TX1", 3), row("B-2", "T0MG3YR0LCRLZ01AB3"), row("B-2", "DONE", 3)})
    ASSERT_TRUE(tax::writeLogRow(f));
  EXPECT_EQ(tax::openTransaction("B-1"), "TX1");
  EXPECT_EQ(tax::openTransaction("B-2"), "");
}

// A text the log's code page lacks goes in with "?" and the clerk is told which invoice and
// field; the rows of a technical annulment carry sub-number 2.
TEST_F(TaxLog, LostCharactersAreToldAndAnAnnulmentsRowsStandApart) {
  makeLog();
  openDataDir();
  tax::clearNotices();
  Fields f = row("C-1", "DONE", 3);
  f[7] = Value("DONE|Részletek : WARN|A \u201evevő\u201d neve hiányzik");
  ASSERT_TRUE(tax::writeLogRow(f));
  ASSERT_TRUE(tax::writeLogRow(row("C-1", "Lezárt")));  // every character held: nothing said
  const std::vector<tax::Notice> said = tax::notices();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].invoice, "C-1");
  EXPECT_NE(said[0].text.find("Válasz2"), std::string::npos) << said[0].text;
  EXPECT_NE(said[0].text.find("2 karakter"), std::string::npos) << said[0].text;
  {
    tax::AnnulmentRows annulment;
    ASSERT_TRUE(tax::writeLogRow(row("C-2", "TX9")));
  }
  ASSERT_TRUE(tax::writeLogRow(row("C-2", "TX10")));
  EXPECT_TRUE(tax::annulmentTransaction("C-2", "TX9"));
  EXPECT_FALSE(tax::annulmentTransaction("C-2", "TX10"));
  ASSERT_TRUE(DBSELECT(rt::publics::get("OSSZAMLA"), Value(false), Value(0)));
  table::WorkArea* w = table::workAreas().currentArea();
  w->goTo(3);
  EXPECT_EQ(w->fieldGet(2).numberOr(0), 2);
  w->goTo(4);
  EXPECT_EQ(w->fieldGet(2).numberOr(0), 1);
  tax::clearNotices();
}

TEST_F(TaxLog, TwoWorkstationsWritingAtOnceKeepEveryRowWithItsOwnKey) {
  makeLog();
  openDataDir();
  ASSERT_TRUE(tax::OSSZLADBF());
  constexpr int kRows = 40;
  std::vector<pid_t> kids;
  for (const char* ws : {"MENTWS07", "MENTWS08"}) {
    kids.push_back(elsewhere([this, ws] {
      tax::station_key_detail::reset();
      realRetries();
      station(ws);
      if (!waitFor(dir_ / "GO")) return 2;
      for (int i = 0; i < kRows; ++i)
        if (!tax::writeLogRow(row(("B-" + std::string(ws + 6) + "-" + std::to_string(i)).c_str(), "Lezárt"))) return 1;
      return 0;
    }));
  }
  touch(dir_ / "GO");
  for (pid_t p : kids) EXPECT_EQ(reap(p), 0);
  EXPECT_TRUE(messages.empty());
  ASSERT_TRUE(DBSELECT(rt::publics::get("OSSZAMLA"), Value(false), Value(0)));
  table::WorkArea* w = table::workAreas().currentArea();
  ASSERT_EQ(w->lastRec(), 2u * kRows);
  std::map<std::string, std::set<std::string>> byStation;
  for (w->goTop(); !w->eof(); w->skip(1))
    byStation[std::string(rt::rtrim(w->fieldGet(9).stringOr("")))].insert(std::string(rt::rtrim(w->fieldGet(1).stringOr(""))));
  ASSERT_EQ(byStation.size(), 2u);
  for (const char* ws : {"WS07", "WS08"}) {
    ASSERT_EQ(byStation[ws].size(), static_cast<size_t>(kRows)) << ws;
    EXPECT_TRUE(byStation[ws].count("B-" + std::string(ws + 2) + "-0")) << ws;
  }
  bool notDone = false;
  EXPECT_TRUE(tax::BEJELVOLT("B-08-39", &notDone));
  EXPECT_TRUE(notDone);
}

TEST_F(TaxLog, SecretsAreStoredScrambledAndReadOnlyThroughTheirDecoder) {
  makeLog();
  makeUsers();
  openDataDir();
  ASSERT_TRUE(tax::OSSZLADBF());
  EXPECT_EQ(tax::OSUGYINTKIF(3), "");
  EXPECT_FALSE(tax::technicalUserSecret(5));
  EXPECT_FALSE(tax::technicalUser());
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0], "Az \"Online számla techn.felhasználó lista\" menüponttal|adja meg a technikai felhasználó adatait !");
  messages.clear();

  const std::string password = "Jelszo-Teszt#1", signing = "ab-1c2d-3e4f5a6b7c8d9e0f1a2b3c4d", exchange = "0123456789ABCDEF";
  appendRecord("OSUGYINT", std::vector<std::pair<const char*, Value>>{
      {"OUKOD", Value("1")}, {"OUNEV", Value("Demo Kft.")}, {"OUADOSZAM", Value("12345676")},
      {"OUFELHNEV", Value("techuser1")}, {"OUJELSZO", Value(tax::scrambledSecret(password))},
      {"OUALAIRO", Value(tax::scrambledSecret(signing))}, {"OUCSERE", Value(tax::scrambledSecret(exchange))}});
  table::workAreas().closeAll();
  EXPECT_EQ(tax::OSUGYINTKIF(3), "12345676");
  EXPECT_EQ(tax::OSUGYINTKIF(4), "techuser1");
  EXPECT_EQ(tax::technicalUserSecret(5).value_or(""), password);
  EXPECT_EQ(tax::technicalUserSecret(6).value_or(""), signing);
  EXPECT_EQ(tax::technicalUserSecret(7).value_or(""), exchange);
  EXPECT_FALSE(tax::technicalUserSecret(4));
  const auto user = tax::technicalUser();
  ASSERT_TRUE(user);
  EXPECT_EQ(user->taxNumber, "12345676");
  EXPECT_EQ(user->login, "techuser1" + std::string(21, ' '));  // as stored
  EXPECT_EQ(user->password, password);
  EXPECT_EQ(user->signingKey, signing);
  EXPECT_EQ(user->exchangeKey, exchange);
  // By name the secrets are not answered at all.
  for (int f : {5, 6, 7}) EXPECT_EQ(rt::callFunction("OSUGYINTKIF", {Value(f)}).stringOr("?"), "") << f;
  EXPECT_EQ(rt::callFunction("OSUGYINTKIF", {Value(4)}).stringOr(""), "techuser1");
  EXPECT_TRUE(messages.empty());
  // The file holds none of them in the clear.
  table::workAreas().closeAll();
  std::ifstream in(data_ / "OSUGYINT.DBF", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_NE(bytes.find("techuser1"), std::string::npos);
  for (const std::string& s : {password, signing, exchange}) EXPECT_EQ(bytes.find(s), std::string::npos) << s;
}

}  // namespace
}  // namespace vab::testing

namespace vab::testing {
namespace {

// A workstation killed before any write of a log row leaves either no step of the invoice or
// the whole row; the next writer and the look-up work on.
TEST_F(TaxLog, AWriterKilledBeforeAnyWriteLeavesNoHalfRow) {
  bool finished = false;
  for (int n = 1; n < 40 && !finished; ++n) {
    SCOPED_TRACE("killed before write " + std::to_string(n));
    table::workAreas().closeAll();
    std::filesystem::remove(data_ / "OSSZAMLA.DBF");
    for (const auto& e : std::filesystem::directory_iterator(data_))
      if (rt::upper(e.path().stem().string()) == "OSSZAMLA") std::filesystem::remove(e.path());
    makeLog();
    openDataDir();
    ASSERT_TRUE(tax::OSSZLADBF());
    ASSERT_TRUE(tax::writeLogRow(row("K-0", "DONE", 3)));
    const pid_t kid = elsewhere([n] {
      int writes = 0;
      const auto kill = [&writes, n] {
        if (++writes == n) ::_exit(42);
      };
      table::DbfFile::setWriteHook(kill);
      table::IndexFile::setWriteHook(kill);
      const bool ok = tax::writeLogRow(row("K-1", "Lezárt"));
      table::workAreas().closeAll();
      return ok ? 0 : 1;
    });
    const int rc = reap(kid);
    ASSERT_TRUE(rc == 42 || rc == 0) << rc;
    finished = rc == 0;
    table::workAreas().closeAll();
    ASSERT_TRUE(DBSELECT(rt::publics::get("OSSZAMLA"), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    int steps = 0;
    for (w->goTop(); !w->eof(); w->skip(1)) {
      if (w->fieldGet(2).numberOr(0) != 1) continue;  // a blank appended row is no step
      const std::string number(rt::rtrim(w->fieldGet(1).stringOr("")));
      if (number == "K-0") continue;
      ++steps;
      EXPECT_EQ(number, "K-1");
      EXPECT_EQ(std::string(rt::rtrim(w->fieldGet(5).stringOr(""))), "Lezárt");
      EXPECT_EQ(std::string(rt::rtrim(w->fieldGet(9).stringOr(""))), "WS01");
    }
    EXPECT_LE(steps, 1);
    bool notDone = false;
    EXPECT_EQ(tax::BEJELVOLT("K-1", &notDone), steps == 1);
    EXPECT_TRUE(tax::BEJELVOLT("K-0", &notDone));
    EXPECT_FALSE(notDone);
    ASSERT_TRUE(tax::writeLogRow(row("K-1", "Lezárt")));
    EXPECT_TRUE(tax::BEJELVOLT("K-1", &notDone));
    EXPECT_TRUE(notDone);
  }
  EXPECT_TRUE(finished);
}

}  // namespace
}  // namespace vab::testing
