// The article turnover card's opening line from the program's own opening-stock computation:
// the stock record's opening figures and the documents dated before the card's first day, a
// transfer counted from each site's side, a line on the first day itself left to the card's rows.
#include <gtest/gtest.h>

#include "master/articles/turnover_fixture.h"

namespace vab::testing {
namespace {

class CardOpeningStock : public TurnoverTest {
 protected:
  void SetUp() override {
    TurnoverTest::SetUp();
    useReal("MNYITO");
    seed("agtor", {{{"ASZAM", Value("CSAVAR")}, {"ANEV", Value("Csavar M6")}, {"AELSZAR", Value::number(100, 2)}}});
    seed("raktar", {{{"RAKSZAM", Value(1)}, {"RASZAM", Value("CSAVAR")}, {"RNYITOKM", Value::number(10, 3)}, {"RNYITOKE", Value::number(1000, 2)}},
                    {{"RAKSZAM", Value(2)}, {"RASZAM", Value("CSAVAR")}}});
    auto move = [](int n, rt::Date d, double qty) -> Row {
      return {{"FSZAM", Value(n)}, {"FMOZGAS", Value(1)}, {"FKIRAKTAR", Value(1)}, {"FBERAKTAR", Value(2)}, {"FDATUM", Value(d)},
              {"FCIKK", Value("CSAVAR")}, {"FMENNY", Value::number(qty, 2)}, {"FAR", Value::number(100, 2)}};
    };
    seed("forg", {move(1, ymd(2023, 12, 15), 5), move(2, ymd(2024, 1, 1), 1)});
  }
};

TEST_F(CardOpeningStock, OpensWithTheStockBeforeItsFirstDay) {
  const struct {
    int site;
    double qty, value;
  } cases[] = {{1, 5, 500}, {2, 5, 500}};
  for (const auto& c : cases) {
    rows.clear();
    boxes.clear();
    card(c.site, "CSAVAR", ymd(2024, 1, 1), ymd(2024, 3, 31));
    ASSERT_FALSE(rows.empty()) << c.site;
    EXPECT_EQ(rows[0].kod, "Nyitókészl") << c.site;
    EXPECT_DOUBLE_EQ(rows[0].qty, c.qty) << c.site;
    EXPECT_DOUBLE_EQ(rows[0].value, c.value) << c.site;
    for (const std::string& b : boxes) EXPECT_EQ(b.find("nem érhető el"), std::string::npos) << b;
    table::workAreas().closeAll();
  }
}

}  // namespace
}  // namespace vab::testing
