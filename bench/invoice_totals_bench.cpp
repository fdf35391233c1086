// Forced document totals (SZLAOSSZ with its fourth parameter) of 100,000 invoices of 10 lines
// each (1,000,000 lines, one invoice in five in EUR, three VAT codes) against the bare engine
// doing the same seeks: per invoice the header and its first line, per line its article through
// the two article relations and the header for the line's currency, and the same arithmetic.
// Goal: the totals within twice the bare walk. The sums of both must agree.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_data.h"
#include "db/access/access.h"
#include "db/dict/create.h"
#include "master/prices/decimals.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "sales/invoices/totals.h"

namespace {

using namespace vab;
using rt::Value;

const int kInvoices = vab::bench::sized(100'000, 200);
constexpr int kLinesPerInvoice = 10;

std::string number(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "I%07d", i);
  return buf;
}

struct Data : bench::DataDir {
  Data() : bench::DataDir("invoice_totals") {
    openTables();
    prices::SETKEREKIT();
    fill("partner", 1, [](table::WorkArea& w, int) {
      w.fieldPut(1, Value(1));
      w.fieldPut("PORSZ", Value("H"));
    });
    fill("agtor", 1, [](table::WorkArea& w, int) {
      w.fieldPut(1, Value("A-1"));
      w.fieldPut("AAFA", Value("27"));
    });
    fill("szlafej", kInvoices, [](table::WorkArea& w, int i) {
      w.fieldPut(1, Value(number(i)));
      w.fieldPut(6, Value(1));
      if (i % 5 == 0) {
        w.fieldPut("DEVNEM", Value("EUR"));
        w.fieldPut("DEVSZORZ", Value(390.12345, 5));
      }
    });
    fill("szlatet", kInvoices * kLinesPerInvoice, [](table::WorkArea& w, int n) {
      w.fieldPut(1, Value(number((n - 1) / kLinesPerInvoice + 1)));
      w.fieldPut(3, Value("A-1"));
      w.fieldPut(4, Value(1.0 + n % 5, 2));
      w.fieldPut(5, Value(10.05 + n % 13, 2));
      w.fieldPut(6, Value(static_cast<double>(n % 3) * 5, 1));
      w.fieldPut("SZTAFA", Value(n % 4 == 0 ? " 5" : n % 4 == 1 ? "18" : "27"));
    });
  }
};

Data& data() {
  static Data d;
  return d;
}

// The same reads and the same arithmetic, written against the engine alone.
void BM_BareWalk(benchmark::State& state) {
  data();
  table::WorkArea& art = bench::openArea("agtor", 1);
  table::WorkArea& art1 = bench::openArea("agtor1", 1);
  table::WorkArea& heads = bench::openArea("szlafej", 1);
  const int currency = heads.fieldPos("DEVNEM");
  table::WorkArea& lines = bench::openArea("szlatet", 1);
  lines.addRelation(art.number(), "CIKKSZAM");
  lines.addRelation(art1.number(), "CIKKSZAM");
  const int vatPos = lines.fieldPos("SZTAFA");
  double sum = 0;
  for (auto _ : state) {
    sum = 0;
    for (int i = 1; i <= kInvoices; ++i) {
      const Value doc(number(i) + "  ");
      heads.seek(doc, false);
      const double rate = heads.fieldGet(20).numberOr(0);
      std::vector<std::string> codes;
      std::vector<double> nets;
      for (lines.seek(doc, false); !lines.eof() && lines.fieldGet(1).asString() == doc.asString(); lines.skip()) {
        if (lines.fieldGet(4).numberOr(0) == 0 || lines.deleted()) continue;
        const std::string code = lines.fieldGet(vatPos).asString();
        size_t k = 0;
        while (k < codes.size() && codes[k] != code) ++k;
        if (k == codes.size()) {
          codes.push_back(code);
          nets.push_back(0);
        }
        heads.seek(doc, false);
        const bool domestic = heads.fieldGet(currency).stringOr("").find_first_not_of(' ') == std::string::npos;
        const int places = domestic ? 1 : 2;
        const double unit = rt::roundHalfAway(lines.fieldGet(5).numberOr(0) * (100 - lines.fieldGet(6).numberOr(0)) / 100, places);
        nets[k] += rt::roundHalfAway(lines.fieldGet(4).numberOr(0) * unit, places);
      }
      // As the totals count: forints rounded per code with the remainder on the largest
      // rounding difference, VAT per code; a currency document converted at the end.
      double ossz = 0;
      for (double n : nets) ossz += n;
      double result = 0;
      if (rate == 0) {
        ossz = rt::roundHalfAway(ossz, 1);
        double biggest = 0, rounded = 0;
        size_t to = 0;
        for (size_t k = 0; k < nets.size(); ++k) {
          const double whole = rt::roundHalfAway(nets[k], 0);
          if (std::fabs(nets[k] - whole) > biggest) biggest = std::fabs(nets[k] - whole), to = k;
          nets[k] = whole;
          rounded += whole;
        }
        if (!nets.empty() && ossz != rounded) nets[to] += ossz - rounded;
        result = ossz;
        for (size_t k = 0; k < codes.size(); ++k) result += rt::roundHalfAway(nets[k] * rt::val(codes[k]).value / 100, 0);
      } else {
        result = ossz;
        for (size_t k = 0; k < codes.size(); ++k) result += rt::roundHalfAway(nets[k] * rt::val(codes[k]).value / 100, 2);
        result = rt::roundHalfAway(result * rate, 2);
      }
      sum += rt::roundHalfAway(result, 1);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["sum"] = sum;
  table::workAreas().closeAll();
}

void BM_SZLAOSSZ(benchmark::State& state) {
  data();
  bench::openArea("szlafej", 1);
  double sum = 0;
  for (auto _ : state) {
    sum = 0;
    for (int i = 1; i <= kInvoices; ++i) {
      sales::TotalsCall call;
      call.number = Value(number(i));
      call.force = true;
      sum += sales::SZLAOSSZ(call);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["sum"] = sum;
  table::workAreas().closeAll();
}

BENCHMARK(BM_BareWalk)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SZLAOSSZ)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
