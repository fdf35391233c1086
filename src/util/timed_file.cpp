#include "util/timed_file.h"

#include <fcntl.h>

#include <cerrno>

#include "platform/rt/clock.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/strings.h"

namespace vab::util {

int createTimedWorkFile(std::string_view prefix, std::string& path) {
  std::string dir;
  {
    rt::Value kept = rt::setErrorBlock(rt::Value());
    try {
      dir = rt::workDir();
    } catch (const rt::RuntimeError&) {
      dir.clear();
    }
    rt::setErrorBlock(kept);
  }
  if (dir.empty()) return -1;
  const std::string stem = std::string(prefix) + rt::strtran(rt::clock::timeString(), ":") + ".";
  for (int attempt = 0; attempt <= 999; ++attempt) {
    const std::string ext = attempt ? rt::padl(std::to_string(attempt), 3, "0") : std::string("LOG");
    path = dir + "/" + stem + ext;
    // O_EXCL: an existing file is never overwritten, whoever made it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) return fd;
    if (errno != EEXIST) return -1;
  }
  return -1;
}

}  // namespace vab::util
