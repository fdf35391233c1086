// The cash voucher lists over 1,000,000 items of 250,000 vouchers (four items each): the uncoded
// item check (PENZTKONTELL: every item walked in voucher order, each voucher's header sought
// once, each item's account sought in the chart) and the crediting list with the legal-title
// criterion (PTJOVAIR: every header walked, each voucher's items sought and walked for the
// title), each against a bare engine walk with the same seeks. Goal: each within three times its
// bare walk. The number of items is the first argument (--items=N), 1,000,000 when not given.
//
// The closing side over 1,000,000 vouchers of 10 desks (--vouchers=N) over a thousand days, each
// desk closed once at the end of the first year, desk 10 a currency desk (EUR) with its stock
// fields: the desk balances (PTEGYENL's computing step, collectBalances) against a bare walk of
// PTARFEJ in number order, the totals of a 30-day month of 30,000 vouchers (PZAR) against a bare
// walk in date order, and the currency stock rewrite from the desk's first voucher (PTDEVKUJRA,
// 100,000 vouchers rewritten) against a walk locking and writing the same vouchers. Goals: 2x, 2x
// and 3x.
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
#include "finance/cash/voucher_window.h"
#include "finance/cash_closing/balances.h"
#include "finance/cash_closing/closing.h"
#include "finance/cash_closing/currency_stock.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"

namespace vab::finance::cash {
void PENZTKONTELL();
void PTJOVAIR();
}  // namespace vab::finance::cash

namespace {

using namespace vab;
using rt::Value;

constexpr int kItemsPerVoucher = 4;
int g_items = 1'000'000;
int vouchers() { return std::max(1, g_items / kItemsPerVoucher); }

const char* kWanted = "  7";  // the legal title of the crediting criterion
std::string title(int item) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%3d", item % 10);
  return buf;
}
// One item in 20 has an account the chart does not know.
std::string account(int item) { return item % 20 == 0 ? "999" : "311"; }
rt::Date day(int v) { return rt::Date::fromYmd(2024, 1 + v % 12, 1 + v % 28); }

struct Data : bench::DataDir {
  double listed = 0;
  Data() : bench::DataDir("cash") {
    const std::filesystem::path data = this->data();
    std::ofstream(data / "PENZUGY.TXT") << "1";
    for (const auto& t : db::Catalogue::builtin().tables()) {
      for (const char* name : {"PTARFEJ", "PTARTET", "FOKSZ"}) {
        if (t.file != name || t.variant.size() || std::filesystem::exists(data / (t.file + ".DBF"))) continue;
        std::vector<table::FieldDef> fields;
        for (const auto& f : t.fields) fields.push_back({f.name, f.type, f.width, f.decimals});
        table::createTable((data / (t.file + ".DBF")).string(), fields);
      }
    }
    openTables();
    rt::callFunction("FILES_KP");  // the finance tables' descriptors, as the start-up makes them
    ::setenv("VAB_WORK_DIR", (dir / "WORK").c_str(), 1);
    // No windows and no questions: the criteria window answers the legal title alone, the
    // browse counts its rows and leaves at once.
    for (const char* n : {"ABLAKZAR", "MMG", "SETKEY_R"}) rt::registerFunction(n, [](rt::Args) { return Value(); });
    rt::registerFunction("RMESSAGEBOX", [](rt::Args) { return Value("N"); });
    rt::registerFunction("GENLEV", [](rt::Args) {
      return Value::array({Value::array({Value(rt::Date()), Value(rt::Date())}), Value::array({Value(0), Value(0)}),
                           Value::array({Value(""), Value("")}), Value::array({Value(""), Value("")}),
                           Value::array({Value(kWanted), Value(kWanted)})});
    });
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      table::WorkArea* w = table::workAreas().area(static_cast<int>(a[13].numberOr(0)));
      listed = w ? static_cast<double>(w->lastRec()) : -1;
      return Value();
    });
    fill("foksz", 3, [](table::WorkArea& w, int i) {
      w.fieldPut("FOKSZAM", Value(i == 1 ? "311" : i == 2 ? "381" : "466"));
      w.fieldPut("FOKNEV", Value("Számla " + std::to_string(i)));
      w.fieldPut("FOKKARTON", Value(true));
    });
    bulkFill("ptarfej", vouchers(), [](table::WorkArea& w, int v) {
      w.fieldPut("PTSZAM", Value(v));
      w.fieldPut("PTKIBE", Value(v % 2 ? "B" : "K"));
      w.fieldPut("PTDATUM", Value(day(v)));
      w.fieldPut("PTPARKOD", Value(v % 500 + 1));
      w.fieldPut("PTOSSZEG", Value::number(400, 2));
      w.fieldPut("PTPENZTKOD", Value(1));
    });
    // Items come in voucher by voucher, each with its running number.
    bulkFill("ptartet", vouchers() * kItemsPerVoucher, [](table::WorkArea& w, int i) {
      const int v = (i - 1) / kItemsPerVoucher + 1;
      w.fieldPut("PTTSOR", Value(v));
      w.fieldPut("PTTTETEL", Value((i - 1) % kItemsPerVoucher + 1));
      w.fieldPut("PTTKPJOG", Value(title(i * 7 + v)));
      w.fieldPut("PTTFOKSZ", Value(account(i)));
      w.fieldPut("PTTSZOVEG", Value("Tétel " + std::to_string(i)));
      w.fieldPut("PTTOSSZEG", Value::number(100, 2));
    });
    table::workAreas().closeAll();
  }
};

