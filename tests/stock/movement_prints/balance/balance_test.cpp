// The material balance run as the menu starts it: the rows of its work table per article and
// warehouse (value and quantity, by origin and by movement kind), the columns its browse shows,
// the hot keys it binds and gives back, the ledger-account groups, the movements whose kind has
// no column, and its work table's files, which two runs started in one second never share and
// no run leaves behind.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <thread>

#include "balance_fixture.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "stock/movement_prints/balance.h"

namespace vab::testing {
namespace {

class MaterialBalance : public BalanceTest {
 protected:
  void SetUp() override {
    BalanceTest::SetUp();
    rt::registerFunction("GENLEV", [this](rt::Args) {
      return Value::array({Value::array({Value(from), Value(to)}), Value::array({Value(""), Value("")}),
                           Value::array({Value(""), Value("")}), Value::array({Value::number(whFrom), Value::number(whTo)})});
    });
    rt::registerFunction("SETKEY_R", [this](rt::Args a) {
      const int key = static_cast<int>(a[1].numberOr(0));
      const Value before = keys[key];
      if (a.count() >= 2) keys[key] = a[2];
      return before;
    });
    rt::registerFunction("FIELDSEL", [this](rt::Args) { return ++chooser, Value(); });
    rt::registerFunction("FORGLISTA", [this](rt::Args a) {
      turnover.push_back(rt::fixedText(a[1].numberOr(0), 0) + " " + std::string(rt::rtrim(a[2].stringOr(""))) + " " +
                         a[3].asArray()->at(1).asDate().dtos() + "-" + a[3].asArray()->at(2).asDate().dtos());
      return Value();
    });
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      Seen s;
      s.title = TableDesc(a[1]).title();
      s.help = a[3].asArray()->at(2).stringOr("");
      for (const Value& c : a[4].asArray()->items) s.columns.push_back(c.isNumeric() ? rt::fixedText(c.numberOr(0), 0) : c.asArray()->at(1).isString() ? c.asArray()->at(1).asString() : "lookup");
      table::WorkArea* w = table::workAreas().currentArea();
      const bool perArticle = w->fieldPos("WANEV") > 0;
      const int n = perArticle ? w->fieldCount() - 3 : w->fieldCount();
      for (w->goTop(); !w->eof(); w->skip(1)) {
        std::string r = std::string(rt::alltrim(w->fieldGet(1).stringOr("")));
        if (perArticle) r += "/" + rt::fixedText(w->fieldGet(n + 1).numberOr(0), 0);
        r += ":";
        for (int f = 2; f <= n; ++f) r += " " + rt::fixedText(w->fieldGet(f).numberOr(0), 0);
        s.rows.push_back(r);
      }
      w->goTop();
      // The computed columns on the first row.
      for (const Value& c : a[4].asArray()->items)
        if (c.isArray() && c.asArray()->size() >= 2 && c.asArray()->at(2).isBlock())
          s.computed.push_back(c.asArray()->at(2).asBlock()->call(rt::Args{}));
      s.f4 = keys[-3];
      s.f5 = keys[-4];
      s.files = workFiles();
      Value id;
      rt::findVar("cID", id);
      s.id = id.stringOr("");
      seen.push_back(s);
      if (inBrowse) inBrowse();
      return Value();
    });
    seed("mozgas", {{{"MOZGKOD", Value(1)}, {"MOZGLNEV", Value("Átadás ")}}, {{"MOZGKOD", Value(2)}, {"MOZGLNEV", Value("Selejt")}}});
    seed("agtor", {{{"ASZAM", Value("A-100")}, {"ANEV", Value("Csavar")}, {"ACSOP", Value("VAS")}, {"AELSZAR", Value::number(100)}},
                   {{"ASZAM", Value("B-200")}, {"ANEV", Value("Anya")}, {"ACSOP", Value("KIS")}, {"AELSZAR", Value::number(3)}}});
    seed("raktar", {opened(1, "A-100", 0, 0), opened(2, "A-100", 0, 0), opened(1, "B-200", 0, 0)});
    seed("forg", {move(1, 1, 1, 2, "A-100", 5, 100, day(3, 1))});
  }
  void TearDown() override {
    rt::clock::setFixed(std::nullopt);
    BalanceTest::TearDown();
  }

