// The quantity check's availability line and promotion rule, and the defaults an article brings
// into an order item: the partner's discount, the promotion note, supplier and commission, the
// packaging note, and the promotion confirmation a new promotion row withdraws.
#include <fstream>

#include "platform/rt/utf8.h"
#include "sales/orders/orditemchecks/item_checks_fixture.h"

namespace vab::testing {
namespace {

using sales::orders::GONGYVAN;
using sales::orders::RKEDVSET;
using sales::orders::UJTPROMOELL;
using sales::orders::VANARUR;

// The quantity check with the stock services played: stock, pending customer and own orders,
// the stock check's answer; what was shown and how often the stock check ran.
class Availability : public ItemChecksTest {
 protected:
  void SetUp() override {
    ItemChecksTest::SetUp();
    article({{"ASZAM", Value("K1")}, {"AKESZLKEZ", Value("0")}});
    article({{"ASZAM", Value("P1")}, {"APROMJEL", Value("X")}});
    article({{"ASZAM", Value("N1")}, {"AKESZLKEZ", Value("1")}});
    rt::registerFunction("VANARU", [this](rt::Args a) {
      ++checks;
      checkedArgs = a.count();
      return Value(answer);
    });
    rt::registerFunction("AKTKESZ", [this](rt::Args) { return Value::array({Value::number(stock), Value::number(0)}); });
    rt::registerFunction("FUGGOREND", [this](rt::Args) { return Value::number(pending); });
    rt::registerFunction("FUGGOSREND", [this](rt::Args) { return Value::number(own); });
    rt::registerFunction("ABLAKSAYS", [this](rt::Args a) {
      lines.push_back(a[4].stringOr(""));
      labels.push_back(a[1]);
      return Value(7);
    });
    // The item under the cursor: the stored quantity of field 4.
    ASSERT_TRUE(DBSELECT(rt::publics::get("rendtet"), Value(false), Value(1)));
    ASSERT_TRUE(DB_IO(rt::publics::get("rendtet"), DBIO_APPEND));
    table::workAreas().currentArea()->fieldPut(4, Value(5.0, 2));
    DB_IO(rt::publics::get("rendtet"), DBIO_COMMIT);
  }
  bool check(const char* code, double qty, int nJel = 1, bool promoVan = false, bool* promoOk = nullptr) {
    set(3, Value(code));
    set(4, Value(qty, 2));
    bool ok = promoOk ? *promoOk : false;
    const bool r = VANARUR(Value(1), Value(nJel), promoVan, ok);
    if (promoOk) *promoOk = ok;
    return r;
  }
  double stock = 0, pending = 0, own = 0;
  bool answer = true;
  int checks = 0;
  size_t checkedArgs = 0;
  std::vector<std::string> lines;
  std::vector<Value> labels;
};

TEST_F(Availability, LineByLanguageModeAndPendingOrders) {
  firm("FOFA Kft.");
  struct Case {
    const char* name;
    int lang, nJel;
    double stock, pending, own;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"stock only, Hungarian", 1, 1, 12.4, 0, 0, "Készlet: 12,  Szabad készl.: 12"},
      {"all four parts, German", 2, 1, 10, 15, 20, "Bestand: 10,  Kundenbest.: 15,  Freie Menge: -5,  Eigene Best.: 20"},
      {"English", 3, 1, 3, 1, 2, "Stocks: 3,  Cust. orders: 1,  Free amount: 2,  Own orders: 2"},
      {"change: the item's own 5 taken off 12", 1, 2, 20, 12, 0, "Készlet: 20,  Vevői rend.: 7,  Szabad készl.: 13"},
      {"new order: nothing taken off", 1, 1, 20, 12, 0, "Készlet: 20,  Vevői rend.: 12,  Szabad készl.: 8"},
      {"change leaving 0 pending still shows the part", 1, 2, 20, 5, 0, "Készlet: 20,  Vevői rend.: 0,  Szabad készl.: 20"},
      {"negative stock rounds to the unit", 1, 1, -2.6, 0, 0, "Készlet: -3,  Szabad készl.: -3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    language(c.lang);
    stock = c.stock, pending = c.pending, own = c.own;
    lines.clear();
    EXPECT_TRUE(check("K1", 1, c.nJel));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], rt::padr(c.line, 70));
    EXPECT_EQ(rt::utf8Length(lines[0]), 70u);
  }
}

