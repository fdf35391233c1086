// The currency stock of the currency desks: the walk that fills in and revalues the stock fields,
// the rewrite after a changed or deleted voucher, the locks the caller keeps, and two stations
// saving receipts of one currency at once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/trace/trace.h"
#include "finance/cash_closing/currency_stock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "sales/helpers/helpers_fixture.h"
#include "station_process.h"

namespace vab::finance::closing::cdev_stock_test {

using rt::Value;

constexpr int kStock = 19;  // PTDKESZL, its forint value at 20, PTFELJEL at 21

struct CdevRow {
  double number;
  const char* kind;
  int day;
  double amount;
  const char* currency;
  double rate;
  double stock = 0;
  double forint = 0;
};

class CdevStock : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    rt::publics::set("lTobbPenzt", Value(false));
    rt::publics::set("pnaplo", Value());
    rt::unregisterFunction("ONLFELAD");
  }
  void TearDown() override {
    rt::unregisterFunction("ONLFELAD");
    table::workAreas().closeAll();
    HelpersTest::TearDown();
  }

  void vouchers(const std::vector<CdevRow>& rows) {
    table::workAreas().closeAll();
    for (int i = 1; i <= 2; ++i) std::filesystem::remove(root_ + "/PTARFEJ" + std::to_string(i) + ".NTX");
    std::vector<std::vector<Value>> data;
    for (const CdevRow& r : rows) {
      std::vector<Value> v(21);
      v[0] = Value::number(r.number);
      v[1] = Value(r.kind);
      v[2] = date(2024, 5, r.day);
      v[5] = Value::number(r.amount, 2);
      v[14] = Value::number(1);
      v[16] = Value(r.currency);
      v[17] = Value::number(r.rate, 5);
      v[18] = Value::number(r.stock, 2);
      v[19] = Value::number(r.forint, 2);
      data.push_back(v);
    }
    makeTable("PTARFEJ", "ptarfej",
              {{"PTSZAM", 'N', 10, 0},    {"PTKIBE", 'C', 1, 0},     {"PTDATUM", 'D', 8, 0},   {"PTPARKOD", 'N', 4, 0},
               {"PTPARTNER", 'C', 30, 0}, {"PTOSSZEG", 'N', 13, 2},  {"PTMELL", 'N', 3, 0},    {"PTKIALL", 'N', 3, 0},
               {"PTELLEN", 'N', 3, 0},    {"PTUTAL", 'N', 3, 0},     {"PTPENZTAR", 'N', 3, 0}, {"PTTELJDAT", 'D', 8, 0},
               {"PTROGZDAT", 'D', 8, 0},  {"PTROGZKOD", 'N', 2, 0},  {"PTPENZTKOD", 'N', 1, 0}, {"PTSZLAKOD", 'N', 1, 0},
               {"PTDEVNEM", 'C', 3, 0},   {"PTDSZORZ", 'N', 9, 5},   {"PTDKESZL", 'N', 13, 2}, {"PTDKESZLF", 'N', 13, 2},
               {"PTFELJEL", 'C', 1, 0}},
              {"PTSZAM", "PTDATUM"}, data);
  }
  table::WorkArea& open() {
    EXPECT_TRUE(DBSELECT(rt::publics::get("ptarfej"), Value(false), Value(1)));
    return *table::workAreas().currentArea();
  }
  // {stock, forint value, rate, posting mark} of record r as stored.
  struct Stored {
    double stock, forint, rate;
    std::string mark;
  };
  Stored stored(uint32_t r) {
    table::WorkArea& t = open();
    t.goTo(r);
    return {t.fieldGet(kStock).numberOr(-1), t.fieldGet(kStock + 1).numberOr(-1), t.fieldGet(18).numberOr(-1),
            std::string(rt::alltrim(t.fieldGet(21).stringOr("")))};
  }
};

