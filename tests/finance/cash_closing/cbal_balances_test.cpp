// Desk balances and turnover: which desk a voucher counts for, which vouchers lie after a desk's
// last closing (by date or by voucher number), the turnover rows in date order with each day's
// closing balance, and the daily average over the days to the end of the last voucher's month.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/menu/hotkeys.h"
#include "finance/cash_closing/balances.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "sales/helpers/helpers_fixture.h"
#include "sales/helpers/named_stand_in.h"
#include "other_workstation.h"

#include "closing_fixture.h"

namespace vab::finance::closing::cbal_balances_test {

using rt::Value;
using vab::testing::NamedStandIn;

struct CbalVoucher {
  Value number;
  const char* kind;
  Value date;
  double amount;
  int desk;
  bool deleted = false;
};
struct CbalClosing {
  int desk;
  Value bound;
  double balance;
  bool deleted = false;
};

class CbalBalances : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    hotkeys_detail::reset();
    rt::publics::set("lTobbPenzt", Value(true));
    stands_.push_back(std::make_unique<NamedStandIn>("MOZIZ", [](rt::Args) { return Value(false); }));
  }
  void TearDown() override {
    stands_.clear();
    hotkeys_detail::reset();
    HelpersTest::TearDown();
  }
  // PENZTAR rows {code, name, currency}; a negative code is stored deleted.
  void desks(const std::vector<std::tuple<int, std::string, std::string>>& rows) {
    std::vector<std::vector<Value>> recs;
    for (const auto& [code, name, dev] : rows) recs.push_back({Value(std::abs(code)), Value(name), Value(), Value(dev)});
    const Value d = makeTable("PENZTAR", "penztar",
                              {{"PTKOD", 'N', 2, 0}, {"PTNEV", 'C', 15, 0}, {"PTFOK", 'C', 9, 0}, {"PTDEV", 'C', 3, 0},
                               {"PTCIMLET", 'C', 70, 0}, {"PTDEVSZ", 'N', 9, 5}, {"PTTILT", 'C', 1, 0}},
                              {}, recs);
    std::vector<bool> gone;
    for (const auto& r : rows) gone.push_back(std::get<0>(r) < 0);
    closing_fixture::closingDeleteRows(d, gone);
  }
  void closings(const std::vector<CbalClosing>& rows, char type = 'D') {
    const int width = type == 'D' ? 8 : 10;
    std::vector<std::vector<Value>> recs;
    std::vector<bool> gone;
    for (const auto& c : rows) {
      recs.push_back({Value(), c.bound, Value(), Value(), Value(), Value::number(c.balance, 2), Value(c.desk), Value()});
      gone.push_back(c.deleted);
    }
    const Value d = makeTable("PNAPLO", "pnaplo",
                              {{"PNDATUM", type, width, 0}, {"PNZDATUM", type, width, 0}, {"PNNY", 'N', 13, 2}, {"PNBE", 'N', 13, 2},
                               {"PNKI", 'N', 13, 2}, {"PNE", 'N', 13, 2}, {"PNPENZTAR", 'N', 2, 0}, {"PNDEVNEM", 'C', 3, 0}},
                              {}, recs);
    closing_fixture::closingDeleteRows(d, gone);
  }
  void vouchers(const std::vector<CbalVoucher>& rows, char numberType = 'N') {
    std::vector<std::vector<Value>> recs;
    std::vector<bool> gone;
    for (const auto& v : rows) {
      std::vector<Value> r(15);
      r[0] = v.number;
      r[1] = Value(v.kind);
      r[2] = v.date;
      r[5] = Value::number(v.amount, 2);
      r[14] = Value(v.desk);
      recs.push_back(r);
      gone.push_back(v.deleted);
    }
    const std::vector<table::FieldDef> f = closing_fixture::closingDeskHeaderFields(numberType);
    const Value d = makeTable("PTARFEJ", "ptarfej", f, {"PTSZAM", "PTDATUM"}, recs);
    closing_fixture::closingDeleteRows(d, gone);
  }
  static Value day(int y, int m, int d) { return date(y, m, d); }
  // The tables of an earlier case gone, with their indexes.
  void fresh() {
    table::workAreas().closeAll();
    for (const auto& e : std::filesystem::directory_iterator(root_)) {
      const std::string n = e.path().filename().string();
      for (const char* t : {"PENZTAR", "PNAPLO", "PTARFEJ"})
        if (n.rfind(t, 0) == 0) std::filesystem::remove(e.path());
    }
  }
  static std::vector<std::string> column(const Value& rows, int n) {
    std::vector<std::string> out;
    for (const Value& r : rows.asArray()->items) {
      const Value v = r.asArray()->size() >= static_cast<size_t>(n) ? r.asArray()->at(static_cast<size_t>(n)) : Value();
      out.emplace_back(v.isString() ? std::string(rt::alltrim(v.asString())) : v.isNumeric() ? std::string(rt::alltrim(rt::str(v.numberOr(0), 12, 2))) : "?");
    }
    return out;
  }
  static std::vector<std::string> labels(const DeskBalance& d) { return column(d.turnover, 1); }

  std::vector<std::unique_ptr<NamedStandIn>> stands_;
};

