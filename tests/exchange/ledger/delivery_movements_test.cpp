// Delivery notes taken out of stock: which notes a run takes, the movement per article (issue,
// receipt for credits, zero totals), the numbering, the end-date rule, a second station while a
// run lives, and a run killed at each of its writes finished by the next one: each article
// moved once and every note marked.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <algorithm>
#include <map>

#include "exchange/ledger/delivery_movements.h"
#include "stock/movements/movement_fixture.h"
#include "docstore/write_unit.h"
#include "stock/movements/movement_unit.h"

namespace vab::testing {
namespace {

namespace fs = std::filesystem;
using rt::Date;

struct Moved {
  int number, kind, out, in;
  std::string article;
  double qty, price;
  bool operator==(const Moved&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Moved& m) {
  return os << m.number << " " << m.kind << " " << m.out << "/" << m.in << " " << m.article << " " << m.qty << "@" << m.price;
}

class DeliveryRun : public MovementTest {
 protected:
  void extraTables() override {
    for (const char* t : {"SZALLFEJ", "SZALLTET"})
      if (!fs::exists(data_ / (std::string(t) + ".DBF"))) makeCatalogueTable(t, (data_ / (std::string(t) + ".DBF")).string());
  }
  void SetUp() override {
    MovementTest::SetUp();
    rt::publics::set("lKulcsDbf", Value(false));
    seed("agtor", {{{"ASZAM", Value("P-1")}, {"AUBESZAR", Value::number(12.5, 2)}},
                   {{"ASZAM", Value("P-2")}, {"AUBESZAR", Value::number(3, 2)}},
                   {{"ASZAM", Value("P-3")}, {"AUBESZAR", Value::number(1, 2)}}});
    // An earlier movement, deleted: its number still counts.
    seed("forg", {{{"FSZAM", Value(7)}, {"FMOZGAS", Value(1)}, {"FCIKK", Value("A-100")}}}, true);
    note("N1", Date::fromYmd(2024, 3, 10), "", 0, {{"P-1", 5}, {"P-2", 2}, {"P-1", 1}, {"P-3", 0}});
    note("N2", Date::fromYmd(2024, 3, 20), "Jóváírás N1", 0, {{"P-1", 2}, {"P-2", 4}});
    note("N3", Date::fromYmd(2024, 3, 1), "", 8, {{"P-1", 10}});   // processed already
    note("N4", Date::fromYmd(2024, 4, 2), "", 0, {{"P-1", 10}});   // after the end date
    note("N5", Date::fromYmd(2024, 3, 31), "", 3, {{"X-9", 3}, {"P-3", 1}});
    note("N6", Date::fromYmd(2024, 2, 5), "Jóváír", 0, {{"P-3", 1}});
    // A cancelled note, and a cancelled line of an open one, move nothing.
    seed("szallfej", {{{"SZAMLSZAM", Value("N7")}, {"SZALLDAT", Value(Date::fromYmd(2024, 3, 2))}, {"LKESZ", Value(0)}}}, true);
    seed("szalltet", {{{"SZAMLSZM", Value("N7")}, {"CIKKSZAM", Value("P-1")}, {"ELMENNY", Value::number(100, 2)}}});
    seed("szalltet", {{{"SZAMLSZM", Value("N1")}, {"TETSZ", Value(9)}, {"CIKKSZAM", Value("P-2")}, {"ELMENNY", Value::number(50, 2)}}}, true);
  }

  static void note(const char* number, Date date, const char* ref, int status, std::vector<std::pair<const char*, double>> lines) {
    seed("szallfej", {{{"SZAMLSZAM", Value(number)}, {"SZALLDAT", Value(date)}, {"VRENDSZAM", Value(ref)}, {"LKESZ", Value(status)}}});
    std::vector<FieldValues> rows;
    int item = 0;
    for (const auto& [article, qty] : lines)
      rows.push_back({{"SZAMLSZM", Value(number)}, {"TETSZ", Value(++item)}, {"CIKKSZAM", Value(article)}, {"ELMENNY", Value::number(qty, 2)}});
    seed("szalltet", rows);
  }

