// Links and settled states written by two stations at once, and by a station killed before any
// one of its writes.
#include <set>

#include "finance/settlement/links.h"
#include "finance/settlement/slink_fixture.h"
#include "platform/table/dbf.h"
#include "station_process.h"

namespace vab::testing {
namespace {

using finance::settle::BANKVISZ;
using finance::settle::KAPOCS;
using finance::settle::SZKESZALL;

class SlinkStationsTest : public SlinkTest {
 protected:
  void SetUp() override {
    SlinkTest::SetUp();
    cashVoucher(601, date(2025, 2, 1));
    cashVoucher(602, date(2025, 2, 2));
  }
  // Links the voucher to the invoice and recomputes it, as a voucher's save does.
  static bool payAndSettle(const std::string& invoice, int voucher, double value) {
    const bool ok = KAPOCS(Value("+"), Value::array({Value(invoice)}), Value(voucher), Value::array({Value(value, 2)}),
                           Value(1), Value("P"));
    SZKESZALL(Value::array({Value(invoice)}), Value("+"));
    table::workAreas().closeAll();
    return ok;
  }
  // Links of the invoice read through the index, as every reader finds them.
  static double paidThroughIndex(const char* invoice) {
    const double v = BANKVISZ(Value(invoice), Value("+"), Value(), Value("M")).numberOr(-1);
    table::workAreas().closeAll();
    return v;
  }
};

TEST_F(SlinkStationsTest, TwoStationsPayingOneInvoiceLinkItOnce) {
  constexpr int kRounds = 100;
  for (int i = 1; i <= kRounds; ++i) salesInvoice(("R" + std::to_string(i)).c_str(), 1000);
  table::workAreas().closeAll();
  // Both stations meet before every round, and each write takes a while: the second station
  // reads what is paid while the first is still writing its link.
  const std::filesystem::path meet = dir_;
  const auto station = [meet](int voucher, int other) {
    return elsewhere([voucher, other, meet] {
      table::DbfFile::setWriteHook([] { ::usleep(5000); });
      int linked = 0;
      for (int i = 1; i <= kRounds; ++i) {
        touch(meet / (std::to_string(voucher) + "." + std::to_string(i)));
        if (!waitFor(meet / (std::to_string(other) + "." + std::to_string(i)))) return 200;
        linked += payAndSettle("R" + std::to_string(i), voucher, 1000) ? 1 : 0;
      }
      return linked;
    });
  };
  const pid_t a = station(601, 602), b = station(602, 601);
  const int linkedA = reap(a), linkedB = reap(b);
  ASSERT_GE(linkedA, 0);
  ASSERT_GE(linkedB, 0);
  EXPECT_EQ(linkedA + linkedB, kRounds);  // the other station's answer was false each time
  std::multiset<std::string> invoices;
  for (const std::string& l : links()) {
    invoices.insert(l.substr(0, l.find(' ')));
    EXPECT_NE(l.find(" 1000.00"), std::string::npos) << l;
  }
  for (int i = 1; i <= kRounds; ++i) {
    const std::string nr = "R" + std::to_string(i);
    SCOPED_TRACE(nr);
    EXPECT_EQ(invoices.count(nr), 1u);
    EXPECT_EQ(paidThroughIndex(nr.c_str()), 1000);
    const Settled s = settled(nr.c_str());
    EXPECT_EQ(s.state, 6);
    EXPECT_TRUE(s.date == "20250201" || s.date == "20250202") << s.date;
  }
}

TEST_F(SlinkStationsTest, AStationKilledBeforeAnyWriteOfALinkSeriesLeavesWholeLinks) {
  salesInvoice("K1", 1000);
  salesInvoice("K2", 2000);
  salesInvoice("K3", 3000);
  table::workAreas().closeAll();
  const std::vector<std::string> all{"K1 0 601 1000.00", "K2 0 601 2000.00", "K3 0 601 3000.00"};
  bool finished = false;
  for (int stop = 1; stop < 200 && !finished; ++stop) {
    SCOPED_TRACE(stop);
    const pid_t pid = elsewhere([stop] {
      int n = 0;
      table::DbfFile::setWriteHook([&n, stop] {
        if (++n == stop) ::_exit(7);
      });
      return payAndSettle("K1", 601, 1000) && payAndSettle("K2", 601, 2000) && payAndSettle("K3", 601, 3000) ? 0 : 1;
    });
    const int code = reap(pid);
    ASSERT_TRUE(code == 0 || code == 7) << code;
    finished = code == 0;
    // What was written is whole and found through the indexes; the rest is simply not there.
    const std::vector<std::string> now = links();
    ASSERT_LE(now.size(), all.size());
    for (size_t i = 0; i < now.size(); ++i) EXPECT_EQ(now[i], all[i]);
    for (size_t i = 0; i < all.size(); ++i) {
      const std::string nr = "K" + std::to_string(i + 1);
      EXPECT_EQ(paidThroughIndex(nr.c_str()), i < now.size() ? 1000.0 * static_cast<double>(i + 1) : 0);
    }
    // The links redone from a clean start, as the voucher's unit finishes them again.
    if (!finished) {
      ASSERT_TRUE(KAPOCS(Value("+"), Value(), Value(601), Value(), Value(3), Value("P")));
      table::workAreas().closeAll();
      EXPECT_TRUE(links().empty());
    }
  }
  EXPECT_TRUE(finished);
  EXPECT_EQ(links(), all);
  for (const char* nr : {"K1", "K2", "K3"}) EXPECT_EQ(settled(nr).state, 6);
}

TEST_F(SlinkStationsTest, AStationKilledBeforeAnyWriteOfTheStatesLeavesEachInvoiceOldOrNew) {
  salesInvoice("S1", 1000, 2);
  salesInvoice("S2", 1000, 6, {{"PUTELJDAT", Value(date(2024, 1, 1))}});
  salesLink("S1", 0, 1000, 601);
  table::workAreas().closeAll();
  bool finished = false;
  for (int stop = 1; stop < 100 && !finished; ++stop) {
    SCOPED_TRACE(stop);
    const pid_t pid = elsewhere([stop] {
      int n = 0;
      table::DbfFile::setWriteHook([&n, stop] {
        if (++n == stop) ::_exit(7);
      });
      SZKESZALL(Value::array({Value("S1"), Value("S2")}), Value("+"));
      return 0;
    });
    const int code = reap(pid);
    ASSERT_TRUE(code == 0 || code == 7) << code;
    finished = code == 0;
    const Settled s1 = settled("S1"), s2 = settled("S2");
    EXPECT_TRUE((s1.state == 2 && s1.date.empty()) || (s1.state == 6 && s1.date == "20250201")) << s1.state << s1.date;
    EXPECT_TRUE((s2.state == 6 && s2.date == "20240101") || (s2.state == 2 && s2.date.empty())) << s2.state << s2.date;
    // Run again, the result is whole.
    SZKESZALL(Value::array({Value("S1"), Value("S2")}), Value("+"));
    table::workAreas().closeAll();
    EXPECT_EQ(settled("S1").state, 6);
    EXPECT_EQ(settled("S2").state, 2);
    // Back to the start for the next stop.
    ASSERT_TRUE(finance::settle::SZAMKESZ(Value("S1"), Value(2), Value("+"), Value(rt::Date())));
    ASSERT_TRUE(finance::settle::SZAMKESZ(Value("S2"), Value(6), Value("+"), Value(date(2024, 1, 1))));
    table::workAreas().closeAll();
  }
  EXPECT_TRUE(finished);
}

}  // namespace
}  // namespace vab::testing
