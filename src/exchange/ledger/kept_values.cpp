#include "exchange/ledger/kept_values.h"

#include <filesystem>

#include "platform/rt/files.h"
#include "util/cp852_chars.h"

namespace vab::ledger {

namespace kept {

namespace fs = std::filesystem;

std::atomic<int> nameKeyLength{-1};
std::mutex mutex;
std::optional<double> siteWarehouse;
std::optional<double> eurRate;
std::optional<bool> localWork;
std::string workDrive;

constexpr uintmax_t kMarkerLimit = 4096;

std::optional<std::string> markerText(const std::string& path) {
  std::error_code ec;
  if (path.empty() || !fs::is_regular_file(path, ec) || fs::file_size(path, ec) > kMarkerLimit || ec) return std::nullopt;
  std::string text;
  if (!rt::readFile(path, text)) return std::nullopt;
  return util::validText(text);
}

}  // namespace kept

namespace helpers_detail {
void reset() {
  kept::nameKeyLength.store(-1);
  std::lock_guard lock(kept::mutex);
  kept::siteWarehouse.reset();
  kept::eurRate.reset();
  kept::localWork.reset();
  kept::workDrive.clear();
}
}  // namespace helpers_detail

}  // namespace vab::ledger
