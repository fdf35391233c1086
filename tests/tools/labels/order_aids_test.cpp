// The production list of an order by production group, and the recent prices of an article for
// a partner, newest first.
#include <gtest/gtest.h>

#include <algorithm>

#include "labels_fixture.h"
#include "platform/rt/memvar.h"
#include "platform/rt/strings.h"
#include "tools/labels/labels.h"

namespace vab::testing {
namespace {

class OrderAids : public LabelsTest {};

TEST_F(OrderAids, TheProductionListGroupsAndSortsByRank) {
  std::vector<table::FieldDef> f;
  for (int i = 1; i <= 32; ++i) f.push_back({"F" + std::to_string(i), 'C', 1, 0});
  f[0] = {"ASZAM", 'C', 14, 0}, f[31] = {"AGYCSOP", 'N', 3, 0};
  const auto art = [&](const char* code, int group) {
    std::vector<Value> r(f.size());
    r[0] = Value(code), r[31] = Value(group);
    return r;
  };
  makeTable("AGTOR", "agtor", f, {"ASZAM"}, {art("G20", 20), art("G5", 5), art("G22", 22), art("G3", 3)});
  makeTable("PARTNER", "partner", {{"PSZAM", 'N', 6, 0}, {"PNEV", 'C', 20, 0}}, {"PSZAM"}, {{Value(42), Value("Vevő Kft.")}});
  rt::registerFunction("ARUMEZODB", [](rt::Args) { return Value(25); });
  // Products start after position 2, one every 5 positions: text, quantity, third value, -, identifier.
  std::vector<Value> values{Value(500), Value(42)};
  const auto product = [&](const char* text, double q, const char* third, double id) {
    for (const Value& v : {Value(text), Value::number(q, 2), Value(third), Value(), Value::number(id)}) values.push_back(v);
  };
  product("Húsz", 1.5, "a", 11);
  product("", 0, "", 0);  // an empty position: neither printed nor counted
  product("Öt", 2, "b", 12);
  product("Huszonkettő", 3, "c", 13);
  product("Három", 4, "d", 14);
  const auto record = [](const char* code) { return Value::array({Value(), Value(code)}); };
  const Value items = Value::array({record("G20"), record("G5"), record("G22"), record("G3")});
  rt::PrivateScope scope;
  for (int kind : {2, 1}) {
    scope.declare("aGetFej", Value::array({Value(), Value(kind)}));
    jobs.clear();
    labels::BEVLISPR(Value::array(values), Value(2), Value(5), items);
    ASSERT_EQ(jobs.size(), 1u);
    std::vector<std::string> products;
    bool qty = false;
    for (const auto& t : texts(jobs[0].doc, 0)) {
      for (const char* p : {"Húsz", "Öt", "Huszonkettő", "Három"})
        if (t.text == p) products.push_back(p);
      qty |= std::string(rt::alltrim(t.text)) == "1.50";
    }
    if (kind == 2) EXPECT_EQ(products, (std::vector<std::string>{"Huszonkettő", "Húsz", "Öt"}));
    else EXPECT_EQ(products, (std::vector<std::string>{"Húsz", "Öt", "Huszonkettő", "Három"}));
    EXPECT_TRUE(qty);
  }
}

// From the menu, with no order form open: the order asked, its items with a quantity listed in
// their sequence under the order's number and customer, each with its name, quantity and unit;
// an order that is not there is said.
TEST_F(OrderAids, TheProductionListFromTheMenuListsTheAskedOrder) {
  std::vector<table::FieldDef> f;
  for (int i = 1; i <= 32; ++i) f.push_back({"F" + std::to_string(i), 'C', 1, 0});
  f[0] = {"ASZAM", 'C', 14, 0}, f[1] = {"ANEV", 'C', 20, 0}, f[2] = {"AMEGYS", 'C', 4, 0}, f[31] = {"AGYCSOP", 'N', 3, 0};
  const auto art = [&](const char* code, const char* name, int group) {
    std::vector<Value> r(f.size());
    r[0] = Value(code), r[1] = Value(name), r[2] = Value("KG"), r[31] = Value(group);
    return r;
  };
  makeTable("AGTOR", "agtor", f, {"ASZAM"}, {art("G20", "Kenyér", 20), art("G3", "Kalács", 3), art("G5", "Zsemle", 5)});
  makeTable("PARTNER", "partner", {{"PSZAM", 'N', 6, 0}, {"PNEV", 'C', 20, 0}}, {"PSZAM"}, {{Value(42), Value("Vevő Kft.")}});
  makeTable("RENDFEJ", "rendfej", {{"RTELEPKOD", 'N', 3, 0}, {"RRENDSZAM", 'N', 10, 0}, {"RRENDDAT", 'D', 8, 0}, {"RVUGYINT", 'C', 30, 0},
                                    {"RVRENDSZAM", 'C', 20, 0}, {"RVEVOKOD", 'N', 4, 0}},
            {"RRENDSZAM"}, {{Value(1), Value(500), Value(), Value(), Value(), Value(42)}});
  makeTable("RENDTET", "rendtet", {{"RTRENDSZAM", 'N', 10, 0}, {"RTTETSZ", 'N', 2, 0}, {"RTCIKKSZAM", 'C', 14, 0}, {"RTMENNY", 'N', 10, 2}},
            {"RTRENDSZAM"},
            {{Value(500), Value(1), Value("G20"), Value::number(1.5, 2)}, {Value(500), Value(2), Value("G5"), Value::number(0, 2)},
             {Value(500), Value(3), Value("G3"), Value::number(2, 2)}, {Value(501), Value(1), Value("G5"), Value::number(9, 2)}});
  reads = {{Value(999)}, {Value(500)}};
  for (int run = 0; run < 2; ++run) rt::callFunction("BEVLISPR");
  EXPECT_EQ(said, std::vector<std::string>{"Nincs ilyen rendelés !"});
  ASSERT_EQ(jobs.size(), 1u);
  std::vector<std::string> shown;
  for (const auto& t : texts(jobs[0].doc, 0)) shown.push_back(std::string(rt::alltrim(t.text)));
  for (const char* t : {"500 sz. rendelés", "Vevő Kft.", "Kenyér", "1.50", "Kalács", "2.00"})
    EXPECT_NE(std::find(shown.begin(), shown.end(), t), shown.end()) << t;
  EXPECT_EQ(std::find(shown.begin(), shown.end(), "Zsemle"), shown.end()) << "no quantity, not listed";
  EXPECT_LT(std::find(shown.begin(), shown.end(), "Kenyér"), std::find(shown.begin(), shown.end(), "Kalács"));
  EXPECT_FALSE(rt::varExists("aGetFej"));
}

TEST_F(OrderAids, RecentPricesNewestFirstForThePartnerOnly) {
  makeTable("SZLAFEJ", "szlafej", {{"SZSZAM", 'N', 6, 0}, {"SZDAT", 'D', 8, 0}, {"F3", 'C', 1, 0}, {"F4", 'C', 1, 0}, {"F5", 'C', 1, 0},
                                    {"SZVEVO", 'N', 6, 0}},
            {"SZSZAM"},
            {{Value(1), date(2025, 1, 1), Value(), Value(), Value(), Value(7)},
             {Value(2), date(2025, 1, 2), Value(), Value(), Value(), Value(7)},
             {Value(3), date(2025, 1, 3), Value(), Value(), Value(), Value(8)},
             {Value(4), date(2025, 1, 4), Value(), Value(), Value(), Value(7)},
             {Value(5), date(2025, 1, 5), Value(), Value(), Value(), Value(7)}});
  const auto line = [](int doc, const char* article, double price, double discount) {
    return std::vector<Value>{Value(doc), Value(1), Value(article), Value(), Value::number(price, 2), Value::number(discount, 1)};
  };
  makeTable("SZLATET", "szlatet",
            {{"TSZAM", 'N', 6, 0}, {"TTETEL", 'N', 2, 0}, {"TCIKK", 'C', 14, 0}, {"F4", 'C', 1, 0}, {"TEGYAR", 'N', 10, 2}, {"TENG", 'N', 4, 1}},
            {"TSZAM", "TCIKK"},
            {line(1, "A1", 100, 0), line(2, "A1", 101, 5), line(3, "A1", 300, 0), line(4, "A1", 104, 0), line(5, "A1", 105, 2.5),
             line(5, "B2", 9, 0)});
  rt::publics::set("lSzallVan", Value(false));
  // The invoice being edited stays where the caller has its header.
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1)));
  table::WorkArea* head = table::workAreas().currentArea();
  head->goTo(2);
  const Value list = Value::array();
  labels::RAARGYUJT(list, Value("A1"), Value(7));
  std::vector<std::string> got;
  for (const Value& r : list.asArray()->items) got.push_back(r.asArray()->items.at(0).stringOr(""));
  EXPECT_EQ(got, (std::vector<std::string>{"    105.00 Számla ( Eng: 2.5 2025.01.05)", "    104.00 Számla ( 2025.01.04)"}));
  EXPECT_EQ(head->recNo(), 2u);

  // From the menu row: the article and the partner asked, the prices found shown; an article
  // the partner never got is said so. A code that only begins another one ("A") finds nothing.
  said.clear();
  reads = {{Value("A1")}, {Value(7)}, {Value("B2")}, {Value(8)}, {Value("A")}, {Value(7)}, {}};
  for (int run = 0; run < 4; ++run) rt::callFunction("RAARGYUJT");
  EXPECT_EQ(said, (std::vector<std::string>{"Az áru utolsó árai a partnernek:|    105.00 Számla ( Eng: 2.5 2025.01.05)|    104.00 Számla ( 2025.01.04)",
                                            "Nincs a kérésnek megfelelő adat !", "Nincs a kérésnek megfelelő adat !"}));
  EXPECT_TRUE(reads.empty()) << "Esc at the article ends the row";

  ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(2)));
  EXPECT_TRUE(labels::KOVCIKK(Value("B2"), 3));
  EXPECT_EQ(table::workAreas().currentArea()->recNo(), 6u) << "the highest code: the step back lands on the last record";
  EXPECT_FALSE(labels::KOVCIKK(Value("A0"), 3));
}

}  // namespace
}  // namespace vab::testing
