// An order or an offer turned into a delivery note or an invoice.
#include <gtest/gtest.h>

#include "sales/conversions/conversions_fixture.h"
#include "sales/conversions/order_convert.h"

namespace vab::testing {
namespace {

using rt::Value;

class OrderConvert : public ConversionTest {
 protected:
  void SetUp() override {
    open("orderconv");
    seedTable("agtor", std::vector<Row>{{{"ASZAM", Value("A1")}, {"AAFA", Value("27")}, {"AELSZAR", Value(60)}, {"AKESZLKEZ", Value("I")}},
                                        {{"ASZAM", Value("S1")}, {"AAFA", Value("18")}, {"AKESZLKEZ", Value("N")}}});
    seedTable("fizmod", std::vector<Row>{{{"FIKOD", Value("H3")}, {"FISZOVEG", Value("30 nap")}, {"FINAP", Value(30)}}});
    seedTable("rendfej", std::vector<Row>{{{"RTELEPKOD", Value(1)}, {"RRENDSZAM", Value(50)}, {"RVUGYINT", Value("Kiss Anna")},
                                           {"RVEVOKOD", Value(4)}, {"RFIZETMOD", Value("H3")}},
                                          {{"RTELEPKOD", Value(2)}, {"RRENDSZAM", Value(51)}, {"RVEVOKOD", Value(4)}}});
    seedTable("rendtet", std::vector<Row>{{{"RTRENDSZAM", Value(50)}, {"RTTETSZ", Value(1)}, {"RTCIKKSZAM", Value("A1")}, {"RTMENNY", Value(5)}, {"RTEGYSAR", Value(100)}},
                                          {{"RTRENDSZAM", Value(50)}, {"RTTETSZ", Value(2)}, {"RTCIKKSZAM", Value("A1")}, {"RTMENNY", Value(3)}, {"RTEGYSAR", Value(100)}},
                                          {{"RTRENDSZAM", Value(50)}, {"RTTETSZ", Value(3)}, {"RTCIKKSZAM", Value("S1")}, {"RTMENNY", Value(-2)}, {"RTSZME", Value(1)}},
                                          {{"RTRENDSZAM", Value(51)}, {"RTTETSZ", Value(1)}, {"RTCIKKSZAM", Value("A1")}, {"RTMENNY", Value(2)}, {"RTSZME", Value(2)}}});
  }
  void convert(uint32_t rec, double number, bool invoice) {
    standOn("rendfej", rec);
    sales::AJTOSZALL(Value(number, 0), invoice, false);
  }
  std::vector<std::string> lines(const char* desc) {
    std::vector<std::string> out;
    for (const auto& r : records(desc))
      out.push_back(std::to_string(int(r[1].numberOr(0))) + " " + std::string(rt::rtrim(r[2].stringOr(""))) + " " +
                    std::to_string(int(r[3].numberOr(0))) + " " + std::to_string(int(r[8].numberOr(0))) + " " + std::string(rt::rtrim(r[12].stringOr(""))));
    return out;
  }
  std::vector<int> delivered() {
    std::vector<int> out;
    for (const auto& r : records("rendtet")) out.push_back(int(r[6].numberOr(0)));
    return out;
  }

