// The closing of a desk's period by date: where the period starts, what the record holds, and
// the ways out that write nothing.
#include <gtest/gtest.h>

#include "finance/cash_closing/closing.h"
#include "platform/rt/clock.h"
#include "finance/cash_closing/cclose_fixture.h"

namespace vab::finance::closing::cclose_test {

namespace {

class CcloseByDate : public CcloseTest {
 protected:
  void SetUp() override {
    CcloseTest::SetUp();
    yesTo("A zárás könyvelhető ?");
  }
};

}  // namespace

TEST_F(CcloseByDate, PeriodStartAndRecordOfASingleDesk) {
  struct Case {
    const char* what;
    std::vector<CcloseClosing> before;
    Value end;
    int fy, fm, fd;  // the form's start
    double opening, receipts, expenses, balance;
  } cases[] = {
      // The earliest voucher starts the first closing; "X" counts as an expense; the deleted
      // voucher and the one after the end never count.
      {"first closing", {}, date(2024, 5, 10), 2024, 5, 2, 0, 100, 42, 58},
      {"after a closing", {{date(2024, 5, 2), date(2024, 5, 2), 0, 100, 0, 100}}, date(2024, 5, 10), 2024, 5, 3, 100, 0, 42, 58},
      {"a period without vouchers", {{date(2024, 5, 2), date(2024, 5, 10), 0, 100, 42, 58}}, date(2024, 5, 15), 2024, 5, 11, 58, 0, 0, 58},
      {"end equal to start", {{date(2024, 5, 2), date(2024, 5, 19), 0, 100, 42, 58}}, date(2024, 5, 20), 2024, 5, 20, 58, 20, 0, 78},
      {"a deleted last closing reopens its period",
       {{date(2024, 5, 2), date(2024, 5, 2), 0, 100, 0, 100}, {date(2024, 5, 3), date(2024, 5, 10), 0, 0, 0, 0, 0, "", true}},
       date(2024, 5, 10), 2024, 5, 3, 100, 0, 42, 58},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    drop("PNAPLO");
    makeTable("PNAPLO", "pnaplo", registerFields('D', 8), {"PNPENZTAR"});
    drop("PTARFEJ");
    makeTable("PTARFEJ", "ptarfej", headerFields('N'), {"PTSZAM", "PTDATUM"});
    vouchers({{Value(1), "B", date(2024, 5, 2), 100},
              {Value(2), "K", date(2024, 5, 3), 30},
              {Value(3), "B", date(2024, 5, 3), 50, 1, true},
              {Value(4), "X", date(2024, 5, 4), 12},
              {Value(5), "B", date(2024, 5, 20), 20}});
    closings(c.before);
    clearRun();
    typed_ = {c.end};
    PENZZAR();
    ASSERT_EQ(shownFields_.size(), 2u);
    EXPECT_TRUE(sameDate(shownFields_[0], c.fy, c.fm, c.fd));
    size_t kept = 0;
    for (const CcloseClosing& b : c.before) kept += b.deleted ? 0 : 1;
    const std::vector<CcloseClosing> now = live();
    ASSERT_EQ(now.size(), kept + 1);
    const CcloseClosing& r = now.back();
    EXPECT_TRUE(sameDate(r.from, c.fy, c.fm, c.fd));
    EXPECT_TRUE(rt::valuesEqual(r.to, c.end, true));
    EXPECT_DOUBLE_EQ(r.opening, c.opening);
    EXPECT_DOUBLE_EQ(r.receipts, c.receipts);
    EXPECT_DOUBLE_EQ(r.expenses, c.expenses);
    EXPECT_DOUBLE_EQ(r.balance, c.balance);
    // A single desk: no desk, no currency.
    EXPECT_EQ(r.desk, 0);
    EXPECT_EQ(r.currency, "");
    // Nothing printed unless asked.
    EXPECT_TRUE(books_.empty());
  }
}

TEST_F(CcloseByDate, TheStartShownIsTheDayAfterTheLastClosing) {
  vouchers({{Value(1), "B", date(2024, 4, 20), 10}});
  closings({{date(2024, 4, 1), date(2024, 4, 30), 0, 10, 0, 10}});
  typed_ = {Value()};
  readKey_ = 27;
  PENZZAR();
  // The start (read only) the day after the closing, the end today.
  ASSERT_EQ(shownFields_.size(), 2u);
  EXPECT_TRUE(sameDate(shownFields_[0], 2024, 5, 1));
  EXPECT_TRUE(shownFields_[1].isDate() && shownFields_[1].asDate() == rt::clock::today());
  EXPECT_EQ(editable_, 1);
  EXPECT_EQ(forms_, 1);
  EXPECT_TRUE(questions_.empty());
  EXPECT_EQ(stored().size(), 1u);
}

TEST_F(CcloseByDate, SeveralDesks) {
  desks({{1, ""}, {2, "EUR"}});
  vouchers({{Value(1), "B", date(2024, 5, 2), 100, 1},
            {Value(2), "B", date(2024, 5, 6), 7.5, 2},
            {Value(3), "K", date(2024, 5, 7), 2.25, 2},
            {Value(4), "B", date(2024, 5, 8), 40, 1}});
  closings({{date(2024, 5, 2), date(2024, 5, 9), 0, 140, 0, 140, 1, ""}});
  // Desk 2 has no closing while desk 1 has one: it starts on the earliest voucher of all desks.
  chosenDesk_ = Value(2);
  typed_ = {date(2024, 5, 9)};
  yesTo("A pénztárnaplót kinyomtatja ?");
  PENZZAR();
  std::vector<CcloseClosing> now = live();
  ASSERT_EQ(now.size(), 2u);
  EXPECT_TRUE(sameDate(now[1].from, 2024, 5, 2));
  EXPECT_DOUBLE_EQ(now[1].opening, 0);
  EXPECT_DOUBLE_EQ(now[1].receipts, 7.5);
  EXPECT_DOUBLE_EQ(now[1].expenses, 2.25);
  EXPECT_DOUBLE_EQ(now[1].balance, 5.25);
  EXPECT_EQ(now[1].desk, 2);
  EXPECT_EQ(now[1].currency, "EUR");
  // The cash book of the new record's period and desk.
  ASSERT_EQ(books_.size(), 1u);
  EXPECT_TRUE(sameDate(books_[0][0], 2024, 5, 2));
  EXPECT_TRUE(sameDate(books_[0][1], 2024, 5, 9));
  EXPECT_EQ(books_[0][2].numberOr(0), 2);
  // Desk 1 goes on after its own closing; a desk without currency gets an empty one.
  clearRun();
  chosenDesk_ = Value(1);
  typed_ = {date(2024, 5, 12)};
  PENZZAR();
  now = live();
  ASSERT_EQ(now.size(), 3u);
  EXPECT_TRUE(sameDate(now[2].from, 2024, 5, 10));
  EXPECT_DOUBLE_EQ(now[2].opening, 140);
  EXPECT_EQ(now[2].desk, 1);
  EXPECT_EQ(now[2].currency, "");
  // The desk choice left: nothing asked, nothing written.
  clearRun();
  chosenDesk_ = Value(0);
  PENZZAR();
  EXPECT_EQ(forms_, 0);
  EXPECT_EQ(live().size(), 3u);
}

TEST_F(CcloseByDate, WaysOutThatWriteNothing) {
  struct Case {
    const char* what;
    bool noVouchers;
    int key;
    bool post;  // "A zárás könyvelhető ?"
    bool list;  // "Listát kér a bizonylatokról ?"
    const char* message;
    int forms;
  } cases[] = {
      {"no voucher recorded", true, 3, true, false, "Nincs rögzített pénztárbizonylat !|A zárás nem indítható !", 0},
      {"form left with Esc", false, 27, true, false, nullptr, 1},
      {"the closing not posted after the list", false, 3, false, true, nullptr, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    drop("PTARFEJ");
    makeTable("PTARFEJ", "ptarfej", headerFields('N'), {"PTSZAM", "PTDATUM"});
    if (!c.noVouchers) vouchers({{Value(1), "B", date(2024, 5, 2), 100}});
    clearRun();
    answers_.clear();
    if (c.post) yesTo("A zárás könyvelhető ?");
    if (c.list) yesTo("Listát kér a bizonylatokról ?");
    yesTo("A pénztárnaplót kinyomtatja ?");
    readKey_ = c.key;
    typed_ = {date(2024, 5, 9)};
    PENZZAR();
    EXPECT_EQ(forms_, c.forms);
    EXPECT_TRUE(stored().empty());
    EXPECT_TRUE(books_.empty());
    if (c.message) {
      EXPECT_TRUE(said(c.message));
    }
    // After the list and a no, nothing more is asked.
    if (c.list) {
      ASSERT_EQ(lists_.size(), 1u);
      EXPECT_TRUE(sameDate(lists_[0][0], 2024, 5, 2));
      EXPECT_EQ(questions_.back(), "A zárás könyvelhető ?");
    }
  }
}

TEST_F(CcloseByDate, AnEndBeforeTheStartIsRefusedByTheField) {
  vouchers({{Value(1), "B", date(2024, 5, 2), 100}});
  typed_ = {date(2024, 5, 1)};
  PENZZAR();
  ASSERT_EQ(checks_.size(), 1u);
  EXPECT_FALSE(checks_[0]);
  EXPECT_TRUE(stored().empty());
}

TEST_F(CcloseByDate, ANumberRegisterIsRefused) {
  drop("PNAPLO");
  makeTable("PNAPLO", "pnaplo", registerFields('N', 10), {"PNPENZTAR"});
  vouchers({{Value(1), "B", date(2024, 5, 2), 100}});
  closings({{Value(0), Value(0), 0, 0, 0, 0}});
  typed_ = {date(2024, 5, 9)};
  PENZZAR();
  EXPECT_EQ(forms_, 0);
  EXPECT_TRUE(said("bizonylatszám-határokkal zár"));
  EXPECT_EQ(stored().size(), 1u);
}

}  // namespace vab::finance::closing::cclose_test
