// The supply header list and an article's supplies: the rows each selection lists, the value
// columns and totals (a negative price counts no quantity), titles, key help and Enter by mode,
// deleted headers shown in their colours, no data, the real tables while a supply is entered on
// work copies; the turnover menu reaching the list; and both lists on the screen through the
// real browse.
#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "app/menu/dispatch.h"
#include "app/screen/rootwin.h"
#include "platform/gui/browse.h"
#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/numbers.h"
#include "purchase/screen_root.h"
#include "purchase/supplies/article_supplies.h"
#include "purchase/supplies/header_list.h"
#include "sales/conversions/conversions_fixture.h"
#include "stock/movements/turnover_lists.h"
#include "ui/lookup/column_text.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/stdmsg.h"
#include "util/byname.h"

namespace vab::testing {
namespace {

using rt::Value;
using Fields = std::vector<std::pair<std::string, Value>>;
namespace sup = purchase::supplies;
namespace key = gui::key;

rt::Date day(int d) { return rt::Date::fromYmd(2025, 3, d); }

class SupplyLists : public ConversionTest {
 protected:
  void SetUp() override {
    open("bxlist");
    seedTable("agtor", std::vector<Fields>{{{"ASZAM", Value("A1")}, {"ANEV", Value("Csavar")}}, {{"ASZAM", Value("B1")}, {"ANEV", Value("Anya")}}});
    seedTable("partner", std::vector<Fields>{{{"PSZAM", Value(7)}, {"PRNEV", Value("Alfa Kft.")}}, {{"PSZAM", Value(8)}, {"PRNEV", Value("Béta Bt.")}}});
    seedTable("tphely", std::vector<Fields>{{{"TPSZAM", Value(2)}, {"TPNEV", Value("Raktár")}}});
    seedTable("bszfej", std::vector<Fields>{head(10, 1, "W-10", 5, 7, "HUF", 1), head(11, 2, "W-11", 20, 8, "EUR", 400),
                                            head(12, 1, "W-12", 28, 7, "HUF", 1)});
    appendRecord("bszfej", head(13, 1, "W-13", 9, 7, "HUF", 1), true);
    seedTable("bsztet", std::vector<Fields>{item(10, 1, "A1", 0.5, 10, 10.06, 1), item(11, 1, "A1", 2, 3, 1100, 2),
                                            item(12, 1, "A1", 5, -100, 8, 1), item(12, 2, "B1", 1, 4, 4, 1), item(11, 2, "B1", 3, 2, 700, 2)});
  }
  static Fields head(int id, int site, const char* waybill, int d, int supplier, const char* currency, double rate) {
    return {{"BTELEPKOD", Value(site)}, {"BSZLSZAM", Value(id)}, {"BSZLAZON", Value(waybill)}, {"BSZLDAT", Value(day(d))},
            {"BSZALLKOD", Value(supplier)}, {"BDEVIZA", Value(currency)}, {"BDEVSZORZ", Value::number(rate, 5)}};
  }
  // The item's storage place is the site a site's list selects it by.
  static Fields item(int id, int no, const char* art, double qty, double price, double settlement, int store) {
    return {{"BSZLSZM", Value(id)}, {"BTETSZ", Value(no)}, {"BCIKKSZAM", Value(art)}, {"BEMENNY", Value::number(qty, 2)},
            {"BEEGYSAR", Value::number(price, 2)}, {"BEELSZAR", Value::number(settlement, 2)}, {"BTRAKTAR", Value(store)}};
  }