  std::vector<std::string> posted;
  std::vector<int> postedTo;  // the warehouse of each posting
  NamedStandIn stock_{"KESZALL", [this](rt::Args a) {
                        postedTo.push_back(int(a[1].numberOr(0)));
                        posted.push_back(std::string(rt::rtrim(a[2].stringOr(""))) + " " + std::to_string(int(a[3].numberOr(0))) + a[5].stringOr("") +
                                         " @" + std::to_string(int(a[4].numberOr(0))));
                        return Value(true);
                      }};
  std::vector<Value> opened;
  NamedStandIn editor_{"SZAMLAKARB", [this](rt::Args a) { opened = {a[1], a[2], a[4]}; return Value(true); }};
  // The print of the new invoice: noted, not sent to a printer this machine may not have.
  std::vector<std::string> printed;
  NamedStandIn print_{"SZAMLANYOM", [this](rt::Args a) { printed.push_back(std::string(rt::rtrim(a[1].stringOr("")))); return Value(0); }};
};

TEST_F(OrderConvert, AnOrderBecomesADeliveryNoteCreditedInOrderPostedOnce) {
  convert(1, 50, false);
  EXPECT_EQ(boxes, std::vector<std::string>{"A szállító készíthető ?"});
  const auto heads = records("szallfej");
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_EQ(heads[0][4].numberOr(0), 4);
  EXPECT_EQ(heads[0][5].numberOr(0), 4);
  EXPECT_EQ(std::string(rt::rtrim(heads[0][6].stringOr(""))), "nem");
  EXPECT_TRUE(heads[0][2].asDate().empty());  // no delivery-note date, no due date
  EXPECT_TRUE(heads[0][3].asDate().empty());
  EXPECT_EQ(heads[0][12].numberOr(0), 1);
  EXPECT_EQ(std::string(rt::rtrim(heads[0][16].stringOr(""))), "Kiss Anna");
  // 5 and 3 credited in order; the return of -2 keeps its quantity; each line its article's VAT.
  EXPECT_EQ(lines("szalltet"), (std::vector<std::string>{"1 A1 5 1 27", "2 A1 3 2 27", "3 S1 -2 0 18"}));
  EXPECT_EQ(delivered(), (std::vector<int>{5, 3, 1, 2}));
  EXPECT_EQ(posted, (std::vector<std::string>{"A1 5- @60", "A1 3- @60"}));
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_TRUE(opened[2].logicalOr(false));
}

// Where the stock records carry the settlement prices, a line takes its price from the stock of
// warehouse 1, is booked to that warehouse and posted at that price.
TEST_F(OrderConvert, WithSettlementPricesInTheStockTheLinesTakeThem) {
  NamedStandIn variant{"SUTU_UJAR", [](rt::Args) { return Value(true); }};
  std::vector<std::string> asked;
  NamedStandIn price{"SUTUELSZAR", [&asked](rt::Args a) {
                       asked.push_back(std::to_string(int(a[1].numberOr(0))) + " " + std::string(rt::rtrim(a[2].stringOr(""))));
                       return Value::number(a[2].stringOr("").starts_with("A1") ? 75 : 0);
                     }};
  convert(1, 50, false);
  EXPECT_EQ(asked, (std::vector<std::string>{"1 A1", "1 A1", "1 S1"}));
  std::vector<std::string> got;
  for (const auto& r : recordsByName("szalltet", {"STRAKTAR", "ELSZAMAR"}))
    got.push_back(std::to_string(int(r[0].numberOr(0))) + " @" + std::to_string(int(r[1].numberOr(0))));
  EXPECT_EQ(got, (std::vector<std::string>{"1 @75", "1 @75", "1 @0"}));
  EXPECT_EQ(posted, (std::vector<std::string>{"A1 5- @75", "A1 3- @75"}));
}

TEST_F(OrderConvert, AnInvoiceGetsItsDatesAndVatCodesAndADeliveredLineGivesZero) {
  seedTable("rendtet", std::vector<Row>{{{"RTRENDSZAM", Value(51)}, {"RTTETSZ", Value(2)}, {"RTCIKKSZAM", Value("S1")}, {"RTMENNY", Value(1)}}});
  convert(2, 51, true);
  const auto heads = records("szlafej");
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_EQ(heads[0][2].asDate(), ymd(2025, 3, 10));
  EXPECT_EQ(std::string(rt::rtrim(heads[0][9].stringOr(""))), "KP");
  EXPECT_EQ(lines("szlatet"), (std::vector<std::string>{"1 A1 0 0 27", "2 S1 1 2 18"}));
  // Each line names the warehouse of the order's site, where its stock went: the stock rebuild
  // counts it there.
  const auto stores = recordsByName("szlatet", {"STRAKTAR"});
  ASSERT_EQ(stores.size(), 2u);
  EXPECT_EQ(stores[0][0].numberOr(0), 2);
  EXPECT_EQ(stores[1][0].numberOr(0), 2);
  EXPECT_EQ(postedTo, std::vector<int>{2});
  EXPECT_EQ(delivered(), (std::vector<int>{0, 0, 1, 2, 1}));
  EXPECT_NE(std::find(boxes.begin(), boxes.end(), "A számla nyomtatás indítható ?"), boxes.end());
  EXPECT_FALSE(printed.empty());
}

// An order delivered in full: neither a note nor an invoice is made of it, the clerk is told, no
// number is drawn, nothing is posted and the editor does not open; asked again, the same.
TEST_F(OrderConvert, AnOrderDeliveredInFullGivesNoDocument) {
  for (bool invoice : {true, false, true}) {
    boxes.clear();
    convert(2, 51, invoice);
    EXPECT_EQ(boxes, (std::vector<std::string>{invoice ? "A számla készíthető ?" : "A szállító készíthető ?",
                                               invoice ? "A rendelés minden tétele teljesítve, nincs mit számlázni !"
                                                       : "A rendelés minden tétele teljesítve, nincs mit szállítani !"}));
  }
  EXPECT_TRUE(records("szlafej").empty());
  EXPECT_TRUE(records("szallfej").empty());
  EXPECT_TRUE(records("szlatet").empty());
  EXPECT_TRUE(posted.empty());
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(delivered(), (std::vector<int>{0, 0, 1, 2}));
}

TEST_F(OrderConvert, AConversionStoppedAtALineIsFinishedEachLinePostedOnce) {
  EXPECT_EQ(station([this] { convert(1, 50, false); }, "line", 2), 3);
  answers = {"N"};
  convert(1, 50, false);  // the next start finishes it, then is answered no
  EXPECT_EQ(lines("szalltet"), (std::vector<std::string>{"1 A1 5 1 27", "2 A1 3 2 27", "3 S1 -2 0 18"}));
  EXPECT_EQ(delivered(), (std::vector<int>{5, 3, 1, 2}));
  // The child posted line 1; here only the line written here is posted.
  EXPECT_EQ(posted, (std::vector<std::string>{"A1 3- @60"}));
}

}  // namespace
}  // namespace vab::testing

