#include "app/menu/modules.h"

#include "platform/rt/registry.h"
#include "platform/rt/strings.h"

namespace vab {
namespace {

// The built-in modules, by handle (index + 1).
constexpr const char* kModules[] = {"VABMENU", "ZT_UTIL", "ZT_BASE"};

}  // namespace

int DLLLOAD_R(std::string_view name) {
  std::string n = rt::upper(rt::alltrim(name));
  if (const size_t slash = n.find_last_of("/\\"); slash != std::string::npos) n.erase(0, slash + 1);
  if (n.size() > 4 && n.compare(n.size() - 4, 4, ".DLL") == 0) n.resize(n.size() - 4);
  for (size_t i = 0; i < std::size(kModules); ++i)
    if (n == kModules[i]) return static_cast<int>(i + 1);
  return 0;
}

rt::Value moduleCall(int handle, std::string_view function, std::vector<rt::Value> args) {
  if (handle < 1 || handle > static_cast<int>(std::size(kModules)) || !rt::functionExists(function)) return {};
  return rt::callFunction(function, std::move(args));
}

VAB_REGISTER(menu_modules) {
  rt::registerFunction("DLLLOAD_R", [](rt::Args a) { return rt::Value(DLLLOAD_R(a[1].stringOr(""))); }, 1, 1);
}

}  // namespace vab
