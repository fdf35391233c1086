// Recall of a deleted order or offer: only a yes recalls; the header and every deleted item of
// its number come back, whenever each was deleted; nothing of another order; the question in
// German; a record another workstation holds stays as it is.
#include <gtest/gtest.h>

#include "other_workstation.h"
#include "sales/orders/list/order_list_fixture.h"

namespace vab::testing {
namespace {

using rt::Value;

class OrderRecall : public OrderListTest {
 protected:
  void SetUp() override {
    openWith("ordrecall");
    // Order 52 (header record 3) deleted with its items; order 50 alive, two of its items
    // deleted one by one; an item of order 53 deleted too.
    seedTable("rendtet", std::vector<Row>{{{"RTRENDSZAM", Value(50)}, {"RTTETSZ", Value(1)}, {"RTCIKKSZAM", Value("A1")}}});
    seedTable("rendtet", std::vector<Row>{{{"RTRENDSZAM", Value(50)}, {"RTTETSZ", Value(2)}}, {{"RTRENDSZAM", Value(50)}, {"RTTETSZ", Value(3)}},
                                          {{"RTRENDSZAM", Value(52)}, {"RTTETSZ", Value(1)}}, {{"RTRENDSZAM", Value(52)}, {"RTTETSZ", Value(2)}},
                                          {{"RTRENDSZAM", Value(53)}, {"RTTETSZ", Value(1)}}},
              true);
    seedTable("rendfeja", std::vector<Row>{{{"RTELEPKOD", Value(1)}, {"RRENDSZAM", Value(71)}}}, true);
    seedTable("rendteta", std::vector<Row>{{{"RTRENDSZAM", Value(71)}, {"RTTETSZ", Value(1)}}}, true);
    table::workAreas().closeAll();
  }
  // Deleted marks of a table's records, in record order ("x" deleted, "." live).
  std::string marks(const char* desc) {
    EXPECT_TRUE(DBSELECT(rt::publics::get(desc), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    const bool hid = rt::currentTask().settings.deleted;
    rt::currentTask().settings.deleted = false;
    std::string out;
    for (w->goTop(); !w->eof(); w->skip(1)) out += w->deleted() ? "x" : ".";
    rt::currentTask().settings.deleted = hid;
    return out;
  }
  // The recall as the delete-mode list runs it: the header record current in its table.
  void recall(const char* head, uint32_t rec, double number, bool offer = false) {
    rt::currentTask().settings.deleted = false;
    ASSERT_TRUE(DBSELECT(rt::publics::get(head), Value(false), Value(1)));
    table::workAreas().currentArea()->goTo(rec);
    const int here = table::workAreas().current();
    sales::orders::RTORLVISSZA(rt::publics::get(head), Value(number, 0), Value(offer));
    EXPECT_EQ(table::workAreas().current(), here);
    rt::currentTask().settings.deleted = true;
  }
};

TEST_F(OrderRecall, OnlyAYesRecallsTheHeaderAndEveryDeletedItemOfItsNumber) {
  struct Case {
    const char* answer;
    uint32_t head;
    double number;
    const char* headers;  // afterwards
    const char* items;
  } cases[] = {
      {"N", 3, 52, "..x.", ".xxxxx"},  // no: nothing
      {"", 3, 52, "..x.", ".xxxxx"},   // Esc: nothing
      {"I", 3, 52, "....", ".xx..x"},  // the header and its two items
      {"Y", 1, 50, "....", ".....x"},  // a live header untouched, its items deleted one by one back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("answer '") + c.answer + "' order " + std::to_string(int(c.number)));
    boxes.clear();
    answers = {c.answer};
    recall("rendfej", c.head, c.number);
    EXPECT_EQ(boxes, std::vector<std::string>{"Visszaállítja a törölt rendelést ?"});
    EXPECT_EQ(marks("rendfej"), c.headers);
    EXPECT_EQ(marks("rendtet"), c.items);  // order 53's item (the last) stays deleted throughout
  }
}

TEST_F(OrderRecall, AnOfferInGermanAndAnOrderWithoutItems) {
  rt::publics::set("R_Nyelv", Value(2));
  rt::publics::set("lHun", Value(false));
  answers = {"N"};
  recall("rendfeja", 2, 71, true);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Widerrufen Sie die Löschung von dem Angebot ?");
  EXPECT_EQ(marks("rendfeja"), ".x");
  answers = {"J"};
  recall("rendfeja", 2, 71, true);
  EXPECT_EQ(boxes.back(), "Widerrufen Sie die Löschung von dem Angebot ?");
  EXPECT_EQ(marks("rendfeja"), "..");
  EXPECT_EQ(marks("rendteta"), ".");
  rt::publics::set("R_Nyelv", Value(1));
  rt::publics::set("lHun", Value(true));
  // An order whose items are all gone: only the header comes back.
  seedTable("rendfej", std::vector<Row>{{{"RTELEPKOD", Value(1)}, {"RRENDSZAM", Value(60)}}}, true);
  table::workAreas().closeAll();
  recall("rendfej", 5, 60);
  EXPECT_EQ(marks("rendfej"), "..x..");
  EXPECT_EQ(marks("rendtet"), ".xxxxx");
}

// Another workstation holds one of the order's items: that one stays deleted, the rest come back.
TEST_F(OrderRecall, AnItemHeldByAnotherWorkstationStaysDeleted) {
  OtherWorkstation other(data_ / "RENDTET.DBF", OtherWorkstation::Holds::Record, 4);
  ASSERT_TRUE(other.took());
  recall("rendfej", 3, 52);
  EXPECT_EQ(marks("rendfej"), "....");
  EXPECT_EQ(marks("rendtet"), ".xxx.x");
  other.release();
  recall("rendfej", 3, 52);
  EXPECT_EQ(marks("rendtet"), ".xx..x");
}

}  // namespace
}  // namespace vab::testing
