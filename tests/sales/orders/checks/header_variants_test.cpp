// The installations' changes to the order header form, each under its firm name: the field
// lists and positions they build from a standard list, the values split before the form and
// joined at save, their hot keys, and their checks that matter (deadline limit, typed number).
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/rt/numbers.h"
#include "sales/orders/header_variants.h"
#include "ui/form/entry_state.h"
#include "checks_fixture.h"

namespace vab::testing {
namespace {

using namespace sales::orders;

class OrderHeaderVariants : public OrderChecksTest {
 protected:
  void SetUp() override {
    OrderChecksTest::SetUp();
    header_variants_detail::reset();
    rt::registerFunction("SETKEY_R", [this](rt::Args a) {
      keys.emplace_back(static_cast<int>(a[1].numberOr(0)), a[2]);
      return Value();
    });
  }
  void TearDown() override {
    header_variants_detail::reset();
    OrderChecksTest::TearDown();
  }
  // The standard list as the header form builds it (entries carry their field numbers only,
  // except where a variant takes an entry over with its checks).
  static Value standardList() {
    std::vector<Value> f;
    for (int n : {1, 6, 3, 4, 5, 8, 7, 9, 10, 11, 12, 13}) f.push_back(Value::array({Value(n)}));
    return Value::array(std::move(f));
  }
  static std::vector<int> fieldsOf(const Value& list) {
    std::vector<int> r;
    for (const Value& e : list.asArray()->items) {
      const Value first = e.asArray()->at(1);
      r.push_back(first.isArray() ? -static_cast<int>(first.asArray()->at(4).numberOr(0)) : static_cast<int>(first.numberOr(0)));
    }
    return r;
  }
  static std::string posText(const Value& p) {
    if (!p.isArray()) return "-";
    std::string s = rt::str(p.asArray()->at(1).numberOr(0), 1, 0) + "," + rt::str(p.asArray()->at(2).numberOr(0), 2, 0);
    if (p.asArray()->size() >= 3) s += ",T";
    return s;
  }
  Value build(int nJel, bool lAj = false, bool* hiDatum = nullptr) {
    list = standardList();
    positions = Value::array();
    bool hi = true;
    RFVMEZOK(list, positions, nJel, lAj, hi);
    if (hiDatum) *hiDatum = hi;
    return list;
  }
  bool valid(int field) {
    for (const Value& e : list.asArray()->items)
      if (e.asArray()->at(1).numberOr(0) == field) return rt::evalBlock(e.asArray()->at(3)).logicalOr(false);
    ADD_FAILURE() << "no entry " << field;
    return false;
  }
  // A header table with the optional fields of the installations (made before the task opens it).
  void wideHeader(std::vector<table::FieldDef> extra) {
    table::workAreas().closeAll();
    for (const auto& e : std::filesystem::directory_iterator(data_))
      if (rt::upper(e.path().filename().string()).starts_with("RENDFEJ.") ||
          rt::upper(e.path().filename().string()).starts_with("RFEJ_"))
        std::filesystem::remove(e.path());
    makeCatalogueTable("RENDFEJ", (data_ / "RENDFEJ.DBF").string(), extra);
    rt::callFunction("FILES", rt::Args{});
    header = rt::publics::get("rendfej");
    aGet.asArray()->items = valuesOf(header).asArray()->items;
    ASSERT_TRUE(DBSELECT(header, Value(false), Value(1)));
  }

