#include "ui/browse/pbgen.h"

#include <memory>

#include "platform/rt/strings.h"
#include "ui/browse/barlayout.h"
#include "ui/browse/browsedata.h"
#include "ui/browse/navpad.h"
#include "ui/form/entry_state.h"

#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/memvar.h"
#include "platform/rt/utf8.h"
#include "ui/browse/browse_fixture.h"

using namespace vab;
using namespace vab::testing;
using rt::Value;

namespace {

class BarTest : public BrowseTest {
 protected:
  void SetUp() override {
    BrowseTest::SetUp();
    provideFontMetrics();
    // Buttons as wide as ten pixels a character plus ten.
    provide("PBSIZECALC", [](rt::Args a) {
      return arr({Value::number(10.0 * rt::utf8Length(a[2].stringOr("")) + 10, 0), Value(24)});
    });
    provide("INFOGOMB", [](rt::Args a) {
      auto w = std::dynamic_pointer_cast<gui::Window>(a[2].asObject());
      auto b = gui::makeControl<gui::PushButton>(w->drawingArea(), {a[3].numberOr(0), 4}, {20, 24});
      b->setCaption("i");
      return Value(rt::ObjectPtr(b));
    });
    provide("SETLABKETSOR", [this](rt::Args) {
      ++secondRows;
      return Value();
    });
    makeTable("T", 3);
  }
  Value bar(double width, const std::string& keys, Value* oneRow = nullptr, Value* widen = nullptr, bool search = false) {
    openBrowse(1, {{1, "Szám"}});
    win->setSize({width, 300});
    browse::PbGenCall c;
    c.window = Value(rt::ObjectPtr(win));
    c.keyList = keys;
    c.browseData = Value(rt::ObjectPtr(d));
    c.search = Value(search);
    Value one, wid, wide;
    c.oneRow = oneRow ? oneRow : &one;
    c.width = &wid;
    c.widen = widen ? widen : &wide;
    return browse::PBGEN(c);
  }
  static std::shared_ptr<gui::Control> at(const Value& buttons, size_t i) {
    return std::dynamic_pointer_cast<gui::Control>(buttons.asArray()->items[i - 1].asObject());
  }
  int secondRows = 0;
};

TEST_F(BarTest, ExitAndFunctionKeyEntries) {
  Value b = bar(640, "Kilép:Esc,F5:Megtekint,F10:Lista,Lista:F11,F13:X,Tovább");
  ASSERT_EQ(b.asArray()->size(), 7u);
  EXPECT_EQ(at(b, 1)->caption(), "i");
  EXPECT_EQ(at(b, 2)->caption(), " Kilép : Esc ");
  EXPECT_EQ(at(b, 3)->caption(), " Megtekint : F5 ");
  EXPECT_EQ(at(b, 4)->caption(), " Lista : F10 ");
  EXPECT_EQ(at(b, 5)->caption(), " Lista : F11 ");
  EXPECT_EQ(at(b, 6)->caption(), " X : F13 ");
  gui::clearEvents();
  rt::evalBlock(at(b, 2)->activateBlock);
  gui::Event e = gui::peekEvent();
  EXPECT_EQ(e.code, gui::ev::Close);
  EXPECT_EQ(e.target.get(), win.get());
  struct Case {
    size_t button;
    int key;
  };
  for (const Case& k : {Case{3, -4}, Case{4, -9}, Case{5, -40}, Case{6, -40}}) {
    gui::clearEvents();
    rt::evalBlock(at(b, k.button)->activateBlock);
    e = gui::peekEvent();
    EXPECT_EQ(e.code, gui::ev::Keyboard) << k.button;
    EXPECT_EQ(e.mp1.numberOr(0), k.key) << "F13 keeps the action before it; button " << k.button;
    EXPECT_EQ(e.target.get(), ctl.get());
  }
  gui::clearEvents();
  rt::evalBlock(at(b, 7)->activateBlock);
  EXPECT_EQ(gui::peekEvent().code, gui::ev::Keyboard) << "an unknown entry keeps the action before it";
}

TEST_F(BarTest, RowsWrapInWideWindowsAndWidenNarrowOnes) {
  const std::string keys = "Első gomb:F2,Második gomb:F3,Harmadik gomb:F4,Negyedik gomb:F5";
  Value oneRow, widen;
  Value b = bar(700, keys + ",Ötödik gomb:F6,Hatodik gomb:F7", &oneRow, &widen);
  EXPECT_FALSE(oneRow.asLogical()) << "a wide window wraps";
  EXPECT_FALSE(widen.asLogical());
  EXPECT_GT(at(b, b.asArray()->size())->position().y, at(b, 2)->position().y);
  EXPECT_EQ(secondRows, 1);
  oneRow = Value();
  b = bar(500, keys, &oneRow, &widen);
  EXPECT_TRUE(oneRow.asLogical());
  EXPECT_TRUE(widen.asLogical()) << "a narrow window is widened by the caller";
  // Two entries never wrap: the window grows.
  bar(200, "Első nagyon hosszú gomb:F2,Második nagyon hosszú gomb:F3", &oneRow, &widen);
  EXPECT_GT(win->size().width, 200);
}

TEST_F(BarTest, SmallScreenCaptions) {
  rt::PrivateScope s;
  s.declare("PDA", Value(true));
  Value b = bar(640, "Kilép:Esc,Enter:Módosít");
  EXPECT_EQ(at(b, 2)->caption(), " Kilép ");
  EXPECT_EQ(at(b, 3)->caption(), " Enter ");
}

}  // namespace

