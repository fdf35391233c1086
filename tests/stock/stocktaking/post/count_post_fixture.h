// What the count posting tests share: the stock tests' data directory with the base count table,
// the count of 15 March 2024 (LEL40315 with its frozen copy RAK40315), the clock on 20 March 2024,
// the real stock posting, and readers of the correction movements, the stock and the count lines.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "master/master_fixture.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "stock/posting/posting_fixture.h"
#include "stock/stocktaking/posting.h"
#include "stock/stocktaking/selection.h"

namespace vab::testing {

namespace count = stock::count;

struct PostedCorrection {
  int code = 0, out = 0, in = 0;
  std::string date, article;
  double qty = 0, price = 0;
  std::string voucher;
  bool operator==(const PostedCorrection&) const = default;
  bool operator<(const PostedCorrection& o) const {
    return std::tie(article, out, in, code) < std::tie(o.article, o.out, o.in, o.code);
  }
};
inline std::ostream& operator<<(std::ostream& os, const PostedCorrection& c) {
  return os << c.code << " " << c.out << "->" << c.in << " " << c.date << " " << c.article << " " << c.qty << " @" << c.price << " "
            << c.voucher;
}

struct CountedLine {
  std::string article;
  double qty = 0;
  bool deleted = false;
  bool operator==(const CountedLine&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const CountedLine& l) { return os << l.article << " " << l.qty << (l.deleted ? " *" : ""); }

using Rows = std::vector<std::tuple<int, const char*, double, double>>;  // warehouse, article, qty, value

class CountPostTest : public PostingTest {
 protected:
  void extraTables() override {
    makeCatalogueTable("LELTAR", path("LELTAR.DBF"));
    makeCatalogueTable("LELTAR", path("LEL40315.DBF"));
    makeCatalogueTable("RAKTAR", path("RAK40315.DBF"));
  }
  void SetUp() override {
    PostingTest::SetUp();
    rt::clock::setFixedLocal(2024, 3, 20, 12);
    // Vouchers of the count's own form unless a test takes the counter table.
    rt::publics::set("lKulcsDbf", Value(false));
    seedMasters();
  }
  void TearDown() override {
    count::posting_detail::setStepHook({});
    count::LELTARRESET();
    rt::clock::setFixed(std::nullopt);
    PostingTest::TearDown();
  }

  std::string path(const std::string& n) const { return (data_ / n).string(); }

