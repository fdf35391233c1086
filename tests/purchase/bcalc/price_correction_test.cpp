// The unit-price correction of a stored supply: the browse's columns, footer and line form
// (only the unit price editable), the box of a supply without items, the article table given
// back, and a corrected price written without a second posting.
#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/engine/engine.h"
#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "purchase/bcalc/bcalc_fixture.h"
#include "purchase/supplies/price_correction.h"

namespace vab::testing {
namespace {

using rt::Value;
namespace ps = purchase::supplies;

class BcalcCorrection : public BcalcTest {
 protected:
  void SetUp() override {
    start();
    rt::registerFunction("WMG", [](rt::Args a) { return Value("[" + a[1].stringOr("") + "]"); });
    rt::registerFunction("TETBROWSE", [this](rt::Args a) {
      Seen s;
      for (size_t i = 1; i <= a.count(); ++i) s.args.push_back(a[i]);
      s.fldVez = var("TBFldVez");
      s.sums = var("aTetSumBlock");
      table::WorkArea* w = table::workAreas().currentArea();
      s.recno = w ? w->recNo() : 0;
      seen.push_back(s);
      return seen.size() <= results.size() ? results[seen.size() - 1] : Value();
    });
  }
  struct Seen {
    std::vector<Value> args;
    Value fldVez, sums;
    uint32_t recno = 0;
  };
  static Value var(const char* n) {
    Value v;
    return rt::findVar(n, v) ? v : Value();
  }
  static Value el(const Value& a, size_t n) { return a.isArray() && a.asArray()->size() >= n ? a.asArray()->at(n) : Value(); }
  static std::string columnText(const Value& c) {
    return c.isArray() ? el(c, 1).stringOr("?") : "#" + std::to_string(static_cast<int>(c.numberOr(0)));
  }
  // A supply in euro at 400 with two items; the article table open in name order elsewhere.
  void euroSupply() {
    header(5, "EUR", 400);
    first = item(5, 1, "A27", 3, 1.35);
    item(5, 2, "B5", 2, 10);
    header(6);
    item(6, 1, "A27", 1, 1);
  }

  std::vector<Seen> seen;
  std::vector<Value> results;
  uint32_t first = 0;
};

TEST_F(BcalcCorrection, ColumnsFooterAndTheLineForm) {
  euroSupply();
  ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(2)));
  table::WorkArea* art = table::workAreas().currentArea();
  art->goBottom();
  const uint32_t artRec = art->recNo();
  // Ctrl+W comes back once: the browse is called again.
  results = {Value(23)};
  EXPECT_EQ(ps::BSZTETMOD(Value::number(5)), static_cast<int>(first));
  ASSERT_EQ(seen.size(), 2u);
  // The article table stands where it stood.
  EXPECT_EQ(art->order(), 2);
  EXPECT_EQ(art->recNo(), artRec);
  const Seen& s = seen[0];
  EXPECT_EQ(s.recno, first);
  EXPECT_EQ(el(s.args[2], 1).stringOr(""), "5.beszállító tételei");
  EXPECT_EQ(el(s.args[2], 2).stringOr(""), "[KM]");
  std::vector<std::string> cols;
  for (const Value& c : s.args[3].asArray()->items) cols.push_back(columnText(c));
  ASSERT_EQ(cols.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(cols.begin(), cols.begin() + 4), (std::vector<std::string>{"#2", "#3", "#4", "#5"}));
  EXPECT_EQ(cols[5], "Érték EUR");
  // No column is edited in its cell.
  for (const Value& f : s.args[13].asArray()->items) EXPECT_FALSE(f.logicalOr(true));
  EXPECT_EQ(s.args[14].numberOr(0), 5);

  // The value at multiplier 1 in the supply's currency, domestic decimals; it follows a
  // corrected price at once, and so does the footer (the supply's net in euro).
  table::WorkArea* items = onItems(5, first);
  const Value valueBlock = el(s.args[3].asArray()->at(6), 2);
  auto footer = [&] {
    Value argv[] = {Value()};
    return std::string(rt::alltrim(rt::evalBlock(el(el(s.sums, 1), 2), argv).stringOr("?")));
  };
  EXPECT_EQ(el(el(s.sums, 1), 1).numberOr(0), 6);
  EXPECT_EQ(two(rt::evalBlock(valueBlock).numberOr(-1)), "4.10");
  EXPECT_EQ(footer(), "24.05");
  ASSERT_TRUE(items->dbrlock(first));
  items->fieldPut("BEEGYSAR", Value(-2.0, 2));
  items->commit();
  items->dbrunlock(first);
  EXPECT_EQ(two(rt::evalBlock(valueBlock).numberOr(-1)), "-6.00");
  EXPECT_EQ(footer(), "14.00");

