// Document counters and running identifiers: the document-number composition, the counter edge
// cases, and numbers drawn by two processes at once (no number twice, none skipped), also when
// the counter row does not exist yet.
#include "db/counters/counters.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>

#include "db/access/access.h"
#include "db/counters/counter_rows.h"
#include "db/data_dir_fixture.h"
#include "db/engine/engine.h"
#include "database_server.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/server.h"
#include "platform/table/table.h"

using namespace vab;
namespace fs = std::filesystem;
using rt::Value;
using vab::testing::ix;

namespace {

class CounterTest : public vab::testing::DataDirTest {
 protected:
  CounterTest() : DataDirTest("counters", "I", [](int) { ::usleep(1000); }) {}
  void resetState() override { counters_detail::resetForTests(); }

  // Where ALLOMANY is made and read by the helpers below.
  virtual std::string allomanyPath() const { return root_ + "/ALLOMANY.DBF"; }

  // ALLOMANY with three fields (two-digit years) or four (four-digit years).
  void makeAllomany(bool fourFields = true) {
    std::vector<table::FieldDef> f{{"ALLNEV", 'C', 8, 0}, {"ALLSORSZ", 'N', 10, 0}, {"ALLEV", 'N', 4, 0}};
    if (fourFields) f.push_back({"EZRED", 'C', 1, 0});
    table::createTable(allomanyPath(), f);
    rt::publics::set("allomany", allomanyDescriptor());
  }
  static Value allomanyDescriptor() {
    return makeDescriptor(TableHead{"ALLOMANY", "Counters", false, {}}, Value::array({Value("Name"), Value("Number"), Value("Year")}),
                          {}, {ix("ALL_NEV", "ALLNEV"), ix("ALL_NEVS", "ALLNEV+STR(ALLEV,4)")});
  }
  // Sets a counter row directly.
  void setRow(const std::string& name, double value, int year = 0) {
    table::OpenSpec s;
    s.file = allomanyPath();
    s.alias = "SETROW";
    int a = table::workAreas().use(s);
    auto* wa = table::workAreas().area(a);
    ASSERT_TRUE(wa->append());
    wa->fieldPut(1, Value(name));
    wa->fieldPut(2, Value::number(value));
    if (year) wa->fieldPut(3, Value(year));
    wa->commit();
    table::workAreas().close(a);
  }
  // The counter field of every row of a name (and year).
  std::vector<double> rows(const std::string& name, int year = 0) {
    table::OpenSpec s;
    s.file = allomanyPath();
    s.alias = "ROWS";
    int a = table::workAreas().use(s);
    auto* wa = table::workAreas().area(a);
    std::vector<double> out;
    for (uint32_t r = 1; r <= wa->lastRec(); ++r) {
      wa->goTo(r);
      if (std::string(rt::rtrim(wa->fieldGet(1).stringOr(""))) == name && wa->fieldGet(3).numberOr(0) == year)
        out.push_back(wa->fieldGet(2).numberOr(-1));
    }
    table::workAreas().close(a);
    return out;
  }
};

// The counter table on a server database, where a station whose VAB_DATABASE names it finds it.
class ServerCounterTest : public CounterTest {
 protected:
  void SetUp() override {
    CounterTest::SetUp();
    db_ = std::make_unique<vab::testing::TestDatabase>();
    ASSERT_TRUE(db_->ok()) << db_->error();
    setServerDatabase(db_->location());
  }
  void TearDown() override {
    CounterTest::TearDown();
    setServerDatabase(std::nullopt);
    db_.reset();
  }
  std::string allomanyPath() const override { return table::server::pathOf(db_->location(), "ALLOMANY.DBF"); }

