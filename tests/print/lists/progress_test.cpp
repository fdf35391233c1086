// The progress window: opening with its texts and counts, the throttled bar and percentage, the
// time and status lines, the stop button and Esc, nesting, reuse, and one stack per thread.
#include <chrono>
#include <map>
#include <thread>

#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/fiber.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "platform/rt/clock.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "print/lists/progress.h"
#include "util/entry_check.h"
#include "print/print_area_support.h"

namespace vab::test {
namespace {

using rt::Value;
using namespace std::chrono_literals;

// A function thread of the program's class, with the last-key member the window sets.
class WorkerThread : public gui::FunctionThread {
 public:
  std::string className() const override { return "THREAD_R"; }
  Value getMember(std::string_view name) override {
    return rt::upperName(name) == "NLASTKEY" ? nLastKey : gui::FunctionThread::getMember(name);
  }
  void setMember(std::string_view name, const Value& v) override {
    if (rt::upperName(name) == "NLASTKEY") nLastKey = v;
    else gui::FunctionThread::setMember(name, v);
  }
  Value nLastKey = Value(5);
};

class ProgressTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    rt::publics::set("R_Nyelv", Value(1));
    rt::clock::setFixedLocal(2026, 3, 2, 10, 0, 0);
    open_ = std::make_unique<StandIn>("ABLAKNYIT", [this](rt::Args a) {
      titles.push_back(a[2].isArray() ? a[2].asArray()->at(1).stringOr("") : "");
      bottoms.push_back(a[1].asArray()->at(3).asNumber());
      auto w = gui::Window::createDialog("", {0, 0}, {areaWidth, 240});
      windows[rt::currentTask().id()].push_back(w);
      return Value(rt::ObjectPtr(w));
    });
    close_ = std::make_unique<StandIn>("ABLAKZAR", [this](rt::Args) {
      auto& mine = windows[rt::currentTask().id()];
      if (!mine.empty()) {
        mine.back()->destroy();
        mine.pop_back();
      }
      return Value();
    });
    wait_ = std::make_unique<StandIn>("WAITICON", [this](rt::Args) {
      if (!caller) caller = gui::Window::createDialog("caller", {0, 0}, {100, 100});
      return Value(rt::ObjectPtr(caller));
    });
    normal_ = std::make_unique<StandIn>("NORMALICON", [this](rt::Args a) {
      normalised.push_back(a[1]);
      return Value();
    });
  }
  void TearDown() override {
    while (!progressWindowsOfThread().empty()) MOZIZ(Value("U"));
    for (auto& [id, ws] : windows)
      for (auto& w : ws) w->destroy();
    if (caller) caller->destroy();
    open_.reset();
    close_.reset();
    wait_.reset();
    normal_.reset();
    table::workAreas().closeAll();
    rt::clock::setFixed(std::nullopt);
    PrintTest::TearDown();
  }

  std::shared_ptr<Mozi> top() {
    auto all = progressWindowsOfThread();
    return all.empty() ? nullptr : all.back();
  }
  std::vector<std::string> lines(const Mozi& m) {
    std::vector<std::string> out;
    for (auto& s : m.aStatic) out.push_back(s->caption());
    return out;
  }
  // A table of `n` records as the current work area.
  void tableOf(int n) {
    const std::string path = file("T.DBF");
    table::createTable(path, {{"KOD", 'C', 4, 0}});
    table::OpenSpec spec;
    spec.file = path;
    spec.alias = "T";
    table::workAreas().use(spec);
    for (int i = 0; i < n; ++i) table::workAreas().currentArea()->append();
  }
  bool step(double n, const Value& text = {}) { return MOZIZ(Value::number(n, 0), text); }

  double areaWidth = 600;
  std::vector<std::string> titles;
  std::vector<double> bottoms;
  std::map<int, std::vector<std::shared_ptr<gui::Window>>> windows;
  std::shared_ptr<gui::Window> caller;
  std::vector<Value> normalised;

 private:
  std::unique_ptr<StandIn> open_, close_, wait_, normal_;
};

