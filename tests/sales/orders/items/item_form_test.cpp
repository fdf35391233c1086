// The item form of orders and offers: the checks of quantity and price by installation, the
// supplier-order flag, the optional fields found by name (the old supplier-code name renamed at
// start-up no longer offers its pair), currency headings and the stored VAT code.
#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "sales/helpers/variants.h"
#include "sales/orders/item_entry.h"
#include "util/byname.h"
#include "sales/sales_fixture.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/switches.h"

namespace vab::testing {
namespace {

using rt::Value;
using table::FieldDef;

class ItemFormTest : public SalesTest {
 protected:
  void SetUp() override { open(); }
  // The data directory; `items` replaces the order item table's layout (its catalogue fields,
  // then more) before the dictionary runs.
  void open(const std::vector<FieldDef>& extra = {}, const std::function<void(std::vector<FieldDef>&)>& change = {}) {
    makeDataDir("oform");
    if (!extra.empty() || change) {
      std::vector<FieldDef> f;
      for (const auto& t : db::Catalogue::builtin().tables())
        if (t.file == "RENDTET")
          for (const auto& d : t.fields) f.push_back({d.name, d.type, d.width, d.decimals});
      if (change) change(f);
      f.insert(f.end(), extra.begin(), extra.end());
      for (const auto& e : std::filesystem::directory_iterator(data_))
        if (e.path().filename().string().rfind("RTET_", 0) == 0) std::filesystem::remove(e.path());
      table::createTable((data_ / "RENDTET.DBF").string(), f);
    }
    openDataDir();
    firm("TESZT KFT");
    for (const char* n : {"RKSTETSZAM", "CZSETIGEN", "VANARUR", "RKEDVSET", "SZALLELLP", "BESZALLELL", "ME1ELL"})
      rt::registerFunction(n, [](rt::Args) { return Value(true); });
    rt::registerFunction("RTAGKIF", [](rt::Args a) { return Value(a[1].numberOr(0) == 6 && !rt::isEmpty(a[2]) && !a[2].isNil() ? " 0" : "27"); });
    scope_ = std::make_unique<rt::PrivateScope>();
    aGet_ = &scope_->declare("aGet", Value::array(std::vector<Value>(40)));
    for (const char* n : {"TBFldVez", "TBFldPos", "aT"}) scope_->declare(n);
    scope_->declare("lPromoVan", Value(false));
    scope_->declare("lPromoOk", Value(false));
    scope_->declare("lGongyVan", Value(false));
    scope_->declare("nDevSzorz", Value());
  }
  void TearDown() override {
    form::SETOGETACTIVE(Value());
    scope_.reset();
    // A kept switch answer would follow this test's firm into the next test.
    sales::variants_detail::reset();
    lookup::switches_detail::reset();
    SalesTest::TearDown();
  }
  // The installation switches answer from the user firm's name; kept answers are dropped.
  static void firm(const char* name) {
    rt::publics::set("FelhNev", Value(name));
    sales::variants_detail::reset();
    lookup::switches_detail::reset();
  }
  void reopen(const std::vector<FieldDef>& extra = {}, const std::function<void(std::vector<FieldDef>&)>& change = {}) {
    scope_.reset();
    closeDataDir();
    open(extra, change);
  }
  // The form as the entry builds it, the item table current.
  std::vector<Value> build(sales::orders::ItemFormContext c = {}) {
    EXPECT_TRUE(DBSELECT(rt::publics::get(c.lAj ? "rendteta" : "rendtet"), Value(false), Value(1)));
    if (c.nJel == 4) c.nJel = 1;
    sales::orders::buildItemForm(c);
    Value v;
    EXPECT_TRUE(rt::findVar("TBFldVez", v));
    return v.asArray()->items;
  }
  static Value el(const Value& e, size_t n) { return e.asArray()->at(n); }
  // The entry of item field `f`.
  static Value of(const std::vector<Value>& form, int f) {
    for (const Value& e : form)
      if (el(e, 1).isNumeric() && el(e, 1).numberOr(0) == f) return e;
    return Value();
  }
  static int placeOf(const std::vector<Value>& form, int f) {
    for (size_t i = 0; i < form.size(); ++i)
      if (el(form[i], 1).isNumeric() && el(form[i], 1).numberOr(0) == f) return static_cast<int>(i) + 1;
    return 0;
  }
  static std::vector<std::string> headings(const std::vector<Value>& form) {
    std::vector<std::string> h;
    for (const Value& e : form)
      if (el(e, 1).isArray()) h.push_back(el(e, 1).asArray()->at(1).stringOr(""));
    return h;
  }
  // The headings after the unit's (the article table's own).
  static std::vector<std::string> tail(std::vector<std::string> h) {
    if (!h.empty()) h.erase(h.begin());
    return h;
  }
  void set(size_t n, const Value& v) { aGet_->asArray()->items[n - 1] = v; }
  static bool valid(const Value& e) { return rt::evalBlock(el(e, 3)).logicalOr(false); }
  void typing(const Value& v) { form::SETOGETACTIVE(val(fakeObj({{"value", v}}))); }
  int fieldPos(const char* n) {
    EXPECT_TRUE(DBSELECT(rt::publics::get("rendtet"), Value(false), Value(1)));
    return table::workAreas().currentArea()->fieldPos(n);
  }

