// Stepping from one document to the next while its line browse stays open: the list moves, the
// line browse takes the new header's lines, titles carry the new number, footers follow.
#include "ui/browse/header_step.h"

#include "platform/gui/window.h"
#include "platform/rt/memvar.h"
#include "platform/rt/strings.h"
#include "ui/browse/footers.h"
#include "ui/browse/line_fixture.h"

using namespace vab;
using namespace vab::testing;
using browse::BrowseData;
using rt::Value;

namespace {

Value var(const char* name) {
  Value v;
  rt::findVar(name, v);
  return v;
}

constexpr int kShiftUp = 196646, kShiftDown = 196648, kAltDown = 327720, kCtrlUp = 589862, kCtrlDown = 589864;

class HeaderStepTest : public LineTableTest {
 protected:
  void SetUp() override {
    LineTableTest::SetUp();
    // Header 000101 has 2 lines, 000102 has 40, 000103 has 1 (in that order on disk and on
    // order 1).
    std::vector<Line> lines{{"000101", 1}, {"000101", 2}};
    for (int i = 1; i <= 40; ++i) lines.push_back({"000102", i});
    lines.push_back({"000103", 1});
    makeTables(lines, {"000101", "000102", "000103"});
  }
  std::vector<int> range(int from, int to) {
    std::vector<int> out;
    for (int i = from; i <= to; ++i) out.push_back(i);
    return out;
  }
};

TEST_F(HeaderStepTest, HeaderAliasOfALineTable) {
  for (auto [line, header] : std::vector<std::pair<std::string, std::string>>{
           {"SZLATET", "SZLAFEJ"}, {"RENDTET", "RENDFEJ"}, {"SZT1", "SZF1"}, {"PARTNER", ""}, {"ASZT", ""}})
    EXPECT_EQ(browse::headerAliasOf(line), header) << line;
}

TEST_F(HeaderStepTest, AltDownInTheListStepsToTheNextInvoiceWithTitlesAndFooters) {
  rt::PrivateScope scope;
  scope.declare("aFejGet", arr({}));
  scope.declare("nTBRecMove", Value(0));
  Grid list = grid(tet, "SZLATET");
  Grid lines = grid(tet, "SZLATET", "000101");
  ASSERT_EQ(listed(lines), (std::vector<int>{1, 2}));
  // The footer block reads the table elsewhere; the step must leave the pointer where it was.
  scope.declare("aTetSumBlock", arr({arr({Value(2), blk([&](rt::Args) {
                                           const double n = static_cast<double>(listed(lines).size());
                                           wa(tet).goTop();
                                           return Value::number(n, 0);
                                         }), Value(2)})}));
  lines.win->setTitle("Számla 000101 (000101)");
  std::vector<std::string> updated, marked;
  provide("OGETDATA", [](rt::Args) { return Value("form"); });
  provide("GETUPDATE", [&](rt::Args a) {
    updated.push_back(a[1].stringOr("") + ":" + wa(fej).fieldGet(1).asString());
    return Value();
  });
  provide("TITLEELL", [&](rt::Args) {
    marked.push_back("x");
    return Value();
  });
  table::workAreas().select(tet);
  wa(tet).goTo(1);
  ASSERT_TRUE(browse::SZLAMOVE(Value(kAltDown), Value(rt::ObjectPtr(lines.win)), Value(rt::ObjectPtr(lines.data)),
                               list.value(), lines.value()));
  EXPECT_EQ(listed(lines), range(3, 42));
  EXPECT_EQ(lines.win->title(), "Számla 000102 (000102)");  // both occurrences
  EXPECT_EQ(desc.asArray()->items[0].asArray()->items[1].asString(), "Számla 000102 tételei");
  EXPECT_EQ(updated, (std::vector<std::string>{"form:000102"}));
  EXPECT_EQ(marked.size(), 1u);
  EXPECT_EQ(table::workAreas().current(), tet);
  const Value recMove = var("nTBRecMove");
  EXPECT_GT(recMove.asInt(), 2);
  EXPECT_EQ(wa(tet).fieldGet(1).asString(), "000102");  // the footer block's move was undone
  EXPECT_EQ(std::string(rt::alltrim(lines.ctl->browse().getColumn(2)->footing)), "40");
  // The list's own place is kept in its cargo for the next step.
  EXPECT_EQ(list.ctl->cargo.asArray()->size(), 5u);
  EXPECT_EQ(list.ctl->cargo.asArray()->items[4].asInt(), recMove.asInt());
}

TEST_F(HeaderStepTest, KeysStepByTheirRange) {
  struct Case {
    int start;  // the line the list stands on
    int key;
    std::string header;  // the header shown after the step
  } cases[] = {
      {2, kShiftDown, "000102"},
      {2, 196650, "000102"},  // any other code below Alt+Up counts as Shift+Down
      {1, kCtrlDown, "000103"},
      {43, kCtrlUp, "000101"},
      {3, kShiftUp, "000101"},
      {1, kShiftUp, "000101"},  // at the first line: no step, still true
  };
  for (const Case& c : cases) {
    rt::PrivateScope scope;
    scope.declare("aFejGet", arr({}));
    scope.declare("nTBRecMove", Value(0));
    provide("GETUPDATE", [](rt::Args) { return Value(); });
    Grid list = grid(tet, "SZLATET");
    table::workAreas().select(tet);
    wa(tet).goTo(static_cast<uint32_t>(c.start));
    list.ctl->cargo.asArray()->items.resize(5);
    list.ctl->cargo.asArray()->items[4] = Value(c.start);
    list.ctl->browse().refreshAll();
    Grid lines = grid(tet, "SZLATET", "000101");
    wa(tet).goTo(static_cast<uint32_t>(c.start));
    EXPECT_TRUE(browse::SZLAMOVE(Value(c.key), Value(rt::ObjectPtr(lines.win)), Value(rt::ObjectPtr(lines.data)),
                                 list.value()))
        << c.key;
    // The list's new line (in nTBRecMove) and the line browse belong to the header stepped to.
    wa(tet).goTo(static_cast<uint32_t>(var("nTBRecMove").asInt()));
    EXPECT_EQ(wa(tet).fieldGet(1).asString(), c.header) << c.key;
    wa(tet).goTo(static_cast<uint32_t>(listed(lines).front()));
    EXPECT_EQ(wa(tet).fieldGet(1).asString(), c.header) << c.key;
  }
}

TEST_F(HeaderStepTest, HeaderFormCaseMovesTheFormAndRebuildsTheLines) {
  rt::PrivateScope scope;
  scope.declare("aFejGet", arr({}));
  Grid headers = grid(fej, "SZLAFEJ");
  Grid lines = grid(tet, "SZLATET", "000101");
  std::vector<int> moves;
  provide("GET_MOVE", [&](rt::Args a) {
    moves.push_back(static_cast<int>(a[1].numberOr(0)));
    EXPECT_EQ(a[2].stringOr(""), "form data");
    if (a[1].numberOr(0) == 6) wa(fej).goBottom();
    return Value();
  });
  table::workAreas().select(tet);
  wa(fej).goTop();
  ASSERT_TRUE(browse::SZLAMOVE(Value(kCtrlDown), Value(rt::ObjectPtr(lines.win)), Value(rt::ObjectPtr(lines.data)),
                               headers.value(), Value(), Value("form data")));
  EXPECT_EQ(moves, (std::vector<int>{6}));
  EXPECT_EQ(listed(lines), (std::vector<int>{43}));
  EXPECT_EQ(lines.win->title(), "Számla 000103 tételei, 000103");
  EXPECT_EQ(table::workAreas().current(), tet);
}

TEST_F(HeaderStepTest, NothingFoundNothingMoves) {
  struct Case {
    const char* name;
    bool formValues, recMove;
    std::string alias;
  } cases[] = {
      {"no header form values", false, true, "SZLATET"},
      {"a line list without nTBRecMove", true, false, "SZLATET"},
      {"a table that is no line table", true, true, "PARTNER"},
  };
  for (const Case& c : cases) {
    rt::PrivateScope scope;
    if (c.formValues) scope.declare("aFejGet", arr({}));
    if (c.recMove) scope.declare("nTBRecMove", Value(0));
    Grid list = grid(tet, c.alias);
    Grid lines = grid(tet, c.alias, "000101");
    table::workAreas().select(tet);
    wa(tet).goTo(2);
    EXPECT_FALSE(browse::SZLAMOVE(Value(kShiftDown), Value(rt::ObjectPtr(lines.win)), Value(rt::ObjectPtr(lines.data)),
                                  list.value(), lines.value()))
        << c.name;
    EXPECT_EQ(wa(tet).recNo(), 2u) << c.name;
    EXPECT_EQ(listed(lines), (std::vector<int>{1, 2})) << c.name;
  }
}

TEST_F(HeaderStepTest, TitleNumberReplacedWhereItStands) {
  struct Case {
    std::string title;
    Value oldKey, newKey;
    std::string want;
  } cases[] = {
      {"Számla 000101 - 000101 tételei", Value("000101"), Value("000102"), "Számla 000102 - 000102 tételei"},
      {"Számla 000101", Value("999999"), Value("000102"), "Számla 000101"},
      {"Rendelés 101", Value::number(101, 0), Value::number(102, 0), "Rendelés 102"},
      {"Rendelés 101", Value(""), Value("x"), "Rendelés 101"},
  };
  gui::test::app();
  for (const Case& c : cases) {
    auto w = gui::Window::createDialog(c.title, {0, 0}, {100, 100});
    browse::GTITLEUPDATE(Value(rt::ObjectPtr(w)), c.oldKey, c.newKey);
    EXPECT_EQ(w->title(), c.want);
  }
}

TEST_F(HeaderStepTest, HeaderGotoSeeksOnTheFirstOrderAndKeepsTheActiveOne) {
  table::WorkArea::IndexCreate ic;
  ic.bagPath = (dir_ / "SZLAFEJ_2").string();
  ic.keyText = "NEV";
  wa(fej).createIndex(ic);
  table::workAreas().select(fej);
  wa(fej).setOrder(2);
  browse::BRFEJGOTO(Value("000102"));
  EXPECT_EQ(wa(fej).recNo(), 2u);
  EXPECT_EQ(wa(fej).order(), 2);
}

}  // namespace