TEST_F(CbalBalances, VouchersCountForTheirDeskAfterItsLastClosing) {
  desks({{1, "Fő", ""}, {-2, "Régi", ""}, {3, "Bolt", ""}});
  closings({{1, day(2024, 4, 30), 1000}, {3, day(2024, 3, 31), 50}, {3, day(2024, 4, 30), 70},
            {3, day(2024, 5, 31), 999, true}, {7, day(2024, 6, 30), 5}});
  vouchers({{Value(1), "B", day(2024, 4, 30), 11, 1},    // on the closing day: out
            {Value(2), "B", day(2024, 5, 1), 200, 1},    // the day after: in
            {Value(3), "K", day(2024, 5, 2), 30, 0},     // desk 0 counts for desk 1
            {Value(4), "B", day(2024, 5, 3), 5, 9},      // an unknown desk counts for the first row
            {Value(5), "B", day(2024, 5, 3), 1000, 1, true},  // cancelled
            {Value(6), "X", day(2024, 5, 4), 20, 3},     // any kind but "B" is an expense
            {Value(7), "B", Value(rt::Date()), 500, 3},  // no date: never counted
            {Value(8), "B", day(2024, 5, 5), 100, 3}});
  const DeskBalances b = collectBalances();
  ASSERT_EQ(b.desks.size(), 2u);
  EXPECT_FALSE(b.singleDesk);
  EXPECT_FALSE(b.numberRegister);
  EXPECT_FALSE(b.currencyColumn);
  EXPECT_EQ(b.desks[0].balance, 1000 + 200 - 30 + 5);
  EXPECT_EQ(labels(b.desks[0]), (std::vector<std::string>{"Utolsó zárás", "2 B", "3 K", "4 B"}));
  // The deleted closing of desk 3 leaves the one before it; desk 7's closing has no row.
  EXPECT_EQ(b.desks[1].balance, 70 + 100 - 20);
  EXPECT_EQ(labels(b.desks[1]), (std::vector<std::string>{"Utolsó zárás", "6 K", "8 B"}));
  EXPECT_EQ(column(b.desks[0].turnover, 4), (std::vector<std::string>{"1000.00", "200.00", "-30.00", "5.00"}));

  struct Case {
    Value code;
    int row;
  } cases[] = {{Value(1), 0}, {Value(0), 0}, {Value(3), 1}, {Value(2), 0}, {Value(), 0}, {Value(" 3"), 1}};
  for (const auto& c : cases) EXPECT_EQ(deskRowFor(b, c.code), c.row) << rt::str(c.code.numberOr(-1));
}

TEST_F(CbalBalances, WithoutDesksOneHouseDeskTakesEverything) {
  desks({{-1, "Törölt", ""}});
  closings({{4, day(2024, 1, 31), 300}, {9, day(2024, 2, 29), 400}});
  vouchers({{Value(1), "B", day(2024, 2, 29), 10, 5}, {Value(2), "B", day(2024, 3, 1), 25, 8}, {Value(3), "K", day(2024, 3, 2), 5, 0}});
  const DeskBalances b = collectBalances();
  ASSERT_EQ(b.desks.size(), 1u);
  EXPECT_TRUE(b.singleDesk);
  EXPECT_EQ(b.desks[0].code, 1);
  EXPECT_EQ(b.desks[0].name, "Házipénztár");
  // The register's last record, whatever its desk, is the last closing.
  EXPECT_EQ(b.desks[0].balance, 400 + 25 - 5);
  EXPECT_EQ(deskRowFor(b, Value(77)), 0);
}

