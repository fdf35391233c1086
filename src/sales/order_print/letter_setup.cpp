#include "sales/order_print/letter_setup.h"

#include <filesystem>
#include <regex>
#include <vector>

#include "platform/print/printer_device.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/macro.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/memvar.h"
#include "platform/rt/task.h"
#include "platform/rt/value.h"
#include "print/job/job.h"
#include "print/text/printer_codes.h"
#include "sales/order_print/letter_parts.h"
#include "sales/order_print/print_tables.h"
#include "ui/dialog_words.h"
#include "util/byname.h"

namespace vab::sales::order_print {

using rt::Value;

namespace {

// Blanks, tabs and line ends off both ends: the file is written by hand as often as by the dialog.
std::string trimWs(std::string_view s) {
  const size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1));
}

using vab::say;

// The print-positioning dialog writes the row and the column, one number a line.
bool numberLinesOnly(const std::string& text) {
  static const std::regex number(R"(^[+-]?[0-9]+(\.[0-9]*)?$)");
  bool any = false;
  size_t from = 0;
  while (from <= text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    const std::string line = trimWs(std::string_view(text).substr(from, end - from));
    from = end + 1;
    if (line.empty()) continue;
    if (!std::regex_match(line, number)) return false;
    any = true;
  }
  return any;
}

// DOS device names stay devices whatever extension follows them.
bool deviceName(const std::string& name) {
  std::string base = rt::upper(name);
  if (const size_t dot = base.find('.'); dot != std::string::npos) base.erase(dot);
  while (!base.empty() && base.back() == ' ') base.pop_back();
  static const char* const devices[] = {"CON", "NUL", "AUX", "CLOCK$", "CONIN$", "CONOUT$"};
  for (const char* d : devices)
    if (base == d) return true;
  return base.size() == 4 && (base.starts_with("LPT") || base.starts_with("COM")) && base[3] >= '0' && base[3] <= '9';
}

// The data directory's own files are never overwritten by a letter.
bool dataFile(const std::string& name) {
  const std::string ext = rt::upper(std::filesystem::path(name).extension().string());
  static const char* const kept[] = {".DBF", ".DBT", ".FPT", ".NTX", ".CDX", ".MEM", ".TXT", ".INI"};
  for (const char* k : kept)
    if (ext == k) return true;
  return false;
}

std::string refusedDestination(std::string_view file, const std::string& text) {
  return util::pick3(
      (std::string(file) + ": a nyomtatás célja (" + text + ") nem használható, a levél az alapértelmezett nyomtatóra megy.").c_str(),
      (std::string(file) + ": das Druckziel (" + text + ") ist nicht erlaubt, der Brief geht an den Standarddrucker.").c_str(),
      (std::string(file) + ": the print destination (" + text + ") cannot be used; the letter goes to the default printer.").c_str());
}

std::string refusedControl(std::string_view file, const std::string& why) {
  return util::pick3(
      (std::string(file) + ": a nyomtatóvezérlő kifejezés nem használható (" + why + "), a levél nélküle készül.").c_str(),
      (std::string(file) + ": der Steuerausdruck ist nicht verwendbar (" + why + "), der Brief wird ohne ihn gedruckt.").c_str(),
      (std::string(file) + ": the printer control expression cannot be used (" + why + "); the letter prints without it.").c_str());
}

// The control text's value, or the reason it is refused.
bool controlText(const std::string& source, std::string& out, std::string& why) {
  try {
    const Value v = rt::macroCompile(source, rt::MacroMode::Restricted)->eval();
    if (!v.isString()) {
      why = util::pick3("nem szöveg", "kein Text", "not a text");
      return false;
    }
    out = v.asString();
    return true;
  } catch (const rt::RuntimeError& e) {
    why = e.what();
    return false;
  }
}

}  // namespace

bool letterDestination(std::string_view textIn, std::string& out) {
  out.clear();
  const std::string text(trimWs(textIn));
  if (text.empty()) return true;
  if (print::isPortName(text)) {
    out = rt::upper(text);
    return true;
  }
  for (const char c : text)
    if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
  if (text == "." || text == ".." || deviceName(text) || dataFile(text)) return false;
  out = (std::filesystem::path(rt::taskDataDir()) / text).string();
  return true;
}

