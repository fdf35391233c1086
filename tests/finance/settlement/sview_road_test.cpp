// The roads into the views from the lists built before them: F4 of the invoice list opens the
// payments of the invoice under the cursor, and F8 of the stock browse's warehouse view opens
// the sort-order menu over its work table.
#include "finance/settlement/sview_fixture.h"
#include "platform/gui/window.h"
#include "platform/rt/task.h"
#include "sales/invoices/invoice_fixture.h"
#include "sales/invoices/invoice_list.h"
#include "stock/forms/stock_browse.h"
#include "stock/forms/stock_forms_fixture.h"

namespace vab::testing {
namespace {

class SviewInvoiceRoad : public InvoiceTest {
 protected:
  void SetUp() override {
    InvoiceTest::SetUp();
    // The link and voucher tables of an installation with the finance part.
    bool two = false;
    table("KSZAMBAN", "kszamban", finance::KSZBSTRU(false), {"KSZAMSZAM", "KBIZBANK", "KPENZTSZ"});
    table("PTARFEJ", "ptarfej", finance::PTARFSTRU(two), {"PTSZAM"});
    table("BANKBIZ", "bankbiz", finance::BANKBSTRU(false), {"BBSORSZAM"});
  }
  void table(const std::string& file, const char* var, const std::vector<table::FieldDef>& fields, const std::vector<const char*>& keys) {
    table::createTable((data_ / (file + ".DBF")).string(), fields);
    std::vector<IndexSpec> ixs;
    for (size_t i = 0; i < keys.size(); ++i) ixs.push_back(ix((file + std::to_string(i + 1)).c_str(), keys[i]));
    rt::publics::set(var, makeDescriptor({file, file, false, {}}, {}, {}, ixs));
  }
};

TEST_F(SviewInvoiceRoad, F4OfTheInvoiceListOpensItsPayments) {
  ASSERT_TRUE(TableDesc::isDescriptor(rt::publics::get("kszamban")));
  invoice("2025000001");
  invoice("2025000002");
  seedTable("kszamban", std::vector<Fields>{{{"KSZAMSZAM", Value("2025000002")}, {"KBIZBANK", Value(0)}, {"KERTEK", Value::number(500, 2)},
                                            {"KPENZTSZ", Value(17)}}});
  rt::registerFunction("VANBANKBIZ", [](rt::Args) { return Value(true); }, 0, 0);
  std::vector<std::string> titles;
  Value f4, down;
  int depth = 0;
  rt::registerFunction("KODBROWSE", [&](rt::Args a) {
    titles.push_back(a[3].asArray()->at(1).stringOr(""));
    if (++depth == 1) {
      // In the invoice list: the cursor on the second invoice, then F4.
      table::WorkArea* w = table::workAreas().currentArea();
      for (w->goTop(); !w->eof() && std::string(rt::rtrim(w->fieldGet(1).stringOr(""))) != "2025000002"; w->skip(1)) {
      }
      f4 = rt::callFunction("SETKEY_R", {Value(-3)});
      if (f4.isBlock()) rt::evalBlock(f4);
    } else {
      down = rt::callFunction("SETKEY_R", {Value(589864)});
    }
    --depth;
    return Value::array();
  });
  sales::SZAMLALST();
  ASSERT_TRUE(f4.isBlock());
  ASSERT_EQ(titles.size(), 2u) << boxes.size();
  EXPECT_EQ(titles[1], "2025000002 számla bank- és pénztárbizonylatai");
  EXPECT_TRUE(down.isBlock()) << "opened from the invoice list: it can step to the next invoice";
  for (const std::string& b : boxes) EXPECT_EQ(b.find("nem érhető el"), std::string::npos) << b;
}

class SviewStockRoad : public StockFormTest {
 protected:
  void TearDown() override {
    // Under the fixture's stand-ins a window of the run stays open in this task; it goes with
    // the test, so it cannot stand on top of the next test's task.
    for (const auto& w : gui::Window::windowsOf(rt::currentTask())) w->destroy();
    StockFormTest::TearDown();
  }
};

TEST_F(SviewStockRoad, F8OfTheWarehouseViewOpensTheOrderChoice) {
  rt::registerFunction("RMAXROW", [](rt::Args) { return Value(24); });
  seedMasters();
  seed("raktar", {stock(1, "A-100", 10), stock(1, "B-200", 5), stock(1, "C-300", 1)});
  std::vector<std::string> shownNames;
  rt::registerFunction("BOXMENU", [&](rt::Args a) {
    for (const Value& m : a[2].asArray()->items) shownNames.push_back(m.stringOr(""));
    return Value(2);
  });
  rt::registerFunction("MENUZAR", [](rt::Args) { return Value(); });
  int orderBefore = 0, orderAfter = 0;
  bool switched = false;
  inBrowse = [&] {
    const Value area = browses.back().area;
    table::WorkArea* w = table::workAreas().area(static_cast<int>(area.numberOr(0)));
    orderBefore = w ? w->order() : -1;
    const Value f8 = rt::callFunction("SETKEY_R", {Value(-7)});
    if (f8.isBlock()) switched = rt::evalBlock(f8).logicalOr(false);
    orderAfter = w ? w->order() : -1;
    return Value();
  };
  stock::RAKT_LST(Value(1), Value(""), Value(2));
  ASSERT_EQ(browses.size(), 1u);
  EXPECT_EQ(shownNames.size(), 3u) << "the warehouse view's orders";
  EXPECT_TRUE(switched);
  EXPECT_EQ(orderBefore, 1);
  EXPECT_EQ(orderAfter, 2);
  for (const std::string& b : boxes) EXPECT_EQ(b.find("nem érhető el"), std::string::npos) << b;
}

}  // namespace
}  // namespace vab::testing
