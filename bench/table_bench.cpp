// The table engine against SQLite on the same data: one million records with a 10-character key.
// Appends (exclusive) vs inserts in one transaction; index build vs CREATE INDEX (through the order
// API and through the work area, which evaluates the key expression per record); random seeks vs
// indexed look-ups; a full walk in key order vs an ordered scan through the index; appends in
// shared mode with a lock per record vs one transaction per insert. The work-area build, the
// shared appends and the walk in index order of a table held exclusively carry their goals in
// their labels, beside the figures of another engine on the same machine.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/table/index.h"
#include "platform/table/table.h"
#include "smoke.h"

namespace {

using namespace vab::table;

const size_t kRecords = vab::bench::sized<size_t>(1'000'000);
constexpr uint16_t kKeyLen = 10;

struct Data {
  std::vector<std::string> keys;   // keys[recno - 1]
  std::vector<uint32_t> probes;    // record numbers to seek, random order
  std::filesystem::path dir;
  Data() {
    std::mt19937_64 rng(20261217);
    const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    keys.resize(kRecords);
    for (auto& k : keys) {
      k.resize(kKeyLen);
      for (auto& c : k) c = alphabet[rng() % 36];
    }
    probes.resize(kRecords);
    for (auto& p : probes) p = uint32_t(rng() % kRecords) + 1;
    dir = std::filesystem::temp_directory_path() / ("vab_table_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  ~Data() { std::filesystem::remove_all(dir); }
  std::string file(const std::string& n) const { return (dir / n).string(); }
};

Data& data() {
  static Data d;
  return d;
}

OrderSpec keySpec() {
  OrderSpec s;
  s.tag = "KOD";
  s.keyExpr = "KOD";
  s.key = KeyType{'C', kKeyLen, 0};
  return s;
}

void buildOrder(Order& o) {
  const auto& keys = data().keys;
  size_t pos = 0;
  o.build([&](std::string& k, uint32_t& r) {
    if (pos == keys.size()) return false;
    k = keys[pos];
    r = uint32_t(++pos);
    return true;
  });
}

IndexFormat formatOf(const benchmark::State& st) { return st.range(0) ? IndexFormat::Cdx : IndexFormat::Ntx; }
const char* fileOf(IndexFormat f) { return f == IndexFormat::Cdx ? "KOD.CDX" : "KOD.NTX"; }

// A built index file for the look-up benchmarks, made once per format.
std::string builtIndex(IndexFormat f) {
  static bool made[2] = {false, false};
  std::string path = data().file(std::string("SEEK_") + fileOf(f));
  if (!made[f == IndexFormat::Cdx]) {
    auto file = IndexFile::create(path, f);
    buildOrder(file->addOrder(keySpec()));
    made[f == IndexFormat::Cdx] = true;
  }
  return path;
}

void BM_IndexBuild(benchmark::State& st) {
  IndexFormat f = formatOf(st);
  data();
  for (auto _ : st) {
    auto file = IndexFile::create(data().file(fileOf(f)), f);
    buildOrder(file->addOrder(keySpec()));
    file->flush();
  }
  st.SetItemsProcessed(int64_t(st.iterations() * kRecords));
}
BENCHMARK(BM_IndexBuild)->Arg(0)->Arg(1)->ArgName("cdx")->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_IndexSeek(benchmark::State& st) {
  IndexFormat f = formatOf(st);
  auto file = IndexFile::open(builtIndex(f), f, OpenOptions{true, false});
  Order& o = file->order(0);
  const auto& d = data();
  for (auto _ : st) {
    size_t found = 0;
    for (uint32_t r : d.probes) found += o.seek(d.keys[r - 1]);
    if (found != d.probes.size()) st.SkipWithError("seek missed a key");
    benchmark::DoNotOptimize(found);
  }
  st.SetItemsProcessed(int64_t(st.iterations() * d.probes.size()));
}
BENCHMARK(BM_IndexSeek)->Arg(0)->Arg(1)->ArgName("cdx")->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_IndexWalk(benchmark::State& st) {
  IndexFormat f = formatOf(st);
  auto file = IndexFile::open(builtIndex(f), f, OpenOptions{true, false});
  Order& o = file->order(0);
  for (auto _ : st) {
    size_t n = 0;
    uint64_t sum = 0;
    for (bool ok = o.first(); ok; ok = o.next()) {
      sum += o.currentRecno();
      ++n;
    }
    if (n != kRecords) st.SkipWithError("walk count");
    benchmark::DoNotOptimize(sum);
  }
  st.SetItemsProcessed(int64_t(st.iterations() * kRecords));
}
BENCHMARK(BM_IndexWalk)->Arg(0)->Arg(1)->ArgName("cdx")->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- SQLite on the same data ----

void check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db));
}

