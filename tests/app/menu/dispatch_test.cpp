// Function dispatch: the rights rule, the reading of call texts, the choice and reuse of thread
// objects, and the start and end rows of the processing log.
#include <filesystem>

#include "app/menu/calltext.h"
#include "app/menu/mainbar.h"
#include "menu_test_support.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/rt/clock.h"

namespace vab::testing {
namespace {

using rt::Value;

const std::string kNotFound = "|A kívánt funkció nem aktivizálható !";
const std::string kNoRight = "Illetékességi szint hiba|Az adott funkció kezdeményezésére nem illetékes !";

TEST(RightsRule, TextLevelsAndPairsThatCannotBeCompared) {
  struct Case {
    Value required, user;
    bool allowed;
  } cases[] = {
      {Value("B"), Value("AB"), true},    {Value("B"), Value("AC"), false},  {Value("ABC"), Value("B"), true},
      {Value("ABC"), Value("BC"), true},  {Value("ABC"), Value("AC"), false}, {Value("AB"), Value("ABC"), false},
      {Value(" B "), Value("AB "), true}, {Value("b"), Value("AB"), false},  {Value(5), Value(9), true},
      {Value(5), Value(5), true},         {Value(9), Value(5), false},       {Value(""), Value("A"), true},
      {Value(0), Value(1), true},         {Value(), Value(3), true},
      // Fails closed: no user right, and pairs of different types (but the unrestricted 9).
      {Value("B"), Value(""), false},     {Value("B"), Value(), false},      {Value(3), Value(0), false},
      {Value("5"), Value(3), false},      {Value(5), Value("ABC"), false},   {Value("X"), Value(9), true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ILLVIZSG(c.required, c.user), c.allowed) << rt::debugString(c.required) << " / " << rt::debugString(c.user);
}

TEST(CallTexts, OneNameAndLiteralArguments) {
  auto ok = parseCallText("SZOVKARB(,'KOZVSZLG.TXT')");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->name, "SZOVKARB");
  ASSERT_EQ(ok->args.size(), 2u);
  EXPECT_TRUE(ok->args[0].isNil());
  EXPECT_EQ(ok->args[1].asString(), "KOZVSZLG.TXT");
  ok = parseCallText(" Foo ( -1.50, .f., nil, \"a,b\", [c], .T., 7 ) ");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->name, "Foo");
  ASSERT_EQ(ok->args.size(), 7u);
  EXPECT_DOUBLE_EQ(ok->args[0].asNumber(), -1.5);
  EXPECT_EQ(ok->args[0].decimals(), 2);
  EXPECT_FALSE(ok->args[1].asLogical());
  EXPECT_TRUE(ok->args[2].isNil());
  EXPECT_EQ(ok->args[3].asString(), "a,b");
  EXPECT_EQ(ok->args[4].asString(), "c");
  EXPECT_TRUE(ok->args[5].asLogical());
  EXPECT_EQ(ok->args[6].asInt(), 7);
  EXPECT_TRUE(parseCallText("PrTipSet()"));
  EXPECT_EQ(callTextName("{||EzredMod1(.T.)}"), "EzredMod1");
  EXPECT_EQ(callTextName("Foo (1)"), "Foo");
  EXPECT_EQ(callTextName("Foo"), "");
  for (const char* bad : {"Foo", "", "Foo(", "Foo(1", "X(Y())", "X(a:=1)", "X(&c)", "X(a)", "X(1)+Y(2)", "X(1);Y()",
                          "X(1) Y", "X('a)", "1X()", "X(1 2)", "X(--1)", "X(.T.x)", "{||X()}", "X(NILS)"})
    EXPECT_FALSE(parseCallText(bad)) << bad;
}

class DispatchTest : public MenuTest {};

TEST_F(DispatchTest, RefusedCallsLeaveNoLogRowAndNoThread) {
  makeLog();
  int ran = 0;
  define("EZREDMOD1", [&](rt::Args) { ++ran; return Value(); });
  define("FOO", [&](rt::Args) { ++ran; return Value(); });
  define("X", [&](rt::Args) { ++ran; return Value(); });
  rt::publics::set("aThread", Value::array());
  for (const char* bad : {"EzredMod1", "", "Nincsilyen()", "X(Y())", "X(a:=1)", "X(&c)"}) {
    boxes.clear();
    MDOPROC(Value(bad), Value(), Value(), Value(true));
    EXPECT_EQ(boxes, std::vector<std::string>{kNotFound}) << bad;
  }
  EXPECT_TRUE(threads().empty());
  EXPECT_TRUE(logRows().empty());
  boxes.clear();
  MDOPROC(Value("EzredMod1(.T.)"));
  MDOPROC(Value("Foo (1)"));
  ASSERT_TRUE(gui::test::pumpUntil([&] { return ran == 2; }));
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(logRows().size(), 2u);
}

TEST_F(DispatchTest, EveryDispatchIsCheckedAndTakesTheMenuRowsRight) {
  int ran = 0;
  define("TFN", [&](rt::Args) { ++ran; return Value(); });
  struct Case {
    Value user;       // NIL: no nIllKulcs
    Value required;   // the call's own right (third argument)
    Value menuRight;  // the right of the menu row with the same call text
    Value check;      // the fourth argument
    bool runs;
  } cases[] = {
      {Value(3), Value("5"), Value(), Value(true), false},
      {Value(5), Value("5"), Value(), Value(true), true},
      {Value(3), Value("5"), Value(), Value(), false},  // no check flag: checked all the same
      {Value(3), Value(), Value(5), Value(), false},    // a call without a right takes the row's
      {Value(7), Value(), Value(5), Value(), true},
      {Value(), Value("B"), Value(), Value(true), false},  // no user right is no right
      {Value(""), Value("B"), Value(), Value(true), false},
      {Value("AB"), Value("B"), Value(), Value(true), true},
      {Value(), Value(), Value(), Value(true), true},  // nothing required
  };
  for (const Case& c : cases) {
    dispatch_detail::reset();
    rt::publics::release("nIllKulcs");
    if (!c.user.isNil()) rt::publics::set("nIllKulcs", c.user);
    if (!c.menuRight.isNil()) recordMenuRight("tfn()", c.menuRight);
    boxes.clear();
    const int before = ran;
    MDOPROC(Value("TFN()"), Value("Gomb"), c.required, c.check);
    gui::test::pumpUntil([&] { return ran > before; }, c.runs ? 3000 : 50);
    EXPECT_EQ(ran > before, c.runs) << rt::debugString(c.user) << " " << rt::debugString(c.required);
    EXPECT_EQ(boxes.empty(), c.runs);
    if (!c.runs) {
      EXPECT_EQ(boxes, std::vector<std::string>{kNoRight});
    }
  }
  // The start-up's background task is the one call without a check.
  rt::publics::set("nIllKulcs", Value(1));
  recordMenuRight("TFN()", Value(5));
  const int before = ran;
  MDOPROC(Value("TFN()"), Value(), Value(), Value(), Value(true));
  EXPECT_TRUE(gui::test::pumpUntil([&] { return ran > before; }));
}

TEST_F(DispatchTest, AMenuItemGivesCaptionAndRight) {
  rt::publics::set("nIllKulcs", Value("AC"));
  Value seen;
  define("MARGO", [&](rt::Args) {
    seen = currentThreadR()->cargo;
    return Value();
  });
  auto menu = std::make_shared<gui::Menu>();
  menu->addItem("~Bal margó beállítása", MDOPROCBLKM(Value("Margo()")));
  menu->addItem("Jobb", MDOPROCBLKM(Value("Margo()")));
  menu->cargo = Value::array({Value::array({Value("help"), Value("Margo()"), Value("C")}),
                              Value::array({Value("help"), Value("Margo()"), Value("B")})});
  MDOPROC(Value("Margo()"), Value(rt::ObjectPtr(menu)), Value(1), Value(true));
  ASSERT_TRUE(gui::test::pumpUntil([&] { return seen.isArray(); }));
  EXPECT_EQ(seen.asArray()->at(2).asString(), "Bal margó beállítása");
  EXPECT_TRUE(seen.asArray()->at(3).isArray() && seen.asArray()->at(3).asArray()->items.empty());
  EXPECT_EQ(seen.asArray()->at(4).asString(), "Margo()");
  MDOPROC(Value("Margo()"), Value(rt::ObjectPtr(menu)), Value(2), Value(true));
  EXPECT_EQ(boxes, std::vector<std::string>{kNoRight});
  // Another object is no menu: no caption.
  seen = Value();
  MDOPROC(Value("Margo()"), Value(rt::ObjectPtr(gui::Window::createDialog("x", {0, 0}, {10, 10}))));
  ASSERT_TRUE(gui::test::pumpUntil([&] { return seen.isArray(); }));
  EXPECT_EQ(seen.asArray()->at(2).asString(), "");
}

// Functions that open a window (or not) and wait to be let go.
class ThreadChoiceTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    define("HOLDWIN", [this](rt::Args a) {
      const int n = static_cast<int>(a[1].asInt());
      ABLAKNYIT(Value::array({Value(5), Value(5), Value(10), Value(30)}), Value("w" + std::to_string(n)));
      gui::waitUntil([this, n] { return release || closeWin[n]; });
      ABLAKZAR();
      gui::waitUntil([this, n] { return release || endFn[n]; });
      return Value();
    });
    define("HOLD", [this](rt::Args a) {
      const int n = static_cast<int>(a[1].asInt());
      gui::waitUntil([this, n] { return release || endFn[n]; });
      return Value();
    });
  }
  void poke() {
    for (auto& t : threads())
      if (t->task()) gui::wakeTask(*t->task());
  }
  bool closeWin[10] = {};
  bool endFn[10] = {};
};

