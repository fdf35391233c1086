// Posting a document's lines to stock and taking it back, the lines' own bookkeeping (settlement
// price, posted mark, order links, exact-price cost), and the day's transfer movement of
// returned goods, also from two workstations at once.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "other_workstation.h"
#include "platform/rt/clock.h"
#include "platform/rt/numbers.h"
#include "stock/posting/line_posting.h"
#include "stock/posting/posting_fixture.h"
#include "stock/posting/stock_query.h"

namespace vab::testing {
namespace {

struct Line {
  std::string doc;
  int item;
  std::string article;
  double qty, price;
  int warehouse = 1;
};

class LinePosting : public PostingTest {
 protected:
  void extraTables() override {
    for (const char* t : {"SZLATET", "SZALLFEJ", "SZALLTET", "FORG", "RENDTET"})
      if (!std::filesystem::exists(data_ / (std::string(t) + ".DBF"))) makeCatalogueTable(t, (data_ / (std::string(t) + ".DBF")).string());
  }
  void SetUp() override {
    PostingTest::SetUp();
    rt::clock::setFixedLocal(2024, 6, 30, 12);
    formatWas_ = rt::currentTask().settings.dateFormat;
    rt::currentTask().settings.dateFormat = "yyyy.mm.dd";
    seed("agtor", {{{"ASZAM", Value("A-100")}, {"AELSZAR", Value::number(100)}},
                   {{"ASZAM", Value("B-200")}, {"AELSZAR", Value::number(50)}},
                   {{"ASZAM", Value("C-300")}, {"AELSZAR", Value::number(7)}, {"AKESZLKEZ", Value("1")}}});
    seed("raktar", {stock(1, "A-100", 10), stock(1, "B-200", 10), stock(1, "C-300", 10)});
  }
  void TearDown() override {
    rt::currentTask().settings.dateFormat = formatWas_;
    rt::clock::setFixed(std::nullopt);
    PostingTest::TearDown();
  }
  static void lines(const char* table, const std::vector<Line>& rows) {
    std::vector<FieldValues> r;
    for (const Line& l : rows)
      r.push_back({{"SZAMLSZM", Value(l.doc)},
                   {"TETSZ", Value(l.item)},
                   {"CIKKSZAM", Value(l.article)},
                   {"ELMENNY", Value::number(l.qty)},
                   {"ELEGYSAR", Value::number(l.price)},
                   {"STRAKTAR", Value(l.warehouse)}});
    seed(table, r);
  }
  // The lines table selected on the document's first line.
  static void onLines(const char* table, uint32_t first = 1) {
    ASSERT_TRUE(DBSELECT(rt::publics::get(table), Value(false), Value(1)));
    table::workAreas().currentArea()->goTo(first);
  }
  static std::vector<int> post(const char* doc, int direction, stock::TakenBackLines after = stock::TakenBackLines::Delete,
                               stock::PickedOrders* picked = nullptr, Value order = {}) {
    stock::LinePosting p;
    p.document = Value(doc);
    p.direction = direction;
    p.firstRecord = 1;
    p.orderNumber = std::move(order);
    p.warehouse = Value(1);
    p.afterTakeBack = after;
    p.picked = picked;
    return stock::KESZLETMOD(p);
  }
  // Each line of the table: item, settlement price, posted mark, deleted.
  static std::vector<std::string> lineState(const char* table) {
    std::vector<std::string> r;
    EXPECT_TRUE(DBSELECT(rt::publics::get(table), Value(false), Value(1)));
    table::WorkArea* wa = table::workAreas().currentArea();
    bool& hide = rt::currentTask().settings.deleted;
    const bool hid = hide;
    hide = false;
    for (wa->goTop(); !wa->eof(); wa->skip(1))
      r.push_back(std::string(rt::rtrim(wa->fieldGet(1).stringOr(""))) + "/" + std::to_string(wa->fieldGet(2).asInt()) + " " +
                  rt::fixedText(wa->fieldGet("ELSZAMAR").numberOr(0), 2) + " '" + std::string(rt::rtrim(wa->fieldGet("CFAJTA").stringOr(""))) + "'" +
                  (wa->deleted() ? " deleted" : ""));
    hide = hid;
    return r;
  }
  static double qty(const char* article, int w = 1) { return stock::AKTKESZC(Value(w), Value(article), true); }

