// What the supplier-order item tests share: a data directory with a few articles at 27 %, 0 %,
// 5 % and 18 %, a domestic and a foreign supplier, headers and items written by field name, and
// the header form's values as the item maintenance finds them in aGet.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "purchase/supplier_orders/supplier_state.h"
#include "purchase/supplier_orders/totals.h"
#include "sales/helpers/variants.h"
#include "sales/sales_fixture.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/switches.h"

namespace vab::testing {
namespace {

class SitemsTest : public SalesTest {
 protected:
  // `beforeOpen` may replace tables of the new data directory before the task opens it.
  void start(const std::function<void()>& beforeOpen = {}) {
    makeDataDir("sitems");
    if (beforeOpen) beforeOpen();
    openDataDir();
    rt::clock::setFixedLocal(2025, 3, 10, 10);
    firm("TESZT KFT");
    rt::publics::set("nTphKod", 1);
    rt::registerFunction("MESSAGEBOX", [this](rt::Args a) { return boxes.push_back(a[3].stringOr("")), rt::Value("N"); });
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) { return boxes.push_back(a[3].stringOr("")), rt::Value("N"); });
    seedTable("agtor", std::vector<Row>{
                           {{"ASZAM", rt::Value("A27")}, {"ANEV", rt::Value("Csavar")}, {"AMEE", rt::Value("db")}, {"AAFA", rt::Value("27")},
                            {"AELSZAR", rt::Value::number(120, 2)}},
                           {{"ASZAM", rt::Value("B27")}, {"ANEV", rt::Value("Anya")}, {"AMEE", rt::Value("db")}, {"AAFA", rt::Value("27")},
                            {"AUBESZAR", rt::Value::number(80, 2)}, {"AELSZAR", rt::Value::number(120, 2)}},
                           {{"ASZAM", rt::Value("N27")}, {"ANEV", rt::Value("Szeg")}, {"AMEE", rt::Value("kg")}, {"AAFA", rt::Value("27")}},
                           {{"ASZAM", rt::Value("Z0")}, {"ANEV", rt::Value("Könyv")}, {"AMEE", rt::Value("db")}, {"AAFA", rt::Value(" 0")}},
                           {{"ASZAM", rt::Value("Q5")}, {"ANEV", rt::Value("Kenyér")}, {"AMEE", rt::Value("db")}, {"AAFA", rt::Value("5")}},
                           {{"ASZAM", rt::Value("D18")}, {"ANEV", rt::Value("Tej")}, {"AMEE", rt::Value("l")}, {"AAFA", rt::Value("18")}}});
    seedTable("partner", std::vector<Row>{{{"PSZAM", rt::Value(1)}, {"PNEV", rt::Value("Hazai Kft.")}, {"PORSZ", rt::Value("HU")}},
                                          {{"PSZAM", rt::Value(2)}, {"PNEV", rt::Value("Fremd GmbH")}, {"PORSZ", rt::Value("DE")}}});
    table::workAreas().closeAll();
  }
  void TearDown() override {
    purchase::supplier_orders::dropSupplierFormState();
    purchase::supplier_orders::totals_detail::forgetPriceSwitch();
    form::SETOGETACTIVE(rt::Value());
    form::SETAGETLIST(rt::Value());
    scope_.reset();
    sales::variants_detail::reset();
    lookup::switches_detail::reset();
    SalesTest::TearDown();
  }
  static void firm(const char* name) {
    rt::publics::set("FelhNev", rt::Value(name));
    sales::variants_detail::reset();
    lookup::switches_detail::reset();
  }

  // The header of order (or request) `number` of supplier `supplier`; its values become aGet.
  void header(double number, int supplier = 1, bool offer = false, Row more = {}) {
    Row f{{"STELEPKOD", rt::Value(1)}, {"SRENDSZAM", rt::Value::number(number)}, {"SRENDDAT", rt::Value(ymd(2025, 3, 10))},
          {"SSZALLKOD", rt::Value(supplier)}, {"SSZALLDAT", rt::Value(ymd(2025, 3, 20))}};
    f.insert(f.end(), more.begin(), more.end());
    appendRecord(offer ? "srendfja" : "srendfej", f);
    table::WorkArea* w = table::workAreas().currentArea();
    std::vector<rt::Value> values;
    for (int n = 1; n <= w->fieldCount(); ++n) values.push_back(w->fieldGet(n));
    headerGet = rt::Value::array(std::move(values));
    scope_.reset();
    scope_ = std::make_unique<rt::PrivateScope>();
    scope_->declare("aGet", headerGet);
    scope_->declare("OsszFt", rt::Value(-1));
    scope_->declare("OsszAfa", rt::Value(-1));
    scope_->declare("bBlock");
  }
  void item(double number, int no, const char* article, double qty, double price, bool deleted = false, bool offer = false) {
    appendRecord(offer ? "srendtta" : "srendtet",
                 Row{{"STRENDSZAM", rt::Value::number(number)}, {"STTETSZ", rt::Value(no)}, {"STCIKKSZAM", rt::Value(article)},
                     {"STMENNY", rt::Value(qty, 2)}, {"STEGYSAR", rt::Value(price, 2)}},
                 deleted);
  }
  // The item table current on the order's first item.
  table::WorkArea* onItems(double number, bool offer = false) {
    EXPECT_TRUE(DBSELECT(rt::publics::get(offer ? "srendtta" : "srendtet"), rt::Value(false), rt::Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    w->seek(rt::Value::number(number), false);
    return w;
  }
  // Every item row of a table, deleted ones marked: "order item article quantity price".
  std::vector<std::string> rows(const char* table) {
    std::vector<std::string> out;
    EXPECT_TRUE(DBSELECT(rt::publics::get(table), rt::Value(false), rt::Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1))
      out.push_back(rt::fixedText(w->fieldGet(1).numberOr(0), 0) + " " + rt::fixedText(w->fieldGet(2).numberOr(0), 0) + " " +
                    std::string(rt::rtrim(w->fieldGet(3).stringOr(""))) + " " + rt::fixedText(w->fieldGet(4).numberOr(0), 0) + " " +
                    rt::fixedText(w->fieldGet(5).numberOr(0), 2) + (w->deleted() ? " *" : ""));
    return out;
  }
  static std::string two(double v) { return rt::fixedText(v, 2); }

  rt::Value headerGet;
  std::vector<std::string> boxes;
  std::unique_ptr<rt::PrivateScope> scope_;
};

}  // namespace
}  // namespace vab::testing