TEST_F(ThreadChoiceTest, OpenWindowsMakeNewThreadsAnIdleOneIsReused) {
  for (int n = 1; n <= 3; ++n) MDOPROC(Value("HoldWin(" + std::to_string(n) + ")"));
  ASSERT_TRUE(gui::test::pumpUntil([&] {
    auto ts = threads();
    return ts.size() == 3 && std::all_of(ts.begin(), ts.end(), [](auto& t) { return !rt::isEmpty(t->oLastWin); });
  }));
  MDOPROC(Value("HoldWin(4)"));
  ASSERT_EQ(threads().size(), 4u);
  auto second = threads()[1];
  // Closing its window is not enough while the function still runs.
  closeWin[2] = true;
  poke();
  ASSERT_TRUE(gui::test::pumpUntil([&] { return rt::isEmpty(second->oLastWin); }));
  MDOPROC(Value("Hold(5)"));
  ASSERT_EQ(threads().size(), 5u);
  endFn[2] = true;
  poke();
  ASSERT_TRUE(gui::test::pumpUntil([&] { return !second->running(); }));
  EXPECT_TRUE(rt::isEmpty(second->cargo));
  EXPECT_TRUE(rt::isEmpty(second->cProc));
  MDOPROC(Value("Hold(6)"));
  EXPECT_EQ(threads().size(), 5u);
  EXPECT_EQ(second->cProc.asString(), "{||Hold(6)}");
}