// The worked example: a receipt of 100 at 400 on a stock of 100 valued 39,000, then an expense of
// 50 without a rate. nPlusz says whether the newest record is walked.
TEST_F(CdevStock, NewVoucherWalkFillsTheMissingFigures) {
  struct Case {
    double plus;
    double stock, forint, rate;
    bool expenseFilled;
  } cases[] = {{0, 200, 79000, 395, false}, {1, 150, 59250, 395, true}};
  for (const Case& c : cases) {
    vouchers({{1, "B", 2, 100, "EUR", 390, 100, 39000}, {2, "B", 3, 100, "EUR", 400}, {3, "K", 4, 50, "EUR", 0}});
    table::WorkArea& t = open();
    t.goTo(2);
    const CurrencyStock s = PTDEVKESZL("EUR", 1, kStock, Value::number(c.plus));
    EXPECT_TRUE(s.ok);
    EXPECT_DOUBLE_EQ(s.stock, c.stock) << c.plus;
    EXPECT_DOUBLE_EQ(s.forint, c.forint) << c.plus;
    EXPECT_DOUBLE_EQ(s.rate, c.rate) << c.plus;
    EXPECT_EQ(t.recNo(), 2u) << "back on the voucher in hand";
    const Stored r2 = stored(2), r3 = stored(3);
    EXPECT_DOUBLE_EQ(r2.stock, 200);
    EXPECT_DOUBLE_EQ(r2.forint, 79000);
    EXPECT_DOUBLE_EQ(r3.rate, c.expenseFilled ? 395 : 0);
    EXPECT_DOUBLE_EQ(r3.stock, c.expenseFilled ? 150 : 0);
    EXPECT_DOUBLE_EQ(r3.forint, c.expenseFilled ? 59250 : 0);
    table::workAreas().closeAll();
  }
}

// Other currencies, cancelled vouchers and a voucher whose stock is stored: the walk starts at the
// stored one and passes the others over untouched; with nothing stored it starts at 0.
TEST_F(CdevStock, WalkStartsAtTheLastStoredAndPassesOthersOver) {
  vouchers({{1, "B", 1, 10, "EUR", 380},
            {2, "B", 2, 100, "EUR", 390, 110, 42800},
            {3, "B", 3, 70, "USD", 350},
            {4, "B", 4, 5, "EUR", 500},
            {5, "B", 5, 0.30, "EUR", 389.15}});
  {
    table::WorkArea& t = open();
    t.goTo(4);
    ASSERT_TRUE(t.rlock());
    t.deleteRecord();
    t.commit();
    t.unlockAll();
    t.goTo(5);
  }
  const CurrencyStock s = PTDEVKESZL("EUR", 1, kStock, Value::number(1));
  // 42,800 + ROUND(0.30 x 389.15, 2) = 42,800 + 116.75 (half away from zero on the decimal).
  EXPECT_DOUBLE_EQ(s.stock, 110.30);
  EXPECT_DOUBLE_EQ(s.forint, 42916.75);
  EXPECT_DOUBLE_EQ(stored(1).stock, 0) << "before the start voucher";
  EXPECT_DOUBLE_EQ(stored(3).stock, 0) << "another currency";
  EXPECT_DOUBLE_EQ(stored(4).stock, 0) << "a cancelled voucher";
  EXPECT_DOUBLE_EQ(stored(5).forint, 42916.75);
  EXPECT_DOUBLE_EQ(forintOf(0.30, 389.15), 116.75);

  // Nothing stored anywhere: the walk starts at the first voucher with a stock of 0.
  table::workAreas().closeAll();
  vouchers({{1, "B", 1, 10, "EUR", 380}, {2, "K", 2, 4, "EUR", 0}});
  open().goTo(2);
  const CurrencyStock z = PTDEVKESZL("EUR", 1, kStock, Value::number(1));
  EXPECT_DOUBLE_EQ(z.stock, 6);
  EXPECT_DOUBLE_EQ(z.forint, 2280);
  EXPECT_DOUBLE_EQ(stored(2).rate, 380);

  // An existing voucher with its stock stored is its own start: nothing is walked.
  open().goTo(2);
  const CurrencyStock own = PTDEVKESZL("EUR", 2, kStock);
  EXPECT_DOUBLE_EQ(own.stock, 6);
  EXPECT_DOUBLE_EQ(own.rate, 380);
}

