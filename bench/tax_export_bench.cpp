// The tax-audit export's invoice collection over 100,000 sales invoice headers of one year with
// ten lines each (1,000,000 lines; --invoices=N), 400 customers with tax numbers and addresses,
// 1000 articles, four VAT codes:
// - SZLAGYUJT over the year (the caller's date range: no dialog, no file), against
// - a bare engine walk of the same fields and look-ups: the headers in number order, each
//   header's number, dates, customer, note and currency read, its customer sought in the
//   partner table and read, its lines reached by a seek on the number, each line's article
//   sought in the article table and read.
// Goal: within 3x.
// The report task's pass over its log: the list of the last 30 days' invoices drawn from a log of
// 1,000,000 rows (about 400 days, four rows an invoice; --logrows=N) against the same pass over a
// log that holds only those 30 days. Goal: within 2x.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_data.h"
#include "db/access/access.h"
#include "db/dict/catalogue.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "platform/rt/clock.h"
#include "tax/exports/audit_export.h"
#include "tax/online/report_task.h"
#include "tax/online/station_key.h"

namespace {

using namespace vab;
using rt::Value;

int g_invoices = 100'000;
constexpr int kLinesEach = 10;
constexpr int kPartners = 400;
constexpr int kArticles = 1000;
const rt::Date kFirst = rt::Date::fromYmd(2024, 1, 1);
const rt::Date kLast = rt::Date::fromYmd(2024, 12, 31);
const char* const kCodes[] = {"27", "18", " 5", " 0"};

std::string number(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "V%09d", i);
  return buf;
}
std::string article(int a) { return "A" + std::to_string(a); }
rt::Date day(int i) { return kFirst + static_cast<int64_t>(i - 1) * 366 / std::max(1, g_invoices); }

struct Data : bench::DataDir {
  Data() : bench::DataDir("taxexport") {
    openTables();
    for (const char* n : {"ABLAKZAR", "MOZIZ", "RMESSAGEBOX", "MMG"}) rt::registerFunction(n, [](rt::Args) { return Value(); });
    fill("fado", 4, [](table::WorkArea& w, int i) {
      w.fieldPut("FAKOD", Value(kCodes[i - 1]));
      w.fieldPut("FASZAZ", Value::number(rt::val(kCodes[i - 1]).value, 2));
    });
    fill("partner", kPartners, [](table::WorkArea& w, int i) {
      w.fieldPut("PSZAM", Value(i));
      w.fieldPut("PNEV", Value("Partner " + std::to_string(i) + " Kft."));
      w.fieldPut("PORSZ", Value("H"));
      w.fieldPut("PADO", Value(std::to_string(10000000 + i) + "-2-42"));
      w.fieldPut("PCIM", Value("Szeged|H-67" + std::to_string(10 + i % 90) + "|Fő utca " + std::to_string(i)));
    });
    fill("agtor", kArticles, [](table::WorkArea& w, int a) {
      w.fieldPut("ASZAM", Value(article(a)));
      w.fieldPut("ANEV", Value("Cikk " + std::to_string(a)));
      w.fieldPut("AMEE", Value(a % 3 == 0 ? "KG" : "DB"));
      w.fieldPut("AAFA", Value(kCodes[a % 4]));
    });
    bulkFill("szlafej", g_invoices, [](table::WorkArea& w, int i) {
      w.fieldPut("SZAMLSZAM", Value(number(i)));
      w.fieldPut("SZALLDAT", Value(day(i)));
      w.fieldPut("SZAMLDAT", Value(day(i)));
      w.fieldPut("FIZHAT", Value(day(i) + 8));
      w.fieldPut("VEVOKOD", Value(i % kPartners + 1));
      w.fieldPut("FIZETOKOD", Value(i % kPartners + 1));
      w.fieldPut("VRENDSZAM", Value("Számla"));
      if (i % 97 == 0) w.fieldPut("SZMEGJ", Value("S:" + number(i - 1)));
    });
    bulkFill("szlatet", g_invoices * kLinesEach, [](table::WorkArea& w, int n) {
      const int i = (n - 1) / kLinesEach + 1, k = (n - 1) % kLinesEach + 1;
      const int a = (i * 7 + k) % kArticles + 1;
      w.fieldPut("SZAMLSZM", Value(number(i)));
      w.fieldPut("TETSZ", Value(k));
      w.fieldPut("CIKKSZAM", Value(article(a)));
      w.fieldPut("ELMENNY", Value::number(1 + k % 4, 2));
      w.fieldPut("ELEGYSAR", Value::number(1000 + a, 2));
      w.fieldPut("SZTAFA", Value(kCodes[a % 4]));
    });
    table::workAreas().closeAll();
  }
};

Data& data() {
  static Data d;
  return d;
}

