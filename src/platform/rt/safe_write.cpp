#include "platform/rt/safe_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "platform/rt/files.h"

namespace vab::rt {

namespace {

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

}  // namespace

std::string linkRefusedText(const std::string& path) {
  return "A symbolic link stands where a file is to be written; nothing was written: " + path;
}

bool isLinkAt(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string writeErrorText(const std::string& path, int err) {
  if (err == ELOOP) return linkRefusedText(path);
  return std::string("Cannot write: ") + std::strerror(err) + ": " + path;
}

int openForWrite(const std::string& path, int flags, unsigned mode) {
  const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
  // O_EXCL meets a link as an existing name: it is told as a link all the same.
  if (fd < 0 && errno == EEXIST && isLinkAt(path)) errno = ELOOP;
  return fd;
}

bool appendToFile(const std::string& path, std::string_view data, std::string* error) {
  const int fd = openForWrite(path, O_WRONLY | O_APPEND | O_CREAT);
  if (fd < 0) return fail(error, writeErrorText(path, errno));
  const bool ok = writeAll(fd, data);
  const int err = errno;
  if (::close(fd) != 0 && ok) return fail(error, writeErrorText(path, errno));
  return ok || fail(error, writeErrorText(path, err));
}

FileReplacement::FileReplacement(std::string path) : path_(std::move(path)) {}

FileReplacement::~FileReplacement() {
  if (fd_ >= 0) ::close(fd_);
  if (!tmp_.empty()) ::unlink(tmp_.c_str());
}

bool FileReplacement::begin(std::string* error) {
  if (isLinkAt(path_)) return fail(error, linkRefusedText(path_));
  struct stat st;
  keepMode_ = ::stat(path_.c_str(), &st) == 0;
  mode_ = keepMode_ ? st.st_mode & 07777 : 0;
  static thread_local std::mt19937_64 gen{std::random_device{}() ^ (static_cast<unsigned long long>(::getpid()) << 32)};
  const std::string dir = folderOf(path_);
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[20];
    std::snprintf(suffix, sizeof suffix, "%012llx", static_cast<unsigned long long>(gen() & 0xFFFFFFFFFFFFull));
    std::string tmp = (dir == "/" ? std::string("/") : dir + "/") + "." + baseOf(path_) + "." + suffix + ".tmp";
    fd_ = openForWrite(tmp, O_WRONLY | O_CREAT | O_EXCL, keepMode_ ? 0600 : 0666);
    if (fd_ >= 0) {
      tmp_ = std::move(tmp);
      return true;
    }
    if (errno != EEXIST && errno != ELOOP) break;
  }
  return fail(error, std::string("Cannot create: ") + std::strerror(errno) + ": " + path_);
}

bool FileReplacement::commit(std::string* error) {
  if (tmp_.empty()) return fail(error, "Cannot write: not begun: " + path_);
  // A library that wrote the temporary file by name may have replaced it: its content is
  // synced through a fresh descriptor.
  if (fd_ >= 0) ::close(fd_);
  fd_ = openForWrite(tmp_, O_RDONLY);
  bool ok = fd_ >= 0 && (!keepMode_ || ::fchmod(fd_, mode_) == 0) && ::fsync(fd_) == 0;
  const int err = errno;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!ok) return fail(error, writeErrorText(path_, err));
  // A link planted while the file was written is refused too (the rename would only replace
  // the link itself, but the clerk is told the file is not where the link points).
  if (isLinkAt(path_)) return fail(error, linkRefusedText(path_));
  if (::rename(tmp_.c_str(), path_.c_str()) != 0) return fail(error, writeErrorText(path_, errno));
  tmp_.clear();
  syncDir(folderOf(path_));
  return true;
}

bool writeFileReplacing(const std::string& path, std::string_view data, std::string* error) {
  FileReplacement f(path);
  if (!f.begin(error)) return false;
  if (!writeAll(f.fd(), data)) return fail(error, writeErrorText(path, errno));
  return f.commit(error);
}

}  // namespace vab::rt
