// The bank documents over 1,000,000 BANKBIZ records on 20 own accounts (--docs=N), account 20 a
// euro account whose documents carry their currency stock (BBDKESZL and its forint value), all
// of them in their account's statement:
// - a new euro receipt with a bank cost stored through the real save (saveNewDocument: its
//   serial, its currency stock found from the account's last stocked document, the record, the
//   search for its generated lines and the bank-cost line written; the coding window of that
//   line accepted at once). Goal: under 5 ms each.
// - the currency stock rewrite from record 900,000 on (BBDEVKUJRA: every later document of the
//   account locked, its stock written, its lock let go) against a bare engine walk locking and
//   writing the same records. Goal: within 2x.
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
#include "finance/bank_documents/document_save.h"
#include "finance/bank_posting/bank_tables.h"
#include "finance/bank_posting/currency_stock.h"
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

int g_docs = 1'000'000;
constexpr int kAccounts = 20;
constexpr int kEur = kAccounts;  // the euro account's number
constexpr int kStockPos = 34;    // BBDKESZL in the full layout; its forint value at 35
// Record 900,000 of a million: a euro document.
uint32_t rewriteFrom() { return static_cast<uint32_t>(std::max(kAccounts, g_docs / 10 * 9 / kAccounts * kAccounts)); }

std::string account(int a) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "11700000-000000%02d", a);
  return rt::padr(buf, 26);
}
int accountOf(int doc) { return (doc - 1) % kAccounts + 1; }
// A euro document: three receipts of 100 at 390..396, then a payment of 150.
bool receipt(int doc) { return (doc / kAccounts) % 4 != 3; }

struct Data : bench::DataDir {
  Data() : bench::DataDir("bank") {
    const std::filesystem::path data = this->data();
    std::ofstream(data / "PENZUGY.TXT") << "1";
    const db::Catalogue& cat = db::Catalogue::builtin();
    std::vector<const db::CatalogueTable*> made{cat.variant("BANKBIZ", "FULL")};
    for (const auto& t : cat.tables())
      for (const char* name : {"KIVONAT", "SBANK", "BBIZTIP", "SZAMLAL", "KSZAMBAN", "BSZAMBAN"})
        if (t.file == name && t.variant.empty()) made.push_back(&t);
    for (const db::CatalogueTable* t : made) {
      if (!t) std::abort();
      std::vector<table::FieldDef> fields;
      // Serials are five digits in the dictionary; a million documents take seven.
      for (const auto& f : t->fields)
        fields.push_back({f.name, f.type, f.name == "BBSORSZAM" || f.name == "KBIZBANK" || f.name == "BBIZSZAM" ? 7 : f.width, f.decimals});
      std::filesystem::remove(data / (t->file + ".DBF"));
      table::createTable((data / (t->file + ".DBF")).string(), fields);
    }
    openTables();
    rt::callFunction("FILES_KP");
    rt::callFunction("FILESBANKBIZ");
    ::setenv("VAB_WORK_DIR", (dir / "WORK").c_str(), 1);
    rt::publics::set("lKulcsDbf", Value(false));
    rt::publics::set("nRogz", Value(4));
    for (const char* n : {"ABLAKZAR", "MMG"}) rt::registerFunction(n, [](rt::Args) { return Value(); });
    // The coding window the bank-cost line opens is the clerk's: taken as accepted at once.
    rt::registerFunction("BBIZ_KONT", [](rt::Args) { return Value(true); });
    rt::registerFunction("RMESSAGEBOX", [](rt::Args a) {
      std::fprintf(stderr, "message: %s\n", a[3].stringOr("").c_str());
      return Value("I");
    });
    fill("sbank", kAccounts, [](table::WorkArea& w, int a) {
      w.fieldPut("SCSEKK", Value(account(a)));
      w.fieldPut("SBANKNEV", Value("Bank " + std::to_string(a)));
      w.fieldPut("SFOKSZAM", Value("384"));
      w.fieldPut("SDKEREKIT", Value(2));
      w.fieldPut("SDEV", Value(a == kEur ? "EUR" : "   "));
      w.fieldPut("SDSZORZO", Value::number(0, 5));
    });
    // One statement per account, its serial the account's number.
    fill("kivonat", kAccounts, [](table::WorkArea& w, int a) {
      w.fieldPut("KSORSZAM", Value(a));
      w.fieldPut("KIVONATS", Value(std::to_string(a) + "/2024"));
      w.fieldPut("KDATUM", Value(rt::Date::fromYmd(2024, 12, 31)));
      w.fieldPut("KCSEKK", Value(account(a)));
      w.fieldPut("KKESZ", Value(false));
    });
    double stock = 0, forint = 0;
    bulkFill("bankbiz", g_docs, [&](table::WorkArea& w, int i) {
      const int a = accountOf(i);
      const bool in = a != kEur || receipt(i);
      w.fieldPut("BBSORSZAM", Value(i));
      w.fieldPut("BBKIVONAT", Value(a));
      w.fieldPut("BBTIPUS", Value(in ? "+AT " : "-AT "));
      w.fieldPut("BBSZAM", Value("B-" + std::to_string(i)));
      w.fieldPut("BBDATUM", Value(rt::Date::fromYmd(2022, 1, 1) + (i - 1) / 1000));
      w.fieldPut("BBPARNER", Value(i % 500 + 1));
      w.fieldPut("BBCSEKK", Value(account(a)));
      w.fieldPut("BBKOZLEM", Value("Átutalás " + std::to_string(i)));
      if (a != kEur) {
        w.fieldPut("BBOSSZEG", Value::number(1000 + i % 90, 2));
        return;
      }
      double amount = 0, rate = 0, value = 0;
      if (in) {
        amount = 100;
        rate = 390 + i % 7;
        value = rt::roundHalfAway(rt::money::times(amount, rate), 2);
        stock = rt::money::add(stock, amount);
        forint = rt::money::add(forint, value);
      } else {
        amount = 150;
        rate = finance::bank::stockAverage(stock, forint, 0);
        value = rt::roundHalfAway(rt::money::times(amount, rate), 2);
        stock = rt::money::sub(stock, amount);
        forint = rt::money::sub(forint, value);
      }
      w.fieldPut("BBOSSZEG", Value::number(value, 2));
      w.fieldPut("BBDEVIZA", Value("EUR"));
      w.fieldPut("BBDEVERTEK", Value::number(amount, 2));
      w.fieldPut("BBDEVSZORZ", Value::number(rate, 5));
      w.fieldPut("BBDKESZL", Value::number(stock, 2));
      w.fieldPut("BBDKESZLFT", Value::number(forint, 2));
    });
    table::workAreas().closeAll();
  }
};

