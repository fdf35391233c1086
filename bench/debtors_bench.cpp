// The debtor list and the expected cash flow over 1,000,000 sales invoice headers (--invoices=N),
// one in twenty still open (states 1 to 5, all of them overdue, several hundred paying partners)
// with two payment links each in KSZAMBAN (one to a bank document, one to a cash voucher), the
// rest settled (state 6):
// - the debtor list's selection (ADOS_LEV with the questions answered: only overdue invoices,
//   no credit notes, no bank items; the query of the open invoices into its work table sorted by
//   the paying partner), its browse counting the work table's rows and leaving at once, against a
//   bare engine walk of the open states' range of the state index reading the same header fields
//   and looking up the paying partner of every invoice kept. Goal: within 3x.
// - the day table of the expected cash flow (cashFlowRows: every open header by the state index,
//   its links summed) against a bare walk of the same range with one link seek each. Goal:
//   within 2x.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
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
#include "finance/debtors/cash_flow.h"
#include "finance/debtors/debtor_list.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"

namespace {

using namespace vab;
using rt::Value;

int g_invoices = 1'000'000;
constexpr int kOpenEvery = 20;  // one invoice in twenty is open
constexpr int kPartners = 400;
const rt::Date kToday = rt::Date::fromYmd(2025, 6, 30);

int openCount() { return g_invoices / kOpenEvery; }
// Each bank document and each cash voucher pays two open invoices.
int documents() { return std::max(1, (openCount() + 1) / 2); }

std::string number(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "S%09d", i);
  return buf;
}
bool isOpen(int i) { return i % kOpenEvery == 0; }
int openIndex(int i) { return i / kOpenEvery; }  // 1.. for an open invoice
double amount(int i) { return 10000 + i % 50; }
rt::Date day(int i) { return rt::Date::fromYmd(2022, 1, 1) + (i - 1) / 1000; }
// The two links of an open invoice pay a quarter of it each.
double linked(int i) { return amount(i) / 4; }

void makeTables(const std::filesystem::path& data) {
  const db::Catalogue& cat = db::Catalogue::builtin();
  std::vector<const db::CatalogueTable*> made{cat.variant("BANKBIZ", "FULL")};
  for (const auto& t : cat.tables())
    for (const char* name : {"KIVONAT", "SBANK", "BBIZTIP", "SZAMLAL", "KSZAMBAN", "PTARFEJ"})
      if (t.file == name && t.variant.empty()) made.push_back(&t);
  for (const db::CatalogueTable* t : made) {
    if (!t) std::abort();
    std::vector<table::FieldDef> fields;
    for (const auto& f : t->fields) fields.push_back({f.name, f.type, f.width, f.decimals});
    std::filesystem::remove(data / (t->file + ".DBF"));
    table::createTable((data / (t->file + ".DBF")).string(), fields);
  }
}

