// The invoice item list over 1,000,000 invoice lines of 100,000 invoices: SZLAT_LEV's pass with
// a header criterion (performance dates, 10 % of the invoices) and a partner criterion on the
// paying firm's short name (111 of 1,000 partners), both reached from each line through look-ups,
// against the bare engine walk over the lines that makes the same seeks (the invoice by its
// number, its paying firm by code, each when the table does not stand on that key) and the same
// tests. The criteria windows, the
// questions, the sort dialog and the browse are stand-ins that answer at once; the query, the work
// table and its clean-up are the list's own.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_data.h"
#include "platform/rt/dates.h"
#include "platform/rt/types.h"
#include "reports/doclists/item_lists.h"

namespace {

using namespace vab;
using rt::Value;

int gHeaders = 100'000;
constexpr int kLinesEach = 10;
constexpr int kPartners = 1000;
const rt::Date kFirst = rt::Date::fromYmd(2019, 1, 1);

Value arr(std::vector<Value> v) { return Value::array(std::move(v)); }
std::string number(int i) { return rt::padl(std::to_string(i), 10, "0"); }

struct Fixture {
  bench::DataDir dir{"doclists"};
  rt::Date from, to;
  size_t shown = 0;
  Fixture() {
    ::setenv("VAB_WORK_DIR", (dir.dir / "work").c_str(), 1);
    std::filesystem::create_directories(dir.dir / "work");
    bench::DataDir::openTables();
    bench::DataDir::fill("partner", kPartners, [](table::WorkArea& w, int i) {
      w.fieldPut("PSZAM", Value(i));
      w.fieldPut("PRNEV", Value("P" + std::to_string(i)));
    });
    bench::DataDir::bulkFill("szlafej", gHeaders, [](table::WorkArea& w, int i) {
      w.fieldPut("SZAMLSZAM", Value(number(i)));
      w.fieldPut("SZALLDAT", Value(rt::addDays(kFirst, i % 365)));
      w.fieldPut("VEVOKOD", Value((i * 7) % kPartners + 1));
      w.fieldPut("FIZETOKOD", Value(i % kPartners + 1));
    });
    bench::DataDir::bulkFill("szlatet", gHeaders * kLinesEach, [](table::WorkArea& w, int i) {
      const int head = (i - 1) / kLinesEach + 1;
      w.fieldPut("SZAMLSZM", Value(number(head)));
      w.fieldPut("TETSZ", Value((i - 1) % kLinesEach + 1));
      w.fieldPut("CIKKSZAM", Value("C" + std::to_string(i % 5000)));
      w.fieldPut("ELMENNY", Value::number(i % 9 + 1, 2));
      w.fieldPut("ELEGYSAR", Value::number(100, 2));
      w.fieldPut("CFAJTA", Value("1"));
    });
    // 10 % of the invoices: 37 days of the year.
    from = rt::addDays(kFirst, 100);
    to = rt::addDays(kFirst, 136);
    standIns();
  }
  void standIns() {
    rt::registerFunction("GENLEV", [this](rt::Args a) {
      static int calls = 0;
      // Every other window is the Esc that ends the list after its one pass.
      if (++calls % 2 == 0) return arr({});
      std::vector<Value> rows;
      for (size_t i = 0; i < a[5].asArray()->size(); ++i) rows.push_back(arr({Value(), Value()}));
      a.ref(11) = Value("");
      return arr(std::move(rows));
    });
    rt::registerFunction("LEKMMG", [](rt::Args a) {
      const bool yes = a[1].asInt() == 2 || a[1].asInt() == 3;
      if (a.count() >= 2) a.ref(2) = Value(yes);
      return Value(yes);
    });
    rt::registerFunction("SZLAF_LEV2", [this](rt::Args) {
      return arr({arr({arr({Value(from), Value(to)})}), arr({Value(2)}), Value(""), Value("")});
    });
    rt::registerFunction("PART_LEV2", [](rt::Args) {
      return arr({arr({arr({Value("P1"), Value()})}), arr({Value(3)}), Value(""), Value("")});
    });
    rt::registerFunction("LEKABLZAR", [](rt::Args) { return Value(false); });
    rt::registerFunction("ABLAKZAR", [](rt::Args) { return Value(); });
    rt::registerFunction("SORTBEKER", [](rt::Args) { return Value(); });
    rt::registerFunction("MMG", [](rt::Args) { return Value(); });
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      table::WorkArea* w = table::workAreas().area(static_cast<int>(a[13].numberOr(0)));
      shown = w ? w->lastRec() : 0;
      return Value();
    });
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// Each line read, its invoice sought by number and its paying firm by code, both criteria tested.
void BM_BareWalkWithTheSameSeeks(benchmark::State& st) {
  Fixture& f = fixture();
  table::WorkArea& lines = bench::openArea("szlatet", 0);
  table::WorkArea& heads = bench::openArea("szlafej", 1);
  table::WorkArea& partners = bench::openArea("partner", 1);
  size_t hits = 0;
  for (auto _ : st) {
    hits = 0;
    // A look-up seeks only when the table does not stand on the key already, as the query's do.
    Value headKey, partnerKey;
    bool headFound = false, partnerFound = false;
    for (lines.goTop(); !lines.eof(); lines.skip()) {
      const Value kind = lines.fieldGet(7);
      const Value key = lines.fieldGet(1);
      if (!headKey.isString() || headKey.asString() != key.asString()) {
        headFound = heads.seek(key, false);
        headKey = key;
      }
      const rt::Date d = headFound ? heads.fieldGet(2).asDate() : rt::Date();
      const bool dated = headFound && !(d < f.from) && !(f.to < d);
      const Value payerCode = headFound ? heads.fieldGet(6) : Value();
      // The criteria are tested in their order: the partner only for a line whose date holds.
      if (dated && (!partnerKey.isNumeric() || !payerCode.isNumeric() || partnerKey.asNumber() != payerCode.asNumber())) {
        partnerFound = partners.seek(payerCode, false);
        partnerKey = payerCode;
      }
      const bool payer = dated && partnerFound && partners.fieldGet(3).asString().starts_with("P1");
      if (dated && payer && (kind.asString() == "1" || kind.asString() == " ")) ++hits;
    }
  }
  st.counters["selected"] = static_cast<double>(hits);
}
BENCHMARK(BM_BareWalkWithTheSameSeeks)->Unit(benchmark::kMillisecond)->Iterations(3);

// The list's pass: item, header and partner criteria, the query into a work table, the browse.
void BM_InvoiceItemListWithHeaderAndPartnerCriteria(benchmark::State& st) {
  Fixture& f = fixture();
  for (auto _ : st) doclists::SZLAT_LEV(Value(0));
  st.counters["selected"] = static_cast<double>(f.shown);
}
BENCHMARK(BM_InvoiceItemListWithHeaderAndPartnerCriteria)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv, {{"--invoices=", &gHeaders, 100}}, [] {
    std::printf("%d invoices, %d lines, %d partners\n", gHeaders, gHeaders * kLinesEach, kPartners);
  });
}
