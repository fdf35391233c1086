// The files a document write keeps beside the tables while it lives (its journal): made whole
// and locked before they have their name, found again by the next start once their writer is
// gone. What they hold is the writer's own.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vab::journal {

// The task's data directory, where the journals stand.
std::string dataDir();
// This station and process in a file name: the host's name (letters and digits) and the pid.
std::string stationPart();
// The journal's lock, held by its writer while it lives (an open file description lock: it goes
// with the writer's descriptor, and so with the writer).
bool lockFile(int fd);
// Writes `bytes` into a new file `path` in `dir`: complete, synced and locked before it has its
// name, which no other file has. Its locked descriptor, or -1 when it cannot be made (`path`
// taken included).
int placeJournal(const std::string& dir, const char* tmpPrefix, const std::string& path, std::string_view bytes);
// The journals in `dir` whose names `isName` takes, sorted. A temporary under `tmpPrefix` that a
// stopped writer never named, an hour old and no longer locked, is removed on the way.
std::vector<std::string> journalsIn(const std::string& dir, const std::function<bool(const std::string&)>& isName,
                                    const char* tmpPrefix);
// The same for several kinds of journal from one listing of `dir`: element i holds the journals
// of kinds[i], sorted (a name two kinds take is in both).
struct JournalKind {
  std::function<bool(const std::string&)> isName;
  const char* tmpPrefix;
};
std::vector<std::vector<std::string>> journalsIn(const std::string& dir, const std::vector<JournalKind>& kinds);
// A journal listed earlier, opened and locked for its finishing: -1 when its writer still holds
// it, or it is gone or replaced since it was listed (finished already).
int takeOrphan(const std::string& path);

}  // namespace vab::journal
