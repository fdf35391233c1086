// The stock side of bills of materials and stock-taking at size.
//
// (1) Material consumption (ANYAGOZ): one unit of a product whose bill has 50 leaves on three
// levels (5 sub-assemblies of 2 sub-assemblies of 5 materials each), with the movement table
// at 1,000,000 lines and 10,000 articles in stock in the material warehouse, against a bare
// engine loop doing the same seeks and writes: the bill walked by its product order (every
// component sought as a product), per leaf the stock record sought for its price, the movement
// table's append lock taken, the last number and the drawn one sought, the line appended and
// committed, the stock record sought, locked, written and committed. Goal: within twice the
// bare loop. Both must take the same quantity out of stock. A second bare loop adds to every
// line what keeps a movement whole after a kill (its journal file), to show that part apart.
//
// (2) The count posting (LELTARFELD): a count of 100,000 lines in warehouse 1, a tenth of them
// differing from the book, with the stock not counted zeroed (10,000 more articles of warehouse 1
// with stock), over a frozen stock of 1,000,000 records in ten warehouses, against a bare engine
// loop doing the same seeks and writes: the count lines read, the frozen stock walked for what
// is not counted and a zero line appended for each, per line the frozen record sought by article
// and then by its key for the book, the plan written, then per correction a movement line
// appended and the live stock record sought, locked, written and committed. Goal: within twice
// the bare loop. Both start from the same copy of the data and must post the same.
//
// The big tables are written in one pass, held alone through the table engine, then indexed
// once (bulkFill). The number of movement lines is the argument --lines=N (1,000,000 when not
// given).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "bench_data.h"
#include "db/access/access.h"
#include "db/access/journal_file.h"
#include "db/counters/counters.h"
#include "db/dict/catalogue.h"
#include "db/keys/keys.h"
#include "platform/rt/dates.h"
#include "platform/rt/files.h"
#include "platform/rt/numbers.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "stock/bom/consumption.h"
#include "stock/stocktaking/posting.h"
#include "stock/stocktaking/selection.h"