Data& data() {
  static Data d;
  return d;
}

// The engine alone: the items in voucher order, each voucher's header sought once, each item's
// account sought in the chart; the chosen record numbers kept.
void BM_BareUncodedWalk(benchmark::State& state) {
  data();
  double found = 0;
  for (auto _ : state) {
    table::WorkArea& items = bench::openArea("ptartet", 1);
    table::WorkArea& heads = bench::openArea("ptarfej", 1);
    table::WorkArea& chart = bench::openArea("foksz", 2);
    std::vector<uint32_t> recs;
    double last = -1;
    bool after = false;
    for (items.goTop(); !items.eof(); items.skip(1)) {
      if (items.deleted()) continue;
      const Value number = items.fieldGet(1);
      if (number.numberOr(0) != last) {
        last = number.numberOr(0);
        after = heads.seek(number, false) && heads.fieldGet(3).isDate() && heads.fieldGet(2).isString();
      }
      if (!after) continue;
      const bool known = chart.seek(Value(rt::padr(std::string(rt::rtrim(items.fieldGet(4).stringOr(""))), 9)), false) &&
                         chart.fieldGet(3).logicalOr(false);
      if (!known) recs.push_back(items.recNo());
    }
    found = static_cast<double>(recs.size());
    table::workAreas().closeAll();
  }
  state.counters["items"] = found;
}

void BM_PENZTKONTELL(benchmark::State& state) {
  Data& d = data();
  for (auto _ : state) {
    finance::cash::PENZTKONTELL();
    table::workAreas().closeAll();
  }
  state.counters["items"] = d.listed;
}

// The engine alone: every live header walked, its items sought and walked for the title.
void BM_BareTitleWalk(benchmark::State& state) {
  data();
  double found = 0;
  for (auto _ : state) {
    table::WorkArea& heads = bench::openArea("ptarfej", 1);
    table::WorkArea& items = bench::openArea("ptartet", 1);
    std::vector<uint32_t> recs;
    for (heads.goTop(); !heads.eof(); heads.skip(1)) {
      if (heads.deleted()) continue;
      const Value number = heads.fieldGet(1);
      if (!items.seek(number, false)) continue;
      for (; !items.eof() && items.fieldGet(1).numberOr(0) == number.numberOr(-1); items.skip(1))
        if (!items.deleted() && rt::rtrim(items.fieldGet(3).stringOr("")) == rt::rtrim(kWanted)) {
          recs.push_back(heads.recNo());
          break;
        }
    }
    found = static_cast<double>(recs.size());
    table::workAreas().closeAll();
  }
  state.counters["vouchers"] = found;
}

void BM_PTJOVAIR(benchmark::State& state) {
  Data& d = data();
  for (auto _ : state) {
    finance::cash::PTJOVAIR();
    table::workAreas().closeAll();
  }
  state.counters["vouchers"] = d.listed;
}

// ---- the closing side ------------------------------------------------------------------------

int g_vouchers = 1'000'000;
constexpr int kDesks = 10;
// A thousand days whatever the count: a thousand vouchers a day at 1,000,000.
int perDay() { return std::max(1, g_vouchers / 1000); }
constexpr int kStockPos = 19;  // PTDKESZL; its forint value right after it
int deskOf(int v) { return (v - 1) % kDesks + 1; }
rt::Date closeDay(int v) { return rt::Date::fromYmd(2022, 1, 1) + (v - 1) / perDay(); }
// April 2023: days 455..484 of the range, 30 days of a thousand vouchers at 1,000,000.
const rt::Date kMonthFrom = rt::Date::fromYmd(2023, 4, 1);
const rt::Date kMonthTo = rt::Date::fromYmd(2023, 4, 30);

