#include "print/settings/settings_items.h"

#include <string>
#include <vector>

#include "platform/print/printer_device.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "print/graphic/rprinter.h"
#include "print/job/print_state.h"
#include "print/pdf/pdf_output.h"
#include "print/settings/font_zoom.h"
#include "ui/errorhandler.h"
#include "ui/texts/lang.h"
#include "util/byname.h"

namespace vab {

using rt::Value;

namespace {

Value spec(int left, int right) {
  return Value::array({Value(6), Value(left), Value(14), Value(right), Value(), Value(true), Value(9), Value(1), Value::number(-1.0)});
}

// An on/off setting: heading + on text (true) or heading + off text (false).
void onOff(const char* setting, const std::string& heading, const std::string& on, const std::string& off,
           const std::string& qualifier, const std::string& title, const Value& windowSpec) {
  const std::vector<std::string> entries = {heading + on, heading + off};
  std::vector<std::string> descriptions = entries;
  if (!qualifier.empty())
    for (auto& d : descriptions) d += " " + qualifier;
  const int choice = printChoice(entries, descriptions, title, rt::publics::get(setting).logicalOr(false) ? 1 : 2, windowSpec);
  if (choice < 1) return;
  rt::publics::set(setting, Value(choice == 1));
  util::callIfExists("PARSAV");
}

std::string trim(std::string_view s) { return std::string(rt::alltrim(s)); }

}  // namespace

void PRTIPSET() {
  const Value w3 = util::callIfExists("WINDEF", {Value(8), Value(40), Value(true), Value(9)});
  int start = rt::publics::get("SMGrafic").logicalOr(false) ? 1 : 2;
  std::vector<std::string> entries = {txt("Grafikus", "Grafisch", "Graphic"),
                                      txt("Nem grafikus (helyi)", "Lokaler DOS Drucker", "DOS printer (local)"),
                                      txt("Nem grafikus (hálózati)", "DOS Drucker über Netzwerk", "DOS printer (shared)")};
  const bool pdf = LOADPDFDLL();
  if (!trim(rt::publics::get("SMNetPrinter").stringOr("")).empty()) start = 3;
  if (pdf) {
    entries.push_back(txt("PDF-be nyomtat", "PDF exportieren", "Print to PDF"));
    if (rt::publics::get("SMPdf").logicalOr(false)) start = 4;
  }
  const int choice = printChoice(entries, {}, txt("Nyomtatás", "Printer wählen", "Select printer"), start, w3);
  if (choice < 1) return;
  rt::publics::set("SMGrafic", Value(choice == 1));
  rt::publics::set("SMPdf", Value(false));
  const std::string target = print::PrinterDevice::printFile();
  if (choice == 1) {
    rt::publics::set("SMNetPrinter", Value(""));
    if (!target.empty()) print::PrinterDevice::close();
  } else if (choice == 4) {
    rt::publics::set("SMPdf", Value(true));
    rt::publics::set("SMGrafic", Value(true));
  } else {
    print::PrinterDevice::close();
    if (choice == 3) {
      const PrinterProvider printers = printerProvider();
      const std::vector<std::string> names = printers.names ? printers.names() : std::vector<std::string>{};
      if (!names.empty()) {
        const int pick = printChoice(names, {}, txt("Hálózati nyomtató választás", "Netzwerkdrucker wählen", "Select shared printer"),
                                1, w3);
        if (pick > 0) rt::publics::set("SMNetPrinter", Value(names[pick - 1]));
      }
    } else {
      rt::publics::set("SMNetPrinter", Value(""));
    }
    const std::string net = trim(rt::publics::get("SMNetPrinter").stringOr(""));
    const std::string printer = trim(rt::publics::get("SMPrinter").stringOr(""));
    if (!net.empty()) print::PrinterDevice::setPrintQueue(net);
    // A print file named by the setting stays in the data directory; ports and devices are
    // checked where they are opened.
    else if (!printer.empty() && rt::upper(printer) != "LPT1" &&
             (print::isPortName(printer) || printer.starts_with("/dev/") || rt::insideTaskDataDir(printer)))
      print::PrinterDevice::setPrintFile(printer);
  }
  util::callIfExists("PARSAV");
}

void SETSPOOL() {
  onOff("SMSpool", txt("Nyomtatási várólista nyomtatás ", "Spool ", "Spool printing "),
        txt("az utolsó lap elkészülte után", "ein", ": on"), txt("laponként, egy lap elkészülte után azonnal", "aus", ": off"),
        "", txt("Nyomtatási várólista beállítás", "Spool einstellen", "Spool setup"), spec(10, 60));
}

void TAGOLMOD() {
  const std::string heading = txt("Ezres tagolás ", "Tausender Separator ", "Thousand separator ");
  onOff("SMTagol", heading, txt("kell", "ein", ": on"), txt("nem kell", "aus", ": off"),
        txt("érték adat megjelenítésnél", "bei Datenwiedergabe", "at displaying values"),
        heading + txt("beállítás", "einstellen", "setup"), spec(15, 55));
}

void TTIPVAN() {
  const std::string heading = txt("Felbukkanó segítség ", "Popup Hilfe ", "Popup help ");
  onOff("SMToolTip", heading, txt("kell", "ein", "on"), txt("nem kell", "aus", "off"),
        txt("adatrögzítésnél", "beim Eintrag", "at data entry"), heading + txt("beállítás", "einstellen", "setup"),
        spec(15, 55));
}

void GETFONTMOD() {
  if (!rt::publics::exists("SMGETFONT")) rt::publics::set("SMGETFONT", Value("10.Courier"));
  const int start = rt::publics::get("SMGetFont").stringOr("").find("New") != std::string::npos ? 2 : 1;
  const int choice = printChoice({"Courier", "Courier New (TrueType)"}, {},
                            txt("Rögzítő mező betűtípus beállítás", "Karaktertyp bei Dateneingabe wählen",
                                "Set font type in data entries"),
                            start, spec(15, 55));
  if (choice < 1 || choice == start || !restartConfirmed()) return;
  util::callIfExists("DBCLOSEALL");
  rt::publics::set("SMGetFont", Value(choice == 2 ? "10.Courier New" : "10.Courier"));
  util::callIfExists("PARSAV");
  RQUIT();
}

VAB_REGISTER(print_settings_items) {
  using rt::Args;
  rt::registerEntryPoint("PRTIPSET", [](Args) { PRTIPSET(); return Value(); }, 0, 0);
  rt::registerEntryPoint("SETSPOOL", [](Args) { SETSPOOL(); return Value(); }, 0, 0);
  rt::registerEntryPoint("TAGOLMOD", [](Args) { TAGOLMOD(); return Value(); }, 0, 0);
  rt::registerEntryPoint("TTIPVAN", [](Args) { TTIPVAN(); return Value(); }, 0, 0);
  rt::registerFunction("GETFONTMOD", [](Args) { GETFONTMOD(); return Value(); }, 0, 0);
}

}  // namespace vab