  struct Seen {
    std::string title, help, id;
    std::vector<std::string> columns, rows, files;
    std::vector<Value> computed;
    Value f4, f5;
  };
  std::vector<Seen> seen;
  std::map<int, Value> keys;
  std::vector<std::string> turnover;
  std::function<void()> inBrowse;
  int chooser = 0;
  double whFrom = 0, whTo = 0;
  rt::Date from = day(3, 1), to = day(3, 31);
};

TEST_F(MaterialBalance, PerArticleInValueByOriginAndByKind) {
  const struct {
    const char* kinds;
    const char* zeros;
    std::vector<std::string> rows, shown;
  } cases[] = {
      {"N", "I", {"A-100/1: 0 0 0 -500 0 0 -500", "A-100/2: 0 0 500 0 0 0 500", "B-200/1: 0 0 0 0 0 0 0"}, {"2", "4", "5", "8"}},
      {"I", "N", {"A-100/1: 0 0 -500 0 0 0 -500", "A-100/2: 0 0 500 0 0 0 500"}, {"2", "4", "8"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kinds);
    seen.clear();
    answers = {c.kinds, c.zeros};
    rt::callFunction("RFORGLIST", {Value(true), Value(true)});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].rows, c.rows);
    std::vector<std::string> shown(seen[0].columns.begin() + 5, seen[0].columns.end());
    EXPECT_EQ(shown, c.shown);  // no closing value column in value mode
    EXPECT_EQ(std::vector<std::string>(seen[0].columns.begin(), seen[0].columns.begin() + 1), std::vector<std::string>{"1"});
    EXPECT_EQ(seen[0].title.rfind("Cikkszám szerinti anyagmérleg értékben", 0), 0u) << seen[0].title;
    EXPECT_EQ(workFiles(), std::vector<std::string>{});
  }
  EXPECT_EQ(titles[0], "Válasszon !");
  EXPECT_EQ(boxes[0], "Mozgásnemenkénti listát kér ?");
  EXPECT_EQ(boxes[1], "A 0 sorokat is kéri ?");
}

// One warehouse: the increase no row has is hidden, the opening and closing stock show; the
// closing value at the settlement price follows; F4 opens the turnover in that warehouse, F5 is
// not bound, and both keys are given back after the browse, which held the run's files only.
TEST_F(MaterialBalance, OneWarehouseInQuantityHidesTheUntouchedColumnsAndGivesTheKeysBack) {
  const Value mine = Value(rt::CodeBlock::fromFunction([](rt::Args) { return Value(); }));
  keys[-3] = mine;
  whFrom = 1;
  answers = {"N", "I"};
  inBrowse = [this] {
    ASSERT_TRUE(keys[-3].isBlock());
    keys[-3].asBlock()->call(rt::Args{});
  };
  rt::callFunction("RFORGLIST", {Value(true), Value(false)});
  ASSERT_EQ(seen.size(), 1u);
  const Seen& s = seen[0];
  EXPECT_EQ(s.rows, (std::vector<std::string>{"A-100/1: 0 0 0 -5 0 0 -5", "B-200/1: 0 0 0 0 0 0 0"}));
  EXPECT_EQ(std::vector<std::string>(s.columns.begin() + 5, s.columns.end()), (std::vector<std::string>{"2", "5", "8", "Záró érték"}));
  ASSERT_EQ(s.computed.size(), 2u);  // the unit, the closing value of the first row
  EXPECT_EQ(s.computed[1].numberOr(0), -500);
  EXPECT_EQ(turnover, std::vector<std::string>{"1 A-100 20190301-20190331"});
  EXPECT_TRUE(s.f5.isNil());
  EXPECT_EQ(s.help.find("F5"), std::string::npos);
  EXPECT_NE(s.help.find(",F4:Forgalom"), std::string::npos);
  ASSERT_EQ(s.files.size(), 4u);
  const std::string suffix = s.id.substr(2);
  EXPECT_EQ(s.files, (std::vector<std::string>{"WC" + suffix + ".NTX", "WD" + suffix + ".NTX", s.id + ".DBF", s.id + ".NTX"}));
  EXPECT_TRUE(keys[-3].isBlock() && keys[-3].asBlock() == mine.asBlock());
  EXPECT_EQ(workFiles(), std::vector<std::string>{});
}