TEST_F(CbalBalances, NumberRegisterComparesVoucherNumbers) {
  desks({{1, "Fő", ""}, {2, "Euro", "EUR"}});
  closings({{1, Value(2400020), 500}, {2, Value(2400010), 10}}, 'N');
  vouchers({{Value(2400019), "B", day(2024, 5, 9), 1, 1},
            {Value(2400020), "B", day(2024, 5, 10), 2, 1},  // the closing's last number: out
            {Value(2400021), "K", day(2024, 5, 1), 40, 1},  // the next number, whatever its date
            {Value(2400022), "B", day(2024, 5, 10), 60, 1},
            {Value(2400011), "B", day(2024, 5, 2), 7, 2}});
  const DeskBalances b = collectBalances();
  EXPECT_TRUE(b.numberRegister);
  EXPECT_TRUE(b.currencyColumn);
  EXPECT_EQ(b.desks[0].balance, 500 - 40 + 60);
  EXPECT_EQ(b.desks[1].balance, 17);
  // The closing row stands on its last voucher's day; that day's later voucher follows it.
  const Value rows = b.desks[0].turnover;
  EXPECT_EQ(column(rows, 2)[0], rt::dtoc(rt::Date::fromYmd(2024, 5, 10)));
  prepareTurnover(rows);
  EXPECT_EQ(column(rows, 1), (std::vector<std::string>{"2400021 K", "Utolsó zárás", "2400022 B", "Napi átalag"}));
  EXPECT_EQ(column(rows, 4), (std::vector<std::string>{"-40.00", "460.00", "520.00", ""}));
}

