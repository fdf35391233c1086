#include "print/text/printer_codes.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>

#include "db/access/access.h"
#include "platform/print/printer_device.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/graphic/rprinter.h"
#include "print/job/print_state.h"
#include "print/job/text_out.h"
#include "print/pdf/pdf_output.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/hungarian.h"

namespace vab {

using rt::Value;

namespace {

// The codes loaded for the printer type: one set for the program.
struct LoadedCodes {
  std::mutex m;
  std::vector<std::string> codes;
  std::optional<std::string> type;
  bool lx300 = false;
};
LoadedCodes& loaded() {
  static LoadedCodes l;
  return l;
}

std::string esc(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

std::string trim(std::string_view s) { return std::string(rt::alltrim(s)); }

std::string setting(const char* name) { return util::readSetting(name).stringOr(""); }

bool grafic() { return graphicPrint(); }

}  // namespace

bool graphicPrint() {
  rt::Value v;
  return rt::findVar("SMGrafic", v) && v.logicalOr(false);
}

const std::vector<std::string>& builtInPrinterCodes() {
  static const std::vector<std::string> codes = {
      esc({27, 80}),        esc({27, 77}),        esc({27, 15}),          esc({18}),
      esc({27, 69}),        esc({27, 70}),        esc({27, 45, 1}),       esc({27, 45, 0}),
      esc({27, 120, 0}),    esc({27, 120, 1, 27, 107, 0}),                esc({27, 120, 1, 27, 107, 1}),
      esc({27, 52}),        esc({27, 53}),        esc({27, 71}),          esc({27, 72}),
      esc({27, 14}),        esc({20}),            esc({27, 119, 1}),      esc({27, 119, 0}),
      esc({27, 77, 27, 15}),
  };
  return codes;
}

std::string decodePrinterCode(std::string_view cell) {
  std::string v = trim(cell);
  const size_t at = v.find("{NULL}");
  if (at != std::string::npos) v = v.substr(0, at) + std::string(1, '\0');
  return v;
}

void PR_DB_GEN() {
  const Value title = Value::array({Value("Nyomtató típus")});
  IndexSpec byType;
  byType.name = "PR_TIP";
  byType.key = "HUpper(PRINTERTIP)";
  byType.title = Value("Nyomtató típus");
  rt::publics::set("Printdef",
                   makeDescriptor(TableHead{"PRINTDEF",
                                            txt("Nyomtató kiválasztás", "Druckerwahl (Dos)", "Printer selection (Dos)"),
                                            false,
                                            {}},
                                  title, title, {byType}));
}

void PR_LOAD() {
  table::WorkAreas& areas = table::workAreas();
  const int area = areas.current();
  PR_DB_GEN();
  const std::string type = setting("SMPRTIP");
  LoadedCodes& l = loaded();
  {
    std::lock_guard lock(l.m);
    if (l.type && *l.type == type) return;
  }
  std::vector<std::string> codes;
  bool found = false;
  const Value desc = rt::publics::get("Printdef");
  if (!util::callIfExists("FILEPATH", {Value("PRINTDEF.DBF")}).stringOr("").empty() &&
      DBSELECT(desc, Value(false), Value(1))) {
    table::WorkArea* wa = areas.currentArea();
    if (wa && wa->seek(Value(HUPPER(type)))) {
      found = true;
      for (int k = 2; k <= wa->fieldCount(); ++k) codes.push_back(decodePrinterCode(wa->fieldGet(k).stringOr("")));
    }
    DB_IO(desc, 5);
  }
  if (!found) codes = builtInPrinterCodes();
  // The character printer counts these as no columns wherever a text carries them.
  print::setControlStrings(codes);
  {
    std::lock_guard lock(l.m);
    l.codes = std::move(codes);
    l.type = type;
    l.lx300 = type.starts_with("EPSON LX-300");
  }
  areas.select(area);
}

std::string PR_V(int code) {
  if (LPDF(currentPrintObject())) return PDF_PR_V_GEN(code);
  Value winPr;
  if (grafic() || rt::findVar("WIN_PR", winPr)) return WIN_PR_V_GEN(code);
  LoadedCodes& l = loaded();
  bool empty;
  {
    std::lock_guard lock(l.m);
    empty = l.codes.empty();
  }
  if (empty) {
    PR_LOAD();
    std::lock_guard lock(l.m);
    l.type.reset();
  }
  std::vector<std::string> codes;
  bool lx300;
  {
    std::lock_guard lock(l.m);
    codes = l.codes;
    lx300 = l.lx300;
  }
  // The mode switches a print has asked for belong to its task.
  PrintTaskState& st = printState();
  std::string result;
  if (code < 1 || code > static_cast<int>(codes.size())) return result;
  auto str = [&](int k) { return k <= static_cast<int>(codes.size()) ? codes[k - 1] : std::string(); };
  if (code == 1 || code == 2) st.lastPitch = code;
  result = str(code);
  if (lx300) {
    const bool bold = st.lxBold, condensed = st.lxCondensed, held = st.lxBoldHeld;
    if (code == 5 && condensed) result.clear();
    if (code == 3 && bold) {
      result += str(6);
      st.lxBoldHeld = true;
    }
    if (code == 6 && held) st.lxBoldHeld = false;
    if (code == 4 && held) {
      result += str(5);
      st.lxBoldHeld = false;
    }
    if (code == 5 || code == 6) st.lxBold = code == 5;
    if (code == 3 || code == 4) st.lxCondensed = code == 3;
  }
  if (code == 4 && result.empty() && st.lastPitch != 0) result = str(st.lastPitch);
  return result;
}

std::string PR_VEZ(int oldCode) {
  if (grafic()) return {};
  std::string target = print::PrinterDevice::printFile();
  if (const size_t dot = target.find('.'); dot != std::string::npos) target.resize(dot);
  const std::string port = rt::upper(trim(target));
  static const char* ports[] = {"LPT1", "LPT2", "LPT3", "LPT4", "COM1", "COM2", "COM3", "COM4"};
  bool isPort = port.empty();
  for (const char* p : ports) isPort = isPort || port == p;
  if (!isPort) return {};
  switch (oldCode) {
    case 1: return PR_V(1);
    case 2: return PR_V(2);
    case 3: {
      // Pica first, then condensed: one statement each, as the order matters.
      std::string codes = PR_V(1);
      codes += PR_V(3);
      return codes;
    }
    case 4: return PR_V(20);
    case 5: return PR_V(5);
    case 6: return PR_V(6);
    case 7: return PR_V(7);
    case 8: return PR_V(8);
    case 9: return PR_V(4);
    default: return {};
  }
}

// The switch travels in the text as a marker that the PDF writer applies where it stands: in
// PR_V(5) + text + PR_V(6) the calls may run in any order.
std::string PDF_PR_V_GEN(int code) { return WIN_PR_V_GEN(code); }

void PR_DEF(const Value& any) {
  table::WorkAreas& areas = table::workAreas();
  const int area = areas.current();
  const std::string type = setting("SMPRTIP");
  PR_DB_GEN();
  // The DOS printers' table comes with an installation that prints through them; a data
  // directory without it is told so instead of a failed open.
  if (util::callIfExists("FILEPATH", {Value("PRINTDEF.DBF")}).stringOr("").empty()) {
    util::callIfExists("RMESSAGEBOX",
                       {Value(), Value(), Value(txt("A DOS nyomtatók leírása (PRINTDEF.DBF) nincs az adatkönyvtárban:|a szöveges nyomtatás a beépített vezérlőkódokkal megy.",
                                                    "Die DOS-Druckerbeschreibung (PRINTDEF.DBF) fehlt im Datenverzeichnis:|der Textdruck nutzt die eingebauten Steuercodes.",
                                                    "The DOS printer table (PRINTDEF.DBF) is not in the data directory:|text printing uses the built-in control codes."))});
    areas.select(area);
    return;
  }
  const Value desc = rt::publics::get("Printdef");
  if (!DBSELECT(desc, Value(false), Value(1))) return;
  table::WorkArea* wa = areas.currentArea();
  if (!type.empty() && wa && !wa->seek(Value(HUPPER(type)))) wa->goTop();
  std::string help = util::callIfExists("WMG", {Value("K")}).stringOr("");
  if (any.isNil()) help += ",Enter:Beállít";
  const Value edit(rt::CodeBlock::fromFunction([](rt::Args) {
    if (table::WorkArea* w = table::workAreas().currentArea()) {
      rt::publics::set("SMPRTIP", w->fieldGet(1));
      util::callIfExists("PARSAV");
    }
    return Value();
  }));
  std::vector<Value> args(14);
  args[0] = desc;
  args[1] = Value::array({Value(0), Value(3), Value(23), Value(74), Value(), Value(true), Value(3), Value(1)});
  args[2] = Value::array({Value(TableDesc(desc).title()), Value(help)});
  args[3] = Value::array({Value(1)});
  args[11] = edit;
  args[13] = Value::array({Value(false)});
  if (rt::functionExists("KODBROWSE")) rt::callFunction("KODBROWSE", rt::Args(std::span<Value>(args)));
  areas.select(area);
}

std::string P_FELLAP(int line) {
  const std::string path = util::callIfExists("FILEPATH", {Value("P_FELLAP.TXT")}).stringOr("");
  if (path.empty()) return {};
  std::string text;
  if (!rt::readFile(rt::resolveTaskPath(path), text)) return {};
  std::istringstream in(text);
  std::string row;
  for (int k = 1; k <= line && std::getline(in, row); ++k) {
    if (k < line) row.clear();
  }
  const int length = std::atoi(trim(row).c_str());
  if (length <= 0) return {};
  const std::string type = setting("SMPRTIP");
  if (!type.empty() && type.starts_with("HP")) PRINTCODES(esc({27}) + "&l" + std::to_string(length) + "P");
  else PRINTCODES(esc({27}) + "C" + rt::callFunction("CHR", {Value(length)}).stringOr(""));
  PrintTaskState& st = printState();
  if (line == 1) st.savedPageLength = rt::publics::get("SMSor_Lap");
  else if (!st.savedPageLength.isNil()) rt::publics::set("SMSor_Lap", st.savedPageLength);
  return {};
}

std::string PRINTCODES(const std::string& codesIn) {
  if (!grafic()) {
    // The codes go where the head is and leave the print position as it was.
    const int row = print::PrinterDevice::prow(), col = print::PrinterDevice::pcol();
    print::PrinterDevice::devPos(row, col);
    print::PrinterDevice::devOut(codesIn);
    print::PrinterDevice::setPrc(row, col);
    return {};
  }
  std::string codes = codesIn;
  while (codes.size() >= 3) {
    const std::string number = trim(codes.substr(2, 2));
    if (number.empty()) break;
    WIN_PR_V(std::atoi(number.c_str()));
    codes = codes.size() > 4 ? codes.substr(4) : std::string();
  }
  return {};
}

bool PRINTEROK() {
  const bool furo = util::callIfExists("PROGNEV").stringOr("") == "FURO";
  const std::string captions = furo ? "Ismét" : "Ismét/Kilép";
  const std::string letters = furo ? "I" : "IK";
  // A run may switch PDF output on for itself (a PRIVATE SMPdf); the visible setting counts.
  Value pdf;
  if (grafic() || (rt::findVar("SMPdf", pdf) && pdf.logicalOr(false))) return true;
  Value target(print::PrinterDevice::printFile());
  if (target.asString().empty()) target = util::readSetting("SMPrinter");
  Value net;
  const bool netPrinter = rt::findVar("SMNetPrinter", net) && !rt::isEmpty(net);
  if (netPrinter) return true;
  if (!(rt::isEmpty(target) || !target.isString() || rt::upper(target.asString()) == "LPT1")) return true;
  while (!rt::callFunction("ISPRINTER").logicalOr(false)) {
    // Esc or the window's close gives no "I": the user gave up.
    const std::string a = util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Kapcsolja be a nyomtatót !"),
                                                             Value(captions), Value(letters)})
                              .stringOr("");
    if (rt::upper(a) != "I") return false;
  }
  return true;
}