  struct Seen {
    std::string which, caption, help;
    Value columns, sums, enter, start, colours;
    std::vector<std::string> rows;            // "id/item" (items) or "id" (headers)
    std::vector<std::vector<Value>> values;   // columns 4 to 7 of each row (items)
    std::vector<std::string> footers;
    std::vector<Value> rowColours;
    bool deletedShown = false;
  };
  std::vector<Seen> seen;
  Value browse(const char* which, rt::Args a) {
    Seen s;
    s.which = which;
    s.caption = a[3].asArray()->at(1).stringOr("");
    s.help = a[3].asArray()->at(2).stringOr("");
    if (a[3].asArray()->size() >= 3) s.start = a[3].asArray()->at(3);
    s.columns = a[4];
    s.sums = a[5];
    s.enter = a[12];
    s.colours = a[8];
    s.deletedShown = !rt::currentTask().settings.deleted;
    const Value sumBlocks = util::varValue("aTetSumBlock");
    if (sumBlocks.isArray())
      for (const Value& p : sumBlocks.asArray()->items) {
        std::vector<Value> none{Value()};
        s.footers.push_back(std::string(rt::alltrim(rt::evalBlock(p.asArray()->at(2), none).stringOr(""))));
      }
    table::WorkArea* t = table::workAreas().currentArea();
    table::WorkArea* work = table::workAreas().area(static_cast<int>(a[13].numberOr(0)));
    const auto row = [&] {
      if (t->fieldPos("BTETSZ") > 0) {
        s.rows.push_back(rt::fixedText(t->fieldGet(1).numberOr(0), 0) + "/" + rt::fixedText(t->fieldGet(2).numberOr(0), 0));
        std::vector<Value> v;
        for (int c = 4; c <= 7; ++c) v.push_back(lookup::ADATGEN(a[4].asArray()->at(c)));
        s.values.push_back(v);
      } else {
        s.rows.push_back(rt::fixedText(t->fieldGet(2).numberOr(0), 0));
        if (a[8].isArray()) s.rowColours.push_back(rt::evalBlock(a[8].asArray()->at(1)));
      }
    };
    if (work) {
      for (work->goTop(); !work->eof(); work->skip(1)) {
        t->goTo(static_cast<uint32_t>(work->fieldGet(1).numberOr(0)));
        row();
      }
    } else {
      for (t->goTop(); !t->eof(); t->skip(1)) row();
    }
    seen.push_back(s);
    return Value();
  }
  NamedStandIn tet_{"TETBROWSE", [this](rt::Args a) { return browse("TETBROWSE", a); }};
  NamedStandIn kod_{"KODBROWSE", [this](rt::Args a) { return browse("KODBROWSE", a); }};
  std::vector<std::pair<Value, Value>> opened;
  NamedStandIn form_{"BSZKARB", [this](rt::Args a) {
                       opened.emplace_back(a[1], a[2]);
                       return Value(true);
                     }};
  static std::vector<double> numbers(const std::vector<Value>& v) {
    std::vector<double> out;
    for (const Value& e : v) out.push_back(e.numberOr(-999));
    return out;
  }
};

TEST_F(SupplyLists, OneArticleRowsValuesAndTotals) {
  const struct {
    const char* name;
    Value site, dates;
    std::vector<std::string> rows;
    std::vector<std::string> footers;  // quantity, booking, currency, HUF
  } cases[] = {
      // Grouped by the header's site: 10 and 12 at site 1, then 11 at site 2.
      {"every site", Value(0), Value(), {"10/1", "12/1", "11/1"}, {"2.50", "2,205.00", "11.00", "2,405.00"}},
      {"one site", Value(2), Value(), {"11/1"}, {"2.00", "2,200.00", "6.00", "2,400.00"}},
      {"both ends included", Value(0), Value::array({Value(day(5)), Value(day(20))}), {"10/1", "11/1"}, {"2.50", "2,205.00", "11.00", "2,405.00"}},
      {"first element no date: ignored", Value(0), Value::array({Value("x"), Value(day(6))}), {"10/1", "12/1", "11/1"},
       {"2.50", "2,205.00", "11.00", "2,405.00"}},
  };
  for (const auto& c : cases) {
    seen.clear();
    sup::BSZFEJTET_LST(c.site, Value("A1"), c.dates);
    ASSERT_EQ(seen.size(), 1u) << c.name;
    EXPECT_EQ(seen[0].which, "TETBROWSE");
    EXPECT_EQ(seen[0].rows, c.rows) << c.name;
    EXPECT_EQ(seen[0].footers, c.footers) << c.name;
  }
  // Row 10/1: 0.5 × 10.06 shows 5.03 but adds 5.0 to the booking total (in the totals above);
  // row 12/1 at price −100 shows quantity 0 and −500, and adds nothing.
  sup::BSZFEJTET_LST(Value(0), Value("A1"), Value());
  const auto& v = seen.back().values;
  EXPECT_EQ(numbers(v[0]), (std::vector<double>{0.5, 5.03, 5, 5}));
  EXPECT_EQ(numbers(v[1]), (std::vector<double>{0, 40, -500, -500}));
  EXPECT_EQ(numbers(v[2]), (std::vector<double>{2, 2200, 6, 2400}));
  EXPECT_EQ(seen.back().caption, "A1 Csavar beszállításai");
  EXPECT_EQ(seen.back().help, WMG("K") + "," + LMG(3));
  sup::BSZFEJTET_LST(Value(2), Value("A1"), Value());
  EXPECT_EQ(seen.back().caption, "Raktár A1 Csavar beszállításai");
  // Enter shows the row's supply.
  ASSERT_TRUE(DBSELECT(rt::publics::get("bsztet"), Value(false), Value(1)));
  table::workAreas().currentArea()->goTo(2);
  rt::evalBlock(seen.back().enter);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].first.numberOr(0), 11);
  EXPECT_EQ(opened[0].second.numberOr(0), 4);
}

