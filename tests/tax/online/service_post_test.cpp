// Requests to the online invoice service go to the address of the settings, by kind, and nowhere
// when no address is set (the test web service on the loopback interface stands for it).
#include "tax/online/service_post.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "https_test_server.h"

namespace vab::tax {
namespace {

using testing::HttpsTestServer;
using testing::ScopedEnv;
using testing::TestPki;

class TaxServicePost : public ::testing::Test {
 protected:
  TestPki pki_{std::filesystem::temp_directory_path()};
  ScopedEnv env_;
  void SetUp() override {
    for (const char* p : {"VAB_ONLINE_INVOICE", "VAB_ONLINE_INVOICE_TEST"})
      for (const char* s : {"_URL", "_CAFILE", "_TIMEOUT"}) env_.unset(std::string(p) + s);
  }
};

TEST_F(TaxServicePost, EachKindGoesToItsOperation) {
  HttpsTestServer server(pki_.localhost);
  server.respond([](const HttpsTestServer::Request& r) { return HttpsTestServer::Answer{200, "<re>" + r.path + "</re>"}; });
  env_.set("VAB_ONLINE_INVOICE_URL", server.url());
  env_.set("VAB_ONLINE_INVOICE_CAFILE", pki_.caFile.string());
  const struct {
    int kind;
    const char* path;
  } cases[] = {{1, "/invoiceService/manageInvoice"},
               {2, "/invoiceService/queryInvoiceData"},
               {3, "/invoiceService/queryInvoiceStatus"},
               {4, "/invoiceService/queryTaxpayer"},
               {5, "/invoiceService/tokenExchange"}};
  for (const auto& c : cases) {
    const net::HttpsReply reply = postToInvoiceService(c.kind, "<kind>" + std::to_string(c.kind) + "</kind>", false);
    EXPECT_TRUE(reply.ok()) << c.kind << ": " << reply.detail;
    EXPECT_EQ(reply.body, std::string("<re>") + c.path + "</re>");
  }
  const auto seen = server.requests(5);
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[4].body, "<kind>5</kind>");
  EXPECT_EQ(seen[4].headers.at("content-type"), "application/xml; charset=utf-8");
}

TEST_F(TaxServicePost, NoAddressOrKindSendsNothing) {
  HttpsTestServer server(pki_.localhost);
  server.respond([](const HttpsTestServer::Request&) { return HttpsTestServer::Answer{200, "<ok/>"}; });
  // The production address set does not serve the test service, and the reverse.
  env_.set("VAB_ONLINE_INVOICE_URL", server.url());
  env_.set("VAB_ONLINE_INVOICE_CAFILE", pki_.caFile.string());
  const net::HttpsReply test = postToInvoiceService(5, "<a/>", true);
  EXPECT_FALSE(test.sent);
  EXPECT_NE(test.detail.find("VAB_ONLINE_INVOICE_TEST_URL"), std::string::npos) << test.detail;
  const net::HttpsReply badKind = postToInvoiceService(6, "<a/>", false);
  EXPECT_FALSE(badKind.sent);
  EXPECT_FALSE(badKind.detail.empty());
  env_.unset("VAB_ONLINE_INVOICE_URL");
  const net::HttpsReply none = postToInvoiceService(5, "<a/>", false);
  EXPECT_FALSE(none.sent);
  EXPECT_NE(none.detail.find("VAB_ONLINE_INVOICE_URL"), std::string::npos) << none.detail;
  EXPECT_EQ(server.connections(), 0u);
  // The test service's own address works for it.
  env_.set("VAB_ONLINE_INVOICE_TEST_URL", server.url());
  env_.set("VAB_ONLINE_INVOICE_TEST_CAFILE", pki_.caFile.string());
  EXPECT_TRUE(postToInvoiceService(3, "<a/>", true).ok());
}

}  // namespace
}  // namespace vab::tax
