// Writing files in folders that other stations or partners can write too (the data directory, a
// chosen export folder). A symbolic link planted where a file is to be written would send the
// write into whatever it names (a clerk's start-up script, another table): every writer here
// opens the file itself, never what a final link names, and refuses a link with a text naming it.
// Whole files go to a temporary file beside the target and are renamed over it; appends and
// in-place writers open with O_NOFOLLOW; new files with O_EXCL as well.
#pragma once

#include <string>
#include <string_view>

namespace vab::rt {

// The text a writer shows when a link stands where it is to write: it names the file.
std::string linkRefusedText(const std::string& path);
// True when the last component of `path` is a symbolic link (one that names nothing as well).
bool isLinkAt(const std::string& path);
// The text for a failed open or write of `path`: linkRefusedText for a link (ELOOP), else what
// failed, the system's reason and the file.
std::string writeErrorText(const std::string& path, int err);

// Opens `path` for writing with `flags` (O_WRONLY or O_RDWR, with O_APPEND, O_CREAT, O_EXCL,
// O_TRUNC as the writer needs) plus O_NOFOLLOW and O_CLOEXEC: a final link fails with ELOOP.
// -1 with errno set on failure.
int openForWrite(const std::string& path, int flags, unsigned mode = 0666);

// Appends `data` to `path` (created when missing); false, with *error from writeErrorText,
// when it cannot, a link standing there among the reasons.
bool appendToFile(const std::string& path, std::string_view data, std::string* error = nullptr);

// A whole file written under a temporary name beside its target and renamed over it on
// commit(): a reader sees the old file or the new one, a link at the target is refused (before
// and again at the rename), and a file never committed leaves nothing behind. An existing
// target keeps its permissions.
class FileReplacement {
 public:
  explicit FileReplacement(std::string path);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Makes the temporary file; false with *error when a link stands at the target or the
  // folder takes no new file.
  bool begin(std::string* error = nullptr);
  // The temporary file, open for writing (-1 before begin() and after commit()).
  int fd() const { return fd_; }
  // Its name, for libraries that write a file by name; they may replace it whole.
  const std::string& tempPath() const { return tmp_; }
  // Puts the temporary file in place of the target.
  bool commit(std::string* error = nullptr);

 private:
  std::string path_;
  std::string tmp_;
  int fd_ = -1;
  bool keepMode_ = false;
  unsigned mode_ = 0;
};

// The whole of `data` as the file `path` through a FileReplacement.
bool writeFileReplacing(const std::string& path, std::string_view data, std::string* error = nullptr);

}  // namespace vab::rt
