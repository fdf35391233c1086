// The decimal oracle of the stock computations: sales and returns on the supply lots and the
// count corrections, driven with generated quantities in thousandths (many of them halves) and
// prices in fillér, each result compared with the same computation done exactly in whole units.
// The seed is fixed; the first case that differs is named with its inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "decimal_oracle.h"
#include "stock/lots/ledger/lot_fixture.h"
#include "stock/stocktaking/post/count_post_fixture.h"

namespace vab::testing::oracle {
namespace {

using rt::Value;

// Supply lots: a sale drawn from a lot with part of it used and then from a second lot, and a
// return given back newest first; quantities in thousandths, values at the lots' prices.
class LotOracle : public LotTest {};

TEST_F(LotOracle, SalesAndReturnsOnTheLotsQuantities) {
  Gen g;
  Tally t;
  for (int n = 1; n <= 150; ++n) {
    const std::string article = "O-" + std::to_string(n);
    const Dec received = g.quantity(5000);
    const Dec used = {g.in(0, static_cast<int64_t>(received.u)), 3};
    const Dec p1 = g.amount(100000), p2 = g.amount(100000);
    const Dec second = {10000, 3};  // 10 free in the newer lot
    addLot(2 * n, 1, article.c_str(), nearest(received), nearest(used), nearest(p1), "20240101");
    addLot(2 * n + 1, 1, article.c_str(), nearest(second), 0, nearest(p2), "20240201");
    const Dec free1 = sub(received, used);
    const Dec sale = {g.in(1, static_cast<int64_t>(free1.u) + 12000), 3};
    const std::string inputs = article + ": " + text(sale) + " from " + text(received) + " less " + text(used) + ", then 10";
    const size_t before = links().size();
    const Allocated a = allocate(1, 1, article.c_str(), nearest(sale), Value(n));
    const Dec take1 = compare(sale, free1) <= 0 ? sale : free1;
    const Dec rest = sub(sale, take1);
    const Dec take2 = compare(rest, second) <= 0 ? rest : second;
    std::vector<Dec> want;
    if (take1.u != 0) want.push_back(take1);
    if (take2.u != 0) want.push_back(take2);
    const std::vector<Link> all = links();
    std::vector<double> got;
    for (size_t i = before; i < all.size(); ++i) got.push_back(all[i].quantity);
    t.checkText("KSZALL links", inputs, std::to_string(got.size()), std::to_string(want.size()));
    for (size_t i = 0; i < std::min(got.size(), want.size()); ++i) t.check("KSZALL link", inputs, got[i], want[i]);
    t.check("KSZALL uncovered", inputs, a.uncovered, sub(rest, take2));
    const Dec value = add(add(mul(take1, p1), mul(take2, p2)), mul(sub(rest, take2), p2));
    t.check("KSZALL value", inputs, a.value, value);
    // The return of what was sold, walked back from the article's last lot in the order of open
    // and exhausted lots: the open ones newest first, then the exhausted ones newest first.
    const Dec used1 = add(used, take1), used2 = take2;
    const bool open1 = compare(received, used1) > 0, open2 = compare(second, used2) > 0;
    std::vector<int> order;
    for (const bool openPass : {true, false}) {
      if (open2 == openPass) order.push_back(2);
      if (open1 == openPass) order.push_back(1);
    }
    Dec q = add(take1, take2), backValue{0, 0}, left1 = used1;
    for (const int lot : order) {
      const Dec has = lot == 1 ? used1 : used2;
      if (q.u == 0 || has.u == 0) continue;
      const Dec give = compare(q, has) <= 0 ? q : has;
      backValue = add(backValue, mul(give, lot == 1 ? p1 : p2));
      if (lot == 1) left1 = sub(used1, give);
      q = sub(q, give);
    }
    const Allocated back = allocate(1, 1, article.c_str(), -nearest(add(take1, take2)), Value(-n));
    t.check("KSZALL return uncovered", inputs, back.uncovered, {0, 0});
    t.check("KSZALL return value", inputs, back.value, backValue);
    for (const Lot& l : lots())
      if (l.article == article && l.number == 2 * n) t.check("KSZALL used after the return", inputs, l.used, left1);
  }
  EXPECT_EQ(t.firstDiff, "");
}

// Count posting: the book (opening + received - issued, in thousandths) against the counted
// quantity; a correction exactly where they differ, of their difference.
class CountOracle : public CountPostTest {};

TEST_F(CountOracle, CorrectionsAreTheExactDifferences) {
  Gen g;
  struct Row {
    std::string article;
    Dec open, in, out, counted;
  };
  std::vector<Row> rows;
  Rows frozenRows;
  std::vector<std::string> names;
  for (int n = 0; n < 120; ++n) names.push_back("K-" + std::to_string(n));
  for (int n = 0; n < 120; ++n) {
    Row r{names[static_cast<size_t>(n)], {g.in(0, 50000), 3}, {g.in(0, 50000), 3}, {0, 3}, {0, 3}};
    r.out = {g.in(0, static_cast<int64_t>(r.open.u + r.in.u)), 3};
    const Dec book = sub(add(r.open, r.in), r.out);
    // Half of the counts agree with the book to the thousandth.
    r.counted = n % 2 ? book : Dec{g.in(0, 100000), 3};
    rows.push_back(r);
    frozenRows.emplace_back(1, names[static_cast<size_t>(n)].c_str(), nearest(r.open), 0);
  }
  frozen(frozenRows);
  count::selectCount("40315", true);
  const Value stock = count::countStock();
  ASSERT_TRUE(DBSELECT(stock, Value(false), Value(1)));
  table::WorkArea* w = table::workAreas().currentArea();
  for (w->goTop(); !w->eof(); w->skip(1)) {
    const std::string a(rt::rtrim(w->fieldGet(2).stringOr("")));
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.article == a; });
    ASSERT_NE(it, rows.end());
    ASSERT_TRUE(DB_IO(stock, DBIO_RLOCK));
    w->fieldPut(6, Value::number(nearest(it->in), 3));
    w->fieldPut(8, Value::number(nearest(it->out), 3));
    DB_IO(stock, DBIO_COMMIT);
    DB_IO(stock, DBIO_UNLOCK);
  }
  DB_IO(stock, DBIO_CLOSE);
  count::LELTARRESET();
  std::vector<CountedLine> counted;
  for (const Row& r : rows) counted.push_back({r.article, nearest(r.counted)});
  lines(counted);
  post();
  std::vector<PostedCorrection> want;
  for (const Row& r : rows) {
    const Dec d = sub(r.counted, sub(add(r.open, r.in), r.out));
    if (d.u == 0) continue;
    // The movement keeps its quantity at two decimals.
    want.push_back({d.u > 0 ? 10 : 11, d.u > 0 ? 0 : 1, d.u > 0 ? 1 : 0, "20240315", r.article, nearest(at({d.u < 0 ? -d.u : d.u, 3}, 2)),
                    0, d.u > 0 ? "L240315N" : "L240315C"});
  }
  std::sort(want.begin(), want.end());
  const std::vector<PostedCorrection> got = movements();
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want[i]) << "first differing correction";
}

}  // namespace
}  // namespace vab::testing::oracle
