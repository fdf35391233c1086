// Supply lots at size. (1) The allocation (KSZALL) of a sale of 3 and its give-back, among
// 1,000,000 lots of warehouse 1 of which 95 % are used up (each with its usage link), against
// the same among 1,000 lots: the open lots are met through the remainder flag of the lot order,
// so the goal is within 1.5 times. (2) The collection of the report of goods sold at purchase
// cost (ELABELST with its windows stood in) over 1,000,000 invoice lines of 10,000 articles,
// against a bare engine walk of the same lines: in article order, the header of every line (once,
// and as often as the collection looks it up) and the article and its supplies of every article
// sought, one work record written per line and one per article. Goal: within twice the bare walk
// with the same header look-ups. The big tables are written in one pass,
// held alone through the table engine, then indexed once (bulkFill).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "bench_data.h"
#include "db/access/access.h"
#include "db/dict/catalogue.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "stock/lots/allocation.h"
#include "stock/lots/cost_of_sales/report.h"

namespace {

using namespace vab;
using rt::Value;

// The lot and link tables of an installation that keeps lots, and its marker; then the
// descriptors.
void lotTables(const bench::DataDir& d) {
  std::ofstream(d.data() / "EGZAKTAR.TXT") << "";
  for (const char* name : {"BESZALL", "KGYKSZL"}) {
    const db::CatalogueTable* t = db::Catalogue::builtin().table(name);
    if (!t) std::abort();
    std::vector<table::FieldDef> fields;
    for (const auto& f : t->fields) fields.push_back({f.name, f.type, f.width, f.decimals});
    table::createTable((d.data() / (t->file + ".DBF")).string(), fields);
  }
  bench::DataDir::openTables();
  if (!rt::publics::get("lEgzaktAr").logicalOr(false)) std::abort();
}

std::string text(const char* format, int i) {
  char buf[24];
  std::snprintf(buf, sizeof buf, format, i);
  return buf;
}

// `count` lots of article "A-1" in warehouse 1, dated one day after another; all but every
// twentieth used up, each used-up lot with the link of the sale that took it.
struct LotData : bench::DataDir {
  explicit LotData(int count) : bench::DataDir("lots_" + std::to_string(count)) {
    lotTables(*this);
    const auto used = [](int i) { return i % 20 != 0; };
    bulkFill("beszall", count, [&](table::WorkArea& w, int i) {
      w.fieldPut("BSZSORSZ", Value::number(10'000'000 + i));
      w.fieldPut("BSZRAKTAR", Value(1));
      w.fieldPut("BSZCIKK", Value("A-1"));
      w.fieldPut("BSZMENNY", Value::number(5, 3));
      w.fieldPut("BSZKMENNY", Value::number(used(i) ? 5 : 0, 3));
      w.fieldPut("BSZBSZLA", Value::number(i));
      w.fieldPut("BSZBSZTET", Value(1));
      w.fieldPut("BSZBESZAR", Value::number(100 + i % 7, 2));
      w.fieldPut("BSZDESIGN", Value(text("%08d", 19'000'000 + i)));
    });
    bulkFill("kgykszl", count - count / 20, [&](table::WorkArea& w, int n) {
      // The n-th used-up lot: lot numbers skip every twentieth.
      const int lot = n + (n - 1) / 19;
      w.fieldPut("KKSZLA", Value(text("S%09d", lot)));
      w.fieldPut("KKSZTET", Value(1));
      w.fieldPut("KSORSZ", Value::number(10'000'000 + lot));
      w.fieldPut("KMENNY", Value::number(5, 3));
    });
  }
};

// A sale of 3 for a document of its own, then the sale given back: the lots as they were.
void sellAndGiveBack(benchmark::State& state, int count) {
  auto data = std::make_unique<LotData>(count);
  const Value item = Value::array({Value("A-1"), Value::number(3), Value("BENCH00001"), Value::number(150)});
  double value = 0, uncovered = 0;
  for (auto _ : state) {
    table::workAreas().select(table::workAreas().freeArea());
    Value v, open;
    stock::KSZALL(Value(1), Value(1), v, Value(true), item, open);
    value = v.numberOr(0);
    uncovered = open.numberOr(0);
    Value back, none;
    stock::KSZALL(Value(1), Value(-1), back, Value(true), item, none);
  }
  state.counters["value"] = value;
  state.counters["uncovered"] = uncovered;
  table::workAreas().closeAll();
}
void BM_SaleAndGiveBack_1000(benchmark::State& state) { sellAndGiveBack(state, 1'000); }
void BM_SaleAndGiveBack_1000000(benchmark::State& state) { sellAndGiveBack(state, vab::bench::sized(1'000'000, 2'000)); }

// 1,000,000 invoice lines, ten to an invoice, on 10,000 articles, all of March 2025 at site 1,
// each with its settlement price; supplies of every tenth article.
const int kLines = vab::bench::sized(1'000'000, 2'000), kArticles = vab::bench::sized(10'000, 100);
constexpr int kPerInvoice = 10;
std::string article(int i) { return text("A-%05d", i); }

struct SalesData : bench::DataDir {
  SalesData() : bench::DataDir("lots_sales") {
    lotTables(*this);
    const rt::Date day = rt::Date::fromYmd(2025, 3, 10);
    fill("agtor", kArticles, [](table::WorkArea& w, int i) {
      w.fieldPut("ASZAM", Value(article(i)));
      w.fieldPut("ANEV", Value("Cikk " + std::to_string(i)));
      w.fieldPut("AKESZLKEZ", Value("0"));
      w.fieldPut("AAFA", Value("27"));
    });
    fill("bszfej", kArticles / 100, [day](table::WorkArea& w, int i) {
      w.fieldPut("BTELEPKOD", Value(1));
      w.fieldPut("BSZLSZAM", Value(i));
      w.fieldPut("BSZLDAT", Value(day));
    });
    fill("bsztet", kArticles / 10, [](table::WorkArea& w, int n) {
      w.fieldPut("BSZLSZM", Value((n - 1) / 10 + 1));
      w.fieldPut("BTETSZ", Value((n - 1) % 10 + 1));
      w.fieldPut("BCIKKSZAM", Value(article(n * 10)));
      w.fieldPut("BEMENNY", Value::number(100, 3));
      w.fieldPut("BEEGYSAR", Value::number(90, 2));
      w.fieldPut("BTRAKTAR", Value(1));
    });
    bulkFill("szlafej", kLines / kPerInvoice, [day](table::WorkArea& w, int i) {
      w.fieldPut("SZAMLSZAM", Value(text("S%09d", i)));
      w.fieldPut("SZALLDAT", Value(day));
      w.fieldPut("VEVOKOD", Value(1));
      w.fieldPut("KTELEPKOD", Value(1));
    });
    bulkFill("szlatet", kLines, [](table::WorkArea& w, int n) {
      w.fieldPut("SZAMLSZM", Value(text("S%09d", (n - 1) / kPerInvoice + 1)));
      w.fieldPut("TETSZ", Value((n - 1) % kPerInvoice + 1));
      w.fieldPut("CIKKSZAM", Value(article((n * 7) % kArticles + 1)));
      w.fieldPut("ELMENNY", Value::number(1 + n % 4, 2));
      w.fieldPut("ELEGYSAR", Value::number(150, 2));
      w.fieldPut("CFAJTA", Value("1"));
      w.fieldPut("ELSZAMAR", Value::number(100 + n % 5, 2));
      w.fieldPut("STRAKTAR", Value(1));
      w.fieldPut("SZTAFA", Value("27"));
    });
  }
};

SalesData& salesData() {
  static SalesData d;
  return d;
}

// The report's windows stood in: the form read once with March, the column chooser and the
// browse gone at once, no box and no progress.
void reportWithoutWindows() {
  for (const char* n : {"ABLAKNYIT", "ABLAKZAR", "SAYGEN", "HELPCOLLECT", "HELPCLOSE", "MOZIZ", "KIVDBIR", "RESTSETK", "SETKEY_R",
                        "KODBROWSE", "FIELDSEL", "PRINTTESZT"})
    rt::registerFunction(n, [](rt::Args) { return Value(); });
  rt::registerFunction("SAVSETK", [](rt::Args) { return Value::array(); });
  rt::registerFunction("GETGEN", [](rt::Args a) { return a[9]; });
  rt::registerFunction("RMESSAGEBOX", [](rt::Args) { return Value("N"); });
  rt::registerFunction("READMODALR", [](rt::Args) {
    rt::assignVar("dDattol", Value(rt::Date::fromYmd(2025, 3, 1)));
    rt::assignVar("dDatig", Value(rt::Date::fromYmd(2025, 3, 31)));
    return Value(3);
  });
}

void BM_CostOfSalesCollection(benchmark::State& state) {
  salesData();
  reportWithoutWindows();
  for (auto _ : state) {
    stock::cos::ELABELST(Value(false));
    table::workAreas().closeAll();
  }
}

// The same lines walked by the engine alone: per line its header sought (argument: how many
// times; the collection's own look-up and the two of the price arithmetic make 3) and its
// date and site tested, one work record written; per article its record and its supplies
// sought, one work record written.
void BM_BareWalk(benchmark::State& state) {
  SalesData& d = salesData();
  const rt::Date from = rt::Date::fromYmd(2025, 3, 1), to = rt::Date::fromYmd(2025, 3, 31);
  const std::string work = (d.data() / "BARE").string();
  const int seeks = static_cast<int>(state.range(0));
  for (auto _ : state) {
    table::createTable(work + "L.DBF", {{"W1", 'C', 14, 0}, {"SZAMLSZM", 'C', 10, 0}, {"TETSZ", 'N', 3, 0}, {"W4", 'N', 14, 2},
                                        {"W5", 'N', 13, 2}, {"W6", 'N', 15, 2}, {"W7", 'N', 13, 2}, {"W8", 'N', 15, 2}});
    table::createTable(work + "T.DBF", {{"W1", 'C', 14, 0}, {"W2", 'C', 40, 0}, {"W3", 'N', 14, 2}, {"W4", 'N', 15, 2},
                                        {"W5", 'N', 14, 2}, {"W6", 'N', 15, 2}, {"W7", 'N', 15, 2}, {"W9", 'C', 6, 0}});
    table::OpenSpec ls, ts;
    ls.file = work + "L.DBF";
    ls.shared = false;
    ts.file = work + "T.DBF";
    ts.shared = false;
    table::WorkArea& out = *table::workAreas().area(table::workAreas().use(ls, 0));
    table::WorkArea& totals = *table::workAreas().area(table::workAreas().use(ts, 0));
    table::WorkArea& head = bench::openArea("szlafej", 1);
    table::WorkArea& art = bench::openArea("agtor", 1);
    table::WorkArea& supplies = bench::openArea("bsztet", 2);
    table::WorkArea& lines = bench::openArea("szlatet", 2);
    const int date = head.fieldPos("SZALLDAT"), site = head.fieldPos("KTELEPKOD"), name = art.fieldPos("ANEV"), group = art.fieldPos("ACSOP");
    std::string current;
    double qty = 0, cost = 0, net = 0;
    const auto writeRow = [&] {
      if (current.empty()) return;
      art.seek(Value(current), false);
      supplies.seek(Value(current), false);
      double bought = 0;
      for (; !supplies.eof() && rt::rtrim(supplies.fieldGet(3).stringOr("")) == current; supplies.skip(1)) bought += supplies.fieldGet(4).numberOr(0);
      totals.append();
      totals.fieldPut(1, Value(current));
      totals.fieldPut(2, art.fieldGet(name));
      totals.fieldPut(3, Value::number(bought, 2));
      totals.fieldPut(5, Value::number(qty, 2));
      totals.fieldPut(6, Value::number(cost, 2));
      totals.fieldPut(7, Value::number(net, 2));
      totals.fieldPut(8, art.fieldGet(group));
    };
    for (lines.goTop(); !lines.eof(); lines.skip(1)) {
      const std::string code(rt::rtrim(lines.fieldGet(3).stringOr("")));
      if (code != current) {
        writeRow();
        current = code;
        qty = cost = net = 0;
      }
      if (!head.seek(lines.fieldGet(1), false) || head.deleted()) continue;
      // The look-ups of the price arithmetic: the header's currency for the unit price and again
      // for the value (its discount is read from the header where that look-up left it).
      for (int extra = 1; extra < seeks; ++extra) head.seek(lines.fieldGet(1), false);
      const Value day = head.fieldGet(date);
      if (!day.isDate() || day.asDate() < from || to < day.asDate() || head.fieldGet(site).numberOr(0) <= 0) continue;
      const double q = lines.fieldGet(4).numberOr(0), price = lines.fieldGet(5).numberOr(0), settle = lines.fieldGet(8).numberOr(0);
      qty += q;
      cost += q * settle;
      net += q * price;
      out.append();
      out.fieldPut(1, Value(code));
      out.fieldPut(2, lines.fieldGet(1));
      out.fieldPut(3, lines.fieldGet(2));
      out.fieldPut(4, Value::number(q, 2));
      out.fieldPut(5, Value::number(price, 2));
      out.fieldPut(6, Value::number(q * price, 2));
      out.fieldPut(7, Value::number(settle, 2));
      out.fieldPut(8, Value::number(q * settle, 2));
    }
    writeRow();
    table::workAreas().closeAll();
    std::filesystem::remove(work + "L.DBF");
    std::filesystem::remove(work + "T.DBF");
  }
}

BENCHMARK(BM_SaleAndGiveBack_1000)->Unit(benchmark::kMicrosecond)->MinTime(vab::bench::smokeRun() ? 0.001 : 2.0);
BENCHMARK(BM_SaleAndGiveBack_1000000)->Unit(benchmark::kMicrosecond)->MinTime(vab::bench::smokeRun() ? 0.001 : 2.0);
BENCHMARK(BM_BareWalk)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CostOfSalesCollection)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
