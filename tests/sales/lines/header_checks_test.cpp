// The site field of header forms by installation and site, the number drawn again when a new
// document's date changes, the invoice-date limit of restricted users, and the three switches.
#include "sales/lines/header_checks.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/rt/clock.h"
#include "platform/rt/registry.h"
#include "sales/invoices/invoice_fixture.h"
#include "sales/sales_fixture.h"
#include "ui/form/entry_state.h"

namespace vab::testing {
namespace {

using namespace sales::lines;

class HeaderChecksTest : public InvoiceTest {
 protected:
  void SetUp() override {
    InvoiceTest::SetUp();
    header_checks_detail::forgetSwitches();
    rt::clock::setFixedLocal(2025, 3, 10, 10);
  }
  void TearDown() override {
    header_checks_detail::forgetSwitches();
    form::entry_state_detail::reset();
    rt::clock::setFixed(std::nullopt);
    InvoiceTest::TearDown();
  }
};

TEST_F(HeaderChecksTest, SiteFieldByInstallationAndSite) {
  struct Case {
    const char* firm;
    Value site;
    bool lrazun;
    bool editable;
  } cases[] = {
      {"TAVERI Kft.", Value(1), false, false}, {"Taveri Kft.", Value(3), false, true}, {"TAVERI", Value(2), false, true},
      {"BIDO Bt.", Value(3), false, false},    {"BIDO Bt.", Value(1), false, true},    {"Demo Kft.", Value(5), false, true},
      {"Demo Kft.", Value(1), true, false},    {"TAVERI", Value(0), false, true},      {"BIDO", Value(), true, true},
  };
  for (const Case& c : cases) {
    rt::publics::set("FelhNev", Value(c.firm));
    rt::publics::set("nTphKod", c.site);
    bool lrazun = c.lrazun;
    rt::registerFunction("LRAZUN", [lrazun](rt::Args) { return Value(lrazun); }, 0, 0);
    EXPECT_EQ(CEGTPHELL(), c.editable) << c.firm << " " << c.site.numberOr(-1);
    EXPECT_TRUE(TELEPJO());
  }
}

TEST_F(HeaderChecksTest, InvoiceDateOfARestrictedUser) {
  struct Case {
    Value level;
    int day;
    bool accepted;
  } cases[] = {
      {Value(5), 8, false}, {Value(5), 9, true}, {Value(5), 10, true},
      {Value(9), 8, true},  {Value(), 8, true},
  };
  for (const Case& c : cases) {
    rt::publics::set("nIllKulcs", c.level);
    EXPECT_EQ(DATELLS(Value(rt::Date::fromYmd(2025, 3, c.day))), c.accepted) << c.level.numberOr(-1) << " " << c.day;
  }
  EXPECT_TRUE(boxes.empty());
}

TEST_F(HeaderChecksTest, NumberDrawnAgainOnTheHeaderTableOfTheDocumentKind) {
  std::vector<std::string> drawn;  // alias current at the draw and the year of the date
  rt::registerFunction("SZLASZGEN", [&](rt::Args a) {
    drawn.push_back(table::workAreas().currentArea()->alias() + " " + std::to_string(a[5].asDate().year()));
    return Value(true);
  }, 0, 10);
  auto args = [](int nJel) {
    return std::vector<Value>{Value(nJel), Value::array({}), Value(1), Value(1), Value(rt::Date::fromYmd(2019, 1, 2)),
                              Value(2), Value(1)};
  };
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej")));
  const int header = table::workAreas().current();
  auto active = fakeObj({{"changed", Value(false)}});
  struct Case {
    int nJel;
    const char* active;  // "": none, "same", "changed"
    bool draws;
  } cases[] = {{1, "", true}, {1, "same", false}, {1, "changed", true}, {2, "", false}, {2, "changed", true}};
  for (const Case& c : cases) {
    drawn.clear();
    form::SETOGETACTIVE(std::string(c.active).empty() ? Value() : val(active));
    active->members["CHANGED"] = Value(std::string(c.active) == "changed");
    EXPECT_TRUE(SZLASZGEN1(args(c.nJel)));
    EXPECT_EQ(drawn.size(), c.draws ? 1u : 0u) << c.nJel << c.active;
    if (c.draws && !drawn.empty()) {
      EXPECT_EQ(rt::upper(drawn[0]), "SZLAFEJ 2019");
    }
    EXPECT_EQ(table::workAreas().current(), header);
  }
  // From a delivery-note table: the delivery-note headers' counter.
  form::SETOGETACTIVE(Value());
  drawn.clear();
  ASSERT_TRUE(DBSELECT(rt::publics::get("szalltet")));
  const int lines = table::workAreas().current();
  EXPECT_TRUE(rt::callFunction("SZLASZGEN1", {Value(1), Value::array({}), Value(1), Value(1),
                                              Value(rt::Date::fromYmd(2019, 1, 2))}).logicalOr(false));
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(rt::upper(drawn[0]), "SZALLFEJ 2019");
  EXPECT_EQ(table::workAreas().current(), lines);
}

TEST_F(HeaderChecksTest, NewInvoiceRedatedIntoTheNextYearTakesThatYearsNumber) {
  rt::publics::set("nTphKod", Value(1));
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej")));
  const Value aGet = Value::array({Value(""), Value()});
  auto numberAt = [&](int y, int m, int d) {
    // The number taken (the counter's reservation flag), so that the next draw cannot repeat it.
    EXPECT_TRUE(SZLASZGEN1({Value(1), aGet, Value(1), Value(1), Value(rt::Date::fromYmd(y, m, d)), Value(2), Value(1),
                            Value(), Value(), Value(true)}));
    return std::string(rt::rtrim(aGet.asArray()->at(1).stringOr("?")));
  };
  EXPECT_EQ(numberAt(2018, 12, 31), "2018100001");
  EXPECT_EQ(numberAt(2018, 12, 31), "2018100002");
  EXPECT_EQ(numberAt(2019, 1, 2), "2019100001");  // the 2019 counter, not the next of 2018
}

TEST_F(HeaderChecksTest, SwitchesKeptForTheRun) {
  EXPECT_FALSE(CIKKSOR());
  std::ofstream(data_ / "ACIKKSOR.TXT") << "";
  EXPECT_FALSE(CIKKSOR());
  header_checks_detail::forgetSwitches();
  EXPECT_TRUE(CIKKSOR());

  // Without the file the blank payment mode is the contracts' one.
  EXPECT_TRUE(TERMFIZMOD(Value("  ")));
  EXPECT_FALSE(TERMFIZMOD(Value("KP")));
  header_checks_detail::forgetSwitches();
  std::ofstream(data_ / "TERMFMOD.TXT") << "TF\r\n";
  EXPECT_TRUE(TERMFIZMOD(Value("TF")));
  EXPECT_TRUE(rt::callFunction("TERMFIZMOD", {Value("TF ")}).logicalOr(false));
  EXPECT_FALSE(TERMFIZMOD(Value("  ")));
  EXPECT_FALSE(TERMFIZMOD(Value("KP")));
  std::filesystem::remove(data_ / "TERMFMOD.TXT");
  EXPECT_TRUE(TERMFIZMOD(Value("TF")));  // kept
}

TEST_F(HeaderChecksTest, StockKeepingFlagOfTheCurrentArticle) {
  add("agtor", {{"ASZAM", Value("S1")}, {"AAFA", Value("27")}, {"AKESZLKEZ", Value("N")}});
  ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
  table::WorkArea* a = table::workAreas().currentArea();
  ASSERT_TRUE(a->seek(Value(rt::padr("S1", 14)), false));
  EXPECT_TRUE(FEMIRARMOD());
  ASSERT_TRUE(a->seek(Value(rt::padr("A27", 14)), false));
  EXPECT_FALSE(FEMIRARMOD());
}

}  // namespace
}  // namespace vab::testing
