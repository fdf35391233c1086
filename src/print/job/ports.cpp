// Printer ports of character printing. A port name (LPT1..LPT4, COM1..COM4, PRN, or the default
// port) is mapped by the user setting "SMPort" + port name: a device file ("/dev/usb/lp0") or the
// name of a raw printer queue (anything else maps to no printer). The default port without a mapping of its own prints on the shared
// printer of character printing (SMNetPrinter), a raw queue as well.
#include "platform/print/printer_device.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"

namespace vab {

namespace {

std::string trim(std::string_view s) { return std::string(rt::alltrim(s)); }

std::optional<print::RawTarget> mapPort(const std::string& portIn) {
  const std::string port = portIn.empty() || portIn == "PRN" ? std::string("LPT1") : portIn;
  std::string to = trim(rt::publics::get("SMPort" + port).stringOr(""));
  if (to.empty() && port == "LPT1") to = trim(rt::publics::get("SMNetPrinter").stringOr(""));
  if (to.empty()) return std::nullopt;
  // The mapping is a setting any station can write: a device under /dev or a queue name only.
  if (!print::isPrinterPortTarget(to)) return std::nullopt;
  if (to.starts_with("/")) return print::RawTarget::device(to);
  return print::RawTarget::spooler(to);
}

}  // namespace

VAB_REGISTER(print_ports) { print::setPortResolver(mapPort); }

}  // namespace vab
