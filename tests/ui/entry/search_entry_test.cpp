// The numeric and record-number entries of a browse's search field, run in a function thread
// over a small browse window: Enter, a full field, a click elsewhere, the close box, the
// browse's letter and "Enter" buttons, the sort-order offer and the NAB_Defoult prefix.
#include "ui/entry/search_entry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "ui/form/form_fixture.h"

namespace vab::entry::search_entry_test {
namespace {

using rt::Value;

using BrowseData = testing::BrowseDataStandIn;

Value obj(const std::shared_ptr<gui::Control>& c) { return Value(rt::ObjectPtr(c)); }

// What the user does once the entry runs.
enum class Act { Keys, ClickOther, ClickEnterButton, ClickLetter, Close };

struct Outcome {
  Value answer;
  double number = -1;
  std::string fieldAfter = "?";
  bool readOnlyAfter = false, enabledAfter = true;
  int sortActivations = 0, browseEscs = 0;
  std::vector<std::string> letterCalls;
};

class SearchEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    dir = std::filesystem::temp_directory_path() / ("vab_searchentry_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    rt::registerFunction("BETUKERES", [this](rt::Args a) {
      outcome.letterCalls.push_back(a[3].stringOr(""));
      // Types a key into the search field, as the real one does with the letter clicked.
      if (auto f = std::dynamic_pointer_cast<gui::Control>(a[2].asObject())) gui::postKey(f, '7');
      return Value();
    });
  }
  void TearDown() override {
    rt::unregisterFunction("BETUKERES");
    rt::publics::clearAll();
    std::filesystem::remove_all(dir);
  }

  // Runs the entry (numeric or record number) started by `startKey`; `act` then happens and
  // `keys` go to the search field. `keyWidth` > 0 gives the browse a numeric order that wide.
  void run(bool numeric, int startKey, Act act, const std::string& keys, int keyWidth = 0, Value start = {}) {
    outcome = Outcome{};
    bool ready = false;
    std::shared_ptr<gui::EntryField> field;
    std::shared_ptr<gui::PushButton> other, enterButton, letters, sort;
    std::shared_ptr<gui::Window> win;
    auto th = gui::test::startThread([&] {
      win = gui::Window::createDialog("browse", {50, 50}, {400, 300});
      gui::Control& a = win->drawingArea();
      field = gui::makeControl<gui::EntryField>(a, gui::Point{10, 250}, gui::Size{120, 22});
      field->setReadOnly(true);
      field->disable();
      auto browse = gui::makeControl<gui::EntryField>(a, gui::Point{10, 60}, gui::Size{200, 150});
      browse->keyboardBlock = Value(rt::CodeBlock::fromFunction([this](rt::Args a) {
        if (a[1].numberOr(0) == 27) ++outcome.browseEscs;
        return Value();
      }));
      auto button = [&](const std::string& caption, std::string source) {
        auto b = gui::makeControl<gui::PushButton>(a, gui::Point{250, 10}, gui::Size{60, 24});
        b->setCaption(caption);
        b->activateBlock = Value(rt::CodeBlock::fromFunction([](rt::Args) { return Value(); }, std::move(source)));
        return b;
      };
      other = button("Új", "{||UJ()}");
      enterButton = button("Enter", "{||KEYPOST(13)}");
      letters = button("A B", "{|| BetuKeres(oGomb, oKeres, 'AB')}");
      sort = button("Rendezés", "{||RENDVALT()}");
      sort->activateBlock = Value(rt::CodeBlock::fromFunction([this](rt::Args) {
        ++outcome.sortActivations;
        return Value();
      }));
      win->show();
      BrowseData data;
      data.members = {{"ORENDKERES", obj(field)}, {"OBROWSE", obj(browse)}, {"ORENDBUTTON", obj(sort)}};
      if (keyWidth > 0) {
        const std::string file = (dir / "T.DBF").string();
        table::createTable(file, {{"SZAM", 'N', keyWidth, 0}});
        table::OpenSpec spec;
        spec.file = file;
        const int area = table::workAreas().use(spec, 0);
        table::WorkArea* w = table::workAreas().area(area);
        w->append();
        w->fieldPut(1, Value(5));
        table::WorkArea::IndexCreate ic;
        ic.bagPath = (dir / "T1").string();
        ic.keyText = "SZAM";
        w->createIndex(ic);
        data.members["NDBWORK"] = Value(area);
      }
      ready = true;
      gui::nextEvent();  // the key that starts the entry
      double n = -1;
      outcome.answer = numeric ? NUMADATBE(data, n, start) : RECNOADATBE(data, n);
      outcome.number = n;
      outcome.fieldAfter = field->text();
      outcome.readOnlyAfter = field->readOnly();
      outcome.enabledAfter = field->isEnabled();
      // Events the entry left behind (the sort-order offer, Esc to the browse).
      while (gui::pendingEvents() > 0) gui::dispatchEvent(gui::nextEvent());
      if (keyWidth > 0) table::workAreas().closeAll();
      win->destroy();
    });
    ASSERT_TRUE(gui::test::pumpUntil([&] { return ready; }));
    gui::postKey(win, startKey);
    ASSERT_TRUE(gui::test::pumpUntil([&] { return field->isEnabled() || !th->running(); }));
    gui::test::pump(20);
    switch (act) {
      case Act::ClickOther: gui::postEvent(other, gui::ev::LbClick, Value::array({Value(5), Value(5)})); break;
      case Act::ClickEnterButton: gui::postEvent(enterButton, gui::ev::LbClick, Value::array({Value(5), Value(5)})); break;
      case Act::ClickLetter: gui::postEvent(letters, gui::ev::LbClick, Value::array({Value(7), Value(3)})); break;
      case Act::Close: gui::postEvent(win, gui::ev::Close); break;
      case Act::Keys: break;
    }
    gui::test::pump(20);
    for (char c : keys) {
      gui::postKey(field, c == '\n' ? gui::key::Enter : c);
      gui::test::pump(5);
    }
    ASSERT_TRUE(gui::test::waitThreadEnd(*th, 5000));
    EXPECT_EQ(outcome.fieldAfter, "");
    EXPECT_TRUE(outcome.readOnlyAfter);
    EXPECT_FALSE(outcome.enabledAfter);
  }

  std::filesystem::path dir;
  Outcome outcome;
};

