// Character printers: the bytes a print routine builds (text in the printer's code page plus its
// control strings) go out unchanged to a device, a file, or the spooler's raw queue.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vab::print {

struct RawTarget {
  enum Kind { Device, File, Spooler };
  Kind kind = File;
  // Device: the device path ("/dev/usb/lp0"), which must exist. File: the file, created or
  // replaced (appended to with append). Spooler: the queue name.
  std::string name;
  bool append = false;
  std::string jobName;             // Spooler: the job title, when given
  std::string program = "lp";      // Spooler: the spooler client, found on PATH

  static RawTarget device(std::string path) { return make(Device, std::move(path)); }
  static RawTarget file(std::string path, bool append = false) {
    RawTarget t = make(File, std::move(path));
    t.append = append;
    return t;
  }
  static RawTarget spooler(std::string queue, std::string jobName = {}) {
    RawTarget t = make(Spooler, std::move(queue));
    t.jobName = std::move(jobName);
    return t;
  }

 private:
  static RawTarget make(Kind k, std::string n) {
    RawTarget t;
    t.kind = k;
    t.name = std::move(n);
    return t;
  }
};

// One raw print job. Device and file output is written as it comes; spooler output is collected
// and handed to the spooler (`lp -d NAME -o raw`, data on its standard input) by close().
// Failures raise a print error naming the target.
class RawPrinter {
 public:
  explicit RawPrinter(RawTarget target);
  ~RawPrinter();  // closes without reporting; call close() to see failures
  RawPrinter(const RawPrinter&) = delete;
  RawPrinter& operator=(const RawPrinter&) = delete;

  void write(std::string_view bytes);
  void close();
  bool isOpen() const { return open_; }
  const RawTarget& target() const { return target_; }

  // The argument vector close() starts the spooler with.
  static std::vector<std::string> spoolerArguments(const RawTarget& target);

 private:
  void sendToSpooler();

  RawTarget target_;
  int fd_ = -1;
  std::string buffer_;
  bool open_ = false;
};

}  // namespace vab::print
