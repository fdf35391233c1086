// Closings beside other workstations: a desk closed on two stations at once gets one record, a
// voucher saved while the desk closes is in the closing or refused, a deletion and a closing of
// one desk never leave a closing opened from a deleted one, and a station stopped before any
// write of a closing leaves the register whole.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "finance/cash/desks.h"
#include "finance/cash/voucher_items.h"
#include "finance/cash/voucher_save.h"
#include "finance/cash/voucher_window.h"
#include "finance/cash_closing/closing.h"
#include "finance/cash_closing/cclose_fixture.h"
#include "platform/rt/money.h"
#include "platform/table/dbf.h"
#include "platform/table/index.h"
#include "station_process.h"

namespace vab::finance::closing::cclose_test {

namespace {

namespace fs = std::filesystem;
using vab::testing::elsewhere;
using vab::testing::reap;
using vab::testing::touch;
using vab::testing::waitFor;

class CcloseStations : public CcloseTest {
 protected:
  void SetUp() override {
    CcloseTest::SetUp();
    yesTo("A zárás könyvelhető ?");
    vouchers({{Value(1), "B", date(2024, 5, 2), 100}, {Value(2), "K", date(2024, 5, 3), 30}});
  }
  void TearDown() override {
    table::DbfFile::setWriteHook({});
    table::IndexFile::setWriteHook({});
    CcloseTest::TearDown();
  }
  fs::path mark(const std::string& name) const { return fs::path(root_) / (name + ".mark"); }
  // `body` run on another station that stops before its `stop`-th table or index write.
  static pid_t stoppedStation(int stop, const std::function<int()>& body) {
    return elsewhere([stop, &body] {
      int writes = 0;
      auto hook = [&writes, stop] {
        if (++writes == stop) ::_exit(42);
      };
      table::DbfFile::setWriteHook(hook);
      table::IndexFile::setWriteHook(hook);
      return body();
    });
  }
  // The desk's closing up to `day` as PENZZAR runs it, the form's read held until "go" appears.
  pid_t closingStation(const std::string& name, const Value& day) {
    return elsewhere([this, name, day] {
      rt::registerFunction("READMODALR", [this, name, day](rt::Args a) {
        touch(mark(name));
        if (!waitFor(mark("go"))) return Value(27);
        const Value get = a[1].asArray()->at(2);
        (*get.asArray()->at(2).asBlock())(day);
        return Value(3);
      });
      messages_.clear();
      PENZZAR();
      return said("megváltoztak") ? 1 : 0;
    });
  }
};

}  // namespace

TEST_F(CcloseStations, OneDeskClosedOnTwoStationsAtOnceGetsOneRecord) {
  const pid_t a = closingStation("a", date(2024, 5, 10));
  const pid_t b = closingStation("b", date(2024, 5, 12));
  ASSERT_TRUE(waitFor(mark("a")));
  ASSERT_TRUE(waitFor(mark("b")));
  // Both forms show the same start; then both post.
  touch(mark("go"));
  const int ra = reap(a), rb = reap(b);
  EXPECT_EQ(ra + rb, 1) << ra << " " << rb;
  const std::vector<CcloseClosing> now = live();
  ASSERT_EQ(now.size(), 1u);
  EXPECT_TRUE(sameDate(now[0].from, 2024, 5, 2));
  EXPECT_DOUBLE_EQ(now[0].balance, 70);
  // The next closing starts after the one written.
  clearRun();
  typed_ = {date(2024, 5, 20)};
  PENZZAR();
  ASSERT_EQ(live().size(), 2u);
  EXPECT_TRUE(rt::valuesEqual(live()[1].from, Value(live()[0].to.asDate() + 1), true));
}

// The real voucher save beside a closing: the closing's station stops at its first table write
// (holding the register's lock) while this one saves a voucher dated inside the period, or the
// save runs first and the closing follows.
TEST_F(CcloseStations, AVoucherSavedWhileTheDeskClosesIsInTheClosingOrRefused) {
  drop("PTARFEJ");
  makeTable("PTARFEJ", "ptarfej", headerFields('N'), {"PTSZAM", "PTDATUM", "PTPARTNER", "PTPARKOD"});
  makeTable("PTARTET", "ptartet",
            {{"PTTSOR", 'N', 10, 0}, {"PTTTETEL", 'N', 1, 0}, {"PTTKPJOG", 'C', 3, 0}, {"PTTFOKSZ", 'C', 9, 0},
             {"PTTSZOVEG", 'C', 35, 0}, {"PTTOSSZEG", 'N', 13, 2}, {"PTTMFOK", 'C', 9, 0}},
            {"PTTSOR", "PTIND(PTTSOR*100+PTTTETEL)"});
  makeTable("KSZAMBAN", "kszamban",
            {{"KSZAMSZAM", 'C', 10, 0}, {"KBIZBANK", 'N', 5, 0}, {"KERTEK", 'N', 13, 2}, {"KPENZTSZ", 'N', 10, 0}},
            {"KSZAMSZAM", "KBIZBANK", "KPENZTSZ"});
  rt::publics::set("lKulcsDbf", Value(false));
  cash::P_ST_FELTOLT(Value(18), Value(7));
  cash::switches_detail::resetRowCount();
  for (const char* name : {"KAPOCS", "SZKESZALL"}) keep(name);
  rt::registerFunction("KAPOCS", [](rt::Args) { return Value(true); });
  rt::registerFunction("SZKESZALL", [](rt::Args) { return Value(); });
  vouchers({{Value(1), "B", date(2024, 5, 2), 100}});
  auto window = [](const Value& day) {
    cash::VoucherWindow w;
    w.nJel = 1;
    w.cBeKi = "B";
    w.nPenztar = Value(1);
    w.cDev = "HUF";
    w.cIrany = "+";
    w.aGet = Value::array(std::vector<Value>(static_cast<size_t>(cash::aGetSize())));
    rt::publics::set("aGet", w.aGet);
    const cash::ItemLayout l = cash::windowLayout();
    cash::GETTOR(w.aGet, l);
    auto put = [&](int n, const Value& v) { w.aGet.asArray()->items[static_cast<size_t>(n - 1)] = v; };
    put(cash::kNumber, Value(0));
    put(cash::kKind, Value("B"));
    put(cash::kDate, day);
    put(cash::kFulfilment, day);
    put(cash::kPartner, Value(1));
    put(cash::kPartnerName, Value("Vevő Kft."));
    put(l.rowStart(1) + cash::kRowTitle, Value("  1"));
    put(l.rowStart(1) + cash::kRowAccount, Value("311"));
    put(l.rowStart(1) + cash::kRowText, Value("Bevétel"));
    put(l.rowStart(1) + cash::kRowAmount, Value::number(25, 2));
    return w;
  };
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    drop("PNAPLO");
    makeTable("PNAPLO", "pnaplo", registerFields('D', 8), {"PNPENZTAR"});
    fs::remove(mark("held"));
    fs::remove(mark("go"));
    fs::remove(mark("saved"));
    const Value end = date(2024, 5, 20);
    const bool closingFirst = round == 0;
    const pid_t pid = elsewhere([&] {
      if (closingFirst) {
        // Stopped at the record's first write, under the register's lock, until the save waits.
        table::DbfFile::setWriteHook([this] {
          static bool once = false;
          if (once) return;
          once = true;
          touch(mark("held"));
          ::usleep(500000);
        });
      } else if (!waitFor(mark("saved"))) {
        return 9;
      }
      ClosingRecord rec;
      rec.desk = Value(0);
      rec.from = date(2024, 5, 2);
      rec.to = end;
      return writeClosing(rec) == ClosingWrite::Written ? 0 : 1;
    });
    if (closingFirst) {
      ASSERT_TRUE(waitFor(mark("held")));
    }
    clearRun();
    cash::VoucherWindow w = window(date(2024, 5, 10));
    const bool saved = cash::saveVoucher(w);
    table::workAreas().closeAll();
    touch(mark("saved"));
    ASSERT_EQ(reap(pid), 0);
    // The closing holds every voucher stored up to its end.
    double all = 0;
    {
      ASSERT_TRUE(DBSELECT(rt::publics::get("ptarfej"), Value(false), Value(0)));
      table::WorkArea& h = *table::workAreas().currentArea();
      for (uint32_t r = 1; r <= h.lastRec(); ++r) {
        h.goTo(r);
        if (!h.deleted()) all = rt::money::add(all, h.fieldGet(6).numberOr(0));
      }
      table::workAreas().closeAll();
    }
    const std::vector<CcloseClosing> now = live();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_TRUE(rt::money::same(now[0].receipts, all)) << now[0].receipts << " " << all;
    EXPECT_EQ(saved, !closingFirst);
    if (!saved) {
      EXPECT_TRUE(said("lezárt időszakba"));
    }
    // Back to one voucher for the next round.
    if (saved) {
      ASSERT_TRUE(DBSELECT(rt::publics::get("ptarfej"), Value(false), Value(0)));
      table::WorkArea& h = *table::workAreas().currentArea();
      h.goBottom();
      ASSERT_TRUE(h.rlock());
      h.deleteRecord();
      h.commit();
      table::workAreas().closeAll();
    }
  }
}