TEST_F(SupplyLists, TheBookingValueIsTheProductOfTheDecimals) {
  // 0.05 × 0.7 is 0.034999999999999996 in doubles: the row shows 0.04.
  appendRecord("bsztet", item(10, 2, "C1", 0.05, 0.7, 0.7, 1));
  sup::BSZFEJTET_LST(Value(0), Value("C1"), Value());
  ASSERT_FALSE(seen.empty());
  ASSERT_EQ(seen.back().values.size(), 1u);
  EXPECT_EQ(seen.back().values[0][1].numberOr(0), 0.04);
}

TEST_F(SupplyLists, EveryArticleOfASiteOrOfAll) {
  sup::BSZFEJTET_LST(Value(0), Value(""), Value());
  sup::BSZFEJTET_LST(Value(2), Value(""), Value::array({Value(day(27)), Value(day(28))}));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].which, "KODBROWSE");
  EXPECT_EQ(seen[0].rows.size(), 5u);
  EXPECT_EQ(seen[0].caption, TableDesc(rt::publics::get("bsztet")).title());
  ASSERT_TRUE(seen[0].sums.isArray());
  EXPECT_EQ(seen[0].sums.asArray()->size(), 4u) << "columns 4 to 7 summed";
  // Site 2: both items stored there, no date condition.
  EXPECT_EQ(seen[1].rows, (std::vector<std::string>{"11/1", "11/2"}));
  EXPECT_EQ(seen[1].caption, "Raktár beszállításai");
}

TEST_F(SupplyLists, NoDataAndTheItemTitleLeftAlone) {
  const std::string title = TableDesc(rt::publics::get("bsztet")).title();
  sup::BSZFEJTET_LST(Value(0), Value("ZZ"), Value());
  sup::BSZFEJTET_LST(Value(0), Value("A1"), Value::array({Value(day(1)), Value(day(2))}));
  sup::BSZFEJTET_LST(Value(9), Value(""), Value());
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(boxes, (std::vector<std::string>(3, "Nem volt beszállítás")));
  EXPECT_EQ(TableDesc(rt::publics::get("bsztet")).title(), title);
}

// While this task enters a supply on its work copies, the list reads the real tables and Enter
// is off.
TEST_F(SupplyLists, DuringEntryTheRealTablesAndNoEnter) {
  const Value real = rt::publics::get("bsztet");
  Value copy = rt::callFunction("ACLONE", {real});
  TableDesc(copy).head().at(1) = Value("BSZTETA");
  rt::PrivateScope entry;
  entry.declare("bsztet", copy);
  {
    VAB_PROC("BSZTETKARB");
    sup::BSZFEJTET_LST(Value(0), Value("A1"), Value());
  }
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].rows.size(), 3u);
  EXPECT_EQ(seen[0].help, WMG("K"));
  EXPECT_TRUE(seen[0].enter.isNil());
}