struct Data : bench::DataDir {
  double browsed = -1;  // rows of the work table the debtor browse was handed
  Data() : bench::DataDir("debtors") {
    const std::filesystem::path data = this->data();
    std::ofstream(data / "PENZUGY.TXT") << "1";
    makeTables(data);
    rt::clock::setFixedLocal(2025, 6, 30, 10, 0, 0);
    openTables();
    rt::callFunction("FILES_KP");
    rt::callFunction("FILESBANKBIZ");
    ::setenv("VAB_WORK_DIR", (dir / "WORK").c_str(), 1);
    // No windows: the questions answered, the browse counts its rows and leaves with Esc.
    for (const char* n : {"ABLAKZAR", "SETKEY_R"}) rt::registerFunction(n, [](rt::Args) { return Value(); });
    rt::registerFunction("MMG", [](rt::Args a) {
      std::fprintf(stderr, "message %d\n", static_cast<int>(a[1].numberOr(0)));
      return Value();
    });
    rt::registerFunction("RMESSAGEBOX", [](rt::Args a) {
      const std::string q = a[3].stringOr("");
      return Value(q.starts_with("Csak a lejárt") ? "I" : "N");
    });
    rt::registerFunction("BOXMENU", [](rt::Args) { return Value(3); });
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      table::WorkArea* w = table::workAreas().area(static_cast<int>(a[13].numberOr(0)));
      browsed = w ? static_cast<double>(w->lastRec()) : -1;
      return Value();
    });
    fill("partner", kPartners, [](table::WorkArea& w, int i) {
      w.fieldPut("PSZAM", Value(i));
      w.fieldPut("PNEV", Value("Partner " + std::to_string(i) + " Kft."));
      w.fieldPut("PRNEV", Value("Partner " + std::to_string(i % 350)));  // some namesakes
      w.fieldPut("PORSZ", Value("H"));
    });
    bulkFill("szlafej", g_invoices, [](table::WorkArea& w, int i) {
      const bool open = isOpen(i);
      w.fieldPut("SZAMLSZAM", Value(number(i)));
      w.fieldPut("SZALLDAT", Value(day(i)));
      w.fieldPut("SZAMLDAT", Value(day(i)));
      w.fieldPut("FIZHAT", Value(day(i) + 8));
      w.fieldPut("VEVOKOD", Value(i % kPartners + 1));
      w.fieldPut("FIZETOKOD", Value((i * 7) % kPartners + 1));
      w.fieldPut("FIZETMOD", Value("1 "));
      w.fieldPut("SZOSSZEG", Value::number(amount(i), 2));
      w.fieldPut("LKESZ", Value(open ? openIndex(i) % 5 + 1 : 6));
      w.fieldPut("UTALANDO", Value::number(0, 2));
      if (!open) w.fieldPut("PUTELJDAT", Value(day(i) + 5));
    });
    bulkFill("kszamban", 2 * openCount(), [](table::WorkArea& w, int n) {
      const int k = (n + 1) / 2;  // the open invoice's running number
      const int i = k * kOpenEvery;
      const int doc = (k + 1) / 2;
      w.fieldPut("KSZAMSZAM", Value(number(i)));
      w.fieldPut("KERTEK", Value::number(linked(i), 2));
      w.fieldPut("KBIZBANK", Value(n % 2 == 1 ? doc : 0));
      w.fieldPut("KPENZTSZ", Value(n % 2 == 0 ? doc : 0));
    });
    fill("sbank", 1, [](table::WorkArea& w, int) {
      w.fieldPut("SCSEKK", Value(rt::padr("11700000-00000001", 26)));
      w.fieldPut("SBANKNEV", Value("Bank 1"));
      w.fieldPut("SFOKSZAM", Value("384"));
    });
    bulkFill("bankbiz", documents(), [](table::WorkArea& w, int d) {
      w.fieldPut("BBSORSZAM", Value(d));
      w.fieldPut("BBKIVONAT", Value(1));
      w.fieldPut("BBTIPUS", Value("+AT "));
      w.fieldPut("BBSZAM", Value("B-" + std::to_string(d)));
      w.fieldPut("BBDATUM", Value(day(d * 2 * kOpenEvery) + 10));
      w.fieldPut("BBCSEKK", Value(rt::padr("11700000-00000001", 26)));
      w.fieldPut("BBOSSZEG", Value::number(2 * 10025, 2));
    });
    bulkFill("ptarfej", documents(), [](table::WorkArea& w, int v) {
      w.fieldPut("PTSZAM", Value(v));
      w.fieldPut("PTKIBE", Value("B"));
      w.fieldPut("PTDATUM", Value(day(v * 2 * kOpenEvery) + 10));
      w.fieldPut("PTOSSZEG", Value::number(2 * 10025, 2));
      w.fieldPut("PTPENZTKOD", Value(1));
    });
    table::workAreas().closeAll();
  }
};

Data& data() {
  static Data d;
  return d;
}

// The engine alone: the open states' range of the state index, each header's due date, payment
// mode, state, notice mark, reference and amount read and tested as the debtor list tests them,
// and for every invoice kept the paying partner sought and its short name taken with the code.
void BM_BareDebtorWalk(benchmark::State& state) {
  data();
  double kept = 0;
  const long from = (kToday - 3000).julian(), to = kToday.julian();
  for (auto _ : state) {
    table::WorkArea& partners = bench::openArea("partner", 1);
    table::WorkArea& heads = bench::openArea("szlafej", bench::orderOfKey("szlafej", "LKESZ"));
    struct Row {
      uint32_t rec;
      std::string key;
    };
    std::vector<Row> rows;
    heads.seek(Value(1), true);
    for (; !heads.eof() && heads.fieldGet(13).numberOr(0) <= 5; heads.skip(1)) {
      if (heads.deleted()) continue;
      const Value due = heads.fieldGet(4);
      if (!due.isDate() || due.asDate().empty()) continue;
      const long d = due.asDate().julian();
      if (d < from || d > to || to - d < 1) continue;
      if (heads.fieldGet(10).stringOr("").starts_with("KP")) continue;
      if (finance::debtors::noticeLevelFlag(heads.fieldGet(8).stringOr(""), " ") != "1") continue;
      if (heads.fieldGet(7).stringOr("").starts_with("Jóváírás")) continue;
      if (heads.fieldGet(12).numberOr(0) == 0) continue;
      const Value payer = heads.fieldGet(6);
      std::string key;
      if (partners.seek(payer, false)) key = partners.fieldGet(3).stringOr("");
      rows.push_back({heads.recNo(), rt::padr(key, 40) + rt::padl(rt::fixedText(payer.numberOr(0), 0), 10)});
    }
    kept = static_cast<double>(rows.size());
    table::workAreas().closeAll();
  }
  state.counters["rows"] = kept;
}

