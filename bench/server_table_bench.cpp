// The table engine on a database server (PostgreSQL on this machine, over its socket) against
// DBF files on the local disk, through the same work areas: shared appends with an index order,
// random seeks, a walk of 100,000 records in key order, and a document of a header and 10 lines
// (one transaction on the server, record locks on the files). Argument 0: DBF, 1: the server.
// Goals: the walk and the document within 2x of DBF.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "../tests/database_server.h"
#include "platform/table/server.h"
#include "platform/table/table.h"
#include "smoke.h"

namespace {

using namespace vab;
using namespace vab::table;

const int kRecords = bench::sized(100'000, 300);

struct Place {
  std::filesystem::path dir;
  std::unique_ptr<vab::testing::TestDatabase> db;
  std::unique_ptr<bench::Cleanup> cleanup;
  Place() {
    dir = std::filesystem::temp_directory_path() / ("vab_server_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    db = std::make_unique<vab::testing::TestDatabase>();
    cleanup = std::make_unique<bench::Cleanup>([this] {
      workAreas().closeAll();
      std::filesystem::remove_all(dir);
      db.reset();
    });
  }
  std::string path(bool server, const std::string& name) const {
    return server ? server::pathOf(db->location(), name) : (dir / name).string();
  }
};

Place& place() {
  static Place p;
  return p;
}

std::string keyOf(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "K%09d", static_cast<int>((static_cast<int64_t>(i) * 7919) % 1000003));
  return b;
}

WorkArea& openTable(bool server, const std::string& name, bool shared = true) {
  OpenSpec s;
  s.file = place().path(server, name);
  s.shared = shared;
  s.alias = name + (server ? "_S" : "_D");
  const int area = workAreas().areaOf(s.alias);
  if (area) return *workAreas().area(area);
  return *workAreas().area(workAreas().use(s));
}

void addOrder(WorkArea& a, bool server, const std::string& bag, const std::string& key) {
  WorkArea::IndexCreate c;
  c.bagPath = place().path(server, bag);
  c.tag = bag;
  c.keyText = key;
  a.createIndex(c);
}

// The table of kRecords records with an order on KOD, made once per back end.
WorkArea& bigTable(bool server) {
  static bool made[2] = {false, false};
  if (!made[server]) {
    createTable(place().path(server, "BIG"), {{"KOD", 'C', 10, 0}, {"NEV", 'C', 30, 0}, {"AR", 'N', 12, 2}});
    if (server) server::beginTransaction(place().db->location());
    {
      WorkArea& a = openTable(server, "BIG", false);
      for (int i = 1; i <= kRecords; ++i) {
        a.append();
        a.fieldPut(1, rt::Value(keyOf(i)));
        a.fieldPut(2, rt::Value("Árvíztűrő tükörfúrógép"));
        a.fieldPut(3, rt::Value(i / 100.0, 2));
      }
      a.commit();
      addOrder(a, server, "BIGKOD", "KOD");
      workAreas().close(a.number());
    }
    if (server) server::commitTransaction(place().db->location());
    made[server] = true;
  }
  WorkArea& a = openTable(server, "BIG");
  if (a.orderCount() == 0) a.addIndexFile(place().path(server, "BIGKOD"));
  return a;
}

void BM_SharedAppend(benchmark::State& st) {
  const bool server = st.range(0) != 0;
  const std::string name = server ? "APPS" : "APPD";
  createTable(place().path(server, name), {{"KOD", 'C', 10, 0}, {"NEV", 'C', 30, 0}, {"AR", 'N', 12, 2}});
  WorkArea& a = openTable(server, name);
  addOrder(a, server, name + "K", "KOD");
  int i = 0;
  for (auto _ : st) {
    a.append();
    a.fieldPut(1, rt::Value(keyOf(++i)));
    a.fieldPut(2, rt::Value("csavar"));
    a.fieldPut(3, rt::Value(i / 10.0, 2));
    a.unlockAll();
  }
  workAreas().close(a.number());
  st.SetItemsProcessed(st.iterations());
}

void BM_Seek(benchmark::State& st) {
  const bool server = st.range(0) != 0;
  WorkArea& a = bigTable(server);
  std::mt19937 rng(7);
  int found = 0;
  for (auto _ : st) found += a.seek(rt::Value(keyOf(int(rng() % uint32_t(kRecords)) + 1)));
  if (found != static_cast<int>(st.iterations())) st.SkipWithError("a key was not found");
  st.SetItemsProcessed(st.iterations());
}

void BM_KeyOrderWalk(benchmark::State& st) {
  const bool server = st.range(0) != 0;
  WorkArea& a = bigTable(server);
  int64_t n = 0;
  for (auto _ : st) {
    for (a.goTop(); !a.eof(); a.skip()) ++n;
  }
  if (n != static_cast<int64_t>(st.iterations()) * kRecords) st.SkipWithError("the walk missed records");
  st.SetItemsProcessed(n);
  st.SetLabel("goal: the server within 2x of DBF");
}

// A header and 10 lines with their orders, stored as one document.
void BM_TenLineDocument(benchmark::State& st) {
  const bool server = st.range(0) != 0;
  const std::string h = server ? "FEJS" : "FEJD", l = server ? "TETS" : "TETD";
  createTable(place().path(server, h), {{"SZAM", 'N', 8, 0}, {"PARTNER", 'C', 30, 0}, {"OSSZEG", 'N', 14, 2}});
  createTable(place().path(server, l), {{"SZAM", 'N', 8, 0}, {"SOR", 'N', 3, 0}, {"CIKK", 'C', 13, 0},
                                        {"MENNY", 'N', 12, 3}, {"AR", 'N', 12, 2}});
  WorkArea& head = openTable(server, h);
  addOrder(head, server, h + "1", "SZAM");
  WorkArea& lines = openTable(server, l);
  addOrder(lines, server, l + "1", "STR(SZAM,8)+STR(SOR,3)");
  addOrder(lines, server, l + "2", "CIKK");
  int number = 0;
  for (auto _ : st) {
    if (server) server::beginTransaction(place().db->location());
    ++number;
    double total = 0;
    for (int i = 1; i <= 10; ++i) {
      lines.append();
      lines.fieldPut(1, rt::Value(number));
      lines.fieldPut(2, rt::Value(i));
      lines.fieldPut(3, rt::Value("599" + std::to_string(1000000000 + i)));
      lines.fieldPut(4, rt::Value(i * 1.5, 3));
      lines.fieldPut(5, rt::Value(100.0 + i, 2));
      total += i * 1.5 * (100.0 + i);
      lines.unlockAll();
    }
    head.append();
    head.fieldPut(1, rt::Value(number));
    head.fieldPut(2, rt::Value("Kovács és Társa Kft."));
    head.fieldPut(3, rt::Value(total, 2));
    head.unlockAll();
    if (server) server::commitTransaction(place().db->location());
  }
  workAreas().close(lines.number());
  workAreas().close(head.number());
  st.SetItemsProcessed(st.iterations());
  st.SetLabel("goal: the server within 2x of DBF");
}

bool serverUp(benchmark::State& st) {
  if (st.range(0) && !place().db->ok()) {
    st.SkipWithError(("no database server: " + place().db->error()).c_str());
    return false;
  }
  return true;
}

void Append(benchmark::State& st) {
  if (serverUp(st)) BM_SharedAppend(st);
}
void Seek(benchmark::State& st) {
  if (serverUp(st)) BM_Seek(st);
}
void KeyOrderWalk(benchmark::State& st) {
  if (serverUp(st)) BM_KeyOrderWalk(st);
}
void TenLineDocument(benchmark::State& st) {
  if (serverUp(st)) BM_TenLineDocument(st);
}

BENCHMARK(Append)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(Seek)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(KeyOrderWalk)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeRun() ? 1 : 3);
BENCHMARK(TenLineDocument)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
