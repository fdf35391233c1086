// The delivery-note walks over 1,000,000 delivery-note headers (5,000 payers, one note in ten
// not yet invoiced: 100,000 open), each against the bare engine doing the same walk. Goal: each
// within twice its bare walk; the figures of both must agree.
//
// The delivery-note list (SZALLLST1) without a partner: its collection walks every header in
// number order, takes the notes below status 8 into a work table with the payer code in the
// field W and the index on it; the browse, stood in for, reads what was collected.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_data.h"
#include "db/access/access.h"
#include "db/dict/catalogue.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "print/lists/work_tables.h"
#include "sales/conversions/delivery_note_list.h"

namespace {

using namespace vab;
using rt::Value;

constexpr int kNotes = 1'000'000, kPayers = 5'000, kOpenEvery = 10;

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
    openTables();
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

BENCHMARK(BM_BareNoteCollection)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SZALLLST1Collection)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