  std::unique_ptr<vab::testing::TestDatabase> db_;
};

// The first take of a counter whose row is missing makes the row on the server as on files,
// under the server's creation lock: while another station holds it the take waits, asks, and
// on a no hands out no number and makes no row.
TEST_F(ServerCounterTest, AMissingRowIsMadeUnderTheServersCreationLock) {
  makeAllomany();
  ASSERT_TRUE(DBSELECT(rt::publics::get("allomany")));
  table::OpenSpec s;
  s.file = allomanyPath();
  s.alias = "HOLDER";
  rt::Task other("holder");
  table::WorkArea* held = nullptr;
  {
    rt::TaskScope ts(other);
    held = table::workAreas().area(table::workAreas().use(s));
    ASSERT_TRUE(held && held->file().lockHeader(1));
  }
  int asked = 0;
  rt::registerFunction("MESSAGEBOX", [&](rt::Args) {
    ++asked;
    return Value("N");
  });
  EXPECT_EQ(UJSORSZ(Value("UJ"), Value(1), {}, Value(true)).asNumber(), 0);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(rows("UJ").empty());
  {
    rt::TaskScope ts(other);
    held->file().unlockHeader();
    table::workAreas().closeAll();
  }
  EXPECT_EQ(UJSORSZ(Value("UJ"), Value(5), {}, Value(true)).asNumber(), 1);
  EXPECT_EQ(UJSORSZ(Value("UJ"), Value(1), {}, Value(true)).asNumber(), 6);
  EXPECT_EQ(rows("UJ"), std::vector<double>{6});
  EXPECT_EQ(asked, 1);
}

TEST(DocumentNumber, CompositionTable) {
  struct Case {
    double number;
    int year;
    bool four;
    int site;
    bool text;
    Value want;
  };
  const Case cases[] = {
      {42, 2019, true, 3, true, Value("2019300042")},
      {42, 2019, false, 3, true, Value("19300042")},
      {1, 2019, true, 12, true, Value("2019C00001")},
      {1, 2019, true, 10, true, Value("2019A00001")},
      {42, 2019, true, 3, false, Value::number(2019.0 * 1000000 + 3 * 100000 + 42)},
      {50001, 2019, true, 12, false, Value::number(2019.0 * 1000000 + 2 * 100000 + 50001)},
      {7, 2024, false, 0, false, Value::number(24.0 * 1000000 + 7)},
  };
  for (const auto& c : cases) {
    Value got = composeDocumentNumber(c.number, c.year, c.four, c.site, siteCharacter(c.site), c.text);
    EXPECT_TRUE(rt::valuesEqual(got, c.want, true)) << rt::debugString(got) << " want " << rt::debugString(c.want);
  }
  EXPECT_EQ(siteCharacter(9), "9");
  EXPECT_EQ(siteCharacter(11), "B");
}

TEST_F(CounterTest, TakeAndReadOfAnExistingCounter) {
  makeAllomany();
  setRow("PARTNER", 10);
  EXPECT_EQ(UJSORSZ(Value("PARTNER"), Value(3), {}, Value(false)).asNumber(), 11);
  EXPECT_EQ(rows("PARTNER"), std::vector<double>{10});
  EXPECT_EQ(UJSORSZ(Value("partner"), Value(3), {}, Value(true)).asNumber(), 11);
  EXPECT_EQ(rows("PARTNER"), std::vector<double>{13});
  // Through the registry, as stored texts call it.
  EXPECT_EQ(rt::callFunction("UJSORSZ", {Value("PARTNER"), Value(1), Value(), Value(true)}).asNumber(), 14);
}

TEST_F(CounterTest, MissingCounterIsCreatedByTheFirstTakeOnly) {
  makeAllomany();
  EXPECT_EQ(UJSORSZ(Value("FORG")).asNumber(), 1);
  EXPECT_TRUE(rows("FORG").empty());
  EXPECT_EQ(UJSORSZ(Value("FORG"), Value(5), {}, Value(true)).asNumber(), 1);
  EXPECT_EQ(rows("FORG"), std::vector<double>{5});
  EXPECT_EQ(UJSORSZ(Value("FORG"), Value(1), {}, Value(true)).asNumber(), 6);
}

TEST_F(CounterTest, OffsetStartOfSitesFromTen) {
  makeAllomany();
  setRow("KESZLET", 0);  // written before the indexes exist: they are built with it
  Value d(rt::Date::fromYmd(2019, 5, 2));
  Value n = UJSORSZ(Value("SZLAFEJ"), Value(1), d, Value(true), Value(true), Value(12), Value("N"));
  EXPECT_EQ(n.asNumber(), 2019.0 * 1000000 + 2 * 100000 + 50001);
  EXPECT_EQ(rows("SZLAFEJ", 2019), std::vector<double>{50001});
  // The text form has no offset.
  Value t = UJSORSZ(Value("SZLATXT"), Value(1), d, Value(true), Value(true), Value(12), Value("C"));
  EXPECT_EQ(t.stringOr(""), "2019C00001");
  // A row at 0 gets the offset on read and take; a row above 0 is continued.
  EXPECT_EQ(UJSORSZ(Value("KESZLET"), Value(1), {}, Value(false), {}, Value(12), Value("N")).asNumber(), 50001);
  EXPECT_EQ(UJSORSZ(Value("KESZLET"), Value(1), {}, Value(true), {}, Value(12), Value("N")).asNumber(), 50001);
  EXPECT_EQ(UJSORSZ(Value("KESZLET"), Value(1), {}, Value(true), {}, Value(12), Value("N")).asNumber(), 50002);
  EXPECT_EQ(rows("KESZLET"), std::vector<double>{50002});
}

TEST_F(CounterTest, YearsAndYearlessAreSeparateCounters) {
  makeAllomany();
  Value y19(rt::Date::fromYmd(2019, 1, 1)), y20(rt::Date::fromYmd(2020, 1, 1));
  for (int i = 0; i < 2; ++i) UJSORSZ(Value("BIZ"), Value(1), y19, Value(true));
  UJSORSZ(Value("BIZ"), Value(1), y20, Value(true));
  EXPECT_EQ(UJSORSZ(Value("BIZ"), Value(1), y19).asNumber(), 3);
  EXPECT_EQ(UJSORSZ(Value("BIZ"), Value(1), y20).asNumber(), 2);
  EXPECT_EQ(UJSORSZ(Value("BIZ")).asNumber(), 1);
}

TEST_F(CounterTest, ThreeFieldTableComposesTwoDigitYears) {
  makeAllomany(false);
  Value d(rt::Date::fromYmd(2019, 3, 3));
  EXPECT_EQ(UJSORSZ(Value("SZ"), Value(1), d, Value(true), Value(true), Value(3), Value("C")).stringOr(""), "19300001");
}

TEST_F(CounterTest, PerSiteInvoiceCounterUnderTheParentPath) {
  // The counter table in the parent of the site's data directory.
  makeAllomany();
  fs::create_directory(root_ + "/site");
  rt::setTaskDataDir(root_ + "/site");
  SETPATH(Value::array({Value(""), Value("..\\")}));
  EXPECT_EQ(UJSORSZ(Value("SZLAFEJ"), Value(1), {}, Value(true), {}, Value(4)).asNumber(), 1);
  EXPECT_EQ(rows("SZLAFEJ4").size(), 1u);
  EXPECT_TRUE(rows("SZLAFEJ").empty());
}

TEST_F(CounterTest, CallerWorkAreaIsRestored) {
  makeAllomany();
  table::createTable(root_ + "/OTHER.DBF", {{"K", 'N', 5, 0}});
  table::OpenSpec s;
  s.file = root_ + "/OTHER.DBF";
  int a = table::workAreas().use(s);
  auto* wa = table::workAreas().area(a);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(wa->append());
  wa->goTo(2);
  UJSORSZ(Value("X"), Value(1), {}, Value(true));
  EXPECT_EQ(table::workAreas().current(), a);
  EXPECT_EQ(wa->recNo(), 2u);
}

TEST_F(CounterTest, CancelledTakeHandsOutNoNumber) {
  makeAllomany();
  setRow("LOCKED", 7);
  // Another handle holds the row; the user answers no to the retry question.
  table::OpenSpec s;
  s.file = root_ + "/ALLOMANY.DBF";
  s.alias = "HOLDER";
  rt::Task other("holder");
  {
    rt::TaskScope ts(other);
    int a = table::workAreas().use(s);
    auto* wa = table::workAreas().area(a);
    wa->goTo(1);
    ASSERT_TRUE(wa->rlock());
  }
  int asked = 0;
  rt::registerFunction("MESSAGEBOX", [&](rt::Args) {
    ++asked;
    return Value("N");
  });
  EXPECT_EQ(UJSORSZ(Value("LOCKED"), Value(1), {}, Value(true)).asNumber(), 0);
  EXPECT_EQ(asked, 1);
  {
    rt::TaskScope ts(other);
    table::workAreas().closeAll();
  }
  EXPECT_EQ(rows("LOCKED"), std::vector<double>{7});
}

// Two processes take numbers from one counter at the same moment. Each writes what it got.
// A workstation's clerk keeps answering "retry" when a lock stays busy: under a loaded machine the
// other process may hold the row longer than the retries last, and a cancel would leave a gap.
void answerRetryAlways() {
  rt::registerFunction("RMESSAGEBOX", [](rt::Args) { return Value("I"); });
}

// Two child processes draw `perChild` numbers each with `draw` (after `start`, when given); the
// numbers of both are added to `all`.
void drawInChildren(const std::string& root, int perChild, const std::function<double()>& draw,
                    std::vector<double>& all, const std::function<void()>& start = {}) {
  table::workAreas().closeAll();  // each process opens its own handles
  std::vector<pid_t> kids;
  for (int k = 0; k < 2; ++k) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      answerRetryAlways();
      if (start) start();
      std::ofstream out(root + "/got" + std::to_string(k));
      for (int i = 0; i < perChild; ++i) out << draw() << "\n";
      out.close();
      table::workAreas().closeAll();
      ::_exit(0);
    }
    kids.push_back(pid);
  }
  for (pid_t p : kids) {
    int st = 0;
    ASSERT_EQ(::waitpid(p, &st, 0), p);
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  }
  for (int k = 0; k < 2; ++k) {
    std::ifstream in(root + "/got" + std::to_string(k));
    double v;
    while (in >> v) all.push_back(v);
  }
}

