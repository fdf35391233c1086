// The ledger hand-over (KONTATAD) over `--invoices` invoice headers (1,000,000), one in a hundred
// performed in the period and not handed over yet (10,000, four lines each), against the bare
// walk over the same headers in the same order with the same totals reads of the due ones; and
// the marking of unused articles (CARCH) over 1,000,000 invoice lines naming 9,000 of 10,000
// articles, against the bare walk over the lines with one seek of the article a line. Goal: each
// within twice its bare walk. The period question, the progress and the notices are stand-ins
// that answer at once; before each hand-over the stamps of the previous one are taken off and
// the day's files removed, outside the measured time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_data.h"
#include "exchange/ledger/handover.h"
#include "exchange/ledger/handover_fields.h"
#include "exchange/ledger/usage_marks.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/money.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "sales/invoices/totals.h"

namespace {

using namespace vab;
using rt::Value;
namespace fs = std::filesystem;

int gHeaders = 1'000'000;
int gLines = 1'000'000;
constexpr int kDueEvery = 100;
constexpr int kDueLines = 4;
constexpr int kPartners = 1000;
constexpr int kArticles = 10'000;
constexpr int kUsedArticles = 9000;
const char* const kCodes[kDueLines] = {"27", "18", " 0", "  "};

std::string number(int i) { return rt::padl(std::to_string(i), 10, "0"); }
bool due(int header) { return header % kDueEvery == 0; }

struct Fixture {
  bench::DataDir dir{"exchange"};
  rt::Date from = rt::Date::fromYmd(2026, 3, 1), to = rt::Date::fromYmd(2026, 3, 31);
  std::vector<uint32_t> dueRecords;
  std::vector<std::string> said;
  Fixture() {
    dir.useWorkDir();
    standIns();
    bench::DataDir::openTables();
    bench::DataDir::fillPartners(kPartners, [](table::WorkArea& w, int i) {
      w.fieldPut("PRNEV", Value("P" + std::to_string(i)));
      w.fieldPut("PCIM", Value("Győr|9021|Fő utca " + std::to_string(i) + "."));
    });
    // Every partner known to the accounting program already, so that each hand-over does the
    // same work.
    rt::publics::set("fkpart", ledger::fkpartDescriptor());
    bench::DataDir::fill("fkpart", kPartners, [](table::WorkArea& w, int i) {
      w.fieldPut(1, Value(i));
      w.fieldPut(2, Value("Partner " + std::to_string(i) + " Kft."));
      w.fieldPut(3, Value(i));
    });
    bench::DataDir::fillArticles(kArticles);
    bench::DataDir::bulkFill("szlafej", gHeaders, [](table::WorkArea& w, int i) {
      w.fieldPut("SZAMLSZAM", Value(number(i)));
      const rt::Date performed = due(i) ? rt::Date::fromYmd(2026, 3, 1 + i / kDueEvery % 28)
                                        : rt::addDays(rt::Date::fromYmd(2024, 1, 1), i % 700);
      w.fieldPut("SZALLDAT", Value(performed));
      w.fieldPut("SZAMLDAT", Value(performed));
      w.fieldPut("FIZHAT", Value(rt::addDays(performed, 8)));
      w.fieldPut("VEVOKOD", Value(i % kPartners + 1));
      w.fieldPut("FIZETOKOD", Value(i % kPartners + 1));
    });
    for (int i = kDueEvery; i <= gHeaders; i += kDueEvery) dueRecords.push_back(static_cast<uint32_t>(i));
    // The due invoices' lines first, then one line for as many other invoices as the count leaves.
    struct Line {
      int header, no;
    };
    std::vector<Line> lines;
    lines.reserve(static_cast<size_t>(gLines));
    int others = gLines - kDueLines * static_cast<int>(dueRecords.size());
    for (int h = 1; h <= gHeaders; ++h) {
      if (due(h))
        for (int l = 1; l <= kDueLines; ++l) lines.push_back({h, l});
      else if (others-- > 0)
        lines.push_back({h, 1});
    }
    gLines = static_cast<int>(lines.size());
    bench::DataDir::bulkFill("szlatet", gLines, [&lines](table::WorkArea& w, int i) {
      const Line& l = lines[static_cast<size_t>(i - 1)];
      w.fieldPut("SZAMLSZM", Value(number(l.header)));
      w.fieldPut("TETSZ", Value(l.no));
      w.fieldPut("CIKKSZAM", Value("C" + std::to_string(i % kUsedArticles)));
      w.fieldPut("ELMENNY", Value::number(i % 9 + 1, 2));
      w.fieldPut("ELEGYSAR", Value::number(100 + i % 37 * 0.1, 2));
      w.fieldPut("SZTAFA", Value(kCodes[(l.no - 1) % kDueLines]));
    });
    // The header totals stored once, as the first hand-over or list stores them.
    for (uint32_t rec : dueRecords) {
      sales::TotalsCall whole;
      whole.number = Value(number(static_cast<int>(rec)));
      whole.net = true;
      sales::SZLAOSSZ(whole);
    }
    table::workAreas().closeAll();
  }
  void standIns() {
    rt::registerFunction("MOZIZ", [](rt::Args) { return Value(false); });
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      said.push_back(a[3].stringOr(""));
      return Value();
    });
    rt::registerFunction("DATBEKER", [this](rt::Args) { return Value::array({Value(from), Value(to)}); });
  }
  // The stamps of the last hand-over taken off and the day's files removed.
  void unstamp() {
    table::WorkArea& h = bench::openArea("szlafej", 0);
    const int pos = h.fieldPos("SZBANK");
    for (uint32_t rec : dueRecords) {
      h.goTo(rec);
      if (rt::isEmpty(h.fieldGet(pos))) continue;
      if (!DB_IO(Value(h.number()), DBIO_RLOCK)) std::abort();
      h.fieldPut(pos, Value(""));
      DB_IO(Value(h.number()), DBIO_COMMIT);
      DB_IO(Value(h.number()), DBIO_UNLOCK);
    }
    table::workAreas().closeAll();
    for (const auto& e : fs::directory_iterator(dir.data())) {
      const std::string name = rt::upper(e.path().filename().string());
      if ((name.starts_with("PV") || name.starts_with("PU")) && name.ends_with(".TXT")) fs::remove(e.path());
    }
  }
  size_t postingLines() const {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(dir.data()))
      if (rt::upper(e.path().filename().string()).starts_with("PV")) {
        std::FILE* in = std::fopen(e.path().c_str(), "rb");
        for (int c; in && (c = std::fgetc(in)) != EOF;) n += c == '\n';
        if (in) std::fclose(in);
      }
    return n;
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// The headers in number order, the period and the stamp tested; for a due header its fields
// read and its net and VAT at the three codes and its stored net asked, as the hand-over asks.
void BM_BareHeaderWalkWithTheTotalsReads(benchmark::State& st) {
  Fixture& f = fixture();
  const auto codes = ledger::vatCodes(rt::clock::today());
  double net = 0;
  size_t handed = 0;
  for (auto _ : st) {
    table::WorkArea& h = bench::openArea("szlafej", 1);
    const int stampPos = h.fieldPos("SZBANK"), performedPos = h.fieldPos("SZALLDAT"), payerPos = h.fieldPos("FIZETOKOD"),
              issuedPos = h.fieldPos("SZAMLDAT"), duePos = h.fieldPos("FIZHAT"), ratePos = h.fieldPos("DEVSZORZ"),
              currencyPos = h.fieldPos("DEVNEM");
    net = 0;
    handed = 0;
    for (h.goTop(); !h.eof(); h.skip(1)) {
      const Value performed = h.fieldGet(performedPos);
      if (!rt::isEmpty(h.fieldGet(stampPos)) || !performed.isDate() || performed.asDate() < f.from || f.to < performed.asDate())
        continue;
      const uint32_t rec = h.recNo();
      const Value number = h.fieldGet(1);
      benchmark::DoNotOptimize(h.fieldGet(payerPos));
      benchmark::DoNotOptimize(h.fieldGet(issuedPos));
      benchmark::DoNotOptimize(h.fieldGet(duePos));
      benchmark::DoNotOptimize(h.fieldGet(ratePos));
      benchmark::DoNotOptimize(h.fieldGet(currencyPos));
      sales::TotalsCall call;
      call.number = number;
      for (size_t i = 0; i < 3; ++i) {
        call.vatCode = Value(codes[i]);
        call.net = true;
        net = rt::money::add(net, sales::SZLAOSSZ(call));
        call.net = false;
        benchmark::DoNotOptimize(sales::SZLAOSSZ(call));
      }
      sales::TotalsCall whole;
      whole.number = number;
      whole.net = true;
      benchmark::DoNotOptimize(sales::SZLAOSSZ(whole));
      table::workAreas().select(h.number());
      h.goTo(rec);
      ++handed;
    }
    table::workAreas().closeAll();
  }
  st.counters["due"] = static_cast<double>(handed);
  st.counters["net"] = net;
}
BENCHMARK(BM_BareHeaderWalkWithTheTotalsReads)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LedgerHandOver(benchmark::State& st) {
  Fixture& f = fixture();
  for (auto _ : st) {
    st.PauseTiming();
    f.unstamp();
    f.said.clear();
    st.ResumeTiming();
    ledger::KONTATAD();
    table::workAreas().closeAll();
  }
  st.counters["postings"] = static_cast<double>(f.postingLines());
  st.counters["notices"] = static_cast<double>(f.said.size());
}
BENCHMARK(BM_LedgerHandOver)->Unit(benchmark::kMillisecond)->Iterations(3);