namespace {

TEST_F(BarTest, PickerBarCaptionsCodesAndExtraButtons) {
  openBrowse(1, {{1, "Szám"}, {2, "Kód"}});
  const Value window{rt::ObjectPtr(win)}, target{rt::ObjectPtr(ctl)};
  Value oneRow(true);
  Value b = browse::APBGEN(window, target, "Választ:Enter,Kilép:Esc,F4:Részletek,Ctrl+P:Nyomtat", false, oneRow, target);
  ASSERT_EQ(b.asArray()->size(), 5u);
  EXPECT_EQ(at(b, 1)->caption(), "i");
  EXPECT_EQ(at(b, 2)->caption(), " Választ : Enter ");
  EXPECT_EQ(at(b, 3)->caption(), " Kilép : Esc ");
  EXPECT_EQ(at(b, 4)->caption(), " Részletek : F4 ");
  EXPECT_EQ(at(b, 5)->caption(), " Nyomtat : Ctrl+P ");
  struct Case {
    size_t button;
    int code, key;
  };
  for (const Case& k : {Case{2, gui::ev::Keyboard, 13}, Case{3, gui::ev::Close, 0}, Case{4, gui::ev::Keyboard, -3},
                        Case{5, gui::ev::Keyboard, 16}}) {
    gui::clearEvents();
    rt::evalBlock(at(b, k.button)->activateBlock);
    const gui::Event e = gui::peekEvent();
    EXPECT_EQ(e.code, k.code) << k.button;
    EXPECT_EQ(e.mp1.numberOr(0), k.key) << k.button;
    EXPECT_EQ(e.target.get(), k.code == gui::ev::Close ? static_cast<gui::Control*>(win.get()) : ctl.get()) << k.button;
  }

  // A multi-choice picker: the select entry gives no button; Tovább, Bevon + and Eldob - end the bar.
  provide("WMG", [](rt::Args) { return Value("Választ:+/-,"); });
  b = browse::APBGEN(window, target, "Választ:+/-,Kilép:Esc", false, oneRow, target);
  ASSERT_EQ(b.asArray()->size(), 5u);
  EXPECT_EQ(at(b, 3)->caption(), " Tovább ");
  EXPECT_EQ(at(b, 4)->caption(), " Bevon + ");
  EXPECT_EQ(at(b, 5)->caption(), " Eldob - ");
  gui::clearEvents();
  rt::evalBlock(at(b, 3)->activateBlock);
  EXPECT_EQ(gui::peekEvent().mp1.numberOr(0), 13) << "Tovább posts Enter";
  // The column chooser without +/-: Tovább closes.
  b = browse::APBGEN(window, target, "Kilép:Esc", true, oneRow, target);
  gui::clearEvents();
  rt::evalBlock(at(b, 3)->activateBlock);
  EXPECT_EQ(gui::peekEvent().code, gui::ev::Close);
}

TEST_F(BarTest, PickerBarWrapsAtItsColumnsWidth) {
  openBrowse(1, {{1, "Szám"}});
  int spreads = 0;
  provide("BUTTONELOSZT", [&](rt::Args) {
    ++spreads;
    return Value();
  });
  Value oneRow(true);
  const Value window{rt::ObjectPtr(win)}, target{rt::ObjectPtr(ctl)};
  browse::APBGEN(window, target, "Első gomb:F2,Második gomb:F3,Harmadik gomb:F4", false, oneRow, target);
  EXPECT_FALSE(oneRow.asLogical()) << "a narrow browse wraps the bar even in a wide window";
  EXPECT_GE(spreads, 1);
  EXPECT_EQ(secondRows, 1);
}

}  // namespace

