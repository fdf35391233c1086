// The safe writer: a link planted where a file is written is refused by every way of writing,
// its target untouched; plain files are appended to, created and replaced whole.
#include "platform/rt/safe_write.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "platform/rt/files.h"

namespace vab::rt {
namespace {

namespace fs = std::filesystem;

class SafeWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vab-safewrite-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  std::string content(const std::string& p) const {
    std::string s;
    EXPECT_TRUE(readFile(p, s)) << p;
    return s;
  }
  size_t entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator())); }
  fs::path dir_;
};

// Opens for writing and closes; true when it opened.
bool opens(const std::string& p, int flags) {
  const int fd = openForWrite(p, flags);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

TEST_F(SafeWriteTest, ALinkAtTheFileIsRefusedByEveryWriterAndItsTargetKept) {
  struct Case {
    const char* what;
    std::function<bool(const std::string&, std::string&)> write;
  } cases[] = {
      {"append", [](const std::string& p, std::string& e) { return appendToFile(p, "touch P.txt #\r\n", &e); }},
      {"replace", [](const std::string& p, std::string& e) { return writeFileReplacing(p, "new", &e); }},
      {"atomic write", [](const std::string& p, std::string& e) { return writeFileAtomic(p, "new", &e); }},
      {"replacement by name",
       [](const std::string& p, std::string& e) {
         FileReplacement r(p);
         return r.begin(&e) && r.commit(&e);
       }},
      {"new file",
       [](const std::string& p, std::string& e) {
         const bool ok = opens(p, O_WRONLY | O_CREAT | O_EXCL);
         e = writeErrorText(p, errno);
         return ok;
       }},
      {"in place",
       [](const std::string& p, std::string& e) {
         const bool ok = opens(p, O_RDWR | O_CREAT);
         e = writeErrorText(p, errno);
         return ok;
       }},
      {"truncated",
       [](const std::string& p, std::string& e) {
         const bool ok = opens(p, O_WRONLY | O_CREAT | O_TRUNC);
         e = writeErrorText(p, errno);
         return ok;
       }},
  };
  const std::string target = path("bashrc");
  const std::string link = path("ARVALT.TXT");
  const std::string dangling = path("AGTORAR.XLSX");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(writeFileAtomic(target, "keep"));
    fs::remove(link);
    fs::create_symlink(target, link);
    std::string error;
    EXPECT_FALSE(c.write(link, error));
    EXPECT_EQ(error, linkRefusedText(link));
    EXPECT_NE(error.find(link), std::string::npos);
    EXPECT_EQ(content(target), "keep");
    EXPECT_TRUE(isLinkAt(link));
    // A link naming nothing yet: nothing is created where it points.
    fs::remove(dangling);
    fs::create_symlink(path("created"), dangling);
    EXPECT_FALSE(c.write(dangling, error));
    EXPECT_EQ(error, linkRefusedText(dangling));
    EXPECT_FALSE(fs::exists(path("created")));
    // No temporary file is left behind.
    EXPECT_EQ(entries(), 3u);
  }
}

TEST_F(SafeWriteTest, PlainFilesAreAppendedToAndReplacedWhole) {
  const std::string log = path("ARVALT.TXT");
  std::string error;
  ASSERT_TRUE(appendToFile(log, "A1\r\n", &error)) << error;
  ASSERT_TRUE(appendToFile(log, "B2\r\n", &error)) << error;
  EXPECT_EQ(content(log), "A1\r\nB2\r\n");

  const std::string sheet = path("agtorar.xlsx");
  ASSERT_TRUE(writeFileReplacing(sheet, "first", &error)) << error;
  ::chmod(sheet.c_str(), 0640);
  {
    FileReplacement r(sheet);
    ASSERT_TRUE(r.begin(&error)) << error;
    ASSERT_TRUE(writeAll(r.fd(), "second"));
    // Until the commit the old file stands.
    EXPECT_EQ(content(sheet), "first");
    ASSERT_TRUE(r.commit(&error)) << error;
  }
  EXPECT_EQ(content(sheet), "second");
  struct stat st;
  ASSERT_EQ(::stat(sheet.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  {
    // A replacement never committed leaves the old file and no temporary one.
    FileReplacement r(sheet);
    ASSERT_TRUE(r.begin(&error)) << error;
    ASSERT_TRUE(writeAll(r.fd(), "half"));
  }
  EXPECT_EQ(content(sheet), "second");
  EXPECT_EQ(entries(), 2u);

  // A new file once; the second creation finds it there.
  EXPECT_TRUE(opens(path("NEW.DBF"), O_RDWR | O_CREAT | O_EXCL));
  EXPECT_FALSE(opens(path("NEW.DBF"), O_RDWR | O_CREAT | O_EXCL));
  EXPECT_EQ(errno, EEXIST);
}

}  // namespace
}  // namespace vab::rt
