// The administrator's jobs over `--lines` invoice lines (1,000,000) of `--invoices` invoices
// (100,000, ten lines each) and 10,000 articles: the four-digit-year conversion (the job of
// KONV2000 without its question and its end of the program) where the invoice lines are the
// only table still narrow, against a plain DBCONV of the same table to the wider identifier
// (goal: within 1.5 times); the VAT codes of the invoice lines set again (AFABEALLIT), against
// the bare walk over the lines in number order reading each header once (goal: within twice),
// and against the same walk with the work each line cannot do without (its article sought, a
// changed code written under the record lock); and the list of articles without stock that
// have not moved since a day (NEMMOZOG), against the bare walk over the articles seeking each
// in the six item tables by the article index (goal: within twice). The narrow table is copied
// back before each conversion and the lines' codes set back before each VAT pass, outside the
// measured time; the progress, the notices and the list's picker are stand-ins that answer at
// once.
//
// The invoice lines name 9,000 of the articles; the other item tables (supplies, goods
// movements, customer and supplier orders, delivery notes where the installation has them)
// hold a few lines of every article, the last thousand articles only before the day; every
// fifth article is in stock.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_data.h"
#include "db/access/access.h"
#include "db/engine/engine.h"
#include "platform/rt/dates.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "tools/maintenance/vat_codes.h"
#include "tools/maintenance/year2000.h"