// The selection form's variables as an empty accepted form leaves them.
void runDebtorList() {
  rt::PrivateScope scope;
  const std::pair<const char*, Value> vars[] = {
      {"dAlsD", Value(rt::Date())},        {"dFelsD", Value(rt::Date())},
      {"also", Value(0)},                  {"felso", Value(0)},
      {"lForint", Value()},                {"cElso", Value(" ")},
      {"PartTol", Value(0)},               {"PartIg", Value(0)},
      {"nUzletagB1", Value()},             {"nUzletagB2", Value()},
      {"cDevNem", Value("   ")},           {"cFokszam", Value(std::string(9, ' '))},
      {"cSzlaKezd", Value(std::string(10, ' '))}, {"cSzlaVeg", Value(std::string(10, ' '))},
      {"cKatTol", Value("    ")},          {"cKatIg", Value("    ")},
      {"SZ_DEVIZAS", Value(false)},
  };
  for (const auto& [k, v] : vars) scope.declare(k, v);
  std::vector<Value> felt;
  for (int i = 0; i < 23; ++i) felt.push_back(Value::array({Value(), Value()}));
  scope.declare("aFelt", Value::array(std::move(felt)));
  finance::debtors::ADOS_LEV(Value("Tartozó cégek listája"), Value(), Value(false), Value());
}

void BM_ADOS_LEV_selection(benchmark::State& state) {
  Data& d = data();
  for (auto _ : state) {
    d.browsed = -1;
    runDebtorList();
    table::workAreas().closeAll();
  }
  state.counters["rows"] = d.browsed;
}

// The engine alone: the headers below state 6 by the state index, each one's number, payer, due
// date, reference, amount and rate read, its links sought and summed, the open rest kept.
void BM_BareFlowWalk(benchmark::State& state) {
  data();
  double kept = 0, open = 0;
  for (auto _ : state) {
    table::WorkArea& links = bench::openArea("kszamban", 1);
    table::WorkArea& heads = bench::openArea("szlafej", bench::orderOfKey("szlafej", "LKESZ"));
    struct Item {
      Value number, payer;
      long long cents;
      rt::Date due;
    };
    std::vector<Item> items;
    long long total = 0;
    for (heads.goTop(); !heads.eof() && heads.fieldGet(13).numberOr(0) < 6; heads.skip(1)) {
      if (heads.deleted()) continue;
      const Value nr = heads.fieldGet(1);
      const bool credit = heads.fieldGet(7).stringOr("").starts_with("Jóváírás");
      const Value due = heads.fieldGet(4);
      long long gross = std::llabs(std::llround(heads.fieldGet(12).numberOr(0) * 100));
      (void)heads.fieldGet(20);
      long long paid = 0;
      if (links.seek(nr, false))
        for (; !links.eof() && links.fieldGet(1).stringOr("") == nr.stringOr(""); links.skip(1))
          if (!links.deleted()) paid += std::llround(links.fieldGet(3).numberOr(0) * 100);
      const long long rest = gross - paid;
      total += credit ? -rest : rest;
      items.push_back({nr, heads.fieldGet(6), rest, due.isDate() ? due.asDate() : rt::Date()});
    }
    kept = static_cast<double>(items.size());
    open = static_cast<double>(total) / 100;
    table::workAreas().closeAll();
  }
  state.counters["rows"] = kept;
  state.counters["open"] = open;
}

// "Kintlévőség": the overdue receivables of the day table (its first row after the provisional
// one is dropped), and how many invoices stand behind it.
void BM_VARHATO_collection(benchmark::State& state) {
  data();
  double items = 0, open = 0;
  for (auto _ : state) {
    const Value rows = finance::debtors::cashFlowRows(false);
    table::workAreas().closeAll();
    if (!rows.isArray() || rows.asArray()->items.empty()) continue;
    const rt::Array& first = *rows.asArray()->items.front().asArray();
    const auto& listed = first.at(5).asArray()->items;
    items = static_cast<double>(listed.size());
    long long cents = 0;
    for (const Value& it : listed) cents += std::llround(it.asArray()->at(4).numberOr(0) * 100);
    open = static_cast<double>(cents) / 100;
  }
  state.counters["rows"] = items;
  state.counters["open"] = open;
}

BENCHMARK(BM_BareDebtorWalk)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ADOS_LEV_selection)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareFlowWalk)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_VARHATO_collection)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv, {{"--invoices=", &g_invoices, kOpenEvery * 2}}, [&] {
    std::printf("invoices: %d (%d open), links: %d, bank documents and cash vouchers: %d each\n", g_invoices, openCount(),
                2 * openCount(), documents());
  });
}
