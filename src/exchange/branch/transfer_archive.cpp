#include "exchange/branch/transfer_archive.h"

#include <algorithm>
#include <filesystem>

#include "platform/rt/files.h"
#include "platform/rt/strings.h"

namespace vab::branch {

namespace fs = std::filesystem;

bool validBranchId(const std::string& id) {
  return id.size() == 2 && std::isdigit(static_cast<unsigned char>(id[0])) &&
         std::isdigit(static_cast<unsigned char>(id[1]));
}

std::string typedBranchId(const std::string& typed) {
  std::string id(rt::alltrim(typed));
  if (id.size() < 2) id.insert(0, 2 - id.size(), '0');
  return id;
}

std::string archiveName(const std::string& branchId, bool sevenZip) {
  return branchId + (sevenZip ? "VABDBF.7Z" : "VABDBF.ARJ");
}

std::string forwardFolderPath() {
  std::string path;
  try {
    if (!rt::tryResolvePath(rt::taskDataDir(), kForwardFolder, path)) return {};
  } catch (const std::exception&) {
    return {};
  }
  return path;
}

std::vector<std::string> forwardTables(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    if (!e.is_regular_file(ec) || e.is_symlink(ec)) continue;
    const std::string name = e.path().filename().string();
    const std::string ext = rt::upper(e.path().extension().string());
    if (ext.rfind(".DB", 0) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

void eraseForwardTables(const std::string& folder) {
  std::error_code ec;
  for (const std::string& name : forwardTables(folder)) fs::remove(fs::path(folder) / name, ec);
}

os::ArchiveResult packForwardFolder(const std::string& folder, const std::string& archivePath) {
  std::vector<os::PackItem> items;
  for (const std::string& name : forwardTables(folder))
    items.push_back({(fs::path(folder) / name).string(), "tovabbit/" + name});
  return os::pack7z(archivePath, items);
}

std::string findBranchArchive(const std::string& sourceDir, const std::string& branchId) {
  if (!validBranchId(branchId)) return {};
  std::error_code ec;
  for (const bool sevenZip : {false, true}) {
    const std::string want = rt::upper(archiveName(branchId, sevenZip));
    for (const auto& e : fs::directory_iterator(sourceDir, ec))
      if (rt::upper(e.path().filename().string()) == want && e.is_regular_file(ec)) return e.path().string();
  }
  return {};
}

os::UnpackResult unpackTransferArchive(const std::string& archivePath, std::function<bool(const std::string&)> acceptName,
                                       const std::string& stagingDir) {
  os::UnpackRequest req;
  req.archivePath = archivePath;
  req.folder = "tovabbit";
  req.stagingDir = stagingDir;
  req.acceptName = std::move(acceptName);
  return os::unpackArchive(req);
}

}  // namespace vab::branch
