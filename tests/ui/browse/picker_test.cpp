#include "ui/browse/picker.h"

#include <QTimer>
#include <map>

#include "platform/gui/browse.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "ui/browse/abrowsedata.h"
#include "ui/browse/browse_fixture.h"
#include "ui/browse/columns.h"
#include "ui/browse/headings.h"
#include "ui/browse/pickermenus.h"
#include "ui/ui_test_support.h"
#include "util/codepage_conv.h"

using namespace vab;
using namespace vab::testing;
using browse::ABrowseData;
using rt::Value;
namespace key = gui::key;

namespace {

// A close request to the picker's window instead of a key.
constexpr int kClose = -1000;

class PickerTest : public BrowseTest {
 protected:
  void SetUp() override {
    BrowseTest::SetUp();
    gui::test::app();
    provide("RMAXROW", [](rt::Args) { return Value(30); });
    // The window stack stands above this layer: a plain dialog in the calling thread.
    provide("ABLAKNYIT", [this](rt::Args a) {
      auto w = gui::Window::createDialog(a[2].stringOr("?"), {0, 0}, {640, 400});
      opened.push_back(w);
      return Value(rt::ObjectPtr(w));
    });
    // The column filter's condition dialog: amounts up to `upTo`.
    provide("AGETINP", [this](rt::Args) {
      rt::varRef("aGet")->asArray()->items[2] = Value::number(upTo);
      return Value(3);
    });
  }
  void TearDown() override {
    browse::setPickerSlot(Value());
    rt::currentTask().errorBlock = Value();
    BrowseTest::TearDown();
  }

  // Rows {name, amount, mark}.
  static Value rowsOf(std::vector<std::pair<std::string, double>> v, bool marks = true) {
    std::vector<Value> r;
    for (auto& [name, amount] : v) {
      std::vector<Value> row{Value(name), Value::number(amount)};
      if (marks) row.emplace_back(false);
      r.push_back(Value::array(row));
    }
    return Value::array(r);
  }
  static Value fruit(bool marks = true) { return rowsOf({{"alma", 10}, {"körte", 20}, {"szilva", 30}}, marks); }
  static browse::PickerCall call(const Value& rows, const Value& mode, const Value& title = Value("Gyümölcs")) {
    browse::PickerCall c;
    c.aWindow = arr({Value(1), Value(0), Value(23), Value(79), Value(), Value(true), Value(3), Value(1)});
    c.xTitle = title;
    c.aHeadings = arr({Value("Név"), Value("Összeg")});
    c.xResultMode = mode;
    c.aArray = rows;
    return c;
  }
  static std::vector<std::string> flags(const Value& rows) {
    std::vector<std::string> out;
    for (const Value& r : rows.asArray()->items)
      if (r.asArray()->items.back().logicalOr(false)) out.push_back(r.asArray()->items[0].asString());
    return out;
  }
  static std::vector<std::string> names(const Value& rows) {
    std::vector<std::string> out;
    for (const Value& r : rows.asArray()->items) out.push_back(r.asArray()->items[0].asString());
    return out;
  }
  static std::shared_ptr<gui::BrowseControl> gridIn(gui::Window& w) {
    for (auto& c : gui::test::controls(w))
      if (auto g = std::dynamic_pointer_cast<gui::BrowseControl>(c)) return g;
    return nullptr;
  }
  static std::shared_ptr<ABrowseData> stateOf(gui::Window& w) { return browse::asPickerData(w.cargo); }

  // Runs `body` in a function thread whose thread object keeps picker links; `drive` acts on the
  // picker's window once its state is in place, then the thread must end.
  void run(const std::function<void()>& body, const std::function<void(gui::FunctionThread&, gui::Window&)>& drive,
           std::shared_ptr<TestThreadR> th = nullptr) {
    std::string failure;
    if (!th) th = std::make_shared<TestThreadR>();
    th->start([&] {
      try {
        body();
      } catch (const std::exception& e) {
        failure = e.what();
      }
    });
    auto w = gui::test::waitWindow(*th);
    ASSERT_TRUE(w) << failure;
    ASSERT_TRUE(gui::test::pumpUntil([&] { return w->cargo.isObject() && gridIn(*w) && gridIn(*w)->isVisible(); }));
    drive(*th, *w);
    ASSERT_TRUE(gui::test::waitThreadEnd(*th));
    EXPECT_EQ(failure, "");
  }
  // The keys in turn, each after the previous one has been read: work queued behind each key
  // runs when the picker next waits, and the next key waits for it.
  static void press(gui::FunctionThread& t, gui::Window& w, std::vector<int> keys) {
    for (int k : keys) {
      if (!t.running()) return;
      if (k == kClose) gui::postEvent(std::static_pointer_cast<gui::Control>(w.self()), gui::ev::Quit);
      else gui::test::sendKey(t, k);
      auto read = std::make_shared<bool>(false);
      gui::postWork(*t.task(), [read] { *read = true; });
      gui::test::pumpUntil([&] { return !t.running() || *read; }, 3000);
    }
  }