// The lines in record order, each line's article sought in the article index.
void BM_BareLineWalkWithOneSeekALine(benchmark::State& st) {
  fixture();
  size_t found = 0;
  for (auto _ : st) {
    table::WorkArea& articles = bench::openArea("agtor", bench::orderOfKey("agtor", "ASZAM"));
    const size_t width = static_cast<size_t>(articles.fieldDef(1).len);
    table::WorkArea& lines = bench::openArea("szlatet", 0);
    const int articlePos = lines.fieldPos("CIKKSZAM");
    found = 0;
    for (lines.goTop(); !lines.eof(); lines.skip(1)) {
      const Value code = lines.fieldGet(articlePos);
      if (articles.seek(Value(rt::padr(std::string(rt::rtrim(code.stringOr(""))), width)), false)) ++found;
    }
    table::workAreas().closeAll();
  }
  st.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_BareLineWalkWithOneSeekALine)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MarkUnusedArticles(benchmark::State& st) {
  Fixture& f = fixture();
  for (auto _ : st) {
    f.said.clear();
    ledger::CARCH();
    table::workAreas().closeAll();
  }
  size_t marked = 0;
  table::WorkArea& articles = bench::openArea("agtor", 0);
  for (articles.goTop(); !articles.eof(); articles.skip(1))
    if (articles.fieldGet(2).stringOr("").starts_with("~")) ++marked;
  table::workAreas().closeAll();
  st.counters["marked"] = static_cast<double>(marked);
}
BENCHMARK(BM_MarkUnusedArticles)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv, {{"--invoices=", &gHeaders, 1000}, {"--lines=", &gLines, 1000}}, [] {
    std::printf("%d invoice headers (%d due), %d invoice lines, %d articles (%d named), %d partners\n", gHeaders,
                gHeaders / kDueEvery, gLines, kArticles, kUsedArticles, kPartners);
  });
}
