// The runtime's printer device of a task: where printer output goes (SET PRINTER TO: a file, a
// device, a raw printer queue, or the default port) and the device's own row and column, moved by
// positioned output (DEVPOS, DEVOUT, EJECT) as a character printer's head moves. Each task has its
// own device, so two function threads printing at once never write into each other's output.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/print/raw_printer.h"
#include "platform/rt/codepage.h"
#include "platform/rt/task.h"
#include "platform/rt/value.h"

namespace vab::print {

// Where a printer port name ("LPT1".."LPT4", "COM1".."COM4", "PRN", or "" for the default port)
// sends its bytes; nothing when the port is mapped to no printer. Installed by the print area
// (the mapping is a user setting); without a resolver no port is mapped.
using PortResolver = std::function<std::optional<RawTarget>(const std::string& port)>;
void setPortResolver(PortResolver resolver);
// The resolver installed now (tests that stand in for it put it back).
PortResolver portResolver();
// True for the names that stand for a printer port rather than a file.
bool isPortName(std::string_view name);
// A character device under /dev named without "." or ".." steps (when it exists, it must be a
// character device): the only paths printing opens as a device.
bool isDevicePath(std::string_view path);
// What a port may be mapped to (a setting any station can write): such a device, or the name
// of a printer queue (no path separators, no control characters). Nothing else.
bool isPrinterPortTarget(std::string_view target);

// The columns a text takes on a character printer. Control codes move no head: a control byte
// (below a blank, or DEL), an ESC with the command byte after it, and a control string of the
// printer type in use taken whole take no column; every other character takes one.
int printedColumns(std::string_view text);
// The control strings of the printer type in use (its own codes may be longer than an ESC and
// one byte). Installed by the print area when it loads the codes; program-wide, as they are.
void setControlStrings(std::vector<std::string> codes);

// The state of a printer queue as the spooler tells it.
struct QueueState {
  bool exists = false;
  bool accepting = false;
  bool stopped = false;
};
// Reads a queue's state (the spooler's lpstat unless a test puts its own).
using QueueStateReader = std::function<QueueState(const std::string& queue)>;
void setQueueStateReader(QueueStateReader reader);
QueueState queueState(const std::string& queue);
// ISPRINTER: the printer behind a port ("" the default port) is ready: a queue that exists,
// accepts jobs and is not stopped, or a device that can be written. A port mapped to nothing is
// not ready.
bool isPrinterReady(const std::string& port = {});

// The printer output of the current task.
class PrinterDevice {
 public:
  // SET PRINTER TO: closes the current output (handing a spooled job to its queue), then sends
  // output to `target`: "" the default port; a port name its mapped printer; any other text a
  // file (or a device under /dev), created or replaced unless `append`. A file that cannot be
  // made raises a print error naming it.
  static void setPrintFile(const std::string& target, bool append = false);
  // SET PRINTER TO a printer object: output goes to that printer's raw queue.
  static void setPrintQueue(const std::string& queue);
  // The current target as SET PRINTER TO was given it ("" for the default port).
  static std::string printFile();
  // Closes the output (SET PRINTER TO with nothing).
  static void close();

  // Positioned output. Row and column count from 0; a row above the current one starts a new page.
  static void devPos(double row, double col);
  // Text as it is in memory (UTF-8); written in the printer's code page (852 unless told). The
  // column moves by the text's printed columns, so control codes inside it take none.
  static void devOut(std::string_view text, rt::CodePage cp = rt::CodePage::Cp852);
  static void eject();
  static int prow();
  static int pcol();
  static void setPrc(int row, int col);
  // Control strings go out as they are, without moving the column (bytes, not characters).
  static void writeRaw(std::string_view bytes);
};

// The print job state that the print routines above this layer keep for the current task; it
// lives beside the task's printer device.
std::unique_ptr<rt::TaskSlot>& taskJobSlot();

}  // namespace vab::print
