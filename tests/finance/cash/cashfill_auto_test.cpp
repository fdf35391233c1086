// The automatic cash voucher of handed-over invoices: prepared as the window prepares it and
// written at once, as the form's save writes a new voucher (number, header, every item, links);
// a voucher that cannot be written links nothing.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "finance/cash/desks.h"
#include "finance/cash/handover.h"
#include "finance/cash/voucher_items.h"
#include "finance/cash/voucher_save.h"
#include "finance/cash/voucher_window.h"
#include "finance/tables/money.h"
#include "other_workstation.h"
#include "station_process.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "sales/helpers/helpers_fixture.h"
#include "sales/helpers/named_stand_in.h"
#include "docstore/write_unit.h"
#include "util/byname.h"
#include "util/workarea_save.h"
#include "cash_test_tables.h"

namespace vab::finance::cash::cashfill_auto_test {

using rt::Value;
using vab::testing::NamedStandIn;

class CashfillAuto : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    P_ST_FELTOLT(Value(18), Value(7));
    switches_detail::resetRowCount();
    items_detail::resetCaches();
    desks_detail::resetCurrencyForTests();
    finance::money_detail::forgetCaches();
    rt::clock::setFixedLocal(2024, 5, 10, 12);
    stands_.push_back(std::make_unique<NamedStandIn>("RMESSAGEBOX", [this](rt::Args a) {
      messages_.push_back(a[3].stringOr(""));
      return Value("N");
    }));
    settlement();
    for (const auto& [n, v] : std::vector<std::pair<const char*, Value>>{
             {"lTobbPenzt", Value(false)}, {"lKulcsDbf", Value(false)}, {"FelhNev", Value("TESZT KFT")},
             {"aKpJogCim", Value::array({Value("311"), Value("312"), Value("411"), Value("412")})},
             {"nSzDevPos", Value(4)}, {"cTphKod", Value("")}})
      rt::publics::set(n, v);
    makeTable("PTARFEJ", "ptarfej",
              test_tables::cashVoucherHeaderFields(),
              {"PTSZAM"});
    makeTable("PTARTET", "ptartet",
              test_tables::cashVoucherItemFields(),
              {"PTTSOR", "PTIND(PTTSOR*100+PTTTETEL)"});
    makeTable("KSZAMBAN", "kszamban",
              test_tables::cashSalesLinkFields(),
              {"KSZAMSZAM", "KBIZBANK", "KPENZTSZ"});
    makeTable("PNAPLO", "pnaplo",
              test_tables::cashClosingFields(),
              {"PNPENZTAR"});
    makeTable("PARTNER", "partner",
              {{"PSZAM", 'N', 4, 0}, {"PNEV", 'C', 30, 0}, {"PVEVOF", 'C', 9, 0}, {"PSZALLF", 'C', 9, 0}}, {"PSZAM"},
              {{Value(1), Value("Vevő Kft."), Value("311"), Value("454")}});
    makeTable("SZLAFEJ", "szlafej",
              {{"SZSZAM", 'C', 10, 0}, {"SZDATUM", 'D', 8, 0}, {"SZPARKOD", 'N', 4, 0}, {"SZDEVNEM", 'C', 3, 0},
               {"SZDSZORZ", 'N', 9, 4}},
              {"SZSZAM"},
              {{Value("1002"), date(2024, 5, 2), Value(1), Value(), Value()},
               {Value("E1"), date(2024, 5, 10), Value(1), Value("EUR"), Value(395.5, 4)},
               {Value("E2"), date(2024, 5, 9), Value(1), Value("EUR"), Value(396, 4)}});
    makeTable("PENZTAR", "penztar",
              {{"PTKOD", 'N', 2, 0}, {"PTNEV", 'C', 15, 0}, {"PTFOK", 'C', 9, 0}, {"PTDEV", 'C', 3, 0}}, {"PTKOD"},
              {{Value(1), Value("Forint"), Value(), Value("HUF")}, {Value(3), Value("Euró"), Value(), Value("EUR")}});
  }
  void TearDown() override {
    rt::clock::setFixed(std::nullopt);
    stands_.clear();
    switches_detail::resetRowCount();
    items_detail::resetCaches();
    desks_detail::resetCurrencyForTests();
    for (const char* v : {"lTobbPenzt", "lKulcsDbf", "FelhNev", "aKpJogCim", "nSzDevPos", "cTphKod", "aGet"})
      rt::publics::set(v, Value());
    HelpersTest::TearDown();
  }

  // KAPOCS appends one link per invoice; SZKESZALL counts its calls.
  void settlement() {
    stands_.push_back(std::make_unique<NamedStandIn>("KAPOCS", [this](rt::Args a) {
      CurrentAreaBack back;
      if (!DBSELECT(rt::publics::get("kszamban"), Value(false), Value(1))) return Value(false);
      table::WorkArea& w = *table::workAreas().currentArea();
      for (size_t i = 1; i <= a[2].asArray()->size(); ++i) {
        if (!w.append()) return Value(false);
        w.fieldPut(1, a[2].asArray()->at(i));
        w.fieldPut(3, a[4].asArray()->at(i));
        w.fieldPut(4, a[3]);
        w.commit();
        w.unlockAll();
      }
      return Value(true);
    }));
    stands_.push_back(std::make_unique<NamedStandIn>("SZKESZALL", [this](rt::Args) {
      ++settled_;
      return Value();
    }));
  }

  // The window of a new voucher as it stands before the automatic write: its defaults, the
  // pre-fill and the texts of the handed-over invoices.
  std::optional<VoucherWindow> prepared(const char* kind, const Value& aAtad, int nJel = 1) {
    VoucherWindow w;
    w.nJel = nJel;
    w.cBeKi = kind;
    w.aAtad = aAtad;
    w.aGet = Value::array(std::vector<Value>(static_cast<size_t>(aGetSize())));
    rt::publics::set("aGet", w.aGet);
    GETTOR(w.aGet, windowLayout());
    aGetPut(w.aGet, kKind, Value(kind));
    aGetPut(w.aGet, kDate, Value(rt::clock::today()));
    aGetPut(w.aGet, kPartnerName, Value(std::string(30, ' ')));
    for (int i = kPartner; i <= kCashier; ++i)
      if (i != kPartnerName) aGetPut(w.aGet, i, Value(0));
    aGetPut(w.aGet, kFulfilment, Value(rt::clock::today()));
    aGetPut(w.aGet, kNumber, Value(0));
    if (nJel == 1 && !handOverPreFill(w)) return std::nullopt;
    if (!handOverTexts(w)) return std::nullopt;
    return w;
  }
  static Value sales(std::vector<std::pair<const char*, double>> invoices) {
    std::vector<Value> amounts, numbers;
    for (const auto& [n, a] : invoices) {
      numbers.emplace_back(n);
      amounts.push_back(Value::number(a, 2));
    }
    return Value::array({Value("B"), Value(1), Value(), Value::array(amounts), Value::array(numbers)});
  }

  struct CashfillStored {
    std::vector<std::vector<Value>> headers;
    std::vector<std::vector<Value>> items;
    std::multiset<std::pair<std::string, double>> links;  // invoice, amount
  };
  CashfillStored stored() {
    CashfillStored s;
    table::workAreas().closeAll();
    auto walk = [&](const char* desc, std::vector<std::vector<Value>>* out, bool links) {
      EXPECT_TRUE(DBSELECT(rt::publics::get(desc), Value(false), Value(0)));
      table::WorkArea& w = *table::workAreas().currentArea();
      for (uint32_t r = 1; r <= w.lastRec(); ++r) {
        w.goTo(r);
        if (w.deleted()) continue;
        if (links) {
          s.links.emplace(std::string(rt::rtrim(w.fieldGet(1).stringOr(""))), w.fieldGet(3).numberOr(0));
          continue;
        }
        std::vector<Value> rec{Value()};
        for (int f = 1; f <= w.fieldCount(); ++f) rec.push_back(w.fieldGet(f));
        out->push_back(rec);
      }
    };
    walk("ptarfej", &s.headers, false);
    walk("ptartet", &s.items, false);
    walk("kszamban", nullptr, true);
    table::workAreas().closeAll();
    return s;
  }

  std::vector<std::unique_ptr<NamedStandIn>> stands_;
  std::vector<std::string> messages_;
  int settled_ = 0;
};