void BM_BareAuditWalk(benchmark::State& state) {
  data();
  double invoices = 0, lines = 0;
  for (auto _ : state) {
    invoices = lines = 0;
    table::WorkArea& partners = bench::openArea("partner", 1);
    table::WorkArea& articles = bench::openArea("agtor", 1);
    table::WorkArea& items = bench::openArea("szlatet", 1);
    table::WorkArea& heads = bench::openArea("szlafej", 1);
    for (heads.goTop(); !heads.eof(); heads.skip(1)) {
      const Value date = heads.fieldGet(3);
      if (!date.isDate() || date.asDate() < kFirst || date.asDate() > kLast || heads.deleted()) continue;
      ++invoices;
      const Value nr = heads.fieldGet(1);
      for (int f : {2, 4, 5, 7, 17}) (void)heads.fieldGet(f);
      if (partners.seek(heads.fieldGet(5), false))
        for (const char* f : {"PNEV", "PADO", "PCIM", "PORSZ"}) (void)partners.fieldGet(f);
      if (!items.seek(nr, false)) continue;
      for (; !items.eof() && items.fieldGet(1).stringOr("") == nr.stringOr(""); items.skip(1)) {
        ++lines;
        for (int f : {3, 4, 5}) (void)items.fieldGet(f);
        (void)items.fieldGet("SZTAFA");
        if (articles.seek(items.fieldGet(3), false))
          for (const char* f : {"ANEV", "AMEE", "AAFA"}) (void)articles.fieldGet(f);
      }
    }
    table::workAreas().closeAll();
  }
  state.counters["invoices"] = invoices;
  state.counters["lines"] = lines;
}

void BM_SZLAGYUJT_year(benchmark::State& state) {
  data();
  double invoices = 0, lines = 0;
  for (auto _ : state) {
    tax::exports::AuditRange range{kFirst, kLast, "", ""};
    const auto got = tax::exports::SZLAGYUJT(range);
    invoices = static_cast<double>(got.size());
    lines = 0;
    for (const auto& inv : got) lines += inv.lines.isArray() ? static_cast<double>(inv.lines.asArray()->size()) : 0;
    table::workAreas().closeAll();
  }
  state.counters["invoices"] = invoices;
  state.counters["lines"] = lines;
}

// The report log: invoice j's four rows (closed, token, post, status) on its day; the last day of
// the log is today. `whole` false keeps the last 30 days' rows only.
int g_logRows = 1'000'000;
constexpr int kRowsEach = 4;
constexpr int kLogDays = 400;
const rt::Date kLogLast = rt::Date::fromYmd(2025, 6, 30);

struct Log : bench::DataDir {
  Log() : bench::DataDir("taxlog") {
    rt::registerFunction("SETMEMFILE", [](rt::Args) { return Value("MENTWS01"); }, 0, 0);
    rt::registerFunction("MOZIZ", [](rt::Args) { return Value(); });
    rt::clock::setFixedLocal(2025, 6, 30, 10);
    std::vector<table::FieldDef> fields;
    for (const auto& t : db::Catalogue::builtin().tables())
      if (t.file == "OSSZAMLA")
        for (const auto& f : t.fields) fields.push_back({f.name, f.type, f.width, f.decimals});
    write("WHOLE.DBF", fields, true);
    write("LAST30.DBF", fields, false);
  }
  void write(const char* file, const std::vector<table::FieldDef>& fields, bool whole) {
    const std::string path = (data() / file).string();
    table::createTable(path, fields);
    table::OpenSpec spec;
    spec.file = path;
    spec.shared = false;
    const int area = table::workAreas().use(spec, 0);
    if (area == 0) std::abort();
    table::WorkArea& w = *table::workAreas().area(area);
    const std::string station = tax::OSUSERAZON(w.fieldDef(9).len);
    const int invoices = g_logRows / kRowsEach;
    const char* const results[] = {"Lezárt", "E%09d_Token.xml", "E%09d_ManageInvoice.xml", "DONE"};
    for (int j = 1; j <= invoices; ++j) {
      const rt::Date d = kLogLast + (-static_cast<int64_t>((static_cast<int64_t>(invoices - j) * kLogDays) / invoices));
      if (!whole && d.julian() < (kLogLast + (-30)).julian()) continue;
      for (int k = 0; k < kRowsEach; ++k) {
        char text[40];
        std::snprintf(text, sizeof text, results[k], j);
        w.append();
        w.fieldPut(1, Value(number(j)));
        w.fieldPut(2, Value(k + 1));
        w.fieldPut(3, Value(d));
        w.fieldPut(4, Value("10:00:00"));
        w.fieldPut(5, Value(std::string(text)));
        w.fieldPut(9, Value(station));
      }
    }
    w.commit();
    table::workAreas().close(area);
  }
};

Log& logData() {
  static Log d;
  return d;
}

void logPass(benchmark::State& state, const char* file) {
  logData();
  double listed = 0;
  for (auto _ : state) {
    table::OpenSpec spec;
    spec.file = (logData().data() / file).string();
    spec.shared = true;
    const int area = table::workAreas().use(spec, 0);
    if (area == 0) std::abort();
    table::workAreas().select(area);
    listed = static_cast<double>(tax::scanReportLog(false).size());
    table::workAreas().close(area);
  }
  state.counters["invoices"] = listed;
}
void BM_LogPassWhole(benchmark::State& state) { logPass(state, "WHOLE.DBF"); }
void BM_LogPassLast30Days(benchmark::State& state) { logPass(state, "LAST30.DBF"); }

BENCHMARK(BM_LogPassWhole)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LogPassLast30Days)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareAuditWalk)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SZLAGYUJT_year)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv, {{"--invoices=", &g_invoices, 10}, {"--logrows=", &g_logRows, 400}}, [&] {
    std::printf("invoices: %d, lines: %d, log rows: %d\n", g_invoices, g_invoices * kLinesEach, g_logRows);
  });
}
