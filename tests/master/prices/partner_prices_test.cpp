// The partner price look-up over a partner price table: validity at a day (both ends counted),
// the later entry of equal key winning, a price of 0 winning too, the exact start date, padding
// of the article code; in the price-category variant the partner's category, the credit-note
// category and the promotion entries, where the lower price wins with its own date, currency and
// record; a five-field table hands back the start date.
#include "master/prices/partner_prices.h"

#include "master/master_fixture.h"
#include "platform/rt/dates.h"
#include "platform/rt/macro.h"
#include "platform/rt/numbers.h"

namespace vab::testing {

using rt::Value;
using Row = std::vector<std::pair<const char*, Value>>;

namespace {
Value day(int m, int d) { return Value(rt::Date::fromYmd(2026, m, d)); }

struct Ask {
  Value partner;
  const char* article;
  Value date;
  bool exact;
  double price;
  int record;
  const char* currency;  // what the currency variable holds afterwards
  Value handedDate;      // what the date variable holds afterwards
};

// PARTARVAN as the callers call it by name: date, currency and record in variables passed by
// reference; five arguments for the exact start, six for the valid price with the record.
void ask(const Ask& c) {
  rt::PrivateScope scope;
  scope.declare("dNap", c.date);
  scope.declare("cDev", Value("XXX"));
  scope.declare("nRek", Value(99));
  scope.declare("xPartner", c.partner);
  const std::string call = std::string("PARTARVAN(xPartner,'") + c.article + "',@dNap,@cDev,@nRek" + (c.exact ? ")" : ",.T.)");
  const Value price = rt::macroEval(call);
  const std::string what = call + " " + rt::dtoc(c.date.asDate());
  EXPECT_EQ(rt::fixedText(price.numberOr(-1), 2), rt::fixedText(c.price, 2)) << what;
  EXPECT_EQ(rt::macroEval("nRek").numberOr(-1), c.record) << what;
  EXPECT_EQ(rt::macroEval("cDev").stringOr("?"), c.currency) << what;
  EXPECT_EQ(rt::dtoc(rt::macroEval("dNap").asDate()), rt::dtoc(c.handedDate.asDate())) << what;
}
}  // namespace

class PartnerPrices : public MasterTest {
 protected:
  void TearDown() override { closeDataDir(); }
  void open(const std::vector<table::FieldDef>& fields) {
    makeDataDir("partar");
    table::createTable((data_ / "PARTAR.DBF").string(), fields);
    openDataDir();
    ASSERT_TRUE(TableDesc::isDescriptor(rt::publics::get("PartAr")));
  }
  static std::vector<table::FieldDef> layout(char codeType, bool endDate) {
    std::vector<table::FieldDef> f{{"PAPARTKOD", codeType, 4, 0}, {"PACIKKSZ", 'C', 14, 0}, {"PANETAR", 'N', 12, 2},
                                   {"PAKEZDDAT", 'D', 8, 0}, {"PADEVNEM", 'C', 3, 0}};
    if (endDate) f.push_back({"PAVEGDAT", 'D', 8, 0});
    return f;
  }
};

TEST_F(PartnerPrices, PartnerEntriesValidAtTheDayOrStartingOnIt) {
  open(layout('N', true));
  seedTable("PartAr", std::vector<Row>{
      {{"PAPARTKOD", Value(1)}, {"PACIKKSZ", Value("A-1")}, {"PANETAR", Value(100.0, 2)}, {"PAKEZDDAT", day(1, 1)}, {"PAVEGDAT", day(1, 31)}},
      {{"PAPARTKOD", Value(1)}, {"PACIKKSZ", Value("A-1")}, {"PANETAR", Value(90.0, 2)}, {"PAKEZDDAT", day(1, 15)}, {"PADEVNEM", Value("EUR")}},
      {{"PAPARTKOD", Value(1)}, {"PACIKKSZ", Value("B-1")}, {"PANETAR", Value(50.0, 2)}, {"PAKEZDDAT", day(1, 1)}},
      {{"PAPARTKOD", Value(1)}, {"PACIKKSZ", Value("B-1")}, {"PANETAR", Value(0.0, 2)}, {"PAKEZDDAT", day(1, 10)}},
      {{"PAPARTKOD", Value(2)}, {"PACIKKSZ", Value("A-1")}, {"PANETAR", Value(70.0, 2)}, {"PAKEZDDAT", day(2, 1)}},
      {{"PAPARTKOD", Value(1)}, {"PACIKKSZ", Value("A1")}, {"PANETAR", Value(40.0, 2)}, {"PAKEZDDAT", day(1, 1)}},
  });
  const Value none = Value(rt::Date());
  const Ask cases[] = {
      {Value(1), "A-1", Value(rt::Date::fromYmd(2025, 12, 31)), false, 0, 0, "XXX", Value(rt::Date::fromYmd(2025, 12, 31))},
      {Value(1), "A-1", day(1, 1), false, 100, 1, "   ", day(1, 31)},
      {Value(1), "A-1", day(1, 15), false, 90, 2, "EUR", none},
      {Value(1), "A-1", day(2, 1), false, 90, 2, "EUR", none},
      {Value(1), "B-1", day(1, 9), false, 50, 3, "   ", none},
      {Value(1), "B-1", day(1, 12), false, 0, 4, "   ", day(1, 12)},
      {Value(2), "A-1", day(1, 31), false, 0, 0, "XXX", day(1, 31)},
      {Value(2), "A-1", day(2, 1), false, 70, 5, "   ", none},
      {Value(1), "A1", day(1, 2), false, 40, 6, "   ", none},
      {Value(1), "A", day(1, 2), false, 0, 0, "XXX", day(1, 2)},
      {Value(1), "A-1", day(1, 15), true, 90, 2, "XXX", day(1, 15)},
      {Value(1), "A-1", day(1, 16), true, 0, 0, "XXX", day(1, 16)},
  };
  // The caller's work area stays selected.
  ASSERT_TRUE(DBSELECT(rt::publics::get("agtor")));
  const int mine = table::workAreas().current();
  for (const Ask& c : cases) ask(c);
  EXPECT_EQ(table::workAreas().current(), mine);
}

TEST_F(PartnerPrices, CategoryAndPromotionTheLowerWinsWithItsOwnEntry) {
  rt::registerFunction("FOLITPEK", [](rt::Args) { return Value(true); }, 0, 0);
  open(layout('C', true));
  seedTable("partner", std::vector<Row>{{{"PSZAM", Value(1)}, {"PUGYNOK", Value(7)}},
                                        {{"PSZAM", Value(2)}, {"PUGYNOK", Value(7)}, {"PCSOPADO", Value("JV")}},
                                        {{"PSZAM", Value(3)}}});
  seedTable("PartAr", std::vector<Row>{
      {{"PAPARTKOD", Value("7")}, {"PACIKKSZ", Value("A-1")}, {"PANETAR", Value(100.0, 2)}, {"PAKEZDDAT", day(1, 1)}},
      {{"PAPARTKOD", Value("AKC")}, {"PACIKKSZ", Value("A-1")}, {"PANETAR", Value(80.0, 2)}, {"PAKEZDDAT", day(1, 5)},
       {"PADEVNEM", Value("EUR")}, {"PAVEGDAT", day(1, 31)}},
      {{"PAPARTKOD", Value("JV")}, {"PACIKKSZ", Value("A-1")}, {"PANETAR", Value(60.0, 2)}, {"PAKEZDDAT", day(1, 1)}},
      {{"PAPARTKOD", Value("7")}, {"PACIKKSZ", Value("B-1")}, {"PANETAR", Value(100.0, 2)}, {"PAKEZDDAT", day(1, 1)},
       {"PAVEGDAT", day(6, 30)}},
      {{"PAPARTKOD", Value("AKC")}, {"PACIKKSZ", Value("B-1")}, {"PANETAR", Value(120.0, 2)}, {"PAKEZDDAT", day(1, 1)},
       {"PADEVNEM", Value("HUF")}},
      {{"PAPARTKOD", Value("AKC")}, {"PACIKKSZ", Value("C-1")}, {"PANETAR", Value(30.0, 2)}, {"PAKEZDDAT", day(1, 1)}},
  });
  const Value none = Value(rt::Date());
  const Ask cases[] = {
      {Value(1), "A-1", day(1, 10), false, 80, 2, "EUR", day(1, 31)},
      {Value(1), "A-1", day(1, 2), false, 100, 1, "   ", none},
      {Value(1), "B-1", day(1, 10), false, 100, 4, "   ", day(6, 30)},
      {Value(1), "C-1", day(1, 10), false, 30, 6, "   ", none},
      {Value("7"), "A-1", day(1, 10), false, 100, 1, "   ", none},
      {Value(2), "A-1", day(1, 10), false, 80, 2, "EUR", day(1, 31)},
      {Value(3), "A-1", day(1, 10), false, 0, 99, "XXX", day(1, 10)},
      {Value(1), "A-1", day(1, 5), true, 80, 2, "XXX", day(1, 5)},
  };
  for (const Ask& c : cases) ask(c);
  // A credit note in entry searches the credit-note category alone.
  rt::PrivateScope scope;
  scope.declare("lJovair", Value(true));
  ask({Value(2), "A-1", day(1, 10), false, 60, 3, "   ", none});
  ask({Value(1), "A-1", day(1, 10), false, 80, 2, "EUR", day(1, 31)});
}

TEST_F(PartnerPrices, AFiveFieldTableHandsBackTheStartDate) {
  open(layout('N', false));
  seedTable("PartAr", std::vector<Row>{
      {{"PAPARTKOD", Value(1)}, {"PACIKKSZ", Value("A-1")}, {"PANETAR", Value(100.0, 2)}, {"PAKEZDDAT", day(1, 1)}}});
  ask({Value(1), "A-1", day(3, 1), false, 100, 1, "   ", day(1, 1)});
}

}  // namespace vab::testing
