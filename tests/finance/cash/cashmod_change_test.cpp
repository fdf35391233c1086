// A stored cash voucher's modification as one change: a station stopped before any of its
// writes leaves the voucher whole after the next start (as it was or as modified, header and
// items agreeing, each item once, its links untouched), and a modification still running beside
// a second station is neither repaired nor entered by it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "finance/cash/desks.h"
#include "finance/cash/voucher_items.h"
#include "finance/cash/voucher_save.h"
#include "finance/cash/voucher_window.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/dbf.h"
#include "platform/table/index.h"
#include "sales/helpers/helpers_fixture.h"
#include "docstore/write_unit.h"
#include "other_workstation.h"
#include "station_process.h"
#include "util/workarea_save.h"
#include "cash_test_tables.h"

namespace vab::finance::cash::cashmod_change_test {

using rt::Value;

namespace {

// A voucher as its tables hold it: the header's partner name and amount, the live items by item
// number {text, amount}, the links {invoice, voucher}.
struct CashmodVoucher {
  std::string name;
  double amount = -1;
  int headers = 0;
  std::multimap<int, std::pair<std::string, double>> items;
  std::multiset<std::pair<std::string, double>> links;
};

}  // namespace

class CashmodChange : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    P_ST_FELTOLT(Value(18), Value(7));
    switches_detail::resetRowCount();
    desks_detail::resetCurrencyForTests();
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      messages_.push_back(a[3].stringOr(""));
      return Value("I");
    });
    rt::publics::set("lTobbPenzt", Value(false));
    rt::publics::set("lKulcsDbf", Value(false));
    makeTable("PTARFEJ", "ptarfej",
              test_tables::cashVoucherHeaderFields(),
              {"PTSZAM", "PTDATUM", "PTPARTNER", "PTPARKOD"});
    makeTable("PTARTET", "ptartet",
              test_tables::cashVoucherItemFields(),
              {"PTTSOR", "PTIND(PTTSOR*100+PTTTETEL)"});
    makeTable("KSZAMBAN", "kszamban",
              test_tables::cashSalesLinkFields(),
              {"KSZAMSZAM", "KBIZBANK", "KPENZTSZ"});
    makeTable("PNAPLO", "pnaplo",
              test_tables::cashClosingFields(),
              {"PNPENZTAR"});
    // A linked voucher's amount or partner may not change: the check says whether it is free.
    rt::registerFunction("KAPOCS", [](rt::Args a) {
      CurrentAreaBack back;
      if (!DBSELECT(rt::publics::get("kszamban"), Value(false), Value(1))) return Value(false);
      table::WorkArea& w = *table::workAreas().currentArea();
      for (uint32_t r = 1; r <= w.lastRec(); ++r) {
        w.goTo(r);
        if (!w.deleted() && w.fieldGet(4).numberOr(0) == a[3].numberOr(-1)) return Value(false);
      }
      return Value(true);
    });
    rt::registerFunction("SZKESZALL", [](rt::Args) { return Value(); });
  }
  void TearDown() override {
    table::DbfFile::setWriteHook({});
    switches_detail::resetRowCount();
    desks_detail::resetCurrencyForTests();
    HelpersTest::TearDown();
  }

  void put(VoucherWindow& w, int n, const Value& v) { w.aGet.asArray()->items[static_cast<size_t>(n - 1)] = v; }
  void row(VoucherWindow& w, int r, const char* title, const char* text, double amount) {
    const ItemLayout l = windowLayout();
    put(w, l.rowStart(r) + kRowTitle, Value(title));
    put(w, l.rowStart(r) + kRowAccount, Value(*title ? "311" : ""));
    put(w, l.rowStart(r) + kRowText, Value(text));
    put(w, l.rowStart(r) + kRowAmount, Value::number(amount, 2));
  }

  // Voucher 1 of desk 1 (items "Egy" 60 and "Kettő" 40), stored as a new voucher, linked to
  // invoice 1002; the window that then modifies it is made by modified().
  void storeVoucher1() {
    table::workAreas().closeAll();
    for (const char* d : {"ptarfej", "ptartet", "kszamban"}) {
      ASSERT_TRUE(DBSELECT(rt::publics::get(d), Value(true), Value(1)));
      table::workAreas().currentArea()->zap();
      table::workAreas().closeAll();
    }
    VoucherWindow w = fresh();
    row(w, 1, "  1", "Egy", 60);
    row(w, 2, "  1", "Kettő", 40);
    ASSERT_TRUE(saveVoucher(w)) << (messages_.empty() ? "" : messages_.back());
    table::workAreas().closeAll();
    append(rt::publics::get("kszamban"), {{Value("1002"), Value(0), Value::number(100, 2), Value(1)}});
    table::workAreas().closeAll();
  }
  VoucherWindow fresh() {
    VoucherWindow w;
    w.nJel = 1;
    w.cBeKi = "B";
    w.nPenztar = Value(1);
    w.cDev = "HUF";
    w.cIrany = "+";
    w.aGet = Value::array(std::vector<Value>(static_cast<size_t>(aGetSize())));
    rt::publics::set("aGet", w.aGet);
    GETTOR(w.aGet, windowLayout());
    put(w, kNumber, Value(0));
    put(w, kKind, Value("B"));
    put(w, kDate, date(2024, 4, 2));
    put(w, kPartner, Value(1));
    put(w, kPartnerName, Value("Vevő Kft."));
    for (int n : {kIssuer, kChecker, kAuthoriser, kCashier}) put(w, n, Value(1));
    put(w, kFulfilment, date(2024, 4, 2));
    return w;
  }
  // The modify window on voucher 1, its record held: the partner's name changed, item 1 changed,
  // item 2 emptied and a third row filled, the total kept (the voucher stays linked).
  VoucherWindow modified() {
    VoucherWindow w = fresh();
    w.nJel = 2;
    put(w, kNumber, Value(1));
    row(w, 1, "  1", "Egy új", 55);
    row(w, 2, "", "", 0);
    row(w, 3, "  1", "Három", 45);
    put(w, kPartnerName, Value("Más Kft."));
    table::workAreas().closeAll();
    EXPECT_TRUE(DBSELECT(rt::publics::get("ptarfej"), Value(false), Value(1)));
    table::WorkArea& h = *table::workAreas().currentArea();
    h.goTo(1);
    w.locked = h.rlock();
    w.lockedRecord = 1;
    return w;
  }

  CashmodVoucher read() {
    CashmodVoucher v;
    table::workAreas().closeAll();
    auto walk = [&](const char* desc, const std::function<void(table::WorkArea&)>& f) {
      EXPECT_TRUE(DBSELECT(rt::publics::get(desc), Value(false), Value(0)));
      table::WorkArea& w = *table::workAreas().currentArea();
      for (uint32_t r = 1; r <= w.lastRec(); ++r) {
        w.goTo(r);
        if (!w.deleted()) f(w);
      }
    };
    walk("ptarfej", [&](table::WorkArea& w) {
      if (w.fieldGet(1).numberOr(0) != 1) return;
      ++v.headers;
      v.name = std::string(rt::rtrim(w.fieldGet(kPartnerName).stringOr("")));
      v.amount = w.fieldGet(6).numberOr(-1);
    });
    walk("ptartet", [&](table::WorkArea& w) {
      if (w.fieldGet(1).numberOr(0) != 1) return;
      v.items.emplace(static_cast<int>(w.fieldGet(2).numberOr(0)),
                      std::make_pair(std::string(rt::rtrim(w.fieldGet(5).stringOr(""))), w.fieldGet(6).numberOr(0)));
    });
    walk("kszamban", [&](table::WorkArea& w) {
      v.links.emplace(std::string(rt::rtrim(w.fieldGet(1).stringOr(""))), w.fieldGet(4).numberOr(0));
    });
    table::workAreas().closeAll();
    return v;
  }
  static std::multimap<int, std::pair<std::string, double>> before() { return {{1, {"Egy", 60}}, {2, {"Kettő", 40}}}; }
  static std::multimap<int, std::pair<std::string, double>> after() { return {{1, {"Egy új", 55}}, {2, {"Három", 45}}}; }

  // The voucher whole: one header, its items once each and as the header's version has them
  // (the old items beside the old name, the new beside the new), the total their sum, the link kept.
  void expectWhole(const CashmodVoucher& v, bool* isNew) {
    ASSERT_EQ(v.headers, 1);
    std::set<int> numbers;
    double sum = 0;
    for (const auto& [n, item] : v.items) {
      EXPECT_TRUE(numbers.insert(n).second) << "item " << n << " twice";
      sum = rt::money::add(sum, item.second);
    }
    EXPECT_TRUE(rt::money::same(v.amount, sum)) << v.amount << " vs " << sum;
    ASSERT_TRUE(v.name == "Vevő Kft." || v.name == "Más Kft.") << v.name;
    *isNew = v.name == "Más Kft.";
    EXPECT_EQ(v.items, *isNew ? after() : before());
    EXPECT_EQ(v.links, (std::multiset<std::pair<std::string, double>>{{"1002", 1}}));
  }

  std::vector<std::string> messages_;
};

