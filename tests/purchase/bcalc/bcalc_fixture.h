// What the incoming-supply arithmetic tests share: a data directory with articles at 27 % and
// 5 %, supply headers (forint and euro) and their items written by field name, the item form's
// values in aGet, and the answers the question boxes get.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "purchase/supplies/item_values.h"
#include "sales/helpers/variants.h"
#include "sales/sales_fixture.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/switches.h"

namespace vab::testing {
namespace {

class BcalcTest : public SalesTest {
 protected:
  // `beforeOpen` may replace tables of the new data directory before the task opens it.
  void start(const std::function<void()>& beforeOpen = {}) {
    makeDataDir("bcalc");
    if (beforeOpen) beforeOpen();
    openDataDir();
    rt::clock::setFixedLocal(2025, 3, 10, 10);
    firm("TESZT KFT");
    rt::publics::set("nTphKod", 1);
    rt::publics::set("lFemir", false);
    for (const char* box : {"MESSAGEBOX", "RMESSAGEBOX"})
      rt::registerFunction(box, [this](rt::Args a) {
        boxes.push_back(a[3].stringOr(""));
        return rt::Value(answer);
      });
    seedTable("agtor", std::vector<Row>{
                           {{"ASZAM", rt::Value("A27")}, {"ANEV", rt::Value("  Csavar")}, {"AMEE", rt::Value("db")},
                            {"AAFA", rt::Value("27")}, {"AELSZAR", rt::Value::number(120, 2)}, {"AUBESZAR", rt::Value::number(90, 2)}},
                           {{"ASZAM", rt::Value("B5")}, {"ANEV", rt::Value("Kenyér")}, {"AMEE", rt::Value("kg")}, {"AAFA", rt::Value("5")}},
                           {{"ASZAM", rt::Value("C27")}, {"ANEV", rt::Value("Anya")}, {"AMEE", rt::Value("db")}, {"AAFA", rt::Value("27")},
                            {"AUBESZAR", rt::Value::number(70, 2)}}});
    scope_ = std::make_unique<rt::PrivateScope>();
    for (const char* n : {"lJovair", "lBrutto"}) scope_->declare(n, rt::Value(false));
    scope_->declare("dTeljDat", rt::Value(ymd(2025, 3, 10)));
    scope_->declare("aGet", rt::Value::array(std::vector<rt::Value>(30)));
    table::workAreas().closeAll();
  }
  void TearDown() override {
    purchase::supplies::item_values_detail::forget();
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
  static void setVar(const char* name, const rt::Value& v) { rt::assignVar(name, v); }

  // Supply `number`'s header: forints unless a currency and a rate are given.
  void header(double number, const char* currency = "", double rate = 1) {
    appendRecord("bszfej", Row{{"BTELEPKOD", rt::Value(1)}, {"BSZLSZAM", rt::Value::number(number)},
                               {"BSZLAZON", rt::Value("SZ-1")}, {"BSZLDAT", rt::Value(ymd(2025, 3, 10))},
                               {"BSZALLKOD", rt::Value(1)}, {"BDEVIZA", rt::Value(currency)},
                               {"BDEVSZORZ", rt::Value(rate, 5)}});
  }
  uint32_t item(double number, int no, const char* article, double qty, double price, double settlement = 0,
                bool deleted = false) {
    appendRecord("bsztet", Row{{"BSZLSZM", rt::Value::number(number)}, {"BTETSZ", rt::Value(no)},
                               {"BCIKKSZAM", rt::Value(article)}, {"BEMENNY", rt::Value(qty, 2)},
                               {"BEEGYSAR", rt::Value(price, 2)}, {"BEELSZAR", rt::Value(settlement, 2)}},
                 deleted);
    return table::workAreas().currentArea()->recNo();
  }
  // The item table current in supply order, on record `rec` (the first of `number` when 0).
  table::WorkArea* onItems(double number, uint32_t rec = 0) {
    EXPECT_TRUE(DBSELECT(rt::publics::get("bsztet"), rt::Value(false), rt::Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    if (rec) w->goTo(rec);
    else w->seek(rt::Value::number(number), false);
    return w;
  }
  // The form's item values: item number, article, quantity, unit price, settlement price.
  void form(int no, const char* article, double qty, double price, double settlement = 0) {
    auto& g = rt::varRef("aGet")->asArray()->items;
    g[1] = rt::Value(no);
    g[2] = rt::Value(article);
    g[3] = rt::Value(qty, 2);
    g[4] = rt::Value(price, 2);
    g[5] = rt::Value(settlement, 2);
  }
  static std::string two(double v) { return rt::fixedText(v, 2); }
  // A table file's bytes (what a posting would change).
  std::string bytesOf(const char* file) {
    std::ifstream in(data_ / file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::vector<std::string> boxes;
  std::string answer = "N";
  std::unique_ptr<rt::PrivateScope> scope_;
};

}  // namespace
}  // namespace vab::testing
