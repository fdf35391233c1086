// The due date, the lot links and the gross value of an invoice made from delivery notes.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/rt/registry.h"
#include "sales/conversions/converted_invoice.h"
#include "sales/helpers/named_stand_in.h"
#include "sales/sales_fixture.h"

namespace vab::testing {
namespace {

using rt::Date;
using rt::Value;

class ConvertedInvoice : public SalesTest {
 protected:
  void SetUp() override {
    makeDataDir("convinv");
    makeCatalogueTable("BESZALL", (data_ / "BESZALL.DBF").string());
    makeCatalogueTable("KGYKSZL", (data_ / "KGYKSZL.DBF").string());
    std::ofstream(data_ / "EGZAKTAR.TXT") << "1";
    openDataDir();
    rt::clock::setFixedLocal(2025, 3, 10, 10);
    seedTable("fizmod", std::vector<Row>{{{"FIKOD", Value("AT")}, {"FISZOVEG", Value("8 Banki nap")}, {"FINAP", Value(8)}},
                                         {{"FIKOD", Value("B0")}, {"FISZOVEG", Value("banki")}, {"FINAP", Value(0)}},
                                         {{"FIKOD", Value("H3")}, {"FISZOVEG", Value("30 nap")}, {"FINAP", Value(30)}}});
  }
  void holidays(std::vector<std::pair<Date, bool>> days) {
    std::vector<Row> rows;
    for (auto [d, working] : days) rows.push_back({{"KIVNAP", Value(d)}, {"MUNKANAP", Value(working)}});
    seedTable("UNNEP", rows);
  }
  // The links of the table as "number/line/lot/qty/flag", in record order, deleted ones left out.
  std::vector<std::string> links() {
    std::vector<std::string> out;
    EXPECT_TRUE(DBSELECT(rt::publics::get("kgykszl"), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip())
      out.push_back(std::string(rt::rtrim(w->fieldGet(1).stringOr(""))) + "/" + std::to_string(int(w->fieldGet(2).numberOr(0))) + "/" +
                    std::to_string(int(w->fieldGet(3).numberOr(0))) + "/" + std::to_string(int(w->fieldGet(4).numberOr(0))) + "/" +
                    std::string(rt::rtrim(w->fieldGet(5).stringOr(""))));
    return out;
  }
  NamedStandIn weekdays_{"WEEKDAYS", weekdays};
  NamedStandIn box_{"RMESSAGEBOX", [](rt::Args) { return Value(""); }};
};

TEST_F(ConvertedInvoice, DueDateFromThePerformanceDateAndTheMode) {
  const Date thu = ymd(2025, 3, 6);
  EXPECT_EQ(sales::SFIZHATSZAM(thu, Value("AT")), ymd(2025, 3, 18));
  EXPECT_EQ(sales::SFIZHATSZAM(thu, Value("H3")), thu + 30);
  EXPECT_EQ(sales::SFIZHATSZAM(thu, Value("B0")), thu);
  // A holiday in the interval moves it a day later (here onto a Saturday), a working Saturday
  // back; a holiday on the very day of a 0-day mode gives the next day.
  holidays({{ymd(2025, 3, 14), false}});
  EXPECT_EQ(sales::SFIZHATSZAM(thu, Value("AT")), ymd(2025, 3, 19));
  holidays({{ymd(2025, 3, 8), true}, {ymd(2025, 3, 6), false}});
  EXPECT_EQ(sales::SFIZHATSZAM(thu, Value("B0")), ymd(2025, 3, 7));
}

TEST_F(ConvertedInvoice, AgrModesOfSutuFallOnTheTenth) {
  struct Case {
    bool sutu;
    Date d;
    const char* mode;
    Date due;
  } cases[] = {{true, ymd(2019, 1, 17), "AGR", ymd(2019, 3, 10)},
               {true, ymd(2019, 12, 31), "AGR", ymd(2020, 2, 10)},
               {false, ymd(2019, 1, 17), "AGR", ymd(2019, 1, 17)},
               {true, ymd(2019, 1, 17), "H3", ymd(2019, 2, 16)}};
  for (const auto& c : cases) {
    NamedStandIn sutu("SUTU", [&](rt::Args) { return Value(c.sutu); });
    ASSERT_TRUE(DBSELECT(rt::publics::get("partner")));
    const int here = table::workAreas().current();
    EXPECT_EQ(sales::SFIZHATSZAM(c.d, Value(c.mode)), c.due) << c.sutu << c.mode << c.d.dtos();
    EXPECT_EQ(table::workAreas().current(), here);
  }
}

TEST_F(ConvertedInvoice, LotLinksFollowTheirOwnLinesOnly) {
  seedTable("kgykszl", std::vector<Row>{{{"KKSZLA", Value("SZ1")}, {"KKSZTET", Value(1)}, {"KSORSZ", Value(11)}, {"KMENNY", Value(2)}, {"KSZALL", Value("I")}},
                                        {{"KKSZLA", Value("SZ1")}, {"KKSZTET", Value(2)}, {"KSORSZ", Value(12)}, {"KMENNY", Value(3)}, {"KSZALL", Value("I")}},
                                        {{"KKSZLA", Value("SZ1")}, {"KKSZTET", Value(2)}, {"KSORSZ", Value(13)}, {"KMENNY", Value(1)}, {"KSZALL", Value("I")}},
                                        {{"KKSZLA", Value("SZ1")}, {"KKSZTET", Value(1)}, {"KSORSZ", Value(14)}, {"KMENNY", Value(5)}, {"KSZALL", Value("X")}},
                                        {{"KKSZLA", Value("SZ2")}, {"KKSZTET", Value(1)}, {"KSORSZ", Value(15)}, {"KMENNY", Value(4)}, {"KSZALL", Value("I")}},
                                        {{"KKSZLA", Value("SZ3")}, {"KKSZTET", Value(1)}, {"KSORSZ", Value(16)}, {"KMENNY", Value(6)}, {"KSZALL", Value("I")}}});
  auto line = [](const char* n, int t) { return Value::array({Value(rt::padr(n, 10)), Value(t)}); };
  // Invoice lines: 1 from SZ1/2, 2 from SZ2/1, 3 from SZ1/1; SZ3 was not invoiced.
  const Value lines = Value::array({line("SZ1", 2), line("SZ2", 1), line("SZ1", 1)});
  ASSERT_TRUE(DBSELECT(rt::publics::get("kgykszl"), Value(false), Value(2)));
  table::workAreas().currentArea()->goTo(4);
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner")));
  const int here = table::workAreas().current();
  sales::EGZARADMIN(Value::array({Value(rt::padr("SZ1", 10)), Value(rt::padr("SZ2", 10))}), lines, Value(rt::padr("SZ9", 10)));
  EXPECT_EQ(table::workAreas().current(), here);
  table::WorkArea* links0 = table::workAreas().area(table::workAreas().areaOf("KGYKSZL"));
  ASSERT_NE(links0, nullptr);
  EXPECT_EQ(links0->recNo(), 4u);
  EXPECT_EQ(links0->order(), 2);
  EXPECT_EQ(links(), (std::vector<std::string>{"SZ1/1/14/5/X", "SZ3/1/16/6/I", "SZ9/1/12/3/", "SZ9/1/13/1/", "SZ9/3/11/2/",
                                               "SZ9/2/15/4/"}));
  // A second run (as after a stop) finds nothing left to move and doubles nothing.
  sales::EGZARADMIN(Value::array({Value(rt::padr("SZ1", 10)), Value(rt::padr("SZ2", 10))}), lines, Value(rt::padr("SZ9", 10)));
  EXPECT_EQ(links().size(), 6u);
}

TEST_F(ConvertedInvoice, ALinkStoppedHalfWayIsFinishedNotDoubled) {
  // The invoice's link was written, the note's link not deleted yet.
  seedTable("kgykszl", std::vector<Row>{{{"KKSZLA", Value("SZ1")}, {"KKSZTET", Value(1)}, {"KSORSZ", Value(11)}, {"KMENNY", Value(2)}, {"KSZALL", Value("I")}},
                                        {{"KKSZLA", Value("SZ9")}, {"KKSZTET", Value(1)}, {"KSORSZ", Value(11)}, {"KMENNY", Value(2)}}});
  sales::EGZARADMIN(Value(rt::padr("SZ1", 10)), Value::array({Value::array({Value(rt::padr("SZ1", 10)), Value(1)})}),
                    Value(rt::padr("SZ9", 10)));
  EXPECT_EQ(links(), (std::vector<std::string>{"SZ9/1/11/2/"}));
}

TEST_F(ConvertedInvoice, GrossValueOfALine) {
  seedTable("agtor", std::vector<Row>{{{"ASZAM", Value("A27")}, {"AAFA", Value("27")}}, {{"ASZAM", Value("A0")}, {"AAFA", Value(" 0")}}});
  ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
  table::WorkArea* w = table::workAreas().currentArea();
  ASSERT_TRUE(w->seek(Value(rt::padr("A27", 14)), false));
  EXPECT_DOUBLE_EQ(sales::BRUTTO_SZ(3, 99.99, 10, 0), 343.0);
  EXPECT_DOUBLE_EQ(sales::BRUTTO_SZ(3, 99.99, 10, 5), 325.85);
  EXPECT_DOUBLE_EQ(rt::callFunction("BRUTTO_SZ", {Value(2), Value(1000), Value(0)}).asNumber(), 2540.0);
  ASSERT_TRUE(w->seek(Value(rt::padr("A0", 14)), false));
  EXPECT_DOUBLE_EQ(sales::BRUTTO_SZ(3, 99.99, 10, 0), 270.0);
}

}  // namespace
}  // namespace vab::testing