  Value* aGet_ = nullptr;

 private:
  std::unique_ptr<rt::PrivateScope> scope_;
};

TEST_F(ItemFormTest, QuantityAndPriceRefusedAtZeroByInstallation) {
  struct Case {
    const char* sw;
    double value;
    bool quantityOk, priceOk;
  } cases[] = {
      {"", 0, false, false},  {"", 2, true, true},        {"", -1, true, true},
      {"FEZOFUZ", 0, true, false},                         // the quantity may be 0
      {"RIGEP", 0, false, true},  {"RIGEP", -1, true, false},  // price 0 taken, a negative one not
      {"RIFOPEZI", 0, false, true}, {"RIFOPEZI", -1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sw) + " " + std::to_string(c.value));
    const std::string sw = c.sw;
    firm(sw == "FEZOFUZ" ? "FEZOFUZ KFT" : sw == "RIFOPEZI" ? "RIFOPEZ KFT" : sw == "RIGEP" ? "RIRIBE KFT" : "TESZT KFT");
    const std::vector<Value> form = build();
    set(4, Value(c.value, 2));
    set(5, Value(c.value, 2));
    EXPECT_EQ(valid(of(form, 4)), c.quantityOk);
    EXPECT_EQ(valid(of(form, 5)), c.priceOk);
  }
}

TEST_F(ItemFormTest, BaseListAndTheOfferWord) {
  const std::vector<Value> order = build();
  ASSERT_EQ(order.size(), 13u);
  EXPECT_EQ(el(order[0], 7).numberOr(0), 1) << "the item number is shown, not entered";
  EXPECT_EQ(tail(headings(order)), (std::vector<std::string>{"ÁFA kulcs", "Nettó érték", "Rendelés Nettó", "ÁFA érték",
                                                      "Rendelés ÁFA", "Bruttó érték", "Rendelés Bruttó"}) );
  sales::orders::ItemFormContext offer;
  offer.lAj = true;
  const std::vector<std::string> h = headings(build(offer));
  EXPECT_EQ(h.at(3), "Ajánlat Nettó");
  Value pos;
  ASSERT_TRUE(rt::findVar("TBFldPos", pos));
  for (size_t n : {9, 11, 13}) EXPECT_EQ(pos.asArray()->at(n).asArray()->at(2).numberOr(0), 36) << n;
}

TEST_F(ItemFormTest, SupplierOrderFlagNeedsASupplierAndStartsAsI) {
  reopen({{"RTSZALL", 'N', 4, 0}, {"RTSRKELL", 'C', 1, 0}});
  const std::vector<Value> form = build();
  const Value flag = of(form, fieldPos("RTSRKELL"));
  ASSERT_FALSE(flag.isNil());
  EXPECT_EQ(placeOf(form, 9), 6) << "the supplier";
  EXPECT_EQ(el(flag, 6).stringOr(""), "I");
  set(9, Value(0));
  EXPECT_FALSE(rt::evalBlock(el(flag, 2)).logicalOr(true));
  set(9, Value(7));
  EXPECT_TRUE(rt::evalBlock(el(flag, 2)).logicalOr(false));
  struct Case {
    const char* typed;
    bool ok;
  } cases[] = {{" ", true}, {"I", true}, {"N", true}, {"X", false}, {"Y", false}};
  for (const Case& c : cases) {
    typing(Value(c.typed));
    EXPECT_EQ(valid(flag), c.ok) << c.typed;
  }
  // An offer has no supplier-order flag.
  sales::orders::ItemFormContext offer;
  offer.lAj = true;
  EXPECT_TRUE(of(build(offer), fieldPos("RTSRKELL")).isNil());
}

TEST_F(ItemFormTest, TheOldSupplierCodeNameRenamedAtStartUpNoLongerOffersThePair) {
  // A table made with the old name: the start renames it, its supplier code stays.
  reopen({}, [](std::vector<FieldDef>& f) { f[8].name = "RTSZALLKOD"; });
  EXPECT_EQ(fieldPos("RTSZALLKOD"), 0);
  EXPECT_EQ(fieldPos("RTSZKOD"), 9);
  const std::vector<Value> renamed = build();
  EXPECT_EQ(renamed.size(), 13u);
  EXPECT_TRUE(of(renamed, 10).isNil()) << "no supplier-order link field offered";
  // Where a table still carries the name (held elsewhere at the start), the pair is offered.
  ASSERT_TRUE(DBSELECT(rt::publics::get("rendtet"), Value(false), Value(1)));
  table::workAreas().closeAll();
  {
    table::OpenSpec os;
    os.file = (data_ / "RENDTET.DBF").string();
    os.shared = false;
    table::WorkArea& a = *table::workAreas().area(table::workAreas().use(os));
    a.renameField(9, "RTSZALLKOD");
    table::workAreas().closeAll();
  }
  const std::vector<Value> old = build();
  ASSERT_EQ(old.size(), 15u);
  EXPECT_EQ(placeOf(old, 9), 6);
  EXPECT_EQ(placeOf(old, 10), 7);
}

TEST_F(ItemFormTest, ForeignCurrencyHeadingsAndTheStoredVatCode) {
  sales::orders::ItemFormContext c;
  c.cDev = Value("EUR");
  const std::vector<Value> form = build(c);
  EXPECT_EQ(tail(headings(form)), (std::vector<std::string>{"ÁFA kulcs", "Érték EUR", "Rend. ért. EUR", "ÁFA", "ÁFA",
                                                     "Érték HUF", "Rend. HUF"}));
  // The VAT rate of a foreign-currency row is " 0" unless the row stores its own code.
  EXPECT_EQ(rt::evalBlock(el(form[6], 5)).stringOr(""), " 0");
  reopen({{"RTAFA", 'C', 2, 0}});
  const int vat = fieldPos("RTAFA");
  sales::orders::ItemFormContext stored;
  stored.nRTAfaPos = vat;
  const std::vector<Value> withCode = build(stored);
  EXPECT_EQ(placeOf(withCode, vat), 7) << "shown and saved with the row";
  EXPECT_EQ(el(withCode[6], 7).numberOr(0), 1);
}

TEST_F(ItemFormTest, SecondUnitQuantityStandsBeforeTheUnitAndWaitsForIt) {
  reopen({{"RTMASME", 'C', 3, 0}, {"RTMASMESZ", 'N', 10, 3}});
  const int unit = fieldPos("RTMASME"), qty = fieldPos("RTMASMESZ");
  // The entry's condition as the unit helpers build it: the unit's element of the form filled.
  rt::registerFunction("MASMEWBL", [](rt::Args a) {
    const size_t at = static_cast<size_t>(a[1].numberOr(0));
    return Value(rt::CodeBlock::fromFunction([at](rt::Args) {
      const Value get = util::varValue("aGet");
      return Value(get.isArray() && at >= 1 && at <= get.asArray()->items.size() && !rt::isEmpty(get.asArray()->items[at - 1]));
    }, "{||!Empty(aGet[n])}"));
  });
  const std::vector<Value> form = build();
  EXPECT_EQ(placeOf(form, qty), 3);
  EXPECT_EQ(placeOf(form, unit), 4);
  set(static_cast<size_t>(unit), Value("   "));
  EXPECT_FALSE(rt::evalBlock(el(of(form, qty), 2)).logicalOr(true));
  set(static_cast<size_t>(unit), Value("DB "));
  EXPECT_TRUE(rt::evalBlock(el(of(form, qty), 2)).logicalOr(false));
}

}  // namespace
}  // namespace vab::testing