TEST_F(CcloseStations, DeletingTheLastClosingWhileTheDeskCloses) {
  rt::publics::set("nIllKulcs", Value(9));
  keep("LVOGAP");
  rt::registerFunction("LVOGAP", [](rt::Args) { return Value(true); });
  yesTo("Valóban törölni kívánja  ?");
  closings({{date(2024, 5, 1), date(2024, 5, 2), 0, 100, 0, 100}});
  auto deleteLast = [this] {
    table::workAreas().closeAll();
    EXPECT_TRUE(DBSELECT(rt::publics::get("pnaplo"), Value(false), Value(1)));
    table::workAreas().currentArea()->goTo(1);
    PN_TOROL(rt::publics::get("pnaplo"));
    table::workAreas().closeAll();
  };
  // The closing holds the register's lock at its first write while this station deletes: the
  // deletion waits, then finds a later closing and leaves both.
  {
    const LastClosing seen = lastClosingOf(Value(0));
    const pid_t pid = elsewhere([&] {
      table::DbfFile::setWriteHook([this] {
        static bool once = false;
        if (once) return;
        once = true;
        touch(mark("held"));
        ::usleep(500000);
      });
      ClosingRecord rec;
      rec.from = date(2024, 5, 3);
      rec.to = date(2024, 5, 10);
      rec.seenRecord = seen.record;
      rec.seenBalance = seen.balance;
      return writeClosing(rec) == ClosingWrite::Written ? 0 : 1;
    });
    ASSERT_TRUE(waitFor(mark("held")));
    clearRun();
    deleteLast();
    ASSERT_EQ(reap(pid), 0);
    EXPECT_TRUE(said("Csak az utolsó zárás törölhető !"));
    const std::vector<CcloseClosing> now = live();
    ASSERT_EQ(now.size(), 2u);
    EXPECT_DOUBLE_EQ(now[1].opening, 100);
    EXPECT_DOUBLE_EQ(now[1].balance, 70);
  }
  // The closing's form saw a closing that is deleted before it posts: nothing written.
  {
    table::DbfFile::setWriteHook({});
    const LastClosing seen = lastClosingOf(Value(0));
    table::workAreas().closeAll();
    EXPECT_TRUE(DBSELECT(rt::publics::get("pnaplo"), Value(false), Value(1)));
    table::workAreas().currentArea()->goTo(2);
    PN_TOROL(rt::publics::get("pnaplo"));
    table::workAreas().closeAll();
    const pid_t pid = elsewhere([&] {
      ClosingRecord rec;
      rec.from = date(2024, 5, 11);
      rec.to = date(2024, 5, 20);
      rec.seenRecord = seen.record;
      rec.seenBalance = seen.balance;
      messages_.clear();
      return writeClosing(rec) == ClosingWrite::Changed && said("megváltoztak") ? 0 : 1;
    });
    ASSERT_EQ(reap(pid), 0);
    const std::vector<CcloseClosing> now = live();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_DOUBLE_EQ(now[0].balance, 100);
  }
}

