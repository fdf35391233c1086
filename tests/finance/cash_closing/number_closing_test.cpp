// The closing of every desk by voucher-number range: the register set up for number bounds or
// refused, each desk's range, the check of a lowered last number, text numbers in key order,
// and the voucher check of the cash window against a number register.
#include <gtest/gtest.h>

#include "finance/cash/desks.h"
#include "finance/cash_closing/closing.h"
#include "finance/cash_closing/cclose_fixture.h"

namespace vab::finance::closing::cclose_test {

namespace {

class CcloseByNumber : public CcloseTest {
 protected:
  void SetUp() override {
    CcloseTest::SetUp();
    desks({{1, ""}, {2, "EUR"}, {3, ""}});
    options_ = {"N", "I", "N", "N"};
  }
  // Desk 1: 1 (cancelled), 2, 3; desk 2: 4, 5; desk 3 none.
  void standardVouchers() {
    vouchers({{Value(1), "B", date(2024, 5, 2), 50, 1, true},
              {Value(2), "B", date(2024, 5, 2), 100, 1},
              {Value(3), "K", date(2024, 5, 3), 30, 1},
              {Value(4), "B", date(2024, 5, 3), 10, 2},
              {Value(5), "B", date(2024, 5, 4), 5, 2}});
  }
};

double num(const Value& v) { return v.numberOr(-1); }

}  // namespace

TEST_F(CcloseByNumber, AnEmptyDateRegisterTakesNumberBoundsAndEachDeskItsRange) {
  standardVouchers();
  ASSERT_EQ(fieldType("pnaplo", 1), 'D');
  PENZZARS();
  EXPECT_EQ(fieldType("pnaplo", 1), 'N');
  EXPECT_EQ(fieldType("pnaplo", 2), 'N');
  // The idle desk is not offered; a desk without currency is labelled "HUF".
  EXPECT_EQ(labels_, (std::vector<std::string>{"HUF bizonylatok", "EUR bizonylatok"}));
  // The first number is the desk's lowest live one, the last its highest.
  ASSERT_EQ(shownFields_.size(), 4u);
  EXPECT_EQ(num(shownFields_[0]), 2);
  EXPECT_EQ(num(shownFields_[1]), 3);
  EXPECT_EQ(num(shownFields_[2]), 4);
  EXPECT_EQ(num(shownFields_[3]), 5);
  const std::vector<CcloseClosing> now = live();
  ASSERT_EQ(now.size(), 2u);
  EXPECT_EQ(num(now[0].from), 2);
  EXPECT_EQ(num(now[0].to), 3);
  EXPECT_DOUBLE_EQ(now[0].receipts, 100);
  EXPECT_DOUBLE_EQ(now[0].expenses, 30);
  EXPECT_DOUBLE_EQ(now[0].balance, 70);
  EXPECT_EQ(now[0].desk, 1);
  EXPECT_EQ(now[0].currency, "HUF");
  EXPECT_EQ(num(now[1].from), 4);
  EXPECT_EQ(num(now[1].to), 5);
  EXPECT_DOUBLE_EQ(now[1].balance, 15);
  EXPECT_EQ(now[1].currency, "EUR");
  // Nothing new since: nothing to close.
  clearRun();
  PENZZARS();
  EXPECT_EQ(forms_, 0);
  EXPECT_TRUE(said("Nincs az előző zárás óra kiállított bizonylat !"));
  EXPECT_EQ(live().size(), 2u);
}

TEST_F(CcloseByNumber, ARegisterOfTheOtherKindIsRefused) {
  standardVouchers();
  closings({{date(2024, 5, 1), date(2024, 5, 1), 0, 0, 0, 0, 1}});
  PENZZARS();
  EXPECT_TRUE(said("dátumhatárokkal zár"));
  EXPECT_EQ(forms_, 0);
  EXPECT_EQ(fieldType("pnaplo", 1), 'D');
  EXPECT_EQ(stored().size(), 1u);
  // A deleted date closing is still a date register's record: refused the same way.
  drop("PNAPLO");
  makeTable("PNAPLO", "pnaplo", registerFields('D', 8), {"PNPENZTAR"});
  closings({{date(2024, 5, 1), date(2024, 5, 1), 0, 0, 0, 0, 1, "", true}});
  clearRun();
  PENZZARS();
  EXPECT_TRUE(said("dátumhatárokkal zár"));
  EXPECT_EQ(fieldType("pnaplo", 1), 'D');
}

TEST_F(CcloseByNumber, TheLastNumberOfARow) {
  struct Case {
    const char* what;
    Value typed;        // desk 1's last number
    bool accepted;
    const char* message;  // nullptr: none
    double after;         // the field once the read ended
    double receipts, expenses;
  } cases[] = {
      {"lowered to the first", Value(2), true, nullptr, 2, 100, 0},
      {"below the first: refused without a message", Value(1), false, nullptr, 1, 0, 0},
      {"a number that does not exist: the highest proposed", Value(999), false, "A 999 számú  bizonylat nem létezik !", 3, 0, 0},
      {"another desk's voucher: only the desk's own counted", Value(5), true, nullptr, 5, 100, 30},
  };
  standardVouchers();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    drop("PNAPLO");
    makeTable("PNAPLO", "pnaplo", registerFields('N', 10), {"PNPENZTAR"});
    clearRun();
    typed_ = {c.typed, Value()};
    PENZZARS();
    ASSERT_FALSE(checks_.empty());
    EXPECT_EQ(checks_[0], c.accepted);
    EXPECT_EQ(messages_.empty(), c.message == nullptr);
    if (c.message) {
      EXPECT_TRUE(said(c.message));
    }
    EXPECT_EQ(num(afterFields_[1]), c.after);
    const std::vector<CcloseClosing> now = live();
    if (!c.accepted) {
      EXPECT_TRUE(now.empty());
      continue;
    }
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(num(now[0].to), c.after);
    EXPECT_DOUBLE_EQ(now[0].receipts, c.receipts);
    EXPECT_DOUBLE_EQ(now[0].expenses, c.expenses);
  }
}

