// The movements of an article at one storage place: a lot row with its first issue, further
// issues on rows of their own, the running balance at purchase price and the cost of goods
// sold; the storage place chosen when the article lies in several, again until Esc.
#include "stock/stocktaking/consignment/consignment.h"

#include "consign_fixture.h"

namespace vab::testing {
namespace {

class ConsignMovements : public ConsignTest {
 protected:
  void SetUp() override {
    ConsignTest::SetUp();
    seed("forg", {{{"FSZAM", Value(125)}, {"FDATUM", Value(day(2024, 5, 6))}, {"FKIRAKTAR", Value(2)}}});
    seed("szlafej", {{{"SZAMLSZAM", Value("SZ002")}, {"SZALLDAT", Value(day(2024, 5, 7))}, {"KTELEPKOD", Value(2)}}});
    seed("szlatet", {{{"SZAMLSZM", Value("SZ002")}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("B-200")}, {"ELMENNY", Value(2)},
                      {"ELEGYSAR", Value::number(8, 2)}},
                     {{"SZAMLSZM", Value("SZ002")}, {"TETSZ", Value(2)}, {"CIKKSZAM", Value("B-200")}, {"ELMENNY", Value(3)},
                      {"ELEGYSAR", Value::number(9, 2)}}});
    // B-200 lies in warehouse 2 only: a lot of 10 at 5 with three issues, a lot of 4 at 6 without.
    lots({{7, 2, "B-200", 10, 6, 5, 0, "20240101", 125}, {8, 2, "B-200", 4, 0, 6, 0, "20240102", 125},
          {1, 1, "A-100", 3, 0, 10, 0, "20240101", 125}, {2, 2, "A-100", 2, 0, 11, 0, "20240102", 125}});
    std::vector<FieldValues> l;
    for (const auto& [doc, item, qty] : std::vector<std::tuple<const char*, int, double>>{{"125", 0, 1}, {"SZ002", 1, 2}, {"SZ002", 2, 3}})
      l.push_back({{"KKSZLA", Value(doc)}, {"KKSZTET", Value(item)}, {"KSORSZ", Value(7)}, {"KMENNY", Value::number(qty, 3)}});
    seedTable("kgykszl", l);
    rt::registerFunction("BOXMENU", [this](rt::Args a) {
      menus.push_back(a[1]);
      menuTitles.push_back(a[3].stringOr(""));
      if (picks.empty()) return Value(0);
      const int p = picks.front();
      picks.pop_front();
      return Value(p);
    });
  }
  static std::string trim(const std::string& s) { return std::string(rt::alltrim(s)); }
  std::deque<int> picks;
  std::vector<Value> menus;
  std::vector<std::string> menuTitles;
};

TEST_F(ConsignMovements, ThreeIssuesGiveThreeRowsAndTheLastBalanceIsWhatIsLeft) {
  stock::consign::KONSZLIST(Value("B-200"));
  EXPECT_TRUE(menus.empty()) << "one storage place: straight to its list";
  ASSERT_EQ(choices.size(), 1u);
  const ChoiceSeen& c = choices[0];
  EXPECT_EQ(c.title, "Anya Bolt tárolóhelyi forglama");
  EXPECT_EQ(c.help, rt::callFunction("WMG", {Value("KP")}).stringOr(""));
  ASSERT_EQ(c.headings.size(), 16u);
  EXPECT_EQ(c.headings[12], "Hamozott;ELÁBÉ");
  ASSERT_EQ(c.rows.size(), 4u);
  auto row = [&](size_t r) {
    std::vector<std::string> t;
    for (const Value& v : c.rows[r].asArray()->items) t.push_back(v.stringOr("?"));
    return t;
  };
  // The lot's row with the movement's issue: sold at the lot's price, no cost of goods sold.
  const auto r0 = row(0);
  EXPECT_EQ(r0[0], rt::dtoc(day(2024, 5, 6)));
  EXPECT_EQ(r0[1], rt::padr("Egy.forg.bevét", 15));
  EXPECT_EQ(trim(r0[2]), "10.000");
  EXPECT_EQ(trim(r0[3]), "5.00");
  EXPECT_EQ(trim(r0[4]), "50.00");
  EXPECT_EQ(r0[5], rt::dtoc(day(2024, 5, 6)));
  EXPECT_EQ(trim(r0[6]), "125");
  EXPECT_EQ(trim(r0[9]), "5.00");
  EXPECT_EQ(r0[12], std::string(12, ' '));
  EXPECT_EQ(trim(r0[13]), "45.00");
  EXPECT_EQ(trim(r0[14]), "0.00");
  // The invoice issues on rows of their own, the increase columns blank.
  const auto r1 = row(1), r2 = row(2);
  for (const auto& r : {r1, r2}) {
    EXPECT_EQ(r[0], std::string(10, ' '));
    EXPECT_EQ(r[1], std::string(15, ' '));
    EXPECT_EQ(r[2], std::string(12, ' '));
    EXPECT_EQ(r[4], std::string(14, ' '));
  }
  EXPECT_EQ(r1[5], rt::dtoc(day(2024, 5, 7)));
  EXPECT_EQ(trim(r1[7]), "1");
  EXPECT_EQ(trim(r1[9]), "8.00");
  EXPECT_EQ(trim(r1[10]), "16.00");
  EXPECT_EQ(trim(r1[11]), "10.00");
  EXPECT_EQ(trim(r1[12]), "10.00");
  EXPECT_EQ(trim(r1[13]), "35.00");
  EXPECT_EQ(trim(r1[15]), "6.00");
  EXPECT_EQ(trim(r2[12]), "25.00");
  EXPECT_EQ(trim(r2[13]), "20.00");
  // The lot without issues: its value added, the decrease columns empty.
  const auto r3 = row(3);
  EXPECT_EQ(trim(r3[4]), "24.00");
  for (size_t i : {5, 6, 7, 8, 9, 10, 11, 14, 15}) EXPECT_TRUE(r3[i].empty()) << i;
  // (50 + 24) - (5 + 10 + 15)
  EXPECT_EQ(trim(r3[13]), "44.00");
}

TEST_F(ConsignMovements, SeveralStoragePlacesAreChosenByPositionUntilEsc) {
  picks = {2, 1};
  stock::consign::KONSZLIST(Value("A-100"));
  ASSERT_EQ(menus.size(), 3u) << "the choice comes back after each list";
  EXPECT_EQ(menuTitles[0], "Tárolóhely választás");
  const auto& entries = menus[0].asArray()->items;
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].asArray()->at(1).stringOr(""), "  1  Központ");
  EXPECT_EQ(entries[1].asArray()->at(1).stringOr(""), "  2  Bolt");
  ASSERT_EQ(choices.size(), 2u);
  EXPECT_EQ(choices[0].title, "Csavar Bolt tárolóhelyi forglama");
  ASSERT_EQ(choices[0].rows.size(), 1u);
  EXPECT_EQ(trim(choices[0].rows[0].asArray()->at(5).stringOr("")), "22.00");
  EXPECT_EQ(choices[1].title, "Csavar Központ tárolóhelyi forglama");
  EXPECT_EQ(trim(choices[1].rows[0].asArray()->at(14).stringOr("")), "30.00");
}