// ---------------------------------------------------------------- touch-screen bars and the pad

namespace {

class TouchBarTest : public BarTest {
 protected:
  void SetUp() override {
    BarTest::SetUp();
    scope = std::make_unique<rt::PrivateScope>();
    scope->declare("TScreen", Value(true));
    scope->declare("cZTFont", Value("10.Arial"));
    scope->declare("aMPos");
  }
  void TearDown() override {
    scope.reset();
    BarTest::TearDown();
  }
  // The bar of a browse over a table T indexed on `key` (none: no index), with search on.
  Value touchBar(const std::string& key, const std::string& keys = "Kilép:Esc", double width = 900,
                 bool search = true) {
    table::workAreas().closeAll();
    makeTable("T", 5, key);
    return bar(width, keys, nullptr, nullptr, search);
  }
  static std::vector<std::string> captions(const Value& b) {
    std::vector<std::string> out;
    for (const Value& v : b.asArray()->items) out.push_back(std::dynamic_pointer_cast<gui::Control>(v.asObject())->caption());
    return out;
  }
  // The key a button posts when touched at x (NIL: no key).
  Value touch(const Value& b, size_t i, double x = 0) {
    *rt::varRef("aMPos") = arr({Value::number(x), Value(5)});
    gui::clearEvents();
    Value args[] = {Value(), Value(), b.asArray()->items[i - 1]};
    rt::evalBlock(at(b, i)->activateBlock, std::span<Value>(args));
    const gui::Event e = gui::peekEvent();
    if (e.code != gui::ev::Keyboard) return Value();
    EXPECT_EQ(e.target.get(), ctl.get());
    return e.mp1;
  }
  std::unique_ptr<rt::PrivateScope> scope;
};

const std::vector<std::string> kMoves = {"   Le   ", "  Fel   ", " Lap le ", " Lap fel ", "  Vége  ", " Eleje  "};
const std::string kAlphabet = "A  B  C  D  E  F  G  H  I  J  K  L  M  N  O  Ö  P  R  S  T  U  Ü  V  W  Z";

TEST_F(TouchBarTest, MovesBackAndLetterBarOfACharacterKey) {
  Value b = touchBar("KOD", "Kilép:Esc,E");
  std::vector<std::string> want = {" Kilép : Esc ", " E "};
  want.insert(want.end(), kMoves.begin(), kMoves.end());
  want.insert(want.end(), {" Vissza ", " " + kAlphabet + " "});
  EXPECT_EQ(captions(b), want) << "no information button in touch-screen mode";
  EXPECT_EQ(at(b, 10)->fontCompoundName(), "10.Courier New");
  EXPECT_EQ(at(b, 9)->fontCompoundName(), "10.Arial");

  gui::clearEvents();
  rt::evalBlock(at(b, 2)->activateBlock);
  EXPECT_EQ(gui::peekEvent().code, gui::ev::Close) << "a plain E is no touch word: it keeps the action before it";
  const int keys[] = {65576, 65574, 65570, 65569, 589858, 589857, 8};
  for (size_t i = 0; i < std::size(keys); ++i) EXPECT_EQ(touch(b, 3 + i).numberOr(0), keys[i]) << want[2 + i];

  const double w = at(b, 10)->size().width;
  EXPECT_EQ(touch(b, 10, 0).numberOr(0), 'A');
  EXPECT_EQ(touch(b, 10, w - 1).numberOr(0), 'Z');
  EXPECT_EQ(touch(b, 10, w * 15.5 / 25).numberOr(0), 0xD6) << "Ö, the 16th letter";
  scope->declare("aMPos", Value("x"));
  gui::clearEvents();
  Value args[] = {Value(), Value(), b.asArray()->items[9]};
  rt::evalBlock(at(b, 10)->activateBlock, std::span<Value>(args));
  EXPECT_EQ(gui::pendingEvents(), 0u) << "no click position, no letter";
}

TEST_F(TouchBarTest, BarsFollowFontSizeScreenAndSwitches) {
  const std::string first = "A  B  C  D  E  F  G  H  I  J  K", second = "L  M  N  O  P  R  S  T  U  V  Z";
  struct Case {
    const char* font;
    bool pda, abcnem, search;
    const char* key;
    std::vector<std::string> tail;  // the captions after Kilép
  } cases[] = {
      {"18.Arial", false, false, true, "KOD", {" Vissza ", " " + first + " ", " " + second + " "}},
      {"10.Arial", true, false, true, "KOD", {" Navigál ", " Vissza ", " " + first + " ", " " + second + " "}},
      {"10.Arial", false, true, true, "KOD", {}},
      {"10.Arial", false, false, false, "KOD", {}},
      {"10.Arial", false, false, true, "", {}},
  };
  for (const Case& k : cases) {
    rt::PrivateScope s;
    s.declare("cZTFont", Value(k.font));
    if (k.pda) s.declare("PDA", Value(true));
    if (k.abcnem) s.declare("ABCNEM", Value(true));
    Value b = touchBar(k.key, "Kilép:Esc", 900, k.search);
    std::vector<std::string> want = {k.pda ? " Kilép " : " Kilép : Esc "};
    if (!k.pda) want.insert(want.end(), kMoves.begin(), kMoves.end());
    want.insert(want.end(), k.tail.begin(), k.tail.end());
    EXPECT_EQ(captions(b), want) << k.font << k.pda << k.abcnem << k.search << k.key;
    if (k.tail.size() == 3) {
      EXPECT_EQ(touch(b, 10, at(b, 10)->size().width - 1).numberOr(0), 'Z');
      EXPECT_EQ(touch(b, 9, at(b, 9)->size().width - 1).numberOr(0), 'K');
    }
  }
  // In the small-screen mode the one navigation button opens the pad.
  rt::PrivateScope s;
  s.declare("PDA", Value(true));
  Value opened;
  provide("BRNAVIGAL", [&](rt::Args a) {
    opened = a[1];
    return Value();
  });
  Value b = touchBar("KOD");
  rt::evalBlock(at(b, 2)->activateBlock);
  EXPECT_EQ(opened.isObject() ? opened.asObject().get() : nullptr, d.get());
}

TEST_F(TouchBarTest, DigitBarTypesANumberAndEnterSearchesIt) {
  Value b = touchBar("N");
  ASSERT_EQ(b.asArray()->size(), 10u);
  EXPECT_EQ(at(b, 9)->caption(), " Enter ") << "Enter follows Vissza";
  EXPECT_EQ(at(b, 10)->caption(), " 1  2  3  4  5  6  7  8  9  0  - ");
  auto field = gui::makeControl<gui::EntryField>(win->drawingArea(), {300, 5}, {80, 20});
  (*d)[browse::BrowseData::oRendKeres] = Value(rt::ObjectPtr(field));
  const double cell = at(b, 10)->size().width / 11;
  EXPECT_EQ(touch(b, 10, 3.5 * cell).numberOr(0), '4');
  EXPECT_EQ(touch(b, 10, 1.5 * cell).numberOr(0), '2');
  EXPECT_EQ(touch(b, 10, 10.5 * cell).numberOr(0), '-');

  std::vector<Value> searched;
  bool found = true;
  provide("SEARCH", [&](rt::Args a) {
    searched.push_back(a[1]);
    EXPECT_EQ(a[2].asObject().get(), d.get());
    return Value(found);
  });
  for (bool f : {true, false}) {
    found = f;
    field->setValue(Value("42"));
    rt::evalBlock(at(b, 9)->activateBlock);
    EXPECT_EQ(field->text(), "") << "the search field is emptied, found or not";
  }
  ASSERT_EQ(searched.size(), 2u);
  EXPECT_EQ(searched[0].numberOr(0), 42);
}

TEST_F(TouchBarTest, ALetterBarWiderThanTheWindowIsListedLast) {
  Value b = touchBar("KOD", "Kilép:Esc", 400);
  const std::vector<std::string> c = captions(b);
  ASSERT_EQ(c.size(), 9u);
  EXPECT_EQ(c.back(), " " + kAlphabet + " ");
  EXPECT_EQ(c[7], " Vissza ");
  EXPECT_EQ(at(b, 9)->tooltipText(), "") << "the oversized bar gets no tooltip";
}

// The pad runs its own loop in the browse's thread: a function thread here.
class NavPadTest : public TouchBarTest {
 protected:
  void SetUp() override {
    TouchBarTest::SetUp();
    // Kilép (Esc in the small-screen mode) 55 pixels wide, every move 35: a bar of 300.
    provide("PBSIZECALC", [](rt::Args a) {
      return arr({Value(rt::alltrim(a[2].stringOr("")) == "Kilép" ? 55 : 35), Value(24)});
    });
    provide("ABLAKNYIT", [this](rt::Args a) {
      pad = gui::Window::createDialog(a[2].stringOr(""), {100, 50}, {padWidth, 120});
      return Value(rt::ObjectPtr(pad));
    });
    provide("ABLAKZAR", [this](rt::Args) {
      ++closed;
      padSize = pad->size();
      pad->destroy();
      return Value();
    });
  }
  std::shared_ptr<gui::Window> pad;
  double padWidth = 400;
  gui::Size padSize;
  int closed = 0;
};

TEST_F(NavPadTest, PadMovesTheBrowseAndClosesByEscOrCloseBox) {
  enum End { EscKey, EscButton, CloseBox };
  for (End end : {EscKey, EscButton, CloseBox}) {
    closed = 0;
    uint32_t recordAfter = 0;
    std::function<uint32_t()> record;
    std::string failure;
    auto t = gui::test::startThread([&] {
      rt::PrivateScope s;
      s.declare("TScreen", Value(true));
      s.declare("PDA", Value(true));
      const int n = makeTable("P", 5, "KOD");
      openBrowse(n, {{1, "Szám"}});
      ctl->browse().stabilize();
      table::WorkArea* a = &wa(n);
      record = [a] { return a->recNo(); };
      try {
        browse::BRNAVIGAL(Value(rt::ObjectPtr(d)));
      } catch (const std::exception& e) {
        failure = e.what();
      }
      recordAfter = wa(n).recNo();
      table::workAreas().closeAll();
    });
    auto w = gui::test::waitWindow(*t, "Léptetés");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->size().width, 310);
    EXPECT_EQ(w->position().x, 145) << "the centre stays";
    EXPECT_EQ(w->size().height, 120) << "one row";
    std::vector<std::string> shown;
    for (auto& c : gui::test::controls(*w, gui::ControlKind::PushButton)) shown.push_back(c->caption());
    std::vector<std::string> want = {" Kilép "};
    want.insert(want.end(), kMoves.begin(), kMoves.end());
    EXPECT_EQ(shown, want);
    gui::postEvent(gui::test::findControl(*w, "   Le   "), gui::ev::Activate);
    ASSERT_TRUE(gui::test::pumpUntil([&] { return record() == 2; }));
    EXPECT_EQ(closed, 0) << "the pad stays open";
    if (end == EscKey) gui::test::sendKey(*t, gui::key::Esc);
    else if (end == EscButton) gui::postEvent(gui::test::findControl(*w, " Kilép "), gui::ev::Activate);
    else gui::postEvent(w, gui::ev::Close);
    ASSERT_TRUE(gui::test::waitThreadEnd(*t));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(recordAfter, 2u);
    EXPECT_EQ(failure, "");
  }
}

