// What the goods-movement tests share: the stock-form test's data directory with movement
// codes "-" (1), "+" (2) and "˝" (3), sites 1, 2 and 5, articles with stock, and a stand-in of
// the stock posting that books into the stock table as the real one does (increase and decrease
// fields, kind "m" taking a posting back), hands back the average price of an issue, records its
// calls and can be told to refuse one.
#pragma once

#include <fstream>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "db/keys/keys.h"
#include "platform/rt/clock.h"
#include "stock/forms/stock_forms_fixture.h"
#include "stock/movements/movement_rules.h"
#include "stock/movements/stock_check.h"
#include "stock/posting/stock_update.h"
#include "ui/form/entry_state.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::testing {

struct Posting {
  int warehouse;
  std::string article;
  double qty, price;
  std::string direction, kind;
  bool operator==(const Posting&) const = default;
};

// The quantity and value balance of a warehouse and article.
struct Balance {
  double qty = 0, value = 0;
};

inline void postInto(int warehouse, const std::string& article, double qty, double price, const std::string& dir,
                     const std::string& kind) {
  const Value raktar = rt::publics::get("raktar");
  Value save;
  ASSERT_TRUE(DBSET(raktar, save, Value(1)));
  table::WorkArea* wa = table::workAreas().currentArea();
  if (!wa->seek(db::RAKKULCS(Value(warehouse), Value(article)), false)) {
    ASSERT_TRUE(DB_IO(raktar, DBIO_APPEND));
    wa->fieldPut(1, Value(warehouse));
    wa->fieldPut(2, Value(article));
  } else {
    ASSERT_TRUE(DB_IO(raktar, DBIO_RLOCK));
  }
  // "+" books into the increase fields, "-" into the decrease fields; kind "m" takes back a
  // posting of the other direction.
  const bool increase = kind == "m" ? dir == "-" : dir == "+";
  const double sign = kind == "m" ? -1 : 1;
  const int q = increase ? 6 : 8, v = increase ? 7 : 9;
  wa->fieldPut(q, Value::number(wa->fieldGet(q).numberOr(0) + sign * qty, 3));
  wa->fieldPut(v, Value::number(wa->fieldGet(v).numberOr(0) + sign * qty * price, 2));
  DB_IO(raktar, DBIO_COMMIT);
  DB_IO(raktar, DBIO_UNLOCK);
  DBREST(save);
}

class MovementTest : public StockFormTest {
 protected:
  void SetUp() override {
    StockFormTest::SetUp();
    stock::stock_check_detail::resetForTests();
    stock::movement_rules_detail::resetForTests();
    rt::clock::setFixedLocal(2024, 5, 15, 12);
    seedMasters();
    seed("mozgas", {{{"MOZGKOD", Value(1)}, {"MOZGNEV", Value("Kiadás")}, {"MOZGJELL", Value("-")}},
                    {{"MOZGKOD", Value(2)}, {"MOZGNEV", Value("Bevét")}, {"MOZGJELL", Value("+")}},
                    {{"MOZGKOD", Value(3)}, {"MOZGNEV", Value("Átadás")}, {"MOZGJELL", Value("˝")}}});
    posting.emplace(stock::stockPosting(), [this](stock::StockMove& m, const stock::PostingContext&) {
      const Posting p{static_cast<int>(m.warehouse.numberOr(0)), std::string(rt::rtrim(m.article.stringOr(""))), m.quantity,
                      m.price, m.in ? "+" : "-", m.ordinary ? "u" : "m"};
      if (p.warehouse == 0) return true;
      postings.push_back(p);
      if (refuseAt && postings.size() == refuseAt) return false;
      // An issue is booked at the average price of what the warehouse holds.
      double price = p.price;
      if (p.direction == "-" && p.kind == "u" && issuePrice > 0) price = issuePrice;
      postInto(p.warehouse, p.article, p.qty, price, p.direction, p.kind);
      if (p.direction == "-" && p.kind == "u") m.price = price;
      return true;
    });
  }
  void TearDown() override {
    rt::clock::setFixed(std::nullopt);
    StockFormTest::TearDown();
  }

  void marker(const char* name, const std::string& content = "") { std::ofstream(data_ / name) << content; }

  static Balance balance(int warehouse, const char* article) {
    Value save;
    Balance b;
    EXPECT_TRUE(DBSET(rt::publics::get("raktar"), save, Value(1)));
    table::WorkArea* wa = table::workAreas().currentArea();
    if (wa->seek(db::RAKKULCS(Value(warehouse), Value(article)), false)) {
      b.qty = wa->fieldGet(3).numberOr(0) + wa->fieldGet(6).numberOr(0) - wa->fieldGet(8).numberOr(0);
      b.value = wa->fieldGet(4).numberOr(0) + wa->fieldGet(7).numberOr(0) - wa->fieldGet(9).numberOr(0);
    }
    DBREST(save);
    return b;
  }

  // Opening stock of a warehouse and article, at a value.
  static FieldValues opening(int warehouse, const char* article, double qty, double value) {
    return {{"RAKSZAM", Value(warehouse)}, {"RASZAM", Value(article)}, {"RNYITOKM", Value::number(qty)},
            {"RNYITOKE", Value::number(value)}};
  }

  std::optional<rt::Seam<bool(stock::StockMove&, const stock::PostingContext&)>::Scope> posting;
  std::vector<Posting> postings;
  size_t refuseAt = 0;  // the posting (1-based) the stand-in refuses
  double issuePrice = 0;
};

}  // namespace vab::testing
