// The delivery-note walks over 1,000,000 delivery-note headers (5,000 payers, one note in ten
// not yet invoiced: 100,000 open), each against the bare engine doing the same walk. Goal: each
// within twice its bare walk; the figures of both must agree.
//
// The delivery-note list (SZALLLST1) without a partner: its collection walks every header in
// number order, takes the notes below status 8 into a work table with the payer code in the
// field W and the index on it; the browse, stood in for, reads what was collected.
//
// The delivery plan's day scan (SZALLOTABL): the article columns from the article table (200
// articles, a few named "_…" and left out), then every header in number order, and for each of
// the day's notes (one day in 84: about 11,900 notes, two lines each) its lines sought in the line
// table and their quantities summed into the note's row; with the progress window as the plan
// shows it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench_data.h"
#include "db/access/access.h"
#include "db/dict/catalogue.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "print/lists/work_tables.h"
#include "sales/conversions/delivery_note_list.h"
#include "sales/conversions/delivery_plan.h"

namespace {

using namespace vab;
using rt::Value;

const int kNotes = vab::bench::sized(1'000'000, 2'000), kPayers = vab::bench::sized(5'000, 50);
constexpr int kOpenEvery = 10, kArticles = 200;

// The day of the plan: the notes n with n % 12 == 3 and n % 28 == 7.
const rt::Date kPlanDay = rt::Date::fromYmd(2024, 4, 8);
bool onPlanDay(int n) { return n % 12 == 3 && n % 28 == 7; }

std::string articleNumber(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "A%05d", i);
  return buf;
}

std::string noteNumber(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "S%08d", i);
  return buf;
}

// The delivery-note header table is made only where the firm keeps delivery notes: here from the
// catalogue's structure, before the start-up opens its descriptors.
void makeTable(const std::filesystem::path& dir, const std::string& file) {
  for (const auto& t : db::Catalogue::builtin().tables()) {
    if (t.file != file) continue;
    std::vector<table::FieldDef> fields;
    for (const auto& f : t.fields) fields.push_back({f.name, f.type, f.width, f.decimals});
    table::createTable((dir / (file + ".DBF")).string(), fields);
    return;
  }
  std::fprintf(stderr, "no catalogue table %s\n", file.c_str());
  std::abort();
}

struct Data : bench::DataDir {
  Data() : bench::DataDir("delivery_note_list") {
    rt::clock::setFixedLocal(2025, 3, 14, 10);
    makeTable(data(), "SZALLFEJ");
    makeTable(data(), "SZALLTET");
    openTables();
    fill("agtor", kArticles, [](table::WorkArea& w, int i) {
      w.fieldPut(1, Value(articleNumber(i)));
      std::string name = i % 50 == 0 ? "_Cikk " : "Cikk ";
      name += std::to_string(i);
      w.fieldPut(2, Value(name));
    });
    fill("partner", kPayers, [](table::WorkArea& w, int i) {
      w.fieldPut(1, Value(i));
      w.fieldPut("PORSZ", Value("H"));
    });
    // Numbers in order; the payers and customers spread over the notes; every tenth note open.
    fill("szallfej", kNotes, [](table::WorkArea& w, int n) {
      w.fieldPut(1, Value(noteNumber(n)));
      w.fieldPut(2, Value(rt::Date::fromYmd(2024, 1 + n % 12, 1 + n % 28)));
      w.fieldPut(5, Value((n * 7) % kPayers + 1));
      w.fieldPut(6, Value((n * 13) % kPayers + 1));
      w.fieldPut(10, Value(n % 3 ? "AT" : "KP"));
      w.fieldPut(12, Value::number(1000 + n % 997, 2));
      w.fieldPut(13, Value(n % kOpenEvery == 0 ? 0 : 9));
    });
    // Two lines for each note of the plan's day (one of an article that has no column when it
    // falls on a "_" article).
    std::vector<int> dayNotes;
    for (int n = 1; n <= kNotes; ++n)
      if (onPlanDay(n)) dayNotes.push_back(n);
    fill("szalltet", static_cast<int>(dayNotes.size()) * 2, [&](table::WorkArea& w, int i) {
      const int n = dayNotes[static_cast<size_t>((i - 1) / 2)];
      w.fieldPut(1, Value(noteNumber(n)));
      w.fieldPut(2, Value(1 + (i - 1) % 2));
      w.fieldPut(3, Value(articleNumber(1 + (n + i) % kArticles)));
      w.fieldPut(4, Value::number(1 + i % 5, 3));
    });
  }
};

