// The order and offer items of one article: which items each selection lists, the three totals,
// the colours, the titles and columns, Enter, the no-data message, the shared title left alone;
// and the turnover menu of an article reaching the customer and supplier order lists.
#include <gtest/gtest.h>

#include <deque>
#include <set>

#include "purchase/supplier_orders/article_items.h"
#include "sales/conversions/conversions_fixture.h"
#include "stock/movements/turnover_lists.h"
#include "platform/rt/numbers.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "ui/lookup/column_text.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/stdmsg.h"

namespace vab::testing {
namespace {

using rt::Value;
using Fields = std::vector<std::pair<std::string, Value>>;
namespace so = purchase::supplier_orders;

rt::Date day(int d) { return rt::Date::fromYmd(2025, 3, d); }

class SlistsArticleItems : public ConversionTest {
 protected:
  void SetUp() override {
    open("slart");
    seedTable("agtor", std::vector<Fields>{{{"ASZAM", Value("A1")}, {"ANEV", Value("Csavar")}},
                                           {{"ASZAM", Value("A2")}, {"ANEV", Value("Alátét")}},
                                           {{"ASZAM", Value("B1")}, {"ANEV", Value("Anya")}}});
    seedTable("partner", std::vector<Fields>{{{"PSZAM", Value(7)}, {"PNEV", Value("Alfa Kft.")}}});
    seedTable("tphely", std::vector<Fields>{{{"TPSZAM", Value(2)}, {"TPNEV", Value("  Raktár  ")}}});
    for (const char* h : {"srendfej", "srendfja"})
      seedTable(h, std::vector<Fields>{head(100, 1, 20), head(101, 1, 25), head(102, 2, 31)});
    seedTable("srendtet", std::vector<Fields>{item(100, 1, "A1", 10, 4), item(100, 2, "A1", 5, 5), item(101, 1, "B1", 2, 3),
                                              item(102, 1, "B1", 4, 0), item(100, 3, "A2", 1, 0), item(101, 2, "A2", 1, 0),
                                              item(102, 2, "A2", 1, 0)});
    appendRecord("srendtet", item(101, 3, "A1", 7, 0), true);
    seedTable("srendtta", std::vector<Fields>{item(101, 1, "B1", 2, 3), item(102, 1, "B1", 4, 0)});
  }
  static Fields head(int number, int site, int deadline) {
    return {{"SRENDSZAM", Value(number)}, {"STELEPKOD", Value(site)}, {"SSZALLKOD", Value(7)}, {"SSZALLDAT", Value(day(deadline))}};
  }
  static Fields item(int number, int no, const char* art, double qty, double given) {
    return {{"STRENDSZAM", Value(number)}, {"STTETSZ", Value(no)}, {"STCIKKSZAM", Value(art)}, {"STMENNY", Value(qty, 2)},
            {"STSZMENNY", Value(given, 2)}};
  }

  // What a browse was given and showed.
  struct Seen {
    std::string which, caption, help, sharedTitle;
    std::vector<std::string> rows;  // "order/item" of the rows, in the browse's order
    std::vector<Value> rest, colours;  // column 7 and the colour pair of each row
    Value totals;                      // {nOsszRe, nOsszSz, nOsszMenny}
    Value columns, sums, footers;
    Value enter;
  };
  std::vector<Seen> seen;
  const char* sharedDesc = "srendtet";
  Value browse(const char* which, rt::Args a) {
    Seen s;
    s.which = which;
    s.caption = a[3].asArray()->at(1).stringOr("");
    s.help = a[3].asArray()->at(2).stringOr("");
    s.sharedTitle = TableDesc(rt::publics::get(sharedDesc)).title();
    s.columns = a[4];
    s.sums = a[5];
    s.enter = a[12];
    s.totals = Value::array({util::varValue("nOsszRe"), util::varValue("nOsszSz"), util::varValue("nOsszMenny")});
    const Value sumBlocks = util::varValue("aTetSumBlock");
    if (sumBlocks.isArray()) {
      std::vector<Value> f;
      for (const Value& p : sumBlocks.asArray()->items)
        f.push_back(Value::array({p.asArray()->at(1), [&] {
          std::vector<Value> none{Value()};
          return rt::evalBlock(p.asArray()->at(2), none);
        }()}));
      s.footers = Value::array(f);
    }
    table::WorkArea* items = table::workAreas().currentArea();
    table::WorkArea* work = table::workAreas().area(static_cast<int>(a[13].numberOr(0)));
    EXPECT_NE(work, nullptr);
    const Value colourBlock = a[8].asArray()->at(1);
    const Value col7 = a[4].asArray()->at(7);
    for (work->goTop(); work && !work->eof(); work->skip(1)) {
      items->goTo(static_cast<uint32_t>(work->fieldGet(1).numberOr(0)));
      s.rows.push_back(rt::fixedText(items->fieldGet(1).numberOr(0), 0) + "/" + rt::fixedText(items->fieldGet(2).numberOr(0), 0));
      s.rest.push_back(lookup::ADATGEN(col7));
      s.colours.push_back(rt::evalBlock(colourBlock));
    }
    seen.push_back(s);
    return Value();
  }
  NamedStandIn tet_{"TETBROWSE", [this](rt::Args a) { return browse("TETBROWSE", a); }};
  NamedStandIn kod_{"KODBROWSE", [this](rt::Args a) { return browse("KODBROWSE", a); }};
  std::vector<std::vector<Value>> formsOpened;
  NamedStandIn form_{"SRENDFKARB", [this](rt::Args a) {
                       formsOpened.push_back({a[1], a[2], a[3]});
                       return Value(true);
                     }};

