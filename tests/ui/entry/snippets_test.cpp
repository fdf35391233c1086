// Stored text snippets put into an entry field: one text under Alt+B at once, two through the
// choice box (chosen, or left without a change), blanks before the caret dropped, a key with no
// text and a missing table changing nothing.
#include "ui/entry/snippets.h"
#include "ui/entry/memo_editor.h"

#include <filesystem>

#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/table/table.h"
#include "ui/form/form_values.h"
#include "ui/entry_form_support.h"

namespace vab::testing::entry_form {
namespace {

using rt::Value;

// An entry field that also takes SetData's caret.
class CaretGet : public FakeGet {
 public:
  Value callMethod(std::string_view name, rt::Args args) override {
    const std::string n = rt::upperName(name);
    if (n == "SETDATA") {
      setBufferLength(0);
      setText(args[1].stringOr(""));
      if (args[3].isNumeric()) setCaret(static_cast<int>(args[3].asNumber()));
      ++sets;
      return {};
    }
    return FakeGet::callMethod(name, args);
  }
  int sets = 0;
};

struct Row {
  int code;
  const char* name;
  const char* text;
};

class Snippets : public EntryFormTest {
 protected:
  void SetUp() override {
    EntryFormTest::SetUp();
    root = std::filesystem::temp_directory_path() / ("vab_snippets_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    stand("TO_852", [](rt::Args a) { return a[1]; });
    stand("WINDEF", [](rt::Args a) {
      return Value::array({Value(5), Value(20), Value::number(5 + a[1].numberOr(2)), Value(60), Value(), Value(true), Value(9),
                           Value(1), Value(-1)});
    });
    entry::snippets_detail::reset();
  }
  void TearDown() override {
    entry::snippets_detail::reset();
    EntryFormTest::TearDown();
    std::filesystem::remove_all(root);
  }
  // The text-pattern table; its text field a character field of 20 or a memo.
  void makeTable(const std::vector<Row>& rows, char textType = 'C') {
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    const std::string file = (root / "SZMINTA.DBF").string();
    table::createTable(file, {{"KOD", 'N', 3, 0}, {"KNEV", 'C', 10, 0}, {"SZMINTA", textType, textType == 'M' ? 10 : 20, 0}});
    table::OpenSpec spec;
    spec.file = file;
    table::WorkAreas& areas = table::workAreas();
    const int caller = areas.current();
    const int a = areas.use(spec, 0);
    for (const Row& r : rows) {
      areas.area(a)->append();
      areas.area(a)->fieldPut(1, Value(r.code));
      areas.area(a)->fieldPut(2, Value(r.name));
      areas.area(a)->fieldPut(3, Value(r.text));
    }
    areas.close(a);
    areas.select(caller);
  }
  // Runs SZM2 in a thread on a field holding `buffer` with the caret at `caret`; `keys` answer the
  // choice box when one opens.
  void run(const std::string& buffer, int caret, int key, std::vector<int> keys = {}) {
    boxOpened = false;
    auto th = std::make_shared<FakeThreadR>();
    th->start([&] {
      rt::setTaskDataDir(root.string());
      rt::publics::set("szminta", makeDescriptor({"SZMINTA", "Szövegminták"}, {}, {},
                                                 {{"SZMIN_K", "KOD"}, {"SZMIN_B", "KNEV"}}));
      field = gui::makeControl<CaretGet>(win->drawingArea(), gui::Point{10, 10}, gui::Size{200, 20});
      field->setText(buffer);
      field->setCaret(caret);
      Value changedFlag(false);
      entry::SZM2(obj(field), &changedFlag, Value(key));
      changed = changedFlag.logicalOr(false);
      table::workAreas().closeAll();
    });
    gui::test::pumpUntil([&] { return !th->running() || (!openedWindows().empty() && openedWindows().back()->isVisible()); });
    if (th->running()) {
      boxOpened = true;
      gui::test::pump(150);
      for (int k : keys) {
        gui::test::sendKey(*th, k);
        gui::test::pump(20);
      }
    }
    ASSERT_TRUE(gui::test::waitThreadEnd(*th, 30000));
  }
  std::filesystem::path root;
  std::shared_ptr<CaretGet> field;
  bool changed = false, boxOpened = false;
};

const int kAltB = gui::key::altLetter('B');

TEST_F(Snippets, AltLetterInsertsAtTheCaret) {
  struct Case {
    const char* what;
    std::vector<Row> rows;
    std::string buffer;
    int caret, key;
    std::vector<int> keys;
    bool box;
    std::string text;
    int newCaret;
    bool changed;
  } cases[] = {
      {"one text at once", {{304, "Alt+B", "almafa 123"}}, "abc" + std::string(17, ' '), 5, kAltB, {}, false,
       "abc almafa 123" + std::string(16, ' '), 15, true},
      {"only blanks before the caret", {{304, "Alt+B", "almafa 123"}}, std::string(20, ' '), 5, kAltB, {}, false,
       "almafa 123" + std::string(16, ' '), 11, true},
      {"two texts: the second chosen", {{304, "B", "első"}, {304, "B", "második"}, {286, "A", "más"}}, "x", 2, kAltB,
       {gui::key::Down, gui::key::Enter}, true, "xmásodik", 0, true},
      {"two texts: the box left", {{304, "B", "első"}, {304, "B", "második"}}, "  abc", 2, kAltB, {gui::key::Esc},
       true, "  abc", 2, false},
      {"no text under the key", {{286, "A", "más"}}, "abc", 2, kAltB, {}, false, "abc", 2, false},
      {"a key outside the table", {{304, "B", "első"}}, "abc", 2, gui::key::F1, {}, false, "abc", 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    makeTable(c.rows);
    run(c.buffer, c.caret, c.key, c.keys);
    EXPECT_EQ(boxOpened, c.box);
    EXPECT_EQ(field->text(), c.text);
    if (c.newCaret) {
      EXPECT_EQ(field->caret(), c.newCaret);
    }
    EXPECT_EQ(changed, c.changed);
    EXPECT_EQ(field->sets, c.changed ? 1 : 0);
    field->destroy();
  }
}

// A form's state with its remark list.
class RemarkState : public rt::Object {
 public:
  std::string className() const override { return "GetData"; }
  Value getMember(std::string_view name) override { return rt::upperName(name) == "AMEGJ" ? remarks : Value(); }
  Value remarks;
};

// A memo field of the form's record, shown as a one-line entry: a stored text of several lines
// comes in with "|" for its line breaks, only when the stored texts are memos too; when the form
// keeps remarks up to the field and the text grew, the form's memo clipboard gets the text with
// its line breaks and the field a Down key (which opens the remark).
TEST_F(Snippets, MemoFieldTakesTheTextOnOneLine) {
  const std::string rest(27, ' ');
  struct Case {
    const char* what;
    char storedType;  // the text-pattern table's text field
    int fieldNo;      // the entry's field in the form's table: 2 is the memo
    size_t remarks;   // entries of the form's remark list
    std::string text;
    bool handedOn;
  } cases[] = {
      {"memo into memo, remarks up to the field", 'M', 2, 2, "ab x|y" + rest, true},
      {"remarks short of the field", 'M', 2, 1, "ab x|y" + rest, false},
      {"stored texts not memos", 'C', 2, 2, "ab x\r\ny" + rest, false},
      {"the field not a memo", 'M', 1, 2, "ab x\r\ny" + rest, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    makeTable({{304, "B", "x\r\ny"}}, c.storedType);
    table::createTable((root / "KARTON.DBF").string(), {{"NEV", 'C', 10, 0}, {"MEGJ", 'M', 10, 0}});
    std::string clip;
    bool downToField = false;
    auto th = std::make_shared<FakeThreadR>();
    th->start([&] {
      rt::setTaskDataDir(root.string());
      rt::publics::set("szminta", makeDescriptor({"SZMINTA", "Szövegminták"}, {}, {},
                                                 {{"SZMIN_K", "KOD"}, {"SZMIN_B", "KNEV"}}));
      table::OpenSpec form;
      form.file = (root / "KARTON.DBF").string();
      table::workAreas().select(table::workAreas().use(form, 0));
      auto state = std::make_shared<RemarkState>();
      state->remarks = Value::array(std::vector<Value>(c.remarks, Value("")));
      form::SETOGETDATA(Value(rt::ObjectPtr(state)));
      vab::setMemoClipboard("");
      field = gui::makeControl<CaretGet>(win->drawingArea(), gui::Point{10, 10}, gui::Size{200, 20});
      field->members["SUBSCRIPT"] = Value::array({Value(c.fieldNo)});
      field->setText("ab" + std::string(28, ' '));
      field->setCaret(4);
      Value changedFlag(false);
      entry::SZM2(obj(field), &changedFlag, Value(kAltB));
      clip = vab::memoClipboard();
      const gui::Event e = gui::nextEvent(50);
      downToField = e.code == gui::ev::Keyboard && e.target == field && gui::keyOf(e) == gui::key::Down;
      table::workAreas().closeAll();
    });
    ASSERT_TRUE(gui::test::waitThreadEnd(*th, 30000));
    EXPECT_EQ(field->text(), c.text);
    EXPECT_EQ(clip, c.handedOn ? "ab x\r\ny" + rest : "");
    EXPECT_EQ(downToField, c.handedOn);
    field->destroy();
  }
}

TEST_F(Snippets, NoTableNoSnippets) {
  run("abc", 2, kAltB);
  EXPECT_EQ(field->text(), "abc");
  EXPECT_FALSE(changed);
  // Found missing once, it stays missing for the run.
  makeTable({{304, "B", "első"}});
  run("abc", 2, kAltB);
  EXPECT_EQ(field->text(), "abc");
}

// In the memo editor Alt+letter puts the stored text at the caret, which stands after the text.
TEST_F(Snippets, MemoEditorTakesTheStoredText) {
  makeTable({{286, "Alt+A", "alma"}});
  Value result;
  auto th = std::make_shared<FakeThreadR>();
  th->start([&] {
    rt::setTaskDataDir(root.string());
    rt::publics::set("szminta", makeDescriptor({"SZMINTA", "Szövegminták"}, {}, {},
                                               {{"SZMIN_K", "KOD"}, {"SZMIN_B", "KNEV"}}));
    result = entry::MEDIT(Value("régi "), Value::array({Value(2), Value(1), Value(12), Value(76)}), Value("M"),
                          Value(true));
    table::workAreas().closeAll();
  });
  ASSERT_TRUE(gui::test::pumpUntil([&] { return !openedWindows().empty() && openedWindows().back()->isVisible(); }));
  gui::test::pump(30);
  for (int k : {gui::key::altLetter('A'), gui::key::ctrlLetter('W')}) {
    gui::test::sendKey(*th, k);
    gui::test::pump(20);
  }
  ASSERT_TRUE(gui::test::waitThreadEnd(*th, 30000));
  EXPECT_EQ(th->lastError(), "");
  EXPECT_EQ(result.stringOr(""), "régialma ");
}

// Text fields made while the snippet table is declared take F2, which runs SZM2 on them.
TEST_F(Snippets, TextFieldsGetTheSnippetKey) {
  std::vector<Value> calls;
  stand("SZM2", [&](rt::Args a) {
    calls.push_back(a[1]);
    return Value();
  });
  auto f2 = [](const std::shared_ptr<FakeGet>& g) -> Value {
    const Value keys = g->getMember("aHotKeys");
    if (keys.isArray())
      for (const Value& p : keys.asArray()->items)
        if (p.isArray() && p.asArray()->at(1).numberOr(0) == gui::key::fn(2)) return p.asArray()->at(2);
    return {};
  };
  const auto text = std::make_shared<Value>("abc");
  const auto date = std::make_shared<Value>(rt::Date::fromYmd(2024, 1, 1));
  EXPECT_TRUE(f2(getAt(Value(1), Value(1), text)).isNil());  // not declared yet
  rt::publics::create("SZMINTA", Value(true));
  auto g = getAt(Value(2), Value(1), text);
  const Value block = f2(g);
  ASSERT_TRUE(block.isBlock());
  EXPECT_TRUE(f2(getAt(Value(3), Value(1), date)).isNil());
  Value args[] = {obj(g), Value(false)};
  rt::evalBlock(block, std::span<Value>(args));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].asObject().get(), g.get());
}

}  // namespace
}  // namespace vab::testing::entry_form