bool FMEGALLIT() {
  const std::string a =
      util::callIfExists("RMESSAGEBOX", {Value(), Value("Felhasználói megszakítás"), Value("A listázásból kilép ?"),
                                         Value("Folytat/Kilép"), Value("FK")})
          .stringOr("");
  return rt::upper(a) == "K";
}

bool VANBLOKK() { return util::markerFileFound("BLOKKPAP.TXT"); }

bool VANLANDSCAPE() {
  if (!PR_V(22).empty()) return true;
  const std::string type = setting("SMPRTIP");
  return !type.empty() && type.starts_with("HP");
}

void GPREGZAKT() {
  const std::string dir = util::callIfExists("KEZDODIR").stringOr("");
  std::string path;
  if (!rt::tryResolvePath(dir.empty() ? rt::taskDataDir() : dir, "EGZ_IRAS.TXT", path)) return;
  std::error_code ec;
  const bool exists = std::filesystem::exists(path, ec);
  const Value spec = Value::array({Value(6), Value(15), Value(16), Value(55), Value(), Value(true), Value(9), Value(1),
                                   Value::number(-1.0)});
  const int choice = printChoice({"Soronkénti nyomtatás", "Karakterenkénti nyomtatás"},
                                 {"Gyorsabb, soronkénti nyomtatás", "Elcsúszott nyomtatási kép esetén alkalmazandó"},
                                 "Grafikus nyomtatás beállítása", exists ? 2 : 1, spec);
  if (choice == 1) std::filesystem::remove(path, ec);
  else if (choice == 2) rt::writeFileAtomic(path, "");
}

