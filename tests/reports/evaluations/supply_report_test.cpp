// The statement of the incoming supplies over a new firm's tables: the net values in forints and
// in the currency (each line rounded before the sum, deleted lines left out), storno supplies
// listed in their own colour and found by "Stornó (I/N)", the report repeated until Esc with each
// pass's work table gone, the window's title, remark heading and deleted-records setting back
// afterwards, Enter viewing the supply; and the cached status-feature switch.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "platform/rt/utf8.h"
#include "reports/doclists/item_lists_fixture.h"
#include "reports/evaluations/supply_report.h"

namespace vab {
namespace {

using rt::Value;
using testing::ItemFields;

Value arr(std::vector<Value> v) { return Value::array(std::move(v)); }
Value el(const Value& a, size_t n) { return a.isArray() && a.asArray()->size() >= n ? a.asArray()->at(n) : Value(); }

struct Row {
  double identifier = 0;
  double huf = 0, dev = 0;
  bool storno = false;
};
struct Pass {
  std::string title, remarkHeading;
  bool deletedHidden = true;
  size_t sums = 0;
  std::vector<Row> rows;
};

class SupplyReportTest : public testing::ItemListTest {
 protected:
  // Unit prices kept to four decimals, as a currency price list needs.
  void replaceTables() override {
    std::vector<table::FieldDef> lines = testing::itemLayout("BSZTET", 99);
    for (auto& f : lines)
      if (f.name == "BEEGYSAR") {
        f.len = 12;
        f.dec = 4;
      }
    replaceTable("BSZTET", lines);
  }
  void SetUp() override {
    ItemListTest::SetUp();
    evaluations::detail::forgetDeliveryStatus();
    seed("partner", std::vector<ItemFields>{{{"PSZAM", Value(7)}, {"PRNEV", Value("Szállító")}}});
    auto supply = [](int id, const char* currency, double rate) {
      return ItemFields{{"BTELEPKOD", Value(1)}, {"BSZLSZAM", Value(id)}, {"BSZLAZON", Value("SZL-" + std::to_string(id))},
                        {"BSZLDAT", Value(rt::Date::fromYmd(2024, 5, id))}, {"BSZALLKOD", Value(7)}, {"BDEVIZA", Value(currency)},
                        {"BDEVSZORZ", Value::number(rate, 5)}};
    };
    seed("Bszfej", std::vector<ItemFields>{supply(1, "HUF", 1), supply(2, "EUR", 400)});
    testing::appendRecord("Bszfej", supply(3, "HUF", 1), true);  // storno, no lines
    auto line = [](int id, int n, double qty, double price) {
      return ItemFields{{"BSZLSZM", Value(id)}, {"BTETSZ", Value(n)}, {"BCIKKSZAM", Value("A1")}, {"BEMENNY", Value::number(qty, 2)},
                        {"BEEGYSAR", Value::number(price, 4)}};
    };
    seed("Bsztet", std::vector<ItemFields>{line(1, 1, 3, 10.4), line(1, 2, 1, 0.6), line(2, 1, 2, 1.234)});
    testing::appendRecord("Bsztet", line(1, 3, 5, 100), true);
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      Pass p;
      p.title = TableDesc(a[1]).title();
      if (const Value heads = el(el(a[1], 3), 10); heads.isString()) p.remarkHeading = heads.asString();
      p.deletedHidden = rt::currentTask().settings.deleted;
      p.sums = a[5].isArray() ? a[5].asArray()->size() : 0;
      enter = a[12];
      table::WorkArea* src = table::workAreas().currentArea();
      table::WorkArea* work = table::workAreas().area(static_cast<int>(a[13].numberOr(0)));
      for (work->goTop(); !work->eof(); work->skip(1)) {
        if (work != src) src->goTo(static_cast<uint32_t>(work->fieldGet(1).numberOr(0)));
        Row r;
        r.identifier = src->fieldGet(2).numberOr(0);
        for (const Value& c : a[4].asArray()->items) {
          if (!el(c, 2).isBlock()) continue;
          const double v = rt::evalBlock(el(c, 2)).numberOr(-1);
          (el(c, 1).stringOr("").ends_with("HUF") ? r.huf : r.dev) = v;
        }
        r.storno = el(rt::evalBlock(el(a[8], 1)), 1).numberOr(0) == 1;
        p.rows.push_back(r);
        if (r.identifier == 2) rt::evalBlock(enter);
      }
      passes.push_back(p);
      return Value();
    });
    rt::registerFunction("BSZKARB", [this](rt::Args a) {
      viewed.push_back({a[1].numberOr(0), a[2].numberOr(0)});
      return Value(true);
    });
  }
  std::vector<Pass> passes;
  std::vector<std::pair<double, double>> viewed;
  Value enter;
};