TEST_F(ConsignMovements, NoLotOrOnlyDeletedOnesSayNoMovements) {
  lots({{20, 1, "C-300", 1, 0, 1, 0, "20240101", 125}});
  ASSERT_TRUE(DBSELECT(rt::publics::get("beszall"), Value(false), Value(1)));
  ASSERT_TRUE(table::workAreas().currentArea()->seek(Value(20), false));
  ASSERT_TRUE(DB_IO(rt::publics::get("beszall"), DBIO_RLOCK));
  table::workAreas().currentArea()->deleteRecord();
  DB_IO(rt::publics::get("beszall"), DBIO_UNLOCK);
  const uint32_t rec = table::workAreas().currentArea()->recNo();
  for (const char* article : {"C-300", "D-400"}) {
    SCOPED_TRACE(article);
    boxes.clear();
    stock::consign::KONSZLIST(Value(article));
    EXPECT_EQ(boxes, (std::vector<std::string>{"Nincs forgalom adat !"}));
    EXPECT_TRUE(choices.empty());
    EXPECT_EQ(table::workAreas().currentArea()->recNo(), rec) << "the lot table is where it was";
    EXPECT_EQ(table::workAreas().currentArea()->order(), 1);
  }
}

}  // namespace
}  // namespace vab::testing
