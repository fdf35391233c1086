// The IMAP client against a local IMAPS server: the unseen mails come, each once; a certificate
// that does not hold fetches nothing; the login never shows in the trace.
#include "platform/net/imap.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "imap_test_server.h"

namespace vab::net {
namespace {

using testing::ImapTestServer;
using testing::TestPki;

class ImapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("vab-imap-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    pki_ = std::make_unique<TestPki>(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  ImapServer serverFor(const ImapTestServer& s) const {
    ImapServer srv;
    srv.host = "localhost";
    srv.port = s.port();
    srv.user = "rendeles";
    srv.password = "Tit0k-Jelszo";
    srv.caFile = pki_->caFile.string();
    srv.connectTimeoutSeconds = 10;
    srv.timeoutSeconds = 20;
    return srv;
  }
  static std::string mail(int n) {
    return "From: <shop@example.hu>\r\nSubject: Rendelés " + std::to_string(n) + "\r\n\r\nTétel " + std::to_string(n) + "\r\n";
  }

  std::filesystem::path dir_;
  std::unique_ptr<TestPki> pki_;
};

TEST_F(ImapTest, UnseenMailsComeOnceUpToTheLimit) {
  ImapTestServer server(pki_->localhost);
  server.deliver(mail(0), true);  // read before: never fetched
  for (int i = 1; i <= 5; ++i) server.deliver(mail(i));

  const ImapResult first = imapFetchUnseen(serverFor(server), 3);
  ASSERT_TRUE(first.ok) << first.detail;
  ASSERT_EQ(first.messages.size(), 3u);
  EXPECT_EQ(first.messages[0], mail(1));
  EXPECT_EQ(first.messages[2], mail(3));

  const ImapResult second = imapFetchUnseen(serverFor(server), 10);
  ASSERT_TRUE(second.ok) << second.detail;
  ASSERT_EQ(second.messages.size(), 2u);
  EXPECT_EQ(second.messages[0], mail(4));
  EXPECT_EQ(second.messages[1], mail(5));

  const ImapResult empty = imapFetchUnseen(serverFor(server), 10);
  EXPECT_TRUE(empty.ok);
  EXPECT_TRUE(empty.messages.empty());
  for (const auto& m : server.mails()) EXPECT_TRUE(m.seen);

  // Nothing asked: no connection at all.
  const int before = server.connections();
  EXPECT_TRUE(imapFetchUnseen(serverFor(server), 0).ok);
  EXPECT_EQ(server.connections(), before);
}

TEST_F(ImapTest, ACertificateThatDoesNotHoldFetchesNothing) {
  struct Case {
    const char* what;
    testing::TestCert TestPki::*cert;
  };
  for (const Case c : {Case{"untrusted authority", &TestPki::untrusted}, Case{"another host's name", &TestPki::wrongName}}) {
    SCOPED_TRACE(c.what);
    ImapTestServer server((*pki_).*c.cert);
    server.deliver(mail(1));
    const ImapResult r = imapFetchUnseen(serverFor(server), 20);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.messages.empty());
    EXPECT_FALSE(r.detail.empty());
    EXPECT_TRUE(server.commands().empty());  // not a word of the login went
    EXPECT_FALSE(server.mails()[0].seen);
  }
}

TEST_F(ImapTest, ARefusedLoginOrFolderSaysWhyAndTheTraceHidesTheLogin) {
  ImapTestServer server(pki_->localhost);
  server.deliver(mail(1));
  std::vector<std::string> lines;
  ImapServer srv = serverFor(server);
  srv.password = "Rossz-Jelszo";
  const ImapResult refused = imapFetchUnseen(srv, 20, [&](char d, const std::string& l) { lines.push_back(std::string(1, d) + l); });
  EXPECT_FALSE(refused.ok);
  EXPECT_FALSE(refused.detail.empty());
  EXPECT_EQ(refused.detail.find("Rossz-Jelszo"), std::string::npos);
  bool loginSeen = false;
  for (const std::string& l : lines) {
    EXPECT_EQ(l.find("Rossz-Jelszo"), std::string::npos) << l;
    EXPECT_EQ(l.find("rendeles"), std::string::npos) << l;
    loginSeen = loginSeen || l == ">LOGIN ***";
  }
  EXPECT_TRUE(loginSeen);

  srv = serverFor(server);
  srv.folder = "Rendelesek";
  EXPECT_FALSE(imapFetchUnseen(srv, 20).ok);
  srv.folder = "../INBOX";
  const ImapResult bad = imapFetchUnseen(srv, 20);
  EXPECT_FALSE(bad.ok);
  EXPECT_FALSE(server.mails()[0].seen);
}

}  // namespace
}  // namespace vab::net