TEST_F(CashfillAuto, ForintVoucherWithItsItemsAndLink) {
  auto w = prepared("B", sales({{"1002", 1002}}));
  ASSERT_TRUE(w);
  ASSERT_TRUE(handOverAutoWrite(*w));
  const CashfillStored s = stored();
  ASSERT_EQ(s.headers.size(), 1u);
  EXPECT_EQ(s.headers[0][1].numberOr(0), 1);      // the first number of the series
  EXPECT_DOUBLE_EQ(s.headers[0][6].numberOr(0), 1000);  // 1002 and the rounding item -2
  EXPECT_EQ(s.headers[0][4].numberOr(0), 1);
  EXPECT_TRUE(rt::valuesEqual(s.headers[0][12], date(2024, 5, 2), true));
  ASSERT_EQ(s.items.size(), 2u);
  EXPECT_DOUBLE_EQ(s.items[0][6].numberOr(0), 1002);
  EXPECT_EQ(rt::rtrim(s.items[0][5].stringOr("")), "1002 számla.kiegy.");
  EXPECT_EQ(rt::rtrim(s.items[0][4].stringOr("")), "311");
  EXPECT_DOUBLE_EQ(s.items[1][6].numberOr(0), -2);
  EXPECT_EQ((std::multiset<std::pair<std::string, double>>{{"1002", 1002}}), s.links);
  EXPECT_EQ(settled_, 1);
  EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
  // The next one takes the next number.
  auto next = prepared("B", sales({{"1002", 5}}));
  ASSERT_TRUE(next);
  ASSERT_TRUE(handOverAutoWrite(*next));
  EXPECT_EQ(stored().headers.at(1)[1].numberOr(0), 2);
}