Data& data() {
  static Data d;
  return d;
}

// What a collection gave: the rows, and the first and last payer in the index's order.
struct Collected {
  double rows = 0, first = 0, last = 0;
  void read(table::WorkArea& t) {
    rows = t.lastRec();
    t.goTop();
    first = t.fieldGet(2).numberOr(0);
    t.goBottom();
    last = t.fieldGet(2).numberOr(0);
  }
  void report(benchmark::State& state) const {
    state.counters["rows"] = rows;
    state.counters["first_payer"] = first;
    state.counters["last_payer"] = last;
  }
};

// Where the work tables go, as the list generator finds it.
std::string workDir() {
  std::string dir = RDRIVE();
  if (dir.empty()) {
    dir = rt::taskDataDir();
    if (!dir.empty() && dir.back() != '/') dir += '/';
  }
  return dir;
}

// The same walk written against the engine alone: every header in number order with the deleted
// ones hidden, the status read, the open notes' record numbers and payer codes appended to a new
// work table indexed on the payer while it fills; the table erased at the end.
void BM_BareNoteCollection(benchmark::State& state) {
  data();
  if (!DBSELECT(rt::publics::get("szallfej"), Value(false), Value(1))) std::abort();
  table::WorkAreas& was = table::workAreas();
  const int notesNo = was.current();
  table::WorkArea& notes = *was.currentArea();
  auto& settings = rt::currentTask().settings;
  const bool hidden = settings.deleted;
  settings.deleted = true;
  const std::string base = workDir() + "WDBARE" + std::to_string(::getpid());
  const std::string ntx = workDir() + "WIBARE" + std::to_string(::getpid()) + ".NTX";
  const table::FieldDef payerDef = notes.fieldDef(6);
  Collected got;
  for (auto _ : state) {
    table::createTable(base + ".DBF", {{"REKSZAM", 'N', 10, 0}, {"W", 'N', payerDef.len, payerDef.dec}}, table::Engine::DbfNtx);
    const int workNo = was.use({base + ".DBF", "", false, false, table::Engine::DbfNtx});
    table::WorkArea& work = *was.area(workNo);
    table::WorkArea::IndexCreate ic;
    ic.bagPath = ntx;
    ic.keyText = "W";
    work.createIndex(ic);
    was.select(notesNo);
    for (notes.goTop(); !notes.eof(); notes.skip(1)) {
      if (notes.fieldGet(13).numberOr(0) >= 8) continue;
      work.append();
      work.fieldPut(1, Value(static_cast<double>(notes.recNo()), 0));
      work.fieldPut(2, notes.fieldGet(6));
    }
    work.commit();
    got.read(work);
    was.close(workNo);
    std::filesystem::remove(base + ".DBF");
    std::filesystem::remove(ntx);
  }
  got.report(state);
  settings.deleted = hidden;
  was.closeAll();
}

// The list itself, the partner prompt answered with no partner (its help not looked up) and the
// browse stood in for.
void BM_SZALLLST1Collection(benchmark::State& state) {
  data();
  Collected got;
  rt::registerFunction("HELPCOLLECT", [](rt::Args) { return Value(); });
  rt::registerFunction("READMODALR", [](rt::Args) { return Value(3); });
  rt::registerFunction("KODBROWSE", [&](rt::Args a) {
    if (table::WorkArea* t = table::workAreas().area(static_cast<int>(a[13].numberOr(0)))) got.read(*t);
    return Value::array();
  });
  for (auto _ : state) sales::SZALLLST1();
  got.report(state);
  table::workAreas().closeAll();
}

