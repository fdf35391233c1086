// The line browse of an invoice: it returns to its caller on Tab with the window open and goes
// on where it was when called again; Ctrl+Enter and the totals block decide whether it ends,
// stays or returns; a short browse grows its window down, and one under a header form is placed
// below it.
#include "ui/browse/tetbrowse.h"

#include "db/access/access.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "ui/browse/browsedata.h"
#include "ui/browse/kbrowse_registry.h"
#include "ui/browse/line_fixture.h"
#include "ui/entry/in_cell.h"

using namespace vab;
using namespace vab::testing;
using rt::Value;

namespace {

class TetBrowseTest : public LineTableTest {
 protected:
  void SetUp() override {
    LineTableTest::SetUp();
    gui::test::app();
    access_detail::setRetryWait([](int) {});
    provide("RMAXROW", [](rt::Args) { return Value(30); });
    provide("APPDESKTOPY", [](rt::Args) { return Value(800); });
    // The window stack stands above this layer: a plain dialog in the calling thread.
    provide("ABLAKNYIT", [](rt::Args a) {
      auto w = gui::Window::createDialog(a[2].isArray() ? a[2].asArray()->items[0].stringOr("") : a[2].stringOr(""),
                                         {0, 300}, {640, 400});
      return Value(rt::ObjectPtr(w));
    });
  }
  // In the browsing thread: the tables, standing on the first line of invoice 000101.
  void openLines() {
    makeTables({{"000101", 1, 2}, {"000101", 2, 3}, {"000102", 1, 5}}, {"000101", "000102"});
    desc.asArray()->items[2] = arr({Value("Szám"), Value("Sor"), Value("Mennyiség"), Value("Nettó ár")});
    table::workAreas().select(tet);
    wa(tet).setOrder(1);
    wa(tet).seek(Value("000101"), false);
  }
  // The browse call over the lines of 000101 (`browseVar` and `lastKey` are the caller's).
  browse::TetBrowseCall lineCall(Value* browseVar, Value* lastKey, Value title = {}) {
    browse::TetBrowseCall c;
    c.aDataBase = desc;
    c.aAblak = arr({Value(1), Value(1), Value(15), Value(60), Value(), Value(true), Value(1), Value(1)});
    c.title = title.isNil() ? arr({Value("Számla 000101 tételei"), Value("Kilép:Esc")}) : title;
    specs = arr({Value(2), Value(3)});
    c.fldSpec = &specs;
    c.browse = browseVar;
    c.lAuto = Value(false);
    const int area = tet;
    c.bBof = blk([area](rt::Args) { return Value(wa(area).bof() || wa(area).fieldGet(1).asString() < "000101"); });
    c.bEof = blk([area](rt::Args) { return Value(wa(area).eof() || wa(area).fieldGet(1).asString() > "000101"); });
    c.lastKey = lastKey;
    return c;
  }
  // Runs `fn` in a function thread; `drive` acts once its window shows (none: no wait for it).
  void run(const std::function<void()>& fn, const std::function<void(gui::FunctionThread&, gui::Window&)>& drive) {
    std::string failure;
    auto t = gui::test::startThread([&] {
      try {
        fn();
      } catch (const std::exception& e) {
        failure = e.what();
      }
    });
    if (drive) {
      auto w = gui::test::waitWindow(*t, "tételei");
      ASSERT_TRUE(w) << failure;
      ASSERT_TRUE(gui::test::pumpUntil([&] { return w->cargo.isObject(); }));
      drive(*t, *w);
    }
    ASSERT_TRUE(gui::test::waitThreadEnd(*t));
    EXPECT_EQ(failure, "");
  }
  static size_t openWindows() {
    size_t n = 0;
    for (auto& w : gui::Window::windowsOf(rt::currentTask()))
      if (w->isVisible()) ++n;
    return n;
  }
  Value specs;
};

TEST_F(TetBrowseTest, TabReturnsNineWithTheWindowOpenAndASecondCallResumes) {
  Value first, second, lastKeyAfterFirst, lastKey, registryBetween, registryAfter;
  size_t windowsBetween = 0, windowsAfter = 0;
  run(
      [&] {
        openLines();
        Value browseVar;
        browse::TetBrowseCall c = lineCall(&browseVar, &lastKey);
        first = browse::TETBROWSE(c);
        lastKeyAfterFirst = lastKey;
        windowsBetween = openWindows();
        registryBetween = browse::GETTBROWS();
        browse::TetBrowseCall again = lineCall(&browseVar, &lastKey);
        second = browse::TETBROWSE(again);
        windowsAfter = openWindows();
        registryAfter = browse::GETTBROWS();
      },
      [&](gui::FunctionThread& t, gui::Window&) {
        gui::test::sendKey(t, gui::key::Tab);
        gui::test::sendKey(t, gui::key::Down);  // taken by the resumed browse
        gui::test::sendKey(t, gui::key::Esc);
      });
  EXPECT_EQ(first.numberOr(0), 9);
  EXPECT_TRUE(lastKeyAfterFirst.isNil());  // the last key comes only at a normal end
  EXPECT_EQ(windowsBetween, 1u);
  EXPECT_TRUE(registryBetween.isObject());
  EXPECT_TRUE(second.isNil());
  EXPECT_EQ(lastKey.numberOr(0), 27);
  EXPECT_EQ(windowsAfter, 0u);
  EXPECT_TRUE(registryAfter.isNil());  // the resumed call had no enclosing browse to put back
}

TEST_F(TetBrowseTest, CtrlEnterBlockKeepsEndsOrReturns) {
  struct Case {
    Value answer;
    Value want;      // what the first call returns
    int calls;       // Ctrl+Enter block runs
  } cases[] = {
      {Value(false), Value(), 1},       // stays open; Esc ends it
      {Value(true), Value(true), 1},    // ends with the block's value
      {Value(9), Value(9), 1},          // returns at once, window open
  };
  for (const Case& k : cases) {
    Value result, lastKey;
    int calls = 0;
    size_t windows = 0;
    run(
        [&] {
          openLines();
          Value browseVar;
          browse::TetBrowseCall c = lineCall(&browseVar, &lastKey);
          c.ctrlEnter = blk([&](rt::Args) {
            ++calls;
            return k.answer;
          });
          result = browse::TETBROWSE(c);
          windows = openWindows();
          if (windows) {
            browse::TetBrowseCall again = lineCall(&browseVar, &lastKey);
            browse::TETBROWSE(again);
          }
        },
        [&](gui::FunctionThread& t, gui::Window&) {
          gui::test::sendKey(t, gui::key::CtrlEnter);
          gui::test::sendKey(t, gui::key::Esc);
        });
    EXPECT_TRUE(rt::valuesEqual(result, k.want, true)) << rt::debugString(k.answer);
    EXPECT_EQ(calls, k.calls) << rt::debugString(k.answer);
    EXPECT_EQ(windows, k.answer.isNumeric() ? 1u : 0u) << rt::debugString(k.answer);
  }
}

TEST_F(TetBrowseTest, TotalsBlockAtStartEndsOrReturns) {
  struct Case {
    int seeded;
    const char* caller;  // the routine that opens the browse
    Value want;
    size_t windows;
    int runs;  // totals block runs: at each start, never from the invoice selection
  } cases[] = {
      {27, "SZLATETEL", Value(), 0, 1},
      {9, "SZLATETEL", Value(9), 1, 2},
      {27, "BSZLASEL", Value(), 0, 0},  // opened from the invoice selection: Esc ends it
  };
  for (const Case& k : cases) {
    Value result, lastKey;
    size_t windows = 9;
    int runs = 0;
    run(
        [&] {
          openLines();
          rt::ProcFrame caller(k.caller);
          Value browseVar;
          const Value title = arr({Value("Számla 000101 tételei"), Value("Kilép:Esc"),
                                   blk([&](rt::Args) { return ++runs == 1 ? Value(k.seeded) : Value(); })});
          browse::TetBrowseCall c = lineCall(&browseVar, &lastKey, title);
          result = browse::TETBROWSE(c);
          windows = openWindows();
          if (windows) {
            browse::TetBrowseCall again = lineCall(&browseVar, &lastKey, title);
            browse::TETBROWSE(again);
          }
        },
        // A browse that reads keys is left with Esc once it reads (it lets through what came before).
        k.windows > 0 || std::string(k.caller) == "BSZLASEL"
            ? std::function<void(gui::FunctionThread&, gui::Window&)>([](gui::FunctionThread& t, gui::Window&) {
                gui::test::sendKey(t, gui::key::Esc);
              })
            : nullptr);
    EXPECT_TRUE(rt::valuesEqual(result, k.want, true)) << k.seeded << k.caller;
    EXPECT_EQ(windows, k.windows) << k.seeded << k.caller;
    EXPECT_EQ(runs, k.runs) << k.seeded << k.caller;
  }
}

TEST_F(TetBrowseTest, AnEmptyDocumentOpensItsFirstLineAtOnce) {
  std::vector<int> modes;
  provide("AGETINP", [&](rt::Args a) {
    modes.push_back(static_cast<int>(a[5].numberOr(0)));
    if (modes.size() > 1) return Value(27);
    rt::varRef("aGet")->asArray()->items[2] = Value::number(6, 2);
    return Value(3);
  });
  size_t shownRows = 0;
  uint32_t written = 0;
  run(
      [&] {
        openLines();
        rt::PrivateScope scope;
        scope.declare("TBAzonBlk", arr({arr({Value(1), blk([](rt::Args) { return Value("000103"); })})}));
        wa(tet).seek(Value("000103"), false);  // no lines yet: the table stands at its end
        Value browseVar, lastKey;
        browse::TetBrowseCall c = lineCall(&browseVar, &lastKey);
        c.lAuto = Value(true);
        c.action = Value(0);
        const int area = tet;
        c.bEof = blk([area](rt::Args) { return Value(wa(area).eof() || wa(area).fieldGet(1).asString() != "000103"); });
        browse::TETBROWSE(c);
        written = wa(tet).lastRec();
      },
      [&](gui::FunctionThread& t, gui::Window& w) {
        std::shared_ptr<gui::BrowseControl> g;
        for (auto& c : gui::test::controls(w))
          if (auto b = std::dynamic_pointer_cast<gui::BrowseControl>(c)) g = b;
        ASSERT_TRUE(g);
        EXPECT_TRUE(gui::test::pumpUntil([&] { return g->browse().filledRows() == 1; }));
        shownRows = static_cast<size_t>(g->browse().filledRows());
        gui::test::sendKey(t, gui::key::Esc);
      });
  EXPECT_EQ(modes, (std::vector<int>{1, 1}));  // a new line, then the next one left
  EXPECT_EQ(written, 4u);
  EXPECT_EQ(shownRows, 1u);  // the first line shows in the browse
}

TEST_F(TetBrowseTest, EnterOnAReadOnlyCellActsByTheThirdButton) {
  struct Case {
    const char* keys;
    bool viewBlock;
    std::vector<int> forms;  // modes of the line forms shown
    int views;               // view block runs
  } cases[] = {
      {"Bővít,Megnéz,Kilép:Esc", false, {4}, 0},
      {"Bővít,Megnéz,Kilép:Esc", true, {}, 1},
      {"Bővít,Módosít,Kilép:Esc", false, {2}, 0},
  };
  for (const Case& k : cases) {
    std::vector<int> forms;
    int views = 0;
    std::string third;
    provide("AGETINP", [&](rt::Args a) {
      forms.push_back(static_cast<int>(a[5].numberOr(0)));
      return Value(27);
    });
    run(
        [&] {
          openLines();
          Value browseVar, lastKey;
          browse::TetBrowseCall c = lineCall(&browseVar, &lastKey, arr({Value("Számla 000101 tételei"), Value(k.keys)}));
          if (k.viewBlock) c.view = blk([&](rt::Args) {
            ++views;
            return Value();
          });
          browse::TETBROWSE(c);
        },
        [&](gui::FunctionThread& t, gui::Window& w) {
          auto buttons = gui::test::controls(w, gui::ControlKind::PushButton);
          ASSERT_GE(buttons.size(), 3u);
          gui::test::sendKey(t, gui::key::Enter);
          gui::test::sendKey(t, gui::key::Esc);
        });
    EXPECT_EQ(forms, k.forms) << k.keys << k.viewBlock;
    EXPECT_EQ(views, k.views) << k.keys << k.viewBlock;
  }
}

// Ctrl+S filters the current column and Alt+S ends the filter: both get the column itself, as
// the table browse gives it, never its position or the browse state.
TEST_F(TetBrowseTest, CtrlSAndAltSGetTheCurrentColumn) {
  std::vector<std::string> got;
  auto record = [&](const char* what, rt::Args a, bool on) {
    const Value col = a[1];
    got.push_back(std::string(what) + " " + std::to_string(a.count()) + " " +
                  (col.isObject() ? col.asObject()->getMember("heading").stringOr("?") : rt::debugString(col)));
    if (auto d = browse::asBrowseData(browse::GETTBROWSDATA())) (*d)[browse::BrowseData::aNavigBlk] = on ? Value(true) : Value();
    return Value();
  };
  provide("OSZLOPSZURBE", [&](rt::Args a) { return record("on", a, true); });
  provide("OSZLOPSZURKI", [&](rt::Args a) { return record("off", a, false); });
  run(
      [&] {
        openLines();
        Value browseVar, lastKey;
        browse::TetBrowseCall c = lineCall(&browseVar, &lastKey);
        browse::TETBROWSE(c);
      },
      [&](gui::FunctionThread& t, gui::Window&) {
        for (int k : {gui::key::Right, gui::key::ctrlLetter('S'), gui::key::altLetter('S'), gui::key::Esc})
          gui::test::sendKey(t, k);
      });
  EXPECT_EQ(got, (std::vector<std::string>{"on 1 Mennyiség", "off 1 Mennyiség"}));
}

TEST_F(TetBrowseTest, AShortBrowseGrowsItsWindowDown) {
  struct Case {
    int rows;
    double bottom;  // in row heights of 20 pixels
    int want;
  } cases[] = {
      {3, 10.5, 10},
      {3, 10, 9},   // the bottom would reach 0: one row given back
      {4, 10.5, 0},
      {3, 1, 0},    // not more than one row up
      {1, 1.5, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(browse::growRows(c.rows, c.bottom * 20, 20), c.want) << c.rows << " " << c.bottom;
}

TEST_F(TetBrowseTest, UnderAHeaderFormTheWindowHangsFromTheGivenTop) {
  struct Case {
    double height, bottom, shrink;
  } cases[] = {{200, 100, 0}, {350, 20, 70}, {300, 0, 0}};
  for (const Case& c : cases) {
    double shrink = -1;
    EXPECT_EQ(browse::placeUnder(300, c.height, 20, &shrink), c.bottom) << c.height;
    EXPECT_EQ(shrink, c.shrink) << c.height;
  }
}

}  // namespace

namespace {

// An invoice's lines as the user works with them: the footers total the quantities; Enter in an
// editable cell edits it and moves right; "Bővít" opens the line form and the saved line shows
// in the footers; Alt+Down steps to the next invoice of the list the invoice came from (its
// lines, title and footers); Tab returns with the window open and a second call goes on.
TEST_F(TetBrowseTest, InvoiceLinesAtWork) {
  Value first, second, lastKey;
  size_t windowsBetween = 0;
  int forms = 0;
  std::string png = gui::test::pngDir();
  provide("GETUPDATE", [](rt::Args) { return Value(); });
  provide("AGETINP", [&](rt::Args a) {
    ++forms;
    if (a[5].numberOr(0) != 1 || forms > 1) return Value(27);
    rt::varRef("aGet")->asArray()->items[2] = Value::number(4, 2);  // the quantity typed
    return Value(3);
  });
  run(
      [&] {
        openLines();
        // The totals of the shown invoice, read through a handle of its own.
        const int sums = open("SZLATET", "OSSZ");
        rt::PrivateScope scope;
        scope.declare("aTetSumBlock", arr({arr({Value(2), blk([sums](rt::Args) {
                                                double total = 0;
                                                const Value list = browse::GETTBROWSDATA().asObject()->getMember("CWBFILENEV");
                                                for (const Value& r : list.asArray()->items) {
                                                  wa(sums).goTo(static_cast<uint32_t>(r.asInt()));
                                                  total += wa(sums).fieldGet(3).numberOr(0);
                                                }
                                                return Value::number(total, 2);
                                              })})}));
        scope.declare("aFejGet", arr({}));
        scope.declare("nTBRecMove", Value(0));
        // The list of lines the invoice was opened from; that list's browse ends with this
        // thread, so its registration goes with it (a thread without the browse members keeps
        // it in the main thread's slots, where later tests would find it).
        Grid list = grid(tet, "SZLATET");
        struct ListRegistered {
          browse::KBrowseSlots kept = browse::saveKBrowse();
          ~ListRegistered() { browse::restoreKBrowse(kept); }
        } registered;
        browse::registerKBrowse(list.value(), list.state());
        wa(tet).seek(Value("000101"), false);
        Value browseVar;
        browse::TetBrowseCall c = lineCall(&browseVar, &lastKey, arr({Value("Számla 000101 tételei"), Value("Bővít,Kilép:Esc")}));
        specs = arr({Value(2), Value(3), Value(4)});
        c.mezoEdit = arr({Value(false), Value(), Value()});
        first = browse::TETBROWSE(c);
        windowsBetween = openWindows();
        browse::TetBrowseCall again = lineCall(&browseVar, &lastKey);
        second = browse::TETBROWSE(again);
      },
      [&](gui::FunctionThread& t, gui::Window& w) {
        std::shared_ptr<gui::BrowseControl> g;
        for (auto& c : gui::test::controls(w))
          if (auto b = std::dynamic_pointer_cast<gui::BrowseControl>(c)) g = b;
        ASSERT_TRUE(g);
        auto footer = [&] { return std::string(rt::alltrim(g->browse().footingText(2))); };
        EXPECT_TRUE(gui::test::pumpUntil([&] { return footer() == "5.00"; })) << footer();
        if (!png.empty()) gui::test::savePng(w, png + "/line-browse-1-totals.png");
        // Enter in the quantity opens the editor over its cell; 7 and Enter store it and the
        // editor moves on to the price, where Esc leaves what was typed unstored.
        gui::test::sendKey(t, gui::key::Right);
        EXPECT_TRUE(gui::test::pumpUntil([&] { return g->browse().colPos() == 2; }));
        gui::test::sendKey(t, gui::key::Enter);
        std::shared_ptr<gui::Control> editor;
        // The editor over column `col`, once it takes keys (events before that are dropped).
        auto editorOver = [&](int col) {
          return gui::test::pumpUntil([&] {
            const Value active = entry::BRGETGET();
            editor = active.isObject() ? std::dynamic_pointer_cast<gui::Control>(active.asObject()) : nullptr;
            return editor && !editor->destroyed() && editor->widget()->hasFocus() && g->browse().colPos() == col;
          });
        };
        auto placeOf = [&](const gui::Control& c) {
          return c.widget()->geometry().translated(g->browse().viewport()->geometry().topLeft());
        };
        ASSERT_TRUE(editorOver(2));
        EXPECT_EQ(placeOf(*editor), g->browse().cellRect(1, 2));
        gui::test::sendKeys(editor, "7");
        gui::test::sendKey(editor, gui::key::Enter);
        ASSERT_TRUE(editorOver(3)) << g->browse().colPos();
        EXPECT_EQ(placeOf(*editor), g->browse().cellRect(1, 3));
        EXPECT_TRUE(gui::test::pumpUntil([&] { return footer() == "10.00"; })) << footer();
        if (!png.empty()) gui::test::savePng(w, png + "/line-browse-2-editing.png");
        gui::test::sendKeys(editor, "9");
        gui::test::sendKey(editor, gui::key::Esc);
        EXPECT_TRUE(gui::test::pumpUntil([&] { return editor->destroyed(); }));
        {
          // What the browse wrote, read by this task through a handle of its own.
          const int other = open("SZLATET", "MASIK");
          wa(other).goTo(1);
          EXPECT_EQ(wa(other).fieldGet(3).numberOr(0), 7);
          EXPECT_EQ(wa(other).fieldGet(4).numberOr(-1), 0);
          table::workAreas().close(other);
        }
        EXPECT_EQ(g->browse().colPos(), 3);
        if (!png.empty()) gui::test::savePng(w, png + "/line-browse-2-edited.png");
        // "Bővít": the line form; the saved line shows in the footers.
        std::shared_ptr<gui::Control> add;
        for (auto& b : gui::test::controls(w, gui::ControlKind::PushButton))
          if (rt::alltrim(gui::test::textOf(*b)) == "Bővít") add = b;
        ASSERT_TRUE(add) << ::testing::PrintToString(gui::test::texts(w));
        gui::postEvent(add, gui::ev::Activate);
        EXPECT_TRUE(gui::test::pumpUntil([&] { return footer() == "14.00"; })) << footer();
        EXPECT_EQ(forms, 2);  // the new line, then the next one left
        // Alt+Down: the next invoice.
        gui::test::sendKey(t, 327720);
        EXPECT_TRUE(gui::test::pumpUntil([&] { return w.title().find("000102") != std::string::npos; })) << w.title();
        EXPECT_TRUE(gui::test::pumpUntil([&] { return footer() == "5.00"; })) << footer();
        EXPECT_TRUE(gui::test::pumpUntil([&] { return g->browse().filledRows() == 1; })) << g->browse().filledRows();
        if (!png.empty()) gui::test::savePng(w, png + "/line-browse-3-next-invoice.png");
        gui::test::sendKey(t, gui::key::Tab);
        gui::test::sendKey(t, gui::key::Esc);
      });
  EXPECT_EQ(first.numberOr(0), 9);
  EXPECT_EQ(windowsBetween, 1u);  // the line browse stays shown
  EXPECT_TRUE(second.isNil());
  EXPECT_EQ(lastKey.numberOr(0), 27);
}

}  // namespace