TEST_F(CashfillAuto, TwoEuroInvoices) {
  rt::publics::set("lTobbPenzt", Value(true));
  auto w = prepared("B", sales({{"E1", 100}, {"E2", 50}}));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->nPenztar.numberOr(0), 3);
  ASSERT_TRUE(handOverAutoWrite(*w));
  const CashfillStored s = stored();
  ASSERT_EQ(s.headers.size(), 1u);
  EXPECT_DOUBLE_EQ(s.headers[0][6].numberOr(0), 150);
  EXPECT_EQ(s.headers[0][15].numberOr(0), 3);
  EXPECT_EQ(rt::rtrim(s.headers[0][17].stringOr("")), "EUR");
  EXPECT_DOUBLE_EQ(s.headers[0][18].numberOr(0), 395.5);
  ASSERT_EQ(s.items.size(), 1u);  // no rounding item in a currency
  EXPECT_DOUBLE_EQ(s.items[0][6].numberOr(0), 150);
  EXPECT_EQ((std::multiset<std::pair<std::string, double>>{{"E1", 100}, {"E2", 50}}), s.links);
}

TEST_F(CashfillAuto, AVoucherNotWrittenLinksNothing) {
  // The header table held by another workstation: the append gives up.
  {
    vab::testing::OtherWorkstation other(std::filesystem::path(root_) / "PTARFEJ.DBF",
                                         vab::testing::OtherWorkstation::Holds::File);
    ASSERT_TRUE(other.took());
    auto w = prepared("B", sales({{"1002", 1002}}));
    ASSERT_TRUE(w);
    EXPECT_FALSE(handOverAutoWrite(*w));
    other.release();
  }
  CashfillStored s = stored();
  EXPECT_TRUE(s.headers.empty());
  EXPECT_TRUE(s.items.empty());
  EXPECT_TRUE(s.links.empty());
  EXPECT_EQ(settled_, 0);
  EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
  // Without the settlement routines nothing is written at all.
  stands_.clear();
  stands_.push_back(std::make_unique<NamedStandIn>("RMESSAGEBOX", [this](rt::Args a) {
    messages_.push_back(a[3].stringOr(""));
    return Value("N");
  }));
  if (rt::functionExists("KAPOCS")) rt::unregisterFunction("KAPOCS");
  auto w = prepared("B", sales({{"1002", 1002}}));
  ASSERT_TRUE(w);
  EXPECT_FALSE(handOverAutoWrite(*w));
  s = stored();
  EXPECT_TRUE(s.headers.empty());
  EXPECT_TRUE(s.links.empty());
  settlement();
}

TEST_F(CashfillAuto, AStoredVoucherIsNotWrittenAgain) {
  auto w = prepared("B", sales({{"1002", 1002}}), 2);
  ASSERT_TRUE(w);
  EXPECT_FALSE(handOverAutoWrite(*w));
  EXPECT_TRUE(stored().headers.empty());
  EXPECT_TRUE(stored().links.empty());
}

}  // namespace vab::finance::cash::cashfill_auto_test