  Value list, positions;
  std::vector<std::pair<int, Value>> keys;
};

TEST_F(OrderHeaderVariants, ZafatlineListInEveryModeAndItsChecks) {
  firm("ZAFAT Kft.");
  aGet.asArray()->items.resize(42, Value::number(0));
  bool hi = true;
  build(1, false, &hi);
  EXPECT_FALSE(hi);  // the number takes the year of the order date
  EXPECT_EQ(fieldsOf(list), (std::vector<int>{5, 6, 3, 39, 8, 20, 17, 21, 35, 22, 38, 40, 23, 25, 26, 24, 29, 33, 34, 13, 31}));
  std::vector<std::string> p;
  for (const Value& e : positions.asArray()->items) p.push_back(posText(e));
  EXPECT_EQ(p, (std::vector<std::string>{"-", "-", "-", "0,32", "-", "0,32", "0,52,T", "-", "-", "-", "0,32,T", "0,58,T", "-", "-",
                                         "0,32,T", "0,62,T", "-", "-", "0,29,T", "-", "-"}));
  build(2);
  EXPECT_EQ(fieldsOf(list), (std::vector<int>{5, 6, 3, 39, 8, 20, 17, 21, 35, 22, 38, 40, 28, 27, 32, 23, 25, 26, 24, 29, 30, 33, 34, 13, 31}));
  EXPECT_EQ(posText(positions.asArray()->at(21)), "0,32,T");
  EXPECT_EQ(positions.asArray()->size(), list.asArray()->size());

  // A deadline more than 100 days ahead is refused.
  const rt::Date today = rt::clock::today();
  for (auto [days, ok] : {std::pair{100, true}, {101, false}, {-5, true}}) {
    at(8) = Value(today + days);
    EXPECT_EQ(valid(8), ok) << days;
  }
  // The site is always 1, before the form and in the record.
  at(1) = Value(3);
  RFVELO(1, false);
  EXPECT_EQ(at(1).numberOr(0), 1);
  // F6 only in mode 2.
  EXPECT_EQ(RFVGOMB(1, false), "");
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(RFVGOMB(2, false), ",F6:Levelezés");
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].first, -5);
  // Without the correspondence list the key says so instead of doing nothing.
  rt::evalBlock(keys[0].second);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("nem érhető el"), std::string::npos);
}

TEST_F(OrderHeaderVariants, ZafatlineNewOrderNumbersByTheOrderDate) {
  firm("ZAFAT Kft.");
  aGet.asArray()->items.resize(42, Value::number(0));
  std::vector<Value> drawn;
  rt::registerFunction("SZLASZGEN", [&drawn](rt::Args a) { return drawn.push_back(a[5]), Value(true); });
  build(1);
  at(3) = Value(ymd(2025, 3, 10));
  at(8) = Value(ymd(2025, 3, 10) + 60);
  EXPECT_TRUE(valid(3));
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].asDate(), ymd(2025, 3, 10));
  at(3) = Value(ymd(2025, 3, 11));  // tomorrow
  EXPECT_FALSE(valid(3));
  build(2);
  at(3) = Value(ymd(2025, 3, 1));
  EXPECT_TRUE(valid(3));
  EXPECT_EQ(drawn.size(), 1u);  // a changed order keeps its number
}

TEST_F(OrderHeaderVariants, RifopeziShelfValuesAroundTheForm) {
  firm("RIFOPEZ Kft.");
  wideHeader({{"RSZEKRENY", 'C', 12, 0}, {"RSZ1", 'C', 10, 0}, {"RSZ2", 'C', 10, 0}, {"RSZ3", 'C', 2, 0}, {"RSZ4", 'C', 1, 0}});
  const int shelf = 22, len = 26;
  build(1);
  EXPECT_EQ(fieldsOf(list), (std::vector<int>{1, 6, 3, 4, 5, 8, shelf, -(len + 1), -(len + 2), -(len + 3), 23, 24, 13, 25, 26}));
  EXPECT_EQ(posText(positions.asArray()->at(8)), "0,35");
  EXPECT_EQ(posText(positions.asArray()->at(10)), "0,60");

  // A new order: stock code blank, cabinet and shelf 0, the stored value cut to five.
  at(shelf) = Value("ABCDEFGHIJKL");
  RFVELO(1, false);
  ASSERT_EQ(aGet.asArray()->size(), static_cast<size_t>(len + 3));
  EXPECT_EQ(at(len + 1).stringOr(""), "   ");
  EXPECT_EQ(at(len + 2).numberOr(-1), 0);
  EXPECT_EQ(at(len + 3).numberOr(-1), 0);
  EXPECT_EQ(rt::rtrim(at(shelf).stringOr("")), "ABCDE");
  // Without the join the field keeps what the record held.
  RFVIR(1, 1);
  EXPECT_EQ(at(shelf).stringOr(""), "ABCDEFGHIJKL");

  // A changed order: without the split the three values are empty; with the join its value.
  build(2);
  at(shelf) = Value("K-12/3      ");
  RFVELO(2, false);
  EXPECT_EQ(at(len + 1).stringOr(""), "   ");
  EXPECT_EQ(at(len + 2).numberOr(-1), 0);
  rt::registerFunction("UjSzekrBont", [this](rt::Args a) {
    const int base = static_cast<int>(a[2].numberOr(0));
    at(base + 1) = Value("K  ");
    at(base + 2) = Value(12);
    at(base + 3) = Value(3);
    return Value();
  });
  rt::registerFunction("UjSzekrGen", [this](rt::Args a) {
    const int base = static_cast<int>(a[2].numberOr(0));
    return Value(std::string(rt::alltrim(at(base + 1).stringOr(""))) + "-" + std::to_string(static_cast<int>(at(base + 2).numberOr(0))) + "/" +
                 std::to_string(static_cast<int>(at(base + 3).numberOr(0))));
  });
  build(2);
  RFVELO(2, false);
  EXPECT_EQ(at(len + 2).numberOr(0), 12);
  at(len + 3) = Value(4);
  RFVIR(1, 2);
  EXPECT_EQ(at(shelf).stringOr(""), "K-12/4");
}

