// The small helpers of the list modules: condensed print, own shops, the exchange-rate field, a
// line's VAT rate, the document warehouses, the list switch and the terminal folder.
#include "sales/helpers/list_helpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "helpers_fixture.h"
#include "named_stand_in.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/table/table.h"
#include "sales/helpers/variants.h"

namespace vab::sales::list_helpers_test {

using rt::Value;
using testing::NamedStandIn;
namespace fs = std::filesystem;

class ListHelpers : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    list_helpers_detail::reset();
    variants_detail::reset();
  }
  void TearDown() override {
    list_helpers_detail::reset();
    variants_detail::reset();
    rt::clearDriveRoots();
    HelpersTest::TearDown();
  }
  void file(const std::string& name, const std::string& text) { std::ofstream(fs::path(root_) / name, std::ios::binary) << text; }
  void sites() {
    makeTable("TPHELY", "tphely", {{"TKOD", 'N', 3, 0}, {"TNEV", 'C', 20, 0}}, {"TKOD"},
              {{Value(1), Value("Központ")}, {Value(2), Value("Bolt")}, {Value(3), Value("")}});
  }
};

TEST_F(ListHelpers, OnlyTheVariantsOwnShopsAreNotShops) {
  struct Case {
    int code;
    bool variant, want;
  } cases[] = {{6000, true, false}, {6001, true, false}, {4, true, false}, {7001, true, false}, {5999, true, true},
               {6002, true, true},  {1, true, true},      {6000, false, true}, {4, false, true}};
  for (const auto& c : cases) {
    variants_detail::reset();
    rt::publics::set("FelhNev", Value(c.variant ? "VOZOVE-KU Kft." : "Teszt Kft."));
    EXPECT_EQ(NEMSBOLT(Value(c.code)), c.want) << c.code << " " << c.variant;
  }
}

TEST_F(ListHelpers, TheRateFieldFollowsTheCurrency) {
  std::vector<std::pair<double, Value>> sets;
  NamedStandIn getset("GETSET", [&](rt::Args a) {
    sets.emplace_back(a[1].numberOr(0), a[2]);
    return Value();
  });
  struct Case {
    const char* currency;
    double rate;
    bool set;
    double to;
  } cases[] = {{"   ", 390.12, true, 0}, {"", 0, false, 0},      {"HUF", 0, true, 1},
               {"HUF", 1.5, false, 0},  {"EUR", 0, false, 0}, {"EUR", 390.12, false, 0}};
  for (const auto& c : cases) {
    sets.clear();
    rt::PrivateScope scope;
    scope.declare("aGet", Value::array({Value("x"), Value::number(c.rate)}));
    EXPECT_TRUE(DEVVANELL(Value(c.currency), Value(2)));
    ASSERT_EQ(sets.size(), c.set ? 1u : 0u) << c.currency << " " << c.rate;
    if (c.set) {
      EXPECT_EQ(sets[0].first, 2);
      EXPECT_EQ(sets[0].second.numberOr(-1), c.to) << c.currency;
    }
  }
}

TEST_F(ListHelpers, ALinesRateComesFromItsOwnCodeOrItsArticle) {
  makeTable("AGTOR", "agtor",
            {{"ACIKK", 'C', 10, 0}, {"F2", 'C', 1, 0}, {"F3", 'C', 1, 0}, {"F4", 'C', 1, 0}, {"F5", 'C', 1, 0}, {"AAFA", 'C', 2, 0}},
            {"ACIKK"}, {{Value("A1"), Value(), Value(), Value(), Value(), Value("18")}, {Value("A2"), Value(), Value(), Value(), Value(), Value("27")}});
  const Value own = makeTable("SZLATET", "szlatet", {{"T1", 'C', 1, 0}, {"T2", 'C', 1, 0}, {"TCIKK", 'C', 10, 0}, {"SZTAFA", 'C', 2, 0}},
                              {"TCIKK"}, {{Value(), Value(), Value("A1"), Value(" 5")}});
  const Value plain = makeTable("SZALLTET", "szalltet", {{"T1", 'C', 1, 0}, {"T2", 'C', 1, 0}, {"TCIKK", 'C', 10, 0}}, {"TCIKK"},
                                {{Value(), Value(), Value("A2")}, {Value(), Value(), Value("A1")}});
  ASSERT_TRUE(DBSELECT(own, Value(false), Value(1)));
  table::workAreas().currentArea()->goTop();
  EXPECT_EQ(SZLAAFA(), 5);
  ASSERT_TRUE(DBSELECT(plain, Value(false), Value(0)));
  const int lines = table::workAreas().current();
  table::workAreas().currentArea()->goTo(1);
  EXPECT_EQ(SZLAAFA(), 27);
  EXPECT_EQ(table::workAreas().current(), lines);
  table::workAreas().currentArea()->goTo(2);
  EXPECT_EQ(SZLAAFA(), 18);
  // With a relation the article table already stands on the line's article.
  ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
  const int articles = table::workAreas().current();
  table::workAreas().select(lines);
  table::WorkArea* w = table::workAreas().currentArea();
  w->addRelation(articles, "\"A2\"");  // a relation that always stands on article A2
  w->goTo(2);
  EXPECT_EQ(SZLAAFA(), 27);
  w->clearRelations();
  w->goTo(2);
  // The code is adjusted to the completion date where VAT rules are there.
  NamedStandIn dated("AFAELL2006", [](rt::Args a) { return Value(a[1].stringOr("") == "18" ? "27" : a[1].stringOr("")); });
  EXPECT_EQ(SZLAAFA(), 27);
}