// All warehouses: F4 in all of them, F5 in the row's own.
TEST_F(MaterialBalance, AllWarehousesBindF5ForTheRowsWarehouse) {
  answers = {"N", "N"};
  inBrowse = [this] {
    table::workAreas().currentArea()->skip(1);  // A-100 in 2
    keys[-3].asBlock()->call(rt::Args{});
    keys[-4].asBlock()->call(rt::Args{});
  };
  rt::callFunction("RFORGLIST", {Value(true), Value(false)});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0].help.find(",F4:Forgalom,F5:Forgalom az adott raktárban"), std::string::npos);
  EXPECT_EQ(turnover, (std::vector<std::string>{"0 A-100 20190301-20190331", "2 A-100 20190301-20190331"}));
}

// Where returns have a column of their own, a return of 5 shows there as 5 and adds to the
// closing stock; no date given, the range runs from the first of this month to today.
TEST_F(MaterialBalance, ReturnsColumnAndTheRangeOfThisMonth) {
  rt::registerFunction("FOLITPEK", [](rt::Args) { return Value(true); });
  rt::clock::setFixedLocal(2019, 3, 20, 9);
  from = to = rt::Date();
  seed("szlafej", {head("SZ1", day(3, 5), 1)});
  seed("szlatet", {line("SZ1", 1, "B-200", -5, 150), line("SZ1", 2, "B-200", 2, 150)});
  answers = {"N", "N", "N"};  // kinds, zero rows, further lists (more than ten columns)
  inBrowse = [this] { keys[-3].asBlock()->call(rt::Args{}); };
  rt::callFunction("RFORGLIST", {Value(true), Value(false)});
  ASSERT_EQ(seen.size(), 1u);
  // Opening, supplies, increase, decrease, sales, delivery notes, returns, closing.
  EXPECT_EQ(seen[0].rows, (std::vector<std::string>{"A-100/1: 0 0 0 -5 0 0 0 -5", "A-100/2: 0 0 5 0 0 0 0 5", "B-200/1: 0 0 0 0 2 0 5 3"}));
  EXPECT_EQ(turnover, std::vector<std::string>{"0 A-100 20190301-20190320"});
}

// Per ledger account: rows of one account add up over articles and warehouses, every leading
// part of an account gets a group row, an account that is itself a leading part keeps its own
// row beside its group, and an article without an account forms a row of its own.
TEST_F(MaterialBalance, PerAccountSumsAndGroupsTheAccounts) {
  const struct {
    const char* article;
    const char* account;
    int warehouse;
    double quantity;
  } stocks[] = {{"P1", "311", 1, 1}, {"P2", "312", 1, 2}, {"P3", "32", 1, 4}, {"P4", "31", 1, 8}, {"P5", "", 1, 16}, {"P6", "312", 1, 32},
                {"P6", "312", 2, 64}};
  std::vector<FieldValues> arts, recs;
  for (const auto& s : stocks) {
    arts.push_back({{"ASZAM", Value(s.article)}, {"AFOKSZ", Value(s.account)}});
    recs.push_back(opened(s.warehouse, s.article, s.quantity, 0));
  }
  arts.pop_back();
  seed("agtor", arts);
  seed("raktar", recs);
  answers = {"N", "N"};
  rt::callFunction("RFORGLIST", {Value(false), Value(false)});
  ASSERT_EQ(seen.size(), 1u);
  // A-100 and B-200 of the fixture have no account: their transfer shows in the empty one.
  EXPECT_EQ(seen[0].rows, (std::vector<std::string>{": 16 0 5 -5 0 0 16", "3: 111 0 0 0 0 0 111", "31: 8 0 0 0 0 0 8", "31: 99 0 0 0 0 0 99",
                                                    "311: 1 0 0 0 0 0 1", "312: 98 0 0 0 0 0 98", "32: 4 0 0 0 0 0 4"}));
  EXPECT_EQ(seen[0].columns.size(), 5u);  // account with its name, opening, increase, decrease, closing
  EXPECT_EQ(workFiles(), std::vector<std::string>{});
}

