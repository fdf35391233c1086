#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/rt/strings.h"
#include "util/identity.h"
#include "util_test_support.h"

using namespace vab;
using namespace vab::testing;
using rt::Value;

namespace {

class IdentityTest : public UtilTest {
 protected:
  void SetUp() override {
    UtilTest::SetUp();
    detail::resetIdentity();
    ::unsetenv("HCIM");
  }
  void TearDown() override {
    detail::resetIdentity();
    ::unsetenv("HCIM");
    UtilTest::TearDown();
  }
};

}  // namespace

TEST_F(IdentityTest, StationIdentifierFromTheName) {
  struct Case {
    const char* name;
    const char* id;
  };
  const Case cases[] = {
      {"ABCDEFGHIJKLMNOP", "AEIM"},  {"ABCDEFGHIJKLMNOPQRST", "AEIMQ"}, {"ABCDEFGHIJKLMNO", "ADGJM"},
      {"ABCDEFGHIJKL", "ADGJ"},      {"ABCDEFGHIJK", "ACEGIK"},          {"ABCDEFGHI", "ACEGI"},
      {"ABCDEFGH", "ABCDEFGH"},      {"AB CD", "ABCD"},                  {"Kovács Ödön", "KvcOo"},  {"Ádám Ő", "AdamO"},
      {"Árvíztűrő Tükörfúrógép", "Azoorp"}, {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(stationIdFromName(c.name), c.id) << c.name;
}

TEST_F(IdentityTest, UserNameSources) {
  int asked = 0;
  auto user = [&asked](std::string v) {
    return [&asked, v] {
      ++asked;
      return v;
    };
  };
  EXPECT_EQ(userNameFrom("reg", user("login"), user("host"), ""), "reg");
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(userNameFrom("", user("login"), user("host"), ""), "login");
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(userNameFrom("", user(""), user("host"), ""), "host");
  EXPECT_EQ(userNameFrom("", user(""), user(""), "07"), "");
  // The HCIM rule: a name beginning with USER in any case.
  EXPECT_EQ(userNameFrom("", user("USER"), user("host"), "07"), "US07");
  EXPECT_EQ(userNameFrom("", user("user"), user("host"), "07"), "us07");
  EXPECT_EQ(userNameFrom("", user("UserKovacs"), user("host"), "07"), "Us07");
  EXPECT_EQ(userNameFrom("", user("USER"), user("host"), ""), "USER");
  EXPECT_EQ(userNameFrom("", user("kuser"), user("host"), "07"), "kuser");
}

TEST_F(IdentityTest, LinuxLoginAndHostName) {
  if (const struct passwd* pw = ::getpwuid(::geteuid())) {
    EXPECT_EQ(GETUSER(), pw->pw_name);
  }
  char host[256] = {};
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  EXPECT_EQ(GETSTATION(), std::string(host).substr(0, std::string(host).find('.')).substr(0, 31));
  EXPECT_FALSE(GETSTATION().empty());
  EXPECT_EQ(QUERYREGISTRY(Value(2147483650.0, 0), Value("Network\\Logon"), Value("UserName")), "");
  const std::string who = GETUSER().empty() ? GETSTATION() : GETUSER();
  EXPECT_EQ(NNETWHOAMI(), who);
  EXPECT_EQ(NNETSTAID(), stationIdFromName(who));
  EXPECT_EQ(rt::callFunction("NNETSTAID", std::vector<Value>{}).asString(), NNETSTAID());
}

TEST_F(IdentityTest, HcimIsReadAtTheFirstCall) {
  ::setenv("HCIM", "07", 1);
  const std::string first = NNETWHOAMI();
  ::setenv("HCIM", "99", 1);
  EXPECT_EQ(NNETWHOAMI(), first);  // kept for the run
  detail::resetIdentity();
  const std::string login = GETUSER().empty() ? GETSTATION() : GETUSER();
  const bool userName = rt::upper(login.substr(0, 4)) == "USER";
  EXPECT_EQ(NNETWHOAMI(), userName ? login.substr(0, 2) + "99" : login);
}

TEST_F(IdentityTest, RegistryCallsAnswerAsForAMissingKey) {
  std::vector<Value> open = {Value(2147483650.0, 0), Value("Network\\Logon"), Value(0), Value(1), Value(7)};
  EXPECT_EQ(rt::callFunction("REGOPENKEYEXA", rt::Args(std::span<Value>(open))).asNumber(), 2);
  EXPECT_EQ(open[4].asNumber(), 0);
  EXPECT_EQ(rt::callFunction("REGCLOSEKEY", {Value(0)}).asNumber(), 6);
}

TEST_F(IdentityTest, NetworkModeUnlessSingleUser) {
  EXPECT_TRUE(NETWORK());
  touch("single.usr");
  EXPECT_TRUE(NETWORK());  // decided once per run
  detail::resetIdentity();
  EXPECT_FALSE(NETWORK());
  EXPECT_FALSE(rt::callFunction("NETWORK", std::vector<Value>{}).asLogical());
}

TEST_F(IdentityTest, MainStatusBar) {
  EXPECT_FALSE(ISMAINSTATUS());
  rt::publics::create("oMainStatus", Value());
  EXPECT_TRUE(ISMAINSTATUS());
}