// What a day scan gave: the rows, the columns and the sum of every quantity (element 1 of a row
// is the customer).
struct Planned {
  double rows = 0, columns = 0, total = 0;
  void read(const std::vector<Value>& articles, const std::vector<Value>& rowList) {
    rows = static_cast<double>(rowList.size());
    columns = static_cast<double>(articles.size());
    total = 0;
    for (const Value& r : rowList)
      for (size_t k = 1; k < r.asArray()->items.size(); ++k)
        if (const Value& q = r.asArray()->items[k]; q.isNumeric()) total += q.asNumber();
  }
  void report(benchmark::State& state) const {
    state.counters["rows"] = rows;
    state.counters["columns"] = columns;
    state.counters["total"] = total;
  }
};

// The same scan against the engine alone: the article numbers of the columns, every header in
// number order with the deleted ones hidden, and for a header of the day a row with its
// customer, its lines sought in the line table (order 1) and summed by the article's column.
void BM_BarePlanDayScan(benchmark::State& state) {
  data();
  table::WorkAreas& was = table::workAreas();
  if (!DBSELECT(rt::publics::get("agtor"), Value(false), Value(1))) std::abort();
  table::WorkArea& articles = *was.currentArea();
  if (!DBSELECT(rt::publics::get("szalltet"), Value(false), Value(1))) std::abort();
  table::WorkArea& lines = *was.currentArea();
  if (!DBSELECT(rt::publics::get("szallfej"), Value(false), Value(1))) std::abort();
  table::WorkArea& notes = *was.currentArea();
  auto& settings = rt::currentTask().settings;
  const bool hidden = settings.deleted;
  settings.deleted = true;
  Planned got;
  for (auto _ : state) {
    std::vector<Value> columns;
    std::unordered_map<std::string, size_t> column;
    for (articles.goTop(); !articles.eof(); articles.skip(1)) {
      if (articles.fieldGet(2).stringOr("").starts_with("_")) continue;
      column.emplace(std::string(rt::rtrim(articles.fieldGet(1).stringOr(""))), columns.size());
      columns.push_back(articles.fieldGet(1));
    }
    std::vector<Value> rows;
    for (notes.goTop(); !notes.eof(); notes.skip(1)) {
      const Value date = notes.fieldGet(2);
      if (!date.isDate() || date.asDate() != kPlanDay) continue;
      std::vector<Value> row(columns.size() + 1, Value(""));
      row[0] = notes.fieldGet(5);
      const Value number = notes.fieldGet(1);
      const std::string bare(rt::rtrim(number.stringOr("")));
      for (lines.seek(number, false); !lines.eof() && rt::rtrim(lines.fieldGet(1).stringOr("")) == bare; lines.skip(1)) {
        const auto at = column.find(std::string(rt::rtrim(lines.fieldGet(3).stringOr(""))));
        if (at == column.end()) continue;
        Value& cell = row[at->second + 1];
        cell = Value::number((cell.isNumeric() ? cell.asNumber() : 0) + lines.fieldGet(4).numberOr(0), 3);
      }
      rows.push_back(Value::array(std::move(row)));
    }
    got.read(columns, rows);
  }
  got.report(state);
  settings.deleted = hidden;
  was.closeAll();
}

// The plan's own scan, with its progress window.
void BM_SZALLOTABLDayScan(benchmark::State& state) {
  data();
  Planned got;
  for (auto _ : state) {
    sales::DeliveryPlan plan;
    if (!sales::collectDeliveryPlan(kPlanDay, plan, true)) std::abort();
    got.read(plan.articles, plan.rows);
  }
  got.report(state);
  table::workAreas().closeAll();
}

BENCHMARK(BM_BareNoteCollection)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SZALLLST1Collection)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BarePlanDayScan)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SZALLOTABLDayScan)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
