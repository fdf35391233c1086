// The processing log lists: the finished flag, the menu caption of a call text, and the browse
// of the log with its columns.
#include <atomic>

#include "app/menu/dispatch.h"
#include "app/menu/loglists.h"
#include "app/menu/menutable.h"
#include "menu_test_support.h"
#include "platform/gui/fiber.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"

namespace vab::testing {
namespace {

using rt::Value;

class LogListTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    loglists_detail::reset();
  }
  void makeMenu(const std::vector<std::pair<const char*, const char*>>& rows) {
    const std::string path = (dir_ / "MENUDBF.DBF").string();
    table::createTable(path, {{"MENUAZON", 'C', 10, 0}, {"MENUSZOVEG", 'C', 30, 0}, {"MENUPROC", 'C', 40, 0}});
    table::WorkAreas& areas = table::workAreas();
    const int n = openFixture(path, "MKFIX");
    for (const auto& [caption, call] : rows) {
      areas.area(n)->append();
      areas.area(n)->fieldPut(1, Value("MENU"));
      areas.area(n)->fieldPut(2, Value(caption));
      areas.area(n)->fieldPut(3, Value(call));
    }
    areas.area(n)->commit();
    areas.close(n);
  }
};

TEST_F(LogListTest, MenuCaptionOfACallText) {
  makeMenu({{"Feldolgozások", ""}, {"Számlák", "Szamla()"}, {"Partnerek karbantartása", "Partner()"}});
  EXPECT_EQ(FELDMENUNEV("Szamla()  "), rt::padr("Számlák", 23));
  EXPECT_EQ(FELDMENUNEV("Nincs()"), std::string(23, ' '));
  EXPECT_EQ(FELDMENUNEV("szamla()"), std::string(23, ' '));  // exact comparison
  EXPECT_EQ(table::workAreas().areaOf("MENUDBF"), 0);
  loglists_detail::reset();
  std::filesystem::remove(dir_ / "MENUDBF.DBF");
  std::filesystem::remove(dir_ / "MENUAZON.NTX");
  makeMenu({{"Feldolgozások", ""}});
  EXPECT_EQ(FELDMENUNEV("Szamla()"), std::string(60, ' '));
}

TEST_F(LogListTest, TheBrowseShowsFiveFieldsTheCaptionAndTheNotes) {
  makeLog();
  makeMenu({{"Feldolgozások", ""}, {"Számlák", "Szamla()"}});
  const Value rec = FLDNAPLOZ(Value("Szamla()"));
  Value seenColumns, seenTitle;
  std::vector<std::string> finished;
  std::string caption;
  define("KODBROWSE", [&](rt::Args a) {
    seenColumns = a[4];
    seenTitle = a[3];
    finished.push_back(BEFOK());
    caption = std::string(rt::rtrim(rt::evalBlock(a[4].asArray()->at(6).asArray()->at(2)).asString()));
    return Value();
  });
  FLDNAPLLST();
  ASSERT_TRUE(seenColumns.isArray());
  EXPECT_EQ(seenColumns.asArray()->size(), 7u);
  EXPECT_EQ(seenTitle.asArray()->at(1).asString(), "Feldolgozás napló");
  const Value nameCol = seenColumns.asArray()->at(6);
  EXPECT_EQ(nameCol.asArray()->at(1).asString(), "Feldolgozás neve");
  EXPECT_EQ(caption, "Számlák");
  FLDNAPLOZ(rec);
  FLDNAPLLST();
  EXPECT_EQ(finished, (std::vector<std::string>{"N", "I"}));
}

// The selection opens the list generator's criteria window over the log: numbered labels, the
// "to" fields of the date and time ranges; Esc closes it and ends the selection.
TEST_F(LogListTest, TheSelectionOpensTheCriteriaWindow) {
  makeLog();
  makeMenu({{"Feldolgozások", ""}, {"Számlák", "Szamla()"}});
  define("HELPCOLL", [](rt::Args) { return Value(""); });  // no help table here
  const std::string dir = dir_.string() + "/";
  auto t = std::make_shared<THREAD_R>();
  t->start([dir] {
    rt::setTaskDataDir(dir);
    FLDNAPLLEV();
  });
  auto w = gui::test::waitWindow(*t, "napló leválogatás");
  ASSERT_TRUE(w) << t->lastError() << " " << ::testing::PrintToString(boxes);
  std::vector<std::string> labels;
  for (const std::string& s : gui::test::texts(w->drawingArea()))
    if (s.size() > 4 && s[2] == '.' && s[3] == ' ') labels.push_back(s.substr(0, 4));
  EXPECT_GE(labels.size(), 7u);
  EXPECT_EQ(labels.front(), " 1. ");
  gui::test::sendKey(*t, 27);
  EXPECT_TRUE(gui::test::waitThreadEnd(*t));
  EXPECT_EQ(t->lastError(), "");
  EXPECT_TRUE(boxes.empty());
}

// With every criterion left empty, PgDn accepts the window (the I/N criterion takes a blank):
// the sort order is asked next.
TEST_F(LogListTest, TheEmptySelectionIsAccepted) {
  makeLog();
  makeMenu({{"Feldolgozások", ""}, {"Számlák", "Szamla()"}});
  define("HELPCOLL", [](rt::Args) { return Value(""); });
  std::atomic<bool> sortAsked{false};
  define("SORTBEKER", [&](rt::Args) { sortAsked = true; return Value(); });
  define("TEMPLSTGEN", [](rt::Args) { return Value(); });  // nothing selected
  define("MMG", [](rt::Args) { return Value(); });
  const std::string dir = dir_.string() + "/";
  auto t = std::make_shared<THREAD_R>();
  t->start([dir] {
    rt::setTaskDataDir(dir);
    FLDNAPLLEV();
  });
  ASSERT_TRUE(gui::test::waitWindow(*t, "napló leválogatás")) << t->lastError();
  gui::test::waitReading(*t);
  gui::test::sendKey(*t, gui::key::PgDn);
  // Nothing selected: the criteria window comes again, and Esc ends the list.
  ASSERT_TRUE(gui::test::pumpUntil([&] { return sortAsked.load(); }, 5000));
  ASSERT_TRUE(gui::test::waitWindow(*t, "napló leválogatás")) << t->lastError();
  gui::test::waitReading(*t);
  gui::test::sendKey(*t, 27);
  EXPECT_TRUE(gui::test::waitThreadEnd(*t));
  EXPECT_EQ(t->lastError(), "");
}


// Without the log's table neither list opens; each says that the installation does not keep it.
TEST_F(LogListTest, NoLogTableNoListButAWord) {
  bool called = false;
  define("KODBROWSE", [&](rt::Args) { called = true; return Value(); });
  define("GENLEV", [&](rt::Args) { called = true; return Value(); });
  FLDNAPLLST();
  FLDNAPLLEV();
  EXPECT_FALSE(called);
  EXPECT_EQ(boxes, std::vector<std::string>(2, "|A feldolgozás napló táblája (FELDNAPL)|ebben a telepítésben nincs."));
}

}  // namespace
}  // namespace vab::testing