// The same for running numbers of `name`. The counter table is opened through the access layer
// first, so its indexes exist when the processes start: a process that opens the table while the
// other holds it alone to build them is refused once the layer's retries are over, and these
// tests shorten those retries to milliseconds. Two stations meeting at a missing index are the
// access layer's own test.
void drawInChildren(const std::string& root, int perChild, const std::string& name, std::vector<double>& all) {
  ASSERT_TRUE(DBSELECT(rt::publics::get("allomany")));
  drawInChildren(root, perChild, [&] { return UJSORSZ(Value(name), Value(1), {}, Value(true)).asNumber(); }, all);
}

TEST_F(CounterTest, TwoProcessesDrawWithoutDuplicateOrGap) {
  makeAllomany();
  setRow("PARHUZ", 0);
  std::vector<double> all;
  drawInChildren(root_, 1000, "PARHUZ", all);
  ASSERT_EQ(all.size(), 2000u);
  std::sort(all.begin(), all.end());
  for (size_t i = 0; i < all.size(); ++i) ASSERT_EQ(all[i], double(i + 1)) << "at " << i;
  EXPECT_EQ(rows("PARHUZ"), std::vector<double>{2000});
}

TEST_F(CounterTest, TwoProcessesCreatingAMissingRowMakeOneRow) {
  makeAllomany();
  for (int round = 0; round < 5; ++round) {
    std::string name = "UJ" + std::to_string(round);
    std::vector<double> all;
    drawInChildren(root_, 3, name, all);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<double>{1, 2, 3, 4, 5, 6})) << name;
    EXPECT_EQ(rows(name), std::vector<double>{6}) << name;
  }
}