TEST_F(SupplyLists, HeaderListByMode) {
  rt::publics::set("KarbAkcio", Value::array({Value("felvitele"), Value("módosítása"), Value("törlése"), Value("megjelenítése")}));
  const struct {
    Value mode;
    std::string caption, help;
    bool startsAtEnd;
    std::vector<std::string> rows;
  } cases[] = {{Value(2), "Szállító adatok módosítása", WMG("K") + "," + LMG(1), true, {"10", "11", "12", "13"}},
               {Value(3), "Szállító adatok törlése", WMG("K") + "," + LMG(2), false, {"10", "11", "12", "13"}},
               {Value(7), "Szállító adatok megjelenítése", WMG("K") + "," + LMG(3), false, {"10", "11", "12", "13"}},
               {Value(), "Szállító adatok", WMG("Kn"), true, {"10", "11", "12", "13"}}};
  const bool hidden = rt::currentTask().settings.deleted;
  for (const auto& c : cases) {
    seen.clear();
    sup::BSZLST(c.mode);
    ASSERT_EQ(seen.size(), 1u);
    const Seen& s = seen[0];
    EXPECT_EQ(s.caption, c.caption);
    EXPECT_EQ(s.help, c.help) << c.caption;
    EXPECT_EQ(s.start.isBlock(), c.startsAtEnd) << c.caption;
    EXPECT_TRUE(s.deletedShown);
    EXPECT_EQ(s.columns.asArray()->size(), 12u) << "nine, and the order, contract and finance invoice numbers this table has";
    EXPECT_EQ(rt::currentTask().settings.deleted, hidden) << "deleted records hidden again";
    // The deleted header 13 in {1,2}, the others {3,4}.
    ASSERT_EQ(s.rowColours.size(), 4u);
    EXPECT_EQ(numbers(s.rowColours[3].asArray()->items), (std::vector<double>{1, 2}));
    EXPECT_EQ(numbers(s.rowColours[0].asArray()->items), (std::vector<double>{3, 4}));
  }
  // Enter: the header form gets the mode itself (7); the print list prints.
  std::vector<Value> printed;
  NamedStandIn print("BSZPRINT", [&](rt::Args a) { return printed.push_back(a[1]), Value(); });
  seen.clear();
  sup::BSZLST(Value(7));
  sup::BSZLST(Value());
  ASSERT_TRUE(DBSELECT(rt::publics::get("bszfej"), Value(false), Value(1)));
  table::workAreas().currentArea()->goTo(2);
  rt::evalBlock(seen[0].enter);
  rt::evalBlock(seen[1].enter);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].first.numberOr(0), 11);
  EXPECT_EQ(opened[0].second.numberOr(0), 7);
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].numberOr(0), 11);
}

// The turnover menu of an article: "Beszállítása" opens the list, no longer a stand-in message.
TEST_F(SupplyLists, TheTurnoverMenuOpensTheSupplyList) {
  NamedStandIn menu("BOXMENU", [n = 0](rt::Args) mutable { return Value(++n == 1 ? 1 : 0); });
  stock::FORGLISTA(Value(0), Value("A1"), {});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].caption, "A1 Csavar beszállításai");
  for (const auto& b : boxes) EXPECT_EQ(b.find("nem érhető el"), std::string::npos) << b;
}