namespace vab::testing {
namespace {

TEST_F(OrderConvert, TheHeaderListOffersTheConversionsByKey) {
  struct Case {
    bool offer, notes;
    const char* help;
  } cases[] = {{false, true, ",F5:Szállító,F6:Számla,F7:Ajánlat"}, {true, false, ",F6:Számla,F7:Rendelés"}};
  for (const auto& c : cases) {
    rt::publics::set("lSzallVan", Value(c.notes));
    std::string help, title;
    bool f5 = false;
    NamedStandIn kb("KODBROWSE", [&](rt::Args a) {
      title = a[3].asArray()->items[0].stringOr("");
      help = a[3].asArray()->items[1].stringOr("");
      f5 = !rt::callFunction("SETKEY_R", std::vector<Value>{Value(-4)}).isNil();
      EXPECT_EQ(a[4].asArray()->items.size(), 11u);
      return Value::array();
    });
    sales::RENDFLST1(Value(), Value(c.offer));
    EXPECT_NE(help.find(c.help), std::string::npos) << help;
    EXPECT_EQ(f5, c.notes);
    EXPECT_EQ(title, c.offer ? "Ajánlatfej" : "Rendelésfej");
    EXPECT_TRUE(rt::callFunction("SETKEY_R", std::vector<Value>{Value(-5)}).isNil());
  }
}

}  // namespace
}  // namespace vab::testing
