// A data directory of invoices with their lines for the benchmarks of the reports over invoice
// lines: `headers` invoices of `kLinesEach` lines each over `kArticles` articles, invoice i
// numbered `invoiceNumber(i)`, delivered on day i % 365 of 2019 to customer i % 1000 + 1 at
// site 1, its lines of articles "C0" to "C4999" with a quantity and a unit price; each benchmark
// adds the fields of its own. The period `from` to `to` (37 days) holds 10 % of the invoices.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "bench_data.h"
#include "platform/rt/dates.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"

namespace vab::bench {

constexpr int kLinesEach = 10;
constexpr int kArticles = 5000;
inline const rt::Date kFirstDay = rt::Date::fromYmd(2019, 1, 1);

inline std::string invoiceNumber(int i) { return rt::padl(std::to_string(i), 10, "0"); }

struct InvoiceLines {
  using Fill = std::function<void(table::WorkArea&, int)>;

  // The directory `name`, its work folder set as the task's, the tables described and filled:
  // `article`, `header` and `line` put the benchmark's own fields of the i-th record.
  InvoiceLines(const std::string& name, int headers, const Fill& article, const Fill& header, const Fill& line)
      : dir(name) {
    ::setenv("VAB_WORK_DIR", (dir.dir / "work").c_str(), 1);
    std::filesystem::create_directories(dir.dir / "work");
    DataDir::openTables();
    DataDir::fill("agtor", kArticles, [&](table::WorkArea& w, int i) {
      w.fieldPut("ASZAM", rt::Value("C" + std::to_string(i - 1)));
      w.fieldPut("ANEV", rt::Value("Cikk " + std::to_string(i)));
      article(w, i);
    });
    DataDir::bulkFill("szlafej", headers, [&](table::WorkArea& w, int i) {
      w.fieldPut("SZAMLSZAM", rt::Value(invoiceNumber(i)));
      w.fieldPut("SZALLDAT", rt::Value(rt::addDays(kFirstDay, i % 365)));
      w.fieldPut("VEVOKOD", rt::Value(i % 1000 + 1));
      w.fieldPut("KTELEPKOD", rt::Value(1));
      header(w, i);
    });
    DataDir::bulkFill("szlatet", headers * kLinesEach, [&](table::WorkArea& w, int i) {
      const int head = (i - 1) / kLinesEach + 1;
      w.fieldPut("SZAMLSZM", rt::Value(invoiceNumber(head)));
      w.fieldPut("TETSZ", rt::Value((i - 1) % kLinesEach + 1));
      w.fieldPut("CIKKSZAM", rt::Value("C" + std::to_string(i % kArticles)));
      w.fieldPut("ELMENNY", rt::Value::number(i % 9 + 1, 2));
      w.fieldPut("ELEGYSAR", rt::Value::number(100 + i % 37 * 0.1, 2));
      line(w, i);
    });
  }

  DataDir dir;
  rt::Date from = rt::addDays(kFirstDay, 100), to = rt::addDays(kFirstDay, 136);
};

// The rows the report's browse (KODBROWSE, its arguments `a`) lists: the current table in the
// order of the record table a[13] names (nil: its own order), `row` with each record current.
inline void eachListedRow(rt::Args a, const std::function<void(table::WorkArea&)>& row) {
  table::WorkArea* listed = table::workAreas().currentArea();
  table::WorkArea* order = a[13].isNil() ? listed : table::workAreas().area(static_cast<int>(a[13].numberOr(0)));
  if (!listed || !order) return;
  for (order->goTop(); !order->eof(); order->skip()) {
    if (order != listed) listed->goTo(static_cast<uint32_t>(order->fieldGet(1).numberOr(0)));
    row(*listed);
  }
}

}  // namespace vab::bench