  // The line form: item, article (its name beside it) and quantity shown only; the unit price
  // refused at 0 only.
  const auto& f = s.fldVez.asArray()->items;
  ASSERT_EQ(f.size(), 4u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(el(f[i], 1).numberOr(0), static_cast<double>(i + 2));
    EXPECT_EQ(el(f[i], 7).numberOr(0), 1) << "entry " << i + 1 << " is shown only";
  }
  EXPECT_TRUE(el(el(f[1], 5), 1).isArray());
  EXPECT_EQ(el(f[3], 1).numberOr(0), 5);
  EXPECT_TRUE(el(f[3], 7).isNil());
  const Value valid = el(f[3], 3);
  for (double price : {0.0, -5.0, 12.5}) {
    rt::varRef("aGet")->asArray()->items[4] = Value(price, 2);
    EXPECT_EQ(rt::evalBlock(valid).logicalOr(true), price != 0) << price;
  }
  EXPECT_TRUE(items->relations().empty());
}

// A supply without items: the box, no browse, 0.
TEST_F(BcalcCorrection, ASupplyWithoutItems) {
  euroSupply();
  header(7);
  EXPECT_EQ(ps::BSZTETMOD(Value::number(7)), 0);
  EXPECT_TRUE(seen.empty());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("A tételek hiányoznak"), std::string::npos);
}

// Under the header form: the header window's top row + its extra rows + 5, three rows lower at
// the bottom; without an offset the default window.
TEST_F(BcalcCorrection, TheWindowUnderTheHeaderForm) {
  euroSupply();
  ps::BSZTETMOD(Value::number(5));
  ps::BSZTETMOD(Value::number(5), Value(2));
  ASSERT_EQ(seen.size(), 2u);
  auto rows = [](const Seen& s) { return el(s.args[1], 1).numberOr(-1) * 100 + el(s.args[1], 3).numberOr(-1); };
  EXPECT_EQ(rows(seen[0]), 12 * 100 + 25);
  EXPECT_EQ(rows(seen[1]), 7 * 100 + 28);
}

// The line form's write, as the line editor makes it when the user accepts the line, through
// the field table the correction gives it: the unit price is stored; the quantity, the article,
// the stock, the articles and the supplier orders keep what the supply posted.
TEST_F(BcalcCorrection, ACorrectedPriceIsStoredAndNothingIsPostedAgain) {
  euroSupply();
  seedTable("raktar", std::vector<Row>{{{"RAKSZAM", Value(1)}, {"RASZAM", Value("A27")}, {"RNOVEKM", Value(3.0, 3)}}});
  appendRecord("srendtet", Row{{"STRENDSZAM", Value::number(500)}, {"STTETSZ", Value(1)}, {"STCIKKSZAM", Value("A27")},
                               {"STMENNY", Value(10.0, 2)}});
  DB_CLOSEALL();
  const std::string stock = bytesOf("RAKTAR.DBF"), articles = bytesOf("AGTOR.DBF"), orders = bytesOf("SRENDTET.DBF");
  rt::registerFunction("TETBROWSE", [](rt::Args a) {
    table::WorkArea* w = table::workAreas().currentArea();
    rt::PrivateScope sc;
    std::vector<Value> values;
    for (int n = 1; n <= w->fieldCount(); ++n) values.push_back(w->fieldGet(n));
    values.resize(values.size() + 25);
    sc.declare("aGet", Value::array(std::move(values)));
    rt::varRef("aGet")->asArray()->items[4] = Value(7.25, 2);
    EXPECT_TRUE(DB_IO(a[1], DBIO_RLOCK));
    rt::callFunction("AGETFELD", {var("TBFldVez"), Value(2)});
    DB_IO(a[1], DBIO_COMMIT);
    DB_IO(a[1], DBIO_UNLOCK);
    return Value();
  });
  EXPECT_EQ(ps::BSZTETMOD(Value::number(5)), static_cast<int>(first));
  DB_CLOSEALL();
  table::WorkArea* items = onItems(5, first);
  EXPECT_EQ(two(items->fieldGet("BEEGYSAR").numberOr(-1)), "7.25");
  EXPECT_EQ(two(items->fieldGet("BEMENNY").numberOr(-1)), "3.00");
  EXPECT_EQ(std::string(rt::rtrim(items->fieldGet("BCIKKSZAM").stringOr(""))), "A27");
  DB_CLOSEALL();
  EXPECT_EQ(bytesOf("RAKTAR.DBF"), stock);
  EXPECT_EQ(bytesOf("AGTOR.DBF"), articles);
  EXPECT_EQ(bytesOf("SRENDTET.DBF"), orders);
}

}  // namespace
}  // namespace vab::testing
