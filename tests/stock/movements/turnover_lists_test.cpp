// The other-movement turnover list: arriving and leaving movements of a warehouse, one article
// in a warehouse with its value column and totals, and the no-data message.
#include "stock/movements/movement_fixture.h"
#include "stock/movements/turnover_lists.h"

namespace vab::testing {
namespace {

class TurnoverList : public MovementTest {
 protected:
  static FieldValues line(int number, int out, int in, const char* article, double qty, double price, int day) {
    return {{"FSZAM", Value(number)}, {"FMOZGAS", Value(3)}, {"FKIRAKTAR", Value(out)}, {"FBERAKTAR", Value(in)},
            {"FCIKK", Value(article)}, {"FMENNY", Value::number(qty, 2)}, {"FAR", Value::number(price, 2)},
            {"FDATUM", Value(rt::Date::fromYmd(2024, 5, day))}};
  }
  void SetUp() override {
    MovementTest::SetUp();
    seed("forg", {line(1, 1, 2, "A-100", 3, 10.25, 2), line(2, 2, 1, "A-100", 1, 5, 3), line(3, 1, 2, "B-200", 2, 1, 4),
                  line(4, 1, 2, "A-100", 3, 10.25, 9)});
  }
};

TEST_F(TurnoverList, ArrivingAndLeaving) {
  // The movements a browse shows: those its bound blocks keep.
  std::vector<std::vector<int>> shown;
  inBrowse = [&]() -> Value {
    const BrowseSeen& b = browses.back();
    table::WorkArea* wa = table::workAreas().currentArea();
    std::vector<int> kept;
    for (uint32_t rec = 1; rec <= wa->lastRec(); ++rec) {
      wa->goTo(rec);
      if (!rt::evalBlock(b.top).logicalOr(true) && !rt::evalBlock(b.bottom).logicalOr(true))
        kept.push_back(static_cast<int>(wa->fieldGet(1).numberOr(0)));
    }
    shown.push_back(kept);
    return {};
  };
  stock::FORGCR_LST(Value(2), Value(""), {}, Value("+"));
  stock::FORGCR_LST(Value(2), Value(""), {}, Value("-"));
  ASSERT_EQ(browses.size(), 2u);
  EXPECT_EQ(browses[0].title, "Bolt  egyéb növekedése");
  EXPECT_EQ(browses[1].title, "Bolt  egyéb csökkenése");
  EXPECT_EQ(shown, (std::vector<std::vector<int>>{{1, 3, 4}, {2}}));
  EXPECT_EQ(TableDesc(rt::publics::get("forg")).title(), "Egyéb forgalom") << "the title is put back";
}

TEST_F(TurnoverList, OneArticleWithItsValues) {
  Value sums, cell;
  std::string workName;
  rt::registerFunction("TETBROWSE", [&](rt::Args a) {
    sums = Value::array({util::varValue("nOMenny"), util::varValue("nOElszar")});
    // The value column of the first row, shown on the movement the work table lists first.
    const Value& column = a[4].asArray()->at(7);
    cell = rt::evalBlock(column.asArray()->at(2));
    workName = table::workAreas().area(static_cast<int>(a[13].numberOr(0)))->alias();
    return Value();
  });
  stock::FORGCR_LST(Value(2), Value("A-100"), Value::array({Value(rt::Date::fromYmd(2024, 5, 2)), Value(rt::Date::fromYmd(2024, 5, 9))}),
                    Value("+"));
  ASSERT_TRUE(sums.isArray());
  EXPECT_DOUBLE_EQ(sums.asArray()->at(1).numberOr(0), 6) << "both bounds included";
  EXPECT_DOUBLE_EQ(sums.asArray()->at(2).numberOr(0), 61.5) << "the shown 30.75 twice";
  EXPECT_DOUBLE_EQ(cell.numberOr(0), 30.75);
  // The work table is named "WD" and the time of day, as every list names it.
  EXPECT_TRUE(workName.starts_with("WD120000")) << workName;
  // Nothing of the article leaves warehouse 2 within the dates: no data.
  boxes.clear();
  stock::FORGCR_LST(Value(2), Value("B-200"), {}, Value("-"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Nem volt egyéb árumozgás");
  EXPECT_EQ(titles[0], "Nincs adat !");
}

TEST_F(TurnoverList, TheMenuOfASiteOrOfEverything) {
  std::vector<size_t> entries;
  std::vector<std::string> boxTitles;
  std::deque<int> choices = {3, 0, 0};
  rt::registerFunction("BOXMENU", [&](rt::Args a) {
    entries.push_back(a[1].asArray()->size());
    boxTitles.push_back(a[3].stringOr(""));
    const int n = choices.front();
    choices.pop_front();
    return Value(n);
  });
  const size_t deliveryNotes = FILEPATH("SZALLFEJ.DBF").empty() ? 0 : 1;
  stock::FORGLISTA(Value(0), Value(""), {});
  stock::FORGLISTA(Value(2), Value(""), {});
  EXPECT_EQ(entries, (std::vector<size_t>{5 + deliveryNotes, 5 + deliveryNotes, 6 + deliveryNotes}));
  EXPECT_EQ(boxTitles[0], "Összes telephely Összes áru");
  ASSERT_EQ(browses.size(), 1u) << "entry 3: the other movements, arriving";
  EXPECT_EQ(browses[0].title, "Egyéb forgalom");
  const struct {
    size_t length;
    double left, right;
  } widths[] = {{60, 7.5, 72.5}, {50, 20, 40}, {75, 2.5, 77.5}};
  for (const auto& c : widths) {
    EXPECT_EQ(stock::boxColumns(std::string(c.length, 'x')), std::make_pair(c.left, c.right)) << c.length;
  }
}

}  // namespace
}  // namespace vab::testing