  std::vector<std::shared_ptr<gui::Window>> opened;
  double upTo = 0;
};

TEST_F(PickerTest, EnterGivesTheResultOfTheModeAndLeavingGivesFalse) {
  struct Case {
    Value mode;
    bool columnValue;
    std::vector<int> keys;
    Value want;
  } cases[] = {
      {Value(true), false, {key::Down, key::Enter}, Value(true)},
      {Value(false), false, {key::Down, key::Enter}, Value("körte")},
      {Value(false), true, {key::Down, key::Right, key::Enter}, Value::number(20)},
      {Value(), false, {key::Down, key::Down, key::Enter}, Value(3)},
      {Value("x"), false, {key::Down, key::Enter}, Value(2)},
      {Value(true), false, {key::Down, key::Esc}, Value(false)},
      {Value(), false, {key::Esc}, Value(false)},
      {Value(false), false, {key::Down, kClose}, Value(false)},
  };
  for (const Case& k : cases) {
    Value result;
    std::shared_ptr<gui::Window> w;
    run([&] {
          browse::PickerCall c = call(fruit(), k.mode);
          c.lColumnValue = Value(k.columnValue);
          result = browse::AVALASZT(c);
        },
        [&](gui::FunctionThread& t, gui::Window& win) { press(t, win, k.keys); });
    EXPECT_TRUE(rt::valuesEqual(result, k.want, true)) << rt::debugString(result) << " for " << rt::debugString(k.want);
    ASSERT_FALSE(opened.empty());
    EXPECT_TRUE(opened.back()->destroyed()) << "the window is closed";
  }
}

TEST_F(PickerTest, PlusMarksAndMovesDownMinusUnmarksAndTheFootingFollows) {
  Value rows = fruit();
  Value result;
  std::vector<std::string> footings;
  run([&] {
        browse::PickerCall c = call(rows, Value());
        c.xFooting = Value("9999");
        result = browse::AVALASZT(c);
      },
      [&](gui::FunctionThread& t, gui::Window& w) {
        auto g = gridIn(w);
        auto footing = [&] { return g->browse().getColumn(g->browse().colCount())->footing; };
        press(t, w, {'+', '+'});
        footings.push_back(footing());
        press(t, w, {'+', '+'});  // the last row stays the current one
        footings.push_back(footing());
        press(t, w, {key::Up, '-'});
        footings.push_back(footing());
        press(t, w, {key::Enter});
      });
  EXPECT_EQ(footings, (std::vector<std::string>{"Kijelölt :  30", "Kijelölt :  60", "Kijelölt :  40"}));
  EXPECT_EQ(flags(rows), (std::vector<std::string>{"alma", "szilva"}));
  EXPECT_TRUE(rt::valuesEqual(result, Value(3), true)) << "'-' moved the cursor down again";
}

TEST_F(PickerTest, CtrlDownMovesTheRowAndItsParallelElementInTheFirstColumnOnly) {
  struct Case {
    bool with;
    std::vector<int> keys;
    std::vector<std::string> want;
    std::vector<double> wantWith;
  } cases[] = {
      {true, {gui::key::ctrl(key::Down), gui::key::ctrl(key::Down), gui::key::ctrl(key::Down), key::ctrl(key::Up)},
       {"körte", "alma", "szilva"}, {2, 1, 3}},
      {true, {key::Right, gui::key::ctrl(key::Down)}, {"alma", "körte", "szilva"}, {1, 2, 3}},
      {false, {gui::key::ctrl(key::Down)}, {"alma", "körte", "szilva"}, {}},
  };
  for (const Case& k : cases) {
    Value rows = fruit(false);
    Value with = k.with ? arr({Value(1), Value(2), Value(3)}) : Value();
    run([&] {
          browse::PickerCall c = call(rows, Value());
          c.aMoveWith = with;
          browse::AVALASZT(c);
        },
        [&](gui::FunctionThread& t, gui::Window& w) {
          press(t, w, k.keys);
          press(t, w, {key::Esc});
        });
    EXPECT_EQ(names(rows), k.want);
    for (size_t i = 0; i < k.wantWith.size(); ++i) EXPECT_EQ(with.asArray()->items[i].numberOr(0), k.wantWith[i]) << i;
  }
}

TEST_F(PickerTest, CursorFollowsAMovedRow) {
  Value rows = fruit(false);
  Value result;
  run([&] {
        browse::PickerCall c = call(rows, Value());
        c.aMoveWith = arr({Value(1), Value(2), Value(3)});
        result = browse::AVALASZT(c);
      },
      [&](gui::FunctionThread& t, gui::Window& w) {
        press(t, w, {key::ctrl(key::Down), key::ctrl(key::Down), key::ctrl(key::Down)});
        press(t, w, {key::Enter});
      });
  EXPECT_EQ(names(rows), (std::vector<std::string>{"körte", "szilva", "alma"}));
  EXPECT_TRUE(rt::valuesEqual(result, Value(3), true)) << rt::debugString(result);
}

// aAVGet {edit spec {own value, argument, when}, edit block, move}: Enter edits the cell, and an
// edit ended with Enter opens the next cell in the move's direction until the rows end.
TEST_F(PickerTest, EnterEditsCellsInAChainAlongTheMove) {
  struct Case {
    const char* what;
    int column;          // the column aAVGet describes
    int ends;            // what the edit block answers
    int skipRow;         // a row whose when-block refuses (0 none)
    std::vector<int> edited;
  } cases[] = {
      {"down to the last row", 1, key::Enter, 0, {1, 2, 3}},
      {"a refused row is passed over", 1, key::Enter, 2, {1, 3}},
      {"a refused last row ends the chain", 1, key::Enter, 3, {1, 2}},
      {"an edit left with Esc stays", 1, key::Esc, 0, {1}},
      {"no description for the column", 2, key::Enter, 0, {}},
  };
  for (const Case& k : cases) {
    Value rows = fruit(false);
    std::vector<int> edited;
    std::map<int, int> asked;  // when-block calls by row
    Value result = Value(1);
    run([&] {
          rt::PrivateScope scope;
          const int skip = k.skipRow;
          const Value when = blk([skip, &asked](rt::Args) {
            const int r = static_cast<int>(browse::GETAVROW().numberOr(0));
            ++asked[r];
            return Value(r != skip);
          });
          const int ends = k.ends;
          const Value edit = blk([&edited, ends](rt::Args a) {
            const int r = static_cast<int>(browse::GETAVROW().numberOr(0));
            edited.push_back(r);
            browse::GETAVTOMB().asArray()->items[static_cast<size_t>(r - 1)].asArray()->items[0] = a[2];
            return Value(ends);
          });
          std::vector<Value> desc(static_cast<size_t>(k.column));
          desc.back() = arr({arr({Value(), Value("új"), when}), edit, Value(key::Down)});
          scope.declare("aAVGet", Value::array(desc));
          browse::PickerCall c = call(rows, Value());
          result = browse::AVALASZT(c);
        },
        [&](gui::FunctionThread& t, gui::Window& w) {
          press(t, w, {key::Enter});
          gui::test::pumpUntil([&] { return edited.size() >= k.edited.size(); }, 2000);
          gui::test::pump(50);
          press(t, w, {key::Esc});
        });
    EXPECT_EQ(edited, k.edited) << k.what;
    for (auto [row, n] : asked) EXPECT_EQ(n, 1) << k.what << ": row " << row << " asked again";
    for (int r : k.edited) EXPECT_EQ(rows.asArray()->items[static_cast<size_t>(r - 1)].asArray()->items[0].asString(), "új") << k.what;
    EXPECT_TRUE(rt::valuesEqual(result, Value(false), true)) << k.what << ": Enter does not close an editing picker";
  }
}

// The chain with the program's own cell editor: Enter opens it over the cell, the text typed
// there and Enter store it in the row, the editor opens on the next row, and Esc there stores
// nothing.
TEST_F(PickerTest, TheCellEditorOfTheChainStoresTypedTextAndEscStoresNothing) {
  Value rows = fruit(false);
  auto th = std::make_shared<TestThreadR>();
  std::vector<QRect> places, cells;
  run([&] {
        rt::PrivateScope scope;
        const Value edit = blk([](rt::Args a) { return rt::callFunction("DOGETA", {a[1], a[2]}); });
        const Value when = blk([](rt::Args) { return Value(true); });
        scope.declare("aAVGet", arr({arr({arr({Value(), Value(), when}), edit, Value(key::Down)})}));
        browse::PickerCall c = call(rows, Value());
        browse::AVALASZT(c);
      },
      [&](gui::FunctionThread& t, gui::Window& w) {
        auto g = gridIn(w);
        std::shared_ptr<gui::Control> editor;
        // The editor once it takes keys (keys before that are dropped), over visible row `row`.
        auto editorAt = [&](int row) {
          const bool up = gui::test::pumpUntil([&] {
            const Value active = th->members["OGETACTIVE"];
            editor = active.isObject() ? std::dynamic_pointer_cast<gui::Control>(active.asObject()) : nullptr;
            // Placed over its cell too: the editor takes keys a moment before it is moved there.
            return editor && !editor->destroyed() && g->browse().rowPos() == row &&
                   editor->widget()->geometry().translated(g->browse().viewport()->geometry().topLeft()) ==
                       g->browse().cellRect(row, 1);
          });
          if (up) {
            places.push_back(editor->widget()->geometry().translated(g->browse().viewport()->geometry().topLeft()));
            cells.push_back(g->browse().cellRect(row, 1));
          }
          return up;
        };
        press(t, w, {key::Enter});
        ASSERT_TRUE(editorAt(1));
        gui::test::sendKey(editor, 25);  // Ctrl+Y empties the field
        gui::test::sendKeys(editor, "dió");
        gui::test::sendKey(editor, key::Enter);
        ASSERT_TRUE(editorAt(2));
        gui::test::sendKeys(editor, "xx");
        gui::test::sendKey(editor, key::Esc);
        ASSERT_TRUE(gui::test::pumpUntil([&] { return editor->destroyed(); }));
        press(t, w, {key::Esc});
      },
      th);
  std::vector<std::string> shown;
  for (const std::string& n : names(rows)) shown.emplace_back(rt::rtrim(n));
  EXPECT_EQ(shown, (std::vector<std::string>{"dió", "körte", "szilva"}));
  EXPECT_EQ(places, cells);
}

TEST_F(PickerTest, ACallersFunctionKeyRunsOnceWithTheRow) {
  struct Case {
    int classic;
    int gui;
  } cases[] = {{-2, key::fn(3)}, {-9, key::fn(10)}, {-41, key::fn(12)}, {-40, -40}};
  for (const Case& k : cases) {
    Value rows = fruit();
    std::vector<std::vector<Value>> calls;
    hotKeys.clear();
    hotKeys[k.classic] = blk([&](rt::Args a) {
      calls.push_back({a[1], a[2], a[3]});
      return Value();
    });
    run([&] {
          browse::PickerCall c = call(rows, Value());
          browse::AVALASZT(c);
        },
        [&](gui::FunctionThread& t, gui::Window& w) { press(t, w, {key::Down, k.gui, key::Esc}); });
    ASSERT_EQ(calls.size(), 1u) << k.gui;
    EXPECT_EQ(calls[0][0].asArray(), rows.asArray()->items[1].asArray()) << "the current row";
    EXPECT_TRUE(std::dynamic_pointer_cast<gui::BrowseControl>(calls[0][1].asObject()) != nullptr);
    EXPECT_EQ(calls[0][2].numberOr(0), 2);
  }
}

// A fault in a caller's block reaches the error block; whatever it answers, the picker puts the
// thread's links and the withheld font back and closes its window.
TEST_F(PickerTest, AFaultInAHotKeyLeavesNothingOfThePickerBehind) {
  for (bool breaks : {false, true}) {
    hotKeys.clear();
    hotKeys[-1] = blk([](rt::Args) -> Value {
      rt::throwError(rt::makeError(rt::EG_ARG, "+", "Argument error"));
    });
    int seen = 0;
    std::string caught;
    Value fontDuring;
    auto th = std::make_shared<TestThreadR>();
    th->members["OABROWSEDATA"] = Value("outer state");
    th->members["OABROWSE"] = Value("outer browse");
    run([&] {
          rt::PrivateScope scope;
          scope.declare("cZTAVFont", Value("12.Arial"));
          rt::currentTask().errorBlock = blk([&](rt::Args) -> Value {
            ++seen;
            if (breaks) throw rt::BreakSignal{Value()};
            return Value(false);
          });
          browse::PickerCall c = call(fruit(), Value(), arr({Value("Hiba"), Value(""), blk([&](rt::Args) {
                                                                fontDuring = Value("unset");
                                                                rt::findVar("cZTAVFont", fontDuring);
                                                                return Value();
                                                              })}));
          try {
            browse::AVALASZT(c);
          } catch (const rt::RuntimeError&) {
            caught = "error";
          } catch (const rt::BreakSignal&) {
            caught = "break";
          }
          Value font;
          rt::findVar("cZTAVFont", font);
          EXPECT_EQ(font.stringOr("?"), "12.Arial");
        },
        [&](gui::FunctionThread& t, gui::Window& w) {
          EXPECT_EQ(t.getMember("oABrowseData").asObject(), w.cargo.asObject()) << "published while open";
          press(t, w, {key::fn(2)});
        },
        th);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(caught, breaks ? "break" : "error");
    EXPECT_TRUE(fontDuring.isNil()) << "withheld while the picker runs";
    EXPECT_EQ(th->members["OABROWSEDATA"].stringOr(""), "outer state");
    EXPECT_EQ(th->members["OABROWSE"].stringOr(""), "outer browse");
    ASSERT_FALSE(opened.empty());
    EXPECT_TRUE(opened.back()->destroyed());
  }
}

// A picker opened from a hot key of another one gives the outer one its links back, in the first
// thread as in function threads; the font for pickers is withheld from the inner one.
TEST_F(PickerTest, ANestedPickerGivesTheOuterOneItsPlaceBack) {
  for (bool firstThread : {true, false}) {
    Value outerRows = fruit(), innerRows = rowsOf({{"x", 1}});
    Value outerState, afterInner, rowsAfterInner, innerFont = Value("?"), innerResult = Value(1), outerResult, before, after;
    Value font;
    hotKeys.clear();
    hotKeys[-1] = blk([&](rt::Args) {
      browse::PickerCall inner = call(innerRows, Value(true), arr({Value("Belső"), Value(""), blk([&](rt::Args) {
                                                                   rt::findVar("cZTAVFont", innerFont);
                                                                   gui::postKey(rt::currentTask(), key::Esc);
                                                                   return Value();
                                                                 })}));
      innerResult = browse::AVALASZT(inner);
      afterInner = browse::ASZBRDATAGET();
      rowsAfterInner = browse::GETAVTOMB();
      gui::postKey(rt::currentTask(), key::Esc);
      return Value();
    });
    auto body = [&] {
      rt::PrivateScope scope;
      scope.declare("cZTAVFont", Value("12.Arial"));
      before = browse::ASZBRDATAGET();
      browse::PickerCall outer = call(outerRows, Value(), arr({Value("Külső"), Value(""), blk([&](rt::Args) {
                                                              outerState = browse::ASZBRDATAGET();
                                                              gui::postKey(rt::currentTask(), key::fn(2));
                                                              return Value();
                                                            })}));
      outerResult = browse::AVALASZT(outer);
      after = browse::ASZBRDATAGET();
      rt::findVar("cZTAVFont", font);
    };
    if (firstThread) {
      // Should the loop not end, the window's close request ends it.
      QTimer guard;
      guard.setSingleShot(true);
      QObject::connect(&guard, &QTimer::timeout, [] { gui::postEvent(rt::currentTask(), gui::Event{gui::ev::Quit, Value(), Value(), nullptr}); });
      guard.start(5000);
      body();
    } else {
      auto th = std::make_shared<TestThreadR>();
      th->start(body);
      ASSERT_TRUE(gui::test::waitThreadEnd(*th));
    }
    ASSERT_TRUE(outerState.isObject()) << firstThread;
    EXPECT_TRUE(afterInner.isObject() && afterInner.asObject() == outerState.asObject()) << firstThread;
    EXPECT_TRUE(rowsAfterInner.isArray() && rowsAfterInner.asArray() == outerRows.asArray()) << firstThread;
    EXPECT_TRUE(innerFont.isNil()) << firstThread;
    EXPECT_TRUE(innerResult.isLogical() && !innerResult.asLogical()) << "Esc gives .F.";
    EXPECT_TRUE(outerResult.isLogical() && !outerResult.asLogical());
    EXPECT_TRUE(after.isNil() && before.isNil()) << firstThread;
    EXPECT_EQ(font.stringOr(""), "12.Arial") << firstThread;
  }
}

// While a filter and then a sort show other rows, the row number is the row's place in the
// caller's array, and marks reach the caller's rows.
TEST_F(PickerTest, RowNumbersAndMarksUnderAFilterAndASortAreTheCallers) {
  struct Case {
    Value mode;
    std::vector<int> keys;
    Value want;
    std::vector<std::string> marked;
  } cases[] = {
      {Value(), {key::Enter}, Value(4), {}},
      {Value(), {key::Down, key::Enter}, Value(5), {}},
      {Value(true), {key::Down, '+', key::Enter}, Value(true), {"r5"}},
  };
  for (const Case& k : cases) {
    Value rows = rowsOf({{"r1", 5}, {"r2", 3}, {"r3", 4}, {"r4", 1}, {"r5", 2}});
    Value result;
    std::vector<std::string> shown;
    upTo = 3;
    run([&] {
          browse::PickerCall c = call(rows, k.mode, arr({Value("Szűrt"), Value(""), blk([&](rt::Args) {
                                                         auto s = browse::asPickerData(browse::ASZBRDATAGET());
                                                         const Value amount = (*s)[ABrowseData::aColumn].asArray()->items[1];
                                                         browse::AOSZLOPSZURBE(amount);
                                                         browse::AOSZLOPSORT(amount);
                                                         shown = names((*s)[ABrowseData::aArray]);
                                                         return Value();
                                                       })}));
          result = browse::AVALASZT(c);
        },
        [&](gui::FunctionThread& t, gui::Window& w) { press(t, w, k.keys); });
    EXPECT_EQ(shown, (std::vector<std::string>{"r4", "r5", "r2"}));
    EXPECT_TRUE(rt::valuesEqual(result, k.want, true)) << rt::debugString(result);
    EXPECT_EQ(flags(rows), k.marked);
    EXPECT_EQ(names(rows), (std::vector<std::string>{"r1", "r2", "r3", "r4", "r5"})) << "the caller's order";
  }
}

TEST_F(PickerTest, ColourBlocksReachThePublicEntryOnlyForMultiChoiceOrWhenKept) {
  struct Case {
    const char* keys;
    Value keep;
    bool coloured;
  } cases[] = {{"Választ:Enter", Value(), false}, {"Jelöl:+/-", Value(), true}, {"Választ:Enter", Value(true), true}};
  for (const Case& k : cases) {
    Value colour, result = Value(1);
    run([&] {
          const Value start = blk([&](rt::Args) {
            auto s = browse::asPickerData(browse::ASZBRDATAGET());
            colour = browse::asColumn((*s)[ABrowseData::aColumn].asArray()->items[0])->colorBlock;
            return Value();
          });
          std::vector<Value> a{call(fruit(), Value()).aWindow, arr({Value("Lista"), Value(k.keys), start}), fruit(),
                               arr({Value("Név"), Value("Összeg")}), Value(true),
                               arr({Value("{|x|if(TColor(3),{7,8},{15,8})}")}), Value(), Value(), k.keep};
          result = rt::callFunction("BVALASZT", rt::Args(std::span<Value>(a)));
        },
        [&](gui::FunctionThread& t, gui::Window& w) { press(t, w, {key::Esc}); });
    EXPECT_EQ(colour.isBlock(), k.coloured) << k.keys;
    EXPECT_TRUE(result.isLogical() && !result.asLogical());
  }
}

// The caller's colour block gets the cell's value: "körte" is painted brown on pale grey, the
// other rows (NIL) keep the browse's colours; a block text does the same.
TEST_F(PickerTest, ColourBlocksPaintTheCellsTheyMark) {
  const Value asBlock = blk([](rt::Args a) { return a[1].stringOr("") == "körte" ? arr({Value(14), Value(15)}) : Value(); });
  for (const Value& colour : {asBlock, Value("{|x| iif(x == 'körte', {14, 15}, NIL)}")}) {
    int plain = 0, marked = 0;
    gui::BrowseColor painted;
    run([&] {
          browse::PickerCall c = call(fruit(), Value(), arr({Value("Színek"), Value(""), blk([&](rt::Args) {
                                                           auto s = browse::asPickerData(browse::ASZBRDATAGET());
                                                           gui::Browse& g = *browse::gridOf((*s)[ABrowseData::oBrowse]);
                                                           g.forceStable();
                                                           plain = g.cellColorIndex(3, 1);
                                                           marked = g.cellColorIndex(2, 1);
                                                           if (marked > 0) painted = g.colors()[static_cast<size_t>(marked - 1)];
                                                           return Value();
                                                         })}));
          c.aColorBlocks = arr({colour});
          browse::AVALASZT(c);
        },
        [&](gui::FunctionThread& t, gui::Window& w) { press(t, w, {key::Esc}); });
    EXPECT_EQ(plain, 1) << rt::debugString(colour);
    ASSERT_GT(marked, 1) << rt::debugString(colour);
    EXPECT_EQ(painted.fg, gui::colorFromNumber(gui::colour::Brown));
    EXPECT_EQ(painted.bg, gui::colorFromNumber(gui::colour::PaleGray));
  }
}

// Offscreen: a multi-choice list marks with "+", Enter returns, Esc gives .F.
TEST_F(PickerTest, AMultiChoiceListThroughThePublicEntry) {
  for (int last : {key::Enter, key::Esc}) {
    Value rows = fruit(), result;
    run([&] {
          std::vector<Value> a{call(rows, Value()).aWindow, arr({Value("Választható gyümölcsök"), Value("Választ:Enter,Kilép:Esc,Jelöl:+/-")}),
                               rows, arr({Value("Név"), Value("Összeg")}), Value(true)};
          result = rt::callFunction("BVALASZT", rt::Args(std::span<Value>(a)));
        },
        [&](gui::FunctionThread& t, gui::Window& w) {
          press(t, w, {'+', key::Down, '+'});
          if (const std::string dir = gui::test::pngDir(); !dir.empty() && last == key::Enter)
            gui::test::savePng(w, dir + "/picker_multi_choice.png");
          press(t, w, {last});
        });
    EXPECT_EQ(flags(rows), (std::vector<std::string>{"alma", "szilva"}));
    EXPECT_TRUE(rt::valuesEqual(result, Value(last == key::Enter), true)) << rt::debugString(result);
  }
}

// The window plan's bottom row follows the rows and the heading lines; the mark element and
// missing headings take columns away; one two-line heading makes every heading two-line.
TEST_F(PickerTest, LayoutFollowsTheRowsHeadingsAndMarks) {
  auto many = [](size_t n) {
    std::vector<std::pair<std::string, double>> v;
    for (size_t i = 1; i <= n; ++i) v.emplace_back("r" + std::to_string(i), static_cast<double>(i));
    return rowsOf(v);
  };
  struct Case {
    Value rows;
    Value headings;
    Value autoSize;
    double bottom;
    int columns;
    bool multiLine;
  } cases[] = {
      {many(1), arr({Value("Név"), Value("Összeg"), Value("Jel")}), Value(), 10, 2, false},
      {many(40), arr({Value("Név"), Value("Összeg")}), Value(), 28, 2, false},
      {many(3), arr({Value("Név"), Value("Bruttó;érték")}), Value(), 12, 2, true},
      {many(3), arr({Value("Név"), Value("Összeg")}), Value(false), 25, 2, false},
      {arr({arr({Value("a"), Value(1), arr({Value("rejtett")})})}), arr({Value("Név"), Value("Összeg"), Value("X")}), Value(), 10, 2, false},
      {arr({arr({Value("a"), Value(1), Value("z")})}), arr({Value("Név"), Value("Összeg"), Value("Z")}), Value(), 10, 3, false},
      {arr({arr({Value("a"), Value(1), Value("z")})}), arr({Value("Név")}), Value(), 10, 1, false},
  };
  for (const Case& k : cases) {
    int columns = 0;
    bool multi = false;
    Value plan;
    run([&] {
          browse::PickerCall c = call(k.rows, Value(), arr({Value("Elrendezés"), Value(""), blk([&](rt::Args) {
                                                              auto s = browse::asPickerData(browse::ASZBRDATAGET());
                                                              columns = browse::gridOf((*s)[ABrowseData::oBrowse])->colCount();
                                                              multi = browse::asColumn((*s)[ABrowseData::aColumn].asArray()->items[0])->multiLine();
                                                              return Value();
                                                            })}));
          c.aHeadings = k.headings;
          c.lAutoSize = k.autoSize;
          plan = c.aWindow;
          browse::AVALASZT(c);
        },
        [&](gui::FunctionThread& t, gui::Window& w) { press(t, w, {key::Esc}); });
    EXPECT_EQ(plan.asArray()->items[2].numberOr(0), k.bottom) << rt::debugString(k.headings);
    EXPECT_EQ(columns, k.columns) << rt::debugString(k.headings);
    EXPECT_EQ(multi, k.multiLine) << rt::debugString(k.headings);
  }
}

// Opened by the column chooser: total-length and switch footings, "+" and "-" on column 2 turn
// the sum switch, "-" in column 1 also turns it back, and Ctrl+L does not open the chooser again.
TEST_F(PickerTest, TheColumnChoosersPicker) {
  std::vector<std::string> called;
  provide("BRFLDSPEC", [&](rt::Args) {
    called.push_back("BRFLDSPEC");
    return Value(true);
  });
  Value rows = arr({arr({Value("Cikkszám"), Value("Szám "), Value(10), Value(true)}),
                    arr({Value("Név"), Value("Össz."), Value(20), Value(false)}),
                    arr({Value("Ár"), Value("Össz."), Value(30), Value(true)})});
  std::vector<std::string> footings;
  std::string total;
  run([&] {
        VAB_PROC("FIELDSEL");
        browse::PickerCall c = call(rows, Value());
        c.aHeadings = arr({Value("Oszlop"), Value("Összegez"), Value("Hossz")});
        c.aFldLen = arr({Value(10), Value(20), Value(30)});
        browse::AVALASZT(c);
      },
      [&](gui::FunctionThread& t, gui::Window& w) {
        auto g = gridIn(w);
        for (int i = 1; i <= g->browse().colCount(); ++i) footings.push_back(g->browse().getColumn(i)->footing);
        press(t, w, {key::Right, '+', key::Down, '-', key::Left, key::Down, '-', key::ctrlLetter('L')});
        total = g->browse().getColumn(3)->footing;
        press(t, w, {key::Esc});
      });
  EXPECT_EQ(footings, (std::vector<std::string>{"Össz.karakter :  60", "Ki/Be", "Kijelölt :  40"}));
  EXPECT_EQ(total, "Kijelölt :  10");
  EXPECT_EQ(names(rows), (std::vector<std::string>{"Cikkszám", "Név", "Ár"}));
  std::vector<std::string> switches;
  for (const Value& r : rows.asArray()->items) switches.push_back(r.asArray()->items[1].asString());
  EXPECT_EQ(switches, (std::vector<std::string>{"Össz.", "Szám ", "Szám "}));
  EXPECT_EQ(flags(rows), (std::vector<std::string>{"Cikkszám"}));
  EXPECT_TRUE(called.empty());
}

// The older form of the Hungarian letters is put right in the shown columns of the caller's rows.
TEST_F(PickerTest, ShownTextCellsAreConvertedInTheCallersRows) {
  const std::string old = TO_437("tőkeű");
  ASSERT_NE(old, "tőkeű");
  Value rows = arr({arr({Value(old), Value(1), Value(old)})});
  run([&] {
        browse::PickerCall c = call(rows, Value());
        browse::AVALASZT(c);
      },
      [&](gui::FunctionThread& t, gui::Window& w) { press(t, w, {key::Esc}); });
  EXPECT_EQ(rows.asArray()->items[0].asArray()->items[0].asString(), "tőkeű");
  EXPECT_EQ(rows.asArray()->items[0].asArray()->items[2].asString(), old) << "a column without heading is not shown";
}

// A double click on a cell runs the caller's double-click block once, with the row (not also as
// an event handler), and marks the row; a double click on a heading does neither.
TEST_F(PickerTest, DoubleClicksMarkOrRunTheCallersBlockOnce) {
  struct Case {
    bool handler;
    bool onHeading;
    std::vector<std::string> marked;
    size_t calls;
  } cases[] = {{false, false, {"alma"}, 0}, {false, true, {}, 0}, {true, false, {"alma"}, 1}, {true, true, {}, 0}};
  for (const Case& k : cases) {
    Value rows = fruit();
    std::vector<Value> calls;
    run([&] {
          const Value before = gui::setEventHandler(gui::ev::LbDblClick, k.handler ? blk([&](rt::Args a) {
            calls.push_back(a[1]);
            return Value();
          }) : Value());
          browse::PickerCall c = call(rows, Value());
          browse::AVALASZT(c);
          gui::setEventHandler(gui::ev::LbDblClick, before);
        },
        [&](gui::FunctionThread& t, gui::Window& w) {
          auto g = gridIn(w);
          ASSERT_TRUE(gui::test::pumpUntil([&] { return g->browse().filledRows() == 3; }));
          const auto want = k.onHeading ? gui::Browse::Hit::Heading : gui::Browse::Hit::Data;
          gui::Point at{-1, -1};
          for (int y = 0; y < 400 && at.x < 0; ++y)
            if (g->browse().hitTest({5, static_cast<double>(y)}).area == want) at = {5, static_cast<double>(y)};
          ASSERT_GE(at.x, 0);
          gui::postEvent(g, gui::ev::LbDblClick, arr({Value::number(at.x), Value::number(at.y)}));
          press(t, w, {key::Esc});
        });
    EXPECT_EQ(flags(rows), k.marked) << k.handler << k.onHeading;
    ASSERT_EQ(calls.size(), k.calls);
    if (k.calls) {
      EXPECT_EQ(calls[0].asArray(), rows.asArray()->items[0].asArray());
    }
  }
}

// Deferred actions that a hot key leaves in bKeyBlock run one per pass, in order.
TEST_F(PickerTest, DeferredActionsRunOnePerPass) {
  std::string ran;
  hotKeys.clear();
  hotKeys[-1] = blk([&](rt::Args) {
    auto s = browse::asPickerData(browse::ASZBRDATAGET());
    (*s)[ABrowseData::bKeyBlock] = arr({blk([&](rt::Args) {
                                          ran += "1";
                                          gui::postKey(rt::currentTask(), key::Down);
                                          return Value();
                                        }),
                                        blk([&](rt::Args) {
                                          ran += "2";
                                          gui::postKey(rt::currentTask(), key::Enter);
                                          return Value();
                                        })});
    return Value();
  });
  Value result;
  run([&] {
        browse::PickerCall c = call(fruit(), Value());
        result = browse::AVALASZT(c);
      },
      [&](gui::FunctionThread& t, gui::Window& w) { press(t, w, {key::fn(2)}); });
  EXPECT_EQ(ran, "12");
  EXPECT_TRUE(rt::valuesEqual(result, Value(2), true)) << "the first action's Down came before the second's Enter";
}

// Keys whose commands live in other parts of the system reach them by name.
TEST_F(PickerTest, KeysReachTheirServicesByName) {
  std::vector<std::string> called;
  auto record = [&](const std::string& name, Value answer = Value()) {
    provide(name, [&called, name, answer](rt::Args a) {
      called.push_back(name + (a.count() >= 7 ? ":" + std::to_string(static_cast<int>(a[7].numberOr(0))) : ""));
      return answer;
    });
  };
  struct Case {
    int key;
    const char* user;
    std::vector<std::string> want;
  } cases[] = {
      {key::ctrlLetter('Q'), "JANI", {"RMESSAGEBOX"}},  // no list output yet: a message says so
      {key::ctrlLetter('F'), "", {"LOADFLDSEL"}},
      {key::altLetter('F'), "", {"SAVEFLDSEL"}},
      {key::altLetter('P'), "", {"PRINTSCREEN"}},
      {key::ctrlLetter('L'), "", {"BRFLDSPEC", "BROSZLUPDATE"}},
      {key::ctrlLetter('P'), "JANI", {"ALISTAZ:16"}},
      {key::ctrlLetter('X'), "JANI", {"ALISTAZ:24"}},
      {key::ctrlLetter('X'), "", {}},
  };
  for (const char* n : {"RMESSAGEBOX", "LOADFLDSEL", "SAVEFLDSEL", "PRINTSCREEN", "BROSZLUPDATE"}) record(n);
  record("BRFLDSPEC", Value(true));
  bool listing = false;
  for (const Case& k : cases) {
    if (!listing && k.want == std::vector<std::string>{"ALISTAZ:16"}) {
      record("ALISTAZ");
      listing = true;
    }
    called.clear();
    run([&] {
          rt::PrivateScope scope;
          scope.declare("Felhnev", Value(k.user));
          browse::PickerCall c = call(fruit(), Value());
          browse::AVALASZT(c);
        },
        [&](gui::FunctionThread& t, gui::Window& w) { press(t, w, {k.key, key::Esc}); });
    EXPECT_EQ(called, k.want) << k.key;
  }
}

// Ctrl+S filters on the cursor's column while no filter is on; Alt+S ends the filter.
TEST_F(PickerTest, CtrlSFiltersTheCursorsColumnAndAltSEndsIt) {
  Value rows = rowsOf({{"r1", 5}, {"r2", 3}, {"r3", 4}, {"r4", 1}});
  upTo = 3;
  std::vector<std::vector<std::string>> shown;
  Value result;
  run([&] {
        browse::PickerCall c = call(rows, Value());
        result = browse::AVALASZT(c);
      },
      [&](gui::FunctionThread& t, gui::Window& w) {
        auto now = [&] { shown.push_back(names((*stateOf(w))[ABrowseData::aArray])); };
        press(t, w, {key::Right, key::ctrlLetter('S')});
        now();
        upTo = 1;
        press(t, w, {key::ctrlLetter('S')});  // a filter is on: no second one
        now();
        press(t, w, {key::altLetter('S')});
        now();
        press(t, w, {key::Down, key::Enter});
      });
  using V = std::vector<std::string>;
  EXPECT_EQ(shown, (std::vector<V>{V{"r2", "r4"}, V{"r2", "r4"}, V{"r1", "r2", "r3", "r4"}}));
  EXPECT_TRUE(rt::valuesEqual(result, Value(2), true)) << rt::debugString(result);
}

// bAVEnterBlk takes Enter, and in touch mode a click on a cell, with the row; the picker stays.
TEST_F(PickerTest, TheEnterBlockTakesEnterAndATouch) {
  struct Case {
    bool touch;
    bool click;
    std::vector<int> rows;
  } cases[] = {{false, false, {2}}, {true, true, {1}}, {false, true, {}}};
  for (const Case& k : cases) {
    std::vector<int> ran;
    Value result = Value(1);
    run([&] {
          rt::PrivateScope scope;
          if (k.touch) scope.declare("TScreen", Value(true));
          scope.declare("bAVEnterBlk", blk([&](rt::Args a) {
            ran.push_back(static_cast<int>(a[3].numberOr(0)));
            return Value();
          }));
          browse::PickerCall c = call(fruit(), Value());
          result = browse::AVALASZT(c);
        },
        [&](gui::FunctionThread& t, gui::Window& w) {
          if (!k.click) {
            press(t, w, {key::Down, key::Enter, key::Esc});
            return;
          }
          auto g = gridIn(w);
          ASSERT_TRUE(gui::test::pumpUntil([&] { return g->browse().filledRows() == 3; }));
          gui::Point at{-1, -1};
          for (int y = 0; y < 400 && at.x < 0; ++y)
            if (g->browse().hitTest({5, static_cast<double>(y)}).area == gui::Browse::Hit::Data) at = {5, static_cast<double>(y)};
          ASSERT_GE(at.x, 0);
          gui::postEvent(g, gui::ev::LbClick, arr({Value::number(at.x), Value::number(at.y)}));
          press(t, w, {key::Esc});
        });
    EXPECT_EQ(ran, k.rows) << k.touch << k.click;
    EXPECT_TRUE(rt::valuesEqual(result, Value(false), true));
  }
}

// In a code look-up a double click picks the row, also on a heading, when no block is registered.
TEST_F(PickerTest, UnderTheCodeLookUpADoubleClickPicks) {
  Value result;
  run([&] {
        VAB_PROC("AKODELL");
        browse::PickerCall c = call(fruit(), Value(false));
        result = browse::AVALASZT(c);
      },
      [&](gui::FunctionThread&, gui::Window& w) {
        auto g = gridIn(w);
        gui::postEvent(g, gui::ev::LbDblClick, arr({Value(-50), Value(-50)}));
      });
  EXPECT_TRUE(rt::valuesEqual(result, Value("alma"), true)) << rt::debugString(result);
}

}  // namespace