TEST_F(CounterTest, KulcsellMovesPastTrailingKeys) {
  table::createTable(root_ + "/T.DBF", {{"K", 'N', 5, 0}});
  table::OpenSpec s;
  s.file = root_ + "/T.DBF";
  int a = table::workAreas().use(s);
  auto* wa = table::workAreas().area(a);
  for (double k : {3.0, 5.0, 6.0, 7.0, 0.0}) {
    ASSERT_TRUE(wa->append());
    wa->fieldPut(1, Value::number(k));
  }
  ASSERT_TRUE(wa->append());  // the new record
  const uint32_t cur = wa->recNo();
  EXPECT_EQ(KULCSELL(7), 9);
  EXPECT_EQ(wa->recNo(), cur);
  EXPECT_EQ(KULCSELL(8), 9);  // the 0 adds one, 7 is below the candidate and stops
}

TEST_F(CounterTest, KulcsellOnOneRecordKeepsTheKey) {
  table::createTable(root_ + "/T.DBF", {{"K", 'N', 5, 0}});
  table::OpenSpec s;
  s.file = root_ + "/T.DBF";
  int a = table::workAreas().use(s);
  ASSERT_TRUE(table::workAreas().area(a)->append());
  EXPECT_EQ(KULCSELL(4), 4);
}