TEST_F(OrderHeaderVariants, RifopeziWithoutTheShelfFieldKeepsSixEntriesAndTheNotes) {
  firm("RIFOPEZ Kft.");
  build(1);
  EXPECT_EQ(fieldsOf(list), (std::vector<int>{1, 6, 3, 4, 5, 8, 13}));
}

TEST_F(OrderHeaderVariants, RouteNumberInTheParityField) {
  firm("VOZOVE-KU Kft.");
  rt::publics::set("nRogz", Value(7));
  build(1);
  at(10) = Value(rt::padr("Telephelyünk", 30));
  RFVELO(1, false);
  EXPECT_EQ(at(10).stringOr(""), "T");
  at(10) = Value("B");
  RFVIR(1, 1);
  EXPECT_EQ(at(10).stringOr(""), "B" + std::string(8, ' ') + "  7");  // 12 characters
  // A stored route number comes back through the form.
  build(2);
  at(10) = Value(rt::padr("C        042", 30));
  RFVELO(2, false);
  EXPECT_EQ(at(10).stringOr(""), "C");
  RFVIR(1, 2);
  EXPECT_EQ(at(10).stringOr(""), "C" + std::string(9, ' ') + "42");
}

TEST_F(OrderHeaderVariants, FezofuzOrderAndItsRepeatKeyOnlyForANewOrder) {
  firm("FEZOFUZ Kft.");
  build(1);
  EXPECT_EQ(fieldsOf(list), (std::vector<int>{3, 6, 4, 5, 8, 7, 9, 1}));
  EXPECT_EQ(RFVGOMB(2, false), "");
  EXPECT_TRUE(keys.empty());
  EXPECT_FALSE(RFVISMETEL());
  EXPECT_EQ(RFVGOMB(1, false), ",F4:Előző rendelés ismétlése");
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].first, -3);
  rt::evalBlock(keys[0].second);
  EXPECT_TRUE(RFVISMETEL());
}

TEST_F(OrderHeaderVariants, RigepListForOrdersAndOffers) {
  firm("RIRIBE Kft.");
  struct Case {
    bool offer;
    const char* offerPos;
    const char* deadlinePos;
  } cases[] = {{false, "0,48", "0,42"}, {true, "0,45", "0,28"}};
  for (const auto& c : cases) {
    build(1, c.offer);
    EXPECT_EQ(fieldsOf(list), (std::vector<int>{2, 19, 6, 7, 9, 3, 8, 4, 5, 10, 11, 12, 13, 17, 15, 16, 21, 20}));
    EXPECT_EQ(posText(positions.asArray()->at(2)), c.offerPos);
    EXPECT_EQ(posText(positions.asArray()->at(7)), c.deadlinePos);
    EXPECT_EQ(posText(positions.asArray()->at(9)), "0,42,T");
    EXPECT_EQ(posText(positions.asArray()->at(18)), "0,43");
    EXPECT_EQ(list.asArray()->at(2).asArray()->at(3).isBlock(), !c.offer);  // the offer pick only in orders
  }
  // The number is typed only in a new document, and an existing one is refused.
  EXPECT_FALSE(list.asArray()->at(1).asArray()->at(7).logicalOr(true));
  build(2);
  EXPECT_TRUE(list.asArray()->at(1).asArray()->at(7).logicalOr(false));
  seedTable("rendfej", std::vector<Row>{{{"RRENDSZAM", Value(500)}}});
  ASSERT_TRUE(DBSELECT(header, Value(false), Value(1)));
  at(2) = Value(500);
  EXPECT_FALSE(valid(2));
  at(2) = Value(501);
  EXPECT_TRUE(valid(2));
}

