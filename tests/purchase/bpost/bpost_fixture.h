// What the supply store tests share: a data directory with articles kept in stock (A1, A2 at
// 27 %), one that is not (N1), stock of A1 at warehouse 1, supplier order 500 of supplier 10
// with A1 10 and A2 8 open, and supplies built as the item entry hands them to the store.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "purchase/supplies/supply_state.h"
#include "purchase/supplies/supply_store.h"
#include "sales/sales_fixture.h"

namespace vab::testing {
namespace {

namespace sup = purchase::supplies;
using rt::Value;

struct Item {
  const char* article;
  double qty, price;
};

class BpostTest : public SalesTest {
 protected:
  void SetUp() override {
    makeDataDir("bpost");
    openDataDir();
    rt::clock::setFixedLocal(2025, 3, 10, 10);
    rt::publics::set("nTphKod", 1);
    rt::registerFunction("MESSAGEBOX", [this](rt::Args a) { return boxes.push_back(a[3].stringOr("")), Value(answer); });
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) { return boxes.push_back(a[3].stringOr("")), Value(answer); });
    for (const char* n : {"MOZIZ", "KIVDBIR", "MEDIT"}) rt::registerFunction(n, [](rt::Args) { return Value(); });
    rt::registerFunction("NETWORK", [](rt::Args) { return Value(false); });
    seedTable("agtor", std::vector<Row>{{{"ASZAM", Value("A1")}, {"ANEV", Value("Csavar")}, {"AAFA", Value("27")}, {"AELSZAR", Value(100.0, 2)}},
                                        {{"ASZAM", Value("A2")}, {"ANEV", Value("Anya")}, {"AAFA", Value("27")}, {"AELSZAR", Value(50.0, 2)}},
                                        {{"ASZAM", Value("N1")}, {"ANEV", Value("Szolgáltatás")}, {"AAFA", Value("27")}, {"AKESZLKEZ", Value("N")}}});
    seedTable("raktar", std::vector<Row>{{{"RAKSZAM", Value(1)}, {"RASZAM", Value("A1")}, {"RNYITOKM", Value(5.0, 3)}}});
    seedTable("srendfej", std::vector<Row>{{{"STELEPKOD", Value(1)}, {"SRENDSZAM", Value::number(500)}, {"SSZALLKOD", Value(10)}}});
    seedTable("srendtet", std::vector<Row>{
                              {{"STRENDSZAM", Value::number(500)}, {"STTETSZ", Value(1)}, {"STCIKKSZAM", Value("A1")}, {"STMENNY", Value(10.0, 2)}},
                              {{"STRENDSZAM", Value::number(500)}, {"STTETSZ", Value(2)}, {"STCIKKSZAM", Value("A2")}, {"STMENNY", Value(8.0, 2)}}});
    table::workAreas().closeAll();
  }
  void TearDown() override {
    sup::dropSupplyEntryState();
    SalesTest::TearDown();
  }

  // A domestic supply of supplier 10 into warehouse 1, delivered on 2025-03-10.
  static sup::NewSupply supply(const std::vector<Item>& items, const char* currency = "HUF", double rate = 1) {
    sup::NewSupply s;
    std::vector<Value> h(16);
    h[0] = Value(1);
    h[2] = Value("SZ-1");
    h[3] = Value(ymd(2025, 3, 10));
    h[4] = Value(10);
    h[5] = Value(currency);
    h[6] = Value::number(rate, 5);
    s.header = Value::array(std::move(h));
    std::vector<Value> lines;
    for (const Item& i : items)
      lines.push_back(Value::array({Value(), Value(), Value(i.article), Value(i.qty, 2), Value(i.price, 2), Value(0.0, 2), Value(""), Value(0)}));
    s.lines = Value::array(std::move(lines));
    s.currency = Value(currency);
    s.warehouse = Value(1);
    s.rate = Value::number(rate);
    s.supplier = Value(10);
    return s;
  }
  // The open rows of order 500 as the header form collects them (article, open quantity, ...,
  // mark), both marked unless told.
  static void orderRows(std::vector<std::pair<const char*, double>> rows, std::vector<uint32_t> recs, bool mark = true) {
    sup::SupplyEntryState& st = sup::supplyEntryState();
    std::vector<Value> r, n;
    for (size_t i = 0; i < rows.size(); ++i) {
      r.push_back(Value::array({Value(rows[i].first), Value::number(rows[i].second), Value(mark)}));
      n.push_back(Value(static_cast<long long>(recs[i])));
    }
    st.aSzRendTet = Value::array(std::move(r));
    st.aSzRendRec = Value::array(std::move(n));
    st.nCikkSzPos = 1;
  }

  double field(const char* table, uint32_t rec, const char* name) {
    EXPECT_TRUE(DBSELECT(rt::publics::get(table), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    w->goTo(rec);
    return w->fieldGet(name).numberOr(0);
  }
  Value fieldValue(const char* table, uint32_t rec, const char* name) {
    EXPECT_TRUE(DBSELECT(rt::publics::get(table), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    w->goTo(rec);
    return w->fieldGet(name);
  }
  double delivered(uint32_t rec) { return field("srendtet", rec, "STSZMENNY"); }
  // Opening + increase - decrease of an article at warehouse 1.
  double stock(const char* article) { return stockAtFirstWarehouse(article); }
  // Live records of a table whose field 1 (items) or 2 (headers) holds the number.
  int count(const char* table, const Value& number) {
    EXPECT_TRUE(DBSELECT(rt::publics::get(table), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    const int f = std::string(table) == "bszfej" ? 2 : 1;
    int n = 0;
    for (w->goTop(); !w->eof(); w->skip(1)) n += !w->deleted() && w->fieldGet(f).numberOr(-1) == number.numberOr(-2);
    return n;
  }
  int live(const char* table) {
    EXPECT_TRUE(DBSELECT(rt::publics::get(table), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    int n = 0;
    for (w->goTop(); !w->eof(); w->skip(1)) n += !w->deleted();
    return n;
  }
  // Live items in record order: "article quantity price settlement|memo".
  std::vector<std::string> items(const Value& number) {
    std::vector<std::string> out;
    EXPECT_TRUE(DBSELECT(rt::publics::get("bsztet"), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1))
      if (!w->deleted() && w->fieldGet(1).numberOr(-1) == number.numberOr(-2))
        out.push_back(std::string(rt::rtrim(w->fieldGet(3).stringOr(""))) + " " + rt::fixedText(w->fieldGet(4).numberOr(0), 2) + " " +
                      rt::fixedText(w->fieldGet(5).numberOr(0), 2) + " " + rt::fixedText(w->fieldGet(6).numberOr(0), 2) + "|" +
                      w->fieldGet(7).stringOr(""));
    return out;
  }
  std::vector<std::filesystem::path> journals() const {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(data_)) {
      const std::string n = e.path().filename().string();
      if ((n.rfind("WU", 0) == 0 || n.rfind("WC", 0) == 0) && e.path().extension() == ".JRN") out.push_back(e.path());
    }
    return out;
  }
  std::string counterText() {
    const Value n = rt::callFunction("UJSORSZ", {Value("BSZFEJ"), Value(1), Value(ymd(2025, 3, 10)), Value(false), Value(true), Value(1), Value("N")});
    return DATATOSTRV(n);
  }
  static std::string DATATOSTRV(const Value& v) { return v.isNumeric() ? rt::fixedText(v.asNumber(), 0) : v.stringOr(""); }

  std::vector<std::string> boxes;
  std::string answer = "N";
};

}  // namespace
}  // namespace vab::testing
