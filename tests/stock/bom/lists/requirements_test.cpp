// The material requirement of F7: the planned products of the selection exploded over two levels
// into one row per base material, rows of quantity 0 on either level, a cycle stored in the bill,
// and the requirement table gone with its list.
#include "platform/rt/clock.h"
#include "stock/bom/lists/bom_lists_fixture.h"
#include "stock/bom/planning.h"
#include "stock/bom/requirements.h"

namespace vab::testing {
namespace {

class BomRequirements : public BomListTest {
 protected:
  void SetUp() override {
    BomListTest::SetUp();
    rt::clock::setFixedLocal(2024, 5, 15, 9);
    seed("raktar", {stock(1, "M1", 6), stock(2, "M1", 4)});
  }
  void TearDown() override {
    rt::clock::setFixed(std::nullopt);
    BomListTest::TearDown();
  }

  // TERVEZ with the planned quantities typed in, the selection `take` makes, and F7 pressed: the
  // requirement rows (material, quantity) its list shows, and what its columns paint.
  struct Requirement {
    std::vector<std::pair<std::string, double>> rows;
    std::vector<std::string> painted;
    std::string title, help;
    std::vector<std::string> filesOpen;
  };
  Requirement planAndAsk(const std::vector<std::pair<const char*, double>>& planned) {
    criteria = {oneCriterion(), oneCriterion()};
    Requirement r;
    inBrowse = [&, planned]() -> Value {
      const BrowseSeen& b = browses.back();
      table::WorkArea* w = table::workAreas().currentArea();
      if (b.title.starts_with("Beépüléses anyagok")) {
        for (const auto& [article, qty] : planned)
          for (w->goTop(); !w->eof(); w->skip(1))
            if (rt::rtrim(w->fieldGet(1).stringOr("")) == article) w->fieldPut(2, Value::number(qty, 3));
        w->commit();
        // Every planning row is taken by the planning query; F7's list takes every requirement row.
        take = {};
        const Value f7 = rt::callFunction("SETKEY_R", {Value(-6)});
        EXPECT_TRUE(f7.isBlock());
        if (f7.isBlock()) rt::evalBlock(f7);
        return {};
      }
      r.title = b.title;
      r.help = b.help;
      r.filesOpen = workFiles();
      for (w->goTop(); !w->eof(); w->skip(1)) {
        r.rows.emplace_back(std::string(rt::rtrim(w->fieldGet(1).stringOr(""))), w->fieldGet(2).numberOr(0));
        r.painted.push_back(std::string(rt::rtrim(cell(b.columns.asArray()->at(2)).stringOr(""))) + " " + rt::fixedText(cell(b.columns.asArray()->at(5)).numberOr(-1), 2));
      }
      return {};
    };
    bom::TERVEZ();
    return r;
  }
};

TEST_F(BomRequirements, TwoLevelsGiveOneRowPerMaterial) {
  // P: 2 S + 3 M1; S: 1 M1 + 4 M2; Q: 1 M2. 10 P and 5 Q: M1 10×3 + 10×2×1 = 50, M2 10×2×4 + 5 = 85.
  bill({row("P", "S", 2), row("P", "M1", 3), row("S", "M1", 1), row("S", "M2", 4), row("Q", "M2", 1)});
  const Requirement r = planAndAsk({{"P", 10}, {"Q", 5}});
  EXPECT_EQ(r.rows, (std::vector<std::pair<std::string, double>>{{"M1", 50}, {"M2", 85}})) << "S is made, never a material";
  EXPECT_EQ(r.painted, (std::vector<std::string>{"Csavar 10.00", "Deszka 0.00"})) << "stock over every warehouse";
  EXPECT_EQ(r.title, "Kiválasztott termékek anyagszükséglete leválogatás (feltétel)");
  EXPECT_TRUE(r.help.ends_with(",F3:Készlet adatok,F4:Forgalom adatok"));
  // Both tables stood in the work folder while the list was open; nothing is left of them.
  EXPECT_GE(r.filesOpen.size(), 4u);
  EXPECT_TRUE(workFiles().empty()) << ::testing::PrintToString(workFiles());
}

TEST_F(BomRequirements, OnlyPlannedProductsOfTheSelectionCount) {
  bill({row("P", "M1", 3), row("Q", "M2", 1), row("S", "M2", 2)});
  // The planning query takes P and Q; S is planned but outside the selection, Q planned at -1.
  take = [](table::WorkArea& w) {
    const std::string a(rt::rtrim(w.fieldGet(1).stringOr("")));
    return a == "P" || a == "Q";
  };
  const Requirement r = planAndAsk({{"P", 2}, {"Q", -1}, {"S", 7}});
  EXPECT_EQ(r.rows, (std::vector<std::pair<std::string, double>>{{"M1", 6}}));
}

TEST_F(BomRequirements, RowsOfQuantityZero) {
  // A material row of 0 adds nothing and makes no row; a sub-assembly row of 0 is still exploded,
  // its materials get rows of 0 unless another path adds to them.
  bill({row("P", "M1", 0), row("P", "S", 0), row("S", "M2", 4), row("S", "M1", 1), row("Q", "M1", 2)});
  const Requirement r = planAndAsk({{"P", 10}, {"Q", 1}});
  EXPECT_EQ(r.rows, (std::vector<std::pair<std::string, double>>{{"M1", 2}, {"M2", 0}}));
}

TEST_F(BomRequirements, NoContributionMeansNoData) {
  bill({row("P", "", 0)});
  const Requirement r = planAndAsk({{"P", 3}});
  EXPECT_TRUE(r.rows.empty());
  EXPECT_EQ(noData, 1);
}

TEST_F(BomRequirements, AStoredCycleEndsTheRunNamingItsArticles) {
  // P → S → P: written beside the maintenance, which would have refused it.
  bill({row("P", "S", 1), row("S", "M1", 1), row("S", "P", 1)});
  const Requirement r = planAndAsk({{"P", 1}});
  EXPECT_TRUE(r.title.empty()) << "no requirement list";
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes.back().find("P"), std::string::npos) << boxes.back();
  EXPECT_NE(boxes.back().find("S"), std::string::npos) << boxes.back();
  EXPECT_TRUE(workFiles().empty()) << ::testing::PrintToString(workFiles());
}

}  // namespace
}  // namespace vab::testing

