#include "app/start/program.h"

#include "platform/rt/files.h"
#include "platform/rt/registry.h"

namespace vab {

std::string PROGNEV() { return "VAB"; }
std::string VERZIO() { return "Win 1.3 (2019.06.28) 1.91"; }

std::string FELDNEV(int lang) {
  switch (lang) {
    case 2: return " HANDELSSYSTEM ";
    case 3: return " COMMERCE SYSTEM ";
    default: return " KERESKEDELMI RENDSZER ";
  }
}

std::string versionFilePath() { return rt::resolveTaskPath(PROGNEV() + ".VER"); }

bool VERZVALT(std::string_view version) {
  std::string content;
  if (!rt::readFile(versionFilePath(), content)) return true;
  return content.compare(0, version.size(), version) != 0 || content.size() < version.size();
}

bool VERZSAV(std::string_view version) { return rt::writeFileAtomic(versionFilePath(), version); }

VAB_REGISTER(app_start_program) {
  using rt::Args;
  using rt::Value;
  rt::registerFunction("PROGNEV", [](Args) { return Value(PROGNEV()); }, 0, 0, true);
  rt::registerFunction("VERZIO", [](Args) { return Value(VERZIO()); }, 0, 0, true);
  rt::registerFunction("FELDNEV", [](Args a) { return Value(FELDNEV(static_cast<int>(a[1].numberOr(1)))); }, 0, 1, true);
  rt::registerFunction("VERZVALT", [](Args a) { return Value(VERZVALT(a[1].stringOr(""))); }, 1, 1);
  rt::registerFunction("VERZSAV", [](Args a) {
    VERZSAV(a[1].stringOr(""));
    return Value();
  }, 1, 1);
}

}  // namespace vab
