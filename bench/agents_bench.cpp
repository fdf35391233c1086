// The turnover per agent and product group (UGYNLST1) over 1,000,000 invoice lines of 100,000
// invoices of 20 agents and 5,000 articles, a period of 10 % of the invoices: the report's pass
// (lines by article, the header of each line sought, the group test, the line's forint value,
// the per-article totals written per agent and group), its work table and the totals of its
// browse, against the bare engine walk over the lines by article with the same header look-ups
// and the same line arithmetic. The dialog and the browse are stand-ins that answer at once.
#include <benchmark/benchmark.h>

#include <map>
#include <span>
#include <string>

#include "invoice_lines.h"
#include "master/prices/stored_lines.h"
#include "platform/rt/dates.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "reports/agents/agent_turnover.h"

namespace {

using namespace vab;
using rt::Value;

using bench::kArticles;
using bench::kLinesEach;

int gHeaders = 100'000;
constexpr int kAgents = 20;

struct Totals {
  double purchase = 0, sales = 0;
  size_t rows = 0;
};

struct Fixture : bench::InvoiceLines {
  Totals listed;
  std::map<std::string, Value> fields;
  Fixture()
      : InvoiceLines(
            "agents", gHeaders,
            [](table::WorkArea& w, int i) {
              w.fieldPut("ACSOP", Value("G" + std::to_string(i % 7)));
              w.fieldPut("AKESZLKEZ", Value(i % 50 == 0 ? "N" : ""));
            },
            [](table::WorkArea& w, int i) { w.fieldPut("SZUGYNOK", Value(i % kAgents + 1)); },
            [](table::WorkArea& w, int i) { w.fieldPut("ELSZAMAR", Value::number(80 + i % 11, 2)); }) {
    standIns();
  }
  void standIns() {
    for (const char* name : {"ABLAKNYIT", "SAYGEN", "HELPCOLLECT", "HELPCLOSE", "ABLAKZAR", "MOZIZ"})
      rt::registerFunction(name, [](rt::Args) { return Value(); });
    rt::registerFunction("GETGEN", [this](rt::Args a) {
      fields[rt::upper(a[9].stringOr(""))] = a[8];
      return Value();
    });
    // The clerk types the period and accepts.
    rt::registerFunction("READMODALR", [this](rt::Args) {
      for (const auto& [name, v] : std::map<std::string, Value>{{"DDATOL", Value(from)}, {"DDATIG", Value(to)}}) {
        std::vector<Value> args{v};
        if (fields[name].isBlock()) fields[name].asBlock()->call(rt::Args(std::span<Value>(args)));
      }
      return Value(3);
    });
    // The footer's totals of purchase and sales value over the browsed rows.
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      listed = {};
      bench::eachListedRow(a, [this](table::WorkArea& work) {
        listed.purchase = rt::money::add(listed.purchase, work.fieldGet(2).numberOr(0));
        listed.sales = rt::money::add(listed.sales, work.fieldGet(3).numberOr(0));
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
  st.counters["sales"] = t.sales;
  st.counters["purchase"] = t.purchase;
}

// The lines by article, each line's invoice sought by its number, the period and the price
// tested; for a counting line the purchase and the forint value added up per agent.
void BM_BareWalkByArticleWithTheSameHeaderLookUps(benchmark::State& st) {
  Fixture& f = fixture();
  table::WorkArea& heads = bench::openArea("szlafej", 1);
  table::WorkArea& lines = bench::openArea("szlatet", 2);
  const int agentPos = heads.fieldPos("SZUGYNOK");
  Totals t;
  for (auto _ : st) {
    t = {};
    std::map<double, std::pair<double, double>> perAgent;
    table::workAreas().select(lines.number());
    for (lines.goTop(); !lines.eof(); lines.skip()) {
      if (!heads.seek(lines.fieldGet(1), false)) continue;
      const rt::Date d = heads.fieldGet(2).asDate();
      if (d < f.from || f.to < d || lines.fieldGet(5).numberOr(0) <= 0) continue;
      const double rate = heads.fieldGet(20).numberOr(0);
      const prices::KnownLineHeader known(heads);
      table::workAreas().select(lines.number());
      auto& s = perAgent[heads.fieldGet(agentPos).numberOr(0)];
      s.first = rt::money::add(s.first, lines.fieldGet(4).numberOr(0) * lines.fieldGet(8).numberOr(0));
      s.second = rt::money::add(s.second, rt::val(prices::SZFTSZAM(1, Value::number(rate == 0 ? 1 : rate))).value);
    }
    for (const auto& [agent, s] : perAgent) {
      t.purchase = rt::money::add(t.purchase, s.first);
      t.sales = rt::money::add(t.sales, s.second);
      ++t.rows;
    }
  }
  report(st, t);
}
BENCHMARK(BM_BareWalkByArticleWithTheSameHeaderLookUps)->Unit(benchmark::kMillisecond)->Iterations(3);

// The report's pass, its work table and its browse totals.
void BM_TurnoverPerAgentAndGroup(benchmark::State& st) {
  Fixture& f = fixture();
  for (auto _ : st) agents::UGYNLST1();
  report(st, f.listed);
}
BENCHMARK(BM_TurnoverPerAgentAndGroup)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv, {{"--invoices=", &gHeaders, 100}}, [] {
    std::printf("%d invoices, %d lines, %d articles, %d agents\n", gHeaders, gHeaders * kLinesEach, kArticles, kAgents);
  });
}
