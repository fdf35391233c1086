// The order, offer and own-order line lists: the criteria each offers by installation variant,
// the column choice kept for the list and not for the report, the browse with its delivery
// colours, heading, F4 and the hot keys put back on every way out.
#include <gtest/gtest.h>

#include <set>

#include "reports/doclists/doclists_fixture.h"
#include "reports/doclists/order_lists.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"

namespace vab::doclists::test {

namespace {

constexpr int F2 = -1, F4 = -3;

Value keyOf(int k) { return rt::callFunction("SETKEY_R", {Value(k)}); }
std::string src(const Value& b) { return b.isBlock() ? b.asBlock()->source() : std::string(); }

// A column set of `n` computed columns "<stem>1".."<stem>n".
Value columnSet(const std::string& stem, int n) {
  std::vector<Value> v;
  for (int i = 1; i <= n; ++i)
    v.push_back(arr({Value(stem + std::to_string(i)), lookup::common::block([] { return Value(0); }, "{||0}"), Value("N")}));
  return arr(std::move(v));
}

std::vector<table::FieldDef> lineFields(bool own) {
  if (own)
    return {{"STRENDSZAM", 'N', 10, 0}, {"STTETSZ", 'N', 2, 0},   {"STCIKKSZAM", 'C', 14, 0}, {"STMENNY", 'N', 10, 2},
            {"STEGYSAR", 'N', 12, 2},   {"STSZMENNY", 'N', 10, 2}, {"STHET", 'N', 2, 0},       {"SVRENDSZ", 'C', 14, 0}};
  return {{"RTRENDSZAM", 'N', 10, 0}, {"RTTETSZ", 'N', 2, 0},   {"RTCIKKSZAM", 'C', 14, 0}, {"RTMENNY", 'N', 10, 2},
          {"RTEGYSAR", 'N', 10, 2},   {"RTARENGEDM", 'N', 5, 1}, {"RTSZME", 'N', 10, 2},     {"RTCSOMKOD", 'C', 2, 0},
          {"RTSZKOD", 'N', 4, 0},     {"RTSRFT", 'C', 12, 0},    {"RTKISZAML", 'N', 11, 0},  {"F12", 'N', 3, 0},
          {"F13", 'N', 3, 0}};
}

std::vector<table::FieldDef> headFields(const char* stem, int n) {
  std::vector<table::FieldDef> f{{std::string(stem) + "1", 'N', 3, 0}, {std::string(stem) + "2", 'N', 10, 0}};
  for (int i = 3; i <= n; ++i) f.push_back({std::string(stem) + std::to_string(i), 'C', 5, 0});
  return f;
}

Value emptyRows(size_t n) {
  std::vector<Value> v;
  for (size_t i = 0; i < n; ++i) v.push_back(arr({Value(), Value()}));
  return arr(std::move(v));
}

}  // namespace

class DocOrderLists : public DocListTest {
 protected:
  void SetUp() override {
    DocListTest::SetUp();
    rt::registerFunction("FIELDSEL", [this](rt::Args a) {
      chooser.push_back({a[2], a[3], a[4]});
      if (!choose) return a[3];
      const Value chosen = arr({at(a[2], 1), at(a[2], 3)});
      a.ref(3) = chosen;
      a.ref(4) = arr({at(a[2], 3)});
      return chosen;
    }, 3, 6);
    keysBefore = {keyOf(F2), keyOf(F4)};
  }
  void TearDown() override {
    lookup::common::setKey(F2, keysBefore[0]);
    lookup::common::setKey(F4, keysBefore[1]);
    DocListTest::TearDown();
  }

  static void columnSets() {
    for (const char* p : {"Rend", "Aj", "SRend"}) {
      const std::string s(p);
      rt::publics::set(s + "FoSp", columnSet(s + "Fo", 19));
      rt::publics::set(s + "LstSp", columnSet(s + "Lst", 19));
      rt::publics::set(s + "SumSp", columnSet(s + "Sum", 3));
      rt::publics::set(s + "KimSp", columnSet(s + "Kim", 13));
      rt::publics::set(s + "KimSumSp", columnSet(s + "KimSum", 2));
    }
  }

