#include "platform/os/file_opener.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <cstdlib>

#include "platform/rt/task.h"

namespace vab::os {

std::vector<std::string> openFileCommand(const std::string& path) {
  const char* opener = std::getenv("VAB_FILE_OPENER");
  return {opener && *opener ? opener : "xdg-open", path};
}

std::string openFileWithDesktop(const std::string& path) {
  const auto argv = openFileCommand(path);
  QProcess p;
  QStringList args;
  for (size_t i = 1; i < argv.size(); ++i) args << QString::fromStdString(argv[i]);
  p.start(QString::fromStdString(argv[0]), args);
  if (!p.waitForStarted(10000)) return argv[0] + " could not be started for " + path;
  // The other windows keep running while the opener works (at most a minute).
  QElapsedTimer clock;
  clock.start();
  // A finish seen during a wait leaves the process not running (waitForFinished then says false).
  while (p.state() != QProcess::NotRunning && !p.waitForFinished(5) && clock.elapsed() < 60000) rt::taskSleep(20);
  const bool finished = p.state() == QProcess::NotRunning;
  if (!finished) {
    p.kill();
    p.waitForFinished(1000);
  }
  if (!finished || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    return argv[0] + " could not open " + path;
  return {};
}

std::string schemeHandler(const std::string& scheme) {
  QProcess p;
  p.start("xdg-mime", {"query", "default", QString::fromStdString("x-scheme-handler/" + scheme)});
  if (!p.waitForStarted(5000)) return {};
  QElapsedTimer clock;
  clock.start();
  while (p.state() != QProcess::NotRunning && !p.waitForFinished(5) && clock.elapsed() < 10000) rt::taskSleep(20);
  if (p.state() != QProcess::NotRunning) {
    p.kill();
    p.waitForFinished(1000);
    return {};
  }
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
  return p.readAllStandardOutput().trimmed().toStdString();
}

}  // namespace vab::os
