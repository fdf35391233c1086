// The invoice settlement over 1,000,000 sales invoice headers (--invoices=N), one in a hundred
// still open (half paid: state 5), the rest settled (state 6), and one payment link each in
// KSZAMBAN to a cash voucher of PTARFEJ (ten links a voucher):
// - the offer of the customer-invoice selection (SZLASEL: the open states sought in the state
//   index, every open invoice's paid amount summed from its links, the offer's rows copied into
//   its work table with their sort keys), its browse answering at once, against a bare walk of
//   the open states' index range with one link seek each. Goal: within 2x.
// - the settled state of 1,000 invoices (SZKESZALL: their links, the vouchers' dates, the
//   headers' amounts, the state written under the record lock) against bare reads of their
//   links, vouchers and headers. Goal: within 2x.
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
#include "db/dict/catalogue.h"
#include "finance/settlement/selection.h"
#include "finance/settlement/settled_state.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"

namespace {

using namespace vab;
using rt::Value;

int g_invoices = 1'000'000;
constexpr int kLinksPerVoucher = 10;
constexpr int kSettleCount = 1000;
int vouchers() { return std::max(1, (g_invoices + kLinksPerVoucher - 1) / kLinksPerVoucher); }

std::string number(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "S%09d", i);
  return buf;
}
bool open(int i) { return i % 100 == 0; }
double amount(int i) { return 1000 + i % 50; }
double paid(int i) { return open(i) ? amount(i) / 2 : amount(i); }
rt::Date day(int i) { return rt::Date::fromYmd(2022, 1, 1) + (i - 1) / 1000; }

struct Data : bench::DataDir {
  double offered = -1;
  Data() : bench::DataDir("settlement") {
    const std::filesystem::path data = this->data();
    std::ofstream(data / "PENZUGY.TXT") << "1";
    for (const auto& t : db::Catalogue::builtin().tables()) {
      for (const char* name : {"KSZAMBAN", "PTARFEJ", "SZAMLAL"}) {
        if (t.file != name || t.variant.size()) continue;
        std::vector<table::FieldDef> fields;
        for (const auto& f : t.fields) fields.push_back({f.name, f.type, f.width, f.decimals});
        std::filesystem::remove(data / (t.file + ".DBF"));
        table::createTable((data / (t.file + ".DBF")).string(), fields);
      }
    }
    openTables();
    rt::callFunction("FILES_KP");
    ::setenv("VAB_WORK_DIR", (dir / "WORK").c_str(), 1);
    // No windows and no questions: the selection's browse counts its rows and leaves at once.
    for (const char* n : {"ABLAKZAR", "MMG", "SETKEY_R"}) rt::registerFunction(n, [](rt::Args) { return Value(); });
    rt::registerFunction("RMESSAGEBOX", [](rt::Args a) {
      std::fprintf(stderr, "message: %s\n", a[3].stringOr("").c_str());
      return Value("N");
    });
    rt::registerFunction("TETBROWSE", [this](rt::Args a) {
      table::WorkArea* w = table::workAreas().area(static_cast<int>(a[13].numberOr(0)));
      offered = w ? static_cast<double>(w->lastRec()) : -1;
      return Value();  // left with Esc
    });
    fill("partner", 500, [](table::WorkArea& w, int i) {
      w.fieldPut(1, Value(i));
      w.fieldPut(2, Value("Partner " + std::to_string(i)));
    });
    bulkFill("szlafej", g_invoices, [](table::WorkArea& w, int i) {
      w.fieldPut("SZAMLSZAM", Value(number(i)));
      w.fieldPut("SZALLDAT", Value(day(i)));
      w.fieldPut("SZAMLDAT", Value(day(i)));
      w.fieldPut("FIZHAT", Value(day(i) + 8));
      w.fieldPut("VEVOKOD", Value(i % 500 + 1));
      w.fieldPut("FIZETOKOD", Value(i % 500 + 1));
      w.fieldPut("FIZETMOD", Value("1 "));
      w.fieldPut("SZOSSZEG", Value::number(amount(i), 2));
      w.fieldPut("LKESZ", Value(open(i) ? 5 : 6));
      w.fieldPut("UTALANDO", Value::number(0, 2));
      if (!open(i)) w.fieldPut("PUTELJDAT", Value(day(i) + 5));
    });
    bulkFill("kszamban", g_invoices, [](table::WorkArea& w, int i) {
      w.fieldPut("KSZAMSZAM", Value(number(i)));
      w.fieldPut("KBIZBANK", Value(0));
      w.fieldPut("KERTEK", Value::number(paid(i), 2));
      w.fieldPut("KPENZTSZ", Value((i - 1) / kLinksPerVoucher + 1));
    });
    bulkFill("ptarfej", vouchers(), [](table::WorkArea& w, int v) {
      w.fieldPut("PTSZAM", Value(v));
      w.fieldPut("PTKIBE", Value("B"));
      w.fieldPut("PTDATUM", Value(day(v * kLinksPerVoucher) + 5));
      w.fieldPut("PTPARKOD", Value(v % 500 + 1));
      w.fieldPut("PTOSSZEG", Value::number(10000, 2));
      w.fieldPut("PTPENZTKOD", Value(1));
    });
    table::workAreas().closeAll();
  }
};