TEST_F(ThreadChoiceTest, ABackgroundTaskIsNeverTakenWhileItRuns) {
  rt::publics::set("SMToolTip", Value(true));
  MDOPROC(Value("Hold(1)"), Value(), Value(), Value(), Value(true));
  ASSERT_EQ(threads().size(), 1u);
  auto bg = threads()[0];
  EXPECT_TRUE(bg->lHatterben.logicalOr(false));
  gui::test::pump(20);
  MDOPROC(Value("Hold(2)"));
  ASSERT_EQ(threads().size(), 2u);
  rt::publics::set("SMToolTip", Value(false));
  endFn[1] = true;
  poke();
  ASSERT_TRUE(gui::test::pumpUntil([&] { return !bg->running(); }));
  EXPECT_TRUE(rt::isEmpty(bg->lHatterben));
  EXPECT_EQ(bg->lToolTip.logicalOr(true), false);  // the setting of now reaches the next run
  MDOPROC(Value("Hold(3)"));
  EXPECT_EQ(threads().size(), 2u);
  EXPECT_EQ(std::dynamic_pointer_cast<THREAD_R>(threads()[0]), bg);
}

TEST_F(DispatchTest, StartAndEndRowsOfTheLog) {
  makeLog();
  rt::publics::set("cRogzNev", Value("Kata"));
  rt::clock::setFixedLocal(2026, 3, 4, 10, 20, 30);
  bool done = false;
  define("LOGGED", [&](rt::Args) {
    gui::waitUntil([&] { return release || done; });
    return Value();
  });
  MDOPROC(Value("Logged()"));
  auto rows = logRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "Kata/VAB");
  EXPECT_EQ(rows[0][1], "20260304");
  EXPECT_EQ(rows[0][2], "10:20:30");
  EXPECT_EQ(rows[0][3], "");
  EXPECT_EQ(rows[0][4], "Logged()");
  done = true;
  gui::wakeTask(*threads()[0]->task());
  ASSERT_TRUE(gui::test::pumpUntil([&] { return !threads()[0]->running(); }));
  rows = logRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][3].size(), 8u);
  // Notes: joined by ";" once each.
  for (const char* note : {"a", "bb", "a", "b"}) FLDNAPLOZ(Value(1), Value(note));
  EXPECT_EQ(logRows()[0][5], "a;bb");
  // An end call for a record that is not there writes nothing.
  EXPECT_EQ(FLDNAPLOZ(Value(9)).asInt(), 9);
  EXPECT_EQ(logRows().size(), 1u);
  // A start that was not written (the call text came back) gets no row at the end.
  auto t = std::make_shared<THREAD_R>();
  t->cargo = Value::array({Value("Logged()"), Value(""), Value::array(), Value("Logged()")});
  t->start(Value(rt::CodeBlock::fromFunction([](rt::Args) { return Value(); })));
  ASSERT_TRUE(gui::test::waitThreadEnd(*t));
  EXPECT_EQ(logRows().size(), 1u);
  rt::clock::setFixed(std::nullopt);
}

