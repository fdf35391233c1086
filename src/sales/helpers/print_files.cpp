#include "sales/helpers/print_files.h"

#include <filesystem>

#include "db/access/access.h"
#include "platform/gui/events.h"
#include "platform/os/file_opener.h"
#include "platform/os/process_runner.h"
#include "platform/os/windows_api.h"
#include "platform/rt/files.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "ui/browse/abrowsedata.h"
#include "ui/dialog_words.h"
#include "util/byname.h"

namespace vab::sales {

using rt::Value;
using util::callIfExists;

namespace {

using vab::say;

// The number a marker file on the data path holds; 0 when it is missing or holds no number.
double markerNumber(const char* file) {
  const std::string path = FILEPATH(file);
  if (path.empty()) return 0;
  std::string text;
  if (!rt::readFile(rt::resolveTaskPath(path), text)) return 0;
  return rt::val(text).value;
}

}  // namespace

std::vector<std::string> viewerCommand(const std::string& file, std::string* why) {
  std::string text;
  std::string program;
  if (rt::readFile(rt::resolveTaskPath("VIEWER.TXT"), text))
    program = std::string(rt::alltrim(text.substr(0, text.find_first_of("\r\n"))));
  if (program.empty()) return os::openFileCommand(file);
  // Any station writes the file: a path there (a shell given the print file as its script)
  // is the station's own setup's to name, never the shared file's.
  if (program.find_first_of("/\\") != std::string::npos) {
    if (why) *why = "not a known viewer: " + program;
    return {};
  }
  const std::string path = os::settingProgram(program, {"wpview"}, why);
  if (path.empty()) return {};
  return {path, file};
}

void PRNALLVIEW(const Value& cFile) {
  const std::string file = rt::resolveTaskPath(cFile.stringOr(""));
  std::string why;
  const std::vector<std::string> argv = viewerCommand(file, &why);
  if (argv.empty()) say("A megjelenítő program nem indítható:|" + why);
  else if (!os::startCommand(argv)) say("A megjelenítő program nem indítható:|" + argv[0]);
}

void PRNVIEW() {
  const Value files = rt::callFunction("DIRECTORY", {Value("*.PRN")});
  if (!files.isArray() || files.asArray()->items.empty()) {
    say("Nincs listázható állomány");
    return;
  }
  const Value view(rt::CodeBlock::fromFunction([](rt::Args) {
    const Value rows = browse::GETAVTOMB();
    const int n = static_cast<int>(browse::GETAVROW().numberOr(0));
    if (rows.isArray() && n >= 1 && static_cast<size_t>(n) <= rows.asArray()->size()) {
      const Value& row = rows.asArray()->at(n);
      if (row.isArray()) PRNALLVIEW(row.asArray()->at(1));
    }
    return Value();
  }, "{||PRNALLVIEW(aDir[GETAVROW(),1])}"));
  const Value previous = callIfExists("SETKEY_R", {Value(-3), view});
  const Value window = Value::array({Value(4), Value(14), Value(20), Value(60), Value(), Value(true), Value(3), Value(1)});
  const std::string help = callIfExists("WMG", {Value("K")}).stringOr("") + ",F4:Áttekint";
  callIfExists("BVALASZT", {window, Value::array({Value("Listák"), Value(help)}), files,
                            Value::array({Value("Állománynév"), Value("Méret"), Value("Dátum"), Value("Idő"), Value("Attr.")}),
                            Value(true)});
  callIfExists("SETKEY_R", {Value(-3), previous});
}

void SZPLDWAIT() {
  const double seconds = markerNumber("SZP_WAIT.TXT");
  if (seconds > 0) gui::inkey(seconds);
}

double SZPLDSOR() { return markerNumber("SZP_SOR.TXT"); }

VAB_REGISTER(sales_print_files) {
  using rt::Args;
  rt::registerFunction("PRNVIEW", [](Args) { PRNVIEW(); return Value(); }, 0, 0);
  rt::registerFunction("PRNALLVIEW", [](Args a) { PRNALLVIEW(a[1]); return Value(); }, 1, 1);
  rt::registerFunction("SZPLDWAIT", [](Args) { SZPLDWAIT(); return Value(); }, 0, 0);
  rt::registerFunction("SZPLDSOR", [](Args) { return Value::number(SZPLDSOR()); }, 0, 0, true);
}

}  // namespace vab::sales