// Revaluation: all rates to the running average, or (stock only) every expense keeps its rate and
// takes the currency out at it; with online posting a rewritten rate gets "M".
TEST_F(CdevStock, RevaluationRewritesRatesOrOnlyStocks) {
  struct Case {
    bool stockOnly;
    double expenseRate, stock, forint;
    const char* mark;
  } cases[] = {{false, 395, 150, 59250, "M"}, {true, 410, 150, 58500, ""}};
  for (const Case& c : cases) {
    rt::registerFunction("ONLFELAD", [](rt::Args) { return Value(true); });
    vouchers({{1, "B", 2, 100, "EUR", 390, 100, 39000}, {2, "B", 3, 100, "EUR", 400, 1, 1}, {3, "K", 4, 50, "EUR", 410, 1, 1}});
    open().goTo(1);
    const CurrencyStock s = PTDEVKESZL("EUR", 2, kStock, Value(), true, c.stockOnly);
    EXPECT_DOUBLE_EQ(s.stock, c.stock);
    EXPECT_DOUBLE_EQ(s.forint, c.forint) << c.stockOnly;
    const Stored r3 = stored(3);
    EXPECT_DOUBLE_EQ(r3.rate, c.expenseRate);
    EXPECT_DOUBLE_EQ(r3.forint, c.forint);
    EXPECT_EQ(r3.mark, c.mark);
    EXPECT_EQ(stored(2).mark, "") << "a receipt's rate is its own";
    table::workAreas().closeAll();
  }
}

// A work table in date order: a voucher numbered out of date order is walked at its date's place.
TEST_F(CdevStock, WorkTableGivesTheWalkingOrder) {
  vouchers({{1, "B", 1, 100, "EUR", 400, 100, 40000}, {2, "K", 9, 50, "EUR", 0}, {3, "B", 5, 100, "EUR", 420}});
  const Value work = makeTable("WDCDEV", "wdcdev", {{"RECNO", 'N', 10, 0}}, {},
                               {{Value::number(1)}, {Value::number(3)}, {Value::number(2)}});
  Value area;
  ASSERT_TRUE(DBSELECT(work, Value(false), Value(0), Value(), &area));
  table::WorkArea& wk = *table::workAreas().currentArea();
  wk.goTo(1);
  table::WorkArea& t = open();
  t.goTo(1);
  const CurrencyStock s = PTDEVKESZL("EUR", 2, kStock, Value(), true, false, static_cast<int>(area.asInt()));
  // 100 at 400, then 100 at 420 (average 410), then 50 out at 410.
  EXPECT_DOUBLE_EQ(s.stock, 150);
  EXPECT_DOUBLE_EQ(s.forint, 61500);
  EXPECT_DOUBLE_EQ(stored(2).rate, 410);
  EXPECT_DOUBLE_EQ(stored(3).stock, 200);
  EXPECT_EQ(wk.recNo(), 1u) << "the work table back on its row";
}