  void makeOrders(int codeWidth = 14) {
    columnSets();
    makeTable("AGTOR", "agtor", {{"ASZAM", 'C', codeWidth, 0}, {"ANEV", 'C', 20, 0}}, "ASZAM");
    makeTable("RENDFEJ", "rendfej", headFields("R", 16), "R2", {{Value(1), Value(5)}, {Value(1), Value(6)}}, "Rendelések");
    makeTable("RENDFEJA", "rendfeja", headFields("R", 16), "R2", {{Value(1), Value(5)}}, "Ajánlatok");
    // Order 5: a delivered line and an open one; order 6: one open line.
    const std::vector<std::vector<Value>> lines{{Value(5), Value(1), Value("A"), Value::number(3), Value(), Value(), Value::number(3)},
                                                {Value(5), Value(2), Value("B"), Value::number(4), Value(), Value(), Value::number(1)},
                                                {Value(6), Value(1), Value("C"), Value::number(2)}};
    makeTable("RENDTET", "rendtet", lineFields(false), "RTRENDSZAM", lines, "Rendeléstételek");
    makeTable("RENDTETA", "rendteta", lineFields(false), "RTRENDSZAM", lines, "Ajánlattételek");
    makeTable("SRENDFEJ", "srendfej", headFields("S", 13), "S2", {{Value(1), Value(5)}}, "Saját rendelések");
    makeTable("SRENDTET", "srendtet", lineFields(true), "STRENDSZAM",
              {{Value(5), Value(1), Value("A"), Value::number(2), Value(), Value::number(2)},
               {Value(5), Value(2), Value("B"), Value::number(2), Value(), Value::number(0.5)}},
              "Saját rendeléstételek");
  }

  void variant(bool weekOn) {
    rt::registerFunction("LW_C", [weekOn](rt::Args) { return Value(weekOn); }, 0, 0);
  }

