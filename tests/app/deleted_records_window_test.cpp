// Removing deleted records with the real window stack: the waiting window is up, with its two
// lines, while the table is packed, and gone afterwards.
#include <gtest/gtest.h>

#include "app_test_support.h"
#include "db/engine/engine.h"
#include "platform/gui/window.h"
#include "platform/table/table.h"
#include "util/deleted_records.h"

namespace vab::testing {
namespace {

using rt::Value;

class DeletedRecordsWindowTest : public ShellTest {
 protected:
  void TearDown() override {
    engine_detail::setPackStepHook({});
    table::workAreas().closeAll();
    ShellTest::TearDown();
  }
};

TEST_F(DeletedRecordsWindowTest, WaitingWindowWhileThePackRuns) {
  useDataDir("fiztorlo");
  makeRoot({0, 0}, {1024, 768});
  table::createTable((dir_ / "RAKTAR.DBF").string(), {{"KOD", 'N', 5, 0}});
  {
    auto& areas = table::workAreas();
    auto* wa = areas.area(areas.use([&] {
      table::OpenSpec s;
      s.file = (dir_ / "RAKTAR.DBF").string();
      return s;
    }()));
    for (int i = 1; i <= 100; ++i) {
      ASSERT_TRUE(wa->append());
      wa->fieldPut(1, Value(i));
      if (i % 5 < 2) wa->deleteRecord();  // 40 of them
    }
    wa->commit();
    areas.closeAll();
  }
  IndexSpec byCode;
  byCode.name = "RAKTAR1";
  byCode.key = "KOD";
  Value d = makeDescriptor(TableHead{"RAKTAR", "Raktár", false, {}}, {}, {}, {byCode});
  rt::publics::set("RAKTAR", d);

  std::vector<std::string> during;
  engine_detail::setPackStepHook([&](int step) {
    if (step != 1) return;
    auto win = gui::Window::topWindowOf(rt::currentTask());
    ASSERT_TRUE(win);
    during = gui::test::texts(*win);
    if (!gui::test::pngDir().empty()) gui::test::savePng(*win, gui::test::pngDir() + "/fiztorlo.png");
  });
  auto before = gui::Window::windowsOf(rt::currentTask()).size();
  FIZTORLO(d);
  EXPECT_NE(std::find(during.begin(), during.end(), "Az állományban kijelölt rekordok fizikai törlése folyik."), during.end());
  EXPECT_NE(std::find(during.begin(), during.end(), "Kis türelmet..."), during.end());
  EXPECT_EQ(gui::Window::windowsOf(rt::currentTask()).size(), before);  // the waiting window is closed

  ASSERT_TRUE(DBSELECT(d, Value(false), Value(1)));
  auto* wa = table::workAreas().area(table::workAreas().areaOf("RAKTAR"));
  EXPECT_EQ(wa->lastRec(), 60u);
}

}  // namespace
}  // namespace vab::testing
