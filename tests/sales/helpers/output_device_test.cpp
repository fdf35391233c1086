// The output device of text prints: port names, stale spool files, the port asked once per
// calling site, collected prints and the copy to a stand-in printer queue (a script in place of
// the spooler client that records its arguments and data).
#include "sales/helpers/output_device.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "helpers_fixture.h"
#include "platform/print/printer_device.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"

namespace vab::sales::output_device_test {

namespace fs = std::filesystem;
using rt::Value;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class OutputDevice : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    // The local disk of the workstation (the data directory may be in /dev/shm, which printing
    // would take for a device).
    for (std::string* dir : {&spool_, &queue_}) {
      std::string tmpl = (fs::temp_directory_path() / "vab_spool_XXXXXX").string();
      ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
      *dir = tmpl;
    }
    rt::setDriveRoot('C', spool_);
    output_device_detail::reset();
    oldResolver_ = print::portResolver();
    // LPTn prints on the stand-in queue "Qn" unless a test maps it otherwise.
    print::setPortResolver([this](const std::string& port) -> std::optional<print::RawTarget> {
      auto it = map_.find(port);
      if (it != map_.end() && it->second.empty()) return std::nullopt;
      print::RawTarget t = print::RawTarget::spooler(it != map_.end() ? it->second : "Q" + port.substr(3));
      t.program = queue_ + "/lp";
      return t;
    });
    std::ofstream(queue_ + "/lp") << "#!/bin/sh\n"
                                     "d=$(dirname \"$0\")\n"
                                     "n=$(ls \"$d\" | grep -c '\\.args$')\n"
                                     "printf '%s\\n' \"$@\" > \"$d/job$n.args\"\n"
                                     "cat > \"$d/job$n.data\"\n"
                                     "exit $(cat \"$d/exitcode\" 2>/dev/null || echo 0)\n";
    fs::permissions(queue_ + "/lp", fs::perms::owner_all);
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      return Value();
    });
    rt::registerFunction("BOXMENU", [this](rt::Args a) {
      ++questions;
      EXPECT_EQ(a[3].stringOr(""), "Nyomtató választás");
      return Value(answer);
    });
    rt::registerFunction("ABLAKZAR", [](rt::Args) { return Value(); });
    rt::clock::setFixedLocal(2025, 3, 10, 10, 0, 0);
  }
  void TearDown() override {
    print::PrinterDevice::close();
    rt::currentTask().settings.device = "SCREEN";
    output_device_detail::reset();
    print::setPortResolver(oldResolver_);
    rt::setDriveRoot('C', "");
    rt::clock::setFixed(std::nullopt);
    HelpersTest::TearDown();
    std::error_code ec;
    fs::remove_all(spool_, ec);
    fs::remove_all(queue_, ec);
  }

  void data(const std::string& name, const std::string& text) { std::ofstream(root_ + "/" + name, std::ios::binary) << text; }
  void spoolFile(const std::string& name, const std::string& text) { std::ofstream(spool_ + "/" + name, std::ios::binary) << text; }
  void copyMode() { data("COPYLPT.TXT", ""); }

  struct Job {
    std::vector<std::string> args;
    std::string data;
  };
  std::vector<Job> jobs() const {
    std::vector<Job> out;
    for (int n = 0; fs::exists(queue_ + "/job" + std::to_string(n) + ".args"); ++n) {
      Job j;
      std::istringstream a(slurp(queue_ + "/job" + std::to_string(n) + ".args"));
      for (std::string l; std::getline(a, l);) j.args.push_back(l);
      j.data = slurp(queue_ + "/job" + std::to_string(n) + ".data");
      out.push_back(std::move(j));
    }
    return out;
  }
  std::vector<std::string> spoolNames() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(spool_))
      if (e.path().extension() != ".LCK" && e.path().filename() != "PRINTER.TXT") out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  // Sets a file's last write to a local date and time.
  static void touch(const std::string& path, int y, int mo, int d, int h, int mi, int s) {
    struct tm lt {};
    lt.tm_year = y - 1900;
    lt.tm_mon = mo - 1;
    lt.tm_mday = d;
    lt.tm_hour = h;
    lt.tm_min = mi;
    lt.tm_sec = s;
    lt.tm_isdst = -1;
    const time_t t = mktime(&lt);
    struct timespec ts[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), ts, 0), 0) << path;
  }
  std::string spoolOf(const std::string& port) { return spool_ + "/PRW" + THREADNO() + port + ".PRN"; }

  std::string spool_, queue_;
  std::map<std::string, std::string> map_;  // port -> queue ("" mapped to nothing)
  print::PortResolver oldResolver_;
  std::vector<std::string> boxes;
  int questions = 0;
  int answer = 1;
};