// The rewrite after a change: later vouchers recomputed from the voucher in hand; a deleted one's
// base is the voucher before it; the caller's locks stay held; an expense on or before its desk's
// last closing keeps its rate.
TEST_F(CdevStock, RewriteKeepsTheCallersLocksAndClosedRates) {
  vouchers({{1, "B", 2, 100, "EUR", 390, 100, 39000},
            {2, "B", 3, 100, "EUR", 400, 200, 79000},
            {3, "K", 4, 50, "EUR", 300, 1, 1},
            {4, "K", 10, 50, "EUR", 300, 1, 1}});
  makeTable("PNAPLO", "pnaplo",
            {{"PNDATUM", 'D', 8, 0}, {"PNZDATUM", 'D', 8, 0}, {"PNNY", 'N', 13, 2}, {"PNBE", 'N', 13, 2},
             {"PNKI", 'N', 13, 2}, {"PNE", 'N', 13, 2}, {"PNPENZTAR", 'N', 1, 0}, {"PNDEVNEM", 'C', 3, 0}},
            {"PNPENZTAR"}, {{date(2024, 5, 1), date(2024, 5, 5), Value::number(0, 2), Value(), Value(), Value(), Value::number(1)}});
  rt::registerFunction("ONLFELAD", [](rt::Args) { return Value(true); });
  table::WorkArea& t = open();
  t.goTo(1);
  ASSERT_TRUE(t.dbrlock(1));
  t.goTo(2);
  ASSERT_TRUE(t.dbrlock(2));
  const CurrencyStock s = PTDEVKUJRA("EUR", kStock);
  EXPECT_EQ(t.recNo(), 2u);
  EXPECT_TRUE(t.isLocked(1)) << "another record the caller holds";
  EXPECT_TRUE(t.isLocked(2)) << "the voucher in hand";
  EXPECT_FALSE(t.isLocked(3));
  EXPECT_FALSE(t.isLocked(4));
  // Voucher 3 is dated inside the closed period: out at its own 300; voucher 4 at the average.
  const Stored r3 = stored(3), r4 = stored(4);
  EXPECT_DOUBLE_EQ(r3.rate, 300);
  EXPECT_EQ(r3.mark, "");
  EXPECT_DOUBLE_EQ(r3.stock, 150);
  EXPECT_DOUBLE_EQ(r3.forint, 64000);
  // The average stays 395 (an expense never moves it): voucher 4 goes out at it.
  EXPECT_DOUBLE_EQ(r4.rate, 395);
  EXPECT_EQ(r4.mark, "M");
  EXPECT_DOUBLE_EQ(s.stock, 100);
  EXPECT_DOUBLE_EQ(s.forint, 44250);

  // Voucher 2 deleted: the base is voucher 1's stock.
  t.goTo(2);
  t.deleteRecord();
  t.commit();
  const CurrencyStock d = PTDEVKUJRA("EUR", kStock, true);
  EXPECT_DOUBLE_EQ(stored(3).stock, 50);
  EXPECT_DOUBLE_EQ(stored(3).forint, 24000);
  EXPECT_DOUBLE_EQ(stored(4).rate, 390);
  EXPECT_DOUBLE_EQ(d.stock, 0);
  EXPECT_DOUBLE_EQ(d.forint, 4500);
}

// A rewritten rate is traced (kind "M", field 18 old and new); an unchanged one is not.
TEST_F(CdevStock, RewrittenRatesAreTraced) {
  table::createTable(root_ + "/TRANZF.DBF", {{"TRAZON", 'N', 10, 0}, {"TRFILE", 'C', 8, 0}, {"TRREKORD", 'N', 8, 0},
                                             {"TRKULCS", 'C', 20, 0}, {"TRJELL", 'C', 1, 0}, {"TRSZEMELY", 'N', 4, 0},
                                             {"TRDATUM", 'D', 8, 0}, {"TRIDO", 'C', 5, 0}});
  table::createTable(root_ + "/TRANZT.DBF", {{"TRTAZON", 'N', 10, 0}, {"TRTMEZO", 'N', 3, 0}, {"TRTREGI", 'C', 15, 0},
                                             {"TRTUJ", 'C', 15, 0}, {"TRTFILE", 'C', 8, 0}});
  trace_detail::reset();
  ASSERT_TRUE(TRACEKELL());
  vouchers({{1, "B", 2, 100, "EUR", 395, 100, 39500}, {2, "K", 3, 50, "EUR", 395, 1, 1}, {3, "K", 4, 10, "EUR", 300, 1, 1}});
  open().goTo(1);
  PTDEVKUJRA("EUR", kStock);
  table::workAreas().closeAll();
  std::vector<std::string> rows;
  ASSERT_TRUE(DBSELECT(rt::publics::get("tranzf"), Value(false), Value(0)));
  for (table::WorkArea* f = table::workAreas().currentArea(); f && !f->eof(); f->skip(1))
    if (f->recNo() <= f->lastRec() && !f->deleted())
      rows.push_back(std::string(rt::rtrim(f->fieldGet(2).stringOr(""))) + " " + rt::fixedText(f->fieldGet(3).numberOr(0), 0) +
                     " " + f->fieldGet(5).stringOr(""));
  EXPECT_EQ(rows, (std::vector<std::string>{"PTARFEJ 3 M"}));
  ASSERT_TRUE(DBSELECT(rt::publics::get("tranzt"), Value(false), Value(0)));
  table::WorkArea& d = *table::workAreas().currentArea();
  d.goTop();
  ASSERT_FALSE(d.eof());
  EXPECT_EQ(d.fieldGet(2).numberOr(0), 18);
  EXPECT_NE(d.fieldGet(3).stringOr("").find("300"), std::string::npos);
  EXPECT_NE(d.fieldGet(4).stringOr("").find("395"), std::string::npos);
  table::workAreas().closeAll();
  std::filesystem::remove(root_ + "/TRANZF.DBF");
  std::filesystem::remove(root_ + "/TRANZT.DBF");
  trace_detail::reset();
}

