// What the benchmarks over a data directory share: a directory of their own, made as the program
// makes a new one (every table, the firm's site record) and set as the task's, tables filled
// record by record, everything erased at the end.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "db/access/access.h"
#include "db/dict/create.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "smoke.h"

namespace vab::bench {

struct DataDir {
  std::filesystem::path dir;

  // A new data directory under the temporary folder, named after the benchmark, in Hungarian.
  explicit DataDir(const std::string& name) {
    gui::test::app();
    dir = std::filesystem::temp_directory_path() / ("vab_" + name + "_bench_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(data());
    db::createDataDir({data().string(), "Bench Kft.", 1});
    rt::setTaskDataDir(data().string());
    rt::setDefaultDataDir(data().string());
    rt::publics::set("R_Nyelv", 1);
    rt::publics::set("lHun", true);
  }
  DataDir(const DataDir&) = delete;
  DataDir& operator=(const DataDir&) = delete;

  std::filesystem::path data() const { return dir / "DATA"; }

  // The tables closed and the folder removed when the directory goes, or at the thread's end for
  // a static one, while the table engine still stands.
  Cleanup cleanup{[this] {
    table::workAreas().closeAll();
    rt::setTaskDataDir("");
    rt::setDefaultDataDir("");
    std::filesystem::remove_all(dir);
  }};

  // A work directory of the run's own ("work" beside the data), where the jobs put their work
  // tables.
  void useWorkDir() const {
    ::setenv("VAB_WORK_DIR", (dir / "work").c_str(), 1);
    std::filesystem::create_directories(dir / "work");
  }

  // n partners numbered from 1 ("Partner 1 Kft.", every tenth abroad) and n articles coded
  // from "C0" ("Cikk 1"), `more(area, i)` filling what else a benchmark needs of the i-th.
  static void fillPartners(int n, const std::function<void(table::WorkArea&, int)>& more = {}) {
    fill("partner", n, [&more](table::WorkArea& w, int i) {
      w.fieldPut("PSZAM", rt::Value(i));
      w.fieldPut("PNEV", rt::Value("Partner " + std::to_string(i) + " Kft."));
      w.fieldPut("PORSZ", rt::Value(i % 10 == 0 ? "A" : "H"));
      if (more) more(w, i);
    });
  }
  static void fillArticles(int n, const std::function<void(table::WorkArea&, int)>& more = {}) {
    fill("agtor", n, [&more](table::WorkArea& w, int i) {
      w.fieldPut("ASZAM", rt::Value("C" + std::to_string(i - 1)));
      w.fieldPut("ANEV", rt::Value("Cikk " + std::to_string(i)));
      if (more) more(w, i);
    });
  }

  // The table descriptors, as the start-up makes them.
  static void openTables() {
    rt::callFunction("FILESTPH");
    rt::callFunction("FILES");
  }

  // Appends n records to the table of the descriptor `name`, put(area, i) filling the i-th.
  template <class Put>
  static void fill(const char* name, int n, Put put) {
    const rt::Value desc = rt::publics::get(name);
    if (!TableDesc::isDescriptor(desc) || !DBSELECT(desc, rt::Value(true), rt::Value(1))) {
      std::fprintf(stderr, "cannot open %s\n", name);
      std::abort();
    }
    table::WorkArea& w = *table::workAreas().currentArea();
    for (int i = 1; i <= n; ++i) {
      w.append();
      put(w, i);
    }
    w.commit();
    DB_IO(desc, DBIO_CLOSE);
  }

  // The same for a big table: the file held alone without its indexes, so that the appends
  // stay in memory until it is closed, then every index of the descriptor rebuilt from the
  // records, as a reindex of the access layer builds them.
  template <class Put>
  static void bulkFill(const char* name, int n, Put put) {
    const rt::Value desc = rt::publics::get(name);
    if (!TableDesc::isDescriptor(desc) || !DBSELECT(desc, rt::Value(false), rt::Value(0))) {
      std::fprintf(stderr, "cannot open %s\n", name);
      std::abort();
    }
    table::OpenSpec spec;
    spec.file = table::workAreas().currentArea()->file().path();
    spec.engine = table::workAreas().currentArea()->engine();
    spec.shared = false;
    DB_IO(desc, DBIO_CLOSE);
    const int area = table::workAreas().use(spec, 0);
    if (area == 0) {
      std::fprintf(stderr, "cannot hold %s alone\n", name);
      std::abort();
    }
    table::WorkArea& w = *table::workAreas().area(area);
    for (int i = 1; i <= n; ++i) {
      w.append();
      put(w, i);
    }
    w.commit();
    table::workAreas().close(area);
    if (!DBSELECT(desc, rt::Value(true), rt::Value(1), rt::Value(true))) {
      std::fprintf(stderr, "cannot index %s\n", name);
      std::abort();
    }
    DB_IO(desc, DBIO_CLOSE);
  }
};

// The table of the descriptor `name` selected in its shared area in index order `order`.
inline table::WorkArea& openArea(const char* name, int order) {
  if (!DBSELECT(rt::publics::get(name), rt::Value(false), rt::Value(order))) std::abort();
  return *table::workAreas().currentArea();
}

// The order of the descriptor's index on `key` (compared trimmed and upper-cased).
inline int orderOfKey(const char* name, const std::string& key) {
  const TableDesc d(rt::publics::get(name));
  for (int n = 1; n <= d.indexCount(); ++n)
    if (rt::upper(std::string(rt::alltrim(d.index(n).key))) == key) return n;
  std::abort();
}

// A count the command line may set ("--invoices=1000"), never below its floor.
struct CountOption {
  const char* prefix;
  int* value;
  int floor;
};

// The benchmark program's run: the count options taken off the command line, the rest given to
// the benchmark library, `banner` printing what the run works on before it starts.
inline int runBenchmarks(int argc, char** argv, std::initializer_list<CountOption> counts, const std::function<void()>& banner) {
  std::vector<char*> rest{argv[0]};
  // A smoke run takes every count at its smallest.
  if (smokeRun())
    for (const CountOption& c : counts) *c.value = c.floor;
  for (int i = 1; i < argc; ++i) {
    bool taken = false;
    for (const CountOption& c : counts) {
      const size_t len = std::strlen(c.prefix);
      if (std::strncmp(argv[i], c.prefix, len) == 0) {
        *c.value = std::max(c.floor, std::atoi(argv[i] + len));
        taken = true;
      }
    }
    if (!taken) rest.push_back(argv[i]);
  }
  int n = static_cast<int>(rest.size());
  benchmark::Initialize(&n, rest.data());
  banner();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace vab::bench
