// What the regeneration tests share: a data directory with articles, the batch tables when exact
// prices are kept, and stand-ins for the stock posting and the batch allocation that keep their
// books in the tables as those routines do (stock fields 6 to 9; batches taken oldest first),
// recording every call.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "db/keys/keys.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "stock/forms/stock_forms_fixture.h"
#include "util/workarea_save.h"

namespace vab::testing {

inline rt::Date ymd(int y, int m, int d) { return rt::Date::fromYmd(y, m, d); }

struct RegenPosting {
  int warehouse;
  std::string article;
  double quantity, price;
  std::string direction;
  Value document;
};

class RegenTest : public StockFormTest {
 protected:
  void extraTables() override {
    if (deliveryNotes) {
      makeCatalogueTable("SZALLFEJ", (data_ / "SZALLFEJ.DBF").string());
      makeCatalogueTable("SZALLTET", (data_ / "SZALLTET.DBF").string());
    }
    if (!exact) return;
    std::ofstream((data_ / "EGZAKTAR.TXT").string()) << "";
    makeCatalogueTable("BESZALL", (data_ / "BESZALL.DBF").string());
    makeCatalogueTable("KGYKSZL", (data_ / "KGYKSZL.DBF").string());
  }

  void SetUp() override {
    rt::clock::setFixedLocal(2024, 6, 30, 14, 25, 30);
    StockFormTest::SetUp();
    for (const char* n : {"MOZIZ", "KIVDBIR", "ABLAKNYIT", "SAYGEN", "HELPCOLLECT", "HELPCLOSE", "PRNTJELZ"})
      rt::registerFunction(n, [](rt::Args) { return Value(); });
    rt::registerFunction("KESZALL", [this](rt::Args a) {
      RegenPosting p{static_cast<int>(a[1].numberOr(0)), std::string(rt::rtrim(a[2].stringOr(""))), a[3].numberOr(0), a[4].numberOr(0),
                a[5].stringOr(""), a[13]};
      postings.push_back(p);
      if (issuePrice && p.direction == "-" && a.count() >= 4) a.ref(4) = Value::number(*issuePrice, 2);
      const double price = a.count() >= 4 ? a[4].numberOr(0) : 0;
      Value save;
      EXPECT_TRUE(DBSET(rt::publics::get("raktar"), save, Value(1)));
      table::WorkArea* r = table::workAreas().currentArea();
      if (!r->seek(db::RAKKULCS(a[1], a[2]), false)) {
        EXPECT_TRUE(DB_IO(Value(table::workAreas().current()), DBIO_APPEND));
        r->fieldPut(1, a[1]);
        r->fieldPut(2, a[2]);
      }
      const int q = p.direction == "+" ? 6 : 8;
      r->fieldPut(q, Value::number(r->fieldGet(q).numberOr(0) + p.quantity, 3));
      r->fieldPut(q + 1, Value::number(r->fieldGet(q + 1).numberOr(0) + p.quantity * price, 2));
      DBREST(save);
      return Value(true);
    });
    rt::registerFunction("AKTKESZ", [](rt::Args a) {
      Value save, pair = Value::array({Value(0), Value(0)});
      EXPECT_TRUE(DBSET(rt::publics::get("raktar"), save, Value(1)));
      table::WorkArea* r = table::workAreas().currentArea();
      if (r->seek(db::RAKKULCS(a[1], a[2]), false))
        pair = Value::array({Value::number(r->fieldGet(3).numberOr(0) + r->fieldGet(6).numberOr(0) - r->fieldGet(8).numberOr(0)),
                             Value::number(r->fieldGet(4).numberOr(0) + r->fieldGet(7).numberOr(0) - r->fieldGet(9).numberOr(0))});
      DBREST(save);
      return pair;
    });
    rt::registerFunction("BESZALLAZ", [this](rt::Args) { return Value(++lastBatch); });
    rt::registerFunction("BSZHFELDE", [this](rt::Args a) {
      receipts.push_back(a[3].numberOr(0));
      return Value(true);
    });
    // The sales line under the cursor takes `batchValue` per unit of what `covered` allows.
    rt::registerFunction("KSZALL", [this](rt::Args a) {
      table::WorkArea* l = table::workAreas().currentArea();
      const double qty = l->fieldGet(4).numberOr(0);
      const double taken = std::min(qty, covered);
      covered -= taken;
      a.ref(3) = Value::number(taken * batchValue, 2);
      a.ref(6) = Value::number(qty - taken, 3);
      return Value(true);
    });
  }

  void TearDown() override {
    StockFormTest::TearDown();
    rt::clock::setFixed(std::nullopt);
  }

  // Stock record of a warehouse and article: {opening, in qty, in value, out qty, out value}.
  static std::vector<double> stockOf(int warehouse, const char* article) {
    Value save;
    std::vector<double> r;
    EXPECT_TRUE(DBSET(rt::publics::get("raktar"), save, Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    if (w->seek(db::RAKKULCS(Value(warehouse), Value(article)), false))
      for (int f : {3, 6, 7, 8, 9}) r.push_back(w->fieldGet(f).numberOr(0));
    DBREST(save);
    return r;
  }

  // Every record of a table in its record order, the named fields of each.
  static std::vector<std::vector<Value>> rowsOf(const char* desc, std::vector<int> fields, bool withDeleted = false) {
    std::vector<std::vector<Value>> rows;
    EXPECT_TRUE(DBSELECT(rt::publics::get(desc), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    bool& hide = rt::currentTask().settings.deleted;
    const bool was = hide;
    hide = !withDeleted;
    for (w->goTop(); !w->eof(); w->skip(1)) {
      std::vector<Value> r;
      for (int f : fields) r.push_back(w->fieldGet(f));
      rows.push_back(r);
    }
    hide = was;
    return rows;
  }

  bool exact = false, deliveryNotes = false;
  std::vector<RegenPosting> postings;
  std::vector<double> receipts;
  std::optional<double> issuePrice;
  double covered = 1e9, batchValue = 0;
  int lastBatch = 100;
};

}  // namespace vab::testing