TEST_F(CbalBalances, DailyAverageCoversTheDaysToTheEndOfTheMonth) {
  struct Case {
    const char* what;
    std::vector<CbalClosing> closing;
    std::vector<CbalVoucher> vouchers;
    double average;
    std::vector<std::string> dayClose;  // element 5 of the rows, trimmed
  } cases[] = {
      // 1 May 1000, 2..9 May 1310, 10..31 May 1210: 38100 / 31.
      {"closing 30 April, vouchers 2 and 10 May",
       {{1, day(2024, 4, 30), 1000}},
       {{Value(1), "B", day(2024, 5, 2), 310, 1}, {Value(2), "K", day(2024, 5, 10), 100, 1}},
       1229,
       {"1,000.00", "1,310.00", "1,210.00", "1,229.00"}},
      // A day that ends at 0 keeps 0: 1 and 2 May 0, 3..31 May 62: 1798 / 31.
      {"a day ending at 0",
       {{1, day(2024, 4, 30), 100}},
       {{Value(1), "K", day(2024, 5, 1), 100, 1}, {Value(2), "B", day(2024, 5, 3), 62, 1}},
       58,
       {"100.00", "0.00", "62.00", "58.00"}},
      {"only the closing row, on a month's last day", {{1, day(2024, 4, 30), 100}}, {}, 0, {"100.00", "0.00"}},
      // Two vouchers of one day: only the second closes the day; halves round away from zero.
      {"two vouchers on one day",
       {},
       {{Value(2), "K", day(2024, 6, 29), 0.5, 1}, {Value(1), "B", day(2024, 6, 29), 3, 1}},
       3,
       {"", "2.50", "3.00"}},
      {"a negative balance", {}, {{Value(1), "K", day(2024, 6, 29), 1.5, 1}}, -2, {"-1.50", "-2.00"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    desks({{1, "Fő", ""}});
    closings(c.closing);
    vouchers(c.vouchers);
    const DeskBalances b = collectBalances();
    const Value rows = b.desks[0].turnover;
    EXPECT_EQ(prepareTurnover(rows), c.average);
    EXPECT_EQ(column(rows, 5), c.dayClose);
    // The running balance of the last voucher is the desk's balance.
    const auto running = column(rows, 4);
    if (running.size() >= 2) {
      EXPECT_EQ(running[running.size() - 2], rt::alltrim(rt::transform(Value::number(b.desks[0].balance, 2), "999,999,999.99")));
    }
    // A second preparation only sorts: the rows stay as they are.
    const size_t n = rows.asArray()->size();
    EXPECT_EQ(prepareTurnover(rows), c.average);
    EXPECT_EQ(rows.asArray()->size(), n);
  }
}

TEST_F(CbalBalances, FebruaryFollowsTheGregorianLeapYears) {
  // 1900 from the 10th to the 27th, 0 from the 28th to the month's end; the 10th itself is the
  // first slot, which is not summed: 17 x 1900 over 18 days, or over 19 in a leap year.
  struct Case {
    int year;
    double average;
  } cases[] = {{2100, 1794}, {2000, 1700}, {2024, 1700}, {2023, 1794}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.year);
    fresh();
    desks({{1, "Fő", ""}});
    closings({});
    vouchers({{Value(1), "B", day(c.year, 2, 10), 1900, 1}, {Value(2), "K", day(c.year, 2, 28), 1900, 1}});
    EXPECT_EQ(prepareTurnover(collectBalances().desks[0].turnover), c.average);
  }
}

TEST_F(CbalBalances, TwoDigitYearsSortByTheDateItself) {
  rt::Settings& s = rt::currentTask().settings;
  const std::string format = s.dateFormat;
  const int epoch = s.epoch;
  rt::setDateFormat(s, "yy.mm.dd");
  desks({{1, "Fő", ""}});
  closings({{1, day(1999, 12, 30), 10}});
  vouchers({{Value(2), "B", day(2000, 1, 3), 5, 1}, {Value(1), "B", day(1999, 12, 31), 1, 1}});
  const Value rows = collectBalances().desks[0].turnover;
  prepareTurnover(rows);
  const auto dates = column(rows, 2);
  const auto running = column(rows, 4);
  rt::setDateFormat(s, format);
  s.epoch = epoch;
  EXPECT_EQ(dates, (std::vector<std::string>{"99.12.30", "99.12.31", "00.01.03", ""}));
  EXPECT_EQ(running, (std::vector<std::string>{"10.00", "11.00", "16.00", ""}));
}

TEST_F(CbalBalances, BalanceWindowAndTurnoverWindow) {
  desks({{1, "Házipénztár", ""}, {2, "Bolt", "HUF"}, {3, "Euro", "EUR"}});
  closings({{2, day(2024, 4, 30), 1000}});
  vouchers({{Value(1), "B", day(2024, 5, 2), 234.5, 2}});
  struct Seen {
    Value win, title, rows, heads;
    Value f4;
  };
  std::vector<Seen> seen;
  int pressF4On = 1;  // the desk row that F4 is pressed on in the balance window (0: none)
  NamedStandIn bvalaszt("BVALASZT", [&](rt::Args a) {
    seen.push_back({a[1], a[2], a[3], a[4], SETKEY_R(-3)});
    if (seen.size() == 1 && pressF4On > 0) {
      Value row = a[3].asArray()->at(static_cast<size_t>(pressF4On));
      std::vector<Value> args{row, Value(), Value(pressF4On)};
      rt::evalBlock(seen[0].f4, std::span<Value>(args));
      // The turnover window is gone: F4 of the balance window works again.
      EXPECT_TRUE(SETKEY_R(-3).isBlock());
    }
    return Value(true);
  });
  const Value before = Value(rt::CodeBlock::fromFunction([](rt::Args) { return Value(); }, "{||NIL}"));
  SETKEY_R(-3, before);
  PTEGYENL();
  ASSERT_EQ(seen.size(), 2u);
  // The balance window: a currency column, the balance as text, F4 set.
  EXPECT_EQ(seen[0].title.asArray()->at(1).stringOr(""), "Pénztárak egyenlege");
  EXPECT_NE(seen[0].title.asArray()->at(2).stringOr("").find(",F4:Utolsó zárás utáni forgalom egyenlegekkel"), std::string::npos);
  EXPECT_EQ(seen[0].heads.asArray()->size(), 4u);
  EXPECT_EQ(seen[0].heads.asArray()->at(4).stringOr(""), "Dev");
  EXPECT_EQ(column(seen[0].rows, 3), (std::vector<std::string>{"0.00", "1,234.50", "0.00"}));
  EXPECT_EQ(column(seen[0].rows, 4), (std::vector<std::string>{"", "HUF", "EUR"}));
  EXPECT_TRUE(seen[0].f4.isBlock());
  EXPECT_EQ(seen[0].win.asArray()->at(1).numberOr(0), 5);
  EXPECT_EQ(seen[0].win.asArray()->at(3).numberOr(0), 15);
  // The turnover window of the first desk: its name has the word already; F4 is off inside.
  EXPECT_EQ(seen[1].title.asArray()->at(1).stringOr(""), "Házipénztár forgalma az utolsó zárás után");
  EXPECT_TRUE(seen[1].f4.isNil());
  EXPECT_EQ(seen[1].heads.asArray()->size(), 5u);
  // Afterwards the caller's F4 is back.
  EXPECT_TRUE(SETKEY_R(-3).isBlock());
  EXPECT_EQ(SETKEY_R(-3).asBlock().get(), before.asBlock().get());

  // The second desk: " pénztár" after the trimmed name; its turnover row and the average.
  seen.clear();
  pressF4On = 2;
  PTEGYENL();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].title.asArray()->at(1).stringOr(""), "Bolt pénztár forgalma az utolsó zárás után");
  EXPECT_EQ(column(seen[1].rows, 1), (std::vector<std::string>{"Utolsó zárás", "1 B", "Napi átalag"}));
  EXPECT_EQ(column(seen[1].rows, 4)[1], "1,234.50");
}

