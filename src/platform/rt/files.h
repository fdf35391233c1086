// Files and paths. Data directories come from Windows: names differ in case from what the code
// and the stored settings say ("SZLAFEJ.DBF" may be szlafej.dbf on disk), stored paths use "\"
// and drive letters ("F:\ADAT\"). Every name is resolved here: case-insensitively, component by
// component, drive letters through a drive map, relative names against the current task's data
// directory. Nothing here changes the process-wide current directory.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vab::rt {

// ---- drive map ---------------------------------------------------------------------------

// Maps a drive letter of stored paths to a folder: setDriveRoot('F', "/srv/adat"). An empty
// root removes the mapping. Without a mapping, the environment variable VAB_DRIVE_<letter>
// (VAB_DRIVE_F) is used. A drive that neither maps is an error, never a guess.
void setDriveRoot(char drive, std::string root);
// Forgets every mapping made by setDriveRoot (the environment still applies).
void clearDriveRoots();
std::optional<std::string> driveRoot(char drive);
// Marks a mapped drive as a removable one (a stick or card reader mapped by its mount folder)
// whatever the mount says; forgotten with the mapping by clearDriveRoots.
void setDriveRemovable(char drive, bool removable);
bool driveMarkedRemovable(char drive);

// ---- names -------------------------------------------------------------------------------

// A file name folded for case-insensitive comparison: ASCII and the accented Latin letters
// (Latin-1 and Latin Extended-A, which cover the Hungarian ones) go to lower case.
std::string foldFileName(std::string_view name);
bool sameFileName(std::string_view a, std::string_view b);
// DOS-style wildcard match ("*" and "?"), case-insensitive as above; "*.*" also matches names
// without a dot.
bool fileMaskMatch(std::string_view mask, std::string_view name);

// The name of the entry of `dir` that is `name` case-insensitively: the exact name when that
// exists, else the first match in byte order. Nothing when there is none (or no such dir).
std::optional<std::string> findInDir(const std::string& dir, std::string_view name);

// ---- resolving ---------------------------------------------------------------------------

// The real path for a stored path:
//  - "/..."            a Linux path, used as it stands;
//  - "F:\ADAT\X.DBF"   the drive's folder from the drive map ("F:X.DBF" as well);
//  - "ADAT\2024\"      relative to `base` (itself a Linux path, a stored path, or empty for the
//                      process's start directory).
// "\" and "/" both separate; a trailing separator is kept. Each existing component is matched
// case-insensitively; from the first missing one on, the rest is kept as written, which gives the
// path to create. A stored path with an unmapped drive, a UNC path ("\\server\share") or a path
// rooted without a drive ("\ADAT") raises a runtime error (EG_OPEN).
std::string resolvePath(std::string_view base, std::string_view stored);
// The same without raising: false and the message when the path cannot be mapped.
bool tryResolvePath(std::string_view base, std::string_view stored, std::string& out, std::string* error = nullptr);

// The current task's data directory: what setTaskDataDir() gave this task, else the process's
// default data directory (setDefaultDataDir), else the process's start directory. Each task has
// its own (kept here by task id); a task that never sets one works in the default.
std::string taskDataDir();
// Sets the current task's data directory (a stored or relative path is resolved against the
// task's present one first); empty forgets it.
void setTaskDataDir(std::string_view dir);
// Sets the data directory of every task that has none of its own (resolved against the start
// directory); empty forgets it.
void setDefaultDataDir(std::string_view dir);
// resolvePath(taskDataDir(), stored).
std::string resolveTaskPath(std::string_view stored);
// True when the path (resolved against the task's data directory, symbolic links followed as
// far as they exist) lies inside that directory.
bool insideTaskDataDir(std::string_view stored);

// ---- work files --------------------------------------------------------------------------

// The per-user work directory: VAB_WORK_DIR when set, else $TMPDIR/vab-<user> (TMPDIR defaults
// to /tmp), created on first use. A shared-temp folder that is not ours (another owner, a
// symlink) is refused with a runtime error.
std::string workDir();
// Creates a new empty file named prefix + unique suffix + ext in `dir` (O_EXCL, so two tasks or
// two processes never get the same name) and returns its path. Raises EG_CREATE on failure.
std::string createUniqueFile(const std::string& dir, std::string_view prefix, std::string_view ext = {});
// createUniqueFile(workDir(), prefix, ext).
std::string createWorkFile(std::string_view prefix, std::string_view ext = {});

// ---- whole files -------------------------------------------------------------------------

// Writes all of `data` to fd at its current offset, going on after short writes and
// interruptions; false on a write error (errno tells which).
bool writeAll(int fd, std::string_view data);
inline bool writeAll(int fd, const void* data, size_t n) {
  return writeAll(fd, std::string_view(static_cast<const char*>(data), n));
}

// Puts a folder's entries on disk, so that a rename or a new file in it survives a power
// failure. Best effort: a folder that cannot be opened or synced is passed over.
void syncDir(const std::string& dir);

// Writes a whole file atomically: a temporary file in the same folder, fsync, rename over the
// target, fsync of the folder. A reader sees the old or the new content, never a mix. An
// existing target keeps its permissions.
bool writeFileAtomic(const std::string& path, std::string_view data, std::string* error = nullptr);
bool readFile(const std::string& path, std::string& out, std::string* error = nullptr);

}  // namespace vab::rt
