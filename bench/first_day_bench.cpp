// Saving a new invoice of ten lines as the clerk saves it (the header editor with its work copy,
// the line editor drawing the number, writing the header and the lines and posting each line
// to stock, then the totals written back into the header) on a data directory of the first day
// (1,000 invoice lines) and on one of years of work (1,000,000 lines), both with the matching
// headers, goods movements and stock records. Only what the clerk does on the screen is played:
// the header form and the line browse are stand-ins that fill in what the clerk types.
//
// Goal: nothing of the save walks the history, so the median save on the big directory stays
// within 1.5 times the one on the small directory. Prints both medians (ms) and their ratio;
// exits 1 when the ratio is over the goal, 2 when a save did not store the invoice whole.
//
// Then the same invoice saved on a database server (the small directory's tables copied to a
// PostgreSQL database of the run's own, the station's VAB_DATABASE naming it) against the save
// on its files. Goal: the server within 2 times the files.
//
// Then the document write unit alone against the direct save it replaced: the same ten lines
// with their stock postings and the header with its total, once through the unit (its number
// drawn, its journal written and synced, its steps recorded) and once written straight into
// the tables as the writers did before. Goal: the unit at most 1.5 times the direct save on
// either directory.
//
//   first_day_bench [--saves=N]   (N timed saves per directory, after two warm-up saves)
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "../tests/database_server.h"
#include "bench_data.h"
#include "db/access/access.h"
#include "db/counters/counters.h"
#include "master/prices/decimals.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/server.h"
#include "platform/table/table.h"
#include "docstore/write_unit.h"
#include "sales/invoices/header_editor.h"
#include "sales/invoices/totals.h"

namespace {

using namespace vab;
using rt::Value;

constexpr int kLinesPerInvoice = 10, kArticles = 1'000, kPartners = 50, kYears = 10, kFirstYear = 2016;
constexpr int kSite = 1;

rt::Date today() { return rt::Date::fromYmd(2025, 3, 10); }

// A number as the numbering of the site composes it: four-digit year, site, five-digit counter.
std::string number(int year, int n) {
  char buf[40];  // room for any int, as -Wformat-truncation checks
  std::snprintf(buf, sizeof buf, "%04d%d%05d", year, kSite, n);
  return buf;
}

std::string article(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "A%06d", (i - 1) % kArticles + 1);
  return buf;
}

// The invoice history: `lines` lines in invoices of ten, spread evenly over ten years up to
// the day before today, numbered per year.
struct History {
  int invoices, perYear;
  explicit History(int lines) : invoices(lines / kLinesPerInvoice), perYear(invoices / kYears) {}
  int year(int i) const { return kFirstYear + (i - 1) / perYear; }
  int serial(int i) const { return (i - 1) % perYear + 1; }
  rt::Date date(int i) const {
    const int y = year(i);
    const int span = y == today().year() ? today().julian() - rt::Date::fromYmd(y, 1, 1).julian() : 365;
    return rt::Date::fromYmd(y, 1, 1) + (serial(i) - 1) * span / perYear;
  }
  std::string number(int i) const { return ::number(year(i), serial(i)); }
  // The quantity the history sold of article a (1 to 5 a line).
  double soldOf(int a) const {
    double sold = 0;
    for (int n = a; n <= invoices * kLinesPerInvoice; n += kArticles) sold += 1 + n % 5;
    return sold;
  }
};

struct Data : bench::DataDir {
  History history;

