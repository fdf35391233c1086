#include "platform/os/archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/os/process_runner.h"

namespace fs = std::filesystem;
using namespace vab;

namespace {

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void spit(const fs::path& p, const std::string& data) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << data;
}

// An entry as a hostile archive may hold it.
struct RawEntry {
  std::string name;
  unsigned type = AE_IFREG;
  std::string data;
  std::string link;  // a symbolic link's target
};

// Writes a 7z archive entry by entry, whatever the names and kinds.
void write7z(const fs::path& path, const std::vector<RawEntry>& entries) {
  archive* a = archive_write_new();
  ASSERT_EQ(archive_write_set_format_7zip(a), ARCHIVE_OK);
  ASSERT_EQ(archive_write_open_filename(a, path.c_str()), ARCHIVE_OK);
  for (const RawEntry& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.name.c_str());
    archive_entry_set_filetype(entry, e.type);
    archive_entry_set_perm(entry, 0644);
    if (!e.link.empty()) archive_entry_set_symlink(entry, e.link.c_str());
    archive_entry_set_size(entry, e.type == AE_IFREG ? static_cast<la_int64_t>(e.data.size()) : 0);
    ASSERT_EQ(archive_write_header(a, entry), ARCHIVE_OK) << e.name;
    if (e.type == AE_IFREG && !e.data.empty()) archive_write_data(a, e.data.data(), e.data.size());
    archive_entry_free(entry);
  }
  archive_write_close(a);
  archive_write_free(a);
}

class ArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "archive-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
  }
  void TearDown() override { fs::remove_all(root_); }

  // Everything under the test folder, to show that nothing landed outside the staging folder.
  std::vector<std::string> everything() const {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(root_)) names.push_back(fs::relative(e.path(), root_).string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string stagingIn(const char* name) {
    const fs::path dir = root_ / name;
    fs::create_directory(dir);
    ::chmod(dir.c_str(), 0700);
    return dir.string();
  }

  fs::path root_;
};