namespace {

using namespace vab;
using rt::Value;

int g_lines = vab::bench::sized(1'000'000, 2'000);

std::string text(const char* format, int i) {
  char buf[24];
  std::snprintf(buf, sizeof buf, format, i);
  return buf;
}

// ---- Material consumption --------------------------------------------------------------------

const int kArticles = vab::bench::sized(10'000, 100), kOtherProducts = vab::bench::sized(2'000, 20);
constexpr int kMaterialWarehouse = 2;
constexpr int kTop = 5, kMiddle = 2, kLeaves = 5;  // 5 x 2 x 5 = 50 leaves
constexpr double kOpening = 1'000'000;
// The movement number holds six digits: a table of a million lines repeats the lowest numbers
// (as an installation whose numbering started over does); new lines are drawn after this one.
constexpr int kHighestNumber = 900'000;

std::string article(int i) { return text("A-%05d", i); }
std::string top(int i) { return text("SA-%d", i); }
std::string middle(int i, int j) { return text("SB-%02d", (i - 1) * kMiddle + j); }
// The leaves are articles spread over the article table.
std::string leaf(int i, int j, int k) { return article((((i - 1) * kMiddle + j - 1) * kLeaves + k) * (kArticles / 50)); }
const char* const kProduct = "P-1";

int g_messages = 0;
// The answer every question gets.
const char* g_answer = "N";

// No windows and no questions: every message counted and answered as the benchmark wants; a
// single user.
void quiet() {
  for (const char* n : {"RMESSAGEBOX", "MESSAGEBOX"})
    rt::registerFunction(n, [](rt::Args a) {
      ++g_messages;
      if (std::getenv("VAB_BENCH_SAY"))
        for (size_t i = 1; i <= a.count(); ++i)
          if (a[i].isString()) std::fprintf(stderr, "say: %s\n", a[i].asString().c_str());
      return Value(g_answer);
    });
  rt::registerFunction("NETWORK", [](rt::Args) { return Value(false); });
}

struct BomData : bench::DataDir {
  BomData() : bench::DataDir("stocktaking_bom") {
    // The bill table (the dictionary's three fields) and the movement codes' marker file.
    const db::CatalogueTable* t = db::Catalogue::builtin().table("BEEPUL");
    if (!t) std::abort();
    std::vector<table::FieldDef> fields;
    for (const auto& f : t->fields) fields.push_back({f.name, f.type, f.width, f.decimals});
    table::createTable((data() / (t->file + ".DBF")).string(), fields);
    std::ofstream(data() / "BEEPMOZG.TXT") << "21,22,\r\n31,32,\r\n";
    openTables();
    if (!rt::publics::exists("beepul")) std::abort();
    quiet();

    fill("agtor", kArticles, [](table::WorkArea& w, int i) {
      w.fieldPut("ASZAM", Value(article(i)));
      w.fieldPut("ANEV", Value("Cikk " + std::to_string(i)));
      w.fieldPut("AELSZAR", Value::number(10 + i % 7, 2));
    });
    std::vector<std::string> assemblies{kProduct};
    for (int i = 1; i <= kTop; ++i) {
      assemblies.push_back(top(i));
      for (int j = 1; j <= kMiddle; ++j) assemblies.push_back(middle(i, j));
    }
    fill("agtor", static_cast<int>(assemblies.size()), [&](table::WorkArea& w, int i) {
      w.fieldPut("ASZAM", Value(assemblies[static_cast<size_t>(i - 1)]));
      w.fieldPut("ANEV", Value("Termék " + assemblies[static_cast<size_t>(i - 1)]));
    });
    bulkFill("raktar", kArticles, [](table::WorkArea& w, int i) {
      w.fieldPut("RAKSZAM", Value(kMaterialWarehouse));
      w.fieldPut("RASZAM", Value(article(i)));
      w.fieldPut("RNYITOKM", Value::number(kOpening, 3));
      w.fieldPut("RNYITOKE", Value::number(kOpening * (4 + i % 5), 2));
    });
    // The product's three levels, then the bills of other products around it.
    struct Row {
      std::string product, component;
      double qty;
    };
    std::vector<Row> rows;
    for (int i = 1; i <= kTop; ++i) {
      rows.push_back({kProduct, top(i), 1});
      for (int j = 1; j <= kMiddle; ++j) {
        rows.push_back({top(i), middle(i, j), 2});
        for (int k = 1; k <= kLeaves; ++k) rows.push_back({middle(i, j), leaf(i, j, k), 0.5 * k});
      }
    }
    for (int p = 1; p <= kOtherProducts; ++p)
      for (int c = 1; c <= 5; ++c) rows.push_back({text("Q-%04d", p), article((p * 5 + c) % kArticles + 1), 1});
    fill("beepul", static_cast<int>(rows.size()), [&](table::WorkArea& w, int i) {
      const Row& r = rows[static_cast<size_t>(i - 1)];
      w.fieldPut("BJASZAM", Value(r.product));
      w.fieldPut("BJAASZAM", Value(r.component));
      w.fieldPut("BJMENNY", Value::number(r.qty, 3));
    });
    const rt::Date day = rt::Date::fromYmd(2024, 6, 1);
    bulkFill("forg", g_lines, [day](table::WorkArea& w, int n) {
      w.fieldPut("FSZAM", Value((n - 1) % kHighestNumber + 1));
      w.fieldPut("FMOZGAS", Value(1));
      w.fieldPut("FKIRAKTAR", Value(n % 5 + 1));
      w.fieldPut("FBERAKTAR", Value((n + 1) % 5 + 1));
      w.fieldPut("FDATUM", Value(day));
      w.fieldPut("FCIKK", Value(article((n * 13) % kArticles + 1)));
      w.fieldPut("FMENNY", Value::number(2, 2));
      w.fieldPut("FAR", Value::number(10, 2));
    });
    // The movement counter stands after the highest number, as the saves that wrote the lines
    // left it (a counter behind the table makes the next save walk past every number taken once).
    if (rt::publics::get("lKulcsDbf").logicalOr(false)) {
      const double highest = std::min(g_lines, kHighestNumber);
      const double next = UJSORSZ(Value("FORG"), Value(1), Value(), Value(false)).numberOr(0);
      if (next > 0 && next <= highest) UJSORSZ(Value("FORG"), Value::number(highest - next + 1), Value(), Value(true));
    }
    table::workAreas().closeAll();
  }
};

BomData& bomData() {
  static BomData d;
  // The count posting's data directory may have been the task's since.
  rt::setTaskDataDir(d.data().string());
  rt::setDefaultDataDir(d.data().string());
  g_answer = "N";
  return d;
}

table::WorkArea& open(const char* name) {
  if (!DBSELECT(rt::publics::get(name), Value(true), Value(1))) std::abort();
  return *table::workAreas().currentArea();
}

// What has left the material warehouse so far, and the number of movement lines.
std::pair<double, double> stockOut() {
  table::WorkArea& s = open("raktar");
  double out = 0;
  for (s.goTop(); !s.eof(); s.skip(1))
    if (!s.deleted()) out += s.fieldGet(8).numberOr(0);
  const double lines = open("forg").lastRec();
  table::workAreas().closeAll();
  return {out, lines};
}
// What one run took out of stock and the lines it wrote, per consumption: the two runs must agree.
void countersOf(benchmark::State& state, std::pair<double, double> before) {
  const auto after = stockOut();
  const double runs = static_cast<double>(state.iterations());
  state.counters["issued"] = (after.first - before.first) / runs;
  state.counters["lines"] = (after.second - before.second) / runs;
  state.counters["messages"] = g_messages;
}

bool sameArticle(const Value& a, const Value& b) { return rt::rtrim(a.stringOr("")) == rt::rtrim(b.stringOr("")); }

// The leaves below `product` for `qty` units, by the bill's product order.
void bareLeaves(table::WorkArea& bill, const Value& product, double qty, std::vector<std::pair<Value, double>>& out) {
  const auto seekProduct = [&bill](const Value& a) {
    return bill.seek(Value(rt::padr(rt::rtrim(a.stringOr("")), 14)), false) && !bill.deleted();
  };
  if (!seekProduct(product)) return;
  for (; !bill.eof() && sameArticle(bill.fieldGet(1), product); bill.skip(1)) {
    const uint32_t row = bill.recNo();
    const Value component = bill.fieldGet(2);
    const double per = bill.fieldGet(3).numberOr(0);
    if (!seekProduct(component)) out.emplace_back(component, qty * per);
    else bareLeaves(bill, component, qty * per, out);
    bill.goTo(row);
  }
}

// The same consumption against the engine alone, on the tables as the program shares them.
// With `journal`, every line also has what the document write unit keeps it safe with beside
// the tables: the data directory looked through for open journals, the line's journal written,
// synced and locked before its writes, removed after them.
void bareConsumption(benchmark::State& state, bool journal) {
  bomData();
  g_messages = 0;
  const auto before = stockOut();
  const Value day(rt::Date::fromYmd(2024, 6, 3));
  const Value warehouse(kMaterialWarehouse);
  for (auto _ : state) {
    table::WorkArea& bill = open("beepul");
    table::WorkArea& stock = open("raktar");
    table::WorkArea& lines = open("forg");
    std::vector<std::pair<Value, double>> leaves;
    bareLeaves(bill, Value(kProduct), 1, leaves);
    if (leaves.size() != 50) std::abort();
    for (const auto& [component, qty] : leaves) {
      const Value key = db::RAKKULCS(warehouse, component);
      double price = 0;
      if (stock.seek(key, false)) {
        const double q = stock.fieldGet(3).numberOr(0) - stock.fieldGet(8).numberOr(0);
        const double v = stock.fieldGet(4).numberOr(0) - stock.fieldGet(9).numberOr(0);
        price = q != 0 ? v / q : 0;
      }
      if (!lines.lockHeader()) std::abort();
      int fd = -1;
      std::string path;
      if (journal) {
        const std::string dir = journal::dataDir();
        journal::journalsIn(dir, [](const std::string& name) { return name.starts_with("WU") && name.ends_with(".JRN"); }, "WUNEW");
        path = dir + "/BENCH_" + journal::stationPart() + ".JRN";
        fd = journal::placeJournal(dir, "WUNEW", path, std::string(rt::rtrim(component.stringOr(""))) + " " + std::to_string(qty));
        if (fd < 0) std::abort();
      }
      lines.goBottom();
      const double number = lines.fieldGet(1).numberOr(0) + 1;
      if (lines.seek(Value::number(number), false)) std::abort();
      if (!lines.append()) std::abort();
      lines.fieldPut(1, Value::number(number));
      lines.fieldPut(2, Value(31));
      lines.fieldPut(3, warehouse);
      lines.fieldPut(4, Value(0));
      lines.fieldPut(5, day);
      lines.fieldPut(6, component);
      lines.fieldPut(7, Value::number(qty, 2));
      lines.fieldPut(8, Value::number(price, 2));
      lines.commit();
      if (!stock.seek(key, false) || !stock.rlock()) std::abort();
      stock.fieldPut(8, Value::number(stock.fieldGet(8).numberOr(0) + qty));
      stock.fieldPut(9, Value::number(stock.fieldGet(9).numberOr(0) + qty * price));
      stock.commit();
      stock.unlockAll();
      lines.unlockAll();
      lines.unlockHeader();
      if (journal) {
        ::unlink(path.c_str());
        ::close(fd);
      }
    }
    table::workAreas().closeAll();
  }
  countersOf(state, before);
}
void BM_BareConsumption(benchmark::State& state) { bareConsumption(state, false); }
void BM_BareConsumptionJournalled(benchmark::State& state) { bareConsumption(state, true); }

void BM_ANYAGOZ(benchmark::State& state) {
  bomData();
  g_messages = 0;
  const auto before = stockOut();
  const Value day(rt::Date::fromYmd(2024, 6, 3));
  for (auto _ : state) {
    if (!stock::bom::ANYAGOZ(Value(kMaterialWarehouse), Value(kProduct), Value::number(1), Value::number(0), Value("+"),
                             Value("u"), Value(), Value(), Value(21), day))
      std::abort();
    table::workAreas().closeAll();
  }
  countersOf(state, before);
}

BENCHMARK(BM_BareConsumption)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_BareConsumptionJournalled)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ANYAGOZ)->Unit(benchmark::kMillisecond)->Iterations(20);

