// The function registry of the whole program: every module's start-up registrations together.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "platform/rt/registry.h"
#include "test_paths.h"

namespace {

using vab::rt::duplicateRegistrations;
using vab::rt::registeredFunctions;

TEST(ProgramRegistry, EveryNameIsRegisteredOnce) {
  // A second registration of a name at start-up replaces the first one's meaning.
  EXPECT_EQ(duplicateRegistrations(), std::vector<std::string>{});
  const std::vector<std::string> names = registeredFunctions();
  const std::set<std::string> unique(names.begin(), names.end());
  EXPECT_EQ(unique.size(), names.size());
  std::printf("%zu functions registered\n", names.size());
  // Names that several modules call by name.
  for (const char* n : {"LCDX", "DBSET", "LASTKEY", "INKEY", "R_NYELV", "AKTPATH", "HUPPER", "ERRORLOG"})
    EXPECT_TRUE(unique.count(n)) << n;
}

TEST(ProgramRegistry, TheProgramStarts) {
  // The program refuses to start with a name registered twice.
  const std::string cmd = std::string(VAB_BINARY_DIR) + "/vab --version 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[256];
  while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  EXPECT_EQ(::pclose(p), 0) << out;
  EXPECT_EQ(out.rfind("vab ", 0), 0u) << out;
}

}  // namespace
