// The HTTPS client against the test web service on the loopback interface.
#include <gtest/gtest.h>

#include <filesystem>

#include "https_test_server.h"
#include "platform/net/https.h"

namespace vab::net {
namespace {

using testing::HttpsTestServer;
using testing::ScopedEnv;
using testing::TestPki;

class NetHttps : public ::testing::Test {
 protected:
  std::filesystem::path dir_ = std::filesystem::temp_directory_path();
  TestPki pki_{dir_};

  HttpsService service(const HttpsTestServer& server) const {
    HttpsService s;
    s.url = server.url();
    s.caFile = pki_.caFile.string();
    s.timeoutSeconds = 20;
    return s;
  }
  static HttpsRequest request(const std::string& path, const std::string& body) {
    HttpsRequest r;
    r.path = path;
    r.body = body;
    return r;
  }
};

TEST_F(NetHttps, PostsToTheTrustedServiceAndReadsItsAnswer) {
  HttpsTestServer server(pki_.localhost);
  server.queue({200, "<answer>kész</answer>", {}, "application/xml;charset=UTF-8"});
  HttpsRequest r = request("/invoiceService/tokenExchange", "<?xml version=\"1.0\"?><req>ő</req>");
  r.headers = {"Accept: application/xml"};
  const HttpsReply reply = httpsPost(service(server), r);
  EXPECT_TRUE(reply.ok()) << reply.detail;
  EXPECT_TRUE(reply.sent);
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, "<answer>kész</answer>");
  const auto seen = server.requests(1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].path, "/invoiceService/tokenExchange");
  EXPECT_EQ(seen[0].headers.at("content-type"), "application/xml; charset=utf-8");
  EXPECT_EQ(seen[0].headers.at("accept"), "application/xml");
  EXPECT_EQ(seen[0].body, r.body);
}

TEST_F(NetHttps, RefusesAForeignCertificateOrAnotherHost) {
  const struct {
    const char* what;
    const testing::TestCert* cert;
    bool withCaFile;
  } cases[] = {
      {"made by an authority the client does not trust", &pki_.untrusted, true},
      {"made out to another host", &pki_.wrongName, true},
      {"the test authority is not in the system's store", &pki_.localhost, false},
  };
  for (const auto& c : cases) {
    HttpsTestServer server(*c.cert);
    server.queue({200, "<answer/>"});
    HttpsService s = service(server);
    if (!c.withCaFile) s.caFile.clear();
    const HttpsReply reply = httpsPost(s, request("/x", "secret body"));
    EXPECT_FALSE(reply.answered) << c.what;
    EXPECT_FALSE(reply.ok()) << c.what;
    EXPECT_TRUE(reply.body.empty()) << c.what;
    EXPECT_FALSE(reply.detail.empty()) << c.what;
    EXPECT_TRUE(server.requests(0, 0).empty()) << c.what << ": no request reached the server";
  }
}

TEST_F(NetHttps, ErrorStatusIsReportedWithItsBody) {
  HttpsTestServer server(pki_.localhost);
  server.queue({500, "<GeneralErrorResponse><message>belső hiba</message></GeneralErrorResponse>"});
  const HttpsReply reply = httpsPost(service(server), request("/invoiceService/manageInvoice", "<a/>"));
  EXPECT_TRUE(reply.answered);
  EXPECT_FALSE(reply.ok());
  EXPECT_EQ(reply.status, 500);
  EXPECT_EQ(reply.detail, "HTTP 500");
  EXPECT_NE(reply.body.find("belső hiba"), std::string::npos);
}

TEST_F(NetHttps, ARedirectIsNotFollowed) {
  HttpsTestServer server(pki_.localhost);
  server.queue({302, "", {"Location: " + server.url() + "/elsewhere"}});
  server.queue({200, "<followed/>"});
  const HttpsReply reply = httpsPost(service(server), request("/invoiceService/queryInvoiceStatus", "<a/>"));
  EXPECT_EQ(reply.status, 302);
  EXPECT_FALSE(reply.ok());
  EXPECT_EQ(reply.body.find("followed"), std::string::npos);
  const auto seen = server.requests(2, 1);
  ASSERT_EQ(seen.size(), 1u) << "only the first address was asked";
  EXPECT_EQ(seen[0].path, "/invoiceService/queryInvoiceStatus");
}

