// The own-order item list: eleven criteria rows, twelve in the completion installation with its
// article names from the alternate article table; the quantity still expected and its values;
// the overdue and completion tests and criteria; Enter viewing the own order.
#include "db/access/access.h"
#include "platform/rt/strings.h"
#include "reports/doclists/item_lists_fixture.h"
#include "reports/doclists/own_order_items.h"

namespace vab::testing {
namespace {

Value date(int y, int m, int d) { return Value(rt::Date::fromYmd(y, m, d)); }
Value pair(Value from, Value to) { return Value::array({std::move(from), std::move(to)}); }
Value at(const Value& a, size_t n) { return a.isArray() && a.asArray()->size() >= n ? a.asArray()->at(n) : Value(); }
std::string titleOf(const Value& column) { return at(column, 1).stringOr(""); }

// Today is 2024-05-15. Orders: 1 due yesterday and complete, 2 due today, 3 due yesterday and
// deleted. Lines: 1 order 1 ordered 5 arrived 7 at 20; 2 order 1 ordered 4 arrived 1 at 2.50;
// 3 order 2 ordered 1; 4 order 8 (no header) ordered 1; 5 order 3 ordered 2.
class OwnOrderItems : public ItemListTest {
 protected:
  void SetUp() override {
    ItemListTest::SetUp();
    seed("srendfej", {{{"SRENDSZAM", Value(1)}, {"SSZALLDAT", date(2024, 5, 14)}, {"SKESZ", Value(1)}},
                      {{"SRENDSZAM", Value(2)}, {"SSZALLDAT", date(2024, 5, 15)}}});
    seedTable("srendfej", std::vector<ItemFields>{{{"SRENDSZAM", Value(3)}, {"SSZALLDAT", date(2024, 5, 14)}, {"SKESZ", Value(1)}}},
              true);
    seed("srendtet", {{{"STRENDSZAM", Value(1)}, {"STCIKKSZAM", Value("A1")}, {"STMENNY", Value(5)}, {"STSZMENNY", Value(7)},
                       {"STEGYSAR", Value(20)}},
                      {{"STRENDSZAM", Value(1)}, {"STCIKKSZAM", Value("A2")}, {"STMENNY", Value(4)}, {"STSZMENNY", Value(1)},
                       {"STEGYSAR", Value::number(2.5, 2)}},
                      {{"STRENDSZAM", Value(2)}, {"STCIKKSZAM", Value("A1")}, {"STMENNY", Value(1)}},
                      {{"STRENDSZAM", Value(8)}, {"STCIKKSZAM", Value("A3")}, {"STMENNY", Value(1)}},
                      {{"STRENDSZAM", Value(3)}, {"STCIKKSZAM", Value("A3")}, {"STMENNY", Value(2)}}});
  }
  // The completion installation with its alternate article table (here a second description of
  // the article table).
  void completionInstallation(bool on) {
    rt::registerFunction("LSRENDKESZ", [on](rt::Args) { return Value(on); }, 0, 0);
    if (on && !rt::publics::get("agtorb").isArray()) rt::publics::set("agtorb", rt::Value::array(rt::publics::get("agtor").asArray()->items));
  }
  Value valueOn(const Value& column, uint32_t rec) {
    EXPECT_TRUE(DBSELECT(rt::publics::get("srendtet"), Value(false), Value(1)));
    table::workAreas().currentArea()->goTo(rec);
    return at(column, 2).asBlock()->call(rt::Args{});
  }
  bool testOn(const char* fn, const char* desc, uint32_t rec) {
    EXPECT_TRUE(DBSELECT(rt::publics::get(desc), Value(false), Value(1)));
    table::workAreas().currentArea()->goTo(rec);
    return rt::callFunction(fn).logicalOr(false);
  }
  std::vector<uint32_t> listedWith(size_t row, const char* letter) {
    browses.clear();
    answers = {rowsWith({{row, pair(Value(letter), Value(letter))}})};
    rt::callFunction("SRENDT_LST");
    return browses.empty() ? std::vector<uint32_t>{} : browses[0].records;
  }
};

TEST_F(OwnOrderItems, RowsColumnsAndSumsByInstallation) {
  struct Case {
    bool variant;
    std::vector<int> rows;
    const char* articleTable;
  };
  const Case cases[] = {{false, {1, 107, 106, 3, 4, 6, -1, 5, -1, -1, -1}, "agtor"},
                        {true, {1, 107, 106, 3, 4, 6, -1, 5, -1, -1, -1, -1}, "agtorb"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variant ? "completion installation" : "standard");
    completionInstallation(c.variant);
    windows.clear();
    browses.clear();
    answers = {rowsWith({{1, pair(Value(1), Value(2))}})};
    rt::callFunction("SRENDT_LST");
    ASSERT_EQ(browses.size(), 1u);
    const Window& w = windows[0];
    EXPECT_EQ(w.title.stringOr(""), "Saját megrendelések");
    EXPECT_EQ(itemFieldNumbers(w.fields), c.rows);
    const size_t n = c.rows.size();
    EXPECT_EQ(titleOf(at(w.fields, n)), "Lejárt h.idejű");
    if (c.variant) {
      EXPECT_EQ(titleOf(at(w.fields, n - 1)), "Kész/Nemkész");
    }
    EXPECT_EQ(at(at(w.specs, 8), 4).stringOr(""), "STEGYSAR");
    EXPECT_EQ(itemFieldNumbers(browses[0].columns), (std::vector<int>{1, 107, 10603, 302, 4, 6, -1, 5, -1, -1}));
    const Value article = at(browses[0].columns, 4);
    ASSERT_TRUE(at(article, 1).isArray());
    EXPECT_EQ(at(article, 1).asArray().get(), rt::publics::get(c.articleTable).asArray().get());
    EXPECT_EQ(itemFieldNumbers(browses[0].sums), (std::vector<int>{4, 6, -1, -1, -1}));
    EXPECT_EQ(titleOf(at(browses[0].sums, 3)), "Várh. száll.");
  }
}

TEST_F(OwnOrderItems, QuantityStillExpectedAndItsValues) {
  answers = {rowsWith({{1, pair(Value(1), Value(2))}})};
  rt::callFunction("SRENDT_LST");
  ASSERT_EQ(browses.size(), 1u);
  const Value& cols = browses[0].columns;
  struct Case {
    uint32_t rec;
    double expected, itemValue, expectedValue;
  };
  // Over-delivered 5/7: nothing expected, the item still worth 5 × 20.
  const Case cases[] = {{1, 0, 100, 0}, {2, 3, 10, 7.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE("line " + std::to_string(c.rec));
    EXPECT_EQ(valueOn(at(cols, 7), c.rec).numberOr(-1), c.expected);
    EXPECT_EQ(valueOn(at(cols, 9), c.rec).numberOr(-1), c.itemValue);
    EXPECT_EQ(valueOn(at(cols, 10), c.rec).numberOr(-1), c.expectedValue);
  }
}

TEST_F(OwnOrderItems, OverdueAndCompleteTests) {
  struct Case {
    const char *fn, *desc;
    uint32_t rec;
    bool answer;
    const char* why;
  };
  const Case cases[] = {
      {"SRDATLEJART", "srendtet", 2, true, "due yesterday, 3 still expected"},
      {"SRDATLEJART", "srendtet", 1, false, "all arrived"},
      {"SRDATLEJART", "srendtet", 3, false, "due today"},
      {"SRDATLEJART", "srendtet", 4, false, "no header"},
      {"SRDATLEJART", "srendfej", 1, true, "order 1 expects more"},
      {"SRDATLEJART", "srendfej", 3, false, "deleted order"},
      {"SRKESZ", "srendtet", 1, true, "order 1 complete"},
      {"SRKESZ", "srendtet", 3, false, "order 2 not"},
      {"SRKESZ", "srendtet", 4, false, "no header"},
      {"SRKESZ", "srendfej", 1, true, "complete"},
      {"SRKESZ", "srendfej", 3, false, "deleted"},
      {"SRMEMARADT", "srendfej", 1, true, "line 2 expects more"},
      {"SRMEMARADT", "srendfej", 2, true, "line 3 expects 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(testOn(c.fn, c.desc, c.rec), c.answer) << c.fn << " " << c.desc << " " << c.rec << ": " << c.why;
  rt::clock::setFixedLocal(2024, 5, 16, 0);
  EXPECT_TRUE(testOn("SRDATLEJART", "srendtet", 3)) << "due yesterday now";
}

TEST_F(OwnOrderItems, CompletionAndOverdueCriteriaSelect) {
  completionInstallation(true);
  EXPECT_EQ(listedWith(11, "K"), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(listedWith(11, "N"), (std::vector<uint32_t>{3, 4, 5})) << "line 5's order is deleted";
  EXPECT_EQ(listedWith(12, "I"), (std::vector<uint32_t>{2}));
  completionInstallation(false);
  EXPECT_EQ(listedWith(11, "I"), (std::vector<uint32_t>{2}));
  EXPECT_EQ(listedWith(11, "N"), (std::vector<uint32_t>{1, 3, 4, 5}));
  EXPECT_TRUE(workFiles().empty());
}

// An entry field the checks read through XGETACTIVE and GETBUFFER.
class TypedEntry : public rt::Object {
 public:
  std::string className() const override { return "TYPEDENTRY"; }
  Value getMember(std::string_view) override { return {}; }
  Value callMethod(std::string_view, rt::Args) override { return {}; }
};

TEST_F(OwnOrderItems, LetterRowsAndTheArticleCheckOfTheCompletionInstallation) {
  std::string typed;
  const Value entry(std::make_shared<TypedEntry>());
  rt::registerFunction("XGETACTIVE", [entry](rt::Args) { return entry; });
  rt::registerFunction("GETBUFFER", [&typed](rt::Args) { return Value(typed); });
  std::vector<Value> articleChecks;
  rt::registerFunction("AGKOD_E", [&](rt::Args a) {
    articleChecks.push_back(a[1]);
    return Value(true);
  }, 0, 1);
  for (bool variant : {false, true}) {
    completionInstallation(variant);
    windows.clear();
    rt::callFunction("SRENDT_LST");
    ASSERT_EQ(windows.size(), 1u);
    const Value specs = windows[0].specs;
    const size_t last = specs.asArray()->size();
    struct Case {
      size_t row;
      const char* text;
      bool ok;
    };
    std::vector<Case> cases{{last, "I", true}, {last, "N", true}, {last, " ", true}, {last, "X", false}, {last, "K", false}};
    if (variant)
      for (Case c : std::vector<Case>{{11, "K", true}, {11, "N", true}, {11, " ", true}, {11, "X", false}, {11, "I", false}})
        cases.push_back(c);
    for (const Case& c : cases) {
      typed = c.text;
      EXPECT_EQ(rt::evalBlock(at(at(specs, c.row), 2)).logicalOr(!c.ok), c.ok) << variant << " row " << c.row << " '" << c.text << "'";
    }
    articleChecks.clear();
    rt::evalBlock(at(at(specs, 4), 2));
    ASSERT_EQ(articleChecks.size(), 1u);
    EXPECT_EQ(articleChecks[0].logicalOr(false), variant) << "the alternate article table in the completion installation";
  }
}

TEST_F(OwnOrderItems, EnterViewsTheOwnOrder) {
  std::vector<std::pair<double, double>> viewed;
  rt::registerFunction("SRENDFKARB", [&](rt::Args a) {
    viewed.emplace_back(a[1].numberOr(-1), a[2].numberOr(-1));
    return Value();
  });
  answers = {rowsWith({{1, pair(Value(2), Value(2))}})};
  inBrowse = [&] {
    table::workAreas().currentArea()->goTo(browses.back().records.at(0));
    browses.back().enter.asBlock()->call(rt::Args{});
  };
  rt::callFunction("SRENDT_LST");
  EXPECT_EQ(viewed, (std::vector<std::pair<double, double>>{{2, 4}}));
}

}  // namespace
}  // namespace vab::testing
