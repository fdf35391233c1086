// The start-up checklist: the question at start and its "never" answer, check files dated
// today, and the checklist window that marks a task done while it stays open.
#include <utime.h>

#include <fstream>

#include "app/menu/checklist.h"
#include "menu_test_support.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"

namespace vab::testing {
namespace {

using rt::Value;

class ChecklistTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    checklist_detail::reset();
  }
  void makeStart(const std::vector<std::tuple<std::string, std::string, bool, std::string>>& rows) {
    const std::string path = (dir_ / "START.DBF").string();
    table::createTable(path, {{"STHIVAS", 'C', 40, 0}, {"STLEIRAS", 'C', 40, 0}, {"STKESZ", 'L', 1, 0}, {"STFAJLOK", 'C', 40, 0}});
    table::WorkAreas& areas = table::workAreas();
    const int n = openFixture(path, "STFIX");
    for (const auto& [call, text, done, files] : rows) {
      table::WorkArea* w = areas.area(n);
      w->append();
      w->fieldPut(1, Value(call));
      w->fieldPut(2, Value(text));
      w->fieldPut(3, Value(done));
      w->fieldPut(4, Value(files));
    }
    areas.area(n)->commit();
    areas.close(n);
  }
  std::vector<bool> doneFlags() {
    std::vector<bool> out;
    table::WorkAreas& areas = table::workAreas();
    const int n = openFixture((dir_ / "START.DBF").string(), "STREAD");
    table::WorkArea* w = areas.area(n);
    for (w->goTop(); !w->eof(); w->skip(1)) out.push_back(w->fieldGet(3).logicalOr(false));
    areas.close(n);
    return out;
  }
  void touch(const std::string& name, bool today) {
    std::ofstream(dir_ / name) << "x";
    if (!today) {
      utimbuf old{946684800, 946684800};  // 2000-01-01
      ::utime((dir_ / name).c_str(), &old);
    }
  }
};

TEST_F(ChecklistTest, NoQuestionWhenEverythingIsDone) {
  makeStart({{"Elso()", "Első", true, ""}});
  STARTELL();
  EXPECT_TRUE(boxes.empty());
}

TEST_F(ChecklistTest, NeverMarksEveryTaskDoneAndOtherAnswersNothing) {
  makeStart({{"Elso()", "Első", false, ""}, {"Masodik()", "Második", true, ""}, {"Harmadik()", "Harmadik", false, ""}});
  boxAnswer = "N";
  STARTELL();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(doneFlags(), (std::vector<bool>{false, true, false}));
  boxAnswer = "K";
  STARTELL();
  EXPECT_EQ(doneFlags(), (std::vector<bool>{true, true, true}));
  STARTELL();
  EXPECT_EQ(boxes.size(), 2u);  // not asked again
}

TEST_F(ChecklistTest, CheckFilesDatedToday) {
  touch("REGI.TXT", false);
  touch("MAI.TXT", true);
  touch("ADAT.DBF", true);
  struct Case {
    const char* files;
    bool done;
  } cases[] = {{"", false},          {"NINCS.TXT", false},          {"REGI.TXT", false},
               {"MAI.TXT", true},    {"REGI.TXT,MAI.TXT,", true},   {"ADAT", true},
               {"NINCS,REGI.TXT", false}};
  std::vector<std::tuple<std::string, std::string, bool, std::string>> rows;
  for (const Case& c : cases) rows.emplace_back("F()", "x", false, c.files);
  makeStart(rows);
  STARTFILES();
  ASSERT_TRUE(DBSELECT(rt::publics::get("start"), Value(false), Value(1)));
  table::WorkArea* w = table::workAreas().currentArea();
  for (w->goTop(); !w->eof(); w->skip(1)) OKELL(std::string(rt::alltrim(w->fieldGet(4).stringOr(""))));
  DB_IO(rt::publics::get("start"), DBIO_CLOSE);
  const auto flags = doneFlags();
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(flags[i], cases[i].done) << cases[i].files;
}

TEST_F(ChecklistTest, TheWindowStartsTasksAndMarksThemDoneWhileOpen) {
  makeStart({{"Elso()", "Első feladat", false, "ELSO.TXT,MASIK.TXT"}, {"Masodik()", "Második feladat", true, ""}});
  int ran = 0;
  define("ELSO", [&](rt::Args) { ++ran; return Value(); });
  Value marks;
  std::shared_ptr<gui::Window> win;
  auto t = gui::test::startThread([&] {
    rt::PrivateScope outer;  // the window's aOkJel is seen from here through the test
    STARTSEGIT();
  });
  win = gui::test::waitWindow(*t, "Rendszer indítás támogatás");
  ASSERT_TRUE(win);
  auto start = gui::test::findControl(*win, " Indít ", gui::ControlKind::PushButton);
  ASSERT_TRUE(start);
  auto oks = [&] {
    std::vector<bool> shown;
    for (auto& c : gui::test::controls(*win, gui::ControlKind::Static))
      if (c->caption() == "Ok ") shown.push_back(c->isVisible());
    return shown;
  };
  EXPECT_EQ(oks(), (std::vector<bool>{false, true}));
  std::dynamic_pointer_cast<gui::PushButton>(start)->click();
  ASSERT_TRUE(gui::test::pumpUntil([&] { return ran == 1; }));
  touch("MASIK.TXT", true);
  // The check runs after an event of the window, once a new second has begun.
  ASSERT_TRUE(gui::test::pumpUntil([&] {
    gui::postAppEvent(gui::ev::User, {}, {}, win);
    gui::test::pump(100);
    return oks() == std::vector<bool>{true, true};
  }, 4000));
  gui::postAppEvent(gui::ev::Quit, {}, {}, win);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t));
  EXPECT_EQ(doneFlags(), (std::vector<bool>{true, true}));
}

}  // namespace
}  // namespace vab::testing