TEST_F(SupplyReportTest, NetValuesStornoColourAndEveryPassCleanedUp) {
  const std::string titleBefore = TableDesc(rt::publics::get("Bszfej")).title();
  const Value headingBefore = el(el(rt::publics::get("Bszfej"), 3), 10);
  answers.push_back(rowsWith({}));
  answers.push_back(rowsWith({{6, arr({Value("I"), Value("I")})}}));
  evaluations::BSZ_KIMF();

  ASSERT_EQ(passes.size(), 2u);
  ASSERT_EQ(windows.size(), 3u);  // the criteria window again after each browse, the third left with Esc
  EXPECT_EQ(windows[0].title.stringOr(""), "Kimutatás a beszállítókról");
  const Pass& all = passes[0];
  ASSERT_EQ(all.rows.size(), 3u);
  EXPECT_FALSE(all.deletedHidden);
  EXPECT_EQ(all.sums, 2u);
  EXPECT_EQ(all.title.rfind("Kimutatás a beszállítókról", 0), 0u) << all.title;
  EXPECT_EQ(rt::utf8Length(all.remarkHeading), 25u) << all.remarkHeading;
  std::map<double, Row> by;
  for (const Row& r : all.rows) by[r.identifier] = r;
  // 3 × 10.4 = 31.2 → 31 and 0.6 → 1; the deleted line counts nowhere.
  EXPECT_DOUBLE_EQ(by[1].huf, 32);
  EXPECT_DOUBLE_EQ(by[1].dev, 32);
  // 2 × 1.234 at 400: 987.2 forints, 2.47 in the currency.
  EXPECT_DOUBLE_EQ(by[2].huf, 987.2);
  EXPECT_DOUBLE_EQ(by[2].dev, 2.47);
  EXPECT_DOUBLE_EQ(by[3].huf, 0);
  EXPECT_EQ((std::vector<bool>{by[1].storno, by[2].storno, by[3].storno}), (std::vector<bool>{false, false, true}));
  // "I": the storno supply alone.
  ASSERT_EQ(passes[1].rows.size(), 1u);
  EXPECT_EQ(passes[1].rows[0].identifier, 3);
  // Enter views supply 2.
  ASSERT_FALSE(viewed.empty());
  EXPECT_EQ(viewed[0], (std::pair<double, double>{2, 4}));

  EXPECT_TRUE(workFiles().empty());
  EXPECT_TRUE(rt::currentTask().settings.deleted);
  EXPECT_EQ(TableDesc(rt::publics::get("Bszfej")).title(), titleBefore);
  EXPECT_TRUE(rt::valuesEqual(el(el(rt::publics::get("Bszfej"), 3), 10), headingBefore, true));
}

TEST_F(SupplyReportTest, NoMatchingSupplySaysSoAndAsksAgain) {
  answers.push_back(rowsWith({{4, arr({Value(90), Value(99)})}}));
  evaluations::BSZ_KIMF();
  EXPECT_EQ(noData, 1);
  EXPECT_TRUE(passes.empty());
  EXPECT_EQ(windows.size(), 2u);
  EXPECT_TRUE(workFiles().empty());
}

TEST_F(SupplyReportTest, StatusFeatureIsAskedOnceARun) {
  EXPECT_FALSE(evaluations::SZALLSTATUSIS());
  std::ofstream(data_ / "SZALSTAT.TXT") << "";
  EXPECT_FALSE(evaluations::SZALLSTATUSIS());
  evaluations::detail::forgetDeliveryStatus();
  EXPECT_TRUE(evaluations::SZALLSTATUSIS());
  EXPECT_TRUE(rt::callFunction("SZALLSTATUSIS").logicalOr(false));
  evaluations::detail::forgetDeliveryStatus();
}

}  // namespace
}  // namespace vab
