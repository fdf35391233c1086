// The layout-2 print (SZ2NYOM) of one 20-line invoice, page header, item lines, totals and
// closing block, into a PDF job kept in memory (no printer, no preview, no file), with the line
// table holding 1,000 lines and then 1,000,000. The print finds its lines through the index, so
// it must cost the same within 1.5x however many lines of other invoices the table holds. The
// printed invoice's lines are the last records and its number sorts in the middle of the others,
// so neither a scan from the top nor one from the end reaches them early.
//
// Prints both figures (the fastest of three repetitions each) and their ratio; exits with 1 when the ratio is above 1.5 or when a print
// asked anything or printed other than its 20 lines.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench_data.h"
#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "print/pdf/pdf_object.h"
#include "sales/invoice_print2/print_run.h"

namespace {

using namespace vab;
using rt::Value;

constexpr int kInvoiceLines = 20;
constexpr double kLimit = 1.5;
const char* const kInvoice = "M000001";

// Another invoice's number: the first half of them sort before the printed one, the rest after.
std::string otherNumber(int i, int count) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%c%06d", i <= count / 2 ? 'F' : 'T', i);
  return buf;
}

int g_asked = 0;         // message boxes and choices the print showed
int g_printedLines = 0;  // item lines of the last print

struct Data : bench::DataDir {
  int lines = 0;  // lines in szlatet now

  Data() : bench::DataDir("invoice_print2") {
    openTables();
    rt::publics::set("TelepSzam", Value(1));  // the site, as the start-up sets it
    rt::publics::set("SMGrafic", Value(true));
    rt::publics::set("SMPdf", Value(true));
    // The job is a PDF document in memory; nothing is shown, asked or printed.
    rt::registerFunction("QPdfN", [](rt::Args a) {
      const std::string paper = a[1].stringOr("");
      return Value(rt::ObjectPtr(std::make_shared<QPdf>(paper.empty() ? "A4" : paper)));
    }, 0, 1);
    rt::registerFunction("RPREVIEW", [](rt::Args) { return Value(true); });
    rt::registerFunction("PRNTJELZ", [](rt::Args) { return Value(); });
    rt::registerFunction("SZLANYTIP", [](rt::Args a) {
      if (a.count() >= 1) a.ref(1) = Value(table::workAreas().currentArea()->fieldPos("SZLAPLD"));
      return Value(1);  // a test print: the copy counter stays
    });
    for (const char* name : {"RMESSAGEBOX", "MESSAGEBOX", "BOXMENU"})
      rt::registerFunction(name, [name](rt::Args a) {
        if (++g_asked == 1) std::fprintf(stderr, "%s: %s\n", name, a[3].stringOr(a[1].stringOr("")).c_str());
        return Value(0);
      });
    // The payable block, where this build has none, stands in as a block that prints nothing.
    if (!rt::functionExists(sales::kPayable2Stage))
      rt::registerFunction(sales::kPayable2Stage, [](rt::Args) { return Value(); });
    // The totals see how many lines the item block printed.
    if (const rt::FunctionInfo* totals = rt::findFunction(sales::kTotals2Stage)) {
      rt::NativeFn real = totals->fn;
      rt::registerFunction(sales::kTotals2Stage, [real](rt::Args a) {
        if (sales::PrintRun2* run = sales::printRun2Of(a[1])) g_printedLines = run->nTetel;
        return real(a);
      }, 1, 1);
    }

    fill("partner", 1, [](table::WorkArea& w, int) {
      w.fieldPut(1, Value(1));
      w.fieldPut("PNEV", Value("Vevő Kft."));
      w.fieldPut("PORSZ", Value("H"));
    });
    fill("agtor", 3, [](table::WorkArea& w, int i) {
      w.fieldPut(1, Value("A-" + std::to_string(i)));
      w.fieldPut("ANEV", Value("Cikk " + std::to_string(i)));
      w.fieldPut("AMEE", Value("db"));
      w.fieldPut("AAFA", Value(i == 3 ? " 5" : "27"));
    });
    fill("szlafej", 1, [](table::WorkArea& w, int) {
      w.fieldPut("SZAMLSZAM", Value(kInvoice));
      w.fieldPut("SZALLDAT", Value(rt::Date::fromYmd(2025, 3, 10)));
      w.fieldPut("SZAMLDAT", Value(rt::Date::fromYmd(2025, 3, 10)));
      w.fieldPut("VEVOKOD", Value(1));
      w.fieldPut("FIZETOKOD", Value(1));
      w.fieldPut("LKESZ", Value(2));
    });
  }

