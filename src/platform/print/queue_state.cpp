// The state of a printer queue as the spooler tells it.
#include <QProcess>

#include <mutex>

#include "platform/print/printer_device.h"

namespace vab::print {

namespace {

// lpstat -p tells enabled or disabled (stopped), lpstat -a accepting or not; an unknown queue
// makes both fail.
QueueState lpstatState(const std::string& queue) {
  auto run = [&](const char* option, QString& out) {
    QProcess p;
    p.start(QStringLiteral("lpstat"), {QString::fromLatin1(option), QString::fromStdString(queue)});
    if (!p.waitForFinished(5000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return false;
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