  // The live movement records in record order.
  static std::vector<Moved> moved(Date end = Date::fromYmd(2024, 3, 31)) {
    std::vector<Moved> out;
    EXPECT_TRUE(DBSELECT(rt::publics::get("forg"), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (uint32_t r = 1; r <= w->lastRec(); ++r) {
      w->goTo(r);
      if (w->deleted()) continue;
      const auto n = [&](int f) { return static_cast<int>(w->fieldGet(f).numberOr(0)); };
      out.push_back({n(1), n(2), n(3), n(4), std::string(rt::rtrim(w->fieldGet(6).stringOr(""))), w->fieldGet(7).numberOr(0),
                     w->fieldGet(8).numberOr(0)});
      EXPECT_EQ(w->fieldGet(5).asDate(), end);
    }
    return out;
  }
  // Note number -> status.
  static std::map<std::string, int> statuses() {
    std::map<std::string, int> out;
    EXPECT_TRUE(DBSELECT(rt::publics::get("szallfej"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1))
      out[std::string(rt::rtrim(w->fieldGet(1).stringOr("")))] = static_cast<int>(w->fieldGet(13).numberOr(0));
    return out;
  }
  bool journalLeft() const { return fs::exists(data_ / "SZTFORG.JRN"); }

  // The run in a child process, killed (no clean-up) at that write; its exit code.
  int killedAt(const std::string& step, int n) {
    table::workAreas().closeAll();
    const pid_t pid = ::fork();
    if (pid == 0) {
      const auto stop = [=](const std::string& s, int i) {
        if (s == step && i == n) ::_exit(3);
      };
      docstore::write_unit_detail::setWriteHook(stop);
      ledger::delivery_movements_detail::setHook(stop);
      ledger::deliveryNotesToMovements(Date::fromYmd(2024, 3, 31), false);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  const std::vector<Moved> want{{8, 12, 1, 0, "P-1", 4, 12.5}, {9, 13, 0, 1, "P-2", 2, 3}, {10, 12, 1, 0, "X-9", 3, 0},
                                {11, 13, 0, 1, "P-3", 0, 1}};
  const std::map<std::string, int> marked{{"N1", 8}, {"N2", 8}, {"N3", 8}, {"N4", 0}, {"N5", 8}, {"N6", 8}};
};

TEST_F(DeliveryRun, OneMovementPerArticleFromTheOpenNotesUpToTheEndDate) {
  // Deleted records shown: the cancelled note and line are passed over all the same.
  struct Shown {
    bool& hide = rt::currentTask().settings.deleted;
    const bool was = hide;
    Shown() { hide = false; }
    ~Shown() { hide = was; }
  } shown;
  EXPECT_EQ(ledger::deliveryNotesToMovements(Date::fromYmd(2024, 3, 31), false), ledger::DeliveryRun::Done);
  EXPECT_EQ(moved(), want);
  std::map<std::string, int> withCancelled = marked;
  withCancelled["N7"] = 0;
  EXPECT_EQ(statuses(), withCancelled);
  EXPECT_FALSE(journalLeft());
  EXPECT_DOUBLE_EQ(balance(1, "P-1").qty, -4);
  EXPECT_DOUBLE_EQ(balance(1, "P-1").value, -50);
  EXPECT_DOUBLE_EQ(balance(1, "P-2").qty, 2);
  EXPECT_DOUBLE_EQ(balance(1, "X-9").qty, -3);

  // Again: nothing is left to take.
  postings.clear();
  EXPECT_EQ(ledger::deliveryNotesToMovements(Date::fromYmd(2024, 3, 31), false), ledger::DeliveryRun::Done);
  EXPECT_EQ(moved().size(), want.size());
  EXPECT_TRUE(postings.empty());
}

TEST_F(DeliveryRun, NotesAddUpPerArticleWithCreditsNegative) {
  std::vector<ledger::ArticleTotal> totals;
  ASSERT_TRUE(DBSELECT(rt::publics::get("szallfej"), Value(false), Value(1)));
  table::WorkArea* w = table::workAreas().currentArea();
  const int area = w->number();
  for (const char* n : {"N1", "N2"}) {
    ASSERT_TRUE(w->seek(Value(n), false));
    const uint32_t rec = w->recNo();
    ledger::SZTERMGY(w->fieldGet(1), totals);
    EXPECT_EQ(table::workAreas().current(), area);
    EXPECT_EQ(w->recNo(), rec);
  }
  ASSERT_EQ(totals.size(), 2u);  // the zero line adds no article
  EXPECT_EQ(totals[0].article, "P-1");
  EXPECT_DOUBLE_EQ(totals[0].quantity, 4);
  EXPECT_EQ(totals[1].article, "P-2");
  EXPECT_DOUBLE_EQ(totals[1].quantity, -2);
}

TEST_F(DeliveryRun, NumbersFromTheCounterTable) {
  rt::publics::set("lKulcsDbf", Value(true));
  EXPECT_EQ(ledger::deliveryNotesToMovements(Date::fromYmd(2024, 3, 31), false), ledger::DeliveryRun::Done);
  std::vector<int> numbers;
  for (const Moved& m : moved()) numbers.push_back(m.number);
  ASSERT_EQ(numbers.size(), 4u);
  for (size_t i = 1; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], numbers[i - 1] + 1);
  EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 7), 0) << "never a number a deleted movement holds";
}

TEST_F(DeliveryRun, LatestEndDate) {
  struct Case {
    Date today, latest;
  };
  const Case cases[] = {
      {Date::fromYmd(2024, 5, 14), Date::fromYmd(2024, 3, 31)}, {Date::fromYmd(2024, 5, 15), Date::fromYmd(2024, 4, 30)},
      {Date::fromYmd(2024, 1, 14), Date::fromYmd(2023, 11, 30)}, {Date::fromYmd(2024, 1, 15), Date::fromYmd(2023, 12, 31)},
      {Date::fromYmd(2024, 3, 14), Date::fromYmd(2024, 1, 31)}, {Date::fromYmd(2024, 3, 31), Date::fromYmd(2024, 2, 29)},
  };
  for (const Case& c : cases) EXPECT_EQ(ledger::deliveryRunLatestDate(c.today), c.latest) << c.today.dtos();
}

TEST_F(DeliveryRun, TheMenuFunctionAsksTheEndDateAndRefusesOneTooLate) {
  rt::clock::setFixedLocal(2024, 4, 14, 9);  // latest: 2024.02.29
  std::deque<Value> dates{Value(), Value(Date::fromYmd(2024, 3, 1)), Value(Date::fromYmd(2024, 2, 29))};
  std::vector<Value> defaults;
  rt::registerFunction("DATBEKER", [&](rt::Args a) {
    defaults.push_back(a[1]);
    EXPECT_EQ(a[2].stringOr(""), "Szállító kivezetés");
    const Value v = dates.front();
    dates.pop_front();
    return v;
  });
  std::vector<std::string> progress;
  rt::registerFunction("MOZIZ", [&](rt::Args a) {
    if (a[1].isString()) progress.push_back(a[1].asString() + (a[1].asString() == "E" ? " " + a[2].stringOr("") : ""));
    return Value(false);
  });
  ledger::SZALLTOFORG();
  ledger::SZALLTOFORG();
  EXPECT_EQ(boxes, (std::vector<std::string>{"A dátum megadása kötelező !",
                                             "A végdátum túl közel van a mai naphoz !|Legfeljebb 15 nappal korábbi dátumot adhat meg !"}));
  EXPECT_TRUE(moved().empty());
  EXPECT_TRUE(progress.empty());
  ledger::SZALLTOFORG();
  EXPECT_EQ(defaults.back().asDate(), Date::fromYmd(2024, 2, 29));
  // Only N6 is dated on or before the end: its credit of P-3 is a receipt.
  EXPECT_EQ(moved(Date::fromYmd(2024, 2, 29)), (std::vector<Moved>{{8, 13, 0, 1, "P-3", 1, 1}}));
  EXPECT_EQ(progress, (std::vector<std::string>{"E Szállítók feldolgozása", "U", "E Egyéb árumozgás bizonylatok létrehozása", "U",
                                                "E Szállító készültség aktualizálása", "U"}));
}

TEST_F(DeliveryRun, ARunKilledAtAnyWriteIsFinishedByTheNextOnce) {
  struct Case {
    const char* step;
    int n;
  };
  // Before the movements, inside the movement save (after one movement and its posting), and
  // between the marks.
  const Case cases[] = {{"movements", 0}, {"record", 2}, {"post", 2}, {"record", 4}, {"mark", 1}, {"mark", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.step) + " " + std::to_string(c.n));
    TearDown();
    SetUp();
    ASSERT_EQ(killedAt(c.step, c.n), 3);
    EXPECT_TRUE(journalLeft());
    EXPECT_EQ(ledger::deliveryNotesToMovements(Date::fromYmd(2024, 3, 31), false), ledger::DeliveryRun::Done);
    const std::vector<Moved> now = moved();
    ASSERT_EQ(now.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(now[i].article, want[i].article);
      EXPECT_EQ(now[i].kind, want[i].kind);
      EXPECT_DOUBLE_EQ(now[i].qty, want[i].qty);
    }
    EXPECT_EQ(statuses(), marked);
    EXPECT_FALSE(journalLeft());
    // Stock = the documents: each article posted once.
    EXPECT_DOUBLE_EQ(balance(1, "P-1").qty, -4);
    EXPECT_DOUBLE_EQ(balance(1, "P-2").qty, 2);
    EXPECT_DOUBLE_EQ(balance(1, "X-9").qty, -3);
  }
}

TEST_F(DeliveryRun, ASecondStationWaitsForTheRunningOne) {
  table::workAreas().closeAll();
  int ready[2], go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ledger::delivery_movements_detail::setHook([&](const std::string& s, int) {
      if (s != "movements") return;
      char c;
      (void)!::write(ready[1], "r", 1);
      (void)!::read(go[0], &c, 1);
    });
    ::_exit(ledger::deliveryNotesToMovements(Date::fromYmd(2024, 3, 31), false) == ledger::DeliveryRun::Done ? 0 : 1);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  EXPECT_EQ(ledger::deliveryNotesToMovements(Date::fromYmd(2024, 3, 31), false), ledger::DeliveryRun::Busy);
  EXPECT_EQ(boxes, std::vector<std::string>{"A szállító kivezetés egy másik munkahelyen már fut !"});
  (void)!::write(go[1], "g", 1);
  int status = 0;
  ::waitpid(pid, &status, 0);
  for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(moved(), want);
  EXPECT_EQ(statuses(), marked);
}

}  // namespace
}  // namespace vab::testing
