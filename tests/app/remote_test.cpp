// The remote stop polled on the test clock: the delay from STOPMIN.TXT, the warning and the
// second delay when functions are open, midnight; the log-out stamp; the web address handed
// to the browser as one argument.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/shell/remote.h"
#include "app_test_support.h"
#include "db/access/access.h"
#include "platform/gui/controls.h"
#include "platform/os/windows_api.h"
#include "platform/rt/clock.h"
#include "db/data_dir_fixture.h"
#include "platform/rt/files.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"

namespace vab {
namespace {

using rt::Value;
using testing::ThreadR;
namespace fs = std::filesystem;

class RemoteTest : public testing::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    useDataDir("remote");
    remote_detail::reset();
    ::setenv("HCIM", "T1", 1);
  }
  void TearDown() override {
    ::unsetenv("HCIM");
    rt::clock::setFixed(std::nullopt);
    remote_detail::reset();
    ShellTest::TearDown();
  }
  void file(const char* name, const std::string& text = "") { rt::writeFileAtomic((dir_ / name).string(), text); }
  // Polls at the given time of day (seconds after 10:00 on 2019-07-14 unless a full time is given).
  void pollAt(int h, int m, int s) {
    rt::clock::setFixedLocal(2019, 7, 14, h, m, s);
    STOPEXE();
  }
};

TEST_F(RemoteTest, OpenFunctionsAreWarnedAndStopAfterTwoDelays) {
  file("STOPEXE.TXT");
  file("STOPMIN.TXT", "5");
  auto fn = std::make_shared<ThreadR>();
  fn->cargo = Value::array({Value("SZLA"), Value("Számlázás")});
  fn->oLastWin = Value(true);
  rt::publics::set("aThread", Value::array({Value(rt::ObjectPtr(fn))}));
  rt::publics::set("cRogzNev", Value("Kovács"));
  auto root = makeRoot({0, 0}, {600, 400});
  auto status = gui::makeControl<gui::Static>(root->drawingArea(), {0, 0}, {600, 24});
  rt::publics::set("oMainStatus", Value(rt::ObjectPtr(status)));
  pollAt(10, 0, 0);   // the marker is seen: the count starts
  pollAt(10, 5, 0);   // exactly the delay: not yet
  EXPECT_EQ(status->caption(), "");
  pollAt(10, 5, 1);   // the warning
  EXPECT_EQ(status->caption(), "A PROGRAM 5 PERC MÚLVA LEÁLL !");
  EXPECT_FALSE(programEnding());
  pollAt(10, 10, 1);  // the second delay runs
  EXPECT_FALSE(programEnding());
  pollAt(10, 10, 2);
  EXPECT_TRUE(programEnding());
  std::string note;
  ASSERT_TRUE(rt::readFile((dir_ / "STOPT1.TXT").string(), note));
  EXPECT_EQ(note, "Kovács\r\nSzámlázás\r\n");
}

TEST_F(RemoteTest, NoOpenFunctionStopsAfterOneDelayAlsoOverMidnight) {
  file("STOPEXE1.TXT");
  file("STOPMIN.TXT", "1");  // not above 1: 60 seconds
  pollAt(12, 0, 0);
  pollAt(12, 1, 0);
  EXPECT_FALSE(programEnding());
  pollAt(12, 1, 1);
  EXPECT_TRUE(programEnding());
  std::string note = "?";
  ASSERT_TRUE(rt::readFile((dir_ / "STOPT1.TXT").string(), note));
  EXPECT_EQ(note, "");

  end_detail::reset();
  remote_detail::reset();
  pollAt(23, 59, 30);
  pollAt(0, 0, 10);  // the day has turned: expired
  EXPECT_TRUE(programEnding());
}

TEST_F(RemoteTest, WithoutAMarkerNothingHappens) {
  pollAt(10, 0, 0);
  pollAt(11, 0, 0);
  EXPECT_FALSE(programEnding());
}