TEST_F(ProgressTest, OpenShowsTheTextLinesAndTheCount) {
  struct Case {
    int lang;
    Value text;
    Value count;
    std::vector<std::string> want;
    double bottom;
  };
  const std::vector<Case> cases = {
      {1, Value(), Value(250), {"Adatok kigyűjtése folyik ...", "250 db adatsor van"}, 17},
      {2, Value(), Value(7), {"Datenbearbeitung...", "7 Einträge"}, 17},
      {3, Value(), Value(7), {"Data processing in progress", "7 records"}, 17},
      {1, Value("Számlák|2026. év"), Value(3), {"Számlák", "2026. év folyik ...", "3 db adatsor van"}, 18},
      {1, Value("Üres"), Value(0), {"Üres folyik ...", "1 db adatsor van"}, 17},
  };
  for (const auto& c : cases) {
    rt::publics::set("R_Nyelv", Value(c.lang));
    EXPECT_FALSE(MOZIZ(Value("E"), c.text, Value(), Value(), c.count));
    auto m = top();
    ASSERT_TRUE(m && m->window);
    EXPECT_EQ(lines(*m), c.want);
    EXPECT_EQ(bottoms.back(), c.bottom) << c.want[0];
    EXPECT_TRUE(m->window->isVisible());
    EXPECT_FALSE(m->oStopButton);
    EXPECT_EQ(m->oTxtBG->caption(), "  0 %");
    EXPECT_EQ(titles.back(), c.lang == 1 ? "Adatok feldolgozása" : c.lang == 2 ? "Datenbearbeitung" : "Data processing");
    MOZIZ(Value("U"));
  }
  EXPECT_TRUE(progressWindowsOfThread().empty());
  EXPECT_TRUE(windows[rt::currentTask().id()].empty());
}

TEST_F(ProgressTest, CountComesFromTheAreaAndTitleFromAnIndexCaller) {
  tableOf(37);
  MOZIZ(Value("E"), Value("Keresés"));
  EXPECT_EQ(top()->nRekDb, 37);
  EXPECT_EQ(lines(*top()).back(), "37 db adatsor van");
  {
    rt::ProcFrame frame("INDJELZ");
    MOZIZ(Value("E"), Value("Index"), Value("T"), Value(), Value());
  }
  EXPECT_EQ(titles.back(), "Indexállomány felépítése");
  EXPECT_EQ(top()->nDBWork.stringOr(""), "T");
  EXPECT_EQ(top()->nRekDb, 37);
}

TEST_F(ProgressTest, FrameWidthFollowsTheDrawingArea) {
  for (auto [area, frame] : std::vector<std::pair<double, double>>{{600, 402}, {700, 602}, {900, 802}}) {
    areaWidth = area;
    MOZIZ(Value("E"), Value("x"), Value(), Value(), Value(10));
    EXPECT_EQ(top()->oBox->size().width, frame) << area;
    EXPECT_EQ(top()->nCsikMeretX, frame - 2);
    MOZIZ(Value("U"));
  }
}

TEST_F(ProgressTest, BarIsThrottledNeverShrinksAndEndsFull) {
  MOZIZ(Value("E"), Value("x"), Value(), Value(), Value(400));  // 400 pixels: one per record
  auto m = top();
  for (int i = 1; i <= 9; ++i) step(i);  // quick reports, under 10 pixels: nothing drawn
  EXPECT_EQ(m->oCsik->size().width, 1);
  rt::clock::advance(250ms);
  step(10);  // grown by a pixel after 0.2 second
  EXPECT_EQ(m->oCsik->size().width, 10);
  EXPECT_EQ(m->oTxtBG->caption(), "  3 %");  // 2.5 rounded
  step(15);
  EXPECT_EQ(m->oCsik->size().width, 10);
  step(20);  // ten pixels at once
  EXPECT_EQ(m->oCsik->size().width, 20);
  rt::clock::advance(600ms);
  step(5);  // due by time, but a bar never shrinks
  EXPECT_EQ(m->oCsik->size().width, 20);
  step(180);  // 45 per cent: both texts show it across the middle
  EXPECT_EQ(m->oTxtBG->caption(), " 45 %");
  EXPECT_TRUE(m->oTxtFG->isVisible());
  EXPECT_EQ(m->oTxtFG->caption(), " 45 %");
  step(900);  // beyond the count: full at once
  EXPECT_EQ(m->oCsik->size().width, 400);
  EXPECT_EQ(m->oTxtFG->caption(), "100 %");
  EXPECT_FALSE(m->oTxtBG->isVisible());
}