TEST_F(CcloseByNumber, ALoweredLastNumberLeavesTheRestForTheNextClosing) {
  standardVouchers();
  typed_ = {Value(), Value(4)};
  PENZZARS();
  ASSERT_EQ(live().size(), 2u);
  EXPECT_EQ(num(live()[1].to), 4);
  clearRun();
  typed_ = {};
  PENZZARS();
  // Only desk 2 has vouchers left: from after the lowered number, opening its balance.
  ASSERT_EQ(shownFields_.size(), 2u);
  EXPECT_EQ(num(shownFields_[0]), 5);
  const std::vector<CcloseClosing> now = live();
  ASSERT_EQ(now.size(), 3u);
  EXPECT_EQ(num(now[2].from), 5);
  EXPECT_EQ(num(now[2].to), 5);
  EXPECT_DOUBLE_EQ(now[2].opening, 10);
  EXPECT_DOUBLE_EQ(now[2].balance, 15);
}

TEST_F(CcloseByNumber, QuestionsDecideListsRecordsAndPrints) {
  struct Case {
    std::vector<std::string> options;
    size_t lists, records, books;
    bool separator;
  } cases[] = {
      {{"I", "N", "I", "N"}, 2, 0, 0, false},  // not posted: lists desk by desk, nothing written or printed
      {{"N", "I", "I", "I"}, 0, 2, 2, true},
      {{}, 0, 0, 0, false},  // Esc
  };
  standardVouchers();
  for (const auto& c : cases) {
    drop("PNAPLO");
    makeTable("PNAPLO", "pnaplo", registerFields('N', 10), {"PNPENZTAR"});
    clearRun();
    options_ = c.options;
    PENZZARS();
    EXPECT_EQ(optionForms_, 1);
    // List no, post yes, print yes, separating lines no, until the clerk changes them.
    EXPECT_EQ(optionStarts_, (std::vector<std::string>{"N", "I", "I", "N"}));
    EXPECT_EQ(lists_.size(), c.lists);
    EXPECT_EQ(live().size(), c.records);
    ASSERT_EQ(books_.size(), c.books);
    if (c.books) {
      EXPECT_EQ(num(books_[0][0]), 2);
      EXPECT_EQ(num(books_[0][1]), 3);
      EXPECT_EQ(num(books_[0][2]), 1);
      EXPECT_EQ(books_[0][3].logicalOr(!c.separator), c.separator);
    }
  }
}