namespace detail {
void resetPrinterCodes() {
  LoadedCodes& l = loaded();
  std::lock_guard lock(l.m);
  l.codes.clear();
  l.type.reset();
  l.lx300 = false;
  print::setControlStrings({});
}
}  // namespace detail

VAB_REGISTER(print_printer_codes) {
  using rt::Args;
  auto num = [](const Value& v) { return static_cast<int>(v.numberOr(0)); };
  rt::registerFunction("PR_DB_GEN", [](Args) { PR_DB_GEN(); return Value(); }, 0, 0);
  rt::registerFunction("PR_LOAD", [](Args) { PR_LOAD(); return Value(); }, 0, 0);
  rt::registerLetterFunction("PR_V", [num](Args a) { return Value(PR_V(num(a[1]))); }, 0, 1);
  rt::registerFunction("PR_VEZ", [num](Args a) { return Value(PR_VEZ(num(a[1]))); }, 0, 1);
  rt::registerFunction("PDF_PR_V_GEN", [num](Args a) { return Value(PDF_PR_V_GEN(num(a[1]))); }, 0, 1);
  rt::registerFunction("PR_DEF", [](Args a) { PR_DEF(a[1]); return Value(); }, 0, 1);
  rt::registerFunction("P_FELLAP", [num](Args a) { return Value(P_FELLAP(num(a[1]))); }, 0, 1);
  rt::registerFunction("PRINTCODES", [](Args a) { return Value(PRINTCODES(a[1].stringOr(""))); }, 0, 1);
  rt::registerFunction("PRINTEROK", [](Args) { return Value(PRINTEROK()); }, 0, 0);
  rt::registerFunction("PRINTTESZT", [](Args) { return Value(PRINTEROK()); }, 0, 0);
  rt::registerFunction("FMEGALLIT", [](Args) { return Value(FMEGALLIT()); }, 0, 0);
  rt::registerFunction("VANBLOKK", [](Args) { return Value(VANBLOKK()); }, 0, 0);
  rt::registerFunction("VANLANDSCAPE", [](Args) { return Value(VANLANDSCAPE()); }, 0, 0);
  rt::registerEntryPoint("GPREGZAKT", [](Args) { GPREGZAKT(); return Value(); }, 0, 0);
}

}  // namespace vab
