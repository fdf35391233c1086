#include "print/lists/work_name.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/rt/clock.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"

namespace vab {

using rt::Args;
using rt::Value;

WorkName claimWorkName(const std::string& prefix) {
  std::string dir = rt::workDir();
  if (!dir.empty() && dir.back() != '/') dir += '/';
  std::string digits = rt::clock::timeString();
  std::erase(digits, ':');
  WDBNEVELL(dir + prefix, digits);
  WorkName w;
  w.id = prefix + digits;
  w.path = dir + w.id;
  return w;
}

std::string nextWorkName(const std::string& name) {
  std::string kept;
  std::string rest = name;
  if (rt::utf8Length(rest) > 6) {
    kept = std::string(rt::utf8Left(rest, 2));
    rest = std::string(rt::utf8Mid(rest, 2));
  }
  // Read as a number the way the runtime does: leading blanks, then digits.
  size_t i = 0;
  while (i < rest.size() && rest[i] == ' ') ++i;
  unsigned long long n = 0;
  while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9' && n < 100000000000000000ULL) n = n * 10 + static_cast<unsigned>(rest[i++] - '0');
  // Right-aligned in the former width with leading zeros; a number that outgrows the width keeps
  // all its digits (never asterisks: they would repeat and never be free).
  const std::string digits = std::to_string(n + 1);
  const size_t width = rt::utf8Length(rest);
  return kept + (digits.size() >= width ? digits : std::string(width - digits.size(), '0') + digits);
}

void WDBNEVELL(const std::string& prefix, std::string& name) {
  // Enough for every name of a six-digit series and then some; a folder that is full of them is
  // not a place to go on counting in.
  for (int attempt = 0; attempt < 2000000; ++attempt) {
    const std::string path = rt::resolveTaskPath(prefix + name + ".DBF");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return;
    }
    if (errno != EEXIST) {
      const int err = errno;
      rt::ErrorInfo e = rt::makeError(rt::EG_CREATE, "WDBNEVELL", std::string("Cannot create the work table: ") + std::strerror(err));
      e.fileName = path;
      e.osCode = err;
      rt::throwError(std::move(e));
    }
    name = nextWorkName(name);
  }
  rt::ErrorInfo e = rt::makeError(rt::EG_CREATE, "WDBNEVELL", "No free work-table name");
  e.fileName = rt::resolveTaskPath(prefix + name + ".DBF");
  rt::throwError(std::move(e));
}

VAB_REGISTER(work_name) {
  rt::registerFunction(
      "WDBNEVELL",
      [](Args a) {
        std::string name = a[2].stringOr("");
        WDBNEVELL(a[1].stringOr(""), name);
        a.ref(2) = Value(name);
        return Value();
      },
      2, 2);
}

}  // namespace vab
