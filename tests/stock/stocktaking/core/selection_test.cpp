// Choosing a count: the descriptors name the chosen count's files in the calling task only, the
// decade of a plain code comes from its files' dates, nothing is chosen without a count, and the
// names go back with the reset.
#include <gtest/gtest.h>

#include <thread>

#include "stock/stocktaking/codes.h"
#include "stock/stocktaking/core/count_fixture.h"

namespace vab::testing {
namespace {

using namespace stock::count;

const std::vector<std::string> kBaseLines{"LELTAR", "LELTARS", "LELTARC", "LELTARN"};
const std::vector<std::string> kBaseStock{"RAKTAR", "RAKTAR_S", "RAKTAR_A", "RAKTAR_R"};

class CountSelection : public CountTest {};

TEST_F(CountSelection, NoCountBesideTheBaseTable) {
  EXPECT_FALSE(LELTARSET());
  EXPECT_EQ(boxes, std::vector<std::string>{"Nincs leltár kijelölve !"});
  EXPECT_EQ(names(countLines()), kBaseLines);
  EXPECT_EQ(names(countStock()), kBaseStock);
  EXPECT_FALSE(countSelected());
}

TEST_F(CountSelection, TheOneCountIsTakenWithoutAChoice) {
  plantTable("LEL40315.DBF", "LELTAR", 2024);
  plantTable("RAK40315.DBF", "RAKTAR", 2024);
  ASSERT_TRUE(LELTARSET());
  EXPECT_TRUE(menus.empty());
  EXPECT_EQ(names(countLines()), (std::vector<std::string>{"LEL40315", "LL140315", "LL240315", "LL340315"}));
  EXPECT_EQ(names(rt::publics::get("leltar")), names(countLines())) << "leltar and leltarw are one descriptor";
  EXPECT_EQ(names(countStock()), (std::vector<std::string>{"RAK40315", "RK140315", "RK240315", "RK340315"}));
  EXPECT_EQ(selectedLinesFile(), "LEL40315");
  // The count's tables open under those names.
  ASSERT_TRUE(DBSELECT(countLines(), Value(false), Value(1)));
  EXPECT_EQ(table::workAreas().currentArea()->alias(), "LEL40315");
  ASSERT_TRUE(DBSELECT(rt::publics::get("raktar"), Value(false), Value(1)));
  EXPECT_EQ(table::workAreas().currentArea()->alias(), "RAK40315");
  table::workAreas().closeAll();
  LELTARRESET();
  EXPECT_EQ(names(countLines()), kBaseLines);
  EXPECT_EQ(names(countStock()), kBaseStock);
}

TEST_F(CountSelection, BranchCountsNameTheirSite) {
  plantTable("LE340315.DBF", "LELTAR", 2024);
  ASSERT_TRUE(LELTARSET(Value(true)));
  EXPECT_EQ(names(countLines()), (std::vector<std::string>{"LE340315", "L1340315", "L2340315", "L3340315"}));
  EXPECT_EQ(names(countStock()), (std::vector<std::string>{"RA340315", "R1340315", "R2340315", "R3340315"}));
  EXPECT_EQ(LELTRAKGET(Value(selectedLinesFile()), Value(true)), 3);
}

TEST_F(CountSelection, ThePlainCountAmongBranchCountsKeepsItsOwnNames) {
  plantTable("LEL40315.DBF", "LELTAR", 2024);
  plantTable("RAK40315.DBF", "RAKTAR", 2024);
  ASSERT_TRUE(LELTARSET(Value(true)));
  EXPECT_EQ(names(countStock())[0], "RAK40315") << "never RAL40315";
}

TEST_F(CountSelection, TheDecadeComesFromTheFilesDates) {
  plantTable("LEL40315.DBF", "LELTAR", 2014);
  plantTable("RAK40315.DBF", "RAKTAR", 2014);
  plantTable("LEL40316.DBF", "LELTAR", 2024, 3, 16);
  plantTable("RAK40316.DBF", "RAKTAR", 2024, 3, 16);
  plantTable("LEL40317.DBF", "LELTAR", 2024, 3, 17);  // its frozen copy is missing
  rt::clock::setFixedLocal(2024, 3, 20, 9);
  menuAnswer = 2;
  ASSERT_TRUE(LELTARSET());
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].title, "Leltárak");
  EXPECT_EQ(menus[0].labels, (std::vector<std::string>{"2004.03.17", "2014.03.15", "2024.03.16"}));
  EXPECT_EQ(menus[0].start, 3) << "the last label preselected";
  EXPECT_EQ(selectedLinesFile(), "LEL40315") << "the second label's count";
}

TEST_F(CountSelection, EscInTheChoiceLeavesTheBaseNames) {
  plantTable("LEL40315.DBF", "LELTAR", 2024);
  plantTable("LEL40316.DBF", "LELTAR", 2024, 3, 16);
  menuAnswer = 0;
  EXPECT_FALSE(LELTARSET());
  EXPECT_EQ(names(countLines()), kBaseLines);
  EXPECT_EQ(names(countStock()), kBaseStock);
}

TEST_F(CountSelection, TwoEntriesWithoutACodeSelectNothing) {
  plantTable("LELXXXXX.DBF", "LELTAR", 2024);
  EXPECT_FALSE(LELTARSET());
  EXPECT_TRUE(menus.empty());
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(names(countLines()), kBaseLines);
}