TEST_F(SearchEntry, NumberEntryEndsAndAlwaysLeavesTheFieldEmptyAndDisabled) {
  struct Case {
    const char* what;
    Act act;
    std::string keys;
    int width;
    Value answer;
    double number;
    int sortActivations, browseEscs;
  } cases[] = {
      {"Enter", Act::Keys, "23\n", 0, {}, 123, 0, 0},
      {"a full field", Act::Keys, "23", 3, {}, 123, 0, 0},
      {"click elsewhere", Act::ClickOther, "", 0, Value(27), 0, 0, 0},
      {"the Enter button", Act::ClickEnterButton, "", 0, {}, 0, 0, 0},
      {"close box", Act::Close, "", 0, Value(27), 0, 0, 1},
      {"a letter button then Enter", Act::ClickLetter, "\n", 0, {}, 17, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    run(true, '1', c.act, c.keys, c.width);
    EXPECT_TRUE(rt::valuesEqual(outcome.answer, c.answer, true)) << rt::debugString(outcome.answer);
    EXPECT_EQ(outcome.number, c.number);
    EXPECT_EQ(outcome.sortActivations, c.sortActivations);
    EXPECT_EQ(outcome.browseEscs, c.browseEscs);
  }
  // The letter button's caption without blanks gives the letters, and the click's place lands
  // in aMPos.
  run(true, '1', Act::ClickLetter, "\n");
  EXPECT_EQ(outcome.letterCalls, std::vector<std::string>{"AB"});
  Value pos;
  ASSERT_TRUE(rt::findVar("aMPos", pos));
  EXPECT_EQ(rt::debugString(pos), "{7, 3}");
}

TEST_F(SearchEntry, StartDigitsAndDefaultPrefix) {
  run(true, '3', Act::Keys, "\n", 0, Value("12"));
  EXPECT_EQ(outcome.number, 123);
  rt::publics::create("NAB_Defoult", Value("9"));
  run(true, '5', Act::Keys, "\n");
  EXPECT_EQ(outcome.number, 95);
}

TEST_F(SearchEntry, ZeroOffersTheSortOrderOnlyToTheNumberEntry) {
  run(true, '0', Act::Keys, "\n");
  EXPECT_EQ(outcome.number, 0);
  EXPECT_EQ(outcome.sortActivations, 1);
  run(false, '0', Act::Keys, "\n");
  EXPECT_EQ(outcome.sortActivations, 0);
}

TEST_F(SearchEntry, RecordNumberEntry) {
  struct Case {
    const char* what;
    Act act;
    std::string keys;
    Value answer;
    double number;
  } cases[] = {
      {"eight digits end it", Act::Keys, "2345678", {}, 12345678},
      {"Enter", Act::Keys, "7\n", {}, 17},
      {"any button click cancels", Act::ClickEnterButton, "", Value(27), 0},
      {"close box, browse left alone", Act::Close, "", Value(27), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    run(false, '1', c.act, c.keys);
    EXPECT_TRUE(rt::valuesEqual(outcome.answer, c.answer, true)) << rt::debugString(outcome.answer);
    EXPECT_EQ(outcome.number, c.number);
    EXPECT_EQ(outcome.browseEscs, 0);
  }
}

}  // namespace
}  // namespace vab::entry::search_entry_test