  std::string formatWas_;
};

TEST_F(LinePosting, PostsTheDocumentsLinesAndTakesThemBack) {
  lines("szlatet", {{"D1", 1, "A-100", 3, 150}, {"D1", 2, "B-200", 2, -5}, {"D1", 3, "C-300", 1, 10}, {"D2", 1, "A-100", 5, 150}});
  onLines("szlatet");
  EXPECT_TRUE(post("D1", 1).empty());
  // Only the first line moves stock: a negative price and an article without stock handling
  // get their settlement price and posted mark all the same.
  EXPECT_EQ(qty("A-100"), 7);
  EXPECT_EQ(qty("B-200"), 10);
  EXPECT_EQ(qty("C-300"), 10);
  EXPECT_EQ(stock::AKTKESZC(Value(1), Value("A-100"), false), -300);
  EXPECT_EQ(lineState("szlatet"), (std::vector<std::string>{"D1/1 100.00 '1'", "D1/2 50.00 '1'", "D1/3 7.00 '1'", "D2/1 0.00 ''"}));
  // Taken back and kept, then taken back again and deleted: the stock is back each time.
  onLines("szlatet");
  EXPECT_TRUE(post("D1", -1, stock::TakenBackLines::Keep).empty());
  EXPECT_EQ(qty("A-100"), 10);
  onLines("szlatet");
  EXPECT_TRUE(post("D1", 1).empty());
  onLines("szlatet");
  EXPECT_TRUE(post("D1", -1).empty());
  EXPECT_EQ(qty("A-100"), 10);
  EXPECT_EQ(stock::AKTKESZC(Value(1), Value("A-100"), false), 0);
  EXPECT_EQ(lineState("szlatet"), (std::vector<std::string>{"D1/1 100.00 '1' deleted", "D1/2 50.00 '1' deleted",
                                                            "D1/3 7.00 '1' deleted", "D2/1 0.00 ''"}));
  // A first record of another document: nothing happens.
  onLines("szlatet", 4);
  EXPECT_TRUE(post("D1", 1).empty());
  EXPECT_EQ(qty("A-100"), 10);
  EXPECT_TRUE(titles.empty());
}

TEST_F(LinePosting, ExactPriceLineTakesItsPriceFromItsBatches) {
  rt::publics::set("lEgzaktAr", true);
  // Batches that cost 25 a piece, read off the current line.
  rt::registerFunction("KSZALL", [](rt::Args a) {
    table::WorkArea* wa = table::workAreas().currentArea();
    EXPECT_EQ(rt::upper(wa->alias()), "SZLATET");
    a.ref(3) = Value::number(wa->fieldGet("ELMENNY").numberOr(0) * 25 * a[2].numberOr(0));
    return Value();
  });
  lines("szlatet", {{"D1", 1, "A-100", 4, 150}});
  onLines("szlatet");
  EXPECT_TRUE(post("D1", 1).empty());
  EXPECT_EQ(lineState("szlatet"), (std::vector<std::string>{"D1/1 25.00 '1'"}));
  EXPECT_EQ(records()[0], turnover(1, "A-100", 0, 0, 4, 100));
}

// Order links: by article for lines without link fields of document width, by item through the
// document editor's test otherwise; the order line's delivered quantity follows, and a picked
// row's quantity still to deliver never goes below 0.
class OrderLinks : public LinePosting {
 protected:
  void extraTables() override {
    LinePosting::extraTables();
    if (!narrowLinks) return;
    std::filesystem::remove(data_ / "SZLATET.DBF");
    table::createTable((data_ / "SZLATET.DBF").string(),
                       {{"SZAMLSZM", 'C', 10, 0}, {"TETSZ", 'N', 2, 0}, {"CIKKSZAM", 'C', 14, 0}, {"ELMENNY", 'N', 9, 2},
                        {"ELEGYSAR", 'N', 10, 2}, {"ARENGEDM", 'N', 4, 1}, {"CFAJTA", 'C', 1, 0}, {"ELSZAMAR", 'N', 10, 2},
                        {"RENDSZM", 'N', 8, 0}, {"RENDTETSZ", 'N', 2, 0}, {"STRAKTAR", 'N', 3, 0}});
  }
  static double delivered() {
    EXPECT_TRUE(DBSELECT(rt::publics::get("rendtet"), Value(false), Value(1)));
    table::WorkArea* wa = table::workAreas().currentArea();
    wa->goTo(1);
    return wa->fieldGet("RTSZME").numberOr(-1);
  }
  void run() {
    seed("rendtet", {{{"RTRENDSZAM", Value(500)}, {"RTTETSZ", Value(1)}, {"RTCIKKSZAM", Value("A-100")}, {"RTMENNY", Value::number(2)}}});
    rt::registerFunction("SZLATETPOS", [](rt::Args a) {
      const rt::Array& row = *a[1].asArray();
      return Value(row.at(static_cast<int64_t>(row.size())).numberOr(0) == a[2].numberOr(-1));
    });
    lines("szlatet", {{"D1", 1, "A-100", 3, 150}});
    stock::PickedOrders picked;
    picked.rows = Value::array({Value::array({Value(500), Value(), Value("A-100"), Value(), Value("      2.00"), Value(), Value(), Value(1),
                                              Value(), Value(1), Value(1)})});
    picked.recnos = Value::array({Value(1)});
    picked.articlePos = 3;
    onLines("szlatet");
    EXPECT_TRUE(post("D1", 1, stock::TakenBackLines::Delete, &picked).empty());
    EXPECT_EQ(delivered(), 3);
    EXPECT_EQ(picked.rows.asArray()->at(1).asArray()->at(5).stringOr(""), narrowLinks ? "      0.00" : "      2.00");
    ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1)));
    table::WorkArea* wa = table::workAreas().currentArea();
    wa->goTo(1);
    EXPECT_EQ(wa->fieldGet("RENDTETSZ").numberOr(0), 1);
    EXPECT_EQ(wa->fieldGet("RENDSZM").numberOr(0), narrowLinks ? 0 : 500);
    onLines("szlatet");
    EXPECT_TRUE(post("D1", -1, stock::TakenBackLines::Keep, nullptr, narrowLinks ? Value(500) : Value()).empty());
    EXPECT_EQ(delivered(), 0);
  }
  bool narrowLinks = false;
};