TEST_F(CountSelection, ACountByItsDirectoryEntry) {
  std::string file;
  int warehouse = 0;
  LELTARSETM("LEL40315_2.DBF", &file, &warehouse);
  EXPECT_EQ(file, "LEL40315.DBF");
  EXPECT_EQ(warehouse, 2);
  EXPECT_EQ(names(rt::publics::get("leltar")), (std::vector<std::string>{"LEL40315", "LL140315", "LL240315", "LL340315"}));
  EXPECT_EQ(names(countStock())[0], "RAK40315");
  LELTARRESET();
  EXPECT_EQ(names(rt::publics::get("leltar")), kBaseLines);
}

TEST_F(CountSelection, OtherTasksKeepTheBaseTables) {
  plantTable("LEL40315.DBF", "LELTAR", 2024);
  ASSERT_TRUE(LELTARSET());
  std::vector<std::string> lines, stock;
  {
    // Another window of this program, meanwhile, and a thread of its own.
    rt::Task other("other window");
    rt::TaskScope in(other);
    lines = names(countLines());
    stock = names(countStock());
  }
  EXPECT_EQ(lines, kBaseLines);
  EXPECT_EQ(stock, kBaseStock);
  std::string seenInThread;
  std::thread([&] { seenInThread = TableDesc(rt::publics::get("leltar")).file(); }).join();
  EXPECT_EQ(seenInThread, "LELTAR");
  EXPECT_EQ(names(countLines())[0], "LEL40315") << "the selecting task still has its count";
}

TEST_F(CountSelection, AFrozenCopyNeverOpensWithTheLiveIndexes) {
  // Indexes beyond the third (the consignment partner key) get names of the count as well.
  const Value raktar = rt::publics::get("raktar");
  rt::Array& items = *raktar.asArray();
  const size_t before = items.size();
  if (TableDesc(raktar).indexCount() < 4) items.items.push_back(makeIndexSpec({"RAKTAR_P", "RASZAM"}));
  plantTable("LEL40315.DBF", "LELTAR", 2024);
  ASSERT_TRUE(LELTARSET());
  EXPECT_EQ(TableDesc(countStock()).index(4).name, "RK440315");
  LELTARRESET();
  EXPECT_EQ(TableDesc(countStock()).index(4).name, "RAKTAR_P");
  items.items.resize(before);
}

// The header installation: headers below status "9" are offered, the chosen one names the count.
class CountHeaderSelection : public CountTest {
 protected:
  void SetUp() override {
    CountTest::SetUp();
    rt::registerFunction("LVOZOVE", [](rt::Args) { return Value(true); });
    table::createTable((data_ / "LFEJ.DBF").string(), {{"LFSZAM", 'N', 6, 0}, {"LFRAKT", 'N', 3, 0}, {"LFDATUM", 'D', 8, 0},
                                                       {"LFMEGJ1", 'C', 20, 0}, {"LFMEGJ2", 'C', 20, 0}, {"LFSTATUSZ", 'C', 1, 0},
                                                       {"LFIDO", 'C', 6, 0}});
    rt::publics::set("lfej", makeDescriptor({"LFEJ", "Leltár fejek"}, Value(), Value(), {{"LFEJ1", "LFSZAM"}}));
    const auto header = [](int n, const char* status, const char* time) {
      return std::vector<std::pair<const char*, Value>>{{"LFSZAM", Value(n)}, {"LFRAKT", Value(2)},
                                                        {"LFDATUM", Value(rt::Date::fromYmd(2024, 3, 15))},
                                                        {"LFSTATUSZ", Value(status)}, {"LFIDO", Value(time)}};
    };
    seedTable("lfej", std::vector<std::vector<std::pair<const char*, Value>>>{header(1, "9", "090000"), header(2, "1", "103045")});
  }
};

TEST_F(CountHeaderSelection, ClosedHeadersAreNotOffered) {
  std::vector<int> offered;
  pick = [&] {
    table::WorkArea* wa = table::workAreas().currentArea();
    for (wa->goTop(); !wa->eof(); wa->skip(1)) offered.push_back(static_cast<int>(wa->fieldGet(1).numberOr(0)));
    return Value::array({Value(2), Value(2)});
  };
  Value header;
  ASSERT_TRUE(LELTARSET(Value(), &header));
  EXPECT_EQ(offered, std::vector<int>{2});
  ASSERT_TRUE(header.isArray());
  EXPECT_EQ(header.asArray()->size(), 3u);
  EXPECT_EQ(header.asArray()->at(3).stringOr(""), "1");
  EXPECT_EQ(names(countLines()), (std::vector<std::string>{"LE075276", "L1075276", "L2075276", "L3075276"}));
  EXPECT_EQ(names(countStock())[0], "RA075276");
  EXPECT_EQ(names(rt::publics::get("leltar")), kBaseLines) << "leltarw is a copy under this installation";
  EXPECT_EQ(names(liveStock())[0], "RAKTAR");
}

TEST_F(CountHeaderSelection, NoHeaderPicked) {
  pick = [] { return Value(); };
  Value header(1);
  EXPECT_FALSE(LELTARSET(Value(), &header));
  EXPECT_EQ(boxes, std::vector<std::string>{"Nincs leltár kiválasztva !"});
  EXPECT_TRUE(header.isNil());
  EXPECT_EQ(names(countStock()), kBaseStock);
}

}  // namespace
}  // namespace vab::testing