struct Closing : bench::DataDir {
  Closing() : bench::DataDir("cashclose") {
    const std::filesystem::path data = this->data();
    std::ofstream(data / "PENZUGY.TXT") << "1";
    for (const auto& t : db::Catalogue::builtin().tables()) {
      for (const char* name : {"PTARFEJ", "PENZTAR", "PNAPLO"}) {
        if (t.file != name || t.variant.size()) continue;
        std::vector<table::FieldDef> fields;
        // Desk codes are one digit in the dictionary; ten desks take codes 1..10, two digits.
        for (const auto& f : t.fields) {
          const bool deskCode = f.name == "PTKOD" || f.name == "PNPENZTAR" || f.name == "PTPENZTKOD";
          fields.push_back({f.name, f.type, deskCode ? 2 : f.width, f.decimals});
        }
        if (t.file == "PTARFEJ") {
          fields.push_back({"PTDKESZL", 'N', 13, 2});
          fields.push_back({"PTDKESZLF", 'N', 13, 2});
        }
        std::filesystem::remove(data / (t.file + ".DBF"));
        table::createTable((data / (t.file + ".DBF")).string(), fields);
      }
    }
    openTables();
    rt::callFunction("FILES_KP");
    ::setenv("VAB_WORK_DIR", (dir / "WORK").c_str(), 1);
    rt::publics::set("lTobbPenzt", Value(true));
    fill("penztar", kDesks, [](table::WorkArea& w, int i) {
      w.fieldPut("PTKOD", Value(i));
      w.fieldPut("PTNEV", Value("Pénztár " + std::to_string(i)));
      w.fieldPut("PTDEV", Value(i == kDesks ? "EUR" : "HUF"));
    });
    fill("pnaplo", kDesks, [](table::WorkArea& w, int i) {
      w.fieldPut("PNDATUM", Value(rt::Date::fromYmd(2022, 1, 1)));
      w.fieldPut("PNZDATUM", Value(rt::Date::fromYmd(2022, 12, 31)));
      w.fieldPut("PNNY", Value::number(0, 2));
      w.fieldPut("PNE", Value::number(1000 * i, 2));
      w.fieldPut("PNPENZTAR", Value(i));
      w.fieldPut("PNDEVNEM", Value(i == kDesks ? "EUR" : "HUF"));
    });
    bulkFill("ptarfej", g_vouchers, [](table::WorkArea& w, int v) {
      const bool currency = deskOf(v) == kDesks;
      const bool receipt = v % 4 != 0;
      w.fieldPut("PTSZAM", Value(v));
      w.fieldPut("PTKIBE", Value(receipt ? "B" : "K"));
      w.fieldPut("PTDATUM", Value(closeDay(v)));
      w.fieldPut("PTPARKOD", Value(v % 500 + 1));
      w.fieldPut("PTPARTNER", Value("Partner " + std::to_string(v % 500 + 1)));
      w.fieldPut("PTOSSZEG", Value::number(receipt ? 100 + v % 90 : 50, 2));
      w.fieldPut("PTPENZTKOD", Value(deskOf(v)));
      w.fieldPut("PTDEVNEM", Value(currency ? "EUR" : "HUF"));
      if (currency) w.fieldPut("PTDSZORZ", Value::number(receipt ? 390 + v % 7 : 0, 5));
    });
    table::workAreas().closeAll();
  }
};

Closing& closing() {
  static Closing d;
  return d;
}

// The engine alone: every voucher in number order, its desk found among the desks' closings, the
// ones after the closing summed into the desk's balance and kept as a row.
void BM_BareBalanceWalk(benchmark::State& state) {
  closing();
  double rows = 0;
  const rt::Date bound = rt::Date::fromYmd(2022, 12, 31);
  for (auto _ : state) {
    table::WorkArea& heads = bench::openArea("ptarfej", 1);
    std::vector<double> balance(kDesks + 1, 0);
    std::vector<std::pair<double, rt::Date>> kept;
    for (heads.goTop(); !heads.eof(); heads.skip(1)) {
      if (heads.deleted()) continue;
      const int desk = static_cast<int>(heads.fieldGet(15).numberOr(0));
      const Value number = heads.fieldGet(1);
      const Value day = heads.fieldGet(3);
      if (!day.isDate() || !(bound < day.asDate())) continue;
      const double amount = heads.fieldGet(6).numberOr(0);
      const double signedAmount = heads.fieldGet(2).stringOr("") == "B" ? amount : -amount;
      if (desk >= 1 && desk <= kDesks) balance[static_cast<size_t>(desk)] = rt::money::add(balance[static_cast<size_t>(desk)], signedAmount);
      kept.emplace_back(number.numberOr(0), day.asDate());
    }
    rows = static_cast<double>(kept.size());
    table::workAreas().closeAll();
  }
  state.counters["rows"] = rows;
}

