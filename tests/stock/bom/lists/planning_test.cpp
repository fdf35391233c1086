// Production planning: the planning table of a run (a row per article with a bill, its files
// gone when the run ends), F5 zeroing every row of it, F6's list below the one on top, the
// article-number field and headings by the article key, and two runs started in the same
// second, in one task and in two processes.
#include <fstream>

#include "platform/rt/clock.h"
#include "stock/bom/lists/bom_lists_fixture.h"
#include "stock/bom/planning.h"
#include "platform/rt/utf8.h"
#include "station_process.h"

namespace vab::testing {
namespace {

class BomPlanning : public BomListTest {
 protected:
  void SetUp() override {
    BomListTest::SetUp();
    rt::clock::setFixedLocal(2024, 5, 15, 14);
    bill({row("P", "S", 2), row("P", "M1", 3), row("S", "M1", 1), row("S", "M2", 4), row("Q", "M2", 1)});
    seed("raktar", {stock(2, "M1", 40), stock(2, "M2", 40), stock(2, "P", 3)});
  }
  void TearDown() override {
    rt::clock::setFixed(std::nullopt);
    BomListTest::TearDown();
  }
  // The planning rows: article, quantity.
  static std::vector<std::pair<std::string, double>> planRows(table::WorkArea& w) {
    std::vector<std::pair<std::string, double>> out;
    const uint32_t here = w.recNo();
    for (w.goTop(); !w.eof(); w.skip(1)) out.emplace_back(std::string(rt::rtrim(w.fieldGet(1).stringOr(""))), w.fieldGet(2).numberOr(0));
    w.goTo(here);
    return out;
  }
  static void plan(table::WorkArea& w, const char* article, double qty) {
    for (w.goTop(); !w.eof(); w.skip(1))
      if (rt::rtrim(w.fieldGet(1).stringOr("")) == article) w.fieldPut(2, Value::number(qty, 3));
  }
  static std::string planFile() {
    table::WorkArea* w = table::workAreas().currentArea();
    return w ? w->file().path() : "";
  }
};

TEST_F(BomPlanning, EveryProductGetsARowAndTheTableGoesWithTheRun) {
  criteria = {oneCriterion()};
  std::vector<std::pair<std::string, double>> rows;
  std::vector<std::string> files, painted;
  inBrowse = [&]() -> Value {
    table::WorkArea* w = table::workAreas().currentArea();
    rows = planRows(*w);
    files = workFiles();
    for (w->goTop(); !w->eof(); w->skip(1)) {
      const Value cols = browses.back().columns;
      painted.push_back(std::string(rt::rtrim(w->fieldGet(1).stringOr(""))) + " " + std::string(rt::rtrim(cell(cols.asArray()->at(2)).stringOr(""))) + " " +
                        cell(cols.asArray()->at(3)).stringOr("") + " " + rt::fixedText(cell(cols.asArray()->at(6)).numberOr(-1), 2) + " " +
                        rt::fixedText(cell(cols.asArray()->at(7)).numberOr(-1), 0));
    }
    return {};
  };
  bom::TERVEZ();
  ASSERT_EQ(browses.size(), 1u);
  // Article-number order; S is a component of P: "A".
  EXPECT_EQ(rows, (std::vector<std::pair<std::string, double>>{{"P", 0}, {"Q", 0}, {"S", 0}}));
  EXPECT_EQ(painted, (std::vector<std::string>{"P Asztal K 3.00 5", "Q Szék K 0.00 40", "S Lap A 0.00 10"}));
  EXPECT_EQ(browses[0].title, "Beépüléses anyagok (feltétel)");
  EXPECT_TRUE(browses[0].help.ends_with(",F5:Nulláz,F6:Válogat,F7:Anyagszükséglet"));
  // Only the planned quantity is typed in the cell.
  EXPECT_EQ(marks(browses[0].edit), (std::vector<std::string>{"F", "F", "F", "NIL", "F", "F", "F"}));
  ASSERT_FALSE(dialogs.empty());
  EXPECT_EQ(dialogs[0].title, "Beépüléses anyagok");
  EXPECT_EQ(dialogs[0].attrs.asArray()->at(2).asArray()->at(3).stringOr(""), "@!");
  // The table and its index were in the work folder while the list was open, and are gone.
  size_t wd = 0, wi = 0;
  for (const std::string& f : files) {
    wd += f.starts_with("WD140000") ? 1 : 0;
    wi += f.starts_with("WI140000") ? 1 : 0;
  }
  EXPECT_GE(wd, 1u);
  EXPECT_GE(wi, 1u);
  EXPECT_TRUE(workFiles().empty()) << ::testing::PrintToString(workFiles());
}

TEST_F(BomPlanning, F5ZeroesEveryRowAlsoOutsideTheSelection) {
  criteria = {oneCriterion()};
  take = [](table::WorkArea& w) { return rt::rtrim(w.fieldGet(1).stringOr("")) == "P"; };
  std::vector<std::pair<std::string, double>> before, after;
  inBrowse = [&]() -> Value {
    table::WorkArea* w = table::workAreas().currentArea();
    plan(*w, "P", 4);
    plan(*w, "S", 2.5);
    w->commit();
    before = planRows(*w);
    const Value f5 = rt::callFunction("SETKEY_R", {Value(-4)});
    EXPECT_TRUE(f5.isBlock());
    if (f5.isBlock()) rt::evalBlock(f5);
    after = planRows(*table::workAreas().area(w->number()));
    return {};
  };
  bom::TERVEZ();
  EXPECT_EQ(before, (std::vector<std::pair<std::string, double>>{{"P", 4}, {"Q", 0}, {"S", 2.5}}));
  EXPECT_EQ(after, (std::vector<std::pair<std::string, double>>{{"P", 0}, {"Q", 0}, {"S", 0}}));
  EXPECT_FALSE(rt::callFunction("SETKEY_R", {Value(-4)}).isBlock()) << "F5 is the caller's again";
}

TEST_F(BomPlanning, F6ListsBelowTheWindowOnTop) {
  criteria = {oneCriterion(), oneCriterion()};
  rt::registerFunction("GETABLAK", [](rt::Args) { return Value::array({Value(1), Value(10), Value(21), Value(75)}); });
  std::vector<double> tops;
  inBrowse = [&]() -> Value {
    tops.push_back(browses.back().window.asArray()->at(1).numberOr(-1));
    if (tops.size() == 1) {
      const Value f6 = rt::callFunction("SETKEY_R", {Value(-5)});
      if (f6.isBlock()) rt::evalBlock(f6);
    }
    return {};
  };
  bom::TERVEZ();
  EXPECT_EQ(tops, (std::vector<double>{0, 2}));
}

TEST_F(BomPlanning, TwoRunsInOneSecondKeepTheirOwnTables) {
  criteria = {oneCriterion(), oneCriterion()};
  std::vector<std::string> tables;
  std::vector<std::pair<std::string, double>> outerAfter;
  inBrowse = [&]() -> Value {
    tables.push_back(planFile());
    table::WorkArea* w = table::workAreas().currentArea();
    if (tables.size() == 1) {
      plan(*w, "P", 7);
      // A second run at the same time of day, while the first is open.
      bom::TERVEZ();
      outerAfter = planRows(*w);
    }
    return {};
  };
  bom::TERVEZ();
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_NE(tables[0], tables[1]);
  EXPECT_EQ(outerAfter, (std::vector<std::pair<std::string, double>>{{"P", 7}, {"Q", 0}, {"S", 0}})) << "the second run left the first's table alone";
  EXPECT_TRUE(workFiles().empty());
}

TEST_F(BomPlanning, TwoStationsInOneSecondKeepTheirOwnTables) {
  const std::filesystem::path mine = dir_ / "mine.txt", theirs = dir_ / "theirs.txt";
  // No progress windows in a forked station.
  rt::registerFunction("MOZIZ", [](rt::Args) { return Value(false); });
  // Each station plans its own quantity of P, says where, and reads it back once the other has
  // planned too.
  auto run = [&](const std::filesystem::path& own, const std::filesystem::path& other, double qty) {
    criteria = {oneCriterion()};
    std::string seen;
    inBrowse = [&seen, own, other, qty]() -> Value {
      table::WorkArea* w = table::workAreas().currentArea();
      plan(*w, "P", qty);
      w->commit();
      touch(own, planFile());
      if (waitFor(other)) seen = rt::fixedText(planRows(*w).front().second, 0);
      return {};
    };
    bom::TERVEZ();
    return seen;
  };
  const pid_t child = elsewhere([&] { return run(theirs, mine, 9) == "9" ? 0 : 1; });
  const std::string seen = run(mine, theirs, 4);
  EXPECT_EQ(reap(child), 0) << "the other station still sees its own 9";
  EXPECT_EQ(seen, "4");
  EXPECT_FALSE(readText(mine).empty());
  EXPECT_NE(readText(mine), readText(theirs));
  EXPECT_TRUE(workFiles().empty()) << ::testing::PrintToString(workFiles());
}

TEST(BomPlanningKey, FieldAndHeadingFollowTheArticleKey) {
  struct Case {
    Value key;
    const char* picture;
    char type;
    int len;
    size_t heading;
  };
  const std::vector<Case> cases{{Value(0), "999999", 'N', 6, 6},          {Value(std::string(8, ' ')), "@! XXXXXXXX", 'C', 8, 6},
                                {Value(std::string(10, ' ')), "@! X", 'C', 10, 11}, {Value(std::string(12, ' ')), "@! X", 'C', 12, 14}};
  const Value keyWas = rt::publics::get("A_KULCS"), pictureWas = rt::publics::get("P_ASZAM_");
  for (const Case& c : cases) {
    rt::publics::set("A_KULCS", c.key);
    rt::publics::set("P_ASZAM_", Value(c.picture));
    const table::FieldDef f = bom::articleKeyField();
    EXPECT_EQ(f.type, c.type);
    EXPECT_EQ(f.len, c.len);
    EXPECT_EQ(rt::utf8Length(bom::widenedHeading("Termék")), c.heading) << c.len;
  }
  rt::publics::set("A_KULCS", keyWas);
  rt::publics::set("P_ASZAM_", pictureWas);
}

}  // namespace
}  // namespace vab::testing
