#include "ui/lookup/level_picker.h"

#include <sys/wait.h>
#include <unistd.h>

#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "ui/lookup/picker_fixture.h"

using namespace vab;
using namespace vab::testing;
using rt::Value;

namespace {

class LevelPickerTest : public PickerTest {
 protected:
  // Runs `fn` in a function thread; `drive` acts on the picker window once it shows (none: the
  // picker is expected to end on its own).
  void run(const std::function<void()>& fn, const std::function<void(gui::FunctionThread&, gui::Window&)>& drive = {}) {
    std::string failure;
    auto t = gui::test::startThread([&] {
      try {
        fn();
      } catch (const std::exception& e) {
        failure = e.what();
      }
    });
    if (drive) {
      auto w = gui::test::waitWindow(*t);
      ASSERT_TRUE(w) << failure;
      drive(*t, *w);
    }
    ASSERT_TRUE(gui::test::waitThreadEnd(*t)) << failure;
    EXPECT_EQ(failure, "");
  }
  static lookup::PickerCall codeCall(const Value& fields) {
    lookup::PickerCall c;
    c.aWin = arr({Value(1), Value(1), Value(23), Value(45), Value(), Value(true), Value(1), Value(1)});
    c.xTitle = Value("Kódok");
    c.aFldSpec = fields;
    c.aHeader = Value("Kódok");
    return c;
  }
  // The browse of the level that runs.
  static std::shared_ptr<gui::BrowseControl> shown(gui::Window& w) {
    for (auto& g : grids(w))
      if (g->isVisible()) return g;
    return nullptr;
  }
  static void key(gui::Window& w, int k) {
    auto g = shown(w);
    ASSERT_TRUE(g);
    gui::test::sendKey(g, k);
  }
  // Codes in code order: the top level is the run of one-character codes, "5" has descendants.
  const std::vector<Row> ledger{{"1", "Egy", "e1"},    {"2", "Kettő", "e2"},          {"3", "Három", "e3"},
                                {"4", "Négy", "e4"},   {"5", "Öt", "e5"},             {"51", "Ötvenegy", "e51"},
                                {"511", "Ötszáztizenegy", "e511"}, {"52", "Ötvenkettő", "e52"}};
};

std::vector<std::string> texts(const Value& v) {
  std::vector<std::string> out;
  for (const Value& e : v.asArray()->items) out.emplace_back(rt::rtrim(e.stringOr("?")));
  return out;
}

TEST_F(LevelPickerTest, ATargetCodeIsReachedLevelByLevel) {
  Value result;
  std::string target = "111";
  run([&] {
    codeTable({{"1", "Egy", "e1"}, {"11", "Tizenegy", "e11"}, {"111", "Száztizenegy", "e111"}, {"2", "Kettő", "e2"}});
    lookup::PickerCall c = codeCall(arr({Value(1), Value(2), Value(3), Value(true)}));
    c.cTarget = &target;
    result = lookup::KODKERES(c);
  });
  ASSERT_TRUE(result.isArray());
  EXPECT_EQ(texts(result), (std::vector<std::string>{"111", "Száztizenegy", "", "e111"}));
  EXPECT_EQ(target, "");
  // One window, closed with the last level.
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_TRUE(windows[0]->destroyed());
}

TEST_F(LevelPickerTest, EnterOrADoubleClickOnARowWithoutDescendantsReturnsIt) {
  struct Case {
    Value fields;
    int titleCol;
    int downs;
    bool doubleClick;
    std::vector<std::string> want;
  } cases[] = {
      {arr({Value(1), Value(2), Value(3), Value(true)}), 2, 3, false, {"4", "Négy", "\x18\x18\x18", "e4"}},
      // A description column beyond the row: the second one.
      {arr({Value(1), Value(2), Value(3)}), 5, 0, false, {"1", "Egy", ""}},
      {arr({Value(1), Value(2)}), 2, 1, true, {"2", "Kettő", "\x18"}},
  };
  for (const Case& k : cases) {
    Value result;
    run([&] {
          codeTable(ledger);
          lookup::PickerCall c = codeCall(k.fields);
          c.nTitleCol = k.titleCol;
          result = lookup::KODKERES(c);
        },
        [&](gui::FunctionThread&, gui::Window& w) {
          for (int i = 0; i < k.downs; ++i) key(w, gui::key::Down);
          if (!k.doubleClick) {
            key(w, gui::key::Enter);
            return;
          }
          auto g = shown(w);
          ASSERT_TRUE(gui::test::pumpUntil([&] { return g->browse().rowPos() == k.downs + 1; }));
          gui::Point at{-1, -1};
          for (int y = 0; y < 400 && at.x < 0; ++y)
            if (g->browse().hitTest({5, static_cast<double>(y)}).area == gui::Browse::Hit::Data) at = {5, static_cast<double>(y)};
          ASSERT_GE(at.x, 0);
          gui::postEvent(g, gui::ev::LbDblClick, arr({Value::number(at.x), Value::number(at.y)}));
        });
    ASSERT_TRUE(result.isArray());
    EXPECT_EQ(texts(result), k.want);
  }
}

TEST_F(LevelPickerTest, EscOnADeeperLevelShowsTheLevelAboveAsItWas) {
  Value result = Value(1);
  run([&] {
        codeTable(ledger);
        lookup::PickerCall c = codeCall(arr({Value(1), Value(2)}));
        result = lookup::KODKERES(c);
      },
      [&](gui::FunctionThread&, gui::Window& w) {
        auto top = shown(w);
        for (int i = 0; i < 4; ++i) key(w, gui::key::Down);
        key(w, gui::key::Enter);
        ASSERT_TRUE(gui::test::pumpUntil([&] { return shown(w) && shown(w) != top; }));
        auto deeper = shown(w);
        EXPECT_FALSE(top->isVisible());
        deeper->browse().stabilize();
        EXPECT_EQ(deeper->browse().cellText(1, 1), "51      ");
        EXPECT_EQ(deeper->browse().cellText(3, 1), "52      ");
        key(w, gui::key::Esc);
        ASSERT_TRUE(gui::test::pumpUntil([&] { return shown(w) == top && top->hasFocus(); }));
        EXPECT_TRUE(deeper->destroyed());
        EXPECT_EQ(top->browse().rowPos(), 5);
        key(w, gui::key::Esc);
      });
  ASSERT_TRUE(result.isArray());
  EXPECT_EQ(result.asArray()->size(), 0u);
}

TEST_F(LevelPickerTest, TheKeyLineFollowsTheCallerAndTheLanguage) {
  struct Case {
    std::string caller;
    Value title;
    int lang;
    std::vector<std::string> buttons;
  } cases[] = {
      {"OSZTKODKER", Value("Kódok"), 1, {"Kilép/Vissza : Esc", "Tovább/Választ : Enter"}},
      {"OSZTEDIT", Value("Kódok"), 2, {"Zurück : Esc", "Weiter/Auswählen : Enter"}},
      {"OSZTEDIT", Value("Kódok"), 4, {"Quit/Return : Esc", "Proceed/Select : Enter"}},
      {"MENUIEDIT", Value("Kódok"), 1, {"Kilép/Vissza : Esc", "Tovább : Enter", "Beválaszt +", "Kivesz -"}},
      {"OSZTEDIT", arr({Value("Kódok"), Value("Vissza:Esc")}), 1, {"Vissza : Esc"}},
      {"BMEDIT", arr({Value("Kódok"), Value("Vissza:Esc")}), 1, {"Kilép/Vissza : Esc", "Tovább : Enter", "Beválaszt +", "Kivesz -"}},
      {"PARTKARB", Value("Kódok"), 1, {}},
  };
  for (const Case& k : cases) {
    rt::publics::set("R_Nyelv", Value(k.lang));
    std::vector<std::string> captions;
    run([&] {
          rt::ProcFrame frame(k.caller.c_str());
          codeTable(ledger);
          lookup::PickerCall c = codeCall(arr({Value(1), Value(2)}));
          c.xTitle = k.title;
          lookup::KODKERES(c);
        },
        [&](gui::FunctionThread&, gui::Window& w) {
          for (auto& b : gui::test::controls(w, gui::ControlKind::PushButton)) captions.emplace_back(rt::alltrim(b->caption()));
          key(w, gui::key::Esc);
        });
    EXPECT_EQ(captions, k.buttons) << k.caller << " " << k.lang;
  }
}

TEST_F(LevelPickerTest, MenuModeMarksItemsEditsTheRightAndOpensSubmenus) {
  provide("RNETID", [](rt::Args) { return Value("WS3"); });
  std::vector<double> edited;
  const Value edit = blk([&](rt::Args a) {
    edited = {a[1].isObject() ? 1.0 : 0.0, a[2].numberOr(0), a[3].numberOr(0)};
    return Value();
  });
  Value result = Value(1);
  run([&] {
        rt::ProcFrame frame("MENUIEDIT");
        sampleMenu();
        lookup::PickerCall c;
        c.aWin = arr({Value(1), Value(12), Value(23), Value(68), Value(), Value(true), Value(3), Value(1)});
        c.xTitle = Value("Illetékesség módosítása");
        c.aFldSpec = arr({Value(1), Value(2), Value(3), Value(5)});
        c.cParent = "MENU";
        c.aHeader = arr({Value("Menü"), Value("Feldolgozás"), Value(""), Value(""), Value("Szint"), Value("")});
        c.aEditBlk = arr({Value(), Value(), edit});
        result = lookup::KODKERES(c);
      },
      [&](gui::FunctionThread&, gui::Window& w) {
        auto top = shown(w);
        ASSERT_TRUE(top);
        auto cell = [&](int row, int col) {
          top->browse().stabilize();
          return top->browse().cellText(row, col);
        };
        // The new workstation took position 3 with the marks of position 1.
        EXPECT_EQ(cell(2, 2), " X ");
        key(w, gui::key::Down);
        key(w, '-');
        ASSERT_TRUE(gui::test::pumpUntil([&] { return cell(2, 2) == "   "; }));
        auto plus = gui::test::findControl(w, " Beválaszt + ", gui::ControlKind::PushButton);
        ASSERT_TRUE(plus);
        std::dynamic_pointer_cast<gui::PushButton>(plus)->click();
        ASSERT_TRUE(gui::test::pumpUntil([&] { return cell(2, 2) == " X "; }));
        // A submenu row has no record: "+" writes nothing and it keeps its arrow.
        key(w, gui::key::Down);
        key(w, '+');
        key(w, gui::key::Up);
        key(w, gui::key::Right);
        key(w, gui::key::Right);
        key(w, gui::key::Enter);
        ASSERT_TRUE(gui::test::pumpUntil([&] { return !edited.empty(); }));
        EXPECT_EQ(edited, (std::vector<double>{1, 3, 4}));
        EXPECT_EQ(cell(3, 2), " =>");
        // Enter on an item opens nothing; on a submenu row its menu.
        key(w, gui::key::Left);
        key(w, gui::key::Left);
        key(w, gui::key::Enter);
        key(w, gui::key::Down);
        key(w, gui::key::Enter);
        ASSERT_TRUE(gui::test::pumpUntil([&] { return shown(w) && shown(w) != top; }));
        EXPECT_EQ(grids(w).size(), 2u);
        auto sub = shown(w);
        sub->browse().stabilize();
        EXPECT_EQ(rt::rtrim(sub->browse().cellText(1, 1)), "Forgalom");
        EXPECT_EQ(sub->browse().cellText(1, 2), " X ");
        EXPECT_EQ(rt::rtrim(sub->browse().getColumn(1)->heading), "Listák");
        EXPECT_EQ(sub->browse().filledRows(), 1);
        key(w, gui::key::Esc);
        ASSERT_TRUE(gui::test::pumpUntil([&] { return shown(w) == top; }));
        key(w, gui::key::Esc);
      });
  ASSERT_TRUE(result.isArray());
  EXPECT_EQ(result.asArray()->size(), 0u);
  const int m = menuTable({});
  wa(m).goTo(1);
  EXPECT_EQ(rt::rtrim(wa(m).fieldGet(7).stringOr("")), "WS1|WS2|WS3");
  EXPECT_EQ(marksOf(m, 4), "* *       ");
  EXPECT_EQ(marksOf(m, 5), "          ");  // the submenu row
  EXPECT_EQ(marksOf(m, 7), "***       ");
}

TEST_F(LevelPickerTest, AWorkstationIsRegisteredOnceAndStartsWithTheFirstOnesMarks) {
  std::string ids;
  for (int i = 1; i <= 11; ++i) ids += (i > 1 ? "|A" : "A") + std::to_string(i);
  struct Case {
    std::string list, id;
    int pos;
    std::string listAfter, marksAfter;
  } cases[] = {
      {"WS1|WS2", "WS2", 2, "WS1|WS2", "*"},
      {"", "WS1", 1, "WS1", "*"},
      {"WS1|WS2", "WS3", 3, "WS1|WS2|WS3", "* *"},
      // Lines beyond the width of the marks use its last position.
      {ids, "A11", 10, ids, "*"},
      {ids, "A12", 10, ids + "|A12", "*        *"},
  };
  for (const Case& k : cases) {
    provide("RNETID", [&k](rt::Args) { return Value(k.id); });
    const int m = sampleMenu(k.list);
    EXPECT_EQ(lookup::registerStation(), k.pos) << k.id;
    wa(m).goTo(1);
    EXPECT_EQ(rt::rtrim(wa(m).fieldGet(7).stringOr("")), k.listAfter);
    EXPECT_EQ(rt::rtrim(marksOf(m, 4)), k.marksAfter) << k.id;
    EXPECT_EQ(rt::rtrim(marksOf(m, 2)), "");  // unmarked rows stay so
    table::workAreas().close(m);
    std::filesystem::remove(dir_ / "MENUDBF.DBF");
  }
}

TEST_F(LevelPickerTest, TwoWorkstationsRegisteringAndMarkingOneRowKeepBothChanges) {
  table::workAreas().close(sampleMenu("WS1"));
  int ready[2], go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  pid_t kids[2];
  for (int i = 0; i < 2; ++i) {
    kids[i] = ::fork();
    if (kids[i] == 0) {
      const std::string id = "WS" + std::to_string(i + 3);
      rt::registerFunction("RNETID", [id](rt::Args) { return Value(id); });
      // A lock wait that runs long on a loaded machine retries instead of asking nobody.
      rt::registerFunction("MESSAGEBOX", [](rt::Args a) {
        const std::string letters = a[5].stringOr("");
        return rt::Value(letters.empty() ? std::string(" ") : letters.substr(0, 1));
      });
      ::alarm(120);
      menuTable({});
      char c = 'r';
      // Each step starts in both at once, while a third handle holds the row it writes.
      bool ok = ::write(ready[1], &c, 1) == 1 && ::read(go[0], &c, 1) == 1;
      const int pos = ok ? lookup::registerStation() : 0;
      ok = ok && pos >= 2 && ::write(ready[1], &c, 1) == 1 && ::read(go[0], &c, 1) == 1;
      ok = ok && lookup::setMenuMark(6, pos, true);
      ::_exit(ok ? 0 : 1);
    }
  }
  const int m = menuTable({});
  for (uint32_t record : {1u, 6u}) {
    char c;
    for (int i = 0; i < 2; ++i) ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_TRUE(wa(m).dbrlock(record));
    ASSERT_EQ(::write(go[1], "gg", 2), 2);
    rt::taskSleep(300);
    wa(m).unlockAll();
  }
  for (pid_t kid : kids) {
    int status = 0;
    ::waitpid(kid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  wa(m).goTo(1);
  const std::string list(rt::rtrim(wa(m).fieldGet(7).stringOr("")));
  EXPECT_TRUE(list == "WS1|WS3|WS4" || list == "WS1|WS4|WS3") << list;
  EXPECT_EQ(rt::rtrim(marksOf(m, 6)), " **");
  EXPECT_EQ(rt::rtrim(marksOf(m, 4)), "***");  // both took the first one's mark
}

TEST_F(LevelPickerTest, TheNearestExistingCodeIsTheLongestLeadingCode) {
  const int n = codeTable(ledger, {"NEV", "KOD"});
  wa(n).goTo(5);
  struct Case {
    std::string code, want;
  } cases[] = {{"51", "51"}, {"5", "5"}, {"5115", "511"}, {"53", "5"}, {"529", "52"}, {"9", "9"}, {"", ""}};
  for (const Case& k : cases) EXPECT_EQ(lookup::MEPOVESSTR(k.code), k.want) << k.code;
  EXPECT_EQ(wa(n).order(), 1);
  EXPECT_EQ(wa(n).recNo(), 5u);
}

}  // namespace
