// The memo editor: its window plan for titles, short, long and wide texts and the screen size;
// Esc, Ctrl+W and the accept button; Ctrl+P without a print button; the extra buttons of a
// description; trailing blank lines; the text-file maintenance and its file names.
#include "ui/entry/memo_editor.h"

#include <filesystem>
#include <fstream>

#include "platform/rt/codepage.h"
#include "platform/rt/files.h"
#include "ui/entry_form_support.h"

namespace vab::testing::entry_form {
namespace {

using rt::Value;

Value plan(int top, int left, int bottom, int right) {
  return Value::array({Value(top), Value(left), Value(bottom), Value(right), Value(), Value(true), Value(3), Value(1)});
}
std::vector<int> rows(const Value& spec) {
  std::vector<int> out;
  for (size_t i = 1; i <= 4; ++i) out.push_back(static_cast<int>(spec.asArray()->at(i).numberOr(0)));
  return out;
}

class MemoEditor : public EntryFormTest {
 protected:
  void SetUp() override {
    EntryFormTest::SetUp();
    stand("RMAXCOL", [this](rt::Args) { return Value(columns); });
    stand("RMAXROW", [this](rt::Args) { return Value(screenRows); });
    stand("PRINTTESZT", [this](rt::Args) {
      ++printTests;
      return Value(false);
    });
  }
  // Runs MEDIT in a thread; `keys` go to the editor once it shows.
  Value edit(Value text, bool editable, std::vector<int> keys, Value title = Value("Megjegyzés")) {
    Value result = Value("unset");
    auto th = std::make_shared<FakeThreadR>();
    th->start([&] { result = entry::MEDIT(text, plan(2, 1, 12, 76), title, Value(editable)); });
    EXPECT_TRUE(gui::test::pumpUntil([&] { return !openedWindows().empty() && openedWindows().back()->isVisible(); }));
    gui::test::pump(30);
    for (int k : keys) {
      if (k == -1) {  // the accept (first) button
        auto b = gui::test::controls(openedWindows().back()->drawingArea(), gui::ControlKind::PushButton);
        if (!b.empty()) gui::postEvent(b.front(), gui::ev::Activate);
      } else {
        gui::test::sendKey(*th, k);
      }
      gui::test::pump(20);
    }
    EXPECT_TRUE(gui::test::waitThreadEnd(*th, 30000));
    return result;
  }
  int columns = 80, screenRows = 30, printTests = 0;
};

TEST_F(MemoEditor, WindowPlan) {
  const std::string hundred = [] {
    std::string t;
    for (int i = 0; i < 100; ++i) t += "sor\r\n";
    return t;
  }();
  struct Case {
    const char* what;
    Value spec;
    std::string title, text;
    int columns;
    std::vector<int> caller, work;
  } cases[] = {
      {"a long title widens the caller's plan", plan(5, 20, 15, 60), std::string(60, 'T'), "x", 80,
       {5, 8, 15, 71}, {5, 8, 18, 71}},
      {"right 75 grows to 84 on a wide screen", plan(6, 5, 18, 75), "T", "rövid", 100, {6, 5, 18, 75}, {6, 5, 21, 84}},
      {"but not on an 80-column one", plan(6, 5, 18, 75), "T", "rövid", 80, {6, 5, 18, 75}, {6, 5, 21, 75}},
      {"100 lines on 30 rows", plan(2, 1, 12, 76), "T", hundred, 80, {2, 1, 12, 76}, {2, 1, 30, 76}},
      {"a 120-character line", plan(6, 15, 18, 65), "T", std::string(120, 'x'), 80, {6, 15, 18, 65},
       {6, 15, 21, 139}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    columns = c.columns;
    const Value work = entry::meditWindow(c.spec, c.title, c.text);
    EXPECT_EQ(rows(c.spec), c.caller);
    EXPECT_EQ(rows(work), c.work);
  }
}

TEST_F(MemoEditor, HowTheEditorEnds) {
  using gui::key::ctrlLetter;
  struct Case {
    const char* what;
    Value text;
    bool editable;
    std::vector<int> keys;
    Value result;
  } cases[] = {
      {"Esc after editing", Value("régi"), true, {'x', 27}, {}},
      {"Ctrl+W read-only gives the text", Value("régi"), false, {'x', ctrlLetter('W')}, Value("régi")},
      {"Ctrl+W keeps the edit", Value("régi"), true, {'x', ctrlLetter('W')}, Value("régix")},
      {"NIL opens empty, accepted gives empty", {}, true, {-1}, Value("")},
      {"the close box", Value("régi"), true, {-2}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int> keys = c.keys;
    Value result;
    if (keys == std::vector<int>{-2}) {
      auto th = std::make_shared<FakeThreadR>();
      th->start([&] { result = entry::MEDIT(c.text, plan(2, 1, 12, 76), Value("M"), Value(true)); });
      ASSERT_TRUE(gui::test::pumpUntil([&] { return !openedWindows().empty() && openedWindows().back()->isVisible(); }));
      gui::postEvent(openedWindows().back(), gui::ev::Close);
      ASSERT_TRUE(gui::test::waitThreadEnd(*th, 30000));
    } else {
      result = edit(c.text, c.editable, keys);
    }
    EXPECT_TRUE(rt::valuesEqual(result, c.result, true)) << rt::debugString(result);
  }
}

// A browse the text came from: its cargo names its table; it counts its moves.
class BrowseStandIn : public rt::Object {
 public:
  explicit BrowseStandIn(std::string file) : file(std::move(file)) {}
  std::string className() const override { return "TBROWSE"; }
  Value getMember(std::string_view name) override {
    if (rt::upperName(name) == "CARGO") return Value::array({Value(), Value(), Value(file)});
    return rt::Object::getMember(name);
  }
  Value callMethod(std::string_view name, rt::Args args) override {
    const std::string n = rt::upperName(name);
    if (n == "UP" || n == "DOWN") {
      moves += n == "UP" ? "u" : "d";
      row += n == "UP" ? -1 : 1;
      return {};
    }
    if (n == "FORCESTABLE") return {};
    return rt::Object::callMethod(name, args);
  }
  std::string file, moves;
  int row = 1;
};

// Ctrl+Up and Ctrl+Down in a read-only editor with a step block move the browse the text came
// from (the code-table browse first, else the line-item browse, whichever names the text's table)
// and show the record it reached; otherwise the keys step nothing.
TEST_F(MemoEditor, CtrlUpDownStepTheLinkedBrowse) {
  using gui::key::ctrl;
  const int up = ctrl(gui::key::Up), down = ctrl(gui::key::Down), accept = gui::key::ctrlLetter('W');
  struct Case {
    const char* what;
    const char* kFile;  // nullptr: the thread has no such browse
    const char* tFile;
    bool editable, withStep;
    std::vector<int> keys;
    std::string kMoves, tMoves;
    const char* result;
  } cases[] = {
      {"the code-table browse names the table", "PARTNER", "SZLATET", false, true, {down, down, up, accept}, "ddu", "",
       "sor 2"},
      {"else the line-item browse", "MASIK", "PARTNER", false, true, {down, accept}, "", "d", "sor 2"},
      {"no browse of the table", "MASIK", nullptr, false, true, {down, accept}, "", "", "eredeti"},
      {"an editable editor does not step", "PARTNER", nullptr, true, true, {down, accept}, "", "", "eredeti"},
      {"nor one without a step block", "PARTNER", nullptr, false, false, {down, accept}, "", "", "eredeti"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto k = c.kFile ? std::make_shared<BrowseStandIn>(c.kFile) : nullptr;
    auto t = c.tFile ? std::make_shared<BrowseStandIn>(c.tFile) : nullptr;
    stand("GETKBROWS", [k](rt::Args) { return k ? Value(rt::ObjectPtr(k)) : Value(); });
    stand("GETTBROWS", [t](rt::Args) { return t ? Value(rt::ObjectPtr(t)) : Value(); });
    // The step block reads the record the browse reached, as the callers' blocks do.
    int stepKeys = 0;
    const Value step = c.withStep ? Value(block([&, k, t](rt::Args a) {
      stepKeys += a[1].numberOr(0) == up || a[1].numberOr(0) == down ? 1 : 0;
      const auto& moved = k && !k->moves.empty() ? k : t;
      return Value("sor " + std::to_string(moved ? moved->row : 0));
    }))
                                  : Value();
    const Value desc = Value::array({Value::array({Value("PARTNER")})});
    Value result;
    std::string shown;
    auto th = std::make_shared<FakeThreadR>();
    th->start([&] {
      result = entry::MEDIT(Value("eredeti"), plan(2, 1, 12, 76), Value("M"), Value(c.editable), Value(), Value(), step,
                            desc);
    });
    ASSERT_TRUE(gui::test::pumpUntil([&] { return !openedWindows().empty() && openedWindows().back()->isVisible(); }));
    auto win = openedWindows().back();
    for (int key : c.keys) {
      // Each key once the editor reads again, so the one before has had its effect.
      ASSERT_TRUE(gui::test::waitReading(*th));
      if (key == accept) {  // what the edit shows before it is accepted
        auto edits = gui::test::controls(win->drawingArea(), gui::ControlKind::Mle);
        shown = edits.empty() ? "" : gui::test::textOf(*edits.front());
      }
      gui::test::sendKey(*th, key);
    }
    ASSERT_TRUE(gui::test::waitThreadEnd(*th, 10000));
    EXPECT_EQ(k ? k->moves : "", c.kMoves);
    EXPECT_EQ(t ? t->moves : "", c.tMoves);
    EXPECT_EQ(stepKeys, static_cast<int>(c.kMoves.size() + c.tMoves.size()));
    EXPECT_EQ(shown, c.result);
    EXPECT_EQ(result.stringOr(""), c.result);
  }
}

TEST_F(MemoEditor, CtrlPPrintsWithoutThePrintButton) {
  edit(Value("szöveg"), false, {16, 27});
  EXPECT_EQ(printTests, 1);
}

TEST_F(MemoEditor, ExtraButtonsFromTheirDescription) {
  std::vector<std::pair<std::string, Value>> made;
  stand("BUTTONGEN1", [&](rt::Args a) {
    made.emplace_back(a[2].stringOr(""), a[3]);
    return Value();
  });
  const Value f3 = Value(block([](rt::Args) { return Value("F3"); }));
  stand("SETKEY_R", [f3](rt::Args a) { return a[1].numberOr(0) == -2 ? f3 : Value(); });
  double x = 10;
  const Value table = entry::MPUSHBGEN(Value(",F3,Nyomtat,Számol:F14,Keres :F5"), Value(), obj(win), x);
  ASSERT_EQ(made.size(), 3u);
  EXPECT_EQ(made[0].first, "F3");
  EXPECT_TRUE(made[0].second.isBlock());
  EXPECT_EQ(made[1].first, "Számol:F14");
  EXPECT_TRUE(made[1].second.isNil());  // beyond F12: no action, never the previous line's
  EXPECT_EQ(made[2].first, "Keres :F5");
  ASSERT_EQ(table.asArray()->size(), 2u);
  EXPECT_EQ(table.asArray()->at(1).asArray()->at(1).asInt(), gui::key::fn(3));
  EXPECT_EQ(table.asArray()->at(2).asArray()->at(1).asInt(), gui::key::fn(5));
}

TEST_F(MemoEditor, TrailingBlankLines) {
  const std::pair<const char*, const char*> cases[] = {
      {"abc\r\n  ", "abc"}, {"abc\r\nd", "abc\r\nd"}, {"abc", "abc"}, {"\r\n", ""}, {"a\r\n\r\n \r\n", "a"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(entry::MEMORTRIM(in), out) << in;
}

TEST_F(MemoEditor, TextFileMaintenance) {
  const std::filesystem::path root = std::filesystem::temp_directory_path() / ("vab_szovkarb_" + std::to_string(::getpid()));
  std::filesystem::create_directories(root);
  { std::ofstream(root / "KSZLHIBA.TXT") << "hiba 1"; }
  std::vector<std::string> boxes;
  stand("RMESSAGEBOX", [&](rt::Args a) {
    boxes.push_back(a[3].stringOr(""));
    return Value("O");
  });
  auto run = [&](const char* name, std::vector<int> keys) {
    auto th = std::make_shared<FakeThreadR>();
    th->start([&] {
      rt::setTaskDataDir(root.string());
      entry::SZOVKARB(Value(), Value(name));
    });
    gui::test::pumpUntil([&] { return !th->running() || (!openedWindows().empty() && openedWindows().back()->isVisible()); });
    gui::test::pump(30);
    for (int k : keys) {
      gui::test::sendKey(*th, k);
      gui::test::pump(20);
    }
    EXPECT_TRUE(gui::test::waitThreadEnd(*th, 30000));
  };
  auto read = [](const std::filesystem::path& p) {
    std::ifstream f(p);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  run("kszlhiba", {'!', gui::key::ctrlLetter('W')});
  EXPECT_EQ(read(root / "KSZLHIBA.TXT"), "hiba 1!");
  // A code page 852 file with CRLF line ends comes back in its code page and line ends, changed
  // only by the edit; a character the page cannot hold is refused and the file stays.
  const std::string dos = rt::fromUtf8Subst("Árvíztűrő\r\ntükörfúrógép ŐŰ", rt::CodePage::Cp852);
  { std::ofstream(root / "DOS.TXT", std::ios::binary) << dos; }
  run("DOS", {U'ő', gui::key::ctrlLetter('W')});
  EXPECT_EQ(read(root / "DOS.TXT"), rt::fromUtf8Subst("Árvíztűrő\r\ntükörfúrógép ŐŰő", rt::CodePage::Cp852));
  boxes.clear();
  run("DOS", {0x20AC, gui::key::ctrlLetter('W')});
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(read(root / "DOS.TXT"), rt::fromUtf8Subst("Árvíztűrő\r\ntükörfúrógép ŐŰő", rt::CodePage::Cp852));
  { std::ofstream(root / "UNIX.TXT", std::ios::binary) << "első\nmásodik"; }
  run("UNIX", {'!', gui::key::ctrlLetter('W')});
  EXPECT_EQ(read(root / "UNIX.TXT"), "első\nmásodik!");
  run("UJ", {'u', 27});  // left: nothing written
  EXPECT_FALSE(std::filesystem::exists(root / "UJ.TXT"));
  run("UJ", {'u', gui::key::ctrlLetter('W')});  // a new file goes to the data directory
  EXPECT_EQ(read(root / "UJ.TXT"), "u");
  for (const char* bad : {"../x", "/tmp/x.txt", "ADAT\\x.txt", "C:x.txt"}) {
    boxes.clear();
    run(bad, {});
    EXPECT_EQ(boxes.size(), 1u) << bad;
  }
  EXPECT_FALSE(std::filesystem::exists(root.parent_path() / "x.TXT"));
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace vab::testing::entry_form
