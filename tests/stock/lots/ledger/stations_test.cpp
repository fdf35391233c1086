// Two workstations on one article's lots at once: each receives and sells, and afterwards every
// lot number is unique, every lot's used quantity is the sum of its links and never above what it
// received, and an independent reader reads both tables.
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <set>

#include "platform/table/python_reader.h"
#include "stock/lots/ledger/lot_fixture.h"

namespace vab::testing {
namespace {

class LotStations : public LotTest {
 protected:
  void SetUp() override {
    LotTest::SetUp();
    // Locks are waited for and retried as a clerk would, never given up.
    access_detail::setRetryWait([](int ms) { ::usleep(static_cast<useconds_t>(ms) * 1000); });
    rt::registerFunction("MESSAGEBOX", [](rt::Args a) { return Value(a[5].stringOr("I").substr(0, 1)); });
  }

  // 250 receipts of 2 pieces and 500 sales of 1, a receipt before every second sale; the
  // quantity no lot covered.
  static double station(int s) {
    double uncovered = 0;
    for (int i = 0; i < 500; ++i) {
      if (i % 2 == 0 && receive(1, 1, 2, 100 + s, "A-100", s * 100000 + i / 2 + 1) != 0) return -1;
      uncovered += allocate(1, 1, "A-100", 1, Value(s * 100000 + 50000 + i)).uncovered;
    }
    return uncovered;
  }
};

TEST_F(LotStations, TwoProcessesReceiveAndSellOneArticle) {
  table::workAreas().closeAll();
  const pid_t pid = ::fork();
  if (pid == 0) {
    int rc = 0;
    try {
      rc = station(2) == 0 ? 0 : 3;
      table::workAreas().closeAll();
    } catch (...) {
      rc = 5;
    }
    ::_exit(rc);
  }
  ASSERT_GT(pid, 0);
  const double mine = station(1);
  table::workAreas().closeAll();
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(mine, 0);  // each station received before it sold: the lots always cover

  const std::vector<Lot> all = lots();
  ASSERT_EQ(all.size(), 500u);
  std::set<double> numbers;
  double used = 0;
  for (const Lot& l : all) {
    numbers.insert(l.number);
    used += l.used;
    EXPECT_LE(l.used, l.received) << l.number;
  }
  EXPECT_EQ(numbers.size(), all.size());
  std::map<double, double> linked;
  double total = 0;
  for (const Link& k : links()) {
    EXPECT_GT(k.quantity, 0);
    linked[k.lot] += k.quantity;
    total += k.quantity;
  }
  for (const Lot& l : all) EXPECT_EQ(l.used, linked[l.number]) << l.number;
  EXPECT_EQ(total, 1000);
  EXPECT_EQ(used, 1000);

  table::workAreas().closeAll();
  const std::string out = (dir_ / "py.out").string();
  const int rc = table::testing::runPython((dir_ / "read.py").string(), R"PY(
import dbf, sys
counts = []
for name in sys.argv[1:3]:
    t = dbf.Table(name); t.open(dbf.READ_ONLY)
    counts.append(str(sum(1 for r in t if not dbf.is_deleted(r))))
    t.close()
open(sys.argv[3], 'w').write(' '.join(counts))
)PY", {(data_ / "BESZALL.DBF").string(), (data_ / "KGYKSZL.DBF").string(), out});
  ASSERT_EQ(rc, 0);
  std::ifstream in(out);
  std::string got;
  std::getline(in, got);
  EXPECT_EQ(got, "500 " + std::to_string(links().size()));
}

}  // namespace
}  // namespace vab::testing