sqlite3* openSqlite(const std::string& path) {
  sqlite3* db = nullptr;
  check(sqlite3_open(path.c_str(), &db), db);
  // SQLite at its fastest for this: no journal, no syncs, a large page cache and the file mapped.
  check(sqlite3_exec(db,
                     "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-400000; "
                     "PRAGMA mmap_size=1073741824; PRAGMA temp_store=MEMORY;",
                     nullptr, nullptr, nullptr),
        db);
  return db;
}

// The table with its rows (rowid = record number), made once.
std::string sqliteTable() {
  static bool made = false;
  std::string path = data().file("bench.sqlite");
  if (!made) {
    std::filesystem::remove(path);
    sqlite3* db = openSqlite(path);
    check(sqlite3_exec(db, "CREATE TABLE t(kod TEXT, nev TEXT, ertek REAL); BEGIN;", nullptr, nullptr, nullptr), db);
    sqlite3_stmt* ins = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO t(rowid, kod, nev, ertek) VALUES(?, ?, ?, ?)", -1, &ins, nullptr), db);
    const auto& keys = data().keys;
    for (size_t i = 0; i < keys.size(); ++i) {
      sqlite3_bind_int64(ins, 1, int64_t(i + 1));
      sqlite3_bind_text(ins, 2, keys[i].data(), int(keys[i].size()), SQLITE_STATIC);
      sqlite3_bind_text(ins, 3, "Termék", -1, SQLITE_STATIC);
      sqlite3_bind_double(ins, 4, double(i % 100000) / 100);
      check(sqlite3_step(ins), db);
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    check(sqlite3_exec(db, "COMMIT; CREATE INDEX kod_i ON t(kod);", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
    made = true;
  }
  return path;
}

void BM_SqliteCreateIndex(benchmark::State& st) {
  sqlite3* db = openSqlite(sqliteTable());
  for (auto _ : st) {
    st.PauseTiming();
    check(sqlite3_exec(db, "DROP INDEX IF EXISTS kod_i;", nullptr, nullptr, nullptr), db);
    st.ResumeTiming();
    check(sqlite3_exec(db, "CREATE INDEX kod_i ON t(kod);", nullptr, nullptr, nullptr), db);
  }
  sqlite3_close(db);
  st.SetItemsProcessed(int64_t(st.iterations() * kRecords));
}
BENCHMARK(BM_SqliteCreateIndex)->Unit(benchmark::kMillisecond)->Iterations(3);

// Arg 0: the record number from the index alone; 1: the whole row, as a work area reads it.
void BM_SqliteSeek(benchmark::State& st) {
  sqlite3* db = openSqlite(sqliteTable());
  sqlite3_stmt* q = nullptr;
  const char* sql = st.range(0) ? "SELECT rowid, kod, nev, ertek FROM t WHERE kod = ?"
                                : "SELECT rowid FROM t WHERE kod = ?";
  check(sqlite3_prepare_v2(db, sql, -1, &q, nullptr), db);
  const auto& d = data();
  for (auto _ : st) {
    size_t found = 0;
    for (uint32_t r : d.probes) {
      const std::string& k = d.keys[r - 1];
      sqlite3_bind_text(q, 1, k.data(), int(k.size()), SQLITE_STATIC);
      found += sqlite3_step(q) == SQLITE_ROW;
      sqlite3_reset(q);
    }
    if (found != d.probes.size()) st.SkipWithError("look-up missed a key");
  }
  sqlite3_finalize(q);
  sqlite3_close(db);
  st.SetItemsProcessed(int64_t(st.iterations() * d.probes.size()));
}
BENCHMARK(BM_SqliteSeek)->Arg(0)->Arg(1)->ArgName("row")->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SqliteWalk(benchmark::State& st) {
  sqlite3* db = openSqlite(sqliteTable());
  sqlite3_stmt* q = nullptr;
  const char* sql = st.range(0) ? "SELECT rowid, kod, nev, ertek FROM t INDEXED BY kod_i ORDER BY kod"
                                : "SELECT rowid FROM t INDEXED BY kod_i ORDER BY kod";
  check(sqlite3_prepare_v2(db, sql, -1, &q, nullptr), db);
  for (auto _ : st) {
    size_t n = 0;
    uint64_t sum = 0;
    while (sqlite3_step(q) == SQLITE_ROW) {
      sum += uint64_t(sqlite3_column_int64(q, 0));
      ++n;
    }
    sqlite3_reset(q);
    if (n != kRecords) st.SkipWithError("walk count");
    benchmark::DoNotOptimize(sum);
  }
  sqlite3_finalize(q);
  sqlite3_close(db);
  st.SetItemsProcessed(int64_t(st.iterations() * kRecords));
}
BENCHMARK(BM_SqliteWalk)->Arg(0)->Arg(1)->ArgName("row")->Unit(benchmark::kMillisecond)->Iterations(2);

// ---- the record side: work areas over DBF tables ----

const std::vector<FieldDef>& fields() {
  static const std::vector<FieldDef> f = {{"KOD", 'C', 10, 0}, {"NEV", 'C', 30, 0}, {"ERTEK", 'N', 12, 2}};
  return f;
}

Engine engineOf(const benchmark::State& st) { return st.range(0) ? Engine::FoxCdx : Engine::DbfNtx; }

void removeTable(const std::string& base) {
  for (const char* ext : {".DBF", ".CDX", ".NTX", ".FPT", ".DBT"}) std::filesystem::remove(base + ext);
}

void appendAll(WorkArea& w) {
  const auto& keys = data().keys;
  for (size_t i = 0; i < keys.size(); ++i) {
    w.append();
    w.fieldPut(1, vab::rt::Value(keys[i]));
    w.fieldPut(2, vab::rt::Value("Termék"));
    w.fieldPut(3, vab::rt::Value(double(i % 100000) / 100, 2));
  }
  w.commit();
}

void BM_TableAppend(benchmark::State& st) {
  Engine e = engineOf(st);
  std::string base = data().file(e == Engine::FoxCdx ? "APPC" : "APPN");
  for (auto _ : st) {
    st.PauseTiming();
    removeTable(base);
    createTable(base + ".DBF", fields(), e);
    int a = workAreas().use({base, "APP", false, false, e});
    st.ResumeTiming();
    appendAll(*workAreas().area(a));
    st.PauseTiming();
    workAreas().close(a);
    st.ResumeTiming();
  }
  st.SetItemsProcessed(int64_t(st.iterations() * kRecords));
}
BENCHMARK(BM_TableAppend)->Arg(0)->Arg(1)->ArgName("cdx")->Unit(benchmark::kMillisecond)->Iterations(2);

// The million-record table with an index on KOD, made once per engine.
std::string indexedTable(Engine e) {
  static bool made[2] = {false, false};
  std::string base = data().file(e == Engine::FoxCdx ? "TBLC" : "TBLN");
  if (!made[e == Engine::FoxCdx]) {
    removeTable(base);
    createTable(base + ".DBF", fields(), e);
    int a = workAreas().use({base, "TBL", false, false, e});
    WorkArea& w = *workAreas().area(a);
    appendAll(w);
    WorkArea::IndexCreate ic;
    ic.bagPath = base;
    ic.tag = "KOD";
    ic.keyText = "KOD";
    w.createIndex(ic);
    workAreas().close(a);
    made[e == Engine::FoxCdx] = true;
  }
  return base;
}

void BM_TableIndexCreate(benchmark::State& st) {
  Engine e = engineOf(st);
  std::string base = indexedTable(e);
  int a = workAreas().use({base, "IDX", false, false, e});
  WorkArea& w = *workAreas().area(a);
  int n = 0;
  for (auto _ : st) {
    WorkArea::IndexCreate ic;
    ic.bagPath = data().file("KODX" + std::to_string(n++));
    ic.tag = "KODX";
    ic.keyText = "KOD";
    w.createIndex(ic);
    st.PauseTiming();
    w.clearIndexes();
    std::filesystem::remove(ic.bagPath + w.indexExtension());
    st.ResumeTiming();
  }
  workAreas().close(a);
  st.SetItemsProcessed(int64_t(st.iterations() * kRecords));
  st.SetLabel("goal: at most 1.1x BM_IndexBuild of this run; another engine 220-300 ms");
}
BENCHMARK(BM_TableIndexCreate)->Arg(0)->Arg(1)->ArgName("cdx")->Unit(benchmark::kMillisecond)->Iterations(2);

void openIndexed(Engine e, int& area) {
  std::string base = indexedTable(e);
  area = workAreas().use({base, "SK", false, false, e});
  WorkArea& w = *workAreas().area(area);
  w.addIndexFile(base + w.indexExtension());
  w.setOrder(1);
}

void BM_TableSeek(benchmark::State& st) {
  int a = 0;
  openIndexed(engineOf(st), a);
  WorkArea& w = *workAreas().area(a);
  const auto& d = data();
  for (auto _ : st) {
    size_t found = 0;
    for (uint32_t r : d.probes) found += w.seek(vab::rt::Value(d.keys[r - 1]), false);
    if (found != d.probes.size()) st.SkipWithError("seek missed a key");
  }
  workAreas().close(a);
  st.SetItemsProcessed(int64_t(st.iterations() * d.probes.size()));
}
BENCHMARK(BM_TableSeek)->Arg(0)->Arg(1)->ArgName("cdx")->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_TableSkip(benchmark::State& st) {
  int a = 0;
  openIndexed(engineOf(st), a);
  WorkArea& w = *workAreas().area(a);
  for (auto _ : st) {
    size_t n = 0;
    for (w.goTop(); !w.eof(); w.skip(1)) ++n;
    if (n != kRecords) st.SkipWithError("skip count");
  }
  workAreas().close(a);
  st.SetItemsProcessed(int64_t(st.iterations() * kRecords));
  st.SetLabel("exclusive; goal: within 3x BM_TableSkipNatural of this run");
}
BENCHMARK(BM_TableSkip)->Arg(0)->Arg(1)->ArgName("cdx")->Unit(benchmark::kMillisecond)->Iterations(2);

// The same walk in record order (no controlling order).
void BM_TableSkipNatural(benchmark::State& st) {
  int a = 0;
  openIndexed(engineOf(st), a);
  WorkArea& w = *workAreas().area(a);
  w.setOrder(0);
  for (auto _ : st) {
    size_t n = 0;
    for (w.goTop(); !w.eof(); w.skip(1)) ++n;
    if (n != kRecords) st.SkipWithError("skip count");
  }
  workAreas().close(a);
  st.SetItemsProcessed(int64_t(st.iterations() * kRecords));
}
BENCHMARK(BM_TableSkipNatural)->Arg(0)->Arg(1)->ArgName("cdx")->Unit(benchmark::kMillisecond)->Iterations(2);

const int kSharedAppends = vab::bench::sized(10'000);

void BM_TableSharedAppend(benchmark::State& st) {
  Engine e = engineOf(st);
  std::string base = data().file(e == Engine::FoxCdx ? "SHC" : "SHN");
  for (auto _ : st) {
    st.PauseTiming();
    removeTable(base);
    createTable(base + ".DBF", fields(), e);
    {
      int a = workAreas().use({base, "SHX", false, false, e});
      WorkArea::IndexCreate ic;
      ic.bagPath = base;
      ic.tag = "KOD";
      ic.keyText = "KOD";
      workAreas().area(a)->createIndex(ic);
      workAreas().close(a);
    }
    int a = workAreas().use({base, "SH", true, false, e});
    WorkArea& w = *workAreas().area(a);
    w.addIndexFile(base + w.indexExtension());
    w.setOrder(1);
    st.ResumeTiming();
    for (int i = 0; i < kSharedAppends; ++i) {
      if (!w.append()) st.SkipWithError("append lock");
      w.fieldPut(1, vab::rt::Value(data().keys[size_t(i)]));
      w.fieldPut(3, vab::rt::Value(double(i), 2));
      w.unlockAll();
    }
    st.PauseTiming();
    workAreas().close(a);
    st.ResumeTiming();
  }
  st.SetItemsProcessed(int64_t(st.iterations() * kSharedAppends));
  st.SetLabel("goal: at most 140 ms; another engine 140-190 ms");
}
BENCHMARK(BM_TableSharedAppend)->Arg(0)->Arg(1)->ArgName("cdx")->Unit(benchmark::kMillisecond)->Iterations(2);

// In-place updates of the indexed field in shared mode: each record locked, its key changed
// (the entry moves in the order) and unlocked, over a table of kSharedAppends records.
void BM_TableSharedUpdate(benchmark::State& st) {
  Engine e = engineOf(st);
  std::string base = data().file(e == Engine::FoxCdx ? "SUC" : "SUN");
  removeTable(base);
  createTable(base + ".DBF", fields(), e);
  {
    int a = workAreas().use({base, "SUX", false, false, e});
    WorkArea& w = *workAreas().area(a);
    for (int i = 0; i < kSharedAppends; ++i) {
      w.append();
      w.fieldPut(1, vab::rt::Value(data().keys[size_t(i)]));
      w.fieldPut(3, vab::rt::Value(double(i), 2));
    }
    WorkArea::IndexCreate ic;
    ic.bagPath = base;
    ic.tag = "KOD";
    ic.keyText = "KOD";
    w.createIndex(ic);
    workAreas().close(a);
  }
  int a = workAreas().use({base, "SU", true, false, e});
  WorkArea& w = *workAreas().area(a);
  w.addIndexFile(base + w.indexExtension());
  w.setOrder(1);
  size_t next = size_t(kSharedAppends);
  for (auto _ : st) {
    for (int i = 0; i < kSharedAppends; ++i) {
      w.goTo(data().probes[size_t(i)] % uint32_t(kSharedAppends) + 1);
      if (!w.rlock()) st.SkipWithError("record lock");
      w.fieldPut(1, vab::rt::Value(data().keys[next++ % kRecords]));
      w.unlockAll();
    }
  }
  workAreas().close(a);
  st.SetItemsProcessed(int64_t(st.iterations() * kSharedAppends));
}
BENCHMARK(BM_TableSharedUpdate)->Arg(0)->Arg(1)->ArgName("cdx")->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SqliteInsert(benchmark::State& st) {
  std::string path = data().file("ins.sqlite");
  for (auto _ : st) {
    st.PauseTiming();
    std::filesystem::remove(path);
    sqlite3* db = openSqlite(path);
    check(sqlite3_exec(db, "CREATE TABLE t(kod TEXT, nev TEXT, ertek REAL);", nullptr, nullptr, nullptr), db);
    st.ResumeTiming();
    check(sqlite3_exec(db, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), db);
    sqlite3_stmt* ins = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO t(kod, nev, ertek) VALUES(?, ?, ?)", -1, &ins, nullptr), db);
    const auto& keys = data().keys;
    for (size_t i = 0; i < keys.size(); ++i) {
      sqlite3_bind_text(ins, 1, keys[i].data(), int(keys[i].size()), SQLITE_STATIC);
      sqlite3_bind_text(ins, 2, "Termék", -1, SQLITE_STATIC);
      sqlite3_bind_double(ins, 3, double(i % 100000) / 100);
      check(sqlite3_step(ins), db);
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    check(sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr), db);
    st.PauseTiming();
    sqlite3_close(db);
    st.ResumeTiming();
  }
  st.SetItemsProcessed(int64_t(st.iterations() * kRecords));
}
BENCHMARK(BM_SqliteInsert)->Unit(benchmark::kMillisecond)->Iterations(2);

// One transaction (and lock) per insert, with the index kept up to date.
void BM_SqliteSharedInsert(benchmark::State& st) {
  std::string path = data().file("shared.sqlite");
  for (auto _ : st) {
    st.PauseTiming();
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    check(sqlite3_open(path.c_str(), &db), db);
    check(sqlite3_exec(db, "PRAGMA synchronous=OFF; CREATE TABLE t(kod TEXT, nev TEXT, ertek REAL); "
                           "CREATE INDEX kod_i ON t(kod);",
                       nullptr, nullptr, nullptr),
          db);
    sqlite3_stmt* ins = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO t(kod, ertek) VALUES(?, ?)", -1, &ins, nullptr), db);
    st.ResumeTiming();
    for (int i = 0; i < kSharedAppends; ++i) {
      const std::string& k = data().keys[size_t(i)];
      sqlite3_bind_text(ins, 1, k.data(), int(k.size()), SQLITE_STATIC);
      sqlite3_bind_double(ins, 2, double(i));
      check(sqlite3_step(ins), db);
      sqlite3_reset(ins);
    }
    st.PauseTiming();
    sqlite3_finalize(ins);
    sqlite3_close(db);
    st.ResumeTiming();
  }
  st.SetItemsProcessed(int64_t(st.iterations() * kSharedAppends));
}
BENCHMARK(BM_SqliteSharedInsert)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