  struct Chooser {
    Value full, current, sums;
  };
  std::vector<Chooser> chooser;
  std::vector<Value> keysBefore;
  bool choose = false;
};

// The criteria each list offers, as the installation variants and the article-code width make
// them; Esc in the criteria window ends the list with everything as it was.
TEST_F(DocOrderLists, CriteriaFollowTheVariants) {
  struct Case {
    const char* what;
    bool own, offers, week;
    const char* firm;
    int codeWidth;
    size_t lines;
  } cases[] = {
      {"orders", false, false, false, "ACME", 14, 20},  {"offers", false, true, false, "ACME", 14, 17},
      {"orders, week", false, false, true, "ACME", 14, 22}, {"offers, week", false, true, true, "ACME", 14, 17},
      {"orders, VÓSE", false, false, false, "VÓSE Kft", 12, 21}, {"own orders", true, false, true, "VÓSE Kft", 14, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    table::workAreas().closeAll();
    asked.clear();
    chooser.clear();
    windowsClosed = 0;
    makeOrders(c.codeWidth);
    variant(c.week);
    rt::publics::set("FelhNev", Value(c.firm));
    const Value f4 = lookup::common::block([] { return Value(); }, "{||caller}");
    lookup::common::setKey(F4, f4);
    rt::currentTask().settings.deleted = false;
    if (c.own) SRENDLEV(Value());
    else RENDLEV(Value(), Value(c.offers));
    ASSERT_EQ(asked.size(), 1u);
    ASSERT_EQ(chooser.size(), 1u);  // the columns are chosen before the criteria
    const Asked& a = asked[0];
    ASSERT_EQ(sizeOf(a.fields), c.lines);
    EXPECT_EQ(sizeOf(a.specs), c.lines);
    EXPECT_EQ(a.distance, 15);
    EXPECT_EQ(a.width, 35);
    EXPECT_EQ(at(a.window, 2).numberOr(0), 7);
    EXPECT_EQ(at(a.window, 4).numberOr(0), 70);
    EXPECT_EQ(a.title, c.own ? "Saját megrendelések leválogatása" : c.offers ? "Ajánlatok leválogatása" : "Rendelések leválogatása");
    EXPECT_EQ(windowsClosed, 1);
    EXPECT_TRUE(browsed.empty());
    EXPECT_EQ(src(keyOf(F4)), "{||caller}");
    EXPECT_FALSE(rt::currentTask().settings.deleted);
    std::set<const void*> arrays;  // no two lines share one option array
    for (const Value& s : a.specs.asArray()->items)
      if (s.isArray()) {
        EXPECT_TRUE(arrays.insert(s.asArray().get()).second);
      }
    auto line = [&](size_t n) { return at(a.fields, n); };
    auto spec = [&](size_t n) { return at(a.specs, n); };
    if (c.own) {
      EXPECT_TRUE(rt::valuesEqual(line(8), at(rt::publics::get("SRendFoSp"), 13), true));
      EXPECT_TRUE(at(spec(13), 1).logicalOr(false));  // the group as a range
      continue;
    }
    // Article code: a range up to 12 characters, one value beyond.
    EXPECT_EQ(at(spec(2), 1).logicalOr(false), c.codeWidth <= 12);
    const Value orderSet = rt::publics::get("RendFoSp");
    EXPECT_TRUE(rt::valuesEqual(line(8), at(orderSet, 14), true));
    EXPECT_EQ(at(spec(8), 4).stringOr(""), "ERTEK");
    if (c.week) {
      EXPECT_EQ(line(9).numberOr(0), 11);
    } else {
      EXPECT_EQ(at(line(9), 3).numberOr(0), 8);
    }
    if (!c.offers) {
      const size_t d = c.week ? 20 : 18;
      EXPECT_EQ(line(d).numberOr(0), 7);
      EXPECT_TRUE(rt::valuesEqual(line(d + 1), at(orderSet, 8), true));
      EXPECT_EQ(at(spec(d + 1), 4).stringOr(""), "HIANY");
      EXPECT_TRUE(rt::valuesEqual(line(d + 2), at(orderSet, 15), true));
      EXPECT_EQ(at(spec(d + 2), 4).stringOr(""), "ERTEK");
      if (c.week) {
        EXPECT_EQ(line(18).numberOr(0), 12);
      }
    }
    if (std::string(c.firm).starts_with("VÓSE")) {
      EXPECT_EQ(line(c.lines).numberOr(0), 10);
    }
    // The chooser sees the delivery week in place of the deadline.
    EXPECT_EQ(at(chooser[0].full, 9).isNumeric(), c.week);
  }
  rt::currentTask().settings.deleted = true;
}

// The article group is matched exactly only while CSOPEXACT says so.
TEST_F(DocOrderLists, GroupLineIsExactOnlyWhenTheSwitchSaysSo) {
  makeOrders();
  struct Case {
    const char* what;
    int answer;  // -1: no such routine
  } cases[] = {{"missing", -1}, {"off", 0}, {"on", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    asked.clear();
    if (c.answer >= 0) rt::registerFunction("CSOPEXACT", [c](rt::Args) { return Value(c.answer == 1); }, 0, 0);
    RENDLEV(Value(), Value(false));
    SRENDLEV(Value());
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(at(at(asked[0].specs, 14), 7).logicalOr(false), c.answer == 1);
    EXPECT_EQ(at(at(asked[1].specs, 13), 7).logicalOr(false), c.answer == 1);
  }
}

// The customer-order list over the real query: lines of order 5, coloured by delivery, under
// the list's heading; F4 and the other hot keys are the list's during the browse only.
TEST_F(DocOrderLists, OrderLinesBrowseColouredWithTheirKeys) {
  makeOrders();
  variant(true);
  sharedDesc = rt::publics::get("rendtet");
  sourceAlias = "RENDTET";
  sourceField = 2;
  sortOrder = arr({Value(1)});
  lookup::common::setKey(F2, lookup::common::block([] { return Value(); }, "{||mine}"));
  lookup::common::setKey(F4, Value());
  Value rows = emptyRows(22);
  rows.asArray()->at(1) = arr({Value(5), Value(5)});
  answers = {{rows, " Rendelésszám: 5-5"}};
  std::vector<std::string> colours, views;
  std::string f2Inside, f4Inside;
  rt::registerFunction("RENDFKARB", [&](rt::Args a) { views.push_back(text(a[1]) + "/" + text(a[2]) + "/" + (a[3].logicalOr(true) ? "T" : "F")); return Value(); }, 0, 3);
  inside = [&] {
    table::WorkArea* lines = table::workAreas().area(table::workAreas().areaOf("RENDTET"));
    for (uint32_t r : {1u, 2u}) {
      lines->goTo(r);
      const Value pair = at(browsed.back().colours, 1).asBlock()->call(rt::Args{});
      colours.push_back(text(at(pair, 1)) + text(at(pair, 2)));
    }
    browsed.back().enter.asBlock()->call(rt::Args{});
    f2Inside = src(keyOf(F2));
    f4Inside = src(keyOf(F4));
  };
  RENDLEV(Value(), Value(false));
  ASSERT_EQ(browsed.size(), 1u);
  const Browsed& b = browsed[0];
  EXPECT_EQ(b.firstFields, (std::vector<std::string>{"1", "2"}));
  EXPECT_TRUE(b.sourceCurrent);
  EXPECT_EQ(colours, (std::vector<std::string>{"12", "34"}));  // delivered, open
  EXPECT_EQ(b.title.rfind("Kimutatás a rendelésállományról Rendelésszám: 5-5", 0), 0u) << b.title;
  EXPECT_EQ(b.viewTitle, b.title);
  EXPECT_EQ(b.sharedTitle, "Rendeléstételek");
  EXPECT_EQ(b.help, WMG("KS") + ",F4:Száll.rend.tétel");
  EXPECT_EQ(views, (std::vector<std::string>{"5/4/F"}));
  EXPECT_EQ(f2Inside, "");
  EXPECT_EQ(f4Inside, "{||SRTETDISP(FieldGet(10))}");
  EXPECT_EQ(src(keyOf(F2)), "{||mine}");
  EXPECT_EQ(src(keyOf(F4)), "");
  EXPECT_EQ(TableDesc(rt::publics::get("rendtet")).title(), "Rendeléstételek");
  EXPECT_EQ(workTablesLeft(), workTablesBefore);
}

// The list's column choice is kept (the chosen set replaces the list set) and offered again;
// the report shows the chosen columns and keeps nothing.
TEST_F(DocOrderLists, ListKeepsItsChosenColumnsTheReportDoesNot) {
  makeOrders();
  variant(false);
  sharedDesc = rt::publics::get("rendteta");
  sourceAlias = "RENDTETA";
  choose = true;
  auto pass = [&](const Value& mode) {
    Value rows = emptyRows(17);
    rows.asArray()->at(1) = arr({Value(5), Value(5)});
    answers = {{rows, ""}};
    RENDLEV(mode, Value(true));
  };
  const Value reportSet = rt::publics::get("AjKimSp");
  pass(Value(1));
  ASSERT_EQ(browsed.size(), 1u);
  EXPECT_EQ(at(at(browsed[0].columns, 1), 1).stringOr(""), "AjKim1");
  EXPECT_EQ(at(at(browsed[0].columns, 2), 1).stringOr(""), "AjKim3");
  EXPECT_EQ(sizeOf(browsed[0].sums), 1u);
  EXPECT_EQ(sizeOf(rt::publics::get("AjKimSp")), 13u);
  EXPECT_EQ(browsed[0].title.rfind("Kimutatás az ajánlatállományról", 0), 0u) << browsed[0].title;
  EXPECT_EQ(browsed[0].help, WMG("KS"));  // no F4 for offers

  pass(Value());
  pass(Value());
  ASSERT_EQ(browsed.size(), 3u);
  const Value kept = rt::publics::get("AjLstSp");
  ASSERT_EQ(sizeOf(kept), 2u);
  EXPECT_EQ(at(at(kept, 2), 1).stringOr(""), "AjFo3");
  EXPECT_EQ(sizeOf(rt::publics::get("AjSumSp")), 1u);
  EXPECT_EQ(sizeOf(rt::publics::get("AjFoSp")), 19u);
  // The second list run starts from the kept choice.
  ASSERT_EQ(chooser.size(), 3u);
  EXPECT_EQ(sizeOf(chooser[2].current), 2u);
  EXPECT_EQ(at(at(chooser[2].current, 1), 1).stringOr(""), "AjFo1");
  EXPECT_EQ(sizeOf(browsed[2].columns), 2u);
}

// The own-order list: its colours by the own-order quantities, its fixed window, F4 to the
// customer-order lines with the week variant, and only F4 touched.
TEST_F(DocOrderLists, OwnOrderLinesUseTheirOwnQuantitiesAndKeys) {
  makeOrders();
  variant(true);
  sharedDesc = rt::publics::get("srendtet");
  sourceAlias = "SRENDTET";
  sourceField = 2;
  lookup::common::setKey(F2, lookup::common::block([] { return Value(); }, "{||mine}"));
  lookup::common::setKey(F4, lookup::common::block([] { return Value(); }, "{||caller}"));
  Value rows = emptyRows(17);
  rows.asArray()->at(2) = arr({Value(5), Value(5)});
  answers = {{rows, ""}};
  std::vector<std::string> colours;
  std::string f2Inside, f4Inside;
  inside = [&] {
    table::WorkArea* lines = table::workAreas().area(table::workAreas().areaOf("SRENDTET"));
    for (uint32_t r : {1u, 2u}) {
      lines->goTo(r);
      const Value pair = at(browsed.back().colours, 1).asBlock()->call(rt::Args{});
      colours.push_back(text(at(pair, 1)) + text(at(pair, 2)));
    }
    f2Inside = src(keyOf(F2));
    f4Inside = src(keyOf(F4));
  };
  SRENDLEV(Value());
  ASSERT_EQ(browsed.size(), 1u);
  EXPECT_EQ(browsed[0].firstFields, (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(colours, (std::vector<std::string>{"12", "34"}));
  EXPECT_EQ(browsed[0].title.rfind("Kimutatás a saját megrendelésekről", 0), 0u);
  EXPECT_EQ(browsed[0].help, WMG("KS") + ",F4:Vev.megr.tételek");
  EXPECT_EQ(f2Inside, "{||mine}");
  EXPECT_EQ(f4Inside, "{||VEVORTLST()}");
  EXPECT_EQ(src(keyOf(F4)), "{||caller}");
  EXPECT_EQ(workTablesLeft(), workTablesBefore);
}

}  // namespace vab::doclists::test
