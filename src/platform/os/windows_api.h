// Stand-ins for the Windows calls the system makes: the window-manager calls act on this
// program's own top-level windows (handles are numbers handed out here, 0 none); the shell
// opens and prints files through the desktop's own handlers, from an argument vector; the
// single-instance check is a lock file and a local socket per program code and user.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace vab::os {

// The handle of a top-level widget (made on first use), and the widget of a handle.
long windowHandle(QWidget* w);
QWidget* widgetOf(long handle);
// Our visible-or-not top-level windows in stacking order (front first), as handles.
std::vector<long> topLevelHandles();

int SHOWWINDOW(long handle, int command);
int BRINGWINDOWTOTOP(long handle);
int SETFOREGROUNDWINDOW(long handle);
long GETWINDOW(long handle, int relation);
int GETWINDOWTEXTA(long handle, std::string& buffer, int length);
int ISWINDOWVISIBLE(long handle);
int ISICONIC(long handle);
long GETLASTACTIVEPOPUP(long handle);
long GETFOREGROUNDWINDOW();
// Brings the top-level window with exactly this title to the front.
void BRINGFORWARD(const std::string& title);

// Opens or prints a file with the desktop's handler; false when it could not be handed over.
bool SHELLOPENFILE(const std::string& path);
bool SHELLPRINTFILE(const std::string& path);
// Starts an outside program from its argument vector without waiting for it; false when it did
// not start. Tests put their own starter in place.
using CommandStarter = std::function<bool(const std::vector<std::string>& argv)>;
void setCommandStarter(CommandStarter starter);
bool startCommand(const std::vector<std::string>& argv);
// The argument vector that opens an address in the desktop's browser ("xdg-open" with it).
std::vector<std::string> openUrlCommand(const std::string& address);
bool OPENURL(const std::string& address);
// The argument vector that prints a file ("lp" with the file).
std::vector<std::string> printCommand(const std::string& path);

// One running copy per program code and user.
class SingleInstance {
 public:
  // The name both the lock file and the socket carry.
  static std::string keyFor(const std::string& programCode, const std::string& user);
  // True when this process is the first copy (it then holds the lock and listens; `raise`
  // runs in the GUI thread when a later copy asks for the window).
  static bool acquire(const std::string& key, std::function<void()> raise);
  // Asks the running copy to show its window; false when it could not be reached.
  static bool askFirstToRaise(const std::string& key, int timeoutMs = 2000);
  // Lets the lock go (tests; the end of the process does it otherwise).
  static void release();
};

}  // namespace vab::os
