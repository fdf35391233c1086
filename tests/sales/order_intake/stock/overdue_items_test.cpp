// The overdue order items (a deadline before today, something still to deliver, not deleted)
// over a work table that goes when the list closes, the list's title its own; the supplier-order
// item of a link, alone in its browse; and F2 of the article browse opening the expected
// turnover of the article.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "master/articles/article_browse.h"
#include "print/lists/work_tables.h"
#include "sales/order_intake/stock/stock_orders_fixture.h"
#include "ui/lookup/code_lookup.h"

namespace vab::testing {
namespace {

namespace fs = std::filesystem;
using rt::Value;
using namespace sales::order_intake;

class OverdueItems : public StockOrdersTest {
 protected:
  void SetUp() override {
    StockOrdersTest::SetUp();
    // 60 due today, 61 due yesterday; 702 due yesterday.
    seedTable("rendfej", std::vector<Row>{{{"RRENDSZAM", Value(60)}, {"RVEVOKOD", Value(1)}, {"RSZALLDAT", date(2025, 3, 10)}},
                                          {{"RRENDSZAM", Value(61)}, {"RVEVOKOD", Value(1)}, {"RSZALLDAT", date(2025, 3, 9)}}});
    seedTable("rendtet", std::vector<Row>{item(61, 1, "A1", 10, 4), item(60, 1, "A1", 5, 0), item(61, 2, "A3", 3, 3), item(61, 3, "A3", 2, 5)});
    seedTable("rendtet", std::vector<Row>{item(61, 4, "A3", 8, 0)}, true);
    seedTable("srendfej", std::vector<Row>{{{"SRENDSZAM", Value(702)}, {"SSZALLKOD", Value(3)}, {"SSZALLDAT", date(2025, 3, 9)}},
                                           {{"SRENDSZAM", Value(1234)}, {"SSZALLKOD", Value(3)}, {"SSZALLDAT", date(2025, 3, 30)}}});
    seedTable("srendtet", std::vector<Row>{supplied(702, 1, "A3", 8, 3), supplied(702, 2, "A3", 4, 4), supplied(1234, 1, "A1", 1, 0),
                                           supplied(1234, 2, "A4", 12, 2), supplied(1234, 3, "A5", 3, 0)});
    table::workAreas().closeAll();
  }
  static Row supplied(int order, int n, const char* article, double ordered, double delivered) {
    return {{"STRENDSZAM", Value(order)}, {"STTETSZ", Value(n)}, {"STCIKKSZAM", Value(article)},
            {"STMENNY", Value::number(ordered, 2)}, {"STSZMENNY", Value::number(delivered, 2)}};
  }