Data& data() {
  static Data d;
  return d;
}

// A new euro receipt of 10 at 400 with a bank cost of 2, pending (outside the statement).
finance::bank::DocumentInput newEuroDocument() {
  finance::bank::DocumentInput in;
  in.mode = 1;
  std::vector<Value> v(31);
  v[0] = Value(0);
  v[1] = Value(0);
  v[2] = Value("+AT ");
  v[3] = Value("N-1");
  v[4] = Value(rt::Date::fromYmd(2025, 1, 6));
  v[5] = Value(7);
  v[11] = Value(account(kEur));
  v[13] = Value(rt::padr("Átutalás", 40));
  v[14] = Value::number(0, 2);
  for (int p : {24, 25, 26, 28, 29, 30, 31}) v[static_cast<size_t>(p - 1)] = Value::number(0, 2);
  v[23] = Value::number(10, 2);
  v[24] = Value::number(400, 5);
  v[25] = Value::number(2, 2);
  in.values = Value::array(std::move(v));
  return in;
}

void BM_SaveNewEuroDocument(benchmark::State& state) {
  data();
  double stock = 0;
  int failed = 0;
  for (auto _ : state) {
    finance::bank::DocumentInput in = newEuroDocument();
    if (!finance::bank::saveNewDocument(in)) ++failed;
    state.PauseTiming();
    table::WorkArea& w = bench::openArea("bankbiz", 1);
    w.goTo(in.record);
    stock = w.fieldGet(kStockPos).numberOr(0);
    table::workAreas().closeAll();
    state.ResumeTiming();
  }
  state.counters["failed"] = failed;
  state.counters["stock"] = stock;
}

// The engine alone: from the start record on, in serial order, every live document of the euro
// account locked, its stock (a payment's rate and forint amount too) written and its lock let go.
void BM_BareStockRewrite(benchmark::State& state) {
  data();
  const std::string eur = account(kEur);
  double written = 0, last = 0;
  for (auto _ : state) {
    table::WorkArea& t = bench::openArea("bankbiz", 1);
    t.goTo(rewriteFrom());
    const int accountField = t.fieldPos("BBCSEKK");
    const int kindField = t.fieldPos("BBTIPUS");
    const int forintField = t.fieldPos("BBOSSZEG");
    const int amountField = t.fieldPos("BBDEVERTEK");
    const int rateField = t.fieldPos("BBDEVSZORZ");
    double stock = t.fieldGet(kStockPos).numberOr(0), forint = t.fieldGet(kStockPos + 1).numberOr(0);
    double rate = finance::bank::stockAverage(stock, forint, 0);
    written = 0;
    for (t.skip(1); !t.eof(); t.skip(1)) {
      if (t.deleted() || rt::rtrim(t.fieldGet(accountField).stringOr("")) != rt::rtrim(eur)) continue;
      const uint32_t r = t.recNo();
      if (!t.isLocked(r) && !t.dbrlock(r)) std::abort();
      const double amount = t.fieldGet(amountField).numberOr(0);
      if (t.fieldGet(kindField).stringOr("").starts_with("+")) {
        stock = rt::money::add(stock, amount);
        forint = rt::money::add(forint, t.fieldGet(forintField).numberOr(0));
        rate = finance::bank::stockAverage(stock, forint, rate);
      } else {
        const double value = rt::roundHalfAway(rt::money::times(amount, rate), 2);
        stock = rt::money::sub(stock, amount);
        forint = rt::money::sub(forint, value);
        if (!rt::money::same(t.fieldGet(rateField).numberOr(0), rate)) t.fieldPut(rateField, Value::number(rate, 5));
        if (!rt::money::same(t.fieldGet(forintField).numberOr(0), value)) t.fieldPut(forintField, Value::number(value, 2));
        rate = finance::bank::stockAverage(stock, forint, rate);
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
  state.counters["docs"] = written;
  state.counters["stock"] = last;
}

void BM_BBDEVKUJRA(benchmark::State& state) {
  data();
  double stock = 0;
  bool ok = true;
  for (auto _ : state) {
    table::WorkArea& t = bench::openArea("bankbiz", 1);
    t.goTo(rewriteFrom());
    const finance::bank::BankStock s = finance::bank::BBDEVKUJRA(account(kEur), kStockPos);
    ok = ok && s.ok;
    stock = s.stock;
    table::workAreas().closeAll();
  }
  state.counters["stock"] = stock;
  state.counters["ok"] = ok;
}

BENCHMARK(BM_SaveNewEuroDocument)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_BareStockRewrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BBDEVKUJRA)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv, {{"--docs=", &g_docs, kAccounts * 4}}, [&] {
    std::printf("bank documents: %d on %d accounts; the rewrite from record %u\n", g_docs, kAccounts, rewriteFrom());
  });
}
