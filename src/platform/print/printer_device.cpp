#include "platform/print/printer_device.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <cctype>
#include <memory>
#include <mutex>

#include "platform/rt/codepage.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/rt/utf8.h"

namespace vab::print {

namespace {

// Function-local: a resolver is installed by another module's start-up registration, which may
// run before this file's globals are made.
std::mutex& resolverMutex() {
  static std::mutex m;
  return m;
}
PortResolver& resolver() {
  static PortResolver r;
  return r;
}

std::mutex& codesMutex() {
  static std::mutex m;
  return m;
}
// Longest first, so a string that begins with a shorter one is taken whole.
std::shared_ptr<const std::vector<std::string>>& controlStrings() {
  static std::shared_ptr<const std::vector<std::string>> c = std::make_shared<const std::vector<std::string>>();
  return c;
}

bool isControlByte(unsigned char c) { return c < 0x20 || c == 0x7f; }

[[noreturn]] void deviceError(const std::string& text) {
  rt::throwError(rt::makeError(rt::EG_PRINT, "PRINTER", text, {}, "PRINT"));
}

std::string upper(std::string_view s) {
  std::string r(s);
  for (auto& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  while (!r.empty() && r.back() == ':') r.pop_back();
  return r;
}

struct DeviceSlot {
  std::string given;  // as SET PRINTER TO named it
  bool queue = false;
  std::unique_ptr<RawPrinter> out;
  int row = 0, col = 0;
  std::unique_ptr<rt::TaskSlot> job;
  ~DeviceSlot() {
    // At the program's end what was printed still reaches its printer; nobody is left to tell.
    try {
      if (out) out->close();
    } catch (...) {
    }
  }
};

// One device per task, by the task's id (ids are never reused). A task's entry is only ever
// touched by that task; the map itself is shared.
std::mutex gSlotsMutex;
std::map<int, std::unique_ptr<DeviceSlot>>& slots() {
  static std::map<int, std::unique_ptr<DeviceSlot>> m;
  return m;
}
[[maybe_unused]] const int kSlotDrop = rt::addTaskEndHook([](int task) {
  std::unique_ptr<DeviceSlot> gone;  // closed outside the lock
  std::lock_guard lock(gSlotsMutex);
  if (auto it = slots().find(task); it != slots().end()) {
    gone = std::move(it->second);
    slots().erase(it);
  }
});

DeviceSlot& slot() {
  const int id = rt::currentTask().id();
  std::lock_guard lock(gSlotsMutex);
  auto& s = slots()[id];
  if (!s) s = std::make_unique<DeviceSlot>();
  return *s;
}

std::optional<RawTarget> resolve(const std::string& port) {
  std::lock_guard lock(resolverMutex());
  if (!resolver()) return std::nullopt;
  return resolver()(port);
}

// The output, opened on first use for the default port and the mapped ports.
RawPrinter& output(DeviceSlot& s) {
  if (s.out) return *s.out;
  const std::string port = s.given.empty() ? std::string("LPT1") : upper(s.given);
  std::optional<RawTarget> t = resolve(port);
  if (!t) deviceError("The printer port " + port + " is mapped to no printer");
  s.out = std::make_unique<RawPrinter>(*t);
  return *s.out;
}

void closeSlot(DeviceSlot& s) {
  std::unique_ptr<RawPrinter> out = std::move(s.out);
  s.given.clear();
  s.queue = false;
  s.row = s.col = 0;
  if (out) out->close();
}

}  // namespace

void setControlStrings(std::vector<std::string> codes) {
  std::erase_if(codes, [](const std::string& c) { return c.empty() || !isControlByte(static_cast<unsigned char>(c[0])); });
  std::stable_sort(codes.begin(), codes.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  auto shared = std::make_shared<const std::vector<std::string>>(std::move(codes));
  std::lock_guard lock(codesMutex());
  controlStrings() = std::move(shared);
}

int printedColumns(std::string_view text) {
  std::shared_ptr<const std::vector<std::string>> known;
  {
    std::lock_guard lock(codesMutex());
    known = controlStrings();
  }
  int cols = 0;
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!isControlByte(c)) {
      // One column per character: UTF-8 continuation bytes add none.
      if ((c & 0xC0) != 0x80) ++cols;
      ++i;
      continue;
    }
    size_t taken = 0;
    for (const std::string& code : *known)
      if (text.substr(i).starts_with(code)) {
        taken = code.size();
        break;
      }
    if (taken == 0 && c == 0x1b && i + 1 < text.size()) {
      // ESC and its command; a command byte outside ASCII is taken with its whole character.
      taken = 2;
      while (i + taken < text.size() && (static_cast<unsigned char>(text[i + taken]) & 0xC0) == 0x80) ++taken;
    }
    i += taken == 0 ? 1 : taken;
  }
  return cols;
}

bool isPrinterReady(const std::string& port) {
  const std::optional<RawTarget> t = resolve(port.empty() ? std::string("LPT1") : upper(port));
  if (!t) return false;
  switch (t->kind) {
    case RawTarget::Spooler: {
      const QueueState st = queueState(t->name);
      return st.exists && st.accepting && !st.stopped;
    }
    case RawTarget::Device: return ::access(t->name.c_str(), W_OK) == 0;
    case RawTarget::File: return true;
  }
  return false;
}

void setPortResolver(PortResolver resolver) {
  std::lock_guard lock(resolverMutex());
  vab::print::resolver() = std::move(resolver);
}

PortResolver portResolver() {
  std::lock_guard lock(resolverMutex());
  return vab::print::resolver();
}

bool isPortName(std::string_view name) {
  const std::string u = upper(name);
  if (u.empty() || u == "PRN") return true;
  return u.size() == 4 && (u.starts_with("LPT") || u.starts_with("COM")) && u[3] >= '1' && u[3] <= '4';
}

bool isDevicePath(std::string_view path) {
  if (!path.starts_with("/dev/") || path.size() <= 5) return false;
  size_t from = 5;
  while (from <= path.size()) {
    size_t slash = path.find('/', from);
    if (slash == std::string_view::npos) slash = path.size();
    const std::string_view step = path.substr(from, slash - from);
    if (step.empty() || step == "." || step == "..") return false;
    from = slash + 1;
  }
  struct stat st {};
  const std::string p(path);
  if (::stat(p.c_str(), &st) == 0 && !S_ISCHR(st.st_mode)) return false;
  return true;
}

bool isPrinterPortTarget(std::string_view target) {
  if (target.starts_with("/")) return isDevicePath(target);
  if (target.empty() || target == "." || target == "..") return false;
  return std::none_of(target.begin(), target.end(), [](char c) {
    return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
  });
}

void PrinterDevice::setPrintFile(const std::string& target, bool append) {
  DeviceSlot& s = slot();
  closeSlot(s);
  std::string t = target;
  while (!t.empty() && t.back() == ' ') t.pop_back();
  while (!t.empty() && t.front() == ' ') t.erase(t.begin());
  if (isPortName(t)) {
    s.given = t;
    return;  // opened on first output
  }
  const std::string path = rt::resolveTaskPath(t);
  // A path that names /dev but steps out of it (or is no character device) is never opened.
  if (path.starts_with("/dev/") && !isDevicePath(path)) deviceError("Not a printer device: " + path);
  RawTarget rt = path.starts_with("/dev/") ? RawTarget::device(path) : RawTarget::file(path, append);
  s.out = std::make_unique<RawPrinter>(rt);
  s.given = t;
}

void PrinterDevice::setPrintQueue(const std::string& queue) {
  DeviceSlot& s = slot();
  closeSlot(s);
  s.out = std::make_unique<RawPrinter>(RawTarget::spooler(queue));
  s.given = queue;
  s.queue = true;
}

std::string PrinterDevice::printFile() { return slot().given; }

void PrinterDevice::close() { closeSlot(slot()); }

void PrinterDevice::devPos(double row, double col) {
  DeviceSlot& s = slot();
  const int r = static_cast<int>(rt::truncClamp(row, 0, 1 << 20));
  const int c = static_cast<int>(rt::truncClamp(col, 0, 1 << 20));
  std::string bytes;
  if (r < s.row) {
    bytes += '\f';
    s.row = 0;
    s.col = 0;
  }
  while (s.row < r) {
    bytes += "\r\n";
    ++s.row;
    s.col = 0;
  }
  if (c < s.col) {
    bytes += '\r';
    s.col = 0;
  }
  bytes.append(static_cast<size_t>(c - s.col), ' ');
  s.col = c;
  if (!bytes.empty()) output(s).write(bytes);
}

void PrinterDevice::devOut(std::string_view text, rt::CodePage cp) {
  DeviceSlot& s = slot();
  output(s).write(rt::fromUtf8Subst(text, cp));
  s.col += printedColumns(text);
}

void PrinterDevice::eject() {
  DeviceSlot& s = slot();
  output(s).write("\f");
  s.row = 0;
  s.col = 0;
}

std::unique_ptr<rt::TaskSlot>& taskJobSlot() { return slot().job; }

int PrinterDevice::prow() { return slot().row; }
int PrinterDevice::pcol() { return slot().col; }

void PrinterDevice::setPrc(int row, int col) {
  DeviceSlot& s = slot();
  s.row = std::max(0, row);
  s.col = std::max(0, col);
}

void PrinterDevice::writeRaw(std::string_view bytes) {
  DeviceSlot& s = slot();
  output(s).write(bytes);
}

namespace {

std::string devText(const rt::Value& v, const rt::Value& pict) {
  if (pict.isString() && !pict.asString().empty()) return rt::transform(v, pict.asString());
  return rt::transform(v, "");
}

}  // namespace

VAB_REGISTER(platform_printer_device) {
  using rt::Args;
  using rt::Value;
  rt::registerFunction("DEVPOS", [](Args a) {
    PrinterDevice::devPos(a[1].numberOr(0), a[2].numberOr(0));
    return Value();
  }, 2, 2);
  rt::registerFunction("DEVOUT", [](Args a) {
    PrinterDevice::devOut(devText(a[1], {}));
    return Value();
  }, 1, 2);
  rt::registerFunction("DEVOUTPICT", [](Args a) {
    PrinterDevice::devOut(devText(a[1], a[2]));
    return Value();
  }, 2, 3);
  rt::registerFunction("PROW", [](Args) { return Value(PrinterDevice::prow()); }, 0, 0);
  rt::registerFunction("ISPRINTER", [](Args a) { return Value(isPrinterReady(a[1].stringOr(""))); }, 0, 1);
  rt::registerFunction("PCOL", [](Args) { return Value(PrinterDevice::pcol()); }, 0, 0);
  rt::registerFunction("SETPRC", [](Args a) {
    PrinterDevice::setPrc(static_cast<int>(a[1].numberOr(0)), static_cast<int>(a[2].numberOr(0)));
    return Value();
  }, 2, 2);
  rt::registerFunction("EJECT", [](Args) {
    PrinterDevice::eject();
    return Value();
  }, 0, 0);
}

}  // namespace vab::print
