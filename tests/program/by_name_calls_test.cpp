// Every routine the program calls by a literal name is registered, or is listed in
// by_name_pending.txt with what will supply it (a later subsystem, or an installation hook that
// has no body in the system). A name spelled apart from its registration shows up here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "platform/rt/registry.h"
#include "test_paths.h"

namespace {

namespace fs = std::filesystem;

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The helpers through which the program calls a routine by name (the registry's own calls and
// the modules' thin wrappers around them), each with a literal name as first argument.
const std::regex kByNameCall(
    R"(\b(callIfExists|callFunction|functionExists|logicalIfExists|findFunction|textIfExists|callOrSay|)"
    R"(printEngine|uiCall|switchOn|byName|callIf|engine|call)\(\s*"([A-Za-z_][A-Za-z0-9_]*)\")");

// Name -> the first source file that calls it.
std::map<std::string, std::string> namesCalledByName(const fs::path& src) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(src)) {
    const std::string ext = e.path().extension().string();
    if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    std::ifstream in(e.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    for (std::sregex_iterator it(s.begin(), s.end(), kByNameCall), end; it != end; ++it)
      out.emplace(upper((*it)[2].str()), fs::relative(e.path(), src).string());
  }
  return out;
}

// The kept list: "NAME  what supplies it" per line; "#" starts a comment.
std::map<std::string, std::string> pendingNames(const fs::path& file) {
  std::map<std::string, std::string> out;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    std::string name, rest;
    ls >> name;
    std::getline(ls, rest);
    const size_t b = rest.find_first_not_of(' ');
    out[upper(name)] = b == std::string::npos ? std::string() : rest.substr(b);
  }
  return out;
}

TEST(ByNameCalls, EveryNameIsRegisteredOrKeptWithItsSupplier) {
  const fs::path tests(VAB_TEST_SOURCE_DIR);
  const auto called = namesCalledByName(tests.parent_path() / "src");
  const auto pending = pendingNames(tests / "program" / "by_name_pending.txt");
  ASSERT_GT(called.size(), 100u);  // the scan found the program's calls
  ASSERT_FALSE(pending.empty());
  // The PDF library registers its class ("QPdfN") when it loads, as the program loads it to print.
  ASSERT_TRUE(vab::rt::findFunction("LOADPDFDLL"));
  vab::rt::callFunction("LOADPDFDLL");
  std::vector<std::string> unknown, stale;
  for (const auto& [name, file] : called) {
    if (vab::rt::findFunction(name)) continue;
    if (!pending.count(name)) unknown.push_back(name + " (" + file + ")");
  }
  for (const auto& [name, supplier] : pending) {
    EXPECT_FALSE(supplier.empty()) << name << ": say which subsystem supplies it, or \"hook: no body in the system\"";
    if (vab::rt::findFunction(name)) stale.push_back(name);
  }
  std::string listed;
  for (const auto& n : unknown) listed += "\n  " + n;
  EXPECT_TRUE(unknown.empty()) << "called by name, registered nowhere and not in by_name_pending.txt:" << listed;
  // A name that is registered by now leaves the list: it is called directly or by name, never
  // kept as if its subsystem were still to come.
  listed.clear();
  for (const auto& n : stale) listed += "\n  " + n;
  EXPECT_TRUE(stale.empty()) << "registered, yet still in by_name_pending.txt:" << listed;
}

// A routine called straight through the registry, with no test for its presence first, must be
// registered: a pending name there would end a clerk's key in "Undefined function".
TEST(ByNameCalls, OrderRoutinesCalledWithoutATestAreRegistered) {
  const fs::path src = fs::path(VAB_TEST_SOURCE_DIR).parent_path() / "src" / "sales" / "orders";
  const std::regex direct(R"(\brt::callFunction\(\s*"([A-Za-z_][A-Za-z0-9_]*)\")");
  std::string missing;
  size_t seen = 0;
  for (const auto& e : fs::recursive_directory_iterator(src)) {
    if (!e.is_regular_file() || e.path().extension() != ".cpp") continue;
    std::ifstream in(e.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    // Names whose presence the file tests before it calls them.
    std::set<std::string> tested;
    const std::regex presence(R"(\b(functionExists|findFunction)\(\s*"([A-Za-z_][A-Za-z0-9_]*)\")");
    for (std::sregex_iterator it(s.begin(), s.end(), presence), end; it != end; ++it) tested.insert(upper((*it)[2].str()));
    for (std::sregex_iterator it(s.begin(), s.end(), direct), end; it != end; ++it, ++seen) {
      const std::string name = (*it)[1].str();
      if (tested.count(upper(name)) || vab::rt::findFunction(name)) continue;
      missing += "\n  " + name + " (" + e.path().filename().string() + ")";
    }
  }
  ASSERT_GT(seen, 20u);  // the scan found the module's calls
  EXPECT_TRUE(missing.empty()) << "called without a presence test, registered nowhere:" << missing;
}

TEST(ByNameCalls, SegmentRoutinesAnswerUnderBothNames) {
  for (const char* n : {"ZTEGMENTINIT", "ZTEGMENTCLOSE", "RSEGMENTINIT", "RSEGMENTCLOSE"})
    EXPECT_NE(vab::rt::findFunction(n), nullptr) << n;
}

}  // namespace