// Per kind with eight kinds: the balance is wider than ten columns, so the chooser and the
// question follow the browse; movements of kind 0 and of a kind above the highest enter no
// column and are counted.
TEST_F(MaterialBalance, MovementsWithoutAKindColumnAreNamedAndTheChooserComesPastTenColumns) {
  std::vector<FieldValues> kinds;
  for (int k = 3; k <= 8; ++k) kinds.push_back({{"MOZGKOD", Value(k)}, {"MOZGLNEV", Value("K" + std::to_string(k))}});
  seed("mozgas", kinds);
  std::vector<FieldValues> moves{move(2, 0, 0, 1, "B-200", 1, 3, day(3, 2)), move(3, 9, 1, 0, "B-200", 1, 3, day(3, 2))};
  for (int k = 3; k <= 8; ++k) moves.push_back(move(10 + k, k, 1, 0, "B-200", 1, 3, day(3, 2)));
  seed("forg", moves);
  answers = {"I", "N", "", "N"};
  rt::callFunction("RFORGLIST", {Value(true), Value(false)});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(chooser, 1);
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[2].rfind("2 mozgás mozgásneme nincs a mozgásnemek között", 0), 0u) << boxes[2];
  EXPECT_EQ(boxes[3], "További listákat is kér ?");
  EXPECT_NE(std::find(seen[0].rows.begin(), seen[0].rows.end(), "B-200/1: 0 0 0 0 -1 -1 -1 -1 -1 -1 0 0 -6"), seen[0].rows.end());
}

// Two runs started in the same second on one machine: each claims a name of its own for its
// three files, both stand at the same time, and neither leaves a file.
TEST_F(MaterialBalance, TwoProcessesInOneSecondMakeTwoWorkTablesAndLeaveNone) {
  rt::clock::setFixedLocal(2019, 3, 4, 10, 20, 30);
  const std::filesystem::path childSaw = dir_ / "child.txt", parentSaw = dir_ / "parent.txt";
  auto waitFor = [](const std::filesystem::path& p) {
    for (int i = 0; i < 400 && !std::filesystem::exists(p); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return std::filesystem::exists(p);
  };
  table::workAreas().closeAll();
  const pid_t child = ::fork();
  if (child == 0) {
    inBrowse = [&] {
      std::ofstream(childSaw) << seen.back().id;
      waitFor(parentSaw);
    };
    answers = {"N", "I"};
    try {
      rt::callFunction("RFORGLIST", {Value(true), Value(false)});
    } catch (...) {
      ::_exit(2);
    }
    ::_exit(seen.size() == 1 ? 0 : 3);
  }
  std::vector<std::string> both;
  inBrowse = [&] {
    waitFor(childSaw);
    both = workFiles();
    std::ofstream(parentSaw) << seen.back().id;
  };
  answers = {"N", "I"};
  rt::callFunction("RFORGLIST", {Value(true), Value(false)});
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ASSERT_EQ(seen.size(), 1u);
  std::string other;
  std::ifstream(childSaw) >> other;
  EXPECT_NE(other, seen[0].id);
  EXPECT_EQ(seen[0].id.substr(0, 6), "WS1020");
  EXPECT_EQ(other.substr(0, 6), "WS1020");
  EXPECT_EQ(both.size(), 8u);
  EXPECT_EQ(workFiles(), std::vector<std::string>{});
}

// A name whose index of another prefix stands already is passed over whole: the three files
// always share one suffix.
TEST_F(MaterialBalance, TheThreeFilesShareOneFreeSuffix) {
  std::filesystem::create_directories(work_);
  const std::string dir = work_.string() + "/";
  std::ofstream(dir + "WD102030.NTX") << "planted";
  std::ofstream(dir + "WS102031.DBF") << "planted";
  std::string suffix = "102030";
  ASSERT_TRUE(stock::claimBalanceNames(dir, suffix));
  EXPECT_EQ(suffix, "102032");
  EXPECT_EQ(workFiles(), (std::vector<std::string>{"WC102032.NTX", "WD102030.NTX", "WD102032.NTX", "WS102031.DBF", "WS102032.DBF",
                                                   "WS102032.NTX"}));
  stock::removeBalanceFiles(dir, suffix);
  EXPECT_EQ(workFiles(), (std::vector<std::string>{"WD102030.NTX", "WS102031.DBF"}));
}

TEST_F(MaterialBalance, RangeTest) {
  auto range = [](Value from, Value to) { return Value::array({Value(), Value::array({std::move(from), std::move(to)})}); };
  const struct {
    bool test;
    double value, from, to;
    bool result;
  } cases[] = {{false, 9, 1, 2, true}, {true, 0, 1, 0, false}, {true, 1, 1, 0, true}, {true, 2, 1, 0, false},
               {true, 2, 1, 3, true},  {true, 4, 1, 3, false}, {true, 4, 0, 3, false}, {true, 3, 0, 0, true}};
  for (const auto& c : cases)
    EXPECT_EQ(stock::FVIZSG(Value(c.test), Value::number(c.value), range(Value::number(c.from), Value::number(c.to))), c.result)
        << c.value << " " << c.from << " " << c.to;
}

}  // namespace
}  // namespace vab::testing