  Data(const std::string& name, int lines) : bench::DataDir(name), history(lines) {
    rt::clock::setFixedLocal(2025, 3, 10, 10);
    rt::publics::set("nTphKod", Value(kSite));
    rt::publics::set("nIllKulcs", Value(9));
    openTables();
    prices::SETKEREKIT();
    // No progress window while the indexes are built.
    rt::registerFunction("MOZIZ", [](rt::Args) { return Value(); });
    const History& h = history;
    fill("partner", kPartners, [](table::WorkArea& w, int i) {
      w.fieldPut("PSZAM", Value(i));
      w.fieldPut("PNEV", Value("Vevő " + std::to_string(i) + " Kft."));
      w.fieldPut("PORSZ", Value("H"));
    });
    fill("fizmod", 1, [](table::WorkArea& w, int) {
      w.fieldPut("FIKOD", Value("AT"));
      w.fieldPut("FINEV", Value("Átutalás"));
      w.fieldPut("FINAP", Value(8));
    });
    fill("Fado", 1, [](table::WorkArea& w, int) {
      w.fieldPut("FAKOD", Value("27"));
      w.fieldPut("FASZAZ", Value::number(27, 2));
    });
    fill("agtor", kArticles, [](table::WorkArea& w, int i) {
      w.fieldPut("ASZAM", Value(article(i)));
      w.fieldPut("ANEV", Value("Áru " + std::to_string(i)));
      w.fieldPut("AMEE", Value("db"));
      w.fieldPut("AAFA", Value("27"));
      w.fieldPut("AAR1", Value::number(100 + i % 97, 2));
      w.fieldPut("AELSZAR", Value::number(60 + i % 53, 2));
    });
    // Stock in warehouse 1: the opening less what the history sold.
    fill("raktar", kArticles, [&h](table::WorkArea& w, int i) {
      w.fieldPut("RAKSZAM", Value(kSite));
      w.fieldPut("RASZAM", Value(article(i)));
      w.fieldPut("RNYITOKM", Value(100'000.0, 3));
      w.fieldPut("RNYITODAT", Value(rt::Date::fromYmd(kFirstYear, 1, 1)));
      w.fieldPut("RCSOKKM", Value(h.soldOf(i), 3));
    });
    // The counter of each year stands at its last invoice.
    fill("allomany", kYears, [&h](table::WorkArea& w, int i) {
      w.fieldPut("ALLNEV", Value("SZLAFEJ"));
      w.fieldPut("ALLSORSZ", Value(h.perYear));
      w.fieldPut("ALLEV", Value(kFirstYear + i - 1));
    });
    bulkFill("szlafej", h.invoices, [&h](table::WorkArea& w, int i) {
      const rt::Date d = h.date(i);
      w.fieldPut(1, Value(h.number(i)));
      w.fieldPut(2, Value(d));
      w.fieldPut(3, Value(d));
      w.fieldPut(4, Value(d + 8));
      w.fieldPut(5, Value(i % kPartners + 1));
      w.fieldPut(6, Value(i % kPartners + 1));
      w.fieldPut(10, Value("AT"));
      w.fieldPut(12, Value::number(12'700, 2));
      w.fieldPut(13, Value(d.julian() + 8 < today().julian() ? 6 : 2));
      w.fieldPut(15, Value(d));
      w.fieldPut(23, Value(kSite));
    });
    bulkFill("szlatet", h.invoices * kLinesPerInvoice, [&h](table::WorkArea& w, int n) {
      const int i = (n - 1) / kLinesPerInvoice + 1;
      w.fieldPut(1, Value(h.number(i)));
      w.fieldPut(2, Value((n - 1) % kLinesPerInvoice + 1));
      w.fieldPut(3, Value(article(n)));
      w.fieldPut(4, Value(1.0 + n % 5, 2));
      w.fieldPut(5, Value(100.0 + n % 97, 2));
      w.fieldPut("CFAJTA", Value("1"));
      w.fieldPut("ELSZAMAR", Value(60.0 + n % 53, 2));
      w.fieldPut("STRAKTAR", Value(kSite));
      w.fieldPut("SZTAFA", Value("27"));
    });
    // The goods movements of the invoiced lines: out of warehouse 1, voucher by voucher.
    bulkFill("forg", h.invoices * kLinesPerInvoice, [&h](table::WorkArea& w, int n) {
      const int i = (n - 1) / kLinesPerInvoice + 1;
      w.fieldPut(1, Value(i));
      w.fieldPut(2, Value(2));
      w.fieldPut(3, Value(kSite));
      w.fieldPut(5, Value(h.date(i)));
      w.fieldPut(6, Value(article(n)));
      w.fieldPut(7, Value(1.0 + n % 5, 2));
      w.fieldPut(8, Value(60.0 + n % 53, 2));
      w.fieldPut(9, Value(h.number(i)));
    });
    table::workAreas().closeAll();
  }
  ~Data() { rt::clock::setFixed(std::nullopt); }
};

// One data directory with the clerk saving on it.
struct Directory {
  std::shared_ptr<Data> data;
  std::string server;  // the database server its tables are on; empty: its files
  double buildS = 0;
  int saved = 0;     // invoices saved on it so far
  double typed = 0;  // the quantity of their lines
  std::vector<double> times, cpu;

  Directory(const char* name, int lines) {
    const auto start = std::chrono::steady_clock::now();
    data = std::make_shared<Data>(name, lines);
    buildS = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  // The tables of `files` (before any save on it) copied to the server at `location`.
  Directory(const Directory& files, const std::string& location) : data(files.data), server(location) {
    const auto start = std::chrono::steady_clock::now();
    table::workAreas().closeAll();
    table::server::copyData(data->data().string(), location);
    buildS = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  int lines() const { return data->history.invoices * kLinesPerInvoice; }
};

Directory* gOn = nullptr;  // the directory the clerk works on
std::vector<std::string> gBoxes;

// Makes the directory the task's, as a window opened on it would find it.
void workOn(Directory& d) {
  table::workAreas().closeAll();
  setServerDatabase(d.server);
  rt::setTaskDataDir(d.data->data().string());
  rt::setDefaultDataDir(d.data->data().string());
  sales::totals_detail::forgetCaches();
  gOn = &d;
}

// What the clerk does on the screen.
void standIn() {
  // The header form: today's invoice for customer 1, by transfer, confirmed.
  rt::registerFunction("AGETINP", [](rt::Args) {
    Value aGet;
    rt::findVar("aGet", aGet);
    auto& a = aGet.asArray()->items;
    a[1] = Value(today());
    a[2] = Value(today());
    a[3] = Value(today() + 8);
    a[4] = Value(1);
    a[5] = Value(1);
    a[9] = Value("AT");
    a[22] = Value(kSite);
    return Value(3);
  });
  // The line browse: ten lines typed into the work table, left with Ctrl+Enter.
  rt::registerFunction("TETBROWSE", [](rt::Args a) {
    table::WorkArea& w = *table::workAreas().currentArea();
    w.goTop();
    const Value doc = w.fieldGet(1);
    for (int k = 1; k <= kLinesPerInvoice; ++k) {
      if (k > 1) {
        w.append();
        w.fieldPut(1, doc);
        w.fieldPut(2, Value(k));
      }
      const int n = gOn->saved * kLinesPerInvoice + k;
      w.dbrlock(w.recNo());
      w.fieldPut(3, Value(article(n * 7)));
      w.fieldPut(4, Value(1.0 + n % 4, 2));
      gOn->typed += 1 + n % 4;
      w.fieldPut(5, Value(100.0 + n % 89, 2));
      w.fieldPut(6, Value(0.0, 1));
      if (const int p = w.fieldPos("STRAKTAR"); p > 0) w.fieldPut(p, Value(kSite));
      if (const int p = w.fieldPos("SZTAFA"); p > 0) w.fieldPut(p, Value("27"));
      w.commit();
      w.unlockAll();
    }
    if (a.count() >= 17) a.ref(17) = Value(10);
    return rt::evalBlock(a[6]);
  });
  rt::registerFunction("MMGKER", [](rt::Args) { return Value("I"); });  // closing the invoice: yes
  rt::registerFunction("MMG", [](rt::Args) { return Value(false); });    // printing it: no
  rt::registerFunction("RMESSAGEBOX", [](rt::Args a) {
    gBoxes.push_back(a[2].stringOr("") + "|" + a[3].stringOr(""));
    return Value("N");
  });
  for (const char* n : {"KIVDBIR", "MEDIT"}) rt::registerFunction(n, [](rt::Args) { return Value(); });
}

// A save that did not go through ends the run (the directories are erased on the way out).
[[noreturn]] void fail(const std::string& why) { throw std::runtime_error(why); }

// The invoice `want` stored whole: its header with a total, its ten lines posted to stock.
void check(bool ok, const std::string& want) {
  if (!ok) fail("the header editor did not save " + want);
  if (!gBoxes.empty()) fail("message while saving " + want + ": " + gBoxes.front());
  if (!DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1))) fail("no header table");
  table::WorkArea& h = *table::workAreas().currentArea();
  if (!h.seek(Value(want), false)) fail("no header " + want);
  if (h.fieldGet("SZOSSZEG").numberOr(0) <= 0) fail("no total in header " + want);
  if (!DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1))) fail("no line table");
  table::WorkArea& l = *table::workAreas().currentArea();
  int lines = 0, posted = 0;
  for (bool f = l.seek(Value(want), false); f && !l.eof() && rt::rtrim(l.fieldGet(1).stringOr("")) == want; l.skip()) {
    ++lines;
    posted += l.fieldGet("CFAJTA").stringOr("") == "1";
  }
  if (lines != kLinesPerInvoice) fail(std::to_string(lines) + " lines in " + want);
  if (posted != kLinesPerInvoice) fail(std::to_string(posted) + " lines of " + want + " posted to stock");
  table::workAreas().closeAll();
}

// Every line went out of stock: the decrease of all stock records is the history's and the
// saves' together.
void checkStock(Directory& d) {
  workOn(d);
  double decrease = 0, want = d.typed;
  for (int a = 1; a <= kArticles; ++a) want += d.data->history.soldOf(a);
  if (!DBSELECT(rt::publics::get("raktar"), Value(false), Value(1))) fail("no stock table");
  table::WorkArea& r = *table::workAreas().currentArea();
  for (r.goTop(); !r.eof(); r.skip()) decrease += r.fieldGet("RCSOKKM").numberOr(0);
  table::workAreas().closeAll();
  if (std::abs(decrease - want) > 0.001) fail("stock decreased by " + rt::fixedText(decrease, 3) + ", not " + rt::fixedText(want, 3));
}

double cpuMs() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// One invoice saved on the directory, timed when `timed`.
void save(Directory& d, bool timed) {
  workOn(d);
  const double cpu = cpuMs();
  const auto start = std::chrono::steady_clock::now();
  const bool ok = sales::SZAMLAKARB(Value(0), 1, Value(), Value(), Value());
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const double cpuTaken = cpuMs() - cpu;
  ++d.saved;
  table::workAreas().closeAll();
  check(ok, number(today().year(), d.data->history.perYear + d.saved));
  if (timed) d.times.push_back(ms), d.cpu.push_back(cpuTaken);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double report(const Directory& d) {
  const double ms = median(d.times);
  std::printf("%9d lines: median save %8.2f ms (processor %.2f ms; fastest %.2f, slowest %.2f; %zu saves; built in %.1f s)\n",
              d.lines(), ms, median(d.cpu), *std::min_element(d.times.begin(), d.times.end()),
              *std::max_element(d.times.begin(), d.times.end()), d.times.size(), d.buildS);
  return ms;
}

// The unit against the direct save: ten lines out of warehouse 1, each posted as it is written.
constexpr const char* kUnitKind = "BENCHSZLA";

struct LineFields {
  int article = 3, qty = 4, price = 5, kind = 0, cost = 0, warehouse = 0, vat = 0, total = 0;
};
LineFields gFields;

void postLine(const Value& line) {
  const auto& v = line.asArray()->items;
  std::vector<Value> args{Value(kSite), v[static_cast<size_t>(gFields.article - 1)], v[static_cast<size_t>(gFields.qty - 1)],
                          v[static_cast<size_t>(gFields.cost - 1)], Value("-"), Value("u")};
  const Value r = rt::callFunction("KESZALL", rt::Args(std::span<Value>(args)));
  if (r.isLogical() && !r.asLogical()) fail("a posting was refused");
}

// The values of the header and of the ten lines of the next save, by field number.
Value headerValues(table::WorkArea& h) {
  std::vector<Value> v(static_cast<size_t>(h.fieldCount()));
  v[1] = Value(today());
  v[2] = Value(today());
  v[3] = Value(today() + 8);
  v[4] = Value(1);
  v[5] = Value(1);
  v[9] = Value("AT");
  v[12] = Value(2);
  v[14] = Value(today());
  v[22] = Value(kSite);
  return Value::array(std::move(v));
}
Value lineValues(Directory& d, int fieldCount, double& total) {
  std::vector<Value> lines;
  for (int k = 1; k <= kLinesPerInvoice; ++k) {
    const int n = d.saved * kLinesPerInvoice + k;
    std::vector<Value> v(static_cast<size_t>(fieldCount));
    v[1] = Value(k);
    v[static_cast<size_t>(gFields.article - 1)] = Value(article(n * 7));
    v[static_cast<size_t>(gFields.qty - 1)] = Value(1.0 + n % 4, 2);
    v[static_cast<size_t>(gFields.price - 1)] = Value(100.0 + n % 89, 2);
    v[static_cast<size_t>(gFields.kind - 1)] = Value("1");
    v[static_cast<size_t>(gFields.cost - 1)] = Value(60.0 + n % 53, 2);
    if (gFields.warehouse) v[static_cast<size_t>(gFields.warehouse - 1)] = Value(kSite);
    if (gFields.vat) v[static_cast<size_t>(gFields.vat - 1)] = Value("27");
    d.typed += 1 + n % 4;
    total += (1.0 + n % 4) * (100.0 + n % 89);
    lines.push_back(Value::array(std::move(v)));
  }
  return Value::array(std::move(lines));
}

void putAll(table::WorkArea& w, const Value& values, int from) {
  const auto& v = values.asArray()->items;
  for (int k = from; k <= static_cast<int>(v.size()); ++k)
    if (!v[static_cast<size_t>(k - 1)].isNil()) w.fieldPut(k, v[static_cast<size_t>(k - 1)]);
}

void registerUnitKind() {
  table::workAreas().closeAll();
  if (!DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1))) fail("no line table");
  table::WorkArea& l = *table::workAreas().currentArea();
  gFields.kind = l.fieldPos("CFAJTA");
  gFields.cost = l.fieldPos("ELSZAMAR");
  gFields.warehouse = l.fieldPos("STRAKTAR");
  gFields.vat = l.fieldPos("SZTAFA");
  if (!DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1))) fail("no header table");
  gFields.total = table::workAreas().currentArea()->fieldPos("SZOSSZEG");
  table::workAreas().closeAll();
  docstore::registerWriteUnitLineStep(kUnitKind, [](const docstore::WriteUnit& u, int i) { postLine(u.lines.asArray()->items[static_cast<size_t>(i - 1)]); });
  docstore::registerWriteUnitFinish(kUnitKind, [](const docstore::WriteUnit& u) {
    const Value head = rt::publics::get(u.headerTable);
    if (!DBSELECT(head, Value(false), Value(1))) return false;
    table::WorkArea& h = *table::workAreas().currentArea();
    h.goTo(u.headerRecord);
    if (!DB_IO(head, DBIO_RLOCK)) return false;
    h.fieldPut(gFields.total, u.extra);
    DB_IO(head, DBIO_COMMIT);
    DB_IO(head, DBIO_UNLOCK);
    return true;
  });
}

