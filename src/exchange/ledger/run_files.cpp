#include "exchange/ledger/run_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "db/access/journal_file.h"

namespace vab::ledger {

std::string runFile(const char* name) { return (std::filesystem::path(journal::dataDir()) / name).string(); }

RunLock::RunLock(const char* name) {
  // Made readable and writable for every station's user (the umask permitting).
  fd_ = ::open(runFile(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ >= 0 && !journal::lockFile(fd_)) {
    ::close(fd_);
    fd_ = -1;
  }
}

RunLock::~RunLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace vab::ledger
