#include "platform/print/raw_printer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/safe_write.h"
#include "platform/rt/task.h"

extern char** environ;

namespace vab::print {

namespace {

[[noreturn]] void rawError(const std::string& text, int err = 0) {
  auto e = rt::makeError(rt::EG_PRINT, "RAWPRINT", err ? text + ": " + std::strerror(err) : text, {}, "PRINT");
  e.osCode = err;
  rt::throwError(std::move(e));
}

std::string targetText(const RawTarget& t) {
  switch (t.kind) {
    case RawTarget::Device: return "the printer device " + t.name;
    case RawTarget::File: return "the print file " + t.name;
    case RawTarget::Spooler: return "the printer queue " + t.name;
  }
  return t.name;
}

// An unlinked temporary file, closed with the object.
struct TempFile {
  int fd = -1;
  TempFile() {
    std::string dir = std::filesystem::temp_directory_path().string();
    std::string tmpl = dir + "/vab-raw-XXXXXX";
    fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) rawError("Cannot create a temporary file in " + dir, errno);
    ::unlink(tmpl.c_str());
  }
  ~TempFile() {
    if (fd >= 0) ::close(fd);
  }
  std::string readAll() const {
    std::string s;
    ::lseek(fd, 0, SEEK_SET);
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
    return s;
  }
};

}  // namespace

RawPrinter::RawPrinter(RawTarget target) : target_(std::move(target)) {
  if (target_.name.empty()) rawError("No printer or file was given for raw printing");
  switch (target_.kind) {
    case RawTarget::Device:
      // A device is never created: a mistyped path must not silently become a file.
      fd_ = ::open(target_.name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (target_.append ? O_APPEND : 0));
      if (fd_ < 0) rawError("Cannot open " + targetText(target_), errno);
      break;
    case RawTarget::File:
      // The print file itself, never what a link planted at its name points to.
      fd_ = rt::openForWrite(target_.name, O_WRONLY | O_CREAT | (target_.append ? O_APPEND : O_TRUNC));
      if (fd_ < 0 && errno == ELOOP) rawError(rt::linkRefusedText(target_.name));
      if (fd_ < 0) rawError("Cannot open " + targetText(target_), errno);
      break;
    case RawTarget::Spooler:
      for (unsigned char c : target_.name)
        if (c <= ' ' || c == '/' || c == '#' || c == 0x7f) rawError("Not a printer queue name: " + target_.name);
      break;
  }
  open_ = true;
}

RawPrinter::~RawPrinter() {
  if (fd_ >= 0) ::close(fd_);
}

void RawPrinter::write(std::string_view bytes) {
  if (!open_) rawError("The raw print job is closed: " + targetText(target_));
  if (target_.kind == RawTarget::Spooler) {
    buffer_.append(bytes);
    return;
  }
  if (!rt::writeAll(fd_, bytes)) rawError("Cannot write to " + targetText(target_), errno);
}

void RawPrinter::close() {
  if (!open_) return;
  open_ = false;
  if (target_.kind == RawTarget::Spooler) {
    // A job that received nothing is no job: the queue gets no empty print-out.
    if (!buffer_.empty()) sendToSpooler();
    return;
  }
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) rawError("Cannot finish writing to " + targetText(target_), errno);
}

std::vector<std::string> RawPrinter::spoolerArguments(const RawTarget& t) {
  std::vector<std::string> args{t.program, "-d", t.name, "-o", "raw"};
  if (!t.jobName.empty()) {
    args.push_back("-t");
    args.push_back(t.jobName);
  }
  return args;
}

void RawPrinter::sendToSpooler() {
  // The data goes through an unlinked temporary file on the spooler's standard input: no shell,
  // no pipe to block on, nothing left behind.
  TempFile data, errors;
  if (!rt::writeAll(data.fd, buffer_)) rawError("Cannot write the print data to a temporary file", errno);
  ::lseek(data.fd, 0, SEEK_SET);

  std::vector<std::string> args = spoolerArguments(target_);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, data.fd, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errors.fd, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errors.fd, STDERR_FILENO);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, target_.program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) rawError("Cannot start the spooler program " + target_.program, rc);

  // The other windows keep running meanwhile; a spooler that hangs is given up after a minute.
  int status = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    const pid_t got = ::waitpid(pid, &status, WNOHANG);
    if (got == pid) break;
    if (got < 0 && errno != EINTR) rawError("Lost the spooler program " + target_.program, errno);
    if (std::chrono::steady_clock::now() >= until) {
      ::kill(pid, SIGKILL);
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      rawError("The spooler program " + target_.program + " did not finish for " + targetText(target_));
    }
    rt::taskSleep(20);
  }
  buffer_.clear();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::string msg = errors.readAll();
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == '\r')) msg.pop_back();
    std::string text = "The spooler refused the job for " + targetText(target_);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) text = "Cannot start the spooler program " + target_.program;
    if (!msg.empty()) text += " (" + msg + ")";
    rawError(text);
  }
}

}  // namespace vab::print