TEST_F(RemoteTest, LogOutRecordedInTheRightsTable) {
  table::createTable((dir_ / "ILLETEK.DBF").string(), {{"FNEV", 'C', 10, 0}, {"AKTIV", 'C', 1, 0}, {"KILEP", 'C', 12, 0}});
  {
    table::OpenSpec o;
    o.file = (dir_ / "ILLETEK.DBF").string();
    table::workAreas().use(o);
    table::WorkArea& w = table::workAreas().need("test");
    w.append();
    w.fieldPut(2, Value("*"));
    w.commit();
    table::workAreas().closeAll();
  }
  rt::publics::set("illetek", makeDescriptor({"ILLETEK", "Jogok", false, {}}, {}, {}, {testing::ix("ILL_NEV", "FNEV")}));
  rt::clock::setFixedLocal(2019, 7, 14, 15, 42, 10);
  RILLKILEP(Value(1), Value(true));
  table::OpenSpec o;
  o.file = (dir_ / "ILLETEK.DBF").string();
  table::workAreas().use(o);
  table::WorkArea& w = table::workAreas().need("test");
  w.goTo(1);
  EXPECT_EQ(w.fieldGet(2).stringOr(""), " ");
  EXPECT_EQ(w.fieldGet(3).stringOr(""), "190714*15:42");
  table::workAreas().closeAll();
}

TEST_F(RemoteTest, LogOutStampAndOutsideCalls) {
  EXPECT_EQ(logoutStamp(rt::Date::fromYmd(2019, 7, 14), "15:42:10", true), "190714*15:42");
  EXPECT_EQ(logoutStamp(rt::Date::fromYmd(2019, 7, 14), "15:42:10", false), "190714 15:42");
  EXPECT_EQ(os::openUrlCommand("https://example.hu/a b;x"), (std::vector<std::string>{"xdg-open", "https://example.hu/a b;x"}));
  EXPECT_FALSE(FTPFRISSVAN());
}

// The messenger through the desktop: stand-ins for xdg-mime and xdg-open on PATH write down the
// arguments they were given, one a line.
TEST_F(RemoteTest, MessengerCallsGoThroughTheDesktopOpener) {
  const fs::path bin = dir_ / "bin";
  fs::create_directories(bin);
  const fs::path log = dir_ / "args.log";
  auto script = [&](const char* name, const std::string& answer) {
    const fs::path f = bin / name;
    rt::writeFileAtomic(f.string(), "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + log.string() +
                                         "'; done\n" + answer + "exit 0\n");
    fs::permissions(f, fs::perms::owner_all);
  };
  auto logged = [&] {
    std::string text;
    rt::readFile(log.string(), text);
    fs::remove(log);
    return text;
  };
  struct PathKept {
    std::string path;
    PathKept() : path(std::getenv("PATH") ? std::getenv("PATH") : "") {}
    ~PathKept() { ::setenv("PATH", path.c_str(), 1); }
  } kept;
  ::unsetenv("VAB_FILE_OPENER");
  ::setenv("PATH", bin.c_str(), 1);
  std::vector<std::string> boxes;
  rt::registerFunction("RMESSAGEBOX", [&](rt::Args a) { boxes.push_back(a[3].stringOr("")); return Value(""); }, 0, 8);

  // No xdg-mime at all, then one that names no handler: no messenger.
  EXPECT_FALSE(SKYPEVAN());
  script("xdg-mime", "");
  EXPECT_FALSE(SKYPEVAN());
  EXPECT_EQ(logged(), "query\ndefault\nx-scheme-handler/skype\n");
  script("xdg-mime", "echo skypeforlinux.desktop\n");
  EXPECT_TRUE(SKYPEVAN());
  logged();

  // The call: one argument, the link, however the address looks.
  script("xdg-open", "");
  SKYPEKULD(Value(), Value("  live:kovacs.anna_1  "));
  EXPECT_EQ(logged(), "skype:live:kovacs.anna_1?call\n");
  EXPECT_TRUE(boxes.empty());
  // An address that would add to the link or to a command line is refused; nothing is opened.
  for (const char* bad : {"a?b", "a&chat", "x y", "-x'$(touch z)'", "a\nb"}) {
    SCOPED_TRACE(bad);
    boxes.clear();
    SKYPEKULD(Value(), Value(bad));
    EXPECT_EQ(logged(), "");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Hibás skype cím"), std::string::npos);
  }
  // An opener that fails is named.
  script("xdg-open", "exit 3\n");
  boxes.clear();
  SKYPEKULD(Value(), Value("kovacs"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("skype:kovacs?call"), std::string::npos);
}

}  // namespace
}  // namespace vab
