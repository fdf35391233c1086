// The exchange-rate fill of the header form and the table-order test of the document modules.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "sales/helpers/header_rates.h"
#include "sales/sales_fixture.h"

namespace vab::testing {
namespace {

using rt::Value;

class HeaderRates : public SalesTest {
 protected:
  void SetUp() override {
    gui::test::app();
    rt::registerFunction("DEVARFSET", [this](rt::Args a) {
      lookups.push_back(std::vector<Value>(a.span().begin(), a.span().end()));
      return Value(true);
    });
  }
  std::vector<std::vector<Value>> lookups;
};

TEST_F(HeaderRates, AnEmptyRateIsLookedUpWithTheCreditNotesKind) {
  rt::publics::set("nSzDevPos", 19);
  rt::PrivateScope scope;
  std::vector<Value> v(31, Value());
  v[1] = Value(ymd(2025, 3, 10));
  v[7] = Value("ref8");
  v[18] = Value("EUR");
  v[19] = Value(0);
  Value& aGet = scope.declare("aGet", Value::array(v));
  EXPECT_TRUE(sales::DSZSETK());
  ASSERT_EQ(lookups.size(), 1u);
  const auto& a = lookups[0];
  EXPECT_EQ(a[0].numberOr(0), 20);
  EXPECT_EQ(a[1].stringOr(""), "EUR");
  EXPECT_EQ(a[2].asDate(), ymd(2025, 3, 10));
  EXPECT_TRUE(a[3].logicalOr(false));
  EXPECT_EQ(a[4].stringOr(""), "ref8");
  EXPECT_EQ(a[5].numberOr(0), 8);

  scope.declare("lJovair", Value(true));
  EXPECT_TRUE(sales::DSZSETK());
  ASSERT_EQ(lookups.size(), 2u);
  EXPECT_FALSE(lookups[1][3].logicalOr(true));

  aGet.asArray()->items[19] = Value::number(390.12345, 5);
  EXPECT_TRUE(sales::DSZSETK());
  rt::publics::set("nSzDevPos", Value());
  aGet.asArray()->items[19] = Value(0);
  EXPECT_TRUE(sales::DSZSETK());
  EXPECT_EQ(lookups.size(), 2u);
  rt::publics::clearAll();
}

TEST_F(HeaderRates, TheFirstDocumentOrOrderTableInAreaOrderDecides) {
  const auto dir = std::filesystem::temp_directory_path() / ("vab-elobbvan-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (const char* name : {"SZLAFEJ", "RENDTET", "PARTNER", "SZALLTET"})
    table::createTable((dir / name).string() + ".DBF", {{"X", 'C', 1, 0}});
  auto& wa = table::workAreas();
  struct Case {
    std::vector<std::pair<int, const char*>> open;
    int look;
    bool before;
  } cases[] = {{{}, 10, false},
               {{{2, "RENDTET"}, {5, "SZLAFEJ"}}, 10, false},
               {{{2, "SZLAFEJ"}, {5, "RENDTET"}}, 10, true},
               {{{1, "PARTNER"}, {3, "SZALLTET"}, {4, "RENDTET"}}, 10, true},
               {{{2, "SZLAFEJ"}}, 0, false},
               {{{3, "PARTNER"}}, 10, false}};
  for (const auto& c : cases) {
    wa.closeAll();
    wa.select(9);
    for (auto [area, name] : c.open) {
      table::OpenSpec spec;
      spec.file = (dir / name).string();
      wa.use(spec, area);
    }
    wa.select(9);
    EXPECT_EQ(sales::ELOBBVAN(c.look), c.before) << c.open.size();
    EXPECT_EQ(wa.current(), 9);
  }
  wa.closeAll();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vab::testing