namespace {

using namespace vab;
using rt::Value;
namespace fs = std::filesystem;

int gInvoices = 100'000;
int gLines = 1'000'000;
constexpr int kArticles = 10'000;
constexpr int kMoving = 9000;  // the articles the invoice lines name
constexpr int kPartners = 1000;
constexpr int kNarrow = 8;
const rt::Date kSince = rt::Date::fromYmd(2026, 7, 1);

int linesEach() { return std::max(1, gLines / gInvoices); }
// The invoice number with the century, and as the lines hold it before the conversion.
std::string number(int i) { return "2026" + rt::padl(std::to_string(i), 6, "0"); }
std::string narrow(int i) { return number(i).substr(2); }

// The conversion, which must get through.
void convert() {
  std::vector<std::string> left;
  if (tools::convertYear2000(&left)) return;
  std::fprintf(stderr, "conversion not done:");
  for (const std::string& t : left) std::fprintf(stderr, " %s", t.c_str());
  std::fprintf(stderr, "\n");
  std::abort();
}

std::vector<table::FieldDef> structureOf(const char* name) {
  if (!DBSELECT(rt::publics::get(name), Value(false), Value(0))) std::abort();
  std::vector<table::FieldDef> f = table::workAreas().currentArea()->structure();
  table::workAreas().closeAll();
  return f;
}

struct Fixture {
  enum class Lines { Narrow, Plain, Converted };
  bench::DataDir dir{"maintenance"};
  fs::path kept;
  Lines state = Lines::Narrow;
  Fixture() {
    dir.useWorkDir();
    kept = dir.dir / "kept";
    fs::create_directories(kept);
    for (const char* name : {"MOZIZ", "ABLAKNYIT", "ABLAKZAR"})
      rt::registerFunction(name, [](rt::Args) { return Value(); });
    rt::registerFunction("RMESSAGEBOX", [](rt::Args a) {
      std::fprintf(stderr, "%s\n", a[3].stringOr("").c_str());
      return Value();
    });
    bench::DataDir::openTables();
    bench::DataDir::fillPartners(kPartners);
    bench::DataDir::fillArticles(kArticles, [](table::WorkArea& w, int i) { w.fieldPut("AAFA", Value(i % 5 == 0 ? "18" : "27")); });
    bench::DataDir::bulkFill("szlafej", gInvoices, [](table::WorkArea& w, int i) {
      w.fieldPut("SZAMLSZAM", Value(number(i)));
      w.fieldPut("SZALLDAT", Value(rt::addDays(rt::Date::fromYmd(2026, 1, 1), i % 293)));
      w.fieldPut("VEVOKOD", Value(i % kPartners + 1));
      w.fieldPut("FIZETOKOD", Value(i % kPartners + 1));
      if (i % 20 == 0) {
        w.fieldPut("DEVNEM", Value("EUR"));
        w.fieldPut("DEVSZORZ", Value::number(390, 5));
      }
    });
    // The invoice lines as an installation of two-digit years holds them: the number narrow.
    std::vector<table::FieldDef> fields = structureOf("szlatet");
    fields[0].len = kNarrow;
    if (!DBCONV(rt::publics::get("szlatet"), table::structureToArray(fields))) std::abort();
    const int each = linesEach();
    bench::DataDir::bulkFill("szlatet", gLines, [each](table::WorkArea& w, int i) {
      w.fieldPut("SZAMLSZM", Value(narrow((i - 1) / each + 1)));
      w.fieldPut("TETSZ", Value((i - 1) % each + 1));
      w.fieldPut("CIKKSZAM", Value("C" + std::to_string(i % kMoving)));
      w.fieldPut("ELMENNY", Value::number(i % 9 + 1, 2));
      w.fieldPut("ELEGYSAR", Value::number(100 + i % 37 * 0.1, 2));
      w.fieldPut("CFAJTA", Value(i % 50 == 0 ? "0" : "1"));
      w.fieldPut("SZTAFA", Value("27"));
    });
    table::workAreas().closeAll();
    for (const fs::path& p : lineFiles(dir.data())) fs::copy_file(p, kept / p.filename());
  }
  // The invoice lines' table with its memo and index files.
  static std::vector<fs::path> lineFiles(const fs::path& folder) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(folder))
      if (rt::upper(e.path().filename().string()).starts_with("SZLAT")) out.push_back(e.path());
    return out;
  }
  void restoreNarrow() {
    if (state == Lines::Narrow) return;
    table::workAreas().closeAll();
    for (const fs::path& p : lineFiles(dir.data())) fs::remove(p);
    for (const fs::path& p : lineFiles(kept)) fs::copy_file(p, dir.data() / p.filename());
    state = Lines::Narrow;
  }
  void converted() {
    if (state == Lines::Converted) return;
    restoreNarrow();
    convert();
    state = Lines::Converted;
  }
  // Every line's VAT code back to the one the fill gave, as before a change of the rules.
  void staleCodes() {
    table::workAreas().closeAll();
    if (!DBSELECT(rt::publics::get("szlatet"), Value(false), Value(0))) std::abort();
    table::OpenSpec spec;
    spec.file = table::workAreas().currentArea()->file().path();
    spec.engine = table::workAreas().currentArea()->engine();
    spec.shared = false;
    table::workAreas().closeAll();
    const int area = table::workAreas().use(spec, 0);
    if (area == 0) std::abort();
    table::WorkArea& w = *table::workAreas().area(area);
    const int pos = w.fieldPos("SZTAFA");
    for (w.goTop(); !w.eof(); w.skip(1))
      if (w.fieldGet(pos).stringOr("") != "27") w.fieldPut(pos, Value("27"));
    w.commit();
    table::workAreas().close(area);
  }
  double width() {
    const auto f = structureOf("szlatet");
    return f[0].len;
  }
  // The stock and the other item tables of the list of articles that have not moved.
  bool moved = false;
  void movements() {
    if (moved) return;
    moved = true;
    bench::DataDir::fill("raktar", kArticles, [](table::WorkArea& w, int i) {
      w.fieldPut("RAKSZAM", Value(1));
      w.fieldPut("RASZAM", Value(article(i - 1)));
      w.fieldPut("RNYITOKM", Value::number(i % 5 == 0 ? 2 : 0, 3));
    });
    // Documents of five lines, every other one dated on or after the day and naming only articles
    // that move, the rest before it naming any.
    auto documents = [](const char* head, const char* items, int count, const char* numberField, bool textNumber,
                        const char* dateField, const char* lineNumber, const char* lineNo, const char* articleField) {
      bench::DataDir::fill(head, count, [=](table::WorkArea& w, int d) {
        w.fieldPut(numberField, textNumber ? Value(rt::padl(std::to_string(d), 10, "0")) : Value(d));
        w.fieldPut(dateField, Value(dayOf(d)));
      });
      bench::DataDir::fill(items, count * 5, [=](table::WorkArea& w, int i) {
        const int d = (i - 1) / 5 + 1, l = (i - 1) % 5 + 1;
        w.fieldPut(lineNumber, textNumber ? Value(rt::padl(std::to_string(d), 10, "0")) : Value(d));
        w.fieldPut(lineNo, Value(l));
        w.fieldPut(articleField, Value(articleOf(d, d * 7 + l * 1301)));
      });
    };
    documents("bszfej", "bsztet", 4000, "BSZLSZAM", false, "BSZLDAT", "BSZLSZM", "BTETSZ", "BCIKKSZAM");
    documents("rendfej", "rendtet", 2000, "RRENDSZAM", false, "RRENDDAT", "RTRENDSZAM", "RTTETSZ", "RTCIKKSZAM");
    documents("srendfej", "srendtet", 2000, "SRENDSZAM", false, "SRENDDAT", "STRENDSZAM", "STTETSZ", "STCIKKSZAM");
    if (VANDBFILE("SZALLTET"))
      documents("szallfej", "szalltet", 2000, "SZAMLSZAM", true, "SZALLDAT", "SZAMLSZM", "TETSZ", "CIKKSZAM");
    bench::DataDir::fill("forg", 50'000, [](table::WorkArea& w, int i) {
      w.fieldPut("FSZAM", Value(i));
      w.fieldPut("FDATUM", Value(dayOf(i)));
      w.fieldPut("FCIKK", Value(articleOf(i, i * 3)));
    });
  }
  static std::string article(int n) { return "C" + std::to_string(n); }
  // Document d's day: an even one before the day, an odd one on or after it.
  static rt::Date dayOf(int d) { return d % 2 == 0 ? rt::addDays(rt::Date::fromYmd(2025, 1, 1), d % 360) : rt::addDays(kSince, d % 120); }
  static std::string articleOf(int d, int n) { return article(d % 2 == 0 ? n % kArticles : n % kMoving); }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_PlainWideningOfTheLines(benchmark::State& st) {
  Fixture& f = fixture();
  for (auto _ : st) {
    st.PauseTiming();
    f.restoreNarrow();
    std::vector<table::FieldDef> fields = structureOf("szlatet");
    fields[0].len = 10;
    st.ResumeTiming();
    if (!DBCONV(rt::publics::get("szlatet"), table::structureToArray(fields))) std::abort();
    f.state = Fixture::Lines::Plain;
  }
  st.counters["width"] = f.width();
}
BENCHMARK(BM_PlainWideningOfTheLines)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FourDigitYearsOfTheLines(benchmark::State& st) {
  Fixture& f = fixture();
  for (auto _ : st) {
    st.PauseTiming();
    f.restoreNarrow();
    st.ResumeTiming();
    convert();
    f.state = Fixture::Lines::Converted;
  }
  st.counters["width"] = f.width();
  // The last line's number with its century.
  table::WorkArea& w = bench::openArea("szlatet", 0);
  w.goBottom();
  st.counters["century"] = w.fieldGet(1).stringOr("").starts_with("2026");
  table::workAreas().closeAll();
}
BENCHMARK(BM_FourDigitYearsOfTheLines)->Unit(benchmark::kMillisecond)->Iterations(3);