TEST_F(ArchiveTest, PackedFolderComesBackWhole) {
  spit(root_ / "03SZLAFEJ.DBF", std::string("\x03header\0with nul", 16));
  spit(root_ / "03SZLAFEJ.DBT", std::string(200000, 'm'));
  spit(root_ / "empty.txt", "");
  const std::string archive = (root_ / "03VABDBF.7Z").string();
  const auto packed = os::pack7z(archive, {{(root_ / "03SZLAFEJ.DBF").string(), "TOVABBIT/03SZLAFEJ.DBF"},
                                           {(root_ / "03SZLAFEJ.DBT").string(), "TOVABBIT\\03SZLAFEJ.DBT"},
                                           {(root_ / "empty.txt").string(), "tovabbit/empty.txt"}});
  ASSERT_TRUE(packed.ok) << packed.message;
  EXPECT_EQ(os::archiveEntryNames(archive),
            (std::vector<std::string>{"TOVABBIT/03SZLAFEJ.DBF", "TOVABBIT\\03SZLAFEJ.DBT", "tovabbit/empty.txt"}));

  os::UnpackRequest req;
  req.archivePath = archive;
  const auto got = os::unpackArchive(req);
  ASSERT_TRUE(got.ok) << got.message;
  ASSERT_EQ(got.files.size(), 3u);
  struct stat st;
  ASSERT_EQ(::lstat(got.stagingDir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(got.files[0].name, "03SZLAFEJ.DBF");
  EXPECT_EQ(slurp(got.files[0].path), slurp(root_ / "03SZLAFEJ.DBF"));
  EXPECT_EQ(slurp(got.files[1].path), std::string(200000, 'm'));
  EXPECT_EQ(got.files[2].size, 0u);
  EXPECT_EQ(fs::path(got.files[1].path).parent_path(), fs::path(got.stagingDir));
  os::removeFolder(got.stagingDir);
  EXPECT_FALSE(fs::exists(got.stagingDir));
}

TEST_F(ArchiveTest, FailedPackLeavesTheOldArchiveAndNoTemporaryFile) {
  const fs::path archive = root_ / "03VABDBF.7Z";
  spit(archive, "older");
  spit(root_ / "a.dbf", "a");
  const auto packed = os::pack7z(archive.string(), {{(root_ / "a.dbf").string(), "TOVABBIT/A.DBF"},
                                                    {(root_ / "missing.dbf").string(), "TOVABBIT/MISSING.DBF"}});
  EXPECT_FALSE(packed.ok);
  EXPECT_NE(packed.message.find("missing.dbf"), std::string::npos) << packed.message;
  EXPECT_EQ(slurp(archive), "older");
  EXPECT_EQ(everything(), (std::vector<std::string>{"03VABDBF.7Z", "a.dbf"}));
}

TEST_F(ArchiveTest, HostileEntriesRefuseTheWholeArchive) {
  const std::string good = "tovabbit/03PARTNER.DBF";
  struct Case {
    const char* what;
    RawEntry entry;
    std::string named;  // the part of the message naming the entry
  };
  const std::vector<Case> cases = {
      {"parent folder", {"../x.dbf", AE_IFREG, "evil", ""}, "../x.dbf"},
      {"parent inside", {"tovabbit/../../x.dbf", AE_IFREG, "evil", ""}, "tovabbit/../../x.dbf"},
      {"backslash parent", {"tovabbit\\..\\x.dbf", AE_IFREG, "evil", ""}, "tovabbit\\..\\x.dbf"},
      {"absolute", {"/tmp/x.dbf", AE_IFREG, "evil", ""}, "/tmp/x.dbf"},
      {"drive letter", {"c:/x.dbf", AE_IFREG, "evil", ""}, "c:/x.dbf"},
      {"other folder", {"adat/x.dbf", AE_IFREG, "evil", ""}, "adat/x.dbf"},
      {"no folder", {"x.dbf", AE_IFREG, "evil", ""}, "x.dbf"},
      {"sub folder", {"tovabbit/sub/x.dbf", AE_IFREG, "evil", ""}, "tovabbit/sub/x.dbf"},
      {"symbolic link", {"tovabbit/x.dbf", AE_IFLNK, "", "/etc/passwd"}, "tovabbit/x.dbf"},
      {"device", {"tovabbit/x.dbf", AE_IFCHR, "", ""}, "tovabbit/x.dbf"},
      {"fifo", {"tovabbit/x.dbf", AE_IFIFO, "", ""}, "tovabbit/x.dbf"},
      {"oversized", {"tovabbit/big.dbf", AE_IFREG, std::string(5000, 'x'), ""}, "tovabbit/big.dbf"},
      {"twice in another case", {"TOVABBIT/03partner.dbf", AE_IFREG, "again", ""}, "TOVABBIT/03partner.dbf"},
      {"unknown name", {"tovabbit/evil.exe", AE_IFREG, "MZ", ""}, "tovabbit/evil.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path archive = root_ / "in.7z";
    write7z(archive, {{good, AE_IFREG, "first", ""}, c.entry, {"tovabbit/03KFEJ.DBF", AE_IFREG, "last", ""}});
    os::UnpackRequest req;
    req.archivePath = archive.string();
    req.stagingDir = stagingIn("staging");
    req.limits.maxEntryBytes = 4096;
    req.acceptName = [](const std::string& name) { return name.find(".exe") == std::string::npos; };
    const auto got = os::unpackArchive(req);
    EXPECT_FALSE(got.ok);
    EXPECT_TRUE(got.files.empty());
    EXPECT_NE(got.message.find("in.7z"), std::string::npos) << got.message;
    EXPECT_NE(got.message.find(c.named), std::string::npos) << got.message;
    EXPECT_EQ(everything(), (std::vector<std::string>{"in.7z", "staging"}));
    fs::remove_all(root_ / "staging");
    fs::remove(archive);
  }
}

TEST_F(ArchiveTest, DamagedArchivesAndUnfitStagingFoldersAreRefused) {
  const fs::path archive = root_ / "in.7z";
  write7z(archive, {{"tovabbit/a.dbf", AE_IFREG, std::string(100000, 'a'), ""}, {"tovabbit/b.dbf", AE_IFREG, "b", ""}});
  const std::string whole = slurp(archive);

  struct Case {
    const char* what;
    std::string bytes;
    mode_t stagingMode;
    bool stagingFilled;
  };
  const std::vector<Case> cases = {
      {"cut short", whole.substr(0, whole.size() / 2), 0700, false},
      {"not an archive", "PK\x03\x04 something else", 0700, false},
      {"staging others may enter", whole, 0755, false},
      {"staging not empty", whole, 0700, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    spit(archive, c.bytes);
    const std::string staging = stagingIn("staging");
    ::chmod(staging.c_str(), c.stagingMode);
    if (c.stagingFilled) spit(fs::path(staging) / "planted", "x");
    os::UnpackRequest req;
    req.archivePath = archive.string();
    req.stagingDir = staging;
    const auto got = os::unpackArchive(req);
    EXPECT_FALSE(got.ok);
    EXPECT_NE(got.message.find("in.7z"), std::string::npos) << got.message;
    EXPECT_FALSE(fs::exists(fs::path(staging) / "a.dbf"));
    fs::remove_all(staging);
  }
}

// The folder a user would pack a branch's files from with the system's arj program.
class ArjTest : public ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    if (os::findProgram("arj").empty()) GTEST_SKIP() << "no arj program on this machine";
  }
  fs::path makeArj(const std::vector<std::pair<std::string, std::string>>& files) {
    const fs::path src = root_ / "src";
    fs::create_directories(src / "TOVABBIT");
    const fs::path arj = root_ / "B.ARJ";
    // The folder given with a closing "/" is the base the names are kept relative to.
    std::vector<std::string> argv{os::findProgram("arj"), "a", "-+", "-y", "-e1", arj.string(), src.string() + "/"};
    for (const auto& [name, data] : files) {
      spit(src / "TOVABBIT" / name, data);
      argv.push_back("TOVABBIT/" + name);
    }
    EXPECT_TRUE(os::runAndWait(argv).ok());
    fs::remove_all(src);
    return arj;
  }
};

TEST_F(ArjTest, ArjArchiveUnpacksIntoStagingWithoutPaths) {
  const fs::path arj = makeArj({{"03SZLAFEJ.DBF", "header and records"}, {"03SZLAFEJ.DBT", std::string(30000, 'm')}});
  os::UnpackRequest req;
  req.archivePath = arj.string();
  req.stagingDir = stagingIn("staging");
  const auto got = os::unpackArchive(req);
  ASSERT_TRUE(got.ok) << got.message;
  ASSERT_EQ(got.files.size(), 2u);
  EXPECT_EQ(slurp(fs::path(req.stagingDir) / "03SZLAFEJ.DBF"), "header and records");
  EXPECT_EQ(slurp(fs::path(req.stagingDir) / "03SZLAFEJ.DBT"), std::string(30000, 'm'));
  EXPECT_EQ(everything(), (std::vector<std::string>{"B.ARJ", "staging", "staging/03SZLAFEJ.DBF", "staging/03SZLAFEJ.DBT"}));
}

TEST_F(ArjTest, ArjEntryOutsideTheFolderRefusesTheArchive) {
  const fs::path arj = makeArj({{"03SZLAFEJ.DBF", "header"}, {"03AB.DBF", "planted"}});
  // The second name rewritten in place to climb out of the folder, the same length.
  std::string bytes = slurp(arj);
  const auto pos = bytes.find("TOVABBIT/03AB.DBF");
  ASSERT_NE(pos, std::string::npos);
  bytes.replace(pos, 17, "../../../03AB.DBF");
  spit(arj, bytes);
  os::UnpackRequest req;
  req.archivePath = arj.string();
  req.stagingDir = stagingIn("staging");
  const auto got = os::unpackArchive(req);
  EXPECT_FALSE(got.ok);
  EXPECT_NE(got.message.find("../../../03AB.DBF"), std::string::npos) << got.message;
  EXPECT_EQ(everything(), (std::vector<std::string>{"B.ARJ", "staging"}));
}

}  // namespace