  // The browse: what it was given, the item rows its work table points to ("order/item"), the
  // third column as it shows them; then `inBrowse` on the items' table.
  std::vector<BrowseGiven> browses;
  std::vector<std::string> listed, thirdColumn;
  std::function<void(BrowseGiven&)> inBrowse;
  NamedStandIn browse_{"KODBROWSE", [this](rt::Args a) {
                         BrowseGiven b;
                         table::WorkArea* items = table::workAreas().currentArea();
                         b.alias = items->alias();
                         b.title = a[3].asArray()->at(1).stringOr("");
                         b.help = a[3].asArray()->at(2).stringOr("");
                         b.sharedTitle = rt::publics::get(b.alias == "RENDTET" ? "rendtet" : "srendtet").asArray()->at(1).asArray()->at(2).stringOr("");
                         std::vector<Value> given;
                         for (size_t i = 1; i <= a.count(); ++i) given.push_back(a[i]);
                         b.args = Value::array(std::move(given));
                         b.f4 = lookup::common::keyOf(kKeyF4);
                         const Value look = a[4].asArray()->size() >= 3 ? a[4].asArray()->at(3) : Value();
                         auto row = [&] {
                           listed.push_back(trimmedText(items->fieldGet(1)) + "/" + trimmedText(items->fieldGet(2)));
                           thirdColumn.push_back(trimmedText(lookup::KODKIF(look.asArray()->at(1), items->fieldGet(static_cast<int>(look.asArray()->at(2).asInt())),
                                                                            look.asArray()->at(3), Value(false))));
                         };
                         if (b.alias == "AGTOR") {
                           // The article browse: its own columns, nothing collected.
                         } else if (a[13].isNumeric()) {
                           b.workArea = static_cast<int>(a[13].asInt());
                           table::WorkArea* work = table::workAreas().area(b.workArea);
                           for (work->goTop(); !work->eof(); work->skip(1)) {
                             b.records.push_back(static_cast<uint32_t>(work->fieldGet(1).numberOr(0)));
                             items->goTo(b.records.back());
                             row();
                           }
                         } else {
                           // Bounded: from the record it stands on, as far as the bounds let it.
                           const uint32_t start = items->recNo();
                           for (; !items->eof() && !rt::evalBlock(a[11]).logicalOr(true); items->skip(1)) row();
                           items->goTo(start);
                           items->skip(-1);
                           EXPECT_TRUE(rt::evalBlock(a[10]).logicalOr(false));
                           items->goTo(start);
                         }
                         browses.push_back(b);
                         if (inBrowse) inBrowse(browses.back());
                         return Value::array();
                       }};
  // Work tables in the data directory or the work directory (which earlier tests of the program
  // share).
  std::vector<std::string> workFiles() {
    std::vector<std::string> out;
    std::vector<fs::path> dirs{data_};
    if (const std::string w = RDRIVE(); !w.empty()) dirs.emplace_back(w);
    for (const fs::path& d : dirs)
      if (fs::exists(d))
        for (const auto& e : fs::directory_iterator(d)) {
          const std::string n = rt::upper(e.path().filename().string());
          if (n.starts_with("WD") || n.starts_with("WI")) out.push_back(n);
        }
    std::sort(out.begin(), out.end());
    return out;
  }
  // Stands on item `rec` of the table and runs a block there.
  static Value runOn(uint32_t rec, const Value& blk) {
    table::workAreas().currentArea()->goTo(rec);
    return rt::evalBlock(blk);
  }
  static Value arg(const BrowseGiven& b, size_t n) { return b.args.asArray()->at(n); }
  static std::vector<int> ints(const Value& v) {
    std::vector<int> out;
    for (const Value& e : v.asArray()->items) out.push_back(e.isNumeric() ? static_cast<int>(e.asInt()) : -1);
    return out;
  }
};

TEST_F(OverdueItems, CustomerItemsDueBeforeTodayNotDeliveredInFull) {
  const Value mine = lookup::common::block([] { return Value(); }, "{||NIL}");
  lookup::common::setKey(kKeyF4, mine);
  const std::vector<std::string> before = workFiles();
  std::vector<std::string> filesMeanwhile;
  inBrowse = [&](BrowseGiven& b) {
    filesMeanwhile = workFiles();
    ASSERT_FALSE(b.records.empty());
    runOn(b.records[0], b.f4);                // the expected turnover of the item's article
    runOn(b.records[1], arg(b, 12));          // Enter: the order, viewed
  };
  KESRENDLST();
  ASSERT_EQ(browses.size(), 1u);
  const BrowseGiven& b = browses[0];
  EXPECT_EQ(b.alias, "RENDTET");
  // 53 has no deadline; 61 was due yesterday and is partly delivered; 60 is due today.
  EXPECT_EQ(listed, (std::vector<std::string>{"53/1", "61/1"}));
  EXPECT_EQ(thirdColumn, (std::vector<std::string>{"Második", "Első"}));
  EXPECT_EQ(b.title, "Lejárt határidejű, teljesítetlen rendeléstételek");
  EXPECT_EQ(TableDesc(arg(b, 1)).title(), b.title);
  EXPECT_EQ(b.sharedTitle, "Rendelés tétel");  // the shared descriptor keeps its own
  EXPECT_EQ(b.help, "Kilép:Esc,Áttekintés:Enter,F4:Készlet lista");
  EXPECT_EQ(ints(arg(b, 4)), (std::vector<int>{1, 2, -1, 3, 4, 5, 6, 7}));
  EXPECT_EQ(ints(arg(b, 5)), (std::vector<int>{4, 7}));
  EXPECT_EQ(arg(b, 14).asArray()->size(), 8u);
  for (const Value& e : arg(b, 14).asArray()->items) EXPECT_FALSE(e.logicalOr(true));
  EXPECT_EQ(trimmedText(arg(b, 2).asArray()->at(4)), "79");
  ASSERT_EQ(pickers.size(), 1u);
  EXPECT_EQ(pickers[0].title, "Anya várható forgalma");
  EXPECT_EQ(opened, std::vector<std::string>{"RENDFKARB 61/4/F"});
  // The work table while the list shows, none after it.
  EXPECT_GT(filesMeanwhile.size(), before.size());
  EXPECT_EQ(workFiles(), before);
  EXPECT_EQ(lookup::common::keyOf(kKeyF4).asBlock().get(), mine.asBlock().get());
  EXPECT_TRUE(boxes.empty());
}

TEST_F(OverdueItems, SupplierItemsShowTheSupplierAndTotalTheirQuantities) {
  inBrowse = [&](BrowseGiven& b) { runOn(b.records[0], arg(b, 12)); };
  const std::vector<std::string> before = workFiles();
  KESSRENDLST();
  ASSERT_EQ(browses.size(), 1u);
  const BrowseGiven& b = browses[0];
  EXPECT_EQ(b.alias, "SRENDTET");
  EXPECT_EQ(listed, std::vector<std::string>{"702/1"});
  EXPECT_EQ(thirdColumn, std::vector<std::string>{"Szállító"});
  EXPECT_EQ(b.title, "Lejárt határidejű, teljesítetlen szállítói rendeléstételek");
  EXPECT_NE(b.sharedTitle, b.title);
  EXPECT_EQ(ints(arg(b, 4)), (std::vector<int>{1, 2, -1, 3, 4, 5, 6, 7}));
  EXPECT_EQ(ints(arg(b, 5)), (std::vector<int>{4, 6}));
  EXPECT_EQ(opened, std::vector<std::string>{"SRENDFKARB 702/4/F"});
  EXPECT_EQ(workFiles(), before);
}

TEST_F(OverdueItems, NothingOverdueGivesTheNoDataMessage) {
  std::vector<int> messages;
  NamedStandIn message{"MMG", [&](rt::Args a) {
                         messages.push_back(static_cast<int>(a[1].numberOr(-1)));
                         return Value();
                       }};
  rt::clock::setFixedLocal(2025, 3, 1, 10);
  const std::vector<std::string> before = workFiles();
  KESSRENDLST();
  EXPECT_TRUE(browses.empty());
  EXPECT_EQ(messages, std::vector<int>{2});
  EXPECT_EQ(workFiles(), before);
}

TEST_F(OverdueItems, TheLinkedSupplierItemAloneInItsBrowse) {
  ASSERT_TRUE(DBSELECT(rt::publics::get("rendtet"), Value(false), Value(1)));
  table::workAreas().currentArea()->goTo(3);
  const int here = table::workAreas().current();
  const Value mine = lookup::common::block([] { return Value(); }, "{||NIL}");
  lookup::common::setKey(-1, mine);  // F2 of the caller
  std::vector<std::string> supplies;
  NamedStandIn supplyItems{"SBTETDISP", [&](rt::Args a) {
                             supplies.push_back(trimmedText(a[1]) + "|" + a[2].stringOr(""));
                             return Value();
                           }};
  bool f2Meanwhile = true;
  inBrowse = [&](BrowseGiven& b) {
    f2Meanwhile = lookup::common::keyOf(-1).isBlock();
    rt::evalBlock(b.f4);
    rt::evalBlock(arg(b, 12));
  };
  SRTETDISP(Value("      1234 2"));
  ASSERT_EQ(browses.size(), 1u);
  const BrowseGiven& b = browses[0];
  EXPECT_EQ(b.title, "1234/2 rendeléshez kapcsolódó szállítói rendelés tétel");
  EXPECT_EQ(b.help, "Kilép:Esc,Megnéz:Enter,F4:Beszállító");
  EXPECT_EQ(listed, std::vector<std::string>{"1234/2"});  // not the next item of the order
  EXPECT_EQ(thirdColumn, std::vector<std::string>{"Szállító"});
  EXPECT_EQ(ints(arg(b, 4)), (std::vector<int>{1, 2, -1, 3, 4, 5, 6}));
  EXPECT_EQ(ints(arg(b, 5)), (std::vector<int>{4, 6}));
  EXPECT_EQ(supplies, std::vector<std::string>{"A4|      1234, 2"});
  EXPECT_EQ(opened, std::vector<std::string>{"SRENDFKARB 1234/4"});
  EXPECT_FALSE(f2Meanwhile);
  EXPECT_EQ(lookup::common::keyOf(-1).asBlock().get(), mine.asBlock().get());
  EXPECT_NE(b.sharedTitle, b.title);
  // The caller's table, record and order as they were.
  EXPECT_EQ(table::workAreas().current(), here);
  EXPECT_EQ(table::workAreas().currentArea()->recNo(), 3u);
  EXPECT_EQ(table::workAreas().currentArea()->order(), 1);
}

TEST_F(OverdueItems, ALinkThatFindsNoSupplierItemSaysSo) {
  for (const char* link : {"      1234 9", "", "       999 1"}) {
    SCOPED_TRACE(link);
    boxes.clear();
    SRTETDISP(Value(link));
    EXPECT_TRUE(browses.empty());
    EXPECT_EQ(boxes, std::vector<std::string>{"A tételhez nem tartoznak vevői megrendelések !"});
  }
}

// F2 of the article browse: the expected turnover of the article under the cursor.
TEST_F(OverdueItems, F2OfTheArticleBrowseOpensTheExpectedTurnover) {
  inBrowse = [&](BrowseGiven& b) {
    table::WorkArea* articles = table::workAreas().currentArea();
    EXPECT_EQ(articles->alias(), "AGTOR");
    for (articles->goTop(); !articles->eof() && trimmedText(articles->fieldGet(1)) != "A2"; articles->skip(1)) {
    }
    const Value f2 = lookup::common::keyOf(-1);
    ASSERT_TRUE(f2.isBlock());
    rt::evalBlock(f2);
    (void)b;
  };
  articles::AGTOR_LST(Value(4));
  ASSERT_EQ(pickers.size(), 1u);
  EXPECT_EQ(pickers[0].title, "Anya várható forgalma");
  ASSERT_EQ(pickers[0].rows.size(), 2u);
  EXPECT_EQ(trimmedText(pickers[0].rows[1][5]), "53");
}

}  // namespace
}  // namespace vab::testing