// A station stopped before each table or index write of a closing: the register holds the
// closings it had, and at most the new one whole, which is then the desk's last closing.
TEST_F(CcloseStations, AStationStoppedBeforeEachWriteLeavesTheRegisterWhole) {
  desks({{1, ""}, {2, ""}});
  closings({{date(2024, 5, 1), date(2024, 5, 1), 0, 5, 0, 5, 1, ""}, {date(2024, 5, 1), date(2024, 5, 1), 0, 0, 0, 0, 2, ""}});
  const std::string dir = root_;
  int completed = 0;
  for (int stop = 1; stop < 40 && !completed; ++stop) {
    SCOPED_TRACE(stop);
    const pid_t pid = stoppedStation(stop, [&] {
      const LastClosing seen = lastClosingOf(Value(1));
      ClosingRecord rec;
      rec.desk = Value(1);
      rec.from = date(2024, 5, 2);
      rec.to = date(2024, 5, 10);
      rec.seenRecord = seen.record;
      rec.seenBalance = seen.balance;
      return writeClosing(rec) == ClosingWrite::Written ? 0 : 1;
    });
    const int rc = reap(pid);
    ASSERT_TRUE(rc == 42 || rc == 0) << rc;
    if (rc == 0) completed = stop;
    const std::vector<CcloseClosing> now = live();
    ASSERT_TRUE(now.size() == 2u || now.size() == 3u);
    EXPECT_DOUBLE_EQ(now[0].balance, 5);
    EXPECT_EQ(now[1].desk, 2);
    const LastClosing last = lastClosingOf(Value(1));
    if (now.size() == 3u) {
      EXPECT_TRUE(sameDate(now[2].from, 2024, 5, 2));
      EXPECT_TRUE(sameDate(now[2].to, 2024, 5, 10));
      EXPECT_DOUBLE_EQ(now[2].opening, 5);
      EXPECT_DOUBLE_EQ(now[2].receipts, 100);
      EXPECT_DOUBLE_EQ(now[2].expenses, 30);
      EXPECT_DOUBLE_EQ(now[2].balance, 75);
      EXPECT_EQ(now[2].desk, 1);
      EXPECT_TRUE(sameDate(last.bound, 2024, 5, 10));
    } else {
      EXPECT_TRUE(sameDate(last.bound, 2024, 5, 1));
    }
    // Back to the two closings for the next stop.
    if (now.size() == 3u) {
      table::workAreas().closeAll();
      ASSERT_TRUE(DBSELECT(rt::publics::get("pnaplo"), Value(false), Value(1)));
      table::WorkArea& w = *table::workAreas().currentArea();
      for (uint32_t r = 3; r <= w.lastRec(); ++r) {
        w.goTo(r);
        if (w.deleted()) continue;
        ASSERT_TRUE(w.rlock());
        w.deleteRecord();
        w.commit();
        w.unlockAll();
      }
      table::workAreas().closeAll();
    }
  }
  EXPECT_GT(completed, 1);
}

}  // namespace vab::finance::closing::cclose_test

