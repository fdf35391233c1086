// Covering a sale from later receipts: only receipts of its article into its warehouse, as far as
// needed (in exact-price mode whole), posted at the forint price with the article's last purchase
// data; the rows' remaining quantities lowered; the work table back on the sale.
#include "stock/regeneration/collect.h"
#include "stock/regeneration/cover.h"
#include "stock/regeneration/regen_fixture.h"

namespace vab::testing {
namespace {

class Cover : public RegenTest {
 protected:
  void SetUp() override {
    RegenTest::SetUp();
    seedMasters();
    rt::publics::set("lNetwork", Value(false));
    seed("bszfej", {{{"BSZLSZAM", Value(10)}, {"BDEVIZA", Value("EUR")}, {"BDEVSZORZ", Value::number(400.123, 5)}},
                    {{"BSZLSZAM", Value(11)}, {"BDEVIZA", Value("")}, {"BDEVSZORZ", Value::number(0)}}});
    const auto l = [](int doc, const char* art, double q, double price) {
      return FieldValues{{"BSZLSZM", Value(doc)}, {"BCIKKSZAM", Value(art)}, {"BEMENNY", Value::number(q)}, {"BEEGYSAR", Value::number(price)}};
    };
    seed("bsztet", {l(10, "A-100", 4, 1.5), l(11, "A-100", 20, 7.25), l(11, "A-100", 5, 7.25), l(11, "B-200", 5, 1)});
    run.dDatTol = Value(ymd(2024, 1, 1));
    ASSERT_TRUE(stock::regen::createWorkTable(run));
    run.agtor = stock::regen::selectTable(rt::publics::get("agtor"), false, 1);
    bszfej = stock::regen::selectTable(rt::publics::get("bszfej"), false, 1);
    bsztet = stock::regen::selectTable(rt::publics::get("bsztet"), false, 1);
    forg = stock::regen::selectTable(rt::publics::get("forg"), false, 1);
    row("A-100", 1, "K", 1, 1, 10, "H1");
    row("A-100", 2, "B", 1, 1, 4, "10");
    row("A-100", 2, "B", 3, 2, 5, "11");  // another warehouse
    row("A-100", 3, "B", 2, 1, 20, "11");
    row("B-200", 3, "B", 4, 1, 5, "11");  // another article
  }
  void TearDown() override {
    stock::regen::dropWorkTable(run);
    RegenTest::TearDown();
  }
  void row(const char* art, int day, const char* kind, int recno, int wh, double q, const char* doc) {
    table::WorkArea* w = table::workAreas().area(run.work);
    ASSERT_TRUE(w->append());
    w->fieldPut(1, Value(art));
    w->fieldPut(2, Value(ymd(2024, 2, day)));
    w->fieldPut(3, Value(kind));
    w->fieldPut(4, Value(recno));
    w->fieldPut(5, Value(wh));
    w->fieldPut(6, Value::number(q, 3));
    w->fieldPut(7, Value(doc));
  }
  void setRow(uint32_t recno, int wh, double q) {
    table::WorkArea* w = table::workAreas().area(run.work);
    w->goTo(recno);
    w->fieldPut(5, Value(wh));
    w->fieldPut(6, Value::number(q, 3));
  }
  std::vector<double> remaining() {
    std::vector<double> r;
    table::WorkArea* w = table::workAreas().area(run.work);
    for (w->goTop(); !w->eof(); w->skip(1)) r.push_back(w->fieldGet(6).numberOr(0));
    return r;
  }
  void cover(double missing) {
    table::WorkArea* w = table::workAreas().area(run.work);
    w->goTop();
    table::workAreas().select(forg);
    stock::BEKERES(run.work, bsztet, forg, missing, run.agtor, false, Value::array({Value(0), Value(0)}), bszfej);
    EXPECT_EQ(table::workAreas().current(), forg);
    EXPECT_EQ(w->recNo(), 1u) << "back on the sale";
  }
  stock::regen::Run run;
  int bszfej = 0, bsztet = 0, forg = 0;
};

TEST_F(Cover, TakesWhatIsMissing) {
  cover(10);
  EXPECT_EQ(remaining(), (std::vector<double>{10, 0, 5, 14, 5}));
  ASSERT_EQ(postings.size(), 2u);
  EXPECT_EQ(postings[0].quantity, 4);
  EXPECT_DOUBLE_EQ(postings[0].price, 600.18) << "1.5 EUR at 400.123";
  EXPECT_EQ(postings[1].quantity, 6);
  EXPECT_DOUBLE_EQ(postings[1].price, 7.25) << "forints unrounded";
  const auto lines = rowsOf("bsztet", {6});
  EXPECT_DOUBLE_EQ(lines[0][0].numberOr(0), 600.18);
  const auto art = rowsOf("agtor", {1, 9, 10, 11});
  EXPECT_DOUBLE_EQ(art[0][1].numberOr(0), 7.25);
  EXPECT_EQ(art[0][3].asDate().julian(), ymd(2024, 2, 3).julian());
}

TEST_F(Cover, ExactPricesTakeWholeReceipts) {
  rt::publics::set("lEgzaktAr", Value(true));
  cover(10);
  EXPECT_EQ(remaining(), (std::vector<double>{10, 0, 5, 0, 5}));
  ASSERT_EQ(postings.size(), 2u);
  EXPECT_EQ(postings[1].quantity, 20);
}

// 1.1 missing, covered by 1 and 0.1: nothing is left open (1.1 - 1 - 0.1 in doubles is 8e-17), so
// the third receipt is neither posted nor, in exact-price mode, taken whole.
TEST_F(Cover, StopsWhenTheLotsAddUpToWhatIsMissing) {
  for (const bool exact : {false, true}) {
    SCOPED_TRACE(exact ? "exact prices" : "as needed");
    rt::publics::set("lEgzaktAr", Value(exact));
    postings.clear();
    setRow(2, 1, 1);
    setRow(3, 1, 0.1);
    setRow(4, 1, 20);
    cover(1.1);
    EXPECT_EQ(remaining(), (std::vector<double>{10, 0, 0, 20, 5}));
    ASSERT_EQ(postings.size(), 2u);
    EXPECT_DOUBLE_EQ(postings[0].quantity, 1);
    EXPECT_DOUBLE_EQ(postings[1].quantity, 0.1);
  }
}

}  // namespace
}  // namespace vab::testing
