// The currency stock of own bank accounts: the walk of a new or changed document, the rewrite of
// the later documents after a change or a deletion, the marks of handed-over documents, a
// station killed before each write of a rewrite, and two stations saving receipts at once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include "bpost_fixture.h"
#include "finance/bank_posting/currency_stock.h"
#include "platform/gui/testdriver.h"
#include "docstore/write_unit.h"
#include "station_process.h"

namespace vab::finance::bank::bpost_test {

using rt::Value;

class BpostStock : public BpostTest {};

// A save's walk after the append: the stock before the new document, to which the save adds the
// document itself. Money out at the average gets the average as its rate and its forint amount
// recomputed; an "x" notice keeps the document's own rate.
TEST_F(BpostStock, NewDocumentsStockFromTheDocumentsBefore) {
  struct Case {
    const char* what;
    std::vector<BpostDoc> before;
    BpostDoc next;  // walked as a document already stored without stock, then read back
    double stock, value, rate, outForint, outRate;
  } cases[] = {
      {"first receipt", {}, {1, 1, "+AT ", 40000, 100, 400}, 100, 40000, 400, 40000, 400},
      {"out at the average", {{1, 1, "+AT ", 40000, 100, 400, "", "EUR1", "EUR", 100, 40000}}, {2, 1, "-AT ", 0, 30, 0},
       70, 28000, 400, 12000, 400},
      {"own rate, lower-case x", {{1, 1, "+AT ", 40000, 100, 400, "", "EUR1", "EUR", 100, 40000}},
       {2, 1, "-AT ", 0, 30, 410, "x saját"}, 70, 27700, 395.71429, 12300, 410},
      {"in at 400 on a stock", {{1, 1, "+AT ", 40000, 100, 400, "", "EUR1", "EUR", 100, 40000}}, {2, 1, "+AT ", 4000, 10, 400},
       110, 44000, 400, 4000, 400},
      {"empty forint amount", {}, {1, 1, "+AT ", 0, 12, 350}, 12, 4200, 350, 0, 350},
      {"the other currency's fields", {}, {1, 1, "+AT ", 0, 0, 0, "", "EUR1", "USD", 0, 0, "", 20, 390}, 20, 7800, 390, 0, 0},
  };
  for (const Case& c : cases) {
    docs(c.before);
    table::WorkArea& t = appendDoc(c.next);
    const uint32_t rec = t.recNo();
    // The stock before the new document, then the document's own as the save writes it.
    const BankStock before = BBDEVKESZL("EUR1", 1, kStock);
    ASSERT_TRUE(before.ok) << c.what;
    EXPECT_EQ(t.recNo(), rec) << c.what;
    EXPECT_TRUE(t.isLocked(rec)) << c.what << ": the window's record is locked again";
    // A changed document's own walk (mode 2) writes its stock, rate and amount.
    const BankStock s = BBDEVKESZL("EUR1", 2, kStock);
    EXPECT_DOUBLE_EQ(s.stock, c.stock) << c.what;
    EXPECT_DOUBLE_EQ(s.forint, c.value) << c.what;
    EXPECT_DOUBLE_EQ(s.rate, c.rate) << c.what;
    const Stored r = stored(rec);
    EXPECT_DOUBLE_EQ(r.stock, c.stock) << c.what;
    EXPECT_DOUBLE_EQ(r.value, c.value) << c.what;
    if (c.next.kind[0] == '-') {
      EXPECT_DOUBLE_EQ(r.forint, c.outForint) << c.what;
      EXPECT_DOUBLE_EQ(r.rate, c.outRate) << c.what;
    } else {
      EXPECT_DOUBLE_EQ(r.forint, c.next.forint) << c.what << ": money in keeps its amount";
    }
    table::workAreas().closeAll();
  }
}

// The walk starts at the last stocked document of the account in a statement: other accounts,
// deleted documents and documents outside statements are passed over; a "KOMPENZ" account starts
// at its last document even without stock; a stock below 0.01 keeps the previous average.
TEST_F(BpostStock, WalkStartAndWhatItPassesOver) {
  accounts({{"EUR1", "EUR", 0}, {"USD1", "USD", 2}, {"KOMPENZ1", "EUR", 0}});
  struct Case {
    const char* what;
    const char* account;
    std::vector<BpostDoc> rows;
    double stock, value, rate;
  } cases[] = {
      {"others passed over",
       "EUR1",
       {{1, 1, "+AT ", 39000, 100, 390, "", "EUR1", "EUR", 100, 39000},
        {2, 1, "+AT ", 7000, 20, 350, "", "USD1", "USD"},
        {3, 0, "+AT ", 5000, 10, 500},
        {4, 1, "+AT ", 400, 1, 400}},
       101, 39400, 390.09901},
      {"kompenz starts at its last, stock or not",
       "KOMPENZ1",
       {{1, 1, "+AT ", 39000, 100, 390, "", "KOMPENZ1", "EUR", 100, 39000}, {2, 1, "+AT ", 400, 1, 400, "", "KOMPENZ1"}},
       0, 0, 0},
      {"an empty stock keeps the average",
       "EUR1",
       {{1, 1, "+AT ", 4000, 10, 400, "", "EUR1", "EUR", 10, 4000}, {2, 1, "-AT ", 0, 10, 0}},
       0, 0, 400},
  };
  for (const Case& c : cases) {
    docs(c.rows);
    table::WorkArea& t = open();
    t.goBottom();
    ASSERT_TRUE(t.rlock());
    const BankStock s = BBDEVKESZL(c.account, 2, kStock);
    EXPECT_NEAR(s.stock, c.stock, 1e-9) << c.what;
    EXPECT_DOUBLE_EQ(s.forint, c.value) << c.what;
    EXPECT_DOUBLE_EQ(s.rate, c.rate) << c.what;
    if (c.rows.size() > 2) {
      EXPECT_DOUBLE_EQ(stored(3).stock, 0) << c.what << ": outside statements untouched";
    }
    table::workAreas().closeAll();
  }
}

// Serials out of record order, documents outside statements between: the walk follows the
// serials, reads each document once, and its pass ends at the first record at or beyond its end
// (the record count plus nPlusz for a new document, the document in hand for a change), whatever
// that record is; what lies beyond keeps its figures.
TEST_F(BpostStock, WalkFollowsTheSerialsAndEndsAtItsRecord) {
  const std::vector<BpostDoc> rows = {{1, 1, "+AT ", 40000, 100, 400, "", "EUR1", "EUR", 100, 40000},
        {5, 0, "+AT ", 4000, 10, 400},
        {2, 1, "+AT ", 4000, 10, 400},
        {7, 1, "+AT ", 7000, 20, 350, "", "USD1", "USD"},
        {4, 1, "-AT ", 0, 30, 0},
        {3, 0, "-AT ", 0, 5, 0}};
  struct Case {
    const char* what;
    int mode;
    uint32_t at;  // 0: past the end
    double plus;
    double stock, value;
    double third, fifth;  // the stock written on records 3 and 5 (0: untouched)
  } cases[] = {
      {"new document, one to come", 1, 0, 1, 80, 32000, 110, 80},
      {"new document, nothing to come: ends at the last record", 1, 0, 0, 110, 44000, 110, 0},
      {"a change ends at the document in hand", 2, 3, 0, 110, 44000, 110, 0},
  };
  for (const Case& c : cases) {
    docs(rows);
    table::WorkArea& t = open();
    t.goTo(c.at ? c.at : t.lastRec() + 1);
    if (c.at) {
      ASSERT_TRUE(t.rlock());
    }
    const BankStock s = BBDEVKESZL("EUR1", c.mode, kStock, Value::number(c.plus));
    ASSERT_TRUE(s.ok) << c.what;
    EXPECT_DOUBLE_EQ(s.stock, c.stock) << c.what;
    EXPECT_DOUBLE_EQ(s.forint, c.value) << c.what;
    EXPECT_DOUBLE_EQ(s.rate, 400) << c.what;
    EXPECT_EQ(t.recNo(), c.at ? c.at : t.lastRec() + 1) << c.what << ": back where it stood";
    EXPECT_DOUBLE_EQ(stored(3).stock, c.third) << c.what;
    EXPECT_DOUBLE_EQ(stored(5).stock, c.fifth) << c.what;
    if (c.fifth != 0) {
      EXPECT_DOUBLE_EQ(stored(5).forint, 12000) << c.what << ": out at the average";
    }
    for (uint32_t r : {2u, 6u}) EXPECT_DOUBLE_EQ(stored(r).stock, 0) << c.what << ": outside statements untouched";
    table::workAreas().closeAll();
  }
}

// The rewrite after a change: every later document of the account, statements or not; money out
// at the running average (its rate written), "X" notices and a marker account (rate field above
// 990) at their own rates. Handed-over documents whose rate or amount changes are marked "M";
// money in never.
TEST_F(BpostStock, RewriteAfterAChange) {
  struct Case {
    const char* what;
    double accountRate;
    double outRate, outForint, outStock, outValue;
  } cases[] = {{"at the average", 0, 400, 12000, 80, 32000}, {"marker account keeps rates", 995, 380, 11400, 80, 32600}};
  for (const Case& c : cases) {
    accounts({{"EUR1", "EUR", 0, c.accountRate}});
    docs({{1, 1, "+AT ", 40000, 100, 400, "", "EUR1", "EUR", 100, 40000},
          {2, 0, "+AT ", 4000, 10, 400, "", "EUR1", "EUR", 0, 0, "X"},
          {3, 1, "-AT ", 11400, 30, 380, "", "EUR1", "EUR", 0, 0, "X"},
          {4, 1, "-AT ", 4000, 10, 400, "X árfolyam", "EUR1", "EUR", 0, 0, "X"}});
    table::WorkArea& t = open();
    t.goTo(1);
    ASSERT_TRUE(t.rlock());
    const BankStock s = BBDEVKUJRA("EUR1", kStock);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(t.recNo(), 1u);
    EXPECT_TRUE(t.isLocked(1));
    const Stored in = stored(2), out = stored(3), own = stored(4);
    EXPECT_DOUBLE_EQ(in.stock, 110) << c.what << ": outside statements rewritten too";
    EXPECT_EQ(in.mark, "X") << c.what << ": money in is never marked";
    EXPECT_DOUBLE_EQ(out.rate, c.outRate) << c.what;
    EXPECT_DOUBLE_EQ(out.forint, c.outForint) << c.what;
    EXPECT_DOUBLE_EQ(out.stock, c.outStock) << c.what;
    EXPECT_DOUBLE_EQ(out.value, c.outValue) << c.what;
    EXPECT_EQ(out.mark, c.accountRate > 990 ? "X" : "M") << c.what;
    EXPECT_DOUBLE_EQ(own.rate, 400) << c.what;
    EXPECT_EQ(own.mark, "X") << c.what << ": its amount stays";
    EXPECT_DOUBLE_EQ(own.stock, 70) << c.what;
    EXPECT_DOUBLE_EQ(s.stock, 70) << c.what;
    table::workAreas().closeAll();
  }
}

// After a deletion the base is the stock of the account's document before the deleted one.
TEST_F(BpostStock, RewriteAfterADeletion) {
  docs({{1, 1, "+AT ", 40000, 100, 400, "", "EUR1", "EUR", 100, 40000},
        {2, 1, "+AT ", 21000, 50, 420, "", "EUR1", "EUR", 150, 61000},
        {3, 1, "-AT ", 0, 50, 406.66667, "", "EUR1", "EUR", 100, 40666.67}});
  table::WorkArea& t = open();
  t.goTo(2);
  ASSERT_TRUE(t.rlock());
  t.deleteRecord();
  t.commit();
  BBDEVKUJRA("EUR1", kStock, true);
  const Stored r = stored(3);
  EXPECT_DOUBLE_EQ(r.stock, 50);
  EXPECT_DOUBLE_EQ(r.value, 20000);
  EXPECT_DOUBLE_EQ(r.rate, 400);
  EXPECT_DOUBLE_EQ(r.forint, 20000);
}

// BBDEVOSSZ: which fields a document's amounts come from, and the forint amount of an empty one.
TEST_F(BpostStock, DocumentAmounts) {
  struct Case {
    BpostDoc doc;
    const char* accountCurrency;
    double amount, rate, forint;
    int ratePos;
  } cases[] = {{{1, 1, "+AT ", 0, 100, 0}, "EUR", 100, 0, 0, 25},
               {{1, 1, "+AT ", 0, 12, 350}, "EUR", 12, 350, 4200, 25},
               {{1, 1, "+AT ", 5000, 12, 350, "", "EUR1", "USD", 0, 0, "", 13, 380}, "EUR", 13, 380, 5000, 29},
               {{1, 1, "+AT ", 0, 12, 350, "", "EUR1", "EU"}, "EUR", 0, 0, 0, 29}};
  for (const Case& c : cases) {
    docs({c.doc});
    table::WorkArea& t = open();
    t.goTop();
    double rate = -1, forint = -1;
    int pos = -1;
    EXPECT_DOUBLE_EQ(BBDEVOSSZ(c.accountCurrency, rate, pos, forint), c.amount) << c.doc.currency;
    EXPECT_DOUBLE_EQ(rate, c.rate) << c.doc.currency;
    EXPECT_DOUBLE_EQ(forint, c.forint) << c.doc.currency;
    EXPECT_EQ(pos, c.ratePos) << c.doc.currency;
    table::workAreas().closeAll();
  }
}

// A station stopped before any one write of a rewrite: the next stock routine on another station
// makes the rewrite whole, so every later document holds what an unbroken run gives.
TEST_F(BpostStock, RewriteKilledBeforeEachWriteIsMadeWhole) {
  const std::vector<BpostDoc> rows = {{1, 1, "+AT ", 40000, 100, 400, "", "EUR1", "EUR", 100, 40000},
                                      {2, 1, "+AT ", 4400, 10, 440, "", "EUR1", "EUR", 1, 1},
                                      {3, 1, "-AT ", 1, 30, 1, "", "EUR1", "EUR", 1, 1},
                                      {4, 1, "+AT ", 4500, 10, 450, "", "EUR1", "EUR", 1, 1}};
  // The unbroken run.
  docs(rows);
  open().goTo(1);
  BBDEVKUJRA("EUR1", kStock);
  std::vector<Stored> whole;
  for (uint32_t r = 2; r <= 4; ++r) whole.push_back(stored(r));
  ASSERT_DOUBLE_EQ(whole[2].stock, 90);
  static int stopAt = 0;
  static int seen = 0;
  for (stopAt = 1; stopAt <= 3; ++stopAt) {
    docs(rows);
    const pid_t pid = vab::testing::elsewhere([&] {
      seen = 0;
      stock_detail::setWriteHook([](uint32_t) {
        if (++seen == stopAt) ::_exit(7);
      });
      table::WorkArea& t = open();
      t.goTo(1);
      BBDEVKUJRA("EUR1", kStock);
      return 0;
    });
    ASSERT_EQ(vab::testing::reap(pid), 7) << stopAt;
    EXPECT_EQ(docstore::write_unit_detail::changeJournalCount(), 1) << stopAt;
    EXPECT_NE(stored(4).stock, whole[2].stock) << stopAt << ": left part way";
    // Any stock walk starts by finishing it.
    table::WorkArea& t = open();
    t.goTo(4);
    BBDEVKESZL("EUR1", 2, kStock);
    for (uint32_t r = 2; r <= 4; ++r) {
      const Stored s = stored(r);
      EXPECT_DOUBLE_EQ(s.stock, whole[r - 2].stock) << stopAt << " record " << r;
      EXPECT_DOUBLE_EQ(s.value, whole[r - 2].value) << stopAt << " record " << r;
      EXPECT_DOUBLE_EQ(s.rate, whole[r - 2].rate) << stopAt << " record " << r;
    }
    EXPECT_EQ(docstore::write_unit_detail::changeJournalCount(), 0) << stopAt;
    table::workAreas().closeAll();
  }
}

// A save lists the data directory once, for its stopped units and the stopped rewrites, and its
// walk then lists no more: a rewrite that a killed station left is still made whole by the next
// save before its walk reads the stock.
TEST_F(BpostStock, NextSaveFinishesAStoppedRewriteBeforeItsWalk) {
  const std::vector<BpostDoc> rows = {{1, 1, "+AT ", 40000, 100, 400, "", "EUR1", "EUR", 100, 40000},
                                      {2, 1, "+AT ", 4400, 10, 440, "", "EUR1", "EUR", 1, 1},
                                      {3, 1, "-AT ", 1, 30, 1, "", "EUR1", "EUR", 1, 1}};
  docs(rows);
  open().goTo(1);
  BBDEVKUJRA("EUR1", kStock);
  const Stored whole = stored(3);
  ASSERT_DOUBLE_EQ(whole.stock, 80);
  docs(rows);
  const pid_t pid = vab::testing::elsewhere([&] {
    static int writes = 0;
    stock_detail::setWriteHook([](uint32_t) {
      if (++writes == 2) ::_exit(7);
    });
    table::WorkArea& t = open();
    t.goTo(1);
    BBDEVKUJRA("EUR1", kStock);
    return 0;
  });
  ASSERT_EQ(vab::testing::reap(pid), 7);
  ASSERT_EQ(docstore::write_unit_detail::changeJournalCount(), 1);
  ASSERT_NE(stored(3).stock, whole.stock);
  // The save's start, then its walk under the save's word that the rewrites are finished.
  EXPECT_EQ(docstore::stoppedUnitsFinish("BBIZ", {"BBIZMOD", kStockRewriteKind}), 1);
  EXPECT_EQ(docstore::write_unit_detail::changeJournalCount(), 0);
  EXPECT_DOUBLE_EQ(stored(2).stock, 110);
  EXPECT_DOUBLE_EQ(stored(3).stock, whole.stock);
  EXPECT_DOUBLE_EQ(stored(3).value, whole.value);
  const StoppedRewritesFinished finished;
  table::WorkArea& t = open();
  t.goTo(3);
  EXPECT_TRUE(BBDEVKESZL("EUR1", 2, kStock).ok);
  EXPECT_DOUBLE_EQ(stored(3).stock, whole.stock);
}

// Two windows' saves, each saying for its time that the stopped rewrites are finished, ending in
// the other order than they began: neither's word outlives its save, so a rewrite a killed
// station leaves afterwards is still made whole by the next walk in any window.
TEST_F(BpostStock, TwoWindowsSavesEndingOutOfOrderLeaveNoWordBehind) {
  int step = 0;
  auto awaitStep = [&step](int n) {
    for (int i = 0; step < n && i < 20000; ++i) gui::sleep(1);
    EXPECT_GE(step, n);
  };
  auto first = gui::test::startThread([&] {
    rt::setTaskDataDir(root_);  // a window of the same firm
    {
      const StoppedRewritesFinished finished;
      step = 1;
      awaitStep(2);
    }
    step = 3;
  });
  auto second = gui::test::startThread([&] {
    rt::setTaskDataDir(root_);  // a window of the same firm
    awaitStep(1);
    const StoppedRewritesFinished finished;
    step = 2;
    awaitStep(3);
  });
  ASSERT_TRUE(gui::test::waitThreadEnd(*first, 30000));
  ASSERT_TRUE(gui::test::waitThreadEnd(*second, 30000));
  EXPECT_EQ(first->lastError(), "");
  EXPECT_EQ(second->lastError(), "");

  const std::vector<BpostDoc> rows = {{1, 1, "+AT ", 40000, 100, 400, "", "EUR1", "EUR", 100, 40000},
                                      {2, 1, "+AT ", 4400, 10, 440, "", "EUR1", "EUR", 1, 1},
                                      {3, 1, "-AT ", 1, 30, 1, "", "EUR1", "EUR", 1, 1},
                                      {4, 1, "+AT ", 4500, 10, 450, "", "EUR1", "EUR", 1, 1}};
  docs(rows);
  open().goTo(1);
  BBDEVKUJRA("EUR1", kStock);
  const Stored whole = stored(4);
  ASSERT_DOUBLE_EQ(whole.stock, 90);
  docs(rows);
  const pid_t pid = vab::testing::elsewhere([&] {
    static int writes = 0;
    stock_detail::setWriteHook([](uint32_t) {
      if (++writes == 1) ::_exit(7);
    });
    table::WorkArea& t = open();
    t.goTo(1);
    BBDEVKUJRA("EUR1", kStock);
    return 0;
  });
  ASSERT_EQ(vab::testing::reap(pid), 7);
  ASSERT_EQ(docstore::write_unit_detail::changeJournalCount(), 1);
  ASSERT_NE(stored(4).stock, whole.stock);
  double walked = -1;
  auto third = gui::test::startThread([&] {
    rt::setTaskDataDir(root_);  // a window of the same firm
    table::WorkArea& t = open();
    t.goTo(4);
    BBDEVKESZL("EUR1", 2, kStock);
    walked = stored(4).stock;
    table::workAreas().closeAll();
  });
  ASSERT_TRUE(gui::test::waitThreadEnd(*third, 30000));
  EXPECT_EQ(third->lastError(), "");
  EXPECT_DOUBLE_EQ(walked, whole.stock) << "the stopped rewrite was left unfinished";
  EXPECT_EQ(docstore::write_unit_detail::changeJournalCount(), 0);
}

// Two stations save a receipt of 100 on one account at once: each appends its document, then
// under the account's hold walks to the stock before its own record and writes its own. The one
// appended first may be stocked second: the stocks still come out 100 and 200.
TEST_F(BpostStock, TwoStationsReceiptsAddUp) {
  docs({});
  const std::string go = root_ + "/bpost_go";
  const std::string appended = root_ + "/bpost_appended";
  auto station = [&](double serial, bool first) {
    return vab::testing::elsewhere([&, serial, first] {
      if (!vab::testing::waitFor(go)) return 2;
      if (!first && !vab::testing::waitFor(appended)) return 2;
      table::WorkArea& t = appendDoc({serial, 1, "+AT ", 40000, 100, 400});
      if (first) {
        vab::testing::touch(appended);
        ::usleep(300000);  // the other station appends and stocks meanwhile
      }
      AccountStockHold hold("EUR1", t.number());
      if (!hold.held()) return 3;
      const BankStock s = BBDEVKESZL("EUR1", 1, kStock);
      if (!s.ok) return 4;
      bool took = t.isLocked(t.recNo());
      if (!took && !t.dbrlock(t.recNo())) return 5;
      t.fieldPut(kStock, Value::number(s.stock + 100, 2));
      t.fieldPut(kStock + 1, Value::number(s.forint + 40000, 2));
      t.commit();
      t.unlockAll();
      return 0;
    });
  };
  const pid_t a = station(1, true), b = station(2, false);
  vab::testing::touch(go);
  EXPECT_EQ(vab::testing::reap(a), 0);
  EXPECT_EQ(vab::testing::reap(b), 0);
  table::WorkArea& t = open();
  ASSERT_EQ(t.lastRec(), 2u);
  std::vector<double> stocks{stored(1).stock, stored(2).stock};
  std::sort(stocks.begin(), stocks.end());
  EXPECT_EQ(stocks, (std::vector<double>{100, 200}));
  EXPECT_DOUBLE_EQ(std::max(stored(1).value, stored(2).value), 80000);
}

}  // namespace vab::finance::bank::bpost_test