// ---- running identifiers ------------------------------------------------------------------

TEST_F(CounterTest, IdentifierTakeAndPeek) {
  makeAllomany();
  setRow("TRANZFV", 41);
  EXPECT_EQ(AZONGEN2(Value("tranzfv"), Value(true)), 42);
  EXPECT_EQ(rows("TRANZFV"), std::vector<double>{41});
  EXPECT_EQ(AZONGEN2(Value("TRANZFV")), 42);
  EXPECT_EQ(rows("TRANZFV"), std::vector<double>{42});
  EXPECT_EQ(AZONGEN2(Value("NEW"), Value(true)), 1);
  EXPECT_TRUE(rows("NEW").empty());
  EXPECT_EQ(AZONGEN2(Value("NEW")), 1);
  EXPECT_EQ(rows("NEW"), std::vector<double>{1});
  // The counter table was not open before: it is closed again.
  EXPECT_EQ(table::workAreas().areaOf("ALLOMANY"), 0);
}

TEST_F(CounterTest, KulcsokIsPreferredWithItsFieldPositions) {
  makeAllomany();
  table::createTable(root_ + "/KULCSOK.DBF", {{"KNEV", 'C', 8, 0}, {"KEV", 'N', 4, 0}, {"KSZAM", 'N', 10, 0}});
  rt::publics::set("kulcsok", makeDescriptor(TableHead{"KULCSOK", "Keys", false, {}}, {}, {},
                                             {ix("KUL_NEV", "KNEV"), ix("KUL_NEVS", "KNEV+STR(KEV,4)")}));
  Value y, c, o;
  Value d = VANALLOMANY(&y, &c, &o);
  ASSERT_TRUE(TableDesc::isDescriptor(d));
  EXPECT_EQ(TableDesc(d).file(), "KULCSOK");
  EXPECT_EQ(y.asNumber(), 2);
  EXPECT_EQ(c.asNumber(), 3);
  EXPECT_FALSE(o.asLogical());
  Value dt(rt::Date::fromYmd(2021, 2, 2));
  EXPECT_EQ(AZONGEN2(Value("ID"), {}, dt), 1);
  EXPECT_EQ(AZONGEN2(Value("ID"), {}, dt), 2);
  EXPECT_EQ(AZONGEN2(Value("ID")), 1);  // the yearless row is another counter
}

