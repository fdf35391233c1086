// An offer copied into an order and an order into an offer.
#include <gtest/gtest.h>

#include "sales/conversions/conversions_fixture.h"
#include "sales/conversions/offer_order.h"

namespace vab::testing {
namespace {

using rt::Value;

class OfferOrder : public ConversionTest {
 protected:
  void SetUp() override {
    open("offerorder");
    seedTable("rendfeja", std::vector<Row>{{{"RTELEPKOD", Value(1)}, {"RRENDSZAM", Value(7)}, {"RRENDDAT", Value(ymd(2025, 3, 1))},
                                            {"RVEVOKOD", Value(4)}, {"RSZALLDAT", Value(ymd(2025, 4, 1))},
                                            {"RFIZETMOD", Value("AT")}, {"RALLAPOT", Value("K1")}}});
    seedTable("rendteta", std::vector<Row>{{{"RTRENDSZAM", Value(7)}, {"RTTETSZ", Value(1)}, {"RTCIKKSZAM", Value("A1")}, {"RTMENNY", Value(5)}, {"RTEGYSAR", Value(100)}},
                                           {{"RTRENDSZAM", Value(7)}, {"RTTETSZ", Value(3)}, {"RTCIKKSZAM", Value("A3")}, {"RTMENNY", Value(2)}, {"RTSZME", Value(1)}},
                                           {{"RTRENDSZAM", Value(8)}, {"RTTETSZ", Value(1)}, {"RTCIKKSZAM", Value("B1")}, {"RTMENNY", Value(1)}}});
    seedTable("rendteta", std::vector<Row>{{{"RTRENDSZAM", Value(7)}, {"RTTETSZ", Value(2)}, {"RTCIKKSZAM", Value("A2")}, {"RTMENNY", Value(9)}},
                                           {{"RTRENDSZAM", Value(9)}, {"RTTETSZ", Value(1)}, {"RTCIKKSZAM", Value("C1")}, {"RTMENNY", Value(9)}}},
              true);
    seedTable("rendfeja", std::vector<Row>{{{"RTELEPKOD", Value(1)}, {"RRENDSZAM", Value(9)}, {"RSZALLDAT", Value(ymd(2025, 4, 1))}}});
  }
  // The lines of a document as "item article quantity delivered".
  std::vector<std::string> lines(const char* desc, double number) {
    std::vector<std::string> out;
    for (const auto& r : records(desc))
      if (r[0].numberOr(0) == number)
        out.push_back(std::to_string(int(r[1].numberOr(0))) + " " + std::string(rt::rtrim(r[2].stringOr(""))) + " " +
                      std::to_string(int(r[3].numberOr(0))) + " " + std::to_string(int(r[6].numberOr(0))));
    return out;
  }
  void convertOffer(uint32_t rec, double number) {
    standOn("rendfeja", rec);
    sales::AJTOREND(Value(number, 0), true);
  }

  std::vector<Value> opened;
  NamedStandIn editor_{"RENDFKARB", [this](rt::Args a) { opened = {a[1], a[2], a[3]}; return Value(); }};
};

TEST_F(OfferOrder, AnOfferBecomesAnOrderWithItsUndeletedLinesRenumbered) {
  convertOffer(1, 7);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "A rendelés készítés indítható ?");
  const auto heads = records("rendfej");
  ASSERT_EQ(heads.size(), 1u);
  const double number = heads[0][1].numberOr(0);
  EXPECT_GT(number, 0);
  EXPECT_EQ(heads[0][2].asDate(), ymd(2025, 3, 1));
  EXPECT_EQ(heads[0][5].numberOr(0), 4);
  EXPECT_EQ(heads[0][8].stringOr(""), "AT");
  EXPECT_EQ(heads[0][20].stringOr(""), "K1");  // the state code too
  EXPECT_TRUE(rt::isEmpty(heads[0][3]));        // an empty field stays empty
  EXPECT_EQ(lines("rendtet", number), (std::vector<std::string>{"1 A1 5 0", "2 A3 2 1"}));
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[0].numberOr(0), number);
  EXPECT_EQ(opened[1].numberOr(0), 2);
  EXPECT_FALSE(opened[2].logicalOr(true));
  // The offer is as it was.
  EXPECT_EQ(lines("rendteta", 7), (std::vector<std::string>{"1 A1 5 0", "3 A3 2 1"}));
  EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
}

TEST_F(OfferOrder, AnOrderBecomesAnOfferKeepingTheDeliveredQuantities) {
  seedTable("rendfej", std::vector<Row>{{{"RTELEPKOD", Value(1)}, {"RRENDSZAM", Value(50)}, {"RSZALLDAT", Value(ymd(2025, 4, 1))}}});
  seedTable("rendtet", std::vector<Row>{{{"RTRENDSZAM", Value(50)}, {"RTTETSZ", Value(1)}, {"RTCIKKSZAM", Value("X")}, {"RTMENNY", Value(5)}, {"RTSZME", Value(3)}}});
  standOn("rendfej", 1);
  sales::AJTOREND(Value(50), false);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Az ajánlat készítés indítható ?");
  const auto heads = records("rendfeja");
  ASSERT_EQ(heads.size(), 3u);
  EXPECT_EQ(lines("rendteta", heads[2][1].numberOr(0)), (std::vector<std::string>{"1 X 5 3"}));
  EXPECT_TRUE(opened[2].logicalOr(false));
}

TEST_F(OfferOrder, NoLineOrNoYesWritesNothing) {
  answers = {"N"};
  convertOffer(1, 7);
  EXPECT_TRUE(records("rendfej").empty());
  EXPECT_EQ(boxes.size(), 1u);
  convertOffer(2, 9);  // its only line is deleted
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[2], "A rendelés generálás sikertelen volt !");
  EXPECT_TRUE(records("rendfej").empty());
  EXPECT_TRUE(opened.empty());
}

TEST_F(OfferOrder, ACopyStoppedAtAnyWriteIsFinishedByTheNextStartEachLineOnce) {
  struct Case {
    const char* step;
    int n;
  } cases[] = {{"header", 0}, {"line", 1}, {"line", 2}, {"finish", 0}};
  for (const auto& c : cases) {
    const size_t before = records("rendfej").size();
    EXPECT_EQ(station([this] { convertOffer(1, 7); }, c.step, c.n), 3) << c.step << c.n;
    EXPECT_EQ(docstore::write_unit_detail::journalCount(), 1) << c.step << c.n;
    // The next start finishes it before it asks anything; the answer "N" then stops there.
    answers = {"N"};
    convertOffer(1, 7);
    const auto heads = records("rendfej");
    ASSERT_EQ(heads.size(), before + 1) << c.step << c.n;
    EXPECT_EQ(lines("rendtet", heads.back()[1].numberOr(0)), (std::vector<std::string>{"1 A1 5 0", "2 A3 2 1"})) << c.step << c.n;
    EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
  }
}

TEST_F(OfferOrder, TheProgramsStartFinishesACopyLeftHalfWritten) {
  EXPECT_EQ(station([this] { convertOffer(1, 7); }, "line", 2), 3);
  EXPECT_EQ(rt::callFunction("IRASBEFEJEZ").numberOr(0), 1);
  const auto heads = records("rendfej");
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_EQ(lines("rendtet", heads[0][1].numberOr(0)), (std::vector<std::string>{"1 A1 5 0", "2 A3 2 1"}));
  EXPECT_EQ(rt::callFunction("IRASBEFEJEZ").numberOr(-1), 0);
}

}  // namespace
}  // namespace vab::testing
