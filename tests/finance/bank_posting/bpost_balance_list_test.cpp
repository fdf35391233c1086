// The currency balance list of an own account: its documents in statement order (receipts first
// on a day with "BBATERTE.TXT"), and the recomputation from a row of the list on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "bpost_fixture.h"
#include "finance/bank_posting/currency_stock.h"
#include "print/lists/work_tables.h"

namespace vab::finance::bank::bpost_test {

using rt::Value;

class BpostBalance : public BpostTest {
 protected:
  void SetUp() override {
    BpostTest::SetUp();
    table::workAreas().closeAll();
    for (int i = 1; i <= 1; ++i) std::filesystem::remove(root_ + "/KIVONAT" + std::to_string(i) + ".NTX");
    makeTable("KIVONAT", "kivonat", {{"KSORSZAM", 'N', 4, 0}, {"KIVONATS", 'C', 10, 0}, {"KDATUM", 'D', 8, 0}, {"KCSEKK", 'C', 26, 0}},
              {"KSORSZAM"},
              {{Value::number(1), Value("E-1"), date(2024, 5, 10), Value("EUR1")},
               {Value::number(2), Value("E-2"), date(2024, 5, 20), Value("EUR1")},
               {Value::number(3), Value("E-3"), date(2023, 12, 28), Value("EUR1")}});
  }
  void TearDown() override {
    box_.reset();
    online_.reset();
    BpostTest::TearDown();
  }
  void answer(const char* letter) {
    box_.reset();
    box_.emplace("RMESSAGEBOX", [letter](rt::Args) { return Value(letter); });
  }
  void online(bool on) {
    online_.reset();
    if (on) online_.emplace("ONLFELAD", [](rt::Args) { return Value(true); });
  }
  std::vector<double> serialsInOrder(bool byDirection) {
    table::WorkArea& t = open();
    std::vector<double> out;
    for (const Value& r : balanceListRows("EUR1", byDirection)) {
      t.goTo(static_cast<uint32_t>(r.numberOr(0)));
      out.push_back(t.fieldGet(1).numberOr(0));
    }
    return out;
  }
  // F5 (or F6) on the list's first row.
  void recomputeFromFirst(bool byDirection, bool stockOnly) {
    table::WorkArea& t = open();
    const int bankArea = t.number();
    Value name("BPOSTBAL");
    const Value area = WORKGENA(name, Value::array(balanceListRows("EUR1", byDirection)));
    ASSERT_FALSE(area.isNil());
    table::WorkArea* w = table::workAreas().area(static_cast<int>(area.numberOr(0)));
    w->goTop();
    table::workAreas().select(bankArea);
    t.goTo(static_cast<uint32_t>(w->fieldGet(1).numberOr(0)));
    BBDEVUSZ("EUR1", kStock, w->number(), stockOnly);
    table::workAreas().select(bankArea);
    EXPECT_FALSE(t.isLocked(t.recNo())) << "the list holds no lock";
    WORKDEL(name, area);
  }

 private:
  std::optional<BpostReplace> box_, online_;
};

// Statement dates across a year end and within a day, with and without the direction; documents
// outside statements, of other accounts or deleted are not listed.
TEST_F(BpostBalance, RowsInStatementOrder) {
  docs({{1, 2, "-AT ", 0, 10, 0},
        {2, 1, "+AT ", 40000, 100, 400},
        {3, 2, "+AT ", 4200, 10, 420},
        {4, 0, "+AT ", 400, 1, 400},
        {5, 3, "+AT ", 390, 1, 390},
        {6, 1, "+AT ", 500, 1, 500, "", "USD1", "USD"}});
  EXPECT_EQ(serialsInOrder(false), (std::vector<double>{5, 2, 1, 3}));
  EXPECT_EQ(serialsInOrder(true), (std::vector<double>{5, 2, 3, 1}));
}

// From the first row: its stock becomes its own amounts whatever its direction, then the rows
// follow in the list's order; with online posting a handed-over payment whose rate changes is
// marked "M". F6 keeps every payment's own rate.
TEST_F(BpostBalance, RecomputeFromTheFirstRow) {
  struct Case {
    const char* what;
    bool byDirection, stockOnly, online;
    double outForint, outRate, lastStock, lastValue;
    const char* outMark;
  } cases[] = {{"serial order", false, false, false, 4000, 400, 100, 40200, "M"},
               {"receipts first", true, false, true, 4018, 401.81818, 100, 40182, "M"},
               {"stock only", false, true, true, 3900, 390, 100, 40300, "X"}};
  for (const Case& c : cases) {
    answer("I");
    online(c.online);
    docs({{1, 2, "-AT ", 3900, 10, 390, "", "EUR1", "EUR", 0, 0, "X"},
          {2, 1, "+AT ", 40000, 100, 400, "", "EUR1", "EUR", 1, 1},
          {3, 2, "+AT ", 4200, 10, 420}});
    recomputeFromFirst(c.byDirection, c.stockOnly);
    const Stored first = stored(2), out = stored(1);
    EXPECT_DOUBLE_EQ(first.stock, 100) << c.what;
    EXPECT_DOUBLE_EQ(first.value, 40000) << c.what;
    EXPECT_DOUBLE_EQ(out.forint, c.outForint) << c.what;
    EXPECT_DOUBLE_EQ(out.rate, c.outRate) << c.what;
    EXPECT_EQ(out.mark, c.outMark) << c.what;
    const Stored last = c.byDirection ? stored(1) : stored(3);
    EXPECT_DOUBLE_EQ(last.stock, c.lastStock) << c.what;
    EXPECT_DOUBLE_EQ(last.value, c.lastValue) << c.what;
    table::workAreas().closeAll();
  }
}

// A payment listed first: its own amounts are its stock; "N" to the question changes nothing.
TEST_F(BpostBalance, FirstRowPaymentAndNo) {
  docs({{1, 1, "-AT ", 3900, 10, 390}, {2, 2, "+AT ", 4000, 10, 400}});
  answer("N");
  recomputeFromFirst(false, false);
  EXPECT_DOUBLE_EQ(stored(1).stock, 0);
  answer("I");
  recomputeFromFirst(false, false);
  EXPECT_DOUBLE_EQ(stored(1).stock, 10);
  EXPECT_DOUBLE_EQ(stored(1).value, 3900);
  EXPECT_DOUBLE_EQ(stored(2).stock, 20);
  EXPECT_DOUBLE_EQ(stored(2).value, 7900);
}

}  // namespace vab::finance::bank::bpost_test