TEST_F(OrderLinks, ByItem) { run(); }

class OrderLinksByArticle : public OrderLinks {
 protected:
  void SetUp() override {
    narrowLinks = true;
    OrderLinks::SetUp();
  }
};
TEST_F(OrderLinksByArticle, ByArticle) { run(); }

// The day's movement of returned goods from warehouse 1 into warehouse 3.
class TransferMovement : public LinePosting {
 protected:
  // Each movement: voucher, quantity, issuing and receiving warehouse.
  static std::vector<std::string> movements() {
    std::vector<std::string> r;
    EXPECT_TRUE(DBSELECT(rt::publics::get("forg"), Value(false), Value(1)));
    table::WorkArea* wa = table::workAreas().currentArea();
    for (wa->goTop(); !wa->eof(); wa->skip(1))
      r.push_back(std::to_string(wa->fieldGet(1).asInt()) + " " + std::string(rt::rtrim(wa->fieldGet(9).stringOr(""))) + " " +
                  rt::fixedText(wa->fieldGet(7).numberOr(0), 2) + " " + std::to_string(wa->fieldGet(3).asInt()) + ">" +
                  std::to_string(wa->fieldGet(4).asInt()));
    return r;
  }
};

TEST_F(TransferMovement, OneMovementADayTakenBackOnTheDayOrLater) {
  EXPECT_TRUE(stock::BIZATMOZG(Value(3), Value(1), Value("A-100"), 2, Value::number(100)));
  EXPECT_TRUE(stock::BIZATMOZG(Value(3), Value(1), Value("A-100"), -3, Value::number(100)));  // moved as positive
  EXPECT_EQ(movements(), (std::vector<std::string>{"1 N320240630 5.00 1>3"}));
  EXPECT_EQ(qty("A-100", 1), 5);
  EXPECT_EQ(qty("A-100", 3), 5);
  // Taken back on the day: the movement falls; on a later day a movement of -2 is written.
  EXPECT_TRUE(stock::BIZATMOZG(Value(3), Value(1), Value("A-100"), -2, Value(), true));
  EXPECT_EQ(movements(), (std::vector<std::string>{"1 N320240630 3.00 1>3"}));
  rt::clock::setFixedLocal(2024, 7, 1, 9);
  EXPECT_TRUE(stock::BIZATMOZG(Value(3), Value(1), Value("A-100"), -2, Value(), true));
  EXPECT_EQ(movements(), (std::vector<std::string>{"1 N320240630 3.00 1>3", "2 N320240701 -2.00 1>3"}));
  EXPECT_EQ(qty("A-100", 1), 9);
  EXPECT_EQ(qty("A-100", 3), 1);
  // An empty price moves no value.
  EXPECT_EQ(stock::AKTKESZC(Value(3), Value("A-100"), false), 500);
}