TEST_F(OrderHeaderVariants, ListsThatReplaceOrShortenTheStandardOne) {
  struct Case {
    const char* firm;
    std::vector<int> fields;
  } cases[] = {
      {"Demo Kft.", {1, 6, 3, 4, 5, 8, 7, 9, 10, 11, 12, 13}},
      {"FOFA Kft.", {1, 6, 3, 5, 8, 7, 9, 13}},  // contact, parity, transport and terms go
      {"NOPAN Kft.", {1, 6, 7, 9, 3, 8, 18, 5, 13}},
  };
  for (const auto& c : cases) {
    firm(c.firm);
    build(1);
    EXPECT_EQ(fieldsOf(list), c.fields) << c.firm;
    EXPECT_LE(positions.asArray()->size(), list.asArray()->size()) << c.firm;
  }
  const Value window = Value::array({Value(0), Value(1), Value(13), Value(79)});
  RFVABLAK(window);
  EXPECT_EQ(window.asArray()->at(4).numberOr(0), 85);
  firm("Demo Kft.");
  RFVABLAK(window);
  EXPECT_EQ(window.asArray()->at(4).numberOr(0), 85);
}

TEST_F(OrderHeaderVariants, TheVozoveFirmAcceptsNoTransportModeAndHasNoTermsField) {
  firm("VOZOVE Bt.");
  list = standardList();
  RFVNEVVALT(list);
  EXPECT_EQ(fieldsOf(list), (std::vector<int>{1, 6, 3, 4, 5, 8, 7, 9, 10, 11, 13}));
  at(11) = Value(0);
  EXPECT_TRUE(valid(11));
  at(11) = Value(-1);
  EXPECT_FALSE(valid(11));
  firm("Demo Kft.");
  list = standardList();
  RFVNEVVALT(list);
  EXPECT_EQ(list.asArray()->size(), 12u);
}

TEST_F(OrderHeaderVariants, TableFieldsSomeInstallationsAdd) {
  wideHeader({{"RUZLETKOT", 'C', 10, 0}, {"RBMEGJ", 'C', 40, 0}});
  firm("DEGANUZ Kft.");
  build(1);
  EXPECT_EQ(fieldsOf(list), (std::vector<int>{1, 6, 3, 4, 5, 8, 7, 9, 10, 11, 12, 13, 22, 23}));
  // With an agent to record the business: ten entries, the tenth not entered.
  scope.declare("cVozUgynok", Value("K01"));
  build(1);
  EXPECT_EQ(fieldsOf(list), (std::vector<int>{1, 6, 3, 4, 5, 8, 7, 9, 10, 22, 23}));
  const rt::Array& tenth = *list.asArray()->at(10).asArray();
  EXPECT_FALSE(rt::evalBlock(tenth.at(2)).logicalOr(true));
  EXPECT_EQ(tenth.at(6).stringOr(""), "K01");
}

TEST_F(OrderHeaderVariants, DeliveryAddressKeyAndItsSave) {
  firm("GOMŰ Zrt.");
  wideHeader({{"RSZIRSZAM", 'C', 4, 0}, {"RSZVAROS", 'C', 30, 0}, {"RSZUTCA", 'C', 30, 0}, {"RSZNEV", 'C', 30, 0},
              {"RSZTEL", 'C', 20, 0}});
  std::vector<Value> filled, written;
  rt::registerFunction("AGETGEN", [&filled](rt::Args a) { return filled.push_back(a[2]), Value(); });
  rt::registerFunction("AGETFELD", [&written](rt::Args a) { return written.push_back(a[1]), Value(true); });
  int result = 27;
  rt::registerFunction("AGETINP", [&result](rt::Args) { return Value(result); });
  rt::registerFunction("ABLAKZAR", [](rt::Args) { return Value(); });
  build(2);
  const Value address = RFVCIMMEZOK();
  ASSERT_TRUE(address.isArray());
  EXPECT_EQ(fieldsOf(address), (std::vector<int>{22, 23, 24, 25, 26}));
  RFVELO(2, false);
  ASSERT_EQ(filled.size(), 1u);
  EXPECT_EQ(RFVGOMB(2, false), ",F4:Szállítási cím");
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].first, -3);
  // Left with Esc: the address is not written back; accepted: it is.
  rt::evalBlock(keys[0].second);
  RFVIR(2, 2);
  EXPECT_TRUE(written.empty());
  result = 3;
  rt::evalBlock(keys[0].second);
  RFVIR(2, 2);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(fieldsOf(written[0]), (std::vector<int>{22, 23, 24, 25, 26}));
}

}  // namespace
}  // namespace vab::testing