// ---- Count posting ---------------------------------------------------------------------------

const int kStockRecords = vab::bench::sized(1'000'000, 2'000), kCounted = vab::bench::sized(100'000, 200), kUncounted = vab::bench::sized(10'000, 20);
constexpr int kWarehouses = 10;
constexpr int kCountWarehouse = 1;
const char* const kCode = "40315";

// Stops the benchmark, naming the step that failed.
[[noreturn]] void die(int step) {
  std::fprintf(stderr, "count posting benchmark: step %d failed\n", step);
  std::abort();
}

std::string stockArticle(int i) { return text("C-%07d", i); }
// The stock records: warehouse 1 holds the first kCounted + kUncounted articles, the others
// are spread over warehouses 2 to 10.
int stockWarehouse(int i) { return i <= kCounted + kUncounted ? kCountWarehouse : 2 + i % (kWarehouses - 1); }
double stockQty(int i) { return 10 + i % 7; }
double stockValue(int i) { return stockQty(i) * (4 + i % 5); }
// The counted quantity of article i: every tenth differs, up and down in turn.
double countedQty(int i) { return i % 10 != 0 ? stockQty(i) : i % 20 == 0 ? stockQty(i) + 3 : stockQty(i) - 2; }

// Appends n records to the table of a descriptor held alone, then indexes it (bulkFill for a
// descriptor of the task's own view).
template <class Put>
void bulkFillDesc(const Value& desc, int n, Put put) {
  if (!TableDesc::isDescriptor(desc) || !DBSELECT(desc, Value(false), Value(0))) die(1);
  table::OpenSpec spec;
  spec.file = table::workAreas().currentArea()->file().path();
  spec.engine = table::workAreas().currentArea()->engine();
  spec.shared = false;
  DB_IO(desc, DBIO_CLOSE);
  const int area = table::workAreas().use(spec, 0);
  if (area == 0) die(2);
  table::WorkArea& w = *table::workAreas().area(area);
  for (int i = 1; i <= n; ++i) {
    w.append();
    put(w, i);
  }
  w.commit();
  table::workAreas().close(area);
  if (!DBSELECT(desc, Value(true), Value(1), Value(true))) die(3);
  DB_IO(desc, DBIO_CLOSE);
}

struct CountData : bench::DataDir {
  std::filesystem::path pristine;
  CountData() : bench::DataDir("stocktaking_count") {
    pristine = dir / "PRISTINE";
    // The base count table, the count's lines and its frozen stock, as the count's opening makes them.
    for (const auto& [table, file] : {std::pair{"LELTAR", "LELTAR"}, std::pair{"LELTAR", "LEL40315"}, std::pair{"RAKTAR", "RAK40315"}}) {
      const db::CatalogueTable* t = db::Catalogue::builtin().table(table);
      if (!t) die(4);
      std::vector<table::FieldDef> fields;
      for (const auto& f : t->fields) fields.push_back({f.name, f.type, f.width, f.decimals});
      table::createTable((data() / (std::string(file) + ".DBF")).string(), fields);
    }
    std::ofstream(data() / "LELTNULL.TXT") << "";
    std::ofstream(data() / "LRK40315.TXT") << kCountWarehouse;
    openTables();
    quiet();
    rt::publics::set("lKulcsDbf", Value(false));
    const auto stock = [](table::WorkArea& w, int i) {
      w.fieldPut(1, Value(stockWarehouse(i)));
      w.fieldPut(2, Value(stockArticle(i)));
      w.fieldPut(3, Value::number(stockQty(i), 3));
      w.fieldPut(4, Value::number(stockValue(i), 2));
    };
    bulkFill("raktar", kStockRecords, stock);
    stock::count::selectCount(kCode, true);
    bulkFillDesc(stock::count::countStock(), kStockRecords, stock);
    bulkFillDesc(stock::count::countLines(), kCounted, [](table::WorkArea& w, int i) {
      w.fieldPut(1, Value(i));
      w.fieldPut(2, Value(stockArticle(i)));
      w.fieldPut(3, Value::number(countedQty(i), 3));
    });
    stock::count::LELTARRESET();
    table::workAreas().closeAll();
    std::filesystem::create_directories(pristine);
    for (const auto& e : std::filesystem::directory_iterator(data()))
      if (e.is_regular_file()) std::filesystem::copy_file(e.path(), pristine / e.path().filename());
  }
  // The data directory as it was made.
  void restore() {
    table::workAreas().closeAll();
    for (const auto& e : std::filesystem::directory_iterator(data()))
      if (e.is_regular_file()) std::filesystem::remove(e.path());
    for (const auto& e : std::filesystem::directory_iterator(pristine))
      std::filesystem::copy_file(e.path(), data() / e.path().filename());
  }
};

CountData& countData() {
  static CountData d;
  rt::setTaskDataDir(d.data().string());
  rt::setDefaultDataDir(d.data().string());
  g_answer = "I";
  return d;
}

// What a run posted: the movement lines, the quantities taken in and out of the live stock,
// and the count lines after it.
void countCountersOf(benchmark::State& state) {
  table::WorkArea& s = open("raktar");
  double in = 0, out = 0;
  for (s.goTop(); !s.eof(); s.skip(1)) {
    in += s.fieldGet(6).numberOr(0);
    out += s.fieldGet(8).numberOr(0);
  }
  state.counters["lines"] = open("forg").lastRec();
  state.counters["in"] = in;
  state.counters["out"] = out;
  stock::count::selectCount(kCode, true);
  if (!DBSELECT(stock::count::countLines(), Value(false), Value(0))) die(5);
  state.counters["countlines"] = table::workAreas().currentArea()->lastRec();
  stock::count::LELTARRESET();
  state.counters["messages"] = g_messages;
  table::workAreas().closeAll();
}

void BM_BareCountPosting(benchmark::State& state) {
  CountData& data = countData();
  g_messages = 0;
  data.restore();
  const rt::Date day = rt::Date::fromYmd(2024, 3, 15);
  for (auto _ : state) {
    namespace count = stock::count;
    count::selectCount(kCode, true);
    Value sa, fa, la;
    const Value forg = rt::publics::get("forg");
    if (!DBSELECT(count::countStock(), Value(true), Value(2), Value(), &sa) || !DBSELECT(forg, Value(true), Value(1), Value(), &fa) ||
        !DBSELECT(count::countLines(), Value(true), Value(2), Value(), &la))
      die(6);
    table::WorkArea& sw = *table::workAreas().area(static_cast<int>(sa.asNumber()));
    table::WorkArea& lw = *table::workAreas().area(static_cast<int>(la.asNumber()));
    table::WorkArea& fw = *table::workAreas().area(static_cast<int>(fa.asNumber()));
    // The count lines.
    struct L {
      double serial;
      std::string article;
      double qty;
    };
    std::vector<L> lines;
    lw.setOrder(0);
    for (lw.goTop(); !lw.eof(); lw.skip(1))
      lines.push_back({lw.fieldGet(1).numberOr(0), std::string(rt::rtrim(lw.fieldGet(2).stringOr(""))), lw.fieldGet(3).numberOr(0)});
    std::set<std::string> counted;
    for (const L& l : lines) counted.insert(l.article);
    // The stock not counted: a zero line each.
    std::vector<std::string> missing;
    for (sw.goTop(); !sw.eof(); sw.skip(1)) {
      if (sw.fieldGet(1).numberOr(0) != kCountWarehouse) continue;
      const double q = sw.fieldGet(3).numberOr(0) + sw.fieldGet(6).numberOr(0) - sw.fieldGet(8).numberOr(0);
      const std::string a(rt::rtrim(sw.fieldGet(2).stringOr("")));
      if (std::fabs(q) >= 0.01 && counted.insert(a).second) missing.push_back(a);
    }
    for (const std::string& a : missing) {
      if (!lw.append()) die(7);
      lw.fieldPut(1, Value::number(lw.lastRec() + 100000));
      lw.fieldPut(2, Value(a));
      lw.fieldPut(3, Value::number(0));
      lw.commit();
      lw.unlockAll();
      lines.push_back({lw.lastRec() + 100000.0, a, 0});
    }
    // The differences against the book.
    struct C {
      std::string article;
      double qty, price;
      bool in;
    };
    std::vector<C> plan;
    std::string planText;
    for (const L& l : lines) {
      sw.setOrder(2);
      if (!sw.seek(Value(rt::padr(l.article, 14)), false)) die(8);
      sw.setOrder(1);
      if (!sw.seek(db::RAKKULCS(Value(kCountWarehouse), Value(l.article)), false)) die(9);
      const double q = sw.fieldGet(3).numberOr(0) + sw.fieldGet(6).numberOr(0) - sw.fieldGet(8).numberOr(0);
      const double v = sw.fieldGet(4).numberOr(0) + sw.fieldGet(7).numberOr(0) - sw.fieldGet(9).numberOr(0);
      if (q == l.qty) continue;
      plan.push_back({l.article, std::fabs(l.qty - q), q != 0 ? rt::roundHalfAway(v / q, 2) : 0, l.qty > q});
      planText += "T\t" + plan.back().article + "\t" + rt::fixedText(plan.back().qty, 3) + "\t" + rt::fixedText(plan.back().price, 2) + "\r\n";
    }
    rt::writeFileAtomic((data.data() / "LEL40315.TXT").string(), planText);
    count::LELTARRESET();
    // The corrections: a movement line each, posted to the live stock.
    table::WorkArea& live = open("raktar");
    table::workAreas().select(fw.number());
    fw.goBottom();
    double number = fw.eof() ? 0 : fw.fieldGet(1).numberOr(0);
    for (const C& c : plan) {
      if (fw.seek(Value::number(++number), false)) die(10);
      if (!fw.append()) die(11);
      fw.fieldPut(1, Value::number(number));
      fw.fieldPut(2, Value(c.in ? 10 : 11));
      fw.fieldPut(3, Value(c.in ? 0 : kCountWarehouse));
      fw.fieldPut(4, Value(c.in ? kCountWarehouse : 0));
      fw.fieldPut(5, Value(day));
      fw.fieldPut(6, Value(c.article));
      fw.fieldPut(7, Value::number(c.qty, 2));
      fw.fieldPut(8, Value::number(c.price, 2));
      fw.fieldPut(9, Value(c.in ? "L240315N" : "L240315C"));
      fw.commit();
      if (!live.seek(db::RAKKULCS(Value(kCountWarehouse), Value(c.article)), false) || !live.rlock()) die(12);
      const int f = c.in ? 6 : 8;
      live.fieldPut(f, Value::number(live.fieldGet(f).numberOr(0) + c.qty));
      live.fieldPut(f + 1, Value::number(live.fieldGet(f + 1).numberOr(0) + c.qty * c.price));
      live.commit();
      live.unlockAll();
      fw.unlockAll();
    }
    rt::writeFileAtomic((data.data() / "LEL40315.TXT").string(), "Feldolgozás OK. ");
    table::workAreas().closeAll();
  }
  countCountersOf(state);
}

void BM_LELTARFELD(benchmark::State& state) {
  CountData& data = countData();
  g_messages = 0;
  data.restore();
  for (auto _ : state) {
    stock::count::selectCount(kCode, true);
    stock::count::LELTARFELD(Value(true));
    stock::count::LELTARRESET();
    table::workAreas().closeAll();
  }
  std::string marker;
  rt::readFile((data.data() / "LEL40315.TXT").string(), marker);
  if (marker.rfind("Feldolgozás OK. ", 0) != 0) {
    std::fprintf(stderr, "not posted: %s\n", marker.c_str());
    die(13);
  }
  countCountersOf(state);
}

// One run each: the posting is made once per count (a second one is refused).
BENCHMARK(BM_BareCountPosting)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LELTARFELD)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // Our own argument first: the number of movement lines.
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--lines=", 8) == 0) g_lines = std::clamp(std::atoi(argv[i] + 8), 1, 1'000'000);
    else rest.push_back(argv[i]);
  }
  int n = static_cast<int>(rest.size());
  benchmark::Initialize(&n, rest.data());
  std::printf("movement lines: %d\n", g_lines);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
