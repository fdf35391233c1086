#include "platform/os/file_opener.h"

#include <QProcess>
#include <QStringList>
#include <cstdlib>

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
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    return argv[0] + " could not open " + path;
  return {};
}

}  // namespace vab::os