Data& data() {
  static Data d;
  return d;
}

// The engine alone: the open states' range of the state index, each invoice's links sought and
// summed, the open ones kept with the record, the invoice number and the amount.
void BM_BareOfferWalk(benchmark::State& state) {
  data();
  double kept = 0;
  for (auto _ : state) {
    table::WorkArea& heads = bench::openArea("szlafej", bench::orderOfKey("szlafej", "LKESZ"));
    table::WorkArea& links = bench::openArea("kszamban", 1);
    struct Row {
      uint32_t rec;
      Value number;
      double amount;
    };
    std::vector<Row> rows;
    heads.seek(Value(2), true);
    for (; !heads.eof() && heads.fieldGet(13).numberOr(0) < 6; heads.skip(1)) {
      if (heads.deleted()) continue;
      const Value nr = heads.fieldGet(1);
      const double due = heads.fieldGet(12).numberOr(0);
      long long cents = 0;
      if (links.seek(nr, false))
        for (; !links.eof() && links.fieldGet(1).stringOr("") == nr.stringOr(""); links.skip(1))
          if (!links.deleted()) cents += std::llround(links.fieldGet(3).numberOr(0) * 100);
      if (cents < std::llround(due * 100)) rows.push_back({heads.recNo(), nr, due});
    }
    kept = static_cast<double>(rows.size());
    table::workAreas().closeAll();
  }
  state.counters["rows"] = kept;
}

void BM_SZLASEL_offer(benchmark::State& state) {
  Data& d = data();
  const Value states = Value::array({Value(2), Value(3), Value(4), Value(5)});
  for (auto _ : state) {
    d.offered = -1;
    finance::settle::SZLASEL(states, Value("+NBM"));
    table::workAreas().closeAll();
  }
  state.counters["rows"] = d.offered;
}

// The invoices whose state is made again: one in every thousand, half of them open.
std::vector<Value> settleInvoices() {
  std::vector<Value> out;
  const int step = std::max(1, g_invoices / kSettleCount);
  // Odd ones settled, even ones open (a multiple of a hundred).
  for (int k = 1; k <= kSettleCount; ++k) out.push_back(Value(number(std::max(1, k * step - k % 2))));
  return out;
}

// The engine alone: each invoice's links sought and read, each link's voucher sought and its
// date read, the header sought and its amount read.
void BM_BareSettleReads(benchmark::State& state) {
  data();
  const std::vector<Value> invoices = settleInvoices();
  double covered = 0;
  for (auto _ : state) {
    table::WorkArea& heads = bench::openArea("szlafej", 1);
    table::WorkArea& links = bench::openArea("kszamban", 1);
    table::WorkArea& cash = bench::openArea("ptarfej", 1);
    covered = 0;
    for (const Value& nr : invoices) {
      long long cents = 0;
      rt::Date latest;
      if (links.seek(nr, false))
        for (; !links.eof() && links.fieldGet(1).stringOr("") == nr.stringOr(""); links.skip(1)) {
          if (links.deleted()) continue;
          cents += std::llround(links.fieldGet(3).numberOr(0) * 100);
          if (cash.seek(links.fieldGet(4), false) && !cash.deleted()) {
            const Value d = cash.fieldGet(3);
            if (d.isDate() && latest < d.asDate()) latest = d.asDate();
          }
        }
      if (!heads.seek(nr, false)) continue;
      if (std::llabs(cents - std::llround(heads.fieldGet(12).numberOr(0) * 100)) < 50 && !latest.empty()) ++covered;
    }
    table::workAreas().closeAll();
  }
  state.counters["covered"] = covered;
}

void BM_SZKESZALL(benchmark::State& state) {
  data();
  const Value invoices = Value::array(settleInvoices());
  double settled = 0;
  for (auto _ : state) {
    finance::settle::SZKESZALL(invoices, Value("+"));
    table::workAreas().closeAll();
  }
  // How many of them stand settled now.
  table::WorkArea& heads = bench::openArea("szlafej", 1);
  for (const Value& nr : invoices.asArray()->items)
    if (heads.seek(nr, false) && heads.fieldGet(13).numberOr(0) == 6) ++settled;
  table::workAreas().closeAll();
  state.counters["settled"] = settled;
}

BENCHMARK(BM_BareOfferWalk)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SZLASEL_offer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareSettleReads)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SZKESZALL)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv, {{"--invoices=", &g_invoices, kSettleCount}}, [&] {
    std::printf("invoices: %d (%d open), links: %d, vouchers: %d\n", g_invoices, g_invoices / 100, g_invoices, vouchers());
  });
}