TEST_F(TransferMovement, CreditDeliveryNoteOfTheReturnsVariant) {
  rt::registerFunction("FOLITPEK", [](rt::Args) { return Value(true); });
  lines("szalltet", {{"S1", 1, "A-100", 2, 150, 2}});
  onLines("szalltet");
  stock::LinePosting p;
  p.document = Value("S1");
  p.direction = 1;
  p.firstRecord = 1;
  p.warehouse = Value(1);
  p.creditNote = true;
  EXPECT_TRUE(stock::KESZLETMOD(p).empty());
  // Stored as -2: the line's warehouse takes the 2 back, and 2 move from warehouse 1 into 3.
  EXPECT_EQ(movements(), (std::vector<std::string>{"1 N320240630 2.00 1>3"}));
  EXPECT_EQ(qty("A-100", 2), 2);
  EXPECT_EQ(qty("A-100", 1), 8);
  EXPECT_EQ(qty("A-100", 3), 2);
  onLines("szalltet");
  p.direction = -1;
  EXPECT_TRUE(stock::KESZLETMOD(p).empty());
  EXPECT_EQ(movements(), (std::vector<std::string>{"1 N320240630 0.00 1>3"}));
  EXPECT_EQ(qty("A-100", 2), 0);
  EXPECT_EQ(qty("A-100", 1), 10);
  EXPECT_EQ(qty("A-100", 3), 0);
}

// Another workstation holds the movement table: no movement can be written, so no stock moves,
// and the clerk is told.
TEST_F(TransferMovement, NoMovementNoStock) {
  table::workAreas().closeAll();
  OtherWorkstation other(data_ / "FORG.DBF", OtherWorkstation::Holds::File);
  ASSERT_TRUE(other.took());
  EXPECT_FALSE(stock::BIZATMOZG(Value(3), Value(1), Value("A-100"), 2, Value::number(100)));
  other.release();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Az átvezetés mozgása nem rögzíthető, a készlet nem változott !|Áru: A-100");
  EXPECT_TRUE(movements().empty());
  EXPECT_EQ(qty("A-100", 1), 10);
  EXPECT_EQ(qty("A-100", 3), 0);
}

// Two workstations return goods of one article on one day: one movement holds them all.
TEST_F(TransferMovement, TwoWorkstationsShareTheDaysMovement) {
  table::workAreas().closeAll();
  // Every question answered so that the clerk waits for the other workstation.
  rt::registerFunction("RMESSAGEBOX", [](rt::Args) { return Value("N"); });
  rt::registerFunction("MESSAGEBOX", [](rt::Args) { return Value("I"); });
  access_detail::setRetryWait([](int) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
  constexpr int kReturns = 200;
  const pid_t child = ::fork();
  if (child == 0) {
    int failed = 0;
    try {
      for (int i = 0; i < kReturns; ++i) failed += stock::BIZATMOZG(Value(3), Value(1), Value("A-100"), 1, Value::number(10)) ? 0 : 1;
      table::workAreas().closeAll();
    } catch (...) {
      ::_exit(2);
    }
    ::_exit(failed == 0 ? 0 : 1);
  }
  int failed = 0;
  for (int i = 0; i < kReturns; ++i) failed += stock::BIZATMOZG(Value(3), Value(1), Value("A-100"), 2, Value::number(10)) ? 0 : 1;
  EXPECT_EQ(failed, 0);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  table::workAreas().closeAll();
  EXPECT_EQ(movements(), (std::vector<std::string>{"1 N320240630 600.00 1>3"}));
  EXPECT_EQ(qty("A-100", 1), 10 - 600);
  EXPECT_EQ(qty("A-100", 3), 600);
}

}  // namespace
}  // namespace vab::testing