namespace vab::finance::cash::cashfill_auto_test {

// The whole window: called with the invoices and lAutoGen, it writes without opening its form;
// without lAutoGen, or for a stored voucher, it goes on to its form (here without the item grid,
// which stops it there and says so) and writes nothing by itself.
TEST_F(CashfillAuto, TheWindowWritesWithoutItsForm) {
  struct GridBack {
    WindowStep grid = windowHook(Hook::ItemGrid);
    ~GridBack() {
      setWindowHook(Hook::ItemGrid, grid);
      rt::publics::set("lAutoGen", Value());
    }
  } back;
  setWindowHook(Hook::ItemGrid, {});
  NamedStandIn notEarlier("RDATELL", [](rt::Args) { return Value(false); });
  NamedStandIn noClosedDays("LVOGAP", [](rt::Args) { return Value(true); });
  auto formsReached = [this] {
    return static_cast<int>(std::count_if(messages_.begin(), messages_.end(), [](const std::string& m) {
      return m.find("tételei nem érhető el") != std::string::npos;
    }));
  };
  rt::publics::set("lAutoGen", Value(true));
  EXPECT_TRUE(PTAR_KARB(Value(0), 1, Value("B"), sales({{"1002", 1002}})));
  EXPECT_EQ(formsReached(), 0);
  CashfillStored s = stored();
  ASSERT_EQ(s.headers.size(), 1u);
  EXPECT_DOUBLE_EQ(s.headers[0][6].numberOr(0), 1000);
  EXPECT_EQ(s.items.size(), 2u);
  EXPECT_EQ(s.links.size(), 1u);
  // The stored voucher handed over again: on to the form, no second header.
  EXPECT_FALSE(PTAR_KARB(Value(1), 2, Value("B"), sales({{"1002", 1002}})));
  EXPECT_EQ(formsReached(), 1);
  EXPECT_EQ(stored().headers.size(), 1u);
  // Without lAutoGen a new voucher goes to the form too.
  rt::publics::set("lAutoGen", Value(false));
  EXPECT_FALSE(PTAR_KARB(Value(0), 1, Value("B"), sales({{"1002", 1002}})));
  EXPECT_EQ(formsReached(), 2);
  s = stored();
  EXPECT_EQ(s.headers.size(), 1u);
  EXPECT_EQ(s.links.size(), 1u);
}

}  // namespace vab::finance::cash::cashfill_auto_test

namespace vab::finance::cash::cashfill_auto_test {

// Two workstations writing automatic vouchers at once: every voucher its own number, its items
// summing to its amount, and exactly its one link.
TEST_F(CashfillAuto, TwoStationsWritingAtOnce) {
  constexpr int kEach = 60;
  table::workAreas().closeAll();
  for (const int code : testing::atOnce(2, [&](int k) {
         for (int i = 0; i < kEach; ++i) {
           auto w = prepared("B", sales({{"1002", 1001.0 + k + i}}));
           if (!w || !handOverAutoWrite(*w)) return 2;
           table::workAreas().closeAll();
         }
         return 0;
       }))
    EXPECT_EQ(code, 0);
  const CashfillStored s = stored();
  std::map<double, double> sums;
  for (const auto& item : s.items) sums[item[1].numberOr(0)] = rt::money::add(sums[item[1].numberOr(0)], item[6].numberOr(0));
  std::set<double> numbers;
  double linked = 0, paid = 0;
  for (const auto& h : s.headers) {
    numbers.insert(h[1].numberOr(0));
    EXPECT_TRUE(rt::money::same(sums[h[1].numberOr(0)], h[6].numberOr(0))) << h[1].numberOr(0);
    // Every voucher rounds its payment to 5 forints.
    EXPECT_TRUE(rt::money::same(KEREKIT5(h[6].numberOr(0)), h[6].numberOr(0)));
  }
  for (const auto& [inv, amount] : s.links) linked = rt::money::add(linked, amount);
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < kEach; ++i) paid = rt::money::add(paid, 1001.0 + k + i);
  EXPECT_EQ(s.headers.size(), 2u * kEach);
  EXPECT_EQ(numbers.size(), 2u * kEach);
  EXPECT_EQ(s.links.size(), 2u * kEach);
  EXPECT_TRUE(rt::money::same(linked, paid));
}

// A station stopped before each write of an automatic voucher: the next start finishes it whole
// (header, items and link each once) or nothing of it is there.
TEST_F(CashfillAuto, StationStoppedBeforeEachWrite) {
  for (int stop = 1;; ++stop) {
    SCOPED_TRACE(stop);
    table::workAreas().closeAll();
    for (const char* d : {"ptarfej", "ptartet", "kszamban"}) {
      ASSERT_TRUE(DBSELECT(rt::publics::get(d), Value(true), Value(1)));
      table::workAreas().currentArea()->zap();
      table::workAreas().closeAll();
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
      int n = 0;
      docstore::write_unit_detail::setWriteHook([&](const std::string&, int) {
        if (++n == stop) ::_exit(7);
      });
      auto w = prepared("B", sales({{"1002", 1002}}));
      ::_exit(w && handOverAutoWrite(*w) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    const int code = WEXITSTATUS(status);
    ASSERT_TRUE(code == 0 || code == 7) << code;
    docstore::writeUnitsFinish(kCashVoucherKind);
    const CashfillStored s = stored();
    EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
    if (s.headers.empty()) {
      EXPECT_TRUE(s.items.empty());
      EXPECT_TRUE(s.links.empty());
    } else {
      EXPECT_EQ(s.headers.size(), 1u);
      EXPECT_EQ(s.items.size(), 2u);
      EXPECT_EQ(s.links.size(), 1u);
    }
    if (code == 0) {
      EXPECT_GE(stop, 4) << "header, two items and the link each stopped before";
      break;
    }
    ASSERT_LT(stop, 30);
  }
}

}  // namespace vab::finance::cash::cashfill_auto_test
