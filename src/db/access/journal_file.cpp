#include "db/access/journal_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>

#include "platform/rt/files.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"

namespace vab::journal {

namespace fs = std::filesystem;

std::string dataDir() {
  const std::string d = rt::taskDataDir();
  return d.empty() ? fs::current_path().string() : d;
}

std::string stationPart() {
  char host[256] = {0};
  if (::gethostname(host, sizeof host - 1) != 0) host[0] = 0;
  std::string h;
  for (const char* p = host; *p && *p != '.' && h.size() < 16; ++p)
    h += std::isalnum(static_cast<unsigned char>(*p)) ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : '_';
  return (h.empty() ? std::string("STATION") : h) + "_" + std::to_string(::getpid());
}

bool lockFile(int fd) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

int placeJournal(const std::string& dir, const char* tmpPrefix, const std::string& path, std::string_view bytes) {
  std::string tmp;
  try {
    tmp = rt::createUniqueFile(dir, tmpPrefix, ".TMP");
  } catch (...) {
    return -1;
  }
  const int fd = ::open(tmp.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  const bool ok = fd >= 0 && lockFile(fd) && rt::writeAll(fd, bytes) && ::fsync(fd) == 0 && ::link(tmp.c_str(), path.c_str()) == 0;
  ::unlink(tmp.c_str());
  if (!ok) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  rt::syncDir(dir);
  return fd;
}

std::vector<std::string> journalsIn(const std::string& dir, const std::function<bool(const std::string&)>& isName,
                                    const char* tmpPrefix) {
  return std::move(journalsIn(dir, {JournalKind{isName, tmpPrefix}}).front());
}

std::vector<std::vector<std::string>> journalsIn(const std::string& dir, const std::vector<JournalKind>& kinds) {
  std::error_code ec;
  std::vector<std::vector<std::string>> found(kinds.size());
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    const std::string name = rt::upper(e.path().filename().string());
    bool named = false;
    for (size_t k = 0; k < kinds.size(); ++k)
      if (kinds[k].isName(name)) {
        found[k].push_back(e.path().string());
        named = true;
      }
    if (named || name.size() <= 4 || name.compare(name.size() - 4, 4, ".TMP") != 0) continue;
    bool stray = false;
    for (const JournalKind& k : kinds) stray = stray || name.rfind(k.tmpPrefix, 0) == 0;
    if (!stray) continue;
    // Never named: nothing of its document was written. One just made may not be locked yet,
    // so only those of an hour ago go.
    struct stat st {};
    if (::lstat(e.path().c_str(), &st) != 0 || st.st_mtime > ::time(nullptr) - 3600) continue;
    const int fd = ::open(e.path().c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0 && lockFile(fd)) ::unlink(e.path().c_str());
    if (fd >= 0) ::close(fd);
  }
  for (auto& list : found) std::sort(list.begin(), list.end());
  return found;
}

int takeOrphan(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return -1;
  struct stat byName {}, byFd {};
  if (!lockFile(fd) || ::stat(path.c_str(), &byName) != 0 || ::fstat(fd, &byFd) != 0 || byName.st_ino != byFd.st_ino) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace vab::journal