// A station stopped before each table write of the modification, in turn: the next start of
// the voucher window (its repair) leaves voucher 1 whole, as it was or as modified, and no journal.
TEST_F(CashmodChange, ModificationStoppedBeforeEachWriteIsWholeAfterTheNextStart) {
  int stop = 1, madeByRepair = 0, leftAsItWas = 0;
  for (; stop < 400; ++stop) {
    SCOPED_TRACE(stop);
    storeVoucher1();
    const pid_t pid = vab::testing::elsewhere([&] {
      VoucherWindow w = modified();
      if (!w.locked) return 3;
      int n = 0;
      auto hook = [&] {
        if (++n == stop) ::_exit(7);
      };
      table::DbfFile::setWriteHook(hook);
      table::IndexFile::setWriteHook(hook);
      return saveVoucher(w) ? 0 : 1;
    });
    const int code = vab::testing::reap(pid);
    ASSERT_TRUE(code == 0 || code == 7) << code;
    // The next start of the window: a stopped modification is made whole.
    docstore::changeUnitsFinish(kCashChangeKind);
    EXPECT_EQ(docstore::write_unit_detail::changeJournalCount(), 0);
    bool isNew = false;
    expectWhole(read(), &isNew);
    if (code == 0) {
      EXPECT_TRUE(isNew);
      break;
    }
    ++(isNew ? madeByRepair : leftAsItWas);
  }
  EXPECT_LT(stop, 400);
  // Stopped before the journal (as it was) and after it (made by the repair), several writes each.
  EXPECT_GE(leftAsItWas, 1);
  EXPECT_GE(madeByRepair, 3);
}

