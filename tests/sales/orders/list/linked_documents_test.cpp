// The invoices and delivery notes made from an order: the cell text of the list's two columns,
// the document list with its title, range, Enter and F4, and the message of an order without
// documents in each language.
#include <gtest/gtest.h>

#include "sales/orders/list/order_list_fixture.h"

namespace vab::testing {
namespace {

using rt::Value;

class LinkedDocuments : public OrderListTest {
 protected:
  void SetUp() override {
    openWith("ordlinked", {"SZLAFRSZ.TXT"});
    seedTable("szlafej", std::vector<Row>{{{"SZAMLSZAM", Value("2025000001")}, {"RENDSZAM", Value(50)}, {"VEVOKOD", Value(1)}},
                                          {{"SZAMLSZAM", Value("2025000002")}, {"RENDSZAM", Value(53)}},
                                          {{"SZAMLSZAM", Value("2025000003")}, {"RENDSZAM", Value(50)}}});
    seedTable("szallfej", std::vector<Row>{{{"SZAMLSZAM", Value("S1")}, {"RENDSZAM", Value(50)}}});
    table::workAreas().closeAll();
  }
  std::vector<std::string> opened;
  NamedStandIn document_{"SZAMLAKARB", [this](rt::Args a) {
                           opened.push_back(trimmed(a[1]) + "/" + trimmed(a[2]) + (a[4].logicalOr(false) ? "/note" : "/invoice"));
                           return Value(true);
                         }};
  // The documents the browse's range lets it reach from where it starts.
  static std::vector<std::string> inRange(const BrowseSeen& s) {
    table::WorkArea* w = table::workAreas().currentArea();
    std::vector<std::string> out;
    for (; !w->eof() && !arg(s, 11).asBlock()->call(rt::Args()).logicalOr(true); w->skip(1)) out.push_back(trimmed(w->fieldGet(1)));
    return out;
  }
};

TEST_F(LinkedDocuments, TheColumnsShowTheFirstDocumentAndWhetherMoreFollow) {
  firm("FOFA KFT");
  std::map<uint32_t, std::pair<std::string, std::string>> cells;
  during = [&](BrowseSeen& s) {
    const auto& cols = arg(s, 4).asArray()->items;
    for (uint32_t rec : {1u, 2u, 4u}) cells[rec] = {runOn(rec, cols[8].asArray()->at(2)).stringOr("?"), runOn(rec, cols[9].asArray()->at(2)).stringOr("?")};
  };
  sales::orders::RENDFEJLST(Value(4));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].columns[8], "Kapcsolódó;számla");
  EXPECT_EQ(seen[0].columns[9], "Kapcsolódó;szállító");
  EXPECT_EQ(cells[1], (std::pair<std::string, std::string>{"2025000001+", "S1         "}));
  EXPECT_EQ(cells[2], (std::pair<std::string, std::string>{"           ", "           "}));
  EXPECT_EQ(cells[4], (std::pair<std::string, std::string>{"2025000002 ", "           "}));
  EXPECT_EQ(seen[0].alias, "RENDFEJ");  // the list's own table current again after opening the others
  // Offers have no linked documents.
  during = nullptr;
  sales::orders::RENDFEJLST(Value(4), Value(true));
  EXPECT_EQ(seen[1].columns.size(), 12u);
}

