#include "app/shell/help.h"

#include <algorithm>
#include <filesystem>

#include "app/settings/settings.h"
#include "platform/rt/files.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "ui/msgbox.h"
#include "ui/texts/lang.h"
#include "util/byname.h"

namespace vab {
namespace {

using rt::Value;
namespace fs = std::filesystem;

// The current directory's files matching a mask, in name order.
std::vector<std::string> filesHere(const char* mask) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(rt::taskDataDir(), ec)) {
    const std::string n = e.path().filename().string();
    if (e.is_regular_file(ec) && rt::fileMaskMatch(mask, n)) out.push_back(n);
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool fileHere(const std::string& name) { return rt::findInDir(rt::taskDataDir(), name).has_value(); }

bool startsWithFolded(const std::string& name, const char* prefix) {
  return rt::upper(name).rfind(prefix, 0) == 0;
}

}  // namespace

bool VANUJHELP() { return !filesHere("*.CHM").empty(); }

std::string VANHELP() {
  // The two fixed manuals are left out whatever case their names are listed in.
  for (const auto& n : filesHere(VANUJHELP() ? "*.CHM" : "*.HLP"))
    if (!startsWithFolded(n, "HELP1") && !startsWithFolded(n, "SEGED")) return n;
  return "";
}

std::string HELPFILEKERES(const std::string& name, int lang) {
  std::string use = name;
  const std::string chm = rt::strtran(name, ".hlp", ".chm");
  if (fileHere(chm)) use = chm;
  if (lang > 1) {
    const std::string variant = rt::strtran(use, ".", lang == 2 ? "de." : "en.");
    const std::string found = util::callIfExists("FILEPATH", {Value(variant)}).stringOr("");
    if (!found.empty()) return found;
  }
  return use;
}

std::string HELPFILE(const std::string& name) { return KEZDODIR() + name; }

Value RUNHELPBLK(const std::string& name) {
  if (name.find(".hlp") != std::string::npos) {
    // The old help viewer does not exist here: the user is told so.
    return Value(rt::CodeBlock::fromFunction([name](rt::Args) {
      RMESSAGEBOX({}, {}, Value(name + "|" + txt("Ez a súgóformátum ezen a rendszeren nem nyitható meg.",
                                                 "Dieses Hilfeformat kann auf diesem System nicht geöffnet werden.",
                                                 "This help format cannot be opened on this system.")));
      return Value();
    }, "{||RunShell(HelpFile(cName),'winhlp32.exe',.T.)}"));
  }
  const std::string path = rt::resolveTaskPath(name);
  return Value(rt::CodeBlock::fromFunction([path](rt::Args) { return util::callIfExists("SHELLOPENFILE", {Value(path)}); },
                                           "{||ShellOpenFile(cName)}"));
}

VAB_REGISTER(app_shell_help) {
  using rt::Args;
  // The help module is part of the program: nothing is loaded from a file.
  rt::registerFunction("ZTHELPLOAD", [](Args) { return Value(); }, 0, 0);
  rt::registerFunction("VANUJHELP", [](Args) { return Value(VANUJHELP()); }, 0, 0);
  rt::registerFunction("VANHELP", [](Args) { return Value(VANHELP()); }, 0, 0);
  rt::registerFunction("HELPFILEKERES", [](Args a) {
    return Value(HELPFILEKERES(a[1].stringOr(""), static_cast<int>(a[2].numberOr(1))));
  }, 1, 2);
  rt::registerFunction("RUNHELPBLK", [](Args a) { return RUNHELPBLK(a[1].stringOr("")); }, 1, 1);
  rt::registerFunction("HELPFILE", [](Args a) { return Value(HELPFILE(a[1].stringOr(""))); }, 1, 1);
}

}  // namespace vab