LetterSetup readLetterSetup(std::string_view file) {
  LetterSetup setup;
  const std::string dir = rt::taskDataDir();
  const auto name = rt::findInDir(dir, file);
  std::string text;
  if (!name || !rt::readFile((std::filesystem::path(dir) / *name).string(), text)) return setup;
  if (trimWs(text).empty() || numberLinesOnly(text)) return setup;
  setup.lPrinter = false;

  const size_t comma = text.find(',');
  const std::string where = comma == std::string::npos ? text : text.substr(0, comma);
  if (!letterDestination(where, setup.destination)) say(refusedDestination(file, std::string(trimWs(where))));
  if (comma != std::string::npos) {
    const std::string source(trimWs(text.substr(comma + 1)));
    std::string why;
    if (!source.empty() && !controlText(source, setup.control, why)) {
      setup.control.clear();
      say(refusedControl(file, why));
    }
  }
  return setup;
}

LetterOutput::LetterOutput(const LetterSetup& setup, std::string_view file) {
  if (setup.lPrinter || setup.destination.empty()) return;
  try {
    print::PrinterDevice::setPrintFile(setup.destination);
  } catch (const std::exception&) {
    say(refusedDestination(file, setup.destination));
    print::PrinterDevice::close();
  }
}

LetterOutput::~LetterOutput() {
  try {
    print::PrinterDevice::close();
  } catch (const std::exception& e) {
    say(e.what());
  }
}

LetterRun::LetterRun(const LetterSetup& setup, bool graphic, const std::string& setupString) : graphic_(graphic) {
  if (graphic_) {
    rt::assignVar("oWin", rt::callFunction("PRNTJELZ", {Value(true)}));
    RPRINTINIT();
    RPAGEINIT(Value(1));
    ZTEGMENTINIT(Value("12.Courier New"));
    started_ = true;
    return;
  }
  if (!rt::callFunction("PRINTTESZT").logicalOr(false)) return;
  started_ = true;
  rt::callFunction("PRNTJELZ");
  out_.emplace(setup);
  rt::currentTask().settings.device = "PRINTER";
  if (!setupString.empty()) PRINTCODES(setupString);
  if (!setup.control.empty()) PRINTCODES(setup.control);
}

LetterEdges takeLetterSetup(const LetterSetup& setup, bool offer, rt::Value& cVezer) {
  rt::assignVar("lPrinter", rt::Value(setup.lPrinter));
  rt::callFunction("SETRVPRSOR");
  LetterEdges e;
  e.left = letter_parts::varNumber("K_POS");
  e.right = e.left + (util::varValue("lEv2000").logicalOr(false) ? 37 : 39);
  usePrintTables(offer);
  cVezer = rt::Value(setup.control);
  return e;
}

LetterRun::~LetterRun() {
  if (started_ && !done_) {
    try {
      discard();
    } catch (const std::exception&) {  // already unwinding from the letter's own fault
    }
  }
}

void LetterRun::finish(const char* afterEject) {
  if (!started_ || done_) return;
  done_ = true;
  if (graphic_) {
    rt::callFunction("RSEGMENTCLOSE");
    RPAGECLOSE(util::varValue("K_POS"));
    rt::callFunction("ABLAKZAR");
    rt::callFunction("RPREVIEW");
    RPRINTCLOSE();
    return;
  }
  print::PrinterDevice::eject();
  if (afterEject) util::callIfExists(afterEject, {Value("")});
  rt::currentTask().settings.device = "SCREEN";
  rt::callFunction("ABLAKZAR");
  out_.reset();
}

void LetterRun::discard() {
  if (!started_ || done_) return;
  done_ = true;
  rt::callFunction("ABLAKZAR");
  if (graphic_) {
    RPRINTCLOSE();
    return;
  }
  rt::currentTask().settings.device = "SCREEN";
  out_.reset();
}

}  // namespace vab::sales::order_print