// Both lists on the screen, through the real browse in a function thread.
class SupplyListScreen : public ConversionTest, public ScreenRoot {
 protected:
  void SetUp() override {
    open("bxscr");
    seedTable("agtor", std::vector<Fields>{{{"ASZAM", Value("A1")}, {"ANEV", Value("Csavar")}}});
    seedTable("partner", std::vector<Fields>{{{"PSZAM", Value(7)}, {"PRNEV", Value("Alfa Kft.")}}});
    seedTable("bszfej", std::vector<Fields>{{{"BTELEPKOD", Value(1)}, {"BSZLSZAM", Value(20)}, {"BSZLAZON", Value("W-20")},
                                             {"BSZLDAT", Value(day(3))}, {"BSZALLKOD", Value(7)}, {"BDEVIZA", Value("HUF")},
                                             {"BDEVSZORZ", Value::number(1, 5)}},
                                            {{"BTELEPKOD", Value(1)}, {"BSZLSZAM", Value(21)}, {"BSZLAZON", Value("W-21")},
                                             {"BSZLDAT", Value(day(4))}, {"BSZALLKOD", Value(7)}, {"BDEVIZA", Value("HUF")},
                                             {"BDEVSZORZ", Value::number(1, 5)}}});
    seedTable("bsztet", std::vector<Fields>{{{"BSZLSZM", Value(20)}, {"BTETSZ", Value(1)}, {"BCIKKSZAM", Value("A1")},
                                             {"BEMENNY", Value::number(3, 2)}, {"BEEGYSAR", Value::number(2, 2)},
                                             {"BEELSZAR", Value::number(2, 2)}}});
    table::workAreas().closeAll();
    openRoot();
  }
  void TearDown() override {
    closeScreens();
    ConversionTest::TearDown();
  }
  // Runs the call in a function thread; the browse it opens, once it reads keys.
  gui::Browse* openList(std::function<void()> fn, const std::string& title) {
    thread_ = std::make_shared<THREAD_R>();
    const std::string dir = data_.string();
    thread_->start([dir, fn] {
      rt::setTaskDataDir(dir);
      fn();
    });
    std::shared_ptr<gui::Window> w;
    EXPECT_TRUE(gui::test::pumpUntil([&] {
      w = thread_->task() ? gui::Window::topWindowOf(*thread_->task()) : nullptr;
      return w && w->title().find(title) != std::string::npos && w->cargo.isObject();
    })) << thread_->lastError() << (w ? w->title() : "");
    if (!w) return nullptr;
    EXPECT_TRUE(gui::test::waitReading(*thread_));
    for (auto& c : gui::test::controls(*w))
      if (auto g = std::dynamic_pointer_cast<gui::BrowseControl>(c)) {
        grid_ = g;
        return &g->browse();
      }
    return nullptr;
  }
  void closes() {
    gui::test::sendKey(*thread_, key::Esc);
    EXPECT_TRUE(gui::test::pumpUntil([&] { return !thread_->running(); })) << "the list does not close";
  }
  std::shared_ptr<gui::BrowseControl> grid_;
};

TEST_F(SupplyListScreen, TheHeaderListOpensOnTheNewestAndEnterShowsIt) {
  std::vector<double> shown;
  const NamedStandIn form("BSZKARB", [&](rt::Args a) { return shown.push_back(a[1].numberOr(0)), Value(true); });
  rt::publics::set("KarbAkcio", Value::array({Value("felvitele"), Value("módosítása"), Value("törlése"), Value("megjelenítése")}));
  gui::Browse* b = openList([] { sup::BSZLST(Value(2)); }, "Szállító adatok módosítása");
  ASSERT_TRUE(b);
  ASSERT_EQ(b->filledRows(), 2);
  EXPECT_EQ(rt::alltrim(b->cellText(b->rowPos(), 1)), "21") << "mode 2 starts on the newest";
  EXPECT_NE(b->cellText(b->rowPos(), 4).find("Alfa"), std::string::npos) << b->cellText(b->rowPos(), 4);
  gui::test::sendKey(*thread_, key::Enter);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return shown.size() == 1; })) << thread_->lastError();
  EXPECT_EQ(shown[0], 21);
  ASSERT_TRUE(gui::test::waitReading(*thread_));
  closes();
}

TEST_F(SupplyListScreen, AnArticlesSuppliesShowTheirValues) {
  gui::Browse* b = openList([] { sup::BSZFEJTET_LST(Value(0), Value("A1"), Value()); }, "beszállításai");
  ASSERT_TRUE(b);
  ASSERT_EQ(b->filledRows(), 1);
  EXPECT_EQ(rt::alltrim(b->cellText(1, 1)), "20");
  EXPECT_NE(b->cellText(1, 2).find("W-20"), std::string::npos) << b->cellText(1, 2);
  EXPECT_NE(b->cellText(1, 5).find("6.00"), std::string::npos) << b->cellText(1, 5);
  closes();
}

}  // namespace
}  // namespace vab::testing
