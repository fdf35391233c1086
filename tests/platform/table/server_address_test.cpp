// Server addresses: a password is refused in whatever form it is written, before anything goes
// to a server and without being shown; the address's TLS mode and the environment's are honoured.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "database_server.h"
#include "platform/rt/error.h"
#include "platform/rt/task.h"
#include "platform/table/server.h"
#include "platform/table/table.h"

namespace vab::table {
namespace {

constexpr const char* kSecret = "S3cr3tPw";

TEST(ServerAddress, APasswordInAnyFormIsRefusedUnshown) {
  const std::string s = kSecret;
  const std::string refused[] = {
      "postgresql://clerk:" + s + "@db.example/ceg",
      "postgresql://clerk%3A" + s + "@db.example/ceg",
      "postgresql://clerk%3a" + s + "@db.example/ceg",
      "postgresql://:" + s + "@db.example/ceg",
      "postgresql://clerk@db.example/ceg?password=" + s,
      "postgresql://clerk@db.example/ceg?PassWord=" + s,
      "postgresql://clerk@db.example/ceg?pass%77ord=" + s,
      "postgresql://clerk@db.example/ceg?sslmode=require&password=" + s,
      "postgresql://clerk@db.example/ceg password=" + s,
      "postgresql://clerk@db.example/dbname=ceg%20password%20=%20" + s,
      "postgresql://clerk@db.example%20password%3D" + s + "/ceg",
      "postgresql://user=clerk%20password=" + s + "@db.example/ceg",
      // Whatever else follows the database may be a secret typed in the wrong place.
      "postgresql://clerk@db.example/ceg?" + s,
      "postgresql://clerk@db.example/ceg?sslmode=" + s,
  };
  rt::Task task("address");
  rt::TaskScope scope(task);
  for (const std::string& address : refused) {
    SCOPED_TRACE(address);
    try {
      server::parseAddress(address + "/T.DBF");
      ADD_FAILURE() << "taken";
    } catch (const rt::RuntimeError& e) {
      EXPECT_EQ(e.info().genCode, rt::EG_ARG);
      EXPECT_EQ(std::string(e.what()).find(kSecret), std::string::npos);
    }
    // Opening a table there is refused the same way, before any connection (no server needed).
    try {
      OpenSpec spec;
      spec.file = address + "/T.DBF";
      workAreas().use(spec);
      ADD_FAILURE() << "opened";
    } catch (const rt::RuntimeError& e) {
      EXPECT_EQ(e.info().genCode, rt::EG_ARG);
      EXPECT_EQ(e.info().description.find(kSecret), std::string::npos);
      EXPECT_EQ(e.info().fileName.find(kSecret), std::string::npos);
      EXPECT_EQ(std::string(e.what()).find(kSecret), std::string::npos);
    }
  }
  workAreas().closeAll();
}

TEST(ServerAddress, TlsSettingsFollowTheDatabase) {
  const server::Address a =
      server::parseAddress("postgresql://clerk@db.example:5433/ceg?sslmode=verify-full&sslrootcert=%2Fetc%2Fvab%2Froot.crt/VEVO.DBF");
  EXPECT_EQ(a.database, "ceg");
  EXPECT_EQ(a.sslmode, "verify-full");
  EXPECT_EQ(a.sslrootcert, "/etc/vab/root.crt");
  EXPECT_EQ(a.name, "VEVO.DBF");
  EXPECT_EQ(server::pathOf(a.location, "CIKK.DBF"),
            "postgresql://clerk@db.example:5433/ceg?sslmode=verify-full&sslrootcert=%2Fetc%2Fvab%2Froot.crt/CIKK.DBF");
  EXPECT_EQ(server::parseAddress(server::pathOf(a.location, "CIKK.DBF")).sslmode, "verify-full");
}

// The test server speaks no TLS: a session that requires it is refused for that, one that only
// prefers it gets as far as the sign-in (where 127.0.0.1 asks a password nobody gave).
TEST(ServerAddress, TheAddressesTlsModeAndTheEnvironmentsAreHonoured) {
  auto& srv = testing::DatabaseServer::instance();
  ASSERT_TRUE(srv.ok()) << srv.error();
  struct Case {
    const char* what;
    const char* query;  // after the database
    const char* env;    // PGSSLMODE, nullptr: unset
    bool refusedForTls;
  } cases[] = {
      {"neither: preferred", "", nullptr, false},
      {"the address requires it", "?sslmode=require", nullptr, true},
      {"the environment requires it", "", "require", true},
      {"the address's mode over the environment's", "?sslmode=disable", "require", false},
      {"verified", "?sslmode=verify-full&sslrootcert=%2Fnone%2Froot.crt", nullptr, true},
  };
  struct Env {
    ~Env() { ::unsetenv("PGSSLMODE"); }
  } env;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.env) {
      ::setenv("PGSSLMODE", c.env, 1);
    } else {
      ::unsetenv("PGSSLMODE");
    }
    rt::Task task("tls");  // each a window of its own: a session, once made, stays for its window
    rt::TaskScope scope(task);
    std::string why;
    try {
      OpenSpec spec;
      spec.file = srv.tcpLocation("postgres") + c.query + "/T.DBF";
      workAreas().use(spec);
    } catch (const rt::RuntimeError& e) {
      EXPECT_EQ(e.info().genCode, rt::EG_OPEN);
      why = e.info().description;
    }
    ASSERT_FALSE(why.empty()) << "signed in without a password";
    EXPECT_EQ(why.find("SSL") != std::string::npos, c.refusedForTls) << why;
    workAreas().closeAll();
  }
}

}  // namespace
}  // namespace vab::table