TEST_F(ListHelpers, DocumentWarehousesAreNamedSitesReadOnce) {
  sites();
  EXPECT_TRUE(BIZRAKT().empty());  // no file: no list, kept for the run
  file("BIZ_RAKT.TXT", "2\r\nx\r\n99\r\n3\r\n0\r\n");
  EXPECT_TRUE(BIZRAKT().empty());
  list_helpers_detail::reset();
  EXPECT_EQ(BIZRAKT(), std::vector<int>{2});
  file("BIZ_RAKT.TXT", "1\n2\n");
  EXPECT_EQ(BIZRAKT(), std::vector<int>{2});
  list_helpers_detail::reset();
  EXPECT_EQ(BIZRAKT(), (std::vector<int>{1, 2}));
}

TEST_F(ListHelpers, TheListSwitchIsAskedOncePerRun) {
  EXPECT_FALSE(BSZARISM());
  file("BSZARISM.TXT", "");
  EXPECT_FALSE(BSZARISM());
  list_helpers_detail::reset();
  EXPECT_TRUE(BSZARISM());
}

TEST_F(ListHelpers, TheTerminalFolderNeedsTheLoginRoutineAndTheMarkerOnDriveC) {
  const fs::path drive = fs::path(root_) / "cdrive";
  fs::create_directories(drive / "RUTUV");
  std::ofstream(drive / "RUTUV" / "TERMINAL.TXT") << "1";
  file("RUTVPATH.TXT", "  /srv/terminal  \r\nmore\r\n");
  // No edition carries the login routine: marker or not, no terminal.
  rt::setDriveRoot('C', drive.string());
  EXPECT_FALSE(RUTERMINAL());
  EXPECT_EQ(RUPATH(), "");
  NamedStandIn login("RULogin", [](rt::Args) { return Value(true); });
  EXPECT_TRUE(RUTERMINAL());
  EXPECT_EQ(RUPATH(), "/srv/terminal");
  fs::remove(fs::path(root_) / "RUTVPATH.TXT");
  EXPECT_EQ(RUPATH(), "");
  fs::remove(drive / "RUTUV" / "TERMINAL.TXT");
  file("RUTVPATH.TXT", "/srv/terminal\n");
  EXPECT_FALSE(RUTERMINAL());
  EXPECT_EQ(RUPATH(), "");
  // A drive C that maps nowhere is no terminal, and no error.
  rt::clearDriveRoots();
  if (!std::getenv("VAB_DRIVE_C")) {
    EXPECT_FALSE(RUTERMINAL());
  }
}

TEST_F(ListHelpers, CondensedTextGoesOutBetweenItsCodesInOrder) {
  std::vector<std::string> out;
  NamedStandIn code("PR_V", [](rt::Args a) { return Value("<" + std::to_string(static_cast<int>(a[1].numberOr(0))) + ">"); });
  NamedStandIn codes("PRINTCODES", [&](rt::Args a) {
    out.push_back("codes " + a[1].stringOr(""));
    return Value(true);
  });
  NamedStandIn say("R_SAY", [&](rt::Args a) {
    out.push_back(std::to_string(static_cast<int>(a[1].numberOr(0))) + "," + std::to_string(static_cast<int>(a[2].numberOr(0))) + " " +
                  a[3].stringOr(""));
    return Value();
  });
  rt::publics::set("SMGrafic", Value(true));
  PRINTCOND(Value(4), Value(10), Value("apró"));
  EXPECT_EQ(out, (std::vector<std::string>{"codes <3>", "4,10 apró", "codes <4>"}));
  out.clear();
  rt::publics::set("SMGrafic", Value(false));
  PRINTCOND(Value(5), Value(2), Value("apró"));
  EXPECT_EQ(out, (std::vector<std::string>{"5,2 <3>apró<4>"}));
}

}  // namespace vab::sales::list_helpers_test