TEST_F(LinkedDocuments, TheDocumentListOfAnOrderUnderItsOwnTitle) {
  const std::string sharedTitle = TableDesc(rt::publics::get("szlafej")).title();
  std::vector<std::string> reached;
  std::string sharedMeanwhile;
  during = [&](BrowseSeen& s) {
    sharedMeanwhile = rt::publics::get("szlafej").asArray()->at(1).asArray()->at(2).stringOr("");
    reached = inRange(s);
    table::workAreas().currentArea()->goTo(3);
    arg(s, 12).asBlock()->call(rt::Args());
    s.keys.at(kF4).asBlock()->call(rt::Args());
  };
  sales::orders::RSZLALIST(Value(50), Value(1));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].title, "50 rendeléshez kapcsolódó számlák");
  EXPECT_EQ(seen[0].startRec, 1u);
  EXPECT_EQ(reached, (std::vector<std::string>{"2025000001", "2025000003"}));
  EXPECT_EQ(opened, std::vector<std::string>{"2025000003/4/invoice"});
  EXPECT_EQ(forms, std::vector<std::string>{"50/4/F"});  // F4: the order the document was made from
  EXPECT_EQ(seen[0].columns.size(), 12u);
  EXPECT_EQ(arg(seen[0], 5).asArray()->size(), 1u);
  EXPECT_EQ(TableDesc(rt::publics::get("szlafej")).title(), sharedTitle);
  EXPECT_EQ(sharedMeanwhile, sharedTitle);  // what every other window reads while the list is open
  EXPECT_TRUE(lookup::common::keyOf(kF4).isNil());

  opened.clear();
  during = [&](BrowseSeen& s) { arg(s, 12).asBlock()->call(rt::Args()); };
  sales::orders::RSZLALIST(Value(50), Value(2));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].title, "50 rendeléshez kapcsolódó szállítók");
  EXPECT_EQ(opened, std::vector<std::string>{"S1/4/note"});
}

TEST_F(LinkedDocuments, AnOrderWithoutDocumentsSaysSoInItsLanguage) {
  struct Case {
    int lang;
    Value kind;
    const char* text;
  } cases[] = {{1, Value(1), "Nincs a rendeléshez kapcsolódó számla"},
               {1, Value(2), "Nincs a rendeléshez kapcsolódó szállító"},
               {2, Value(1), "Keine Verbindung mit Rechnungen"},
               {3, Value(1), "Offer not bound to any invoices"}};
  for (const Case& c : cases) {
    boxes.clear();
    rt::publics::set("R_Nyelv", Value(c.lang));
    rt::publics::set("lHun", Value(c.lang == 1));
    const int before = table::workAreas().current();
    sales::orders::RSZLALIST(Value(51), c.kind);
    EXPECT_EQ(boxes, std::vector<std::string>{c.text}) << c.lang;
    EXPECT_EQ(table::workAreas().current(), before);
  }
  EXPECT_TRUE(seen.empty());
}

// In view mode with the marker file F5 and F6 reach the lists; where the table of orders
// given to suppliers splits them, its F5 wins while the key-help line keeps both texts.
TEST_F(LinkedDocuments, TheListsKeysForTheDocuments) {
  const auto pressF5 = [](BrowseSeen& s) {
    if (s.alias == "RENDFEJ") runOn(1, s.keys.at(kF5));
  };
  during = pressF5;
  sales::orders::RENDFEJLST(Value(4));
  ASSERT_EQ(seen.size(), 2u);  // the invoice list F5 opened, then the order list it was opened from
  EXPECT_EQ(seen[1].help,
            "Kilép:Esc,Áttekintés:Enter,F2:Módosít,F3:Rendelés-visszaigazolás nyomtatás,F9:Töröl,F5:Kapcsolódó számlák,F6:Kapcsolódó szállítók");
  EXPECT_EQ(seen[0].title, "50 rendeléshez kapcsolódó számlák");
  EXPECT_EQ(seen[0].help, "Kilép:Esc,Megnéz:Enter,F4:Rendelés");
  seen.clear();
  during = nullptr;
  sales::orders::RENDFEJLST(Value(2));
  EXPECT_FALSE(seen[0].keys.count(kF5));
  sales::orders::RENDFEJLST(Value(4), Value(true));  // offers have no linked documents
  EXPECT_FALSE(seen[1].keys.count(kF5));
  EXPECT_FALSE(seen[1].keys.count(kF6));
  EXPECT_EQ(seen[1].help.find("Kapcsolódó"), std::string::npos);

  std::vector<std::string> split;
  NamedStandIn splitter("RENDFELOSZT", [&](rt::Args a) { split.push_back(trimmed(a[1])); return Value(); });
  std::ofstream(data_ / "JOVLIMIT.DBF") << "";
  seen.clear();
  during = pressF5;
  sales::orders::RENDFEJLST(Value(4));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(split, std::vector<std::string>{"50"});
  EXPECT_NE(seen[0].help.find(",F5:Kapcsolódó számlák"), std::string::npos);
  EXPECT_NE(seen[0].help.find(",F5:Rendelés felosztás"), std::string::npos);
}

}  // namespace
}  // namespace vab::testing