TEST_F(CcloseByNumber, ASingleDeskClosedTwice) {
  desks({{1, ""}});
  vouchers({{Value(1), "B", date(2024, 5, 2), 100, 0}, {Value(2), "K", date(2024, 5, 2), 40, 0}});
  PENZZARS();
  vouchers({{Value(3), "B", date(2024, 5, 3), 5, 0}});
  clearRun();
  PENZZARS();
  const std::vector<CcloseClosing> now = live();
  ASSERT_EQ(now.size(), 2u);
  EXPECT_EQ(num(now[0].from), 1);
  EXPECT_EQ(num(now[0].to), 2);
  EXPECT_EQ(num(now[1].from), 3);
  EXPECT_EQ(num(now[1].to), 3);
  EXPECT_DOUBLE_EQ(now[1].opening, 60);
  EXPECT_DOUBLE_EQ(now[1].balance, 65);
  // No desk fields with a single desk.
  EXPECT_EQ(now[1].desk, 0);
  EXPECT_EQ(now[1].currency, "");
}

TEST_F(CcloseByNumber, TextNumbersRunInKeyOrder) {
  drop("PTARFEJ");
  makeTable("PTARFEJ", "ptarfej", headerFields('C', 10), {"PTSZAM", "PTDATUM"});
  rt::publics::set("cPBiz_Pic", Value("9999X99999"));
  vouchers({{Value("24A0000001"), "B", date(2024, 5, 2), 100, 1},
            {Value("24A0000002"), "K", date(2024, 5, 2), 40, 1},
            {Value("24B0000001"), "B", date(2024, 5, 2), 7, 2}});
  PENZZARS();
  EXPECT_EQ(fieldType("pnaplo", 1), 'C');
  std::vector<CcloseClosing> now = live();
  ASSERT_EQ(now.size(), 2u);
  EXPECT_EQ(now[0].from.stringOr(""), "24A0000001");
  EXPECT_EQ(now[0].to.stringOr(""), "24A0000002");
  EXPECT_DOUBLE_EQ(now[0].balance, 60);
  // The desk's next voucher after a gap: the range starts on it, not on a stepped number.
  vouchers({{Value("24A0000005"), "B", date(2024, 5, 3), 1, 1}});
  clearRun();
  PENZZARS();
  ASSERT_EQ(shownFields_.size(), 2u);
  EXPECT_EQ(shownFields_[0].stringOr(""), "24A0000005");
  now = live();
  ASSERT_EQ(now.size(), 3u);
  EXPECT_EQ(now[2].from.stringOr(""), "24A0000005");
  EXPECT_DOUBLE_EQ(now[2].opening, 60);
  EXPECT_DOUBLE_EQ(now[2].balance, 61);
  // The voucher window's closing check reads the text bound in key order.
  struct Check {
    const char* number;
    bool closed;
  } checks[] = {{"24A0000004", true}, {"24A0000005", true}, {"24A0000006", false}, {"24A0000010", false}};
  for (const auto& c : checks) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(cash::closedFor(Value(1), Value::array({Value(c.number), Value("B"), date(2030, 1, 1)})), c.closed);
  }
}

TEST_F(CcloseByNumber, TheVoucherCheckAgainstANumberRegister) {
  drop("PNAPLO");
  makeTable("PNAPLO", "pnaplo", registerFields('N', 10), {"PNPENZTAR"});
  closings({{Value(1), Value(7), 0, 0, 0, 0, 1, "HUF"}});
  struct Check {
    Value number;
    bool closed;
  } checks[] = {{Value(7), true}, {Value(3), true}, {Value(8), false}, {Value("7"), true}, {Value(" 8"), false}};
  for (const auto& c : checks) {
    EXPECT_EQ(cash::closedFor(Value(1), Value::array({c.number, Value("B"), date(2000, 1, 1)})), c.closed);
    // Another desk's closing closes nothing of desk 2.
    EXPECT_FALSE(cash::closedFor(Value(2), Value::array({c.number, Value("B"), date(2000, 1, 1)})));
  }
}

}  // namespace vab::finance::closing::cclose_test