TEST_F(NavPadTest, AWrappedPadIsOneRowTaller) {
  padWidth = 200;
  double height = 0;
  auto t = gui::test::startThread([&] {
    rt::PrivateScope s;
    s.declare("TScreen", Value(true));
    s.declare("PDA", Value(true));
    openBrowse(makeTable("P", 5, "KOD"), {{1, "Szám"}});
    gui::postKey(rt::currentTask(), gui::key::Esc);
    browse::BRNAVIGAL(Value(rt::ObjectPtr(d)));
    height = padSize.height;
  });
  ASSERT_TRUE(gui::test::waitThreadEnd(*t));
  EXPECT_EQ(height, 120 + browse::PBSORNOVELY());
}

// A key posted without a target goes to the active entry field of the calling function thread.
TEST(KeyPost, WithoutATargetTheKeyGoesToTheThreadsActiveField) {
  gui::Event got;
  std::shared_ptr<gui::Control> field;
  auto t = gui::test::startThread([&] {
    auto w = gui::Window::createDialog("k", {0, 0}, {200, 100});
    field = gui::makeControl<gui::PushButton>(w->drawingArea(), {4, 4}, {40, 24});
    form::SETOGETACTIVE(Value(rt::ObjectPtr(field)));
    browse::KEYPOST(Value(65));
    got = gui::nextEvent(5000);
    form::SETOGETACTIVE(Value());
    w->destroy();
  });
  ASSERT_TRUE(gui::test::waitThreadEnd(*t));
  ASSERT_TRUE(field);
  EXPECT_EQ(got.target, field);
  EXPECT_EQ(gui::keyOf(got), 65);
}

}  // namespace