TEST_F(DispatchTest, WithoutALogTableAtTheFirstCallNothingIsLoggedThatRun) {
  int ran = 0;
  define("TFN", [&](rt::Args) { ++ran; return Value(); });
  EXPECT_EQ(FLDNAPLOZ(Value("TFN()")).asString(), "TFN()");
  makeLog();
  MDOPROC(Value("TFN()"));
  ASSERT_TRUE(gui::test::pumpUntil([&] { return ran == 1; }));
  EXPECT_TRUE(logRows().empty());
  EXPECT_TRUE(rt::publics::get("FeldNapl").isArray());
}

TEST_F(DispatchTest, DoprocRunsHereWithOrWithoutLogRows) {
  makeLog();
  Value seenProc;
  define("HERE", [&](rt::Args a) {
    rt::findVar("cProc", seenProc);
    EXPECT_EQ(a[1].asString(), "x");
    return Value();
  });
  DOPROC(Value("Here('x')"));
  EXPECT_TRUE(seenProc.isBlock());
  auto rows = logRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][4], "Here('x')");
  EXPECT_EQ(rows[0][3].size(), 8u);
  DOPROC(Value("Here('x')"), Value(true));
  EXPECT_EQ(logRows().size(), 1u);
  DOPROC(Value("Here(x)"));
  EXPECT_EQ(boxes, std::vector<std::string>{kNotFound});
  EXPECT_EQ(logRows().size(), 1u);
}

// A menu whose rows all start `call` with the rights given, one row each.
std::shared_ptr<gui::Menu> menuOf(const std::string& call, std::vector<Value> rights) {
  auto menu = std::make_shared<gui::Menu>();
  menu->cargo = Value::array();
  for (const Value& r : rights) {
    menu->addItem("Sor", MDOPROCBLKM(Value(call)));
    menu->cargo.asArray()->items.push_back(Value::array({Value("help"), Value(call), r}));
    recordMenuRight(call, r);
  }
  return menu;
}

// Picks a row as the user does: the menu's event, handled by the event loop of this thread.
bool choose(gui::Menu& menu, int pos) {
  if (!menu.selectItem(pos)) return false;
  while (gui::pendingEvents() > 0) gui::dispatchEvent(gui::nextEvent(0));
  return true;
}

TEST_F(DispatchTest, AMenuRowStartsEntryPointsOnly) {
  makeLog();
  rt::publics::set("nIllKulcs", Value(9));
  rt::publics::set("aThread", Value::array());
  const std::filesystem::path cwd = std::filesystem::current_path();
  // Planted rows: a command, a compiled text, the dispatcher itself with the background flag.
  int probes = 0;
  define("PROBE", [&](rt::Args) { ++probes; return Value(); });
  recordMenuRight("Probe()", Value(9));
  std::vector<std::string> calls = {"RUNCMD('sh -c \"id > owned.txt\"')", "TYPE('MEMOWRIT(\"ran.txt\",\"ran\")')",
                                    "MDOPROC('Probe(2)',,,,.T.)", "DOPROC('Probe(2)')"};
  size_t entries = 0;
  for (const std::string& name : rt::registeredFunctions()) {
    if (rt::isEntryPoint(name)) ++entries;
    else calls.push_back(name + "()");
  }
  for (const std::string& call : calls) {
    auto menu = menuOf(call, {Value(0)});
    boxes.clear();
    ASSERT_TRUE(choose(*menu, 1));
    EXPECT_EQ(boxes, std::vector<std::string>{kNotFound}) << call;
  }
  EXPECT_TRUE(threads().empty());
  EXPECT_TRUE(logRows().empty());
  EXPECT_EQ(probes, 0);
  for (const char* f : {"owned.txt", "ran.txt"}) {
    EXPECT_FALSE(std::filesystem::exists(dir_ / f)) << f;
    EXPECT_FALSE(std::filesystem::exists(cwd / f)) << f;
  }
  for (const char* f : {"RUNCMD", "MEMOWRIT", "FERASE", "FRENAME", "SETPRTO", "AGP_RUNSHELL", "TYPE", "MDOPROC", "DOPROC"})
    EXPECT_FALSE(rt::isEntryPoint(f)) << f;
  EXPECT_GT(entries, 30u);
  EXPECT_LT(entries, calls.size());
}

