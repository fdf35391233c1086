// A function thread that waits for another handle's header lock (another station building an
// index) lets the other windows run, and its wait ends in the error the program reports.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/gui/fiber.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/error.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"

namespace vab::gui {
namespace {

TEST(FiberThreads, HeaderLockWaitLetsTheOtherWindowsRunAndEndsInAnError) {
  test::app();
  std::string tmpl = (std::filesystem::temp_directory_path() / "vab_hdrwait_XXXXXX").string();
  ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
  const std::filesystem::path dir = tmpl;
  struct Cleanup {
    std::filesystem::path dir;
    ~Cleanup() {
      table::setIndexLockTries(20000);
      std::filesystem::remove_all(dir);
    }
  } cleanup{dir};
  const std::string file = (dir / "T.DBF").string(), ntx = (dir / "TK.NTX").string();
  table::createTable(file, {{"KOD", 'N', 5, 0}}, table::Engine::DbfNtx);

  // The other station: its handle holds the header lock.
  rt::Task station("station");
  table::WorkArea* other = nullptr;
  {
    rt::TaskScope s(station);
    table::OpenSpec o;
    o.file = file;
    other = table::workAreas().area(table::workAreas().use(o));
    ASSERT_NE(other, nullptr);
    table::WorkArea::IndexCreate ic;
    ic.bagPath = ntx;
    ic.keyText = "KOD";
    other->createIndex(ic);
  }
  table::setIndexLockTries(300);

  struct Case {
    const char* what;
    int releaseAfter;  // the heartbeat's window lets the lock go after so many ticks of the wait; 0: never
    bool appended;
  } cases[] = {{"held throughout", 0, false}, {"released meanwhile", 20, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int ticks = 0, waitFrom = -1;
    bool stop = false, locked = false;
    auto heartbeat = test::startThread([&] {
      while (!stop) {
        ++ticks;
        if (locked && waitFrom >= 0 && ticks - waitFrom == c.releaseAfter) {
          other->file().unlockHeader();
          locked = false;
        }
        yield();
      }
    });
    int ticksWhileWaiting = -1;
    bool appended = false;
    std::string message;
    auto writer = test::startThread([&] {
      auto& areas = table::workAreas();
      table::OpenSpec o;
      o.file = file;
      auto* wa = areas.area(areas.use(o));
      wa->addIndexFile(ntx);
      ASSERT_TRUE(other->file().lockHeader());  // the other station starts its work now
      locked = true;
      const int before = waitFrom = ticks;
      try {
        appended = wa->append();
      } catch (const rt::RuntimeError& e) {
        message = e.info().description;
      }
      ticksWhileWaiting = ticks - before;
      areas.closeAll();
    });
    ASSERT_TRUE(test::waitThreadEnd(*writer, 60000));
    stop = true;
    ASSERT_TRUE(test::waitThreadEnd(*heartbeat, 60000));
    EXPECT_GT(ticksWhileWaiting, 0);
    EXPECT_EQ(appended, c.appended);
    EXPECT_EQ(message, c.appended ? "" : "Index lock failed");
    if (locked) other->file().unlockHeader();
  }
  rt::TaskScope s(station);
  table::workAreas().closeAll();
}

}  // namespace
}  // namespace vab::gui
