// The connection test over the test web service: the request file under the connection test's
// key, success only for a token of exactly 48 characters; the taxpayer query's file name.
#include "tax/online/connection_test.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "https_test_server.h"
#include "tax/online/exchange_files.h"
#include "tax/online/log_fixture.h"
#include "tax/online/service_post.h"

namespace vab::testing {
namespace {

using rt::Value;
namespace fs = std::filesystem;

class TaxConnectionTest : public TaxLogTest {
 protected:
  TestPki pki_{fs::temp_directory_path()};
  ScopedEnv env_;
  void SetUp() override {
    TaxLogTest::SetUp();
    makeLog();
    openDataDir();
    for (const char* p : {"VAB_ONLINE_INVOICE", "VAB_ONLINE_INVOICE_TEST"})
      for (const char* s : {"_URL", "_CAFILE", "_TIMEOUT"}) env_.unset(std::string(p) + s);
    rt::registerFunction("ONLSZLAREQUEST", [this](rt::Args a) {
      requests.push_back(std::to_string(static_cast<int>(a[1].numberOr(0))) + "|" + a[3].stringOr(""));
      return Value("<request kind=\"" + std::to_string(static_cast<int>(a[1].numberOr(0))) + "\"/>");
    });
    // The transport as far as this test needs it: the request file posted, the answer's token
    // handed back.
    rt::registerFunction("OSXMLFELTOLT", [this](rt::Args a) {
      posted.push_back(a[1].stringOr("") + "|" + std::to_string(static_cast<int>(a[2].numberOr(0))));
      std::string body;
      if (!rt::readFile(tax::exchangePath("xmlkuld/" + a[1].stringOr("")), body)) return Value();
      const net::HttpsReply reply = tax::postToInvoiceService(static_cast<int>(a[2].numberOr(0)), body, false);
      if (!reply.ok()) return Value();
      const size_t at = reply.body.find("<token>"), end = reply.body.find("</token>");
      if (at == std::string::npos || end == std::string::npos) return Value();
      return Value(reply.body.substr(at + 7, end - at - 7));
    });
  }
  std::vector<std::string> requests, posted;
};

TEST_F(TaxConnectionTest, SuccessOnlyForATokenOf48Characters) {
  HttpsTestServer server(pki_.localhost);
  std::string token;
  server.respond([&](const HttpsTestServer::Request&) { return HttpsTestServer::Answer{200, "<a><token>" + token + "</token></a>"}; });
  env_.set("VAB_ONLINE_INVOICE_URL", server.url());
  env_.set("VAB_ONLINE_INVOICE_CAFILE", pki_.caFile.string());
  for (size_t length : {48u, 47u, 49u, 0u}) {
    SCOPED_TRACE(length);
    token = std::string(length, 'k');
    messages.clear();
    tax::OSELESELL();
    EXPECT_EQ(messages, length == 48 ? std::vector<std::string>{"A NAV online számla kommunikáció működik !"}
                                     : std::vector<std::string>{});
  }
  const auto seen = server.requests(4);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].path, "/invoiceService/tokenExchange");
  EXPECT_EQ(seen[0].body, "<request kind=\"5\"/>");
  EXPECT_EQ(requests[0], "5|6PEOLFSEMK");
  EXPECT_EQ(posted[0], "6PEOLFSEMK_T.xml|5");
  // The request file is the owner's only.
  const fs::path file = tax::exchangePath("xmlkuld/6PEOLFSEMK_T.xml");
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(fs::status(file).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);

  // A service that cannot be reached, or no address set: silent.
  env_.unset("VAB_ONLINE_INVOICE_URL");
  messages.clear();
  tax::OSELESELL();
  EXPECT_TRUE(messages.empty());
}

TEST_F(TaxConnectionTest, TheTaxpayerQueryFile) {
  rt::registerFunction("OSXMLFELTOLT", [this](rt::Args a) {
    posted.push_back(a[1].stringOr("") + "|" + std::to_string(static_cast<int>(a[2].numberOr(0))));
    return Value();
  });
  for (const char* bad : {"", "../x", "a/b", "a\\b"}) tax::ONLTAXLEKERD(bad);
  EXPECT_TRUE(posted.empty());
  EXPECT_TRUE(requests.empty());
  tax::ONLTAXLEKERD("12345678");
  EXPECT_EQ(posted, std::vector<std::string>{"TX12345678.xml|4"});
  EXPECT_EQ(requests, std::vector<std::string>{"4|"});
  EXPECT_TRUE(fs::exists(tax::exchangePath("xmlkuld/TX12345678.xml")));
}

}  // namespace
}  // namespace vab::testing
