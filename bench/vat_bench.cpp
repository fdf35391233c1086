// The reverse-charge turnover statement of sales invoices over 100,000 headers of one year with
// ten lines each (1,000,000 lines; --invoices=N), one line in ten a listed product sold under
// the reverse charge, 400 customers with tax numbers, 1000 articles:
// - FADOKIMUT over the year (a caller's period: no dialog, no browse), against
// - a bare engine walk of the same headers by the completion-date index, each header's number,
//   date, customer and rate read and its lines reached by a seek on the number and read.
// Goal: within 2x.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_data.h"
#include "db/access/access.h"
#include "finance/vat/reverse_charge_rows.h"
#include "finance/vat/vat_rules.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"

namespace {

using namespace vab;
using rt::Value;

int g_invoices = 100'000;
constexpr int kLinesEach = 10;
constexpr int kPartners = 400;
constexpr int kArticles = 1000;
constexpr int kListedEvery = 50;  // articles 50, 100, ... are listed products
const rt::Date kFirst = rt::Date::fromYmd(2024, 1, 1);
const rt::Date kLast = rt::Date::fromYmd(2024, 12, 31);

std::string number(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "V%09d", i);
  return buf;
}
std::string article(int a) { return "A" + std::to_string(a); }
// Line k of invoice i: every tenth line of the table a listed product.
int articleOf(int i, int k) { return (i * kLinesEach + k) % 10 == 0 ? ((i + k) % (kArticles / kListedEvery) + 1) * kListedEvery : (i * 7 + k) % kArticles + 1; }
rt::Date day(int i) { return kFirst + static_cast<int64_t>(i - 1) * 366 / std::max(1, g_invoices); }

struct Data : bench::DataDir {
  Data() : bench::DataDir("vat") {
    const std::filesystem::path data = this->data();
    {
      std::ofstream list(data / "FadoTerm.TXT", std::ios::binary);
      for (int a = kListedEvery; a <= kArticles; a += kListedEvery) list << article(a) << "\r\n";
    }
    openTables();
    for (const char* n : {"ABLAKZAR", "MOZIZ", "RMESSAGEBOX", "MMG"}) rt::registerFunction(n, [](rt::Args) { return Value(); });
    fill("partner", kPartners, [](table::WorkArea& w, int i) {
      w.fieldPut("PSZAM", Value(i));
      w.fieldPut("PNEV", Value("Partner " + std::to_string(i) + " Kft."));
      w.fieldPut("PADO", Value(std::to_string(10000000 + i) + "-2-42"));
    });
    fill("agtor", kArticles, [](table::WorkArea& w, int a) {
      w.fieldPut("ASZAM", Value(article(a)));
      w.fieldPut("ANEV", Value("Cikk " + std::to_string(a)));
      w.fieldPut("AMEE", Value(a % 3 == 0 ? "KG" : "DB"));
      w.fieldPut("AVAMTARIFA", Value(std::to_string(72040000 + (a % 9) * 10000)));
    });
    bulkFill("szlafej", g_invoices, [](table::WorkArea& w, int i) {
      w.fieldPut("SZAMLSZAM", Value(number(i)));
      w.fieldPut("SZALLDAT", Value(day(i)));
      w.fieldPut("SZAMLDAT", Value(day(i)));
      w.fieldPut("VEVOKOD", Value(i % kPartners + 1));
      w.fieldPut("FIZETOKOD", Value(i % kPartners + 1));
      if (i % 97 == 0) w.fieldPut("SZMEGJ", Value("S:" + number(i - 1)));
    });
    bulkFill("szlatet", g_invoices * kLinesEach, [](table::WorkArea& w, int n) {
      const int i = (n - 1) / kLinesEach + 1, k = (n - 1) % kLinesEach + 1;
      const int a = articleOf(i, k);
      w.fieldPut("SZAMLSZM", Value(number(i)));
      w.fieldPut("TETSZ", Value(k));
      w.fieldPut("CIKKSZAM", Value(article(a)));
      w.fieldPut("ELMENNY", Value::number(1 + k % 4, 2));
      w.fieldPut("ELEGYSAR", Value::number(1000 + a, 2));
      w.fieldPut("SZTAFA", Value(a % kListedEvery == 0 ? "FA" : "27"));
    });
    table::workAreas().closeAll();
  }
};

Data& data() {
  static Data d;
  return d;
}

int dateOrder() {
  const TableDesc d(rt::publics::get("szlafej"));
  for (int n = 1; n <= d.indexCount(); ++n)
    if (rt::upper(std::string(rt::alltrim(d.index(n).key))) == "SZALLDAT") return n;
  std::abort();
}

// The engine alone: the year's headers by the date index, their lines by a seek each.
void BM_BareHeaderLineWalk(benchmark::State& state) {
  data();
  double lines = 0, listed = 0;
  for (auto _ : state) {
    lines = listed = 0;
    table::WorkArea& items = bench::openArea("szlatet", 1);
    table::WorkArea& heads = bench::openArea("szlafej", dateOrder());
    for (heads.seek(Value(kFirst), true); !heads.eof(); heads.skip(1)) {
      const Value date = heads.fieldGet(2);
      if (!date.isDate() || date.asDate() > kLast) break;
      if (heads.deleted()) continue;
      const Value nr = heads.fieldGet(1);
      (void)heads.fieldGet(6);
      (void)heads.fieldGet(20);
      if (!items.seek(nr, false)) continue;
      for (; !items.eof() && items.fieldGet(1).stringOr("") == nr.stringOr(""); items.skip(1)) {
        ++lines;
        (void)items.fieldGet(3);
        (void)items.fieldGet(4);
        if (items.fieldGet("SZTAFA").stringOr("").starts_with("FA")) ++listed;
      }
    }
    table::workAreas().closeAll();
  }
  state.counters["lines"] = lines;
  state.counters["fa_lines"] = listed;
}

void BM_FADOKIMUT_year(benchmark::State& state) {
  data();
  double rows = 0, net = 0;
  for (auto _ : state) {
    const auto got = finance::FADOKIMUT(Value::array({Value(kFirst), Value(kLast)}));
    if (!got) std::abort();
    rows = static_cast<double>(got->size());
    net = 0;
    for (const auto& r : *got) net += r.net;
  }
  state.counters["rows"] = rows;
  state.counters["net"] = net;
}

BENCHMARK(BM_BareHeaderLineWalk)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FADOKIMUT_year)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv, {{"--invoices=", &g_invoices, 10}}, [&] {
    std::printf("invoices: %d, lines: %d\n", g_invoices, g_invoices * kLinesEach);
  });
}