TEST_F(CounterTest, KulcstoltLoadsTheLastKeyDigits) {
  makeAllomany();
  table::createTable(root_ + "/SZAMLA.DBF", {{"SZAM", 'C', 7, 0}});
  rt::publics::set("szamla", makeDescriptor(TableHead{"SZAMLA", "Inv", false, {}}, {}, {}, {ix("SZAMLA1", "SZAM")}));
  table::OpenSpec s;
  s.file = root_ + "/SZAMLA.DBF";
  int a = table::workAreas().use(s);
  auto* wa = table::workAreas().area(a);
  for (const char* k : {"AB00099", "AB00123"}) {
    ASSERT_TRUE(wa->append());
    wa->fieldPut(1, Value(k));
  }
  table::workAreas().close(a);
  KULCSTOLT2(rt::publics::get("szamla"), {}, Value(5));
  EXPECT_EQ(rows("SZAMLA"), std::vector<double>{123});
  // With a date the row of that year is loaded; the yearless row stays as it is.
  KULCSTOLT2(rt::publics::get("szamla"), Value(rt::Date::fromYmd(2021, 2, 2)), Value(5));
  EXPECT_EQ(rows("SZAMLA", 2021), std::vector<double>{123});
  EXPECT_EQ(rows("SZAMLA"), std::vector<double>{123});
}

TEST_F(CounterTest, KulcstoltLoadsTheWholeLastSerial) {
  makeAllomany();
  rt::publics::set("lKulcsDbf", Value(true));
  table::createTable(root_ + "/BESZALL.DBF", {{"BSZSORSZ", 'N', 8, 0}, {"BSZDAT", 'D', 8, 0}});
  const Value beszall = makeDescriptor(TableHead{"BESZALL", "Batches", false, {}}, {}, {}, {ix("BESZALL1", "BSZSORSZ")});
  ASSERT_TRUE(DBSELECT(beszall));
  table::WorkArea& b = table::workAreas().need("test");
  for (double k : {99999.0, 1234567.0}) {
    ASSERT_TRUE(b.append());
    b.fieldPut(1, Value::number(k));
    b.fieldPut(2, Value(rt::Date::fromYmd(2023, 4, 5)));
  }
  b.commit();
  DB_IO(beszall, DBIO_CLOSE);
  KULCSTOLT(beszall, Value(1));
  // Its last five characters would give 34567: the next batch would repeat a number.
  EXPECT_EQ(rows("BESZALL"), std::vector<double>{1234567});
  // A row that exists is left alone; tables that were not open are closed again.
  KULCSTOLT(beszall, Value(1));
  EXPECT_EQ(rows("BESZALL"), std::vector<double>{1234567});
  EXPECT_EQ(table::workAreas().usedAreas(), std::vector<int>{});
  // With the date field the row carries the last record's year; an empty table loads 0.
  table::createTable(root_ + "/KGYKSZL.DBF", {{"KSZ", 'C', 10, 0}, {"KDAT", 'D', 8, 0}});
  const Value empty = makeDescriptor(TableHead{"KGYKSZL", "Uses", false, {}}, {}, {}, {ix("KGYKSZL1", "KSZ")});
  rt::clock::setFixedLocal(2024, 5, 6, 10, 0, 0);
  KULCSTOLT(empty, Value(1), Value(2));
  rt::clock::setFixed(std::nullopt);
  EXPECT_EQ(rows("KGYKSZL", 2024), std::vector<double>{0});
  KULCSTOLT(beszall, Value(1), Value(2));  // its row exists already (yearless)
  EXPECT_EQ(rows("BESZALL", 2023), std::vector<double>{});
  // Without counters in ALLOMANY nothing happens.
  rt::publics::set("lKulcsDbf", Value(false));
  table::createTable(root_ + "/OTHER.DBF", {{"K", 'N', 5, 0}});
  KULCSTOLT(makeDescriptor(TableHead{"OTHER", "o", false, {}}), Value(1));
  EXPECT_EQ(rows("OTHER"), std::vector<double>{});
}