namespace vab::finance::closing::cclose_test {

// A station stopped before each write of a deletion: the closing is either as it was or zeroed
// and deleted, never one without the other.
TEST_F(CcloseStations, AStationStoppedBeforeEachWriteOfADeletion) {
  rt::publics::set("nIllKulcs", Value(9));
  keep("LVOGAP");
  rt::registerFunction("LVOGAP", [](rt::Args) { return Value(true); });
  yesTo("Valóban törölni kívánja  ?");
  closings({{date(2024, 5, 1), date(2024, 5, 2), 0, 100, 30, 70}});
  int completed = 0;
  for (int stop = 1; stop < 40 && !completed; ++stop) {
    SCOPED_TRACE(stop);
    const pid_t pid = stoppedStation(stop, [&] {
      if (!DBSELECT(rt::publics::get("pnaplo"), Value(false), Value(1))) return 2;
      table::workAreas().currentArea()->goTo(1);
      PN_TOROL(rt::publics::get("pnaplo"));
      return 0;
    });
    const int rc = reap(pid);
    ASSERT_TRUE(rc == 42 || rc == 0) << rc;
    if (rc == 0) completed = stop;
    const std::vector<CcloseClosing> now = stored();
    ASSERT_EQ(now.size(), 1u);
    const CcloseClosing& c = now[0];
    EXPECT_TRUE(sameDate(c.to, 2024, 5, 2));
    if (c.deleted) {
      EXPECT_TRUE(c.opening == 0 && c.receipts == 0 && c.expenses == 0 && c.balance == 0);
    } else {
      EXPECT_DOUBLE_EQ(c.receipts, 100);
      EXPECT_DOUBLE_EQ(c.balance, 70);
    }
    if (c.deleted && rc == 42) {
      // Written whole before the stop: put back for the next stop.
      drop("PNAPLO");
      makeTable("PNAPLO", "pnaplo", registerFields('D', 8), {"PNPENZTAR"});
      closings({{date(2024, 5, 1), date(2024, 5, 2), 0, 100, 30, 70}});
    }
  }
  EXPECT_GT(completed, 1);
  EXPECT_TRUE(stored()[0].deleted);
}

}  // namespace vab::finance::closing::cclose_test
