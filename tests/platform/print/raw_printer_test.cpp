#include "platform/print/raw_printer.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/gui/fiber.h"
#include "platform/rt/error.h"
#include "print_test_util.h"

namespace vab::print {
namespace {

using test::readFile;
using test::TempDir;

// Control codes, NUL, a form feed and code page 852 bytes (ő = 0x8B, Ő = 0x8A) must pass untouched.
const std::string kBytes = std::string("\x1b@\x1b" "E" "Sz\x8bll\x8a" "s\0\r\n\x0c\xff", 15);

void writeInPieces(RawPrinter& p) {
  p.write(kBytes.substr(0, 5));
  p.write(kBytes.substr(5));
}

TEST(RawPrinterTest, FileGetsTheBytesUnchanged) {
  TempDir dir;
  std::string f = dir.file("LPT1.PRN");
  {
    RawPrinter p(RawTarget::file(f));
    writeInPieces(p);
    p.close();
  }
  EXPECT_EQ(readFile(f), kBytes);
  // A new job replaces the file; with append it adds to it.
  RawPrinter again(RawTarget::file(f));
  again.write("x");
  again.close();
  EXPECT_EQ(readFile(f), "x");
  RawPrinter more(RawTarget::file(f, true));
  more.write(kBytes);
  more.close();
  EXPECT_EQ(readFile(f), "x" + kBytes);
}

TEST(RawPrinterTest, DeviceIsWrittenButNeverCreated) {
  TempDir dir;
  std::string dev = dir.file("lp0");
  std::ofstream(dev) << "";
  RawPrinter p(RawTarget::device(dev));
  writeInPieces(p);
  p.close();
  EXPECT_EQ(readFile(dev), kBytes);

  std::string missing = dir.file("usb-lp9");
  try {
    RawPrinter q(RawTarget::device(missing));
    FAIL() << "a missing device opened";
  } catch (const rt::RuntimeError& e) {
    EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
  }
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(RawPrinterTest, ClosedJobRefusesBytes) {
  TempDir dir;
  RawPrinter p(RawTarget::file(dir.file("out.prn")));
  p.close();
  EXPECT_FALSE(p.isOpen());
  EXPECT_THROW(p.write("a"), rt::RuntimeError);
  EXPECT_THROW(RawPrinter(RawTarget::file("")), rt::RuntimeError);
}

// A fake spooler client first on PATH: records its arguments one per line and its input.
class FakeSpooler {
 public:
  explicit FakeSpooler(const TempDir& dir, int exitCode = 0) : dir_(dir) {
    std::filesystem::create_directories(dir.path() / "bin");
    std::string script = (dir.path() / "bin" / "lp").string();
    std::ofstream(script) << "#!/bin/sh\n"
                          << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << dir.file("args") << "'\n"
                          << "cat > '" << dir.file("data") << "'\n"
                          << (exitCode ? "echo 'lp: The printer or class does not exist.' >&2\n" : "")
                          << "exit " << exitCode << "\n";
    ::chmod(script.c_str(), 0755);
    const char* old = std::getenv("PATH");
    oldPath_ = old ? old : "";
    ::setenv("PATH", ((dir.path() / "bin").string() + ":" + oldPath_).c_str(), 1);
  }
  ~FakeSpooler() { ::setenv("PATH", oldPath_.c_str(), 1); }
  std::string args() const { return readFile(dir_.file("args")); }
  std::string data() const { return readFile(dir_.file("data")); }

 private:
  const TempDir& dir_;
  std::string oldPath_;
};

TEST(RawPrinterTest, SpoolerGetsArgumentVectorAndBytes) {
  TempDir dir;
  FakeSpooler lp(dir);
  // Characters a shell would act on reach the spooler as plain text of one argument.
  RawTarget t = RawTarget::spooler("Epson_LX-300", "Számla $(touch x); `id`");
  RawPrinter p(t);
  writeInPieces(p);
  EXPECT_EQ(lp.data(), "");  // nothing leaves before the job is closed
  p.close();
  EXPECT_EQ(lp.args(), "-d\nEpson_LX-300\n-o\nraw\n-t\nSzámla $(touch x); `id`\n");
  EXPECT_EQ(lp.data(), kBytes);
  EXPECT_FALSE(std::filesystem::exists(dir.file("x")));
}

TEST(RawPrinterTest, SpoolerFailureIsReportedWithItsMessage) {
  TempDir dir;
  FakeSpooler lp(dir, 1);
  RawPrinter p(RawTarget::spooler("nincs"));
  p.write("abc");
  try {
    p.close();
    FAIL() << "failure reported as success";
  } catch (const rt::RuntimeError& e) {
    std::string what = e.what();
    EXPECT_NE(what.find("nincs"), std::string::npos) << what;
    EXPECT_NE(what.find("does not exist"), std::string::npos) << what;
  }
}

TEST(RawPrinterTest, EmptySpoolerJobIsNotSent) {
  TempDir dir;
  FakeSpooler lp(dir, 1);
  RawPrinter p(RawTarget::spooler("nincs"));
  EXPECT_NO_THROW(p.close());
  EXPECT_EQ(lp.args(), "");
}

// While one window hands its job to the spooler, the other windows keep running: here the
// spooler waits (a bounded time) for a file that another window makes.
TEST(RawPrinterTest, SpoolerWaitLetsTheOtherWindowsRun) {
  test::app();
  TempDir dir;
  const std::string marker = dir.file("go"), script = dir.file("slow-lp");
  std::ofstream(script) << "#!/bin/sh\ncat > /dev/null\n"
                        << "i=0\nwhile [ $i -lt 500 ]; do [ -e '" << marker << "' ] && exit 0; sleep 0.01; i=$((i+1)); done\n"
                        << "echo 'no go' >&2\nexit 3\n";
  ::chmod(script.c_str(), 0755);
  RawTarget t = RawTarget::spooler("q");
  t.program = script;
  bool closing = false, stop = false, sent = false;
  int ticksWhileClosing = 0;
  auto heartbeat = gui::test::startThread([&] {
    while (!stop) {
      if (closing && ++ticksWhileClosing == 5) std::ofstream(marker) << "";
      gui::yield();
    }
  });
  auto window = gui::test::startThread([&] {
    RawPrinter p(t);
    p.write("abc");
    closing = true;
    p.close();
    sent = true;
  });
  ASSERT_TRUE(gui::test::waitThreadEnd(*window, 60000));
  stop = true;
  ASSERT_TRUE(gui::test::waitThreadEnd(*heartbeat, 60000));
  EXPECT_TRUE(sent) << window->lastError();
  EXPECT_GE(ticksWhileClosing, 5);
}

TEST(RawPrinterTest, SpoolerProgramMissingOrQueueNameUnusable) {
  TempDir dir;
  RawTarget t = RawTarget::spooler("q");
  t.program = "vab-no-such-spooler";
  RawPrinter p(t);
  p.write("a");
  EXPECT_THROW(p.close(), rt::RuntimeError);
  for (const char* bad : {"two words", "a/b", "q#1", "tab\tq"})
    EXPECT_THROW(RawPrinter(RawTarget::spooler(bad)), rt::RuntimeError) << bad;
}

}  // namespace
}  // namespace vab::print
