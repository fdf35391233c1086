// The business code keeps no state behind a window's back and never stops every window: every
// window is a task on a fiber of the one GUI thread, so a `thread_local` outside the platform
// layer is one value for the whole program, and a sleep of the thread freezes every window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "test_paths.h"

namespace vab {
namespace {

namespace fs = std::filesystem;

// The code of a source file without its comments and the contents of its literals, line breaks
// kept (a finding names its line).
std::string codeOnly(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    if (s.compare(i, 2, "//") == 0) {
      while (i < n && s[i] != '\n') ++i;
    } else if (s.compare(i, 2, "/*") == 0) {
      const size_t end = s.find("*/", i + 2);
      const size_t stop = end == std::string::npos ? n : end + 2;
      for (; i < stop; ++i)
        if (s[i] == '\n') out += '\n';
    } else if (s[i] == 'R' && i + 1 < n && s[i + 1] == '"' && (i == 0 || !(std::isalnum(static_cast<unsigned char>(s[i - 1])) || s[i - 1] == '_'))) {
      const size_t open = s.find('(', i + 2);
      if (open == std::string::npos) break;
      const std::string close = ")" + s.substr(i + 2, open - i - 2) + "\"";
      const size_t end = s.find(close, open);
      const size_t stop = end == std::string::npos ? n : end + close.size();
      out += "\"\"";
      for (; i < stop; ++i)
        if (s[i] == '\n') out += '\n';
    } else if (s[i] == '"' || (s[i] == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(s[i - 1]))))) {
      const char q = s[i++];
      out += q;
      while (i < n && s[i] != q && s[i] != '\n') i += s[i] == '\\' ? 2 : 1;
      out += q;
      ++i;
    } else {
      out += s[i++];
    }
  }
  return out;
}

struct Finding {
  std::string file;
  int line;
};

// Where `pattern` occurs in the code of the sources under src/ outside src/platform/.
std::vector<Finding> findInBusinessCode(const std::regex& pattern) {
  const fs::path src = fs::path(VAB_TEST_SOURCE_DIR).parent_path() / "src";
  std::vector<Finding> out;
  for (const auto& e : fs::recursive_directory_iterator(src)) {
    if (!e.is_regular_file()) continue;
    const fs::path rel = fs::relative(e.path(), src);
    if (*rel.begin() == "platform") continue;
    const std::string ext = rel.extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::istringstream code(codeOnly(ss.str()));
    std::string line;
    for (int no = 1; std::getline(code, line); ++no)
      if (std::regex_search(line, pattern)) out.push_back({rel.generic_string(), no});
  }
  return out;
}

TEST(SourceTree, TheTreeIsThere) {
  const fs::path src = fs::path(VAB_TEST_SOURCE_DIR).parent_path() / "src";
  ASSERT_TRUE(fs::exists(src / "main.cpp")) << src;
  // The scan sees what it looks for: a planted line is found, a comment and a text are not.
  EXPECT_EQ(codeOnly("a; // thread_local b;\n\"thread_local\" x; /* usleep(1) */ y;\n"), "a; \n\"\" x;  y;\n");
  EXPECT_EQ(codeOnly("char c = '\"'; thread_local int n;"), "char c = ''; thread_local int n;");
}

// A real per-thread value of a worker thread may stay, each with its reason.
const std::map<std::string, std::string> kThreadLocalsAllowed = {
    {"tax/online/xml_schema.cpp",
     "libxml2 calls its entity loader on the OS thread that validates, and a validation never "
     "yields to another window: the mark says which thread is checking"},
};

TEST(SourceTree, NoThreadLocalInBusinessCode) {
  for (const Finding& f : findInBusinessCode(std::regex(R"(\bthread_local\b)"))) {
    if (kThreadLocalsAllowed.count(f.file)) continue;
    ADD_FAILURE() << "src/" << f.file << ":" << f.line
                  << ": a thread_local here is one value for every window (each window is a task on a "
                     "fiber of the one GUI thread). Keep it per task (rt::PerTask), per run (in the "
                     "run's own object), or program-wide under a lock; only a worker thread's own "
                     "value may be allowed here, with its reason.";
  }
}

TEST(SourceTree, NoSleepOfTheThreadInBusinessCode) {
  const std::regex sleeps(R"(std::this_thread::sleep_(for|until)|\busleep\s*\(|\bnanosleep\s*\(|(^|[^\w:.>])(::)?sleep\s*\()");
  for (const Finding& f : findInBusinessCode(sleeps))
    ADD_FAILURE() << "src/" << f.file << ":" << f.line
                  << ": this sleep stops every window (each is a fiber of the one GUI thread). Wait for "
                     "a lock through util::waitForLock, pause a window with util::pauseWindow or "
                     "rt::taskSleep.";
}

}  // namespace
}  // namespace vab
