// What the stock posting tests share: the stock form fixture's data directory, every stock
// record read back in record order (deleted ones too), and postings through the registered name.
#pragma once

#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "stock/forms/stock_forms_fixture.h"
#include "stock/posting/stock_update.h"

namespace vab::testing {

struct StockRec {
  int warehouse = 0;
  std::string article;
  int partner = 0;
  double inQty = 0, inValue = 0, outQty = 0, outValue = 0;
  bool deleted = false;
  bool operator==(const StockRec&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const StockRec& r) {
  return os << r.warehouse << "/" << r.article << "/p" << r.partner << " +" << r.inQty << "/" << r.inValue << " -" << r.outQty << "/"
            << r.outValue << (r.deleted ? " deleted" : "");
}

class PostingTest : public StockFormTest {
 protected:
  void SetUp() override {
    StockFormTest::SetUp();
    stock::posting_detail::forgetSwitch();
    // The access layer's own retry question: no retry.
    rt::registerFunction("MESSAGEBOX", [](rt::Args) { return Value("N"); });
  }
  void TearDown() override {
    stock::posting_detail::forgetSwitch();
    StockFormTest::TearDown();
  }

  // Every stock record in record order.
  static std::vector<StockRec> records() {
    std::vector<StockRec> rows;
    const Value raktar = rt::publics::get("raktar");
    EXPECT_TRUE(DBSELECT(raktar, Value(false), Value(1)));
    table::WorkArea* wa = table::workAreas().currentArea();
    const int was = wa->order();
    wa->setOrder(0);
    const int partner = wa->fieldPos("RAPSZAM");
    bool& hide = rt::currentTask().settings.deleted;
    const bool hid = hide;
    hide = false;
    for (wa->goTop(); !wa->eof(); wa->skip(1))
      rows.push_back({static_cast<int>(wa->fieldGet(1).numberOr(0)), std::string(rt::rtrim(wa->fieldGet(2).stringOr(""))),
                      partner > 0 ? static_cast<int>(wa->fieldGet(partner).numberOr(0)) : 0, wa->fieldGet(6).numberOr(0),
                      wa->fieldGet(7).numberOr(0), wa->fieldGet(8).numberOr(0), wa->fieldGet(9).numberOr(0), wa->deleted()});
    hide = hid;
    wa->setOrder(was);
    return rows;
  }
  static StockRec turnover(int w, const char* article, double inQ, double inV, double outQ, double outV) {
    return {w, article, 0, inQ, inV, outQ, outV, false};
  }
  static FieldValues stockRow(int w, const char* article, double inQ, double inV, double outQ, double outV) {
    return {{"RAKSZAM", Value(w)},           {"RASZAM", Value(article)},      {"RNOVEKM", Value::number(inQ)},
            {"RNOVEKE", Value::number(inV)}, {"RCSOKKM", Value::number(outQ)}, {"RCSOKKE", Value::number(outV)}};
  }

  // KESZALL by name: warehouse, article, quantity, price (by reference), direction, kind, factor,
  // then any further arguments.
  static bool postRef(int w, Value article, double q, double& price, const char* dir, const char* kind, Value factor = {},
                      std::vector<Value> more = {}) {
    std::vector<Value> args{Value(w), std::move(article), Value::number(q), Value::number(price), Value(dir), Value(kind), std::move(factor)};
    for (auto& v : more) args.push_back(std::move(v));
    const Value r = rt::callFunction("KESZALL", rt::Args(std::span<Value>(args)));
    price = args[3].numberOr(0);
    return r.logicalOr(false);
  }
  static bool post(int w, Value article, double q, double price, const char* dir, const char* kind, Value factor = {}) {
    return postRef(w, std::move(article), q, price, dir, kind, std::move(factor), {});
  }

  void marker(const char* name, const std::string& text = "") {
    std::ofstream(data_ / name) << text;
  }
};

}  // namespace vab::testing
