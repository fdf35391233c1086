#include "tax/online/v3/interface_version.h"

#include <filesystem>

#include "platform/rt/files.h"

namespace vab::tax::online {

bool interfaceVersion3() {
  const std::string dir = rt::taskDataDir();
  if (dir.empty()) return false;
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::path(dir) / kInterface3Marker, ec);
}

}  // namespace vab::tax::online
