// A second workstation: this test program again, in a process of its own on the same data
// directory (named to it by a setting) with a temporary folder of its own, where the program's
// one-copy mark is kept; it runs the tests of a filter. Unlike a fork, the new process starts
// with none of this one's threads, so it also runs beside a local service's thread.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "child_environment.h"
#include "platform/gui/testdriver.h"
#include "station_process.h"

namespace vab::testing {

class SecondStation {
 public:
  // `settings` are further environment settings the station's test reads.
  SecondStation(const char* dirSetting, const std::filesystem::path& dir, const std::string& filter,
                const std::map<std::string, std::string>& settings = {})
      : tmp_(dir.string() + "-T" + std::to_string(++started_)) {
    QProcessEnvironment env = childTestEnvironment();
    env.insert(dirSetting, QString::fromStdString(dir.string()));
    for (const auto& [k, v] : settings) env.insert(QString::fromStdString(k), QString::fromStdString(v));
    std::filesystem::create_directories(tmp_);
    env.insert("TMPDIR", QString::fromStdString(tmp_.string()));
    env.remove("VAB_GUI_PNG_DIR");
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").string()),
                   {QString::fromStdString("--gtest_filter=" + filter)});
  }
  ~SecondStation() {
    if (running()) kill();
    std::error_code ec;
    std::filesystem::remove_all(tmp_, ec);
  }
  SecondStation(const SecondStation&) = delete;
  SecondStation& operator=(const SecondStation&) = delete;

  bool started() { return process_.waitForStarted(30000); }
  bool running() const { return process_.state() != QProcess::NotRunning; }
  // Ends the station at once, as a kill from outside does.
  void kill() {
    process_.kill();
    process_.waitForFinished(30000);
  }
  // Waits for the end (killed after `timeoutMs`) and checks that its one test passed.
  void finish(int timeoutMs) {
    const bool ended = gui::test::pumpUntil([&] { return !running(); }, timeoutMs);
    if (!ended) process_.kill();
    process_.waitForFinished(30000);
    const std::string output = process_.readAll().toStdString();
    EXPECT_TRUE(ended && process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
  }

 private:
  static inline int started_ = 1;  // each station its own temporary folder, also side by side
  QProcess process_;
  std::filesystem::path tmp_;
};

// Two stations (this test program again, `filter` its station test) on `dir` that meet: each
// tells `meet`/"ready-N" when it stands before its step, both are let on at once ("go"), and each
// leaves its report in "report-N". The station reads the meeting folder from `meetSetting` and its
// name ("1", "2") from `nameSetting`. The reports of the stations that wrote one.
inline std::vector<std::string> stationsAtOnce(const char* dirSetting, const std::filesystem::path& dir, const std::string& filter,
                                               const std::string& meetSetting, const std::string& nameSetting) {
  const std::filesystem::path meet = dir / "MEET";
  std::filesystem::create_directories(meet);
  {
    std::vector<std::unique_ptr<SecondStation>> stations;
    for (const char* name : {"1", "2"}) {
      stations.push_back(std::make_unique<SecondStation>(dirSetting, dir, filter,
                                                         std::map<std::string, std::string>{{meetSetting, meet.string()}, {nameSetting, name}}));
      EXPECT_TRUE(stations.back()->started());
    }
    const bool ready = gui::test::pumpUntil([&] {
      return (std::filesystem::exists(meet / "ready-1") && std::filesystem::exists(meet / "ready-2")) ||
             std::any_of(stations.begin(), stations.end(), [](const auto& s) { return !s->running(); });
    }, 240000);
    EXPECT_TRUE(ready && std::filesystem::exists(meet / "ready-1") && std::filesystem::exists(meet / "ready-2"))
        << "a station did not reach the meeting point";
    touch(meet / "go");
    for (auto& s : stations) s->finish(240000);
  }
  std::vector<std::string> reports;
  for (const std::string name : {"1", "2"})
    if (std::filesystem::exists(meet / ("report-" + name))) reports.push_back(readText(meet / ("report-" + name)));
  return reports;
}

}  // namespace vab::testing