TEST_F(CounterTest, KulcstoltTwoSetsARowAnotherStationMadeMeanwhile) {
  makeAllomany();
  table::createTable(root_ + "/SZAMLA.DBF", {{"SZAM", 'N', 7, 0}});
  const Value szamla = makeDescriptor(TableHead{"SZAMLA", "Inv", false, {}}, {}, {}, {ix("SZAMLA1", "SZAM")});
  ASSERT_TRUE(DBSELECT(szamla));
  ASSERT_TRUE(table::workAreas().need("test").append());
  table::workAreas().need("test").fieldPut(1, Value::number(123));
  DB_IO(szamla, DBIO_CLOSE);
  // The other station holds the creation lock and writes the row (counter 500) while this one
  // waits for it.
  rt::Task other("station2");
  auto station2 = std::make_unique<counters_internal::CreationLock>(root_ + "/ALLOMANY.DBF");
  ASSERT_TRUE(station2->tryLock());
  int waits = 0;
  access_detail::setRetryWait([&](int) {
    if (waits++ > 0) return;
    rt::TaskScope in(other);
    rt::setTaskDataDir(root_);
    const Value all = rt::publics::get("allomany");
    ASSERT_TRUE(DBSELECT(all));
    ASSERT_TRUE(DB_IO(all, DBIO_APPEND));
    table::WorkArea& a = table::workAreas().need("test");
    a.fieldPut(1, Value("SZAMLA  "));
    a.fieldPut(2, Value::number(500));
    DB_IO(all, DBIO_COMMIT);
    DB_IO(all, DBIO_UNLOCK);
    station2.reset();
  });
  KULCSTOLT2(szamla);
  EXPECT_GT(waits, 0);
  EXPECT_EQ(rows("SZAMLA"), std::vector<double>{123});  // set to the last key, not 500 + 123
  rt::TaskScope in(other);
  table::workAreas().closeAll();
}

TEST_F(CounterTest, CounterTableOpensSharedWhateverTheLockFlagSays) {
  makeAllomany();
  setRow("TRANZFV", 41);
  // Another function thread holds the counter table locked: its lock flag says "locked".
  rt::Task other("thread2");
  const Value all = rt::publics::get("allomany");
  {
    rt::TaskScope in(other);
    rt::setTaskDataDir(root_);
    ASSERT_TRUE(DBSELECT(all));
    ASSERT_TRUE(DB_IO(all, DBIO_FLOCK));
    ASSERT_TRUE(TableDesc(all).lockFlag());
  }
  int asked = 0;
  rt::registerFunction("MESSAGEBOX", [&](rt::Args) {
    ++asked;
    return Value("N");
  });
  // Reading the next identifier needs no lock: no exclusive open, no retry question.
  EXPECT_EQ(AZONGEN2(Value("TRANZFV"), Value(true)), 42);
  EXPECT_EQ(asked, 0);
  rt::TaskScope in(other);
  table::workAreas().closeAll();
}

// Without a counter table: the last key plus one, and two processes never get the same number.
TEST_F(CounterTest, FallbackWithoutCounterTable) {
  table::createTable(root_ + "/TRANZF.DBF", {{"TRAZON", 'N', 8, 0}});
  table::OpenSpec s;
  s.file = root_ + "/TRANZF.DBF";
  int a = table::workAreas().use(s);
  auto* wa = table::workAreas().area(a);
  EXPECT_EQ(AZONGEN2(Value("TRANZFV"), Value(true)), 1);  // empty table
  for (double k : {16.0, 17.0}) {
    ASSERT_TRUE(wa->append());
    wa->fieldPut(1, Value::number(k));
  }
  wa->deleteRecord();
  wa->commit();
  EXPECT_EQ(AZONGEN2(Value("TRANZFV"), Value(true)), 18);  // the deleted last record counts
  table::workAreas().closeAll();

  std::vector<double> all;
  auto openTable = [this] {
    table::OpenSpec cs;
    cs.file = root_ + "/TRANZF.DBF";
    table::workAreas().use(cs);
  };
  ASSERT_NO_FATAL_FAILURE(drawInChildren(root_, 50, [] { return AZONGEN2(Value("TRANZFV")); }, all, openTable));
  std::set<double> got(all.begin(), all.end());
  EXPECT_EQ(all.size(), 100u);
  EXPECT_EQ(got.size(), 100u);
  EXPECT_EQ(*got.begin(), 18);  // the answers above were peeks: nothing was taken
  EXPECT_EQ(*got.rbegin(), 117);
}

}  // namespace