  static std::vector<double> numbers(const Value& v) {
    std::vector<double> out;
    for (const Value& e : v.asArray()->items) out.push_back(e.numberOr(-999));
    return out;
  }
};

TEST_F(SlistsArticleItems, OneArticleSelectionsTotalsAndColours) {
  const Value t = Value(true);
  struct Case {
    const char* name;
    Value site, article, filter;
    std::vector<std::string> rows;
    std::vector<double> totals, rest;
  };
  const std::vector<Case> cases{
      {"every item", Value(0), Value("A1"), Value(), {"100/1", "100/2"}, {15, 9, 6}, {6, 0}},
      {"open only", Value(0), Value("A1"), t, {"100/1"}, {10, 4, 6}, {6}},
      // Delivered beyond the order: listed, 0 to deliver; left out of the open items.
      {"over-delivered", Value(0), Value("B1"), Value(), {"101/1", "102/1"}, {6, 3, 4}, {0, 4}},
      {"over-delivered, open", Value(0), Value("B1"), t, {"102/1"}, {4, 0, 4}, {4}},
      {"both bounds included", Value(0), Value("A2"), Value::array({Value(day(20)), Value(day(31))}), {"100/3", "101/2", "102/2"}, {3, 0, 3},
       {1, 1, 1}},
      {"inside the bounds", Value(0), Value("A2"), Value::array({Value(day(21)), Value(day(30))}), {"101/2"}, {1, 0, 1}, {1}},
      {"no second date: no date condition", Value(0), Value("A2"), Value::array({Value(day(28)), Value(rt::Date())}),
       {"100/3", "101/2", "102/2"}, {3, 0, 3}, {1, 1, 1}},
      {"one site", Value(2), Value("B1"), Value(), {"102/1"}, {4, 0, 4}, {4}},
  };
  for (const Case& c : cases) {
    seen.clear();
    boxes.clear();
    so::SRENDTET_LST(c.site, c.article, c.filter);
    ASSERT_EQ(seen.size(), 1u) << c.name;
    const Seen& s = seen[0];
    EXPECT_EQ(s.which, "TETBROWSE") << c.name;
    EXPECT_EQ(s.rows, c.rows) << c.name;
    EXPECT_EQ(numbers(s.totals), c.totals) << c.name;
    EXPECT_EQ(numbers(Value::array(s.rest)), c.rest) << c.name;
    ASSERT_TRUE(s.footers.isArray()) << c.name;
    EXPECT_EQ(s.footers.asArray()->size(), 3u);
    EXPECT_EQ(s.footers.asArray()->at(1).asArray()->at(1).numberOr(0), 5);
    EXPECT_NE(s.footers.asArray()->at(1).asArray()->at(2).stringOr("").find(rt::fixedText(c.totals[0], 2)), std::string::npos)
        << s.footers.asArray()->at(1).asArray()->at(2).stringOr("");
    EXPECT_TRUE(boxes.empty()) << c.name;
  }
  // The fully delivered item shows as done: {1,2}; the open one {3,4}.
  seen.clear();
  so::SRENDTET_LST(Value(0), Value("A1"), Value());
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(numbers(seen[0].colours[0]), (std::vector<double>{3, 4}));
  EXPECT_EQ(numbers(seen[0].colours[1]), (std::vector<double>{1, 2}));
  EXPECT_EQ(seen[0].caption, "Csavar szállítói megrendelései");
  EXPECT_EQ(seen[0].help, WMG("K") + "," + LMG(3));
  // Columns 2 and 3: the order's site and deadline.
  EXPECT_EQ(seen[0].columns.asArray()->at(2).asArray()->at(3).numberOr(0), 1);
  EXPECT_EQ(seen[0].columns.asArray()->at(3).asArray()->at(3).numberOr(0), 7);
}

TEST_F(SlistsArticleItems, ASiteTitlesTheListAndShowsTheDeadlineTwice) {
  so::SRENDTET_LST(Value(2), Value("B1"), Value());
  so::SRENDTET_LST(Value(2), Value(""), Value(true));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].caption, "Raktár Anya szállítói megrendelései");
  EXPECT_EQ(seen[1].which, "KODBROWSE");
  EXPECT_EQ(seen[1].caption, "Raktár szállítói rendelései");
  for (const Seen& s : seen) {
    EXPECT_EQ(s.columns.asArray()->at(2).asArray()->at(3).numberOr(0), 7) << s.caption;
    EXPECT_EQ(s.columns.asArray()->at(3).asArray()->at(3).numberOr(0), 7) << s.caption;
  }
  // Site 2, every article, whatever the third argument: the live items of order 102.
  EXPECT_EQ(std::set<std::string>(seen[1].rows.begin(), seen[1].rows.end()), (std::set<std::string>{"102/1", "102/2"}));
  // An article the article table does not know: its not-found text in the title; the list runs.
  appendRecord("srendtet", item(100, 4, "Q9", 1, 0));
  seen.clear();
  so::SRENDTET_LST(Value(0), Value("Q9"), Value());
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0].caption.find("Hibás kód"), std::string::npos) << seen[0].caption;
  EXPECT_TRUE(seen[0].caption.ends_with(" szállítói megrendelései")) << seen[0].caption;
}