TEST_F(Availability, TheStockCheckDecidesAndTheLabelIsHandedOn) {
  firm("FOFA Kft.");
  stock = 1;
  answer = false;
  // A short stock: the check's .F. stands, and the figures are shown beside its message.
  EXPECT_FALSE(check("K1", 5));
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(checkedArgs, 7u);
  ASSERT_EQ(lines.size(), 1u);
  answer = true;
  EXPECT_TRUE(check("K1", 1));
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_TRUE(labels[0].isNil());  // empty at start
  EXPECT_EQ(labels[1].numberOr(0), 7);
}

TEST_F(Availability, SwitchesChooseCheckAndLine) {
  struct Case {
    const char* firm;
    bool answer;
    bool want;
    int checks;
    size_t lines;
  };
  for (const Case& c : {Case{"Demo Kft.", false, true, 0, 0}, Case{"Vozove-Ku Kft.", false, false, 1, 0},
                        Case{"Vozove-Ku Kft.", true, true, 1, 0}}) {
    SCOPED_TRACE(c.firm);
    firm(c.firm);
    answer = c.answer;
    checks = 0;
    lines.clear();
    EXPECT_EQ(check("K1", 100), c.want);
    EXPECT_EQ(checks, c.checks);
    EXPECT_EQ(lines.size(), c.lines);
  }
}

TEST_F(Availability, ArticleWithoutStockKeepingTakesAnyQuantity) {
  firm("FOFA Kft.");
  answer = false;
  auto q = field(4, Value(8.0, 2), true);
  q->original = "     10.00";
  bool ok = true;
  EXPECT_TRUE(check("N1", 8, 1, true, &ok));
  EXPECT_TRUE(ok);
  EXPECT_EQ(checks, 0);
  EXPECT_TRUE(lines.empty());
}

