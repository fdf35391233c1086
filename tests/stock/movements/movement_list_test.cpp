// The movement list browse: its three variants, the lines of one voucher, the receiver and
// sender columns, deleted lines in delete mode, and the in-cell price change of a receipt that
// moves the stock value with it.
#include "stock/movements/movement_fixture.h"
#include "stock/movements/movement_list.h"

namespace vab::testing {
namespace {

class MovementList : public MovementTest {
 protected:
  static FieldValues line(int number, int code, int out, int in, const char* article, double qty, double price,
                          const char* voucher = "", int site = 0, int partner = 0) {
    return {{"FSZAM", Value(number)}, {"FMOZGAS", Value(code)}, {"FKIRAKTAR", Value(out)}, {"FBERAKTAR", Value(in)},
            {"FCIKK", Value(article)}, {"FMENNY", Value::number(qty, 2)}, {"FAR", Value::number(price, 2)},
            {"FBIZSZAM", Value(voucher)}, {"FBERAKTART", Value(site)}, {"FBEPART", Value(partner)},
            {"FDATUM", Value(rt::Date::fromYmd(2024, 5, 2))}};
  }
  static std::vector<int> numbers(const BrowseSeen& b) {
    std::vector<int> r;
    for (const auto& row : b.rows) r.push_back(static_cast<int>(row[0].numberOr(0)));
    return r;
  }
  void SetUp() override {
    MovementTest::SetUp();
    seed("partner", {{{"PSZAM", Value(7)}, {"PNEV", Value("Vevő Kft.")}}});
    seed("forg", {line(1, 3, 1, 2, "A-100", 2, 10, "V1"), line(2, 3, 1, 2, "B-200", 5, 1, "V1"), line(3, 1, 1, 0, "A-100", 1, 10, "", 0, 7),
                  line(4, 2, 0, 1, "A-100", 4, 10, "", 5)});
    seed("forg", {line(5, 1, 1, 0, "C-300", 1, 1)}, true);
  }
};

TEST_F(MovementList, GeneralListAndDeletedLinesInDeleteMode) {
  stock::FORG_LST(Value(0), Value(2));
  ASSERT_EQ(browses.size(), 1u);
  EXPECT_EQ(browses[0].title, "Áruforgalom lista");
  EXPECT_EQ(numbers(browses[0]), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(browses[0].sums.asArray()->size(), 4u);
  EXPECT_EQ(TableDesc(rt::publics::get("forg")).title(), "Egyéb forgalom") << "the title is put back";
  const bool before = rt::currentTask().settings.deleted;
  stock::FORG_LST(Value(0), Value(3));
  EXPECT_EQ(numbers(browses[1]), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(rt::currentTask().settings.deleted, before);
}

TEST_F(MovementList, BetweenSitesOneRowPerVoucherAndItsLines) {
  std::vector<int> lines;
  inBrowse = [&]() -> Value {
    if (browses.size() == 1) rt::evalBlock(rt::callFunction("SETKEY_R", {Value(-4)}));  // F5 on the voucher
    else lines = numbers(browses.back());
    return {};
  };
  stock::FORG_LST(Value(0), Value(4), Value(true));
  ASSERT_EQ(browses.size(), 2u);
  EXPECT_EQ(browses[0].title, "Telepek közötti áruforgalom lista");
  EXPECT_EQ(numbers(browses[0]), (std::vector<int>{1})) << "one row for the voucher, none for lines without one";
  EXPECT_EQ(lines, (std::vector<int>{1, 2}));
  EXPECT_EQ(browses[1].sums.asArray()->size(), 4u);
}

TEST_F(MovementList, ReceiverAndSenderColumns) {
  ASSERT_TRUE(DBSELECT(rt::publics::get("forg"), Value(false), Value(1)));
  table::WorkArea* wa = table::workAreas().currentArea();
  const struct {
    uint32_t rec;
    const char* receiver;
    const char* sender;
  } cases[] = {{1, "Bolt", "Központ"}, {3, "Vevő Kft.", "Központ"}, {4, "Központ", "Bértároló"}};
  for (const auto& c : cases) {
    wa->goTo(c.rec);
    EXPECT_EQ(stock::FORGATV(Value("+")), rt::padr(c.receiver, 20)) << c.rec;
    EXPECT_EQ(stock::FORGATV(Value("-")), rt::padr(c.sender, 20)) << c.rec;
  }
}

TEST_F(MovementList, PriceCellOfAReceiptMovesTheStockValue) {
  seed("raktar", {opening(1, "A-100", 4, 40)});
  rt::publics::set("FelhNev", Value("VOJ Kft."));
  rt::registerFunction("FELHNEV", [](rt::Args) { return Value("VOJ Kft."); });
  ASSERT_TRUE(DBSELECT(rt::publics::get("forg"), Value(false), Value(1)));
  table::WorkArea* wa = table::workAreas().currentArea();
  const struct {
    uint32_t rec;
    double typed;
    bool ok;
  } cases[] = {{1, 12, false}, {4, 0, false}, {4, 12, true}};
  for (const auto& c : cases) {
    wa->goTo(c.rec);
    activate(Value::number(c.typed, 2));
    EXPECT_EQ(stock::FARMOD(), c.ok) << c.rec << " " << c.typed;
  }
  wa->goTo(4);
  EXPECT_DOUBLE_EQ(wa->fieldGet(8).numberOr(0), 12);
  EXPECT_DOUBLE_EQ(balance(1, "A-100").qty, 4);
  EXPECT_DOUBLE_EQ(balance(1, "A-100").value, 48) << "4 × (12 − 10) more";
  EXPECT_FALSE(wa->isLocked(4));
  // The cell is editable in the general list only.
  stock::FORG_LST(Value(0), Value(2));
  stock::FORG_LST(Value(0), Value(4), Value(true));
  EXPECT_TRUE(browses[0].edit.asArray()->at(8).isArray());
  for (const Value& e : browses[1].edit.asArray()->items) EXPECT_FALSE(e.isArray());
}

}  // namespace
}  // namespace vab::testing