TEST_F(ProgressTest, TimeAndStatusLines) {
  MOZIZ(Value("E"), Value("x"), Value(), Value(), Value(100));
  auto m = top();
  rt::clock::advance(600ms);
  step(5, Value("3 db kiválasztott"));
  EXPECT_EQ(m->oIdoIro->caption(), "");  // not before the first whole second
  EXPECT_EQ(m->oKivDb->caption(), "3 db kiválasztott");
  rt::clock::advance(4400ms);
  step(10, Value("3 db"));  // a beginning of the shown text counts as the same
  EXPECT_EQ(m->oIdoIro->caption(), "Eltelt idő :  0:05        Várható hátralévő :  0:45");
  EXPECT_EQ(m->oKivDb->caption(), "3 db kiválasztott");
  rt::clock::advance(1s);
  MOZIZ(Value::number(0, 0), Value(""), Value(), Value(), Value(), Value(), Value("alap"));
  EXPECT_EQ(m->oIdoIro->caption(), "Eltelt idő :  0:06        Várható hátralévő :  ");
  EXPECT_EQ(m->oKivDb->caption(), "alap");
}

TEST_F(ProgressTest, RunAcrossMidnightStopsTheClockButNotTheBar) {
  rt::clock::setFixedLocal(2026, 3, 2, 23, 59, 58);
  MOZIZ(Value("E"), Value("x"), Value(), Value(), Value(400));
  auto m = top();
  rt::clock::advance(1500ms);
  step(100);
  EXPECT_EQ(m->oIdoIro->caption(), "Eltelt idő :  0:01        Várható hátralévő :  0:05");
  rt::clock::advance(1s);  // past midnight: the elapsed time would be negative
  step(200);
  EXPECT_EQ(m->oCsik->size().width, 200);
  EXPECT_EQ(m->oIdoIro->caption(), "Eltelt idő :  0:01        Várható hátralévő :  0:05");
}

TEST_F(ProgressTest, CallerMovesTheWindowByItsVariables) {
  MOZIZ(Value("E"), Value("x"), Value(), Value(), Value(10));
  const gui::Point plain = top()->window->position();
  MOZIZ(Value("U"));
  rt::PrivateScope scope;
  scope.declare("nMoziYEltol", Value(30));
  scope.declare("nMoziXEltol", Value(-12));
  MOZIZ(Value("E"), Value("x"), Value(), Value(), Value(10));
  EXPECT_EQ(top()->window->position(), (gui::Point{plain.x - 12, plain.y + 30}));
}