// A modification held part way (before its first and its fifth write) beside a second station:
// the second station's start repairs nothing (the change still lives: its journal stays); once
// the change goes on the voucher stands modified whole and no journal is left.
TEST_F(CashmodChange, RunningModificationBesideASecondStation) {
  for (int pauseAt : {1, 5}) {
    SCOPED_TRACE(pauseAt);
    storeVoucher1();
    VoucherWindow w = modified();
    ASSERT_TRUE(w.locked);
    const std::string dir = root_;
    int n = 0, asked = 0, answered = 0;
    table::DbfFile::setWriteHook([&] {
      // The writes of the change: those after its journal is in place.
      if (docstore::write_unit_detail::changeJournalCount() == 0 || ++n != pauseAt) return;
      ++asked;
      // The second station starts the window meanwhile (its tables are not opened: the first
      // station is inside a write).
      vab::testing::OtherWorkstation other([dir] {
        table::DbfFile::setWriteHook({});
        rt::setTaskDataDir(dir);
        return docstore::changeUnitsFinish(kCashChangeKind) == 0 && docstore::write_unit_detail::changeJournalCount() == 1;
      });
      if (other.took()) ++answered;
      other.release();
    });
    const bool saved = saveVoucher(w);
    table::DbfFile::setWriteHook({});
    EXPECT_TRUE(saved) << (messages_.empty() ? "" : messages_.back());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(answered, 1) << "the second station repaired the running change";
    EXPECT_EQ(docstore::write_unit_detail::changeJournalCount(), 0);
    bool isNew = false;
    expectWhole(read(), &isNew);
    EXPECT_TRUE(isNew);
  }
}

}  // namespace vab::finance::cash::cashmod_change_test