// Two stations save a receipt of one currency at once, each reckoning its stock from the walk and
// appending its voucher under the currency's hold: the last voucher holds the sum of both.
TEST_F(CdevStock, TwoStationsReceiptsAddUp) {
  vouchers({{1, "B", 2, 100, "EUR", 400, 100, 40000}});
  table::workAreas().closeAll();
  const std::string go = root_ + "/cdev_go";
  auto station = [&](double amount) {
    return vab::testing::elsewhere([&, amount] {
      if (!vab::testing::waitFor(go)) return 2;
      table::WorkArea& t = open();
      CurrencyWalkHold hold("EUR", t.number());
      if (!hold.held()) return 3;
      const CurrencyStock s = PTDEVKESZL("EUR", 1, kStock, Value::number(1));
      ::usleep(200000);  // the other station tries meanwhile
      if (!t.append()) return 4;
      t.fieldPut(1, Value::number(amount));
      t.fieldPut(2, Value("B"));
      t.fieldPut(6, Value::number(amount, 2));
      t.fieldPut(17, Value("EUR"));
      t.fieldPut(18, Value::number(400, 5));
      t.fieldPut(kStock, Value::number(s.stock + amount, 2));
      t.fieldPut(kStock + 1, Value::number(s.forint + amount * 400, 2));
      t.commit();
      t.unlockAll();
      return 0;
    });
  };
  const pid_t a = station(10), b = station(20);
  { std::ofstream(go) << "1"; }
  EXPECT_EQ(vab::testing::reap(a), 0);
  EXPECT_EQ(vab::testing::reap(b), 0);
  table::WorkArea& t = open();
  ASSERT_EQ(t.lastRec(), 3u);
  t.goTo(3);
  EXPECT_DOUBLE_EQ(t.fieldGet(kStock).numberOr(0), 130);
  EXPECT_DOUBLE_EQ(t.fieldGet(kStock + 1).numberOr(0), 52000);
}

// The check list's recomputation: "N" changes nothing; stock only, and with online posting the
// rates too, recompute from the voucher in hand on.
TEST_F(CdevStock, RecomputationAsksFirst) {
  struct Case {
    const char* answer;
    bool online;
    Value stockOnly;
    double expenseRate, stock;
  } cases[] = {{"N", true, Value(), 410, 1}, {"I", false, Value(true), 410, 150}, {"I", true, Value(), 395, 150}};
  const rt::FunctionInfo* box = rt::findFunction("RMESSAGEBOX");
  const std::optional<rt::FunctionInfo> saved = box ? std::optional<rt::FunctionInfo>(*box) : std::nullopt;
  for (const Case& c : cases) {
    std::vector<std::string> asked;
    rt::registerFunction("RMESSAGEBOX", [&](rt::Args a) {
      asked.push_back(a[3].stringOr(""));
      return Value(c.answer);
    });
    if (c.online) rt::registerFunction("ONLFELAD", [](rt::Args) { return Value(true); });
    else rt::unregisterFunction("ONLFELAD");
    vouchers({{1, "B", 2, 100, "EUR", 390, 100, 39000}, {2, "B", 3, 100, "EUR", 400, 1, 1}, {3, "K", 4, 50, "EUR", 410, 1, 1}});
    open().goTo(1);
    PBDEVUSZ("EUR", kStock, c.stockOnly, 0);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(), c.stockOnly.isNil() ? "Az adott pénztárbizonylattól|újraszámítja az árfolyamot és a készleteket ?"
                                                 : "Az adott pénztárbizonylattól|újraszámítja a készleteket ?");
    EXPECT_EQ(asked.size(), 1u) << asked.back();
    EXPECT_DOUBLE_EQ(stored(3).rate, c.expenseRate) << c.answer;
    EXPECT_DOUBLE_EQ(stored(3).stock, c.stock) << c.answer;
  }
  if (saved) rt::registerFunction(*saved);
  else rt::unregisterFunction("RMESSAGEBOX");
}

}  // namespace vab::finance::closing::cdev_stock_test