TEST_F(ProgressTest, NestedWindowsAndReuse) {
  MOZIZ(Value("E"), Value("Külső"), Value(), Value(), Value(100));
  auto outer = top();
  MOZIZ(Value("E"), Value("Belső"), Value(), Value(), Value(10));
  auto inner = top();
  ASSERT_NE(outer, inner);
  rt::clock::advance(1s);
  step(10);
  EXPECT_EQ(inner->oTxtFG->caption(), "100 %");
  EXPECT_EQ(outer->oCsik->size().width, 1);
  MOZIZ(Value("U"));
  ASSERT_EQ(top(), outer);
  EXPECT_FALSE(outer->window->destroyed());
  rt::clock::advance(1s);
  step(50);
  EXPECT_EQ(outer->oTxtBG->caption(), " 50 %");

  // Kept for the next step: the same window starts again with new texts and count.
  rt::publics::set("R_Nyelv", Value(2));
  MOZIZ(Value("U"), Value(true));
  ASSERT_EQ(top(), outer);
  MOZIZ(Value("E"), Value("Zweiter|Schritt"), Value(), Value(), Value(20), Value(true));
  ASSERT_EQ(top(), outer);
  EXPECT_EQ(progressWindowsOfThread().size(), 1u);
  // The window had one text line: its second static is the count line, and the count stays.
  EXPECT_EQ(lines(*outer), (std::vector<std::string>{"Zweiter", "       20 Rekord"}));
  EXPECT_EQ(outer->oCsik->size().width, 1);
  EXPECT_EQ(outer->oTxtBG->caption(), "  0 %");
  EXPECT_TRUE(outer->oTxtBG->isVisible());
  EXPECT_FALSE(outer->oTxtFG->isVisible());
  EXPECT_EQ(outer->oIdoIro->caption(), "");
  MOZIZ(Value("U"));
  EXPECT_TRUE(progressWindowsOfThread().empty());
  // Without a window open, updates and closes do nothing; other codes too.
  EXPECT_FALSE(step(5));
  EXPECT_FALSE(MOZIZ(Value("U")));
  EXPECT_FALSE(MOZIZ(Value("X")));
  EXPECT_TRUE(progressWindowsOfThread().empty());
}

// Closing goes to the progress window itself: a window the job opened after it stays up.
TEST_F(ProgressTest, CloseTakesItsOwnWindowWhenAnotherIsOnTop) {
  StandIn stackTop("GETLASTWIN1", [this](rt::Args) {
    auto& mine = windows[rt::currentTask().id()];
    return mine.empty() ? Value() : Value(rt::ObjectPtr(mine.back()));
  });
  MOZIZ(Value("E"), Value("Job"), Value(), Value(), Value(10));
  auto progress = top()->window;
  rt::callFunction("ABLAKNYIT", {Value::array({Value(5), Value(5), Value(10), Value(30)}), Value::array({Value("Later")})});
  auto later = windows[rt::currentTask().id()].back();
  ASSERT_NE(later, progress);
  MOZIZ(Value("U"));
  EXPECT_TRUE(progress->destroyed());
  EXPECT_FALSE(later->destroyed());
  EXPECT_TRUE(progressWindowsOfThread().empty());
  // On top, it is closed through the window stack as before.
  windows[rt::currentTask().id()].pop_back();
  later->destroy();
  MOZIZ(Value("E"), Value("Again"), Value(), Value(), Value(10));
  auto again = top()->window;
  const size_t before = windows[rt::currentTask().id()].size();
  MOZIZ(Value("U"));
  EXPECT_TRUE(again->destroyed());
  EXPECT_EQ(windows[rt::currentTask().id()].size(), before - 1);
}

TEST_F(ProgressTest, StopButtonAndEscOnAFunctionThread) {
  auto t = std::make_shared<WorkerThread>();
  std::vector<bool> results;
  std::vector<Value> lastKeys;
  std::shared_ptr<Mozi> m;
  bool go = false;
  t->start([&] {
    MOZIZ(Value("E"), Value(), Value(), Value(true), Value(100));
    m = top();
    lastKeys.push_back(t->nLastKey);
    for (int round = 0; round < 2; ++round) {
      gui::waitUntil([&] { return go; });
      go = false;
      rt::clock::advance(1s);
      results.push_back(step(10 + round));
      lastKeys.push_back(t->nLastKey);
    }
    MOZIZ(Value("U"));
  });
  ASSERT_TRUE(gui::test::pumpUntil([&] { return m != nullptr; }));
  ASSERT_TRUE(m->oStopButton);
  EXPECT_EQ(m->oStopButton->caption(), " Megállít ");
  EXPECT_TRUE(m->oElozoWindow == caller);
  m->oStopButton->click();
  go = true;
  ASSERT_TRUE(gui::test::pumpUntil([&] { return results.size() == 1; }));
  t->nLastKey = Value(0);
  gui::postKey(*t->task(), gui::key::Esc);
  go = true;
  ASSERT_TRUE(gui::test::waitThreadEnd(*t));
  EXPECT_EQ(results, (std::vector<bool>{true, true}));
  // 0 at opening, 27 after the button; Esc leaves it as it was.
  EXPECT_EQ(lastKeys[0].numberOr(-1), 0);
  EXPECT_EQ(lastKeys[1].numberOr(-1), 27);
  EXPECT_EQ(lastKeys[2].numberOr(-1), 0);
  ASSERT_EQ(normalised.size(), 1u);  // the caller's pointer given back at the close
  EXPECT_TRUE(normalised[0].asObject() == caller);
}

