// The state of a printer queue as the spooler tells it.
#include <QElapsedTimer>
#include <QProcess>

#include <mutex>

#include "platform/print/printer_device.h"
#include "platform/rt/task.h"

namespace vab::print {

namespace {

// lpstat -p tells enabled or disabled (stopped), lpstat -a accepting or not; an unknown queue
// makes both fail.
QueueState lpstatState(const std::string& queue) {
  auto run = [&](const char* option, QString& out) {
    QProcess p;
    p.start(QStringLiteral("lpstat"), {QString::fromLatin1(option), QString::fromStdString(queue)});
    // The other windows keep running while the spooler answers (at most five seconds).
    QElapsedTimer clock;
    clock.start();
    // A finish seen during a wait leaves the process not running (waitForFinished then says false).
    while (p.state() != QProcess::NotRunning && !p.waitForFinished(5) && clock.elapsed() < 5000) rt::taskSleep(20);
    const bool finished = p.state() == QProcess::NotRunning;
    if (!finished) {
      p.kill();
      p.waitForFinished(1000);
    }
    if (!finished || p.error() == QProcess::FailedToStart || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return false;
    out = QString::fromUtf8(p.readAllStandardOutput());
    return true;
  };
  QueueState st;
  QString printers, accepting;
  if (!run("-p", printers) || !run("-a", accepting)) return st;
  st.exists = printers.contains(QString::fromStdString(queue));
  st.stopped = printers.contains(QStringLiteral("disabled"));
  st.accepting = accepting.contains(QStringLiteral("accepting")) && !accepting.contains(QStringLiteral("not accepting"));
  return st;
}

std::mutex gQueueMutex;
QueueStateReader gQueueReader;

}  // namespace

void setQueueStateReader(QueueStateReader reader) {
  std::lock_guard lock(gQueueMutex);
  gQueueReader = std::move(reader);
}

QueueState queueState(const std::string& queue) {
  QueueStateReader r;
  {
    std::lock_guard lock(gQueueMutex);
    r = gQueueReader;
  }
  return r ? r(queue) : lpstatState(queue);
}

}  // namespace vab::print
