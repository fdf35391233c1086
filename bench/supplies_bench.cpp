// The incoming-supply runs over 1,000,000 supply items of 100,000 supplies and 20,000 articles.
// Goals: the settlement-price run (ELSZARAKT) within twice the bare engine walk of the items in
// article order with one header seek per article; the supplies of one article (1,000 items) and
// the totals of one 20-item supply each within 1.5 times the same call at 10,000 items.
//
// ELSZARAKT: the registered entry point, the progress window standing in; the stock table is
// empty, so the time is that of the item walk and the article writes. BSZFEJTET_LST of one
// article: its items from the article index into the work table, their totals, the browse
// standing in and walking the rows it is given. BBSZLAOSSZ: the totals of supply 1 summed from
// its items, the item table current in number order as in the item form.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_data.h"
#include "db/access/access.h"
#include "db/dict/catalogue.h"
#include "db/dict/create.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "purchase/supplies/article_supplies.h"
#include "purchase/supplies/supply_totals.h"

namespace {

using namespace vab;
using rt::Value;

const int kArticles = vab::bench::sized(20'000, 200);
const char* const kOneArticle = "X00001";

std::string articleNumber(int i) { return "A" + rt::padl(std::to_string(i), 5, "0"); }

// `items` supply items: the first 20 are supply 1, the rest ten to a supply; every
// (items / 1000)-th item is of the one article, so that it has 1,000 items at any size.
struct Data : bench::DataDir {
  int items, supplies;
  explicit Data(int n) : bench::DataDir("supplies_" + std::to_string(n)), items(n), supplies(1 + (n - 20 + 9) / 10) {
    rt::clock::setFixedLocal(2025, 3, 14, 10);
    for (const auto& t : db::Catalogue::builtin().tables()) {
      for (const char* name : {"BSZFEJ", "BSZTET", "RAKTAR"}) {
        if (t.file != name || std::filesystem::exists(data() / (t.file + ".DBF"))) continue;
        std::vector<table::FieldDef> fields;
        for (const auto& f : t.fields) fields.push_back({f.name, f.type, f.width, f.decimals});
        table::createTable((data() / (t.file + ".DBF")).string(), fields);
      }
    }
    openTables();
    bulkFill("agtor", kArticles, [](table::WorkArea& w, int k) {
      w.fieldPut("ASZAM", Value(k == 1 ? std::string(kOneArticle) : articleNumber(k)));
      w.fieldPut("ANEV", Value("Áru " + std::to_string(k)));
      w.fieldPut("AAFA", Value(k % 4 == 0 ? "5" : "27"));
      w.fieldPut("AELSZAR", Value::number(10 + k % 7, 2));
    });
    bulkFill("bszfej", supplies, [](table::WorkArea& w, int k) {
      w.fieldPut(1, Value(k % 3 + 1));
      w.fieldPut(2, Value(k));
      w.fieldPut(3, Value("SZ-" + std::to_string(k)));
      w.fieldPut(4, Value(rt::Date::fromYmd(2025, 1, 1) + k % 70));
      w.fieldPut(5, Value(k % 40 + 1));
      const bool euro = k % 5 == 0;
      w.fieldPut(6, Value(euro ? "EUR" : "HUF"));
      w.fieldPut(7, Value::number(euro ? 400 : 1, 5));
    });
    const int every = n / 1000;
    bulkFill("bsztet", n, [every](table::WorkArea& w, int k) {
      w.fieldPut(1, Value(k <= 20 ? 1 : (k - 21) / 10 + 2));
      w.fieldPut(2, Value(k <= 20 ? k : (k - 21) % 10 + 1));
      w.fieldPut(3, Value(k % every == 0 ? std::string(kOneArticle) : articleNumber((k * 13) % kArticles + 1)));
      w.fieldPut(4, Value::number(2 + k % 5, 2));
      w.fieldPut(5, Value::number(100 + k % 17, 2));
      w.fieldPut(6, Value::number(90 + k % 13, 2));
      w.fieldPut(8, Value(k % 3 + 1));
    });
    table::workAreas().closeAll();
  }
};

// The data directories, dropped before the program's statics go.
std::unique_ptr<Data> big, small;

// The data directory of one size, current for the task.
Data& use(int n) {
  std::unique_ptr<Data>& d = n >= 1'000'000 ? big : small;
  if (!d) d = std::make_unique<Data>(n);
  table::workAreas().closeAll();
  rt::setTaskDataDir(d->data().string());
  rt::setDefaultDataDir(d->data().string());
  rt::callFunction("FILESTPH");
  rt::callFunction("FILES");
  return *d;
}

// The browses walk the rows they are given and count them; the progress window and the boxes
// show nothing.
struct StandIns {
  double listed = 0;
  StandIns() {
    const auto walk = [this](rt::Args a) {
      table::WorkArea* w = table::workAreas().area(static_cast<int>(a[13].numberOr(0)));
      double n = 0;
      if (w)
        for (w->goTop(); !w->eof(); w->skip(1)) ++n;
      listed = n;
      return Value();
    };
    rt::registerFunction("KODBROWSE", walk);
    rt::registerFunction("TETBROWSE", walk);
    rt::registerFunction("NINCSADAT", [this](rt::Args) {
      listed = 0;
      return Value();
    });
    for (const char* f : {"MOZIZ", "KIVDBIR", "ABLAKNYIT", "ABLAKZAR", "RMESSAGEBOX"})
      rt::registerFunction(f, [](rt::Args) { return Value(); });
  }
};

StandIns& standIns() {
  static StandIns s;
  return s;
}

table::WorkArea& openArea(const char* name, int order) {
  if (!DBSELECT(rt::publics::get(name), Value(false), Value(order))) std::abort();
  return *table::workAreas().currentArea();
}

// Every item in article order, the article's last live item kept, its header sought once per
// article.
void BM_BareArticleWalk(benchmark::State& state) {
  use(vab::bench::sized(static_cast<int>(state.range(0)), 2000));
  double found = 0;
  for (auto _ : state) {
    table::WorkArea& heads = openArea("bszfej", 1);
    table::WorkArea& items = openArea("bsztet", 2);
    std::string last;
    Value supply;
    double price = 0, sum = 0;
    int n = 0;
    const auto finish = [&] {
      if (last.empty() || !heads.seek(supply, false)) return;
      sum += price * heads.fieldGet(7).numberOr(1);
      ++n;
    };
    for (items.goTop(); !items.eof(); items.skip(1)) {
      if (items.deleted()) continue;
      std::string article(rt::rtrim(items.fieldGet(3).stringOr("")));
      if (article.empty()) continue;
      if (article != last) finish();
      last = std::move(article);
      price = items.fieldGet(5).numberOr(0);
      supply = items.fieldGet(1);
    }
    finish();
    benchmark::DoNotOptimize(sum);
    found = n;
    table::workAreas().closeAll();
  }
  state.counters["articles"] = found;
}

void BM_ELSZARAKT(benchmark::State& state) {
  use(vab::bench::sized(static_cast<int>(state.range(0)), 2000));
  standIns();
  for (auto _ : state) {
    rt::callFunction("ELSZARAKT");
    table::workAreas().closeAll();
  }
}

void BM_BSZFEJTET_LST_OneArticle(benchmark::State& state) {
  use(vab::bench::sized(static_cast<int>(state.range(0)), 2000));
  StandIns& s = standIns();
  for (auto _ : state) {
    purchase::supplies::BSZFEJTET_LST(Value(0), Value(kOneArticle), Value());
    table::workAreas().closeAll();
  }
  state.counters["listed"] = s.listed;
}

// The totals of supply 1 (20 items), summed afresh at every call.
void BM_BBSZLAOSSZ(benchmark::State& state) {
  use(vab::bench::sized(static_cast<int>(state.range(0)), 2000));
  openArea("bszfej", 1);
  openArea("bsztet", 1);
  double gross = 0;
  for (auto _ : state) gross = purchase::supplies::BBSZLAOSSZ(Value(1)).gross;
  table::workAreas().closeAll();
  state.counters["gross"] = gross;
}

BENCHMARK(BM_BareArticleWalk)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ELSZARAKT)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BSZFEJTET_LST_OneArticle)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_BBSZLAOSSZ)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond)->Iterations(500);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  big.reset();
  small.reset();
  return 0;
}