// Two routines that print, so that the calling-site key has a path to name.
void printList(const std::string& text) {
  VAB_PROC("LISTANYOM");
  SETDEVICEP(Value(1));
  print::PrinterDevice::devOut(text);
  SETDEVICES();
}
void printFromMenuB(const std::string& text) {
  VAB_PROC("MENU_B");
  printList(text);
}

TEST(OutputDeviceRules, PortNamesStaleSpoolsAndSeconds) {
  struct Port {
    const char* entry;
    int pos;
    const char* port;
  } ports[] = {{"LPT1", 1, "LPT1"},   {"\\\\SRV\\HPLPT2", 2, "LPT2"}, {"Címke", 3, "LPT3"},
               {"XLPT0", 2, "LPT2"},  {"LPT", 4, "LPT4"},           {"lpt3", 1, "LPT1"}};
  for (const auto& p : ports) EXPECT_EQ(portNameOf(p.entry, p.pos), p.port) << p.entry;

  const rt::Date today = rt::Date::fromYmd(2025, 3, 10), yesterday = today - 1;
  struct Stale {
    rt::Date fileDate;
    const char* fileTime;
    const char* now;
    bool stale;
  } cases[] = {
      {yesterday, "23:59:40", "00:00:30", false},  // 50 seconds
      {yesterday, "23:59:40", "00:01:00", true},   // 80 seconds
      {today, "10:00:00", "10:01:00", false},      // exactly 60
      {today, "10:00:00", "10:01:01", true},
      {today, "10:05:00", "10:00:00", false},      // written in the future
      {today + 1, "00:00:00", "10:00:00", false},
      {today - 2, "23:59:59", "00:00:00", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(spoolStale(c.fileDate, SECONDSC(c.fileTime), today, SECONDSC(c.now)), c.stale) << c.fileTime << " " << c.now;
  EXPECT_EQ(SECONDSC("01:02:03"), 3723);
  EXPECT_EQ(rt::callFunction("SECONDSC", {Value("23:59:59")}).numberOr(0), 86399);
}

TEST_F(OutputDevice, ModeFollowsBothMarkersAndOrdinaryModeOnlySwitchesTheDevice) {
  struct Case {
    bool on, off, mode;
  } cases[] = {{false, false, false}, {true, false, true}, {true, true, false}, {false, true, false}};
  for (const auto& c : cases) {
    fs::remove(root_ + "/COPYLPT.TXT");
    fs::remove(root_ + "/COPYLPTN.TXT");
    if (c.on) data("COPYLPT.TXT", "");
    if (c.off) data("COPYLPTN.TXT", "");
    output_device_detail::reset();
    EXPECT_EQ(PRNSELECT(), c.mode) << c.on << c.off;
    if (c.on) fs::remove(root_ + "/COPYLPT.TXT");
    EXPECT_EQ(PRNSELECT(), c.mode) << "kept for the run";
  }
  output_device_detail::reset();
  SETDEVICEP();
  EXPECT_EQ(rt::currentTask().settings.device, "PRINTER");
  EXPECT_TRUE(SETDEVICES());
  EXPECT_EQ(rt::currentTask().settings.device, "SCREEN");
  EXPECT_TRUE(spoolNames().empty());
  EXPECT_EQ(questions, 0);
}

TEST_F(OutputDevice, SpoolFolderUnderDriveCWithTheFolderOfCopylptd) {
  EXPECT_EQ(PRNDRIVE(), "C:\\");
  struct Case {
    const char* text;
    const char* folder;
  } cases[] = {{"SPOOL\\  \r\nmore", "C:\\SPOOL\\"}, {"..\\..\\etc\\", "C:\\"}, {"D:\\X\\", "C:\\"}, {"\\\\srv\\x\\", "C:\\"}, {"", "C:\\"}};
  for (const auto& c : cases) {
    data("COPYLPTD.TXT", c.text);
    EXPECT_EQ(PRNDRIVE(), c.folder) << c.text;
  }
  // A data directory on drive C keeps its spool files beside the tables.
  fs::remove(root_ + "/COPYLPTD.TXT");
  rt::setDriveRoot('C', fs::path(root_).parent_path().string());
  EXPECT_EQ(PRNDRIVE(), "");
}

TEST_F(OutputDevice, SingleEntryPrintsWithoutAQuestionAndNoEntryReachesAPath) {
  copyMode();
  spoolFile("PRINTER.TXT", "LPT2  \r\n\r\n");
  SETDEVICEP();
  EXPECT_EQ(print::PrinterDevice::printFile(), spoolOf("LPT2"));
  print::PrinterDevice::devOut("ABC");
  EXPECT_TRUE(SETDEVICES());
  EXPECT_EQ(questions, 0);
  ASSERT_EQ(jobs().size(), 1u);
  EXPECT_EQ(jobs()[0].args, (std::vector<std::string>{"-d", "Q2", "-o", "raw"}));
  EXPECT_EQ(jobs()[0].data, "ABC");
  EXPECT_TRUE(spoolNames().empty()) << "sent and deleted";

  // A single entry that is no port: the first port; its text names no file and runs nothing.
  output_device_detail::reset();
  spoolFile("PRINTER.TXT", "x; rm y");
  data("y", "keep");
  SETDEVICEP();
  EXPECT_EQ(print::PrinterDevice::printFile(), spoolOf("LPT1"));
  print::PrinterDevice::devOut("D");
  EXPECT_TRUE(SETDEVICES());
  EXPECT_TRUE(fs::exists(root_ + "/y"));
  EXPECT_EQ(jobs().back().args, (std::vector<std::string>{"-d", "Q1", "-o", "raw"}));
}

TEST_F(OutputDevice, PortIsAskedOncePerCallingSiteAndRemembered) {
  copyMode();
  spoolFile("PRINTER.TXT", "LPT1\r\n\\\\SRV\\HPLPT2\r\nCímke\r\n");
  answer = 2;
  printList("1");
  printList("2");
  EXPECT_EQ(questions, 1);
  const std::string once = slurp(spool_ + "/PRNSLIST.TXT");
  EXPECT_TRUE(once.starts_with("LPT2:LISTANYOM1")) << once;
  EXPECT_EQ(once.find('\n'), std::string::npos) << "one record, no line end";

  answer = 3;
  printFromMenuB("3");
  EXPECT_EQ(questions, 2) << "another call path is another key";
  const std::string twice = slurp(spool_ + "/PRNSLIST.TXT");
  EXPECT_TRUE(twice.starts_with(once + "\r\nLPT3:LISTANYOM1MENU_B")) << twice;
  EXPECT_FALSE(twice.ends_with("\n"));
  printFromMenuB("4");
  EXPECT_EQ(questions, 2);

  const auto j = jobs();
  ASSERT_EQ(j.size(), 4u);
  EXPECT_EQ(j[0].args[1], "Q2");
  EXPECT_EQ(j[1].args[1], "Q2");
  EXPECT_EQ(j[2].args[1], "Q3");
  EXPECT_EQ(j[3].args[1], "Q3");

  // A record that names no port is passed over; a cancelled choice takes the first entry.
  spoolFile("PRNSLIST.TXT", "../x:" + std::string("LISTANYOM1"));
  answer = 0;
  output_device_detail::reset();
  printList("5");
  EXPECT_EQ(jobs().back().args[1], "Q1");
}

TEST_F(OutputDevice, PrintsWithinAMinuteCollectIntoOneSpoolAndContinueAtTheHead) {
  copyMode();
  SETDEVICEP();
  const std::string spool = spoolOf("LPT1");
  print::PrinterDevice::devPos(2, 5);
  print::PrinterDevice::devOut("ELSO");
  EXPECT_TRUE(SETDEVICES(Value(), Value(false)));
  EXPECT_EQ(slurp(spool_ + "/PRW" + THREADNO() + "LPT1.PRP"), "    2    9");
  EXPECT_TRUE(jobs().empty());

  touch(spool, 2025, 3, 10, 10, 0, 0);
  rt::clock::setFixedLocal(2025, 3, 10, 10, 0, 30);
  SETDEVICEP();
  EXPECT_EQ(print::PrinterDevice::prow(), 2);
  EXPECT_EQ(print::PrinterDevice::pcol(), 9);
  print::PrinterDevice::devPos(3, 0);
  print::PrinterDevice::devOut("MASODIK");
  EXPECT_TRUE(SETDEVICES());
  ASSERT_EQ(jobs().size(), 1u);
  EXPECT_EQ(jobs()[0].data, "\r\n\r\n     ELSO\r\nMASODIK");
  EXPECT_TRUE(spoolNames().empty()) << "spool and position file deleted";
}

TEST_F(OutputDevice, StaleSpoolIsSentBeforeTheNewPrintStartsAfresh) {
  copyMode();
  struct Case {
    int h, m, s;
    bool sentFirst;
  } cases[] = {{0, 0, 30, false}, {0, 1, 0, true}};
  for (const auto& c : cases) {
    const std::string spool = spoolOf("LPT1");
    spoolFile(fs::path(spool).filename().string(), "OLD");
    touch(spool, 2025, 3, 9, 23, 59, 40);
    rt::clock::setFixedLocal(2025, 3, 10, c.h, c.m, c.s);
    const size_t before = jobs().size();
    SETDEVICEP();
    print::PrinterDevice::devOut("NEW");
    EXPECT_TRUE(SETDEVICES());
    const auto j = jobs();
    if (c.sentFirst) {
      ASSERT_EQ(j.size(), before + 2);
      EXPECT_EQ(j[before].data, "OLD");
      EXPECT_EQ(j[before + 1].data, "NEW");
    } else {
      ASSERT_EQ(j.size(), before + 1);
      EXPECT_EQ(j[before].data, "OLDNEW");
    }
  }
}

TEST_F(OutputDevice, FlushSendsEverySpoolOfTheTaskToItsOwnPort) {
  copyMode();
  spoolFile("PRINTER.TXT", "LPT1\r\nLPT2\r\n");
  auto printOn = [&](int port, const char* text) {
    VAB_PROC(port == 1 ? "PENZTAR1" : "PENZTAR2");
    answer = port;
    SETDEVICEP();
    print::PrinterDevice::devOut(text);
    SETDEVICES(Value(), Value(false));
  };
  printOn(1, "egy");
  printOn(2, "ketto");
  spoolFile("PRW" + std::string(THREADNO() == "9" ? "8" : "9") + "LPT1.PRN", "another task's");
  EXPECT_EQ(spoolNames().size(), 6u);  // two spools and their position files, PRNSLIST, the other's
  EXPECT_TRUE(SETDEVICES());
  const auto j = jobs();
  ASSERT_EQ(j.size(), 2u);
  EXPECT_EQ(j[0].args[1], "Q1");
  EXPECT_EQ(j[0].data, "egy");
  EXPECT_EQ(j[1].args[1], "Q2");
  EXPECT_EQ(j[1].data, "ketto");
  EXPECT_EQ(spoolNames().size(), 2u) << "PRNSLIST.TXT and the other task's spool stay";
}

TEST_F(OutputDevice, FailedCopyKeepsTheSpoolAndNamesPortAndFile) {
  copyMode();
  struct Case {
    const char* queue;  // "" the port is mapped to nothing
    bool failingClient;
  } cases[] = {{"Q1", true}, {"", false}};
  for (const auto& c : cases) {
    map_["LPT1"] = c.queue;
    if (c.failingClient) std::ofstream(queue_ + "/exitcode") << "1";
    boxes.clear();
    SETDEVICEP();
    print::PrinterDevice::devOut("PENZ");
    const std::string spool = spoolOf("LPT1");
    EXPECT_FALSE(SETDEVICES()) << c.queue;
    EXPECT_TRUE(fs::exists(spool));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("LPT1"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find(spool), std::string::npos) << boxes[0];
    fs::remove(queue_ + "/exitcode");
    map_.erase("LPT1");
    // Once the printer is back, the next flush sends what was kept, whole.
    SETDEVICEP();
    print::PrinterDevice::devOut("+");
    EXPECT_TRUE(SETDEVICES());
    EXPECT_EQ(jobs().back().data, "PENZ+");
    EXPECT_FALSE(fs::exists(spool));
  }
}

TEST_F(OutputDevice, QueueNameGoesToTheSpoolerAsOneArgument) {
  copyMode();
  map_["LPT1"] = "x;rm";
  data("rm", "keep");
  SETDEVICEP();
  print::PrinterDevice::devOut("Z");
  EXPECT_TRUE(SETDEVICES());
  ASSERT_EQ(jobs().size(), 1u);
  EXPECT_EQ(jobs()[0].args, (std::vector<std::string>{"-d", "x;rm", "-o", "raw"}));
  EXPECT_TRUE(fs::exists(root_ + "/rm"));
}

TEST_F(OutputDevice, TwoTasksWithTheSameLastDigitKeepTheirJobsWhole) {
  copyMode();
  std::vector<std::unique_ptr<rt::Task>> tasks;
  for (int i = 0; i < 11; ++i) tasks.push_back(std::make_unique<rt::Task>("print"));
  rt::Task& a = *tasks[0];
  rt::Task& b = *tasks[10];
  ASSERT_EQ(a.id() % 10, b.id() % 10);
  std::string digitA, digitB;
  auto in = [&](rt::Task& t, const std::function<void()>& fn) {
    rt::TaskScope scope(t);
    rt::setTaskDataDir(root_);
    fn();
  };
  in(a, [&] { SETDEVICEP(); digitA = THREADNO(); print::PrinterDevice::devOut("AAA"); });
  in(b, [&] { SETDEVICEP(); digitB = THREADNO(); print::PrinterDevice::devOut("BBB"); });
  EXPECT_NE(digitA, digitB);
  in(a, [&] { print::PrinterDevice::devOut("aaa"); });
  in(b, [&] { print::PrinterDevice::devOut("bbb"); EXPECT_TRUE(SETDEVICES()); });
  in(a, [&] { EXPECT_TRUE(SETDEVICES()); });
  const auto j = jobs();
  ASSERT_EQ(j.size(), 2u);
  EXPECT_EQ(j[0].data, "BBBbbb");
  EXPECT_EQ(j[1].data, "AAAaaa");
  for (auto& t : tasks) {
    rt::TaskScope scope(*t);
    rt::setTaskDataDir("");
  }
}

TEST_F(OutputDevice, MoreThanNinePortsOfferNineAndSaySo) {
  copyMode();
  std::string list;
  for (int i = 1; i <= 11; ++i) list += "Nyomtato" + std::to_string(i) + "\r\n";
  spoolFile("PRINTER.TXT", list);
  int offered = 0;
  rt::registerFunction("BOXMENU", [&](rt::Args a) {
    offered = static_cast<int>(a[1].asArray()->size());
    return Value(9);
  });
  printList("x");
  EXPECT_EQ(offered, 9);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(jobs().back().args[1], "Q9");
}

}  // namespace vab::sales::output_device_test