TEST_F(NetHttps, NoAddressSetSaysSoAndSendsNothing) {
  ScopedEnv env;
  env.unset("VAB_NETTEST_URL");
  env.set("VAB_NETTEST_CAFILE", pki_.caFile.string());
  HttpsService s;
  std::string why;
  EXPECT_FALSE(httpsServiceFromSettings("VAB_NETTEST", s, why));
  EXPECT_NE(why.find("VAB_NETTEST_URL"), std::string::npos) << why;
  env.set("VAB_NETTEST_URL", "   ");
  why.clear();
  EXPECT_FALSE(httpsServiceFromSettings("VAB_NETTEST", s, why));
  EXPECT_FALSE(why.empty());

  HttpsTestServer server(pki_.localhost);
  server.queue({200, "<answer/>"});
  const std::string port = std::to_string(server.port());
  const struct {
    const char* what;
    std::string url;
    bool loopbackHttp;
  } refused[] = {
      {"no address", "", false},
      {"plain http to a https-only service", "http://127.0.0.1:" + port, false},
      {"plain http off the loopback interface", "http://example.invalid:" + port, true},
      {"another scheme", "ftp://127.0.0.1:" + port, true},
  };
  for (const auto& c : refused) {
    HttpsService bad = service(server);
    bad.url = c.url;
    bad.loopbackHttp = c.loopbackHttp;
    const HttpsReply reply = httpsPost(bad, request("/x", "<a/>"));
    EXPECT_FALSE(reply.sent) << c.what;
    EXPECT_FALSE(reply.answered) << c.what;
    EXPECT_FALSE(reply.detail.empty()) << c.what;
  }
  EXPECT_EQ(server.connections(), 0u) << "nothing reached the server";
}

TEST_F(NetHttps, AddressAuthorityAndTimeOutFromTheSettings) {
  HttpsTestServer server(pki_.localhost);
  server.respond([](const HttpsTestServer::Request& r) {
    if (r.path == "/slow/x") std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    return HttpsTestServer::Answer{200, "<ok/>"};
  });
  ScopedEnv env;
  env.set("VAB_NETTEST_URL", server.url() + "/");
  env.set("VAB_NETTEST_CAFILE", pki_.caFile.string());
  env.set("VAB_NETTEST_TIMEOUT", "1");
  HttpsService s;
  std::string why;
  ASSERT_TRUE(httpsServiceFromSettings("VAB_NETTEST", s, why)) << why;
  EXPECT_EQ(s.timeoutSeconds, 1);
  EXPECT_LE(s.connectTimeoutSeconds, 1);
  const HttpsReply fast = httpsPost(s, request("/invoiceService/queryTaxpayer", "<a/>"));
  EXPECT_TRUE(fast.ok()) << fast.detail;
  EXPECT_EQ(server.requests(1).at(0).path, "/invoiceService/queryTaxpayer") << "one slash between address and path";
  const auto started = std::chrono::steady_clock::now();
  const HttpsReply slow = httpsPost(s, request("slow/x", "<a/>"));
  EXPECT_FALSE(slow.answered);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2400)) << "the time-out of the settings";
  // A fraction of a second, with a point whatever the locale; anything else keeps the default.
  const struct {
    const char* setting;
    long seconds, milliseconds;
  } timeouts[] = {{"2", 2, 0}, {"0.25", 1, 250}, {"2.5", 3, 2500}, {"0.05", 1, 50}, {"1,5", 60, 0}, {"0", 60, 0},
                  {"0.0", 60, 0}, {"x", 60, 0}, {"-1", 60, 0}};
  for (const auto& t : timeouts) {
    env.set("VAB_NETTEST_TIMEOUT", t.setting);
    ASSERT_TRUE(httpsServiceFromSettings("VAB_NETTEST", s, why));
    EXPECT_EQ(s.timeoutSeconds, t.seconds) << t.setting;
    EXPECT_EQ(s.timeoutMilliseconds, t.milliseconds) << t.setting;
  }
  // Without the authority of the settings the test certificate is not trusted.
  env.unset("VAB_NETTEST_CAFILE");
  ASSERT_TRUE(httpsServiceFromSettings("VAB_NETTEST", s, why));
  EXPECT_FALSE(httpsPost(s, request("/x", "<a/>")).answered);
}

}  // namespace
}  // namespace vab::net