// The lines in number order; at each new number its header sought and its partner, rate and
// performance date read; `line(lines)` does what else a line takes.
template <class Line>
void walkLines(benchmark::State& st, Line line) {
  size_t headers = 0, lines = 0;
  table::WorkArea& h = bench::openArea("szlafej", 1);
  table::WorkArea& l = bench::openArea("szlatet", 1);
  std::string last;
  for (l.goTop(); !l.eof(); l.skip(1)) {
    const std::string doc = l.fieldGet(1).stringOr("");
    if (lines++ == 0 || doc != last) {
      last = doc;
      if (h.seek(Value(doc), false)) {
        benchmark::DoNotOptimize(h.fieldGet(6));
        benchmark::DoNotOptimize(h.fieldGet(20));
        benchmark::DoNotOptimize(h.fieldGet(2));
        ++headers;
      }
    }
    line(l);
  }
  table::workAreas().closeAll();
  st.counters["headers"] = static_cast<double>(headers);
  st.counters["lines"] = static_cast<double>(lines);
}

void BM_BareLineWalkReadingEachHeaderOnce(benchmark::State& st) {
  fixture().converted();
  for (auto _ : st) walkLines(st, [](table::WorkArea&) {});
}
BENCHMARK(BM_BareLineWalkReadingEachHeaderOnce)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same walk, and for each line its article sought and its VAT code read, and a line whose
// code differs written under its record lock: the work a line of the job cannot do without.
void BM_BareLineWalkWithAnArticleSeekAndALockedWriteALine(benchmark::State& st) {
  Fixture& f = fixture();
  f.converted();
  for (auto _ : st) {
    st.PauseTiming();
    f.staleCodes();
    st.ResumeTiming();
    table::WorkArea& a = bench::openArea("agtor", bench::orderOfKey("agtor", "ASZAM"));
    const size_t width = static_cast<size_t>(a.fieldDef(1).len);
    const int vatPos = a.fieldPos("AAFA");
    int linePos = 0;
    walkLines(st, [&](table::WorkArea& l) {
      if (linePos == 0) linePos = l.fieldPos("SZTAFA");
      const Value stored = l.fieldGet(linePos);
      Value vat = stored;
      if (a.seek(Value(rt::padr(std::string(rt::rtrim(l.fieldGet(3).stringOr(""))), width)), false)) vat = a.fieldGet(vatPos);
      if (vat.stringOr("") != stored.stringOr("") && DB_IO(Value(l.number()), DBIO_RLOCK)) {
        l.fieldPut(linePos, vat);
        DB_IO(Value(l.number()), DBIO_UNLOCK);
      }
    });
  }
}
BENCHMARK(BM_BareLineWalkWithAnArticleSeekAndALockedWriteALine)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_VatCodesOfTheLinesSetAgain(benchmark::State& st) {
  Fixture& f = fixture();
  f.converted();
  tools::VatCodeRun run;
  for (auto _ : st) {
    st.PauseTiming();
    f.staleCodes();
    st.ResumeTiming();
    run = tools::AFABEALLIT(Value(), false);
    table::workAreas().closeAll();
  }
  st.counters["written"] = run.written;
  st.counters["closed"] = run.closed;
}
BENCHMARK(BM_VatCodesOfTheLinesSetAgain)->Unit(benchmark::kMillisecond)->Iterations(3);