TEST_F(ProgressTest, WithoutStopButtonOnlyTheCountReportSeesEsc) {
  MOZIZ(Value("E"), Value("x"), Value(), Value(), Value(100));
  gui::postKey(rt::currentTask(), gui::key::Esc);
  rt::clock::advance(1s);
  EXPECT_FALSE(step(10));
  EXPECT_EQ(gui::pendingEvents(), 1u);  // not looked at
  rt::clock::advance(1s);
  detail::resetKivdbir();
  std::vector<Value> args{Value(20), Value(4), Value(), Value()};
  rt::callFunction("KIVDBIR", rt::Args(std::span<Value>(args)));
  EXPECT_TRUE(args[3].logicalOr(false));
  EXPECT_EQ(gui::pendingEvents(), 0u);
  EXPECT_EQ(top()->oKivDb->caption(), "4 db kiválasztott");
}

TEST_F(ProgressTest, EachThreadHasItsOwnWindows) {
  struct Run {
    std::shared_ptr<gui::FunctionThread> thread;
    std::shared_ptr<Mozi> window;
    size_t stackSize = 0;
    bool done = false;
  };
  Run a, b;
  bool go = false;
  auto body = [&](Run& r, double count, double pos) {
    return [&r, &go, count, pos, this] {
      MOZIZ(Value("E"), Value("x"), Value(), Value(), Value::number(count, 0));
      r.window = top();
      gui::waitUntil([&] { return go; });
      rt::clock::advance(1s);
      step(pos);
      r.stackSize = progressWindowsOfThread().size();
      MOZIZ(Value("U"));
      r.done = progressWindowsOfThread().empty();
    };
  };
  MOZIZ(Value("E"), Value("main"), Value(), Value(), Value(100));
  a.thread = gui::test::startThread(body(a, 10, 10));
  b.thread = gui::test::startThread(body(b, 100, 10));
  ASSERT_TRUE(gui::test::pumpUntil([&] { return a.window && b.window; }));
  EXPECT_NE(a.window, b.window);
  EXPECT_EQ(a.window->window->ownerTask(), a.thread->task());
  EXPECT_EQ(b.window->window->ownerTask(), b.thread->task());
  go = true;
  gui::wakeTask(*a.thread->task());
  gui::wakeTask(*b.thread->task());
  ASSERT_TRUE(gui::test::waitThreadEnd(*a.thread));
  ASSERT_TRUE(gui::test::waitThreadEnd(*b.thread));
  EXPECT_EQ(a.stackSize, 1u);
  EXPECT_EQ(b.stackSize, 1u);
  EXPECT_TRUE(a.done && b.done);
  EXPECT_EQ(a.window->oTxtFG, nullptr);  // closed and emptied
  ASSERT_EQ(progressWindowsOfThread().size(), 1u);
  EXPECT_EQ(top()->oCsik->size().width, 1);  // the main thread's bar saw none of their steps
  EXPECT_EQ(lines(*top()).front(), "main folyik ...");
}

TEST_F(ProgressTest, ARunOffTheGuiThreadShowsNothing) {
  bool opened = true;
  std::thread worker([&] {
    opened = MOZIZ(Value("E"), Value("háttér"), Value(), Value(true), Value(10)) || !progressWindowsOfThread().empty();
    MOZIZ(Value::number(10, 0));
    MOZIZ(Value("U"));
  });
  worker.join();
  EXPECT_FALSE(opened);
  EXPECT_TRUE(titles.empty());  // no window was asked for
}

}  // namespace
}  // namespace vab::test
