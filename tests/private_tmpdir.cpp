// Linked into every test program: the program's temporary folder is one of its own, made at start
// and removed at the end, so that test programs run side by side (CTest runs many at once) never
// meet in the machine's temporary folder: the program's work-folder test table, its
// single-instance mark and the files tests make there stay apart. A process such a program starts
// keeps the folder it is given.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

class PrivateTmpDir {
 public:
  PrivateTmpDir() {
    if (std::getenv("VAB_TEST_TMPDIR")) return;  // started by a test program: its folder stands
    std::error_code ec;
    const std::filesystem::path root = std::filesystem::temp_directory_path(ec);
    if (ec) return;
    std::string tmpl = (root / "vab-test-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) return;
    dir_ = tmpl;
    ::setenv("VAB_TEST_TMPDIR", dir_.c_str(), 1);
    ::setenv("TMPDIR", dir_.c_str(), 1);
    for (const char* v : {"TEMP", "TMP"})
      if (std::getenv(v)) ::setenv(v, dir_.c_str(), 1);
  }
  ~PrivateTmpDir() {
    if (dir_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

 private:
  std::string dir_;
};

const PrivateTmpDir privateTmpDir;

}  // namespace