void BM_PTEGYENL_balances(benchmark::State& state) {
  closing();
  double rows = 0;
  for (auto _ : state) {
    const finance::closing::DeskBalances b = finance::closing::collectBalances(false);
    rows = 0;
    for (const auto& d : b.desks) rows += static_cast<double>(d.turnover.asArray()->items.size() - 1);
    table::workAreas().closeAll();
  }
  state.counters["rows"] = rows;
}

// The engine alone: the month's vouchers in date order, summed by direction.
void BM_BareMonthWalk(benchmark::State& state) {
  closing();
  double n = 0, net = 0;
  for (auto _ : state) {
    table::WorkArea& heads = bench::openArea("ptarfej", 2);
    double in = 0, out = 0;
    n = 0;
    heads.seek(Value(kMonthFrom), true);
    for (; !heads.eof(); heads.skip(1)) {
      const Value day = heads.fieldGet(3);
      if (day.isDate() && kMonthTo < day.asDate()) break;
      if (heads.deleted()) continue;
      const double amount = heads.fieldGet(6).numberOr(0);
      if (heads.fieldGet(2).stringOr("") == "B") in = rt::money::add(in, amount);
      else out = rt::money::add(out, amount);
      ++n;
    }
    net = in - out;
    table::workAreas().closeAll();
  }
  state.counters["vouchers"] = n;
  state.counters["net"] = net;
}

void BM_PZAR_month(benchmark::State& state) {
  closing();
  double net = 0;
  for (auto _ : state) {
    net = finance::closing::PZAR(Value(kMonthFrom), Value(kMonthTo), Value(0)).net;
    table::workAreas().closeAll();
  }
  state.counters["net"] = net;
}

// The engine alone: from the currency desk's first voucher on, every voucher of the currency
// locked, its stock fields (an expense's rate too) written and its lock let go.
void BM_BareStockRewrite(benchmark::State& state) {
  closing();
  double written = 0, last = 0;
  for (auto _ : state) {
    table::WorkArea& t = bench::openArea("ptarfej", 1);
    t.goTo(kDesks);
    double stock = 0, forint = 0;
    written = 0;
    for (; !t.eof(); t.skip(1)) {
      if (t.deleted() || rt::alltrim(t.fieldGet(17).stringOr("")) != "EUR") continue;
      const double amount = t.fieldGet(6).numberOr(0);
      const double rate = t.fieldGet(18).numberOr(0);
      const uint32_t r = t.recNo();
      if (!t.isLocked(r) && !t.dbrlock(r)) std::abort();
      if (t.fieldGet(2).stringOr("") == "B") {
        stock = rt::money::add(stock, amount);
        forint = rt::money::add(forint, rt::roundHalfAway(rt::money::times(amount, rate), 2));
      } else {
        const double avg = stock == 0 ? 0 : rt::roundHalfAway(forint / stock, 5);
        stock = rt::money::sub(stock, amount);
        forint = rt::money::sub(forint, rt::roundHalfAway(rt::money::times(amount, avg), 2));
        t.fieldPut(18, Value::number(avg, 5));
      }
      t.fieldPut(kStockPos, Value::number(stock, 2));
      t.fieldPut(kStockPos + 1, Value::number(forint, 2));
      t.dbrunlock(r);
      ++written;
    }
    t.commit();
    table::workAreas().closeAll();
    last = stock;
  }
  state.counters["vouchers"] = written;
  state.counters["stock"] = last;
}

void BM_PTDEVKUJRA(benchmark::State& state) {
  closing();
  double stock = 0;
  for (auto _ : state) {
    table::WorkArea& t = bench::openArea("ptarfej", 1);
    t.goTo(kDesks);  // the currency desk's first voucher
    stock = finance::closing::PTDEVKUJRA("EUR", kStockPos).stock;
    table::workAreas().closeAll();
  }
  state.counters["stock"] = stock;
}

BENCHMARK(BM_BareUncodedWalk)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PENZTKONTELL)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BareTitleWalk)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PTJOVAIR)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BareBalanceWalk)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PTEGYENL_balances)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareMonthWalk)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PZAR_month)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BareStockRewrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PTDEVKUJRA)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest{argv[0]};
  if (vab::bench::smokeRun()) {
    g_items = kItemsPerVoucher;
    g_vouchers = kDesks;
  }
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--items=", 8) == 0) g_items = std::max(kItemsPerVoucher, std::atoi(argv[i] + 8));
    else if (std::strncmp(argv[i], "--vouchers=", 11) == 0) g_vouchers = std::max(kDesks, std::atoi(argv[i] + 11));
    else rest.push_back(argv[i]);
  }
  int n = static_cast<int>(rest.size());
  benchmark::Initialize(&n, rest.data());
  std::printf("items: %d, vouchers: %d; closing side: %d vouchers, %d desks\n", g_items, vouchers(), g_vouchers, kDesks);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
