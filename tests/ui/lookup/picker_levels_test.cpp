#include "ui/lookup/picker_levels.h"

#include "platform/gui/events.h"
#include "platform/rt/registry.h"
#include "ui/browse/columns.h"
#include "ui/lookup/lookup_common.h"
#include "ui/lookup/picker_fixture.h"

using namespace vab;
using namespace vab::testing;
using rt::Value;

namespace {

using PickerLevelsTest = PickerTest;

TEST_F(PickerLevelsTest, TheDescendantTestTriesKeysUpToThreeCharactersLonger) {
  // An order on the numeric value of the code: each trial key is compared by its leading digits.
  struct Case {
    std::vector<std::string> codes;
    bool want;
  } cases[] = {
      {{"12", "120", "13"}, true},  // first trial key
      {{"12", "121"}, true},
      {{"12", "1201"}, true},   // second
      {{"12", "12001"}, true},  // third
      {{"12", "13", "130"}, false},
      {{"12", "120001"}, false},  // four characters longer
  };
  for (const Case& k : cases) {
    std::vector<Row> rows;
    for (const auto& c : k.codes) rows.push_back({c, "x", ""});
    const int n = codeTable(rows, {"VAL(KOD)"});
    EXPECT_EQ(lookup::BOMLIK("12", Value()), k.want) << k.codes.back();
    table::workAreas().close(n);
    std::filesystem::remove(dir_ / "CODES.DBF");
  }
}

TEST_F(PickerLevelsTest, ACodeHoldingQuotesAndACallIsOnlySought) {
  bool ran = false;
  provide("SPYRUN", [&](rt::Args) {
    ran = true;
    return Value("1");
  });
  for (const char* key : {"KOD", "VAL(KOD)"}) {
    const int n = codeTable({{"1", "Egy", ""}, {"11", "Tizenegy", ""}}, {key});
    for (const char* hostile : {"1\"+SPYRUN()+\"", "1'+SPYRUN()+'", "&SPYRUN()"}) lookup::BOMLIK(hostile, Value());
    table::workAreas().close(n);
    std::filesystem::remove(dir_ / "CODES.DBF");
  }
  EXPECT_FALSE(ran);
}

TEST_F(PickerLevelsTest, ALevelReadsItsRowsAndShowsTheListedFields) {
  gui::test::app();
  auto win = gui::Window::createDialog("Kódok", {0, 0}, {500, 300});
  struct Case {
    std::vector<Row> codes;
    std::string parent;
    int skipFirst;  // records passed over before the level is read
    Value fields;
    std::vector<std::string> want;
    std::vector<std::string> headings;
    bool retLast;
  } cases[] = {
      // The top level: the one-character codes before the longer ones.
      {{{"1", "Egy", "a"}, {"2", "Kettő", "b"}, {"3", "Három", "c"}, {"31", "Harmincegy", "d"}}, "", 0,
       arr({Value(1), Value(2), Value(3), Value(true)}), {"1", "2", "3"}, {"KOD     ", "NEV                 "}, true},
      // Without one-character codes: every two-character code behind the pointer.
      {{{"10", "Tíz", ""}, {"11", "Tizenegy", ""}, {"123", "Százhuszonhárom", ""}, {"20", "Húsz", ""}}, "", 1,
       arr({Value(1), Value(2), Value(3), Value(false)}), {"11", "20"}, {"KOD     ", "NEV                 ", "EXTRA"}, false},
      // A parent lists the run of codes that begin with it.
      {{{"1", "Egy", ""}, {"11", "Tizenegy", ""}, {"111", "Száztizenegy", ""}, {"12", "Tizenkettő", ""}, {"2", "Kettő", ""}},
       "1", 0, arr({Value(1), Value(2)}), {"11", "111", "12"}, {"KOD     ", "NEV                 "}, false},
  };
  for (const Case& k : cases) {
    const int n = codeTable(k.codes);
    wa(n).skip(k.skipFirst);
    rt::PrivateScope scope;
    levelVars(scope);
    Value browse, window{rt::ObjectPtr(win)};
    bool retLast = !k.retLast;
    lookup::LevelBuild b;
    b.oBrowse = &browse;
    b.oWin = &window;
    b.aFldSpec = k.fields;
    b.cParent = k.parent;
    b.lRetLast = &retLast;
    ASSERT_TRUE(lookup::KODKERESGEN(b));
    const Value rows = lookup::common::var("aArray");
    EXPECT_EQ(column(rows, 1), k.want);
    EXPECT_EQ(retLast, k.retLast);
    // Every listed field is read, the trailing one too when it is only returned.
    EXPECT_EQ(rows.asArray()->at(1).asArray()->size(), static_cast<size_t>(lookup::fieldsRead(k.fields)));
    auto g = std::dynamic_pointer_cast<gui::BrowseControl>(browse.asObject());
    std::vector<std::string> headings;
    for (int c = 1; c <= g->browse().colCount(); ++c) headings.push_back(g->browse().getColumn(c)->heading);
    EXPECT_EQ(headings, k.headings);
    g->destroy();
    table::workAreas().close(n);
    std::filesystem::remove(dir_ / "CODES.DBF");
  }
  // A code without descendants as parent: nothing is built.
  const int n = codeTable({{"1", "Egy", ""}, {"2", "Kettő", ""}});
  rt::PrivateScope scope;
  levelVars(scope);
  Value browse, window{rt::ObjectPtr(win)};
  lookup::LevelBuild b;
  b.oBrowse = &browse;
  b.oWin = &window;
  b.cParent = "1";
  EXPECT_FALSE(lookup::KODKERESGEN(b));
  EXPECT_TRUE(browse.isNil());
  table::workAreas().close(n);
}

// A heading longer than its column's data widens the column instead of being cut.
TEST_F(PickerLevelsTest, AHeadingLongerThanItsDataIsShownWhole) {
  gui::test::app();
  auto win = gui::Window::createDialog("Kódok", {0, 0}, {500, 300});
  const int n = codeTable({{"1", "Egy", ""}, {"2", "Kettő", ""}});
  rt::PrivateScope scope;
  levelVars(scope);
  Value browse, window{rt::ObjectPtr(win)};
  bool retLast = false;
  lookup::LevelBuild b;
  b.oBrowse = &browse;
  b.oWin = &window;
  b.aFldSpec = arr({Value(1), Value(2)});
  b.aHeader = arr({Value("Főkönyvi kódszám"), Value("Név")});
  b.lRetLast = &retLast;
  ASSERT_TRUE(lookup::KODKERESGEN(b));
  auto g = std::dynamic_pointer_cast<gui::BrowseControl>(browse.asObject());
  EXPECT_EQ(g->browse().getColumn(1)->heading, "Főkönyvi kódszám");
  EXPECT_GE(g->browse().getColumn(1)->width, 16);
  EXPECT_EQ(g->browse().getColumn(2)->heading, "Név                 ");
  g->destroy();
  table::workAreas().close(n);
  win->destroy();
}

TEST_F(PickerLevelsTest, AMenuLevelListsItsItemsWithTheirMarksAndSubmenus) {
  gui::test::app();
  auto win = gui::Window::createDialog("Menü", {0, 0}, {500, 300});
  sampleMenu();
  rt::PrivateScope scope;
  levelVars(scope);
  scope.declare("nFelhJelPos", Value(1));
  Value browse, window{rt::ObjectPtr(win)};
  bool retLast = false;
  lookup::LevelBuild b;
  b.oBrowse = &browse;
  b.oWin = &window;
  b.aFldSpec = arr({Value(1), Value(2), Value(3), Value(5)});
  b.cParent = "MENU";
  b.lRetLast = &retLast;
  b.lRightCol = true;
  ASSERT_TRUE(lookup::KODKERESGEN(b));
  const Value rows = lookup::common::var("aArray");
  // Neither the separator nor the rows of other menus; the third row opens "MENU3".
  EXPECT_EQ(column(rows, 1), (std::vector<std::string>{"Törzsadatok", "Számlázás", "Listák"}));
  EXPECT_EQ(column(rows, 2), (std::vector<std::string>{" =>", " X", " =>"}));
  EXPECT_TRUE(retLast);
  EXPECT_EQ(rt::debugString(lookup::common::var("aSeged")), "{{\"MENU1\", 0}, {\"MENU2\", 4}, {\"MENU3\", 0}}");
  EXPECT_TRUE(rows.asArray()->at(2).asArray()->at(4).asLogical());
  auto g = std::dynamic_pointer_cast<gui::BrowseControl>(browse.asObject());
  ASSERT_EQ(g->browse().colCount(), 3);  // the marked flag stays hidden
  EXPECT_EQ(g->browse().getColumn(3)->picture, "9");
  g->destroy();
}

TEST_F(PickerLevelsTest, AShortListLowersTheWindowsBottomRow) {
  std::vector<Row> rows;
  for (const char* c : {"1", "2", "3", "4", "5"}) rows.push_back({c, "x", ""});
  codeTable(rows);
  struct Case {
    Value spec;
    double bottom;
  } cases[] = {{arr({Value(1), Value(1), Value(23), Value(45)}), 15}, {arr({Value(3), Value(2), Value(9), Value(50)}), 9}};
  for (const Case& k : cases) {
    rt::PrivateScope scope;
    levelVars(scope);
    Value browse, window;
    lookup::LevelBuild b;
    b.oBrowse = &browse;
    b.oWin = &window;
    b.aWin = k.spec;
    b.xTitle = Value("Kódok");
    ASSERT_TRUE(lookup::KODKERESGEN(b));
    EXPECT_EQ(k.spec.asArray()->at(3).asNumber(), k.bottom);
    EXPECT_TRUE(rt::valuesEqual(windowSpecs.back(), k.spec, true));
    std::dynamic_pointer_cast<gui::Control>(window.asObject())->destroy();
    table::workAreas().currentArea()->goTop();
  }
}

TEST_F(PickerLevelsTest, TheButtonBarFollowsTheKeyLine) {
  gui::test::app();
  auto win = gui::Window::createDialog("Menü", {0, 0}, {600, 300});
  auto grid = gui::makeControl<gui::BrowseControl>(win->drawingArea(), {0, 40}, {600, 250});
  rt::PrivateScope scope;
  scope.declare("oAktBrows", Value(rt::ObjectPtr(grid)));
  const Value owner{rt::ObjectPtr(win)}, browse{rt::ObjectPtr(grid)};
  struct Case {
    int lang;
    std::string line;
    std::vector<std::string> captions;
    // What each button posts: {code, key, to the window (else to the browse)}.
    std::vector<std::array<int, 3>> posts;
  } cases[] = {
      {1, "Kilép/Vissza:Esc,Tovább:Enter,+/-", {"Kilép/Vissza : Esc", "Tovább : Enter", "Beválaszt +", "Kivesz -"},
       {{gui::ev::Close, 0, 1}, {gui::ev::Keyboard, 13, 0}, {gui::ev::Keyboard, '+', 1}, {gui::ev::Keyboard, '-', 1}}},
      {2, "Zurück:Esc,Weiter:Enter,+/-", {"Zurück : Esc", "Weiter : Enter", "Nehmen +", "Lassen -"}, {}},
      // A function key item; an item without a key does what the one before it does.
      {1, "F4 Keres,Tovább", {"Keres : F4", "Tovább"}, {{gui::ev::Keyboard, -3, 0}, {gui::ev::Keyboard, -3, 0}}},
      {1, "Lista:F10", {"Lista : F10"}, {{gui::ev::Keyboard, -9, 0}}},
      {1, "", {}, {}},
  };
  for (const Case& k : cases) {
    rt::publics::set("R_Nyelv", Value(k.lang));
    const Value buttons = lookup::KPBGEN(owner, browse, k.line);
    EXPECT_EQ(buttonCaptions(buttons), k.captions) << k.line;
    double right = 0;
    for (size_t i = 0; i < buttons.asArray()->size(); ++i) {
      auto b = std::dynamic_pointer_cast<gui::Control>(buttons.asArray()->items[i].asObject());
      EXPECT_FALSE(b->isVisible());
      EXPECT_GT(b->position().x, right);  // left to right
      right = b->position().x + b->size().width;
      if (i >= k.posts.size()) continue;
      gui::clearEvents();
      rt::evalBlock(b->activateBlock);
      Value mp1, mp2, target;
      EXPECT_EQ(gui::appEvent(mp1, mp2, target, 10), k.posts[i][0]) << k.captions[i];
      if (k.posts[i][0] == gui::ev::Keyboard) {
        EXPECT_EQ(mp1.numberOr(0), k.posts[i][1]) << k.captions[i];
      }
      EXPECT_EQ(target.asObject(), k.posts[i][2] ? owner.asObject() : browse.asObject()) << k.captions[i];
    }
  }
}

TEST_F(PickerLevelsTest, OnlyAnArrayOfBlocksColoursColumns) {
  gui::test::app();
  auto win = gui::Window::createDialog("Kódok", {0, 0}, {500, 300});
  // The colours of a row whose last read field is true, as the program-wide level colour does.
  const Value colour = blk([](rt::Args) {
    const Value rows = lookup::common::var("aArray");
    const Value row = rows.asArray()->at(static_cast<int64_t>(lookup::common::var("n").numberOr(1)));
    return row.asArray()->at(static_cast<int64_t>(lookup::common::var("nTo").numberOr(0))).logicalOr(false)
               ? arr({Value(5), Value(6)})
               : arr({Value(3), Value(4)});
  });
  struct Case {
    Value blocks;
    bool coloured;
  } cases[] = {{arr({colour}), true}, {colour, false}};
  for (const Case& k : cases) {
    codeTable({{"1", "Egy", ""}, {"2", "Kettő", ""}});
    rt::PrivateScope scope;
    levelVars(scope);
    Value browse, window{rt::ObjectPtr(win)};
    lookup::LevelBuild b;
    b.oBrowse = &browse;
    b.oWin = &window;
    b.aFldSpec = arr({Value(1), Value(2)});
    b.aColorBlk = k.blocks;
    ASSERT_TRUE(lookup::KODKERESGEN(b));
    auto g = std::dynamic_pointer_cast<gui::BrowseControl>(browse.asObject());
    auto first = browse::asColumn(Value(g->browse().getColumn(1)->object.lock()));
    auto second = browse::asColumn(Value(g->browse().getColumn(2)->object.lock()));
    ASSERT_TRUE(first && second);
    // The picker moves over the rows through `n` once built; a two-row stand-in does so here.
    gui::BrowseSource src;
    auto row = [] { return static_cast<int64_t>(lookup::common::var("n").numberOr(1)); };
    auto go = [](int64_t to) { return rt::CodeBlock::fromFunction([to](rt::Args) { rt::assignVar("n", Value(to)); return Value(); }); };
    src.skipBlock = rt::CodeBlock::fromFunction([row](rt::Args a) {
      const int64_t from = row(), to = std::clamp<int64_t>(from + static_cast<int64_t>(a[1].numberOr(0)), 1, 2);
      rt::assignVar("n", Value(to));
      return Value(to - from);
    });
    src.goTopBlock = go(1);
    src.goBottomBlock = go(2);
    rt::assignVar("n", Value(1));
    g->browse().setSource(src);
    EXPECT_EQ(first->colorBlock.isBlock(), k.coloured);
    EXPECT_FALSE(second->colorBlock.isBlock());
    if (k.coloured) {
      // Row 1's last field is a text, so the normal colours, which leave the browse's own.
      EXPECT_EQ(rt::debugString(rt::evalBlock(first->colorBlock)), "{NIL, NIL}");
      lookup::common::var("aArray").asArray()->at(1).asArray()->at(2) = Value(true);
      EXPECT_EQ(rt::debugString(rt::evalBlock(first->colorBlock)), "{14, 15}");
      // On screen: the second row turns brown on pale grey once its last field is true.
      gui::Browse& grid = g->browse();
      grid.forceStable();
      EXPECT_EQ(grid.cellColorIndex(2, 1), 1);
      lookup::common::var("aArray").asArray()->at(2).asArray()->at(2) = Value(true);
      grid.refreshAll();
      grid.forceStable();
      const gui::BrowseColor& painted = grid.colors()[static_cast<size_t>(grid.cellColorIndex(2, 1) - 1)];
      EXPECT_EQ(painted.fg, gui::colorFromNumber(gui::colour::Brown));
      EXPECT_EQ(painted.bg, gui::colorFromNumber(gui::colour::PaleGray));
      EXPECT_EQ(grid.cellColorIndex(2, 2), 1);
    } else {
      g->browse().forceStable();
      EXPECT_EQ(g->browse().cellColorIndex(2, 1), 1);
    }
    g->destroy();
    table::workAreas().close(table::workAreas().current());
    std::filesystem::remove(dir_ / "CODES.DBF");
  }
}

TEST_F(PickerLevelsTest, TheWindowTakesTheColumnsWidthAndTheBrowsesFollowTheArea) {
  provideFontMetrics();
  auto win = gui::Window::createDialog("Kódok", {0, 0}, {300, 300});
  gui::Control& area = win->drawingArea();
  const gui::Size s = area.size();
  auto grid = gui::makeControl<gui::BrowseControl>(area, {0, 33}, {s.width, s.height - 33});
  for (int width : {40, 30}) {
    gui::BrowseColumn c;
    c.heading = "Oszlop";
    c.width = width;
    grid->browse().addColumn(c);
  }
  grid->browse().configure();
  const Value w{rt::ObjectPtr(win)}, g{rt::ObjectPtr(grid)};
  const double need = lookup::KKSIZECALC(w, g, false);
  EXPECT_EQ(win->size().width, 300);  // asked only
  ASSERT_GT(need, 320);
  struct Case {
    int maxCol;
    double width;
  } cases[] = {{40, 320}, {200, need}};
  for (const Case& k : cases) {
    provide("RMAXCOL", [&k](rt::Args) { return Value(k.maxCol); });
    const double before = win->size().width, gridBefore = grid->size().width;
    EXPECT_EQ(lookup::KKSIZECALC(w, g, true), k.width);
    EXPECT_EQ(win->size().width, k.width);
    EXPECT_EQ(grid->size().width - gridBefore, k.width - before);
  }
  // A resized area: every browse fills it above one button row, its top edge where it was.
  auto hidden = gui::makeControl<gui::BrowseControl>(area, {0, 33}, {100, 100});
  hidden->hide();
  for (auto& b : {grid, hidden}) {
    const double top = b->position().y + b->size().height;
    lookup::KSIZE(area, {400, 250});
    EXPECT_EQ(b->size().width, 398);
    EXPECT_EQ(b->size().height, 250 - 33);
    EXPECT_EQ(b->position().y + b->size().height, top);
  }
}

TEST_F(PickerLevelsTest, TheAccessorReadsAndWritesTheCurrentRow) {
  rt::PrivateScope scope;
  scope.declare("aArray", arr({arr({Value("1"), Value("Egy")}), arr({Value("2"), Value("Kettő")})}));
  scope.declare("n", Value(2));
  const Value get = lookup::ABLOCK("aArray[n]", 2);
  EXPECT_EQ(rt::evalBlock(get).stringOr(""), "Kettő");
  Value args[] = {Value("Két")};
  rt::evalBlock(get, args);
  EXPECT_EQ(lookup::common::var("aArray").asArray()->at(2).asArray()->at(2).stringOr(""), "Két");
  EXPECT_EQ(lookup::common::var("aArray").asArray()->at(1).asArray()->at(2).stringOr(""), "Egy");
}

}  // namespace