// The job run again over lines that hold their codes already: nothing to write.
void BM_VatCodesOfTheLinesUnchanged(benchmark::State& st) {
  Fixture& f = fixture();
  f.converted();
  tools::VatCodeRun run = tools::AFABEALLIT(Value(), false);
  table::workAreas().closeAll();
  for (auto _ : st) {
    run = tools::AFABEALLIT(Value(), false);
    table::workAreas().closeAll();
  }
  st.counters["written"] = run.written;
}
BENCHMARK(BM_VatCodesOfTheLinesUnchanged)->Unit(benchmark::kMillisecond)->Iterations(3);

// The item tables of the list in the order it searches them, each in its order on the article.
struct ItemOrder {
  const char* table;
  int order;
};
constexpr ItemOrder kItemOrders[] = {{"szlatet", 2}, {"szalltet", 2}, {"bsztet", 2}, {"forg", 2}, {"rendtet", 3}, {"srendtet", 3}};

// The articles in number order, each sought in every item table by the article index.
void BM_BareArticleWalkSeekingEachItemTable(benchmark::State& st) {
  Fixture& f = fixture();
  f.converted();
  f.movements();
  size_t articles = 0, found = 0;
  for (auto _ : st) {
    articles = found = 0;
    std::vector<std::pair<table::WorkArea*, size_t>> items;
    for (const ItemOrder& o : kItemOrders) {
      if (std::string_view(o.table) == "szalltet" && !VANDBFILE("SZALLTET")) continue;
      table::WorkArea& t = bench::openArea(o.table, o.order);
      items.emplace_back(&t, static_cast<size_t>(t.fieldDef(std::string_view(o.table) == "forg" ? 6 : 3).len));
    }
    table::WorkArea& a = bench::openArea("agtor", 1);
    for (a.goTop(); !a.eof(); a.skip(1), ++articles) {
      const std::string code(rt::rtrim(a.fieldGet(1).stringOr("")));
      for (auto& [t, width] : items) found += t->seek(Value(rt::padr(code, width)), false);
    }
    table::workAreas().closeAll();
  }
  st.counters["articles"] = static_cast<double>(articles);
  st.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_BareArticleWalkSeekingEachItemTable)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ArticlesThatHaveNotMoved(benchmark::State& st) {
  Fixture& f = fixture();
  f.converted();
  f.movements();
  size_t listed = 0;
  rt::registerFunction("BVALASZT", [&listed](rt::Args a) {
    listed = a[3].isArray() ? a[3].asArray()->items.size() : 0;
    return Value();
  });
  for (auto _ : st) {
    rt::callFunction("NEMMOZOG", {Value(kSince)});
    table::workAreas().closeAll();
  }
  st.counters["listed"] = static_cast<double>(listed);
}
BENCHMARK(BM_ArticlesThatHaveNotMoved)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv, {{"--invoices=", &gInvoices, 100}, {"--lines=", &gLines, 100}}, [] {
    std::printf("%d invoices, %d invoice lines, %d articles, %d partners\n", gInvoices, gLines, kArticles, kPartners);
  });
}