namespace vab::finance::bank::bpost_test {

// The rate of an outgoing document in the form: preset from the stock before the new document,
// and open for typing only on an "X" document when the caller allows it.
TEST_F(BpostStock, RateOfTheFormFromTheStock) {
  struct Case {
    bool typeX;
    double typed;
    const char* notice;
    bool preset, open;
  } cases[] = {{false, 0, "", true, false}, {true, 410, "X saját árfolyam", false, true}, {true, 0, "közlemény", true, false},
               {true, 410, "közlemény", false, false}};
  for (const Case& c : cases) {
    docs({{1, 1, "+AT ", 40000, 100, 400, "", "EUR1", "EUR", 100, 40000}});
    std::vector<double> set;
    BpostReplace getset("GETSET", [&](rt::Args a) {
      if (a[1].numberOr(0) == 25) set.push_back(a[2].numberOr(-1));
      return Value();
    });
    rt::PrivateScope scope;
    std::vector<Value> g(31);
    g[24] = Value::number(c.typed, 5);
    g[13] = Value(c.notice);
    scope.declare("aGet", Value::array(g));
    table::WorkArea& t = open();
    t.goTo(t.lastRec() + 1);
    EXPECT_EQ(SETBBDEVKESZL("EUR1", 1, kStock, Value::number(1), c.typeX), c.open) << c.notice;
    EXPECT_EQ(set, c.preset ? std::vector<double>{400} : std::vector<double>{}) << c.notice;
    EXPECT_TRUE(t.lockList().empty()) << c.notice << ": the form of a new document holds no record";
    table::workAreas().closeAll();
  }
}

}  // namespace vab::finance::bank::bpost_test
