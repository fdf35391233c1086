// The item-level sales evaluation over 1,000,000 invoice lines of 100,000 invoices: ERT_KIM's
// pass with a performance-date range on the header (10 % of the invoices), its query into a work
// table and the four footer totals (quantity, forint value, VAT, gross) taken from the list's own
// columns over the listed rows, against the bare engine walk over the lines that makes the same
// seeks (the invoice by its number when the table does not stand on it) and the same sums from
// the same line arithmetic. The criteria window, the sort dialog and the browse are stand-ins that
// answer at once; the query, the work table and its clean-up are the evaluation's own.
#include <benchmark/benchmark.h>

#include <string>

#include "invoice_lines.h"
#include "master/prices/stored_lines.h"
#include "platform/rt/dates.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "reports/evaluations/item_evaluation.h"

namespace {

using namespace vab;
using rt::Value;

using bench::kArticles;
using bench::kLinesEach;

int gHeaders = 100'000;

Value arr(std::vector<Value> v) { return Value::array(std::move(v)); }

struct Totals {
  double qty = 0, value = 0, vat = 0, gross = 0;
  size_t rows = 0;
};

// The period (10 % of the invoices) is the performance date of the first criteria row.
struct Fixture : bench::InvoiceLines {
  Totals listed;
  Fixture()
      : InvoiceLines(
            "saleseval", gHeaders, [](table::WorkArea& w, int i) { w.fieldPut("AAFA", Value(i % 3 == 0 ? "5" : "27")); },
            [](table::WorkArea& w, int i) {
              w.fieldPut("FIZETOKOD", Value(i % 1000 + 1));
              if (i % 4 == 0) w.fieldPut("SZFENG", Value::number(5, 1));
            },
            [](table::WorkArea& w, int i) { w.fieldPut("SZTAFA", Value(i % 3 == 0 ? "5" : "27")); }) {
    standIns();
  }
  void standIns() {
    rt::registerFunction("GENLEV", [this](rt::Args a) {
      static int calls = 0;
      // Every other window is the Esc that ends the evaluation after its one pass.
      if (++calls % 2 == 0) return arr({});
      std::vector<Value> rows;
      for (size_t i = 0; i < a[5].asArray()->size(); ++i) rows.push_back(arr({Value(), Value()}));
      rows[0] = arr({Value(from), Value(to)});
      a.ref(11) = Value("");
      return arr(std::move(rows));
    });
    rt::registerFunction("ABLAKZAR", [](rt::Args) { return Value(); });
    // No sort order: the clerk leaves the dialog empty.
    rt::registerFunction("SORTBEKER", [](rt::Args a) {
      if (a.count() >= 1) a.ref(1) = arr({});
      return Value();
    });
    rt::registerFunction("MMG", [](rt::Args) { return Value(); });
    // The footer's four totals over the listed rows, from the list's own total columns.
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      listed = {};
      const auto& sums = a[5].asArray()->items;
      bench::eachListedRow(a, [this, &sums](table::WorkArea&) {
        double v[4] = {0, 0, 0, 0};
        for (size_t i = 0; i < 4 && i < sums.size(); ++i) v[i] = sums[i].asArray()->at(2).asBlock()->call(rt::Args{}).numberOr(0);
        listed.qty = rt::money::add(listed.qty, v[0]);
        listed.value = rt::money::add(listed.value, v[1]);
        listed.vat = rt::money::add(listed.vat, v[2]);
        listed.gross = rt::money::add(listed.gross, v[3]);
        ++listed.rows;
      });
      return Value();
    });
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void report(benchmark::State& st, const Totals& t) {
  st.counters["rows"] = static_cast<double>(t.rows);
  st.counters["gross"] = t.gross;
}

// Each line read, its invoice sought by number when the table does not stand on it, the date
// tested; for a selected line the quantity, the forint value, the VAT and the gross value from the
// line arithmetic, each rounded once, added up.
void BM_BareWalkWithTheSameSeeksAndSums(benchmark::State& st) {
  Fixture& f = fixture();
  table::WorkArea& heads = bench::openArea("szlafej", 1);
  bench::openArea("agtor", 1);
  table::WorkArea& lines = bench::openArea("szlatet", 0);
  Totals t;
  for (auto _ : st) {
    t = {};
    Value headKey;
    bool found = false;
    table::workAreas().select(lines.number());
    for (lines.goTop(); !lines.eof(); lines.skip()) {
      const Value key = lines.fieldGet(1);
      if (!headKey.isString() || headKey.asString() != key.asString()) {
        found = heads.seek(key, false);
        headKey = key;
      }
      if (!found) continue;
      const rt::Date d = heads.fieldGet(2).asDate();
      if (d < f.from || f.to < d) continue;
      const double qty = lines.fieldGet(4).numberOr(0);
      const double value = rt::parseNumber(rt::alltrim(prices::SZFTSZAME(1, Value(1))));
      const double vat = rt::parseNumber(rt::alltrim(prices::BRUTTOSZAM(0, true)));
      const double gross = rt::parseNumber(rt::alltrim(prices::BRUTTOSZAM(1, true)));
      t.qty = rt::money::add(t.qty, qty);
      t.value = rt::money::add(t.value, value);
      t.vat = rt::money::add(t.vat, vat);
      t.gross = rt::money::add(t.gross, gross);
      ++t.rows;
    }
  }
  report(st, t);
}
BENCHMARK(BM_BareWalkWithTheSameSeeksAndSums)->Unit(benchmark::kMillisecond)->Iterations(3);

// The evaluation's pass: the header date range, the query into a work table, the four totals.
void BM_ItemEvaluationPassWithFourTotals(benchmark::State& st) {
  Fixture& f = fixture();
  for (auto _ : st) evaluations::ERT_KIM(Value(), Value());
  report(st, f.listed);
}
BENCHMARK(BM_ItemEvaluationPassWithFourTotals)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv, {{"--invoices=", &gHeaders, 100}}, [] {
    std::printf("%d invoices, %d lines, %d articles\n", gHeaders, gHeaders * kLinesEach, kArticles);
  });
}