TEST_F(SlistsArticleItems, EveryArticleComputesNoTotalsAndSumsColumnsSixAndSeven) {
  so::SRENDTET_LST(Value(0), Value(0), Value(true));
  ASSERT_EQ(seen.size(), 1u);
  const Seen& s = seen[0];
  EXPECT_EQ(s.which, "KODBROWSE");
  EXPECT_EQ(s.caption, " szállítói rendelései");
  EXPECT_EQ(s.rows.size(), 7u) << "every live item, the deleted one left out";
  EXPECT_TRUE(s.totals.asArray()->at(1).isNil());
  EXPECT_FALSE(s.footers.isArray());
  ASSERT_TRUE(s.sums.isArray());
  ASSERT_EQ(s.sums.asArray()->size(), 2u);
  EXPECT_EQ(s.sums.asArray()->at(1).numberOr(0), 6);  // the delivered quantity's field
  EXPECT_EQ(s.sums.asArray()->at(2).asArray()->at(1).stringOr(""), "Várható");
  // A deleted item would show {1,2}; the live ones {3,4}.
  for (const Value& c : s.colours) EXPECT_EQ(numbers(c), (std::vector<double>{3, 4}));
}

TEST_F(SlistsArticleItems, NoDataSaysSoOpensNothingAndTheSharedTitleNeverChanges) {
  const std::string title = TableDesc(rt::publics::get("srendtet")).title();
  so::SRENDTET_LST(Value(0), Value("ZZ"), Value());                 // no item of the article
  so::SRENDTET_LST(Value(0), Value("A1"), Value::array({Value(day(1)), Value(day(2))}));  // none in the dates
  so::SRENDTET_LST(Value(9), Value(""), Value());                   // none at the site
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(boxes, (std::vector<std::string>(3, "Nem volt saját megrendelés")));
  // Each list its own kind of message.
  so::SAJTET_LST(Value(0), Value("A1"), Value());
  EXPECT_EQ(boxes.back(), "Nem volt saját ajánlat");
  so::RENDTET_LST(Value(0), Value("A1"), Value());
  EXPECT_EQ(boxes.back(), "Nem volt vevői megrendelés");
  so::AJTET_LST(Value(0), Value("A1"), Value());
  EXPECT_EQ(boxes.back(), "Nem volt vevői ajánlat");
  EXPECT_EQ(TableDesc(rt::publics::get("srendtet")).title(), title);
  // While a list is open, every other window showing the table keeps its own title.
  so::SRENDTET_LST(Value(0), Value("A1"), Value());
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].sharedTitle, title);
  EXPECT_NE(seen[0].caption, title);
  EXPECT_EQ(TableDesc(rt::publics::get("srendtet")).title(), title);
}

