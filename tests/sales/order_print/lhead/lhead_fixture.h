// What the letterhead and order-line tests share: the recording PDF grid of the document prints,
// the letter's variables (K_ROW, K_POS, lSzallito, lPrinter) at 0 and false, two sites, a few
// articles and an order whose items each test writes; message boxes noted.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "db/access/access.h"
#include "master/prices/stored_lines.h"
#include "platform/print/printer_device.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/utf8.h"
#include "sales/helpers/print_grid.h"
#include "sales/order_print/print_tables.h"
#include "sales/variants/captions.h"
#include "ui/lookup/code_lookup.h"

namespace vab::testing {

using rt::Value;
using Fields = std::vector<std::pair<const char*, Value>>;

class LetterPrintGridTest : public PrintGridTest {
 protected:
  void SetUp() override {
    PrintGridTest::SetUp();
    prices::detail::forgetOrderFlags();
    sales::order_print::usePrintTables(false);
    set("K_POS", Value(0));
    scope_ = std::make_unique<rt::PrivateScope>();
    scope_->declare("lSzallito", Value(false));
    scope_->declare("lPrinter", Value(false));
    seedTable("tphely", std::vector<Fields>{
                            {{"TPSZAM", Value(2)}, {"TPCEGNEV", Value("Eladó Kft.")}, {"TPCIM", Value("1234 Kisfalu, Fő utca 1.")},
                             {"TPPOSTCIM", Value("1550 Budapest, Pf. 12.")}, {"TPTELEFON", Value("Tel: 1-234")}},
                            {{"TPSZAM", Value(3)}, {"TPCEGNEV", Value("Harmadik Bt.")}, {"TPCIM", Value("Fő utca 1.")},
                             {"TPPOSTCIM", Value("7400 Kaposvár Pf. 3.")}, {"TPTELEFON", Value("")}}});
    seedTable("agtor", std::vector<Fields>{
                           {{"ASZAM", Value("A27")}, {"ANEV", Value("Csavar")}, {"ANEVN", Value("Schraube")}, {"AMEE", Value("db")},
                            {"AAFA", Value("27")}, {"ACSOP", Value("G1")}},
                           {{"ASZAM", Value("B5")}, {"ANEV", Value("Könyv")}, {"ANEVN", Value("")}, {"AMEE", Value("db")},
                            {"AAFA", Value("5")}},
                           {{"ASZAM", Value("CX")}, {"ANEV", Value("Bélyeg")}, {"AMEE", Value("ív")}, {"AAFA", Value("X")}}});
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) { return boxes.push_back(a[3].stringOr("")), Value(""); });
  }

  // Order 100 with the currency given and the items {article, quantity, unit price, discount %}.
  struct Item {
    const char* article;
    double qty, price, discount = 0;
  };
  void order(const std::vector<Item>& items, const char* currency = "", double number = 100) {
    appendRecord("rendfej", Fields{{"RTELEPKOD", Value(2)}, {"RRENDSZAM", Value::number(number)}, {"RVEVOKOD", Value(1)},
                                   {"RDEVIZA", Value(currency)}});
    int n = 0;
    for (const Item& i : items)
      appendRecord("rendtet", Fields{{"RTRENDSZAM", Value::number(number)}, {"RTTETSZ", Value(++n)}, {"RTCIKKSZAM", Value(i.article)},
                                     {"RTMENNY", Value::number(i.qty)}, {"RTEGYSAR", Value::number(i.price)},
                                     {"RTARENGEDM", Value::number(i.discount)}});
  }
  // The header of the order current, as the letter leaves it for the line print.
  void header(double number = 100) {
    ASSERT_TRUE(DBSELECT(rt::publics::get("rendfej"), Value(false), Value(1)));
    ASSERT_TRUE(table::workAreas().currentArea()->seek(Value::number(number), false));
  }

  void TearDown() override {
    scope_.reset();
    PrintGridTest::TearDown();
  }

  std::vector<std::string> boxes;
  std::unique_ptr<rt::PrivateScope> scope_;
};

}  // namespace vab::testing
