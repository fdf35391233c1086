#include "util/netcache.h"

#include "platform/gui/stdboxes.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "util/environment.h"

namespace vab {

std::string SMB2ELL(const rt::Value& reportFlag) {
  if (!LUJWINDOWS()) return {};
  // The values stay unread and unwritten: the redirector they tune does not exist here.
  if (rt::isEmpty(reportFlag)) return {};
  std::string text;
  for (const char* name : {"FileInfoCacheLifetime", "FileNotFoundCacheLifetime", "DirectoryCacheLifetime"})
    text += std::string(name) + ": Not a registry setting here; mount the share with actimeo=0.\r\n";
  gui::messageBox(nullptr, text);
  return text;
}

VAB_REGISTER(netcache) {
  rt::registerFunction("SMB2ELL", [](rt::Args a) { SMB2ELL(a[1]); return rt::Value(); }, 0, 1);
}

}  // namespace vab