TEST_F(Availability, LoweredPromotionQuantityWithdrawsTheConfirmation) {
  struct Case {
    const char* name;
    const char* code;
    const char* before;
    double now;
    bool promoVan, ok, want;
  };
  const std::vector<Case> cases = {
      {"lowered 10 to 8", "P1", "     10.00", 8, true, true, false},
      {"lowered, decimal comma in the text", "P1", "     10,00", 8, true, true, false},
      {"raised 8 to 10", "P1", "      8.00", 10, true, true, true},
      {"not a promotion article", "K1", "     10.00", 8, true, true, true},
      {"no promotion on the order", "P1", "     10.00", 8, false, true, true},
      {"not confirmed stays not confirmed", "P1", "     10.00", 8, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto q = field(4, Value(c.now, 2), true);
    q->original = c.before;
    bool ok = c.ok;
    // Neither switch on: only the promotion rule acts.
    EXPECT_TRUE(check(c.code, c.now, 1, c.promoVan, &ok));
    EXPECT_EQ(ok, c.want);
  }
  EXPECT_EQ(checks, 0);
}

// The article check's last step: defaults from the customer and the article.
class ItemDefaults : public ItemChecksTest {
 protected:
  void SetUp() override {
    ItemChecksTest::SetUp();
    article({{"ASZAM", Value("A1")}, {"APROMKOD", Value("PR1")}, {"ABESZALL", Value(7)}, {"AUJUTALEK", Value(2.5, 2)}});
    article({{"ASZAM", Value("A2")}});
    appendRecord("partner", Fields{{"PSZAM", Value(7)}, {"PNEV", Value("Szállító Kft.")}});
    // The item table of an installation with supplier and commission fields.
    const std::string items = (dir_ / "ITEMS.DBF").string();
    table::createTable(items, {{"RTRENDSZAM", 'N', 10, 0}, {"RTTETSZ", 'N', 2, 0}, {"RTCIKKSZAM", 'C', 14, 0},
                               {"RTMENNY", 'N', 10, 2}, {"RTEGYSAR", 'N', 10, 2}, {"RTARENGEDM", 'N', 5, 1},
                               {"RTSZALL", 'N', 4, 0}, {"RTJUTALEK", 'N', 5, 2}});
    table::OpenSpec spec;
    spec.file = items;
    spec.alias = "RENDTET";
    items_ = table::workAreas().use(spec, 0);
    rt::registerFunction("PARTKEDVAD", [this](rt::Args a) {
      ++discountAsks;
      discountCustomer = a[1];
      return Value::number(discount);
    });
    header(6, Value(1));
    header(8, Value(rt::Date::fromYmd(2025, 3, 20)));
    // The partner-discount table described and on the data path.
    if (!rt::varExists("partkedv")) rt::publics::set("partkedv", Value(true));
    std::ofstream(data_ / "PARTKEDV.DBF", std::ios::app).flush();
  }
  bool run(const char* code, bool changed, int nPromoPos = 28, bool* promoVan = nullptr, bool packaging = false, bool* gongyVan = nullptr) {
    set(3, Value(code));
    auto a = field(3, Value(code), true);
    a->changed = changed;
    table::workAreas().select(items_);
    bool pv = promoVan ? *promoVan : false, gv = gongyVan ? *gongyVan : false;
    const bool r = RKEDVSET(nPromoPos, pv, packaging, gv);
    if (promoVan) *promoVan = pv;
    if (gongyVan) *gongyVan = gv;
    return r;
  }
  int items_ = 0;
  double discount = 5;
  int discountAsks = 0;
  Value discountCustomer;
};

TEST_F(ItemDefaults, PartnerDiscountFillsOnlyAnEmptyDiscountOfANewArticle) {
  struct Case {
    const char* name;
    double typed;
    bool changed;
    double answer;
    double want;
  };
  const std::vector<Case> cases = {
      {"new article, discount 0: the customer's 5", 0, true, 5, 5},
      {"the same article again, unchanged: nothing", 0, false, 5, 0},
      {"a typed 3 stays", 3, true, 5, 3},
      {"an answer of 0 keeps the field", 0, true, 0, 0},
      {"a negative answer keeps the field", 0, true, -2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    discount = c.answer;
    set(6, Value(c.typed, 1));
    auto d = field(6, Value(c.typed, 1));
    EXPECT_TRUE(run("A1", c.changed));
    EXPECT_EQ(d->value.numberOr(-1), c.want);
  }
  EXPECT_EQ(discountCustomer.numberOr(0), 1);  // the header's customer
}

TEST_F(ItemDefaults, NoPartnerDiscountWithoutItsTable) {
  set(6, Value(0.0, 1));
  auto d = field(6, Value(0.0, 1));
  std::filesystem::remove(data_ / "PARTKEDV.DBF");
  EXPECT_TRUE(run("A1", true));
  rt::publics::release("partkedv");
  std::ofstream(data_ / "PARTKEDV.DBF", std::ios::app).flush();
  EXPECT_TRUE(run("A1", true));
  EXPECT_EQ(discountAsks, 0);
  EXPECT_EQ(d->sets, 0);
}

TEST_F(ItemDefaults, LeavingWithPgDnSetsNothing) {
  set(6, Value(0.0, 1));
  auto d = field(6, Value(0.0, 1));
  auto s = field(7);
  form::SETGETLASTKEY(Value(3));
  EXPECT_TRUE(run("A1", true));
  EXPECT_EQ(d->sets + s->sets, 0);
  EXPECT_EQ(discountAsks, 0);
}

TEST_F(ItemDefaults, SupplierAndCommissionFillEmptyFieldsOnly) {
  auto s = field(7), j = field(8);
  EXPECT_TRUE(run("A1", true));
  EXPECT_EQ(s->value.numberOr(0), 7);
  EXPECT_DOUBLE_EQ(j->value.numberOr(0), 2.5);
  // Filled by the user: kept.
  set(7, Value(9));
  set(8, Value(1.0, 2));
  auto s2 = field(7, Value(9)), j2 = field(8, Value(1.0, 2));
  EXPECT_TRUE(run("A1", true));
  EXPECT_EQ(s2->value.numberOr(0), 9);
  EXPECT_EQ(j2->value.numberOr(0), 1);
  EXPECT_EQ(s2->sets + j2->sets, 0);
  // An article without either default: nothing set.
  set(7, Value(0));
  set(8, Value(0.0, 2));
  auto s3 = field(7, Value(0)), j3 = field(8, Value(0.0, 2));
  EXPECT_TRUE(run("A2", true));
  EXPECT_EQ(s3->sets + j3->sets, 0);
}

TEST_F(ItemDefaults, PromotionNotedOnlyWithTheComponentAndOnce) {
  int asks = 0;
  Value answer = Value::array({Value(""), Value("")});
  Value askedDate;
  rt::registerFunction("PROMOKERES", [&](rt::Args a) {
    ++asks;
    askedDate = a[2];
    return answer;
  });
  bool promoVan = false;
  // Without the component's aprom: never raised.
  EXPECT_TRUE(run("A1", true, 28, &promoVan));
  EXPECT_FALSE(promoVan);
  EXPECT_EQ(asks, 0);
  rt::publics::set("aprom", Value::array());
  // Both first elements empty: no promotion.
  EXPECT_TRUE(run("A1", true, 28, &promoVan));
  EXPECT_FALSE(promoVan);
  EXPECT_EQ(asks, 1);
  EXPECT_EQ(askedDate.asDate(), rt::Date::fromYmd(2025, 3, 20));
  // No promotion code or no position: not asked.
  EXPECT_TRUE(run("A2", true, 28, &promoVan));
  EXPECT_TRUE(run("A1", true, 0, &promoVan));
  EXPECT_EQ(asks, 1);
  answer = Value::array({Value(""), Value("10%")});
  EXPECT_TRUE(run("A1", true, 28, &promoVan));
  EXPECT_TRUE(promoVan);
  // Once noted, later items ask no more.
  EXPECT_TRUE(run("A1", true, 28, &promoVan));
  EXPECT_EQ(asks, 2);
  EXPECT_TRUE(promoVan);
}

TEST_F(ItemDefaults, PackagingByTheArticlesRatios) {
  article({{"ASZAM", Value("G1")}, {"AGONGY1", Value(0.0, 2)}, {"AGONGY2", Value(12.0, 2)}});
  article({{"ASZAM", Value("G2")}});
  article({{"ASZAM", Value("G3")}, {"AGONGYF1", Value(6.0, 2)}});
  struct Case {
    const char* firm;
    const char* code;
    bool want;
  };
  for (const Case& c : {Case{"Demo Kft.", "G1", true}, Case{"Demo Kft.", "G2", false}, Case{"Demo Kft.", "G3", false},
                        Case{"Fezofuz Kft.", "G3", true}, Case{"Fezofuz Kft.", "G1", false}}) {
    SCOPED_TRACE(std::string(c.firm) + " " + c.code);
    firm(c.firm);
    EXPECT_EQ(GONGYVAN(Value(c.code)), c.want);
  }
  firm("Demo Kft.");
  bool gongyVan = false;
  // The packaging handling off: not looked at.
  EXPECT_TRUE(run("G1", true, 0, nullptr, false, &gongyVan));
  EXPECT_FALSE(gongyVan);
  EXPECT_TRUE(run("G1", true, 0, nullptr, true, &gongyVan));
  EXPECT_TRUE(gongyVan);
  // Once set it stays for the order.
  EXPECT_TRUE(run("G2", true, 0, nullptr, true, &gongyVan));
  EXPECT_TRUE(gongyVan);
}

TEST_F(ItemDefaults, NewPromotionRowWithdrawsTheConfirmation) {
  article({{"ASZAM", Value("P9")}, {"APROMJEL", Value("X")}});
  table::WorkArea* w = table::workAreas().area(items_);
  table::workAreas().select(items_);
  w->append();
  w->fieldPut(3, Value("P9"));
  w->append();
  w->fieldPut(3, Value("A2"));
  w->commit();
  struct Case {
    const char* name;
    uint32_t record;
    Value rowMode;
    bool ok, want;
  };
  const std::vector<Case> cases = {
      {"new row of a promotion article", 1, Value(1), true, false},
      {"changed row", 1, Value(2), true, true},
      {"new row of another article", 2, Value(1), true, true},
      {"not confirmed", 1, Value(1), false, false},
      {"row mode not a number", 1, Value("1"), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table::workAreas().select(items_);
    w->goTo(c.record);
    bool ok = c.ok;
    EXPECT_EQ(UJTPROMOELL(c.rowMode, ok), c.want);
    EXPECT_EQ(ok, c.want);
  }
  // As the row editor calls it: by name, the flag by reference.
  w->goTo(1);
  std::vector<Value> args{Value(1), Value(true)};
  EXPECT_FALSE(rt::callFunction("UJTPROMOELL", rt::Args(std::span<Value>(args))).logicalOr(true));
  EXPECT_FALSE(args[1].logicalOr(true));
}

}  // namespace
}  // namespace vab::testing