  // An article's settlement (13) and last purchase price (9).
  static void prices(const char* article, double settlement, double purchase = 0) {
    const Value agtor = rt::publics::get("agtor");
    ASSERT_TRUE(DBSELECT(agtor, Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    ASSERT_TRUE(w->seek(Value(rt::padr(article, 14)), false));
    ASSERT_TRUE(DB_IO(agtor, DBIO_RLOCK));
    w->fieldPut(13, Value::number(settlement, 2));
    w->fieldPut(9, Value::number(purchase, 2));
    DB_IO(agtor, DBIO_COMMIT);
    DB_IO(agtor, DBIO_UNLOCK);
  }

  static void appendStock(const Value& desc, const Rows& rows) {
    ASSERT_TRUE(DBSELECT(desc, Value(false), Value(1)));
    for (const auto& [w, a, q, v] : rows) {
      ASSERT_TRUE(DB_IO(desc, DBIO_APPEND));
      table::WorkArea* wa = table::workAreas().currentArea();
      wa->fieldPut("RAKSZAM", Value(w));
      wa->fieldPut("RASZAM", Value(a));
      wa->fieldPut("RNYITOKM", Value::number(q, 3));
      wa->fieldPut("RNYITOKE", Value::number(v, 2));
      DB_IO(desc, DBIO_COMMIT);
      DB_IO(desc, DBIO_UNLOCK);
    }
    DB_IO(desc, DBIO_CLOSE);
  }
  // The frozen copy of the count, and the live stock the same unless told.
  void frozen(const Rows& rows, bool live = true) {
    count::selectCount("40315", true);
    appendStock(count::countStock(), rows);
    count::LELTARRESET();
    if (live) appendStock(rt::publics::get("raktar"), rows);
  }
  // Count lines of a count file: serial k, article, quantity (deleted when asked).
  void lines(const std::vector<CountedLine>& rows, const std::string& file = "LEL40315.DBF") {
    table::workAreas().closeAll();
    const int area = table::workAreas().use({path(file), "", false, false, {}});
    table::WorkArea* w = table::workAreas().area(area);
    int k = static_cast<int>(w->lastRec());
    for (const CountedLine& l : rows) {
      ASSERT_TRUE(w->append());
      w->fieldPut(1, Value(++k));
      w->fieldPut(2, Value(l.article));
      w->fieldPut(3, Value::number(l.qty, 3));
      if (l.deleted) w->deleteRecord();
    }
    w->commit();
    table::workAreas().close(area);
  }
  // The count lines in record order, deleted ones too.
  std::vector<CountedLine> countLines(const std::string& file = "LEL40315.DBF") {
    table::workAreas().closeAll();
    std::vector<CountedLine> out;
    const int area = table::workAreas().use({path(file), "", true, true, {}});
    table::WorkArea* w = table::workAreas().area(area);
    bool& hide = rt::currentTask().settings.deleted;
    const bool was = hide;
    hide = false;
    for (w->goTop(); !w->eof(); w->skip(1))
      out.push_back({std::string(rt::rtrim(w->fieldGet(2).stringOr(""))), w->fieldGet(3).numberOr(0), w->deleted()});
    hide = was;
    table::workAreas().close(area);
    return out;
  }

  // Posts the count as a caller that chose it does.
  static void post() {
    count::selectCount("40315", true);
    count::LELTARFELD(Value(true));
    count::LELTARRESET();
    table::workAreas().closeAll();
  }

  // The live movement records, sorted.
  static std::vector<PostedCorrection> movements() {
    std::vector<PostedCorrection> out;
    const Value forg = rt::publics::get("forg");
    EXPECT_TRUE(DBSELECT(forg, Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1)) {
      const Value d = w->fieldGet(5);
      out.push_back({static_cast<int>(w->fieldGet(2).numberOr(0)), static_cast<int>(w->fieldGet(3).numberOr(0)),
                     static_cast<int>(w->fieldGet(4).numberOr(0)), d.isDate() ? d.asDate().dtos() : "",
                     std::string(rt::rtrim(w->fieldGet(6).stringOr(""))), w->fieldGet(7).numberOr(0), w->fieldGet(8).numberOr(0),
                     std::string(rt::rtrim(w->fieldGet(9).stringOr("")))});
    }
    DB_IO(forg, DBIO_CLOSE);
    std::sort(out.begin(), out.end());
    return out;
  }
  // The live stock of an article in a warehouse.
  static double live(int warehouse, const char* article) {
    double q = 0;
    for (const StockRec& r : records())
      if (!r.deleted && r.warehouse == warehouse && r.article == article) q += r.inQty - r.outQty;
    table::workAreas().closeAll();
    return q + opening(warehouse, article);
  }
  static double opening(int warehouse, const char* article) {
    const Value raktar = rt::publics::get("raktar");
    EXPECT_TRUE(DBSELECT(raktar, Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    double q = 0;
    for (w->goTop(); !w->eof(); w->skip(1))
      if (w->fieldGet(1).numberOr(0) == warehouse && rt::rtrim(w->fieldGet(2).stringOr("")) == article) q += w->fieldGet(3).numberOr(0);
    DB_IO(raktar, DBIO_CLOSE);
    return q;
  }

  std::string text(const std::string& file) const {
    std::ifstream in(data_ / file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool shown(const std::string& part) const {
    return std::any_of(boxes.begin(), boxes.end(), [&](const std::string& b) { return b.find(part) != std::string::npos; });
  }
  static std::string okMarker() { return "Feldolgozás OK. " + rt::dtoc(rt::clock::today()); }
};

}  // namespace vab::testing