TEST_F(DispatchTest, TheProgramsOwnMenusNameEntryPointsOnly) {
  std::vector<std::string> calls = menugen_detail::planCalls();
  // Every row of the plan that starts something, with the main bar's own calls after them.
  EXPECT_GE(calls.size(), 69u);
  for (const std::string& c : mainbar_detail::dispatchedCalls()) calls.push_back(c);
  for (const std::string& c : calls) {
    const auto parsed = parseCallText(c);
    ASSERT_TRUE(parsed) << c;
    EXPECT_TRUE(rt::isEntryPoint(parsed->name)) << c;
  }
}

TEST_F(DispatchTest, MarginSheetJobsStartFromAMenuRow) {
  makeLog();
  rt::publics::set("nIllKulcs", Value(9));
  for (const char* call : {"WebShop()", "AgtorarExp()", "AgtorarImp()"}) {
    auto menu = menuOf(call, {Value(0)});
    boxes.clear();
    ASSERT_TRUE(choose(*menu, 1));
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), kNotFound), 0) << call;
    ASSERT_FALSE(threads().empty()) << call;
    // The workbook dialog of the import and the update is left unanswered.
    auto t = threads().back();
    gui::test::pumpUntil([&] {
      if (QWidget* d = gui::activeStandardDialog()) QMetaObject::invokeMethod(d, "reject", Qt::QueuedConnection);
      return !t->running();
    }, 5000);
    EXPECT_FALSE(t->running()) << call;
  }
  const auto rows = logRows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][4], "WebShop()");
  EXPECT_EQ(rows[1][4], "AgtorarExp()");
  EXPECT_EQ(rows[2][4], "AgtorarImp()");
}

TEST_F(DispatchTest, RightsBelongToTheFunctionNotToTheSpelling) {
  makeLog();
  int ran = 0;
  define("PROBE", [&](rt::Args) { ++ran; return Value(); });
  rt::publics::set("nIllKulcs", Value(1));
  recordMenuRight("Probe(2)", Value(9));
  recordMenuRight("Probe(3)", Value());  // a row without a right opens nothing elsewhere
  for (const char* call : {"Probe(2)", "Probe(2.0)", "Probe(2,)", "PROBE(+2)", "Probe('2')", "probe ( 2 )", "Probe()"}) {
    boxes.clear();
    MDOPROC(Value(call));  // a checklist button: no right of its own
    EXPECT_EQ(boxes, std::vector<std::string>{kNoRight}) << call;
    boxes.clear();
    DOPROC(Value(call));
    EXPECT_EQ(boxes, std::vector<std::string>{kNoRight}) << call;
  }
  // A letter right is not held by a numeric user.
  dispatch_detail::reset();
  recordMenuRight("Probe()", Value("X"));
  boxes.clear();
  MDOPROC(Value("Probe()"));
  EXPECT_EQ(boxes, std::vector<std::string>{kNoRight});
  EXPECT_EQ(ran, 0);
  EXPECT_TRUE(logRows().empty());
  EXPECT_TRUE(threads().empty());

  // Two rows of one call text: the open row opens, the row with a level keeps it.
  dispatch_detail::reset();
  rt::publics::set("nIllKulcs", Value(3));
  auto menu = menuOf("Probe(1)", {Value(5), Value(0)});
  boxes.clear();
  ASSERT_TRUE(choose(*menu, 2));
  ASSERT_TRUE(gui::test::pumpUntil([&] { return ran == 1; }));
  EXPECT_TRUE(boxes.empty());
  ASSERT_TRUE(choose(*menu, 1));
  EXPECT_EQ(boxes, std::vector<std::string>{kNoRight});
  // Without a row of its own the strictest row counts.
  boxes.clear();
  MDOPROC(Value("Probe(1)"));
  EXPECT_EQ(boxes, std::vector<std::string>{kNoRight});
  EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace vab::testing
