// Archives that carry a branch's tables: written as 7z, read as 7z or ARJ. A received archive is
// outside data, so reading it is strict: every entry must be one plain file inside the one folder
// the archive is meant to carry ("tovabbit/NAME" with either separator, any case), and an
// absolute name, "..", a link, a device, a second entry of one name or an entry over the size
// limit refuses the whole archive before anything is kept. The files come out into a fresh
// private staging folder; nothing is ever written outside it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vab::os {

// One file to pack: where it lies and the name it gets in the archive ("TOVABBIT/03SZLAFEJ.DBF").
struct PackItem {
  std::string path;
  std::string entryName;
};

struct ArchiveResult {
  bool ok = false;
  std::string message;  // why it failed, naming the archive and the entry
};

// Writes the files into a 7z archive at archivePath. The archive is written beside its place
// under a temporary name and renamed over it only when complete, so a failed run leaves no half
// archive (and an older archive of that name stands until then).
ArchiveResult pack7z(const std::string& archivePath, const std::vector<PackItem>& items);

struct UnpackLimits {
  std::uint64_t maxEntryBytes = 2147483648ULL;    // the largest table the table engine writes
  std::uint64_t maxTotalBytes = 17179869184ULL;   // all entries together
  std::size_t maxEntries = 4096;
};

// One file taken out of an archive.
struct UnpackedFile {
  std::string name;  // the plain file name as the archive holds it ("03SZLAFEJ.DBF")
  std::string path;  // where it lies in the staging folder
  std::uint64_t size = 0;
};

struct UnpackResult {
  bool ok = false;
  std::string message;  // a refusal names the archive and the entry
  std::string stagingDir;  // the folder the files lie in (made here when the caller gave none)
  std::vector<UnpackedFile> files;
};

struct UnpackRequest {
  std::string archivePath;
  std::string folder = "tovabbit";  // the one folder the entries may lie in (any case)
  // The staging folder: empty makes a fresh private one under the station's temporary folder.
  // A folder the caller gives must exist, be the caller's own, not be a link, not be reachable
  // by others and be empty.
  std::string stagingDir;
  // Decides whether a plain file name may travel (the name as the archive holds it); empty
  // accepts every plain name.
  std::function<bool(const std::string&)> acceptName;
  UnpackLimits limits;
};

// Reads a 7z or ARJ archive (told apart by their first bytes, not by the name). On a refusal
// the staging folder is left empty (a folder made here is removed again), and `message` says
// which entry and why.
UnpackResult unpackArchive(const UnpackRequest& request);

// A fresh folder only this user can enter, under parent (empty: the station's temporary
// folder); "" when none could be made.
std::string makePrivateFolder(const std::string& parent = {});

// Removes a staging folder and what is in it (a link inside is removed, never followed).
void removeFolder(const std::string& dir);

// The names of an archive's entries as it holds them, for tests and messages; empty on an
// unreadable archive (*why says so).
std::vector<std::string> archiveEntryNames(const std::string& archivePath, std::string* why = nullptr);

}  // namespace vab::os