TEST_F(CbalBalances, ManyDesksCentreTheWindow) {
  struct Case {
    int desks, top, bottom;
  } cases[] = {{7, 5, 15}, {8, 8, 16}, {9, 7, 16}, {30, 1, 23}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.desks);
    fresh();
    std::vector<std::tuple<int, std::string, std::string>> rows;
    for (int i = 1; i <= c.desks; ++i) rows.emplace_back(i, "P" + std::to_string(i), "");
    desks(rows);
    closings({});
    vouchers({});
    Value win;
    NamedStandIn bvalaszt("BVALASZT", [&](rt::Args a) {
      win = a[1];
      return Value(true);
    });
    PTEGYENL();
    ASSERT_TRUE(win.isArray());
    EXPECT_EQ(win.asArray()->at(1).numberOr(0), c.top);
    EXPECT_EQ(win.asArray()->at(3).numberOr(0), c.bottom);
  }
}

// The balances read beside a second workstation: a voucher it appended after this one opened the
// table counts, and the record it holds locked is read without waiting.
TEST_F(CbalBalances, ReadsBesideAnotherWorkstationsVoucher) {
  desks({{1, "Fő", ""}});
  closings({{1, day(2024, 4, 30), 100}});
  vouchers({{Value(1), "B", day(2024, 5, 2), 10, 1}});
  EXPECT_EQ(collectBalances().desks[0].balance, 110);
  // This task keeps the voucher table open.
  ASSERT_TRUE(DBSELECT(rt::publics::get("ptarfej"), Value(false), Value(1)));
  const Value head = rt::publics::get("ptarfej");
  vab::testing::OtherWorkstation other([head] {
    table::workAreas().closeAll();
    if (!DBSELECT(head, Value(false), Value(1))) return false;
    table::WorkArea& w = *table::workAreas().currentArea();
    if (!w.append()) return false;
    w.fieldPut(1, Value(2));
    w.fieldPut(2, Value("K"));
    w.fieldPut(3, Value(rt::Date::fromYmd(2024, 5, 3)));
    w.fieldPut(6, Value::number(25, 2));
    w.fieldPut(15, Value(1));
    w.commit();
    return true;  // the new record stays locked until the test lets it go
  });
  ASSERT_TRUE(other.took());
  const DeskBalances b = collectBalances();
  EXPECT_EQ(b.desks[0].balance, 85);
  EXPECT_EQ(labels(b.desks[0]), (std::vector<std::string>{"Utolsó zárás", "1 B", "2 K"}));
  other.release();
}

}  // namespace vab::finance::closing::cbal_balances_test