namespace vab::testing {
namespace {

// A requirement table that takes no new row (opened read-only here): the addition fails, the run
// is marked stopped, and the program goes on.
TEST_F(BomRequirements, ARowThatCannotBeAddedStopsTheRun) {
  const std::string path = (data_ / "NEED.DBF").string();
  table::createTable(path, {{"CIKKSZAM", 'C', 14, 0}, {"MENNYISEG", 'N', 11, 3}});
  auto& areas = table::workAreas();
  {
    table::OpenSpec spec;
    spec.file = path;
    spec.alias = "NEEDW";
    const int w = areas.use(spec, 0);
    ASSERT_GT(w, 0);
    table::WorkArea::IndexCreate ic;
    ic.bagPath = (data_ / "NEED.NTX").string();
    ic.keyText = "CIKKSZAM";
    areas.area(w)->createIndex(ic);
    areas.close(w);
  }
  table::OpenSpec spec;
  spec.file = path;
  spec.alias = "NEED";
  spec.readOnly = true;
  const int area = areas.use(spec, 0);
  ASSERT_GT(area, 0);
  areas.area(area)->addIndexFile((data_ / "NEED.NTX").string());
  areas.area(area)->setOrder(1);
  bom::Explosion run;
  EXPECT_FALSE(bom::ALBEIR(Value("M1"), 3, Value(), area, run));
  EXPECT_TRUE(run.failed);
  EXPECT_TRUE(run.stopped());
  EXPECT_EQ(areas.area(area)->lastRec(), 0u);
  // A stopped run explodes nothing further.
  EXPECT_FALSE(bom::ALAPOZ(Value("P"), 1, Value(), area, run));
}

}  // namespace
}  // namespace vab::testing