TEST_F(SlistsArticleItems, OffersMayGoNegativeAndEnterOpensTheRightKind) {
  sharedDesc = "srendtta";
  so::SAJTET_LST(Value(0), Value("B1"), Value());
  so::SRENDTET_LST(Value(0), Value("B1"), Value());
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].caption, "Anya szállítói ajánlatai");
  EXPECT_EQ(numbers(Value::array(seen[0].rest)), (std::vector<double>{-1, 4}));
  EXPECT_EQ(numbers(seen[0].totals), (std::vector<double>{6, 3, 3}));
  EXPECT_EQ(numbers(seen[1].totals), (std::vector<double>{6, 3, 4}));
  // Enter on the current row: the offer opens as an offer, in view mode.
  ASSERT_TRUE(DBSELECT(rt::publics::get("srendtta"), Value(false), Value(1)));
  table::workAreas().currentArea()->goTo(2);
  rt::evalBlock(seen[0].enter);
  ASSERT_TRUE(DBSELECT(rt::publics::get("srendtet"), Value(false), Value(1)));
  table::workAreas().currentArea()->goTo(1);
  rt::evalBlock(seen[1].enter);
  ASSERT_EQ(formsOpened.size(), 2u);
  EXPECT_EQ(formsOpened[0][0].numberOr(0), 102);
  EXPECT_EQ(formsOpened[0][1].numberOr(0), 4);
  EXPECT_TRUE(formsOpened[0][2].logicalOr(false));
  EXPECT_EQ(formsOpened[1][0].numberOr(0), 100);
  EXPECT_TRUE(formsOpened[1][2].isNil());
}

// The turnover menu of an article: "Vevői megrendelések" and "Szállítói megrendelések" list the
// article's items.
TEST_F(SlistsArticleItems, TheTurnoverMenuListsTheArticlesOrderItems) {
  seedTable("rendfej", std::vector<Fields>{{{"RRENDSZAM", Value(50)}, {"RTELEPKOD", Value(1)}, {"RSZALLDAT", Value(day(20))}}});
  seedTable("rendtet", std::vector<Fields>{{{"RTRENDSZAM", Value(50)}, {"RTTETSZ", Value(1)}, {"RTCIKKSZAM", Value("A1")},
                                            {"RTMENNY", Value(8, 2)}, {"RTSZME", Value(3, 2)}}});
  std::deque<std::string> picks = {"Vevői megrendelések", "Szállítói megrendelések", ""};
  NamedStandIn menu("BOXMENU", [&](rt::Args a) {
    const std::string want = picks.front();
    picks.pop_front();
    const auto& entries = a[1].asArray()->items;
    for (size_t i = 0; i < entries.size() && !want.empty(); ++i)
      if (entries[i].asArray()->at(1).stringOr("").find(want) != std::string::npos) return Value::number(static_cast<double>(i + 1));
    return Value(0);
  });
  std::vector<std::string> listed;
  NamedStandIn tet("TETBROWSE", [&](rt::Args a) {
    listed.push_back(a[3].asArray()->at(1).stringOr(""));
    return Value();
  });
  stock::FORGLISTA(Value(0), Value("A1"), {});
  EXPECT_EQ(listed, (std::vector<std::string>{"Csavar vevői rendelései", "Csavar szállítói megrendelései"}));
  for (const auto& b : boxes) EXPECT_EQ(b.find("nem érhető el"), std::string::npos) << b;
}

}  // namespace
}  // namespace vab::testing