// One save of the ten lines, through the unit or straight; its milliseconds.
double unitOrDirect(Directory& d, bool unit) {
  workOn(d);
  if (!DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1))) fail("no header table");
  table::WorkArea& h0 = *table::workAreas().currentArea();
  const Value header = headerValues(h0);
  double total = 0;
  const Value lines = lineValues(d, [] {
    DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1));
    return table::workAreas().currentArea()->fieldCount();
  }(), total);
  const auto start = std::chrono::steady_clock::now();
  Value number;
  if (unit) {
    docstore::WriteUnit u;
    u.kind = kUnitKind;
    u.headerTable = "szlafej";
    u.lineTable = "szlatet";
    u.numberDate = Value(today());
    u.header = header;
    u.lines = lines;
    u.extra = Value::number(total, 2);
    if (docstore::writeUnitWrite(u) != docstore::WriteOutcome::Written) fail("the unit did not write");
    number = u.number;
  } else {
    const Value head = rt::publics::get("szlafej"), lineTable = rt::publics::get("szlatet");
    DBSELECT(head, Value(false), Value(1));
    table::WorkArea& h = *table::workAreas().currentArea();
    if (!h.lockHeader()) fail("no header lock");
    number = UJSORSZ(Value("SZLAFEJ"), Value(1), Value(today()), Value(true), Value(true), Value(kSite), Value("C"));
    DBSELECT(lineTable, Value(false), Value(1));
    table::WorkArea& l = *table::workAreas().currentArea();
    for (const Value& line : lines.asArray()->items) {
      table::workAreas().select(l.number());
      if (!DB_IO(lineTable, DBIO_APPEND)) fail("no line append");
      l.fieldPut(1, number);
      putAll(l, line, 2);
      DB_IO(lineTable, DBIO_COMMIT);
      DB_IO(lineTable, DBIO_UNLOCK);
      postLine(line);
    }
    table::workAreas().select(h.number());
    if (!DB_IO(head, DBIO_APPEND)) fail("no header append");
    putAll(h, header, 2);
    h.fieldPut(1, number);
    DB_IO(head, DBIO_COMMIT);
    h.fieldPut(gFields.total, Value::number(total, 2));
    DB_IO(head, DBIO_COMMIT);
    DB_IO(head, DBIO_UNLOCK);
    h.unlockHeader();
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  ++d.saved;
  table::workAreas().closeAll();
  check(true, std::string(rt::rtrim(number.stringOr(""))));
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  // A smoke run saves twice into a small "big" directory and judges no timing.
  int saves = vab::bench::smokeRun() ? 2 : 25;
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--saves=", 8) == 0) saves = std::max(1, std::atoi(argv[i] + 8));
  try {
    Directory small("first_day_small", 1'000);
    Directory big("first_day_big", vab::bench::sized(1'000'000, 2'000));
    standIn();
    // The saves alternate between the two directories, so that whatever else the machine does
    // meanwhile weighs on both alike; two of each go first untimed.
    for (int i = 0; i < 2 + saves; ++i) {
      Directory& first = i % 2 ? big : small;
      Directory& second = i % 2 ? small : big;
      save(first, i >= 2);
      save(second, i >= 2);
    }
    checkStock(small);
    checkStock(big);
    const double smallMs = report(small), bigMs = report(big);
    const double ratio = smallMs > 0 ? bigMs / smallMs : 0;
    benchmark::DoNotOptimize(ratio);
    std::printf("ratio %.2f (goal: at most 1.50)\n", ratio);
    // The small directory's saves on a database server against the same on its files, from
    // where the files stand now.
    {
      vab::testing::TestDatabase db;
      if (!db.ok()) {
        std::printf("no database server (%s): the save on the server is not measured\n", db.error().c_str());
      } else {
        Directory onServer(small, db.location());
        onServer.saved = small.saved;
        onServer.typed = small.typed;
        small.times.clear(), small.cpu.clear();
        for (int i = 0; i < 2 + saves; ++i) {
          save(i % 2 ? small : onServer, i >= 2);
          save(i % 2 ? onServer : small, i >= 2);
        }
        checkStock(onServer);
        checkStock(small);
        std::printf("files:  ");
        const double filesMs = report(small);
        std::printf("server: ");
        const double serverMs = report(onServer);
        std::printf("invoice save on the server against files: ratio %.2f (goal: at most 2.00)\n",
                    filesMs > 0 ? serverMs / filesMs : 0);
        workOn(small);
      }
    }
    // The unit against the direct save, alternating as above.
    registerUnitKind();
    std::vector<double> times[2][2];  // [directory][unit]
    for (int i = 0; i < 2 + saves; ++i)
      for (int k = 0; k < 4; ++k) {
        const int dir = (k + i) % 2, unit = (k / 2 + i) % 2;
        const double ms = unitOrDirect(dir ? big : small, unit == 1);
        if (i >= 2) times[dir][unit].push_back(ms);
      }
    checkStock(small);
    checkStock(big);
    double worst = 0;
    for (int dir = 0; dir < 2; ++dir) {
      const double direct = median(times[dir][0]), unit = median(times[dir][1]);
      const double r = direct > 0 ? unit / direct : 0;
      worst = std::max(worst, r);
      std::printf("%9d lines: ten lines with stock, direct save %8.2f ms, through the unit %8.2f ms, ratio %.2f\n",
                  (dir ? big : small).lines(), direct, unit, r);
    }
    std::printf("unit against direct: %.2f at worst (goal: at most 1.50)\n", worst);
    if (vab::bench::smokeRun()) return 0;
    return ratio > 1.5 || worst > 1.5 ? 1 : 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
}