  // The line table afresh: `total` lines, the printed invoice's the last 20. The records are
  // appended with the indexes closed and the indexes are built once at the end.
  void makeLines(int total) {
    const Value desc = rt::publics::get("szlatet");
    table::workAreas().closeAll();  // opened anew, for this task alone
    if (!DBSELECT(desc, Value(true), Value(1))) std::abort();
    table::WorkArea& w = *table::workAreas().currentArea();
    w.zap();
    std::vector<std::string> bags;
    for (int i = 1; i <= w.orderCount(); ++i)
      if (std::find(bags.begin(), bags.end(), w.orderBag(i)) == bags.end()) bags.push_back(w.orderBag(i));
    w.clearIndexes();
    const int others = total - kInvoiceLines;
    const int vat = w.fieldPos("SZTAFA");
    for (int n = 1; n <= total; ++n) {
      const bool ours = n > others;
      const int k = ours ? n - others : n;
      w.append();
      w.fieldPut(1, Value(ours ? kInvoice : otherNumber((n - 1) / 10 + 1, others / 10)));
      w.fieldPut(2, Value(ours ? k : (n - 1) % 10 + 1));
      w.fieldPut(3, Value("A-" + std::to_string(k % 3 + 1)));
      w.fieldPut(4, Value(1.0 + k % 5, 2));
      w.fieldPut(5, Value(10.05 + k % 13, 2));
      w.fieldPut(6, Value(static_cast<double>(k % 3) * 5, 1));
      w.fieldPut(vat, Value(k % 3 == 2 ? " 5" : "27"));
    }
    w.commit();
    for (const auto& b : bags) w.addIndexFile(b);
    w.reindex();
    DB_IO(desc, DBIO_CLOSE);
    lines = total;
  }
};

Data& data() {
  static Data d;
  return d;
}

double print() {
  table::workAreas().closeAll();
  if (!DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1))) std::abort();
  table::WorkArea& h = *table::workAreas().currentArea();
  if (!h.seek(Value(kInvoice), false)) std::abort();
  Value vat, lang;
  return sales::SZ2NYOM(Value(false), vat, lang);
}

std::map<int64_t, double> g_msPerPrint;  // by the lines in the table

void BM_SZ2NYOM(benchmark::State& state) {
  Data& d = data();
  const int total = vab::bench::sized(static_cast<int>(state.range(0)));
  if (d.lines != total) d.makeLines(total);
  print();  // the first print opens the files and fills the caches of both sizes alike
  double payable = 0;
  for (auto _ : state) {
    payable = print();
    benchmark::DoNotOptimize(payable);
  }
  state.counters["lines_printed"] = g_printedLines;
  state.counters["asked"] = g_asked;
}

// Three repetitions of each size; the fastest of them is compared, as the one least disturbed
// by whatever else the machine is doing.
BENCHMARK(BM_SZ2NYOM)->Arg(1'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->MinTime(vab::bench::smokeRun() ? 0.001 : 1.0)->Repetitions(vab::bench::smokeRun() ? 1 : 3);

// Keeps the fastest time per print of each size beside the console output.
class Reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
      const int64_t size = r.run_name.args.empty() ? 0 : std::stoll(r.run_name.args);
      const double ms = r.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                        benchmark::GetTimeUnitMultiplier(r.time_unit);
      auto [it, fresh] = g_msPerPrint.emplace(size, ms);
      if (!fresh) it->second = std::min(it->second, ms);
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const auto small = g_msPerPrint.find(1'000), big = g_msPerPrint.find(1'000'000);
  if (small == g_msPerPrint.end() || big == g_msPerPrint.end() || small->second <= 0) {
    std::fprintf(stderr, "both table sizes must run\n");
    return 1;
  }
  const double ratio = big->second / small->second;
  std::printf("SZ2NYOM of a %d-line invoice: %.3f ms with 1,000 lines in szlatet, %.3f ms with 1,000,000; ratio %.2f (limit %.1f)\n",
              kInvoiceLines, small->second, big->second, ratio, kLimit);
  // A smoke run judges no timing, only that the print printed its lines and asked nothing.
  bool ok = ratio <= kLimit || vab::bench::smokeRun();
  if (g_printedLines != kInvoiceLines) {
    std::fprintf(stderr, "the print printed %d lines, not %d\n", g_printedLines, kInvoiceLines);
    ok = false;
  }
  if (g_asked > 0) {
    std::fprintf(stderr, "the print asked or told something %d times\n", g_asked);
    ok = false;
  }
  if (!ok && ratio > kLimit) std::fprintf(stderr, "the print costs more with the bigger table\n");
  return ok ? 0 : 1;
}
