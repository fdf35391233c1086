#include "platform/os/windows_api.h"

#include "platform/os/process_runner.h"

#include <QApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QProcess>
#include <QWidget>
#include <map>
#include <mutex>

#include "platform/os/file_opener.h"

namespace vab::os {
namespace {

std::mutex gMutex;
std::map<long, QPointer<QWidget>> gHandles;
long gNext = 1;

std::unique_ptr<QLockFile> gLock;
std::unique_ptr<QLocalServer> gServer;

}  // namespace

long windowHandle(QWidget* w) {
  if (!w) return 0;
  std::lock_guard lock(gMutex);
  for (auto& [h, p] : gHandles)
    if (p == w) return h;
  const long h = gNext++;
  gHandles[h] = w;
  return h;
}

QWidget* widgetOf(long handle) {
  std::lock_guard lock(gMutex);
  auto it = gHandles.find(handle);
  return it == gHandles.end() ? nullptr : it->second.data();
}

std::vector<long> topLevelHandles() {
  std::vector<long> out;
  QWidget* active = QApplication::activeWindow();
  if (active) out.push_back(windowHandle(active));
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != active && w->isWindow()) out.push_back(windowHandle(w));
  return out;
}

int SHOWWINDOW(long handle, int command) {
  QWidget* w = widgetOf(handle);
  if (!w) return 0;
  const int was = w->isVisible() ? 1 : 0;
  switch (command) {
    case 0: w->hide(); break;
    case 2: case 6: case 7: w->showMinimized(); break;
    case 3: w->showMaximized(); break;
    case 9: case 1: w->showNormal(); break;
    default: w->show(); break;
  }
  return was;
}

int BRINGWINDOWTOTOP(long handle) {
  QWidget* w = widgetOf(handle);
  if (!w) return 0;
  w->raise();
  return 1;
}

int SETFOREGROUNDWINDOW(long handle) {
  QWidget* w = widgetOf(handle);
  if (!w) return 0;
  w->raise();
  w->activateWindow();
  return 1;
}

long GETWINDOW(long handle, int relation) {
  if (relation != 2) return 0;
  const auto all = topLevelHandles();
  for (size_t i = 0; i + 1 < all.size(); ++i)
    if (all[i] == handle) return all[i + 1];
  return 0;
}

int GETWINDOWTEXTA(long handle, std::string& buffer, int length) {
  QWidget* w = widgetOf(handle);
  std::string t = w ? w->windowTitle().toStdString() : std::string();
  if (length > 0 && static_cast<int>(t.size()) > length - 1) t.resize(static_cast<size_t>(length - 1));
  buffer = t;
  return static_cast<int>(t.size());
}

int ISWINDOWVISIBLE(long handle) {
  QWidget* w = widgetOf(handle);
  return w && w->isVisible() ? 1 : 0;
}

int ISICONIC(long handle) {
  QWidget* w = widgetOf(handle);
  return w && w->isMinimized() ? 1 : 0;
}

long GETLASTACTIVEPOPUP(long handle) {
  QWidget* w = widgetOf(handle);
  if (!w) return handle;
  // The newest visible window owned by it, else the window itself.
  QWidget* last = nullptr;
  for (QWidget* t : QApplication::topLevelWidgets())
    if (t != w && t->isVisible() && t->parentWidget() == w) last = t;
  return last ? windowHandle(last) : handle;
}

long GETFOREGROUNDWINDOW() { return windowHandle(QApplication::activeWindow()); }

void BRINGFORWARD(const std::string& title) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->windowTitle().toStdString() == title) {
      w->raise();
      w->activateWindow();
      return;
    }
  }
}

namespace {
std::mutex gStarterMutex;
CommandStarter gStarter;
}  // namespace

void setCommandStarter(CommandStarter starter) {
  std::lock_guard lock(gStarterMutex);
  gStarter = std::move(starter);
}

bool startCommand(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  CommandStarter starter;
  {
    std::lock_guard lock(gStarterMutex);
    starter = gStarter;
  }
  if (starter) return starter(argv);
  // As runAndWait: no PATH search, and never the data directory as working directory.
  const std::string program = argv[0].find('/') == std::string::npos ? findProgram(argv[0]) : argv[0];
  if (program.empty()) return false;
  QStringList args;
  for (size_t i = 1; i < argv.size(); ++i) args << QString::fromStdString(argv[i]);
  return QProcess::startDetached(QString::fromStdString(program), args, QString::fromStdString(childWorkingDir()));
}

bool SHELLOPENFILE(const std::string& path) { return startCommand(openFileCommand(path)); }

std::vector<std::string> printCommand(const std::string& path) { return {"lp", "--", path}; }

std::vector<std::string> openUrlCommand(const std::string& address) { return {"xdg-open", address}; }

bool OPENURL(const std::string& address) { return startCommand(openUrlCommand(address)); }

bool SHELLPRINTFILE(const std::string& path) { return startCommand(printCommand(path)); }

std::string SingleInstance::keyFor(const std::string& programCode, const std::string& user) {
  std::string k = "vab-";
  for (char c : programCode + "-" + user) k += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return k;
}

bool SingleInstance::acquire(const std::string& key, std::function<void()> raise) {
  static std::string held;
  if (gLock && held == key) return true;
  auto lock = std::make_unique<QLockFile>(QDir::temp().filePath(QString::fromStdString(key + ".lock")));
  if (!lock->tryLock(0)) return false;
  gLock = std::move(lock);
  held = key;
  const QString name = QString::fromStdString(key);
  QLocalServer::removeServer(name);
  gServer = std::make_unique<QLocalServer>();
  gServer->setSocketOptions(QLocalServer::UserAccessOption);
  gServer->listen(name);
  QObject::connect(gServer.get(), &QLocalServer::newConnection, [raise] {
    while (QLocalSocket* s = gServer->nextPendingConnection()) {
      QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
      QObject::connect(s, &QLocalSocket::readyRead, s, [s, raise] {
        if (s->readAll().startsWith("raise") && raise) raise();
      });
    }
  });
  return true;
}

bool SingleInstance::askFirstToRaise(const std::string& key, int timeoutMs) {
  QLocalSocket s;
  s.connectToServer(QString::fromStdString(key));
  if (!s.waitForConnected(timeoutMs)) return false;
  s.write("raise\n");
  const bool ok = s.waitForBytesWritten(timeoutMs);
  s.disconnectFromServer();
  return ok;
}

void SingleInstance::release() {
  gServer.reset();
  if (gLock) gLock->unlock();
  gLock.reset();
}

}  // namespace vab::os
