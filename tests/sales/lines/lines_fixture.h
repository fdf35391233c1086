// A line under entry as the line editor holds it: the invoice data directory of the invoice
// tests, the line form's values (aGet, by field of the line table), the header's (aFejGet) and
// the header-discount position, with the line table current.
#pragma once

#include <vector>

#include "platform/rt/memvar.h"
#include "sales/invoices/invoice_fixture.h"

namespace vab::testing {

class LineFormTest : public InvoiceTest {
 protected:
  void SetUp() override {
    InvoiceTest::SetUp();
    scope_ = std::make_unique<rt::PrivateScope>();
    aGet_ = &scope_->declare("aGet", Value::array(std::vector<Value>(14 + 25)));
    aFejGet_ = &scope_->declare("aFejGet", Value::array(std::vector<Value>(31)));
    scope_->declare("nFejEngPos", Value(0));
  }
  void TearDown() override {
    scope_.reset();
    InvoiceTest::TearDown();
  }

  // The line table of `desc` current, as in the line editor.
  void onLines(const char* desc = "szlatet") {
    ASSERT_TRUE(DBSELECT(rt::publics::get(desc), Value(false), Value(1)));
  }
  // A stored line with its item number.
  void storedLine(const char* number, int item, const char* article, double qty, double price, double discount,
                  const char* vat, const char* table = "szlatet") {
    add(table, {{"SZAMLSZM", Value(number)}, {"TETSZ", Value(item)}, {"CIKKSZAM", Value(article)},
                {"ELMENNY", Value(qty, 2)}, {"ELEGYSAR", Value(price, 2)}, {"ARENGEDM", Value(discount, 1)},
                {"SZTAFA", Value(vat)}});
  }
  // The line form's values: document, item, article, quantity, unit price, discount.
  void entry(const char* number, int item, const char* article, double qty = 0, double price = 0, double discount = 0) {
    set(1, Value(number));
    set(2, Value(item));
    set(3, Value(article));
    set(4, Value(qty, 2));
    set(5, Value(price, 2));
    set(6, Value(discount, 1));
  }
  void set(size_t n, const Value& v) { aGet_->asArray()->items[n - 1] = v; }
  void header(size_t n, const Value& v) { aFejGet_->asArray()->items[n - 1] = v; }
  void headerDiscount(double percent) {
    header(25, Value(percent, 1));
    rt::assignVar("nFejEngPos", Value(25));
  }

 private:
  std::unique_ptr<rt::PrivateScope> scope_;
  Value* aGet_ = nullptr;
  Value* aFejGet_ = nullptr;
};

}  // namespace vab::testing
