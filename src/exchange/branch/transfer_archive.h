// The transfer archive as both sides see it: its names, the forwarding folder's tables packed
// at the branch, and the archive looked for and unpacked at the head office. A branch writes
// NNVABDBF.7Z; a head office reads NNVABDBF.ARJ (with its volumes) or NNVABDBF.7Z.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/os/archive.h"

namespace vab::branch {

// The forwarding folder, relative to the data directory (any case on disk).
inline constexpr const char* kForwardFolder = "TOVABBIT";

// A branch id is two digits.
bool validBranchId(const std::string& id);
// The id as typed at the head office: trimmed and filled with leading zeros to two places
// ("3 " and " 3" are "03", "" is "00"); not checked.
std::string typedBranchId(const std::string& typed);
// "03VABDBF.7Z" / "03VABDBF.ARJ".
std::string archiveName(const std::string& branchId, bool sevenZip = true);

// The forwarding folder's path (made when missing is the caller's work, DIR_VAN); "" when the
// data directory cannot be had.
std::string forwardFolderPath();
// The table and memo files of a folder: names whose extension begins with "DB" (any case).
std::vector<std::string> forwardTables(const std::string& folder);
// Erases them, so that no table of an earlier transfer travels again.
void eraseForwardTables(const std::string& folder);

// Packs the folder's tables into `archivePath` under "tovabbit/" + name.
os::ArchiveResult packForwardFolder(const std::string& folder, const std::string& archivePath);

// The branch's archive in `sourceDir`: the ARJ one first, then the 7z one (any case); "" when
// neither is there.
std::string findBranchArchive(const std::string& sourceDir, const std::string& branchId);

// Unpacks a received archive into a fresh private staging folder (or the caller's own, checked
// alike); `acceptName` says which plain file names may travel. A refusal leaves nothing behind.
os::UnpackResult unpackTransferArchive(const std::string& archivePath,
                                       std::function<bool(const std::string&)> acceptName = {},
                                       const std::string& stagingDir = {});

}  // namespace vab::branch
