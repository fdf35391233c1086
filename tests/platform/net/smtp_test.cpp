// The SMTP client against a local TLS mail server: what arrives, and what never leaves in clear.
#include "platform/net/smtp.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "smtp_test_server.h"

namespace vab::net {
namespace {

using testing::ParsedMail;
using testing::SmtpTestServer;
using testing::TestPki;

class SmtpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("vab-smtp-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    pki_ = std::make_unique<TestPki>(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  SmtpServer serverFor(const SmtpTestServer& s) const {
    SmtpServer srv;
    srv.host = "localhost";
    srv.port = s.port();
    srv.user = "mailer";
    srv.password = "Tit0k-Jelszo";
    srv.caFile = pki_->caFile.string();
    srv.connectTimeoutSeconds = 10;
    srv.timeoutSeconds = 20;
    return srv;
  }
  static SmtpMessage message() {
    SmtpMessage m;
    m.from = "szamlazas@example.hu";
    m.to = "vevo@example.com";
    m.subject = "Vozove-Friss Kft. R-17 számú proforma számla megküldése";
    m.body = "Vásárló: Példa Bt.\r\n\r\nTisztelt vásárlónk !\r\n.pont a sor elején";
    std::string pdf = "%PDF-1.4\n";
    for (int i = 0; i < 3000; ++i) pdf += static_cast<char>(i % 256);
    m.attachments.push_back({"ER-17_57.pdf", "application/pdf", pdf});
    return m;
  }

  std::filesystem::path dir_;
  std::unique_ptr<TestPki> pki_;
};

// Commands a client may give before the connection is encrypted.
bool onlyHandshakeInClear(const SmtpTestServer::Session& s) {
  static const std::set<std::string> allowed{"EHLO", "HELO", "STARTTLS", "QUIT"};
  for (const std::string& c : s.clear)
    if (!allowed.count(c.substr(0, c.find(' ')))) return false;
  return true;
}

TEST_F(SmtpTest, DeliversUtf8MimeOverStartTlsWithLogin) {
  SmtpTestServer server(pki_->localhost);
  const SmtpMessage m = message();
  const SmtpResult r = smtpSend(serverFor(server), m);
  ASSERT_TRUE(r.sent) << r.detail;
  const auto sessions = server.sessions();
  ASSERT_EQ(sessions.size(), 1u);
  const auto& s = sessions[0];
  EXPECT_TRUE(s.tls);
  EXPECT_TRUE(s.authed);
  EXPECT_TRUE(onlyHandshakeInClear(s));
  EXPECT_EQ(s.mailFrom, "<szamlazas@example.hu>");
  EXPECT_EQ(s.rcpt, std::vector<std::string>{"<vevo@example.com>"});

  const ParsedMail mail = testing::parseMail(s.data);
  EXPECT_EQ(mail.subject, m.subject);
  EXPECT_EQ(mail.headers.at("to"), "<vevo@example.com>");
  ASSERT_EQ(mail.parts.size(), 2u);
  EXPECT_EQ(mail.parts[0].headers.at("content-type"), "text/plain; charset=UTF-8");
  EXPECT_EQ(mail.parts[0].body, m.body);
  EXPECT_EQ(testing::headerParam(mail.parts[1].headers.at("content-type"), "name"), "ER-17_57.pdf");
  EXPECT_EQ(mail.parts[1].headers.at("content-type").substr(0, 16), "application/pdf;");
  EXPECT_EQ(testing::headerParam(mail.parts[1].headers.at("content-disposition"), "filename"), "ER-17_57.pdf");
  EXPECT_EQ(mail.parts[1].body, m.attachments[0].data);
}

TEST_F(SmtpTest, RefusalsAndBadCertificatesSendNothing) {
  struct Case {
    const char* what;
    testing::TestCert TestPki::*cert;
    bool startTls, auth, rcpt;
    const char* why;  // in the detail the user is shown
  };
  const Case cases[] = {
      {"login refused", &TestPki::localhost, true, false, true, "535"},
      {"recipient refused", &TestPki::localhost, true, true, false, "550"},
      {"certificate for another name", &TestPki::wrongName, true, true, true, "host name"},
      {"untrusted authority", &TestPki::untrusted, true, true, true, "issuer"},
      {"no STARTTLS", &TestPki::localhost, false, true, true, "STARTTLS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SmtpTestServer::Config cfg{(*pki_).*c.cert};
    cfg.offerStartTls = c.startTls;
    cfg.acceptAuth = c.auth;
    cfg.acceptRcpt = c.rcpt;
    SmtpTestServer server(cfg);
    const SmtpResult r = smtpSend(serverFor(server), message());
    EXPECT_FALSE(r.sent);
    EXPECT_FALSE(r.detail.empty());
    EXPECT_NE(r.detail.find(c.why), std::string::npos) << r.detail;
    EXPECT_EQ(r.detail.find("Tit0k-Jelszo"), std::string::npos);
    const auto sessions = server.sessions();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_TRUE(sessions[0].data.empty());
    EXPECT_TRUE(onlyHandshakeInClear(sessions[0]));
    // A certificate that does not hold is refused before any word of the login goes.
    if (c.cert != &TestPki::localhost || !c.startTls) {
      EXPECT_TRUE(sessions[0].authUser.empty());
    }
  }
}

TEST_F(SmtpTest, TheTraceAndStderrNeverCarryTheLogin) {
  SmtpTestServer server(pki_->localhost);
  std::vector<std::string> lines;
  const std::filesystem::path errFile = dir_ / "stderr.txt";
  const int saved = ::dup(2);
  const int fd = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(fd, 2);
  const SmtpResult r = smtpSend(serverFor(server), message(), [&](char d, const std::string& l) { lines.push_back(d + l); });
  ::dup2(saved, 2);
  ::close(fd);
  ::close(saved);
  ASSERT_TRUE(r.sent) << r.detail;
  std::ostringstream all;
  for (const auto& l : lines) all << l << "\n";
  all << std::ifstream(errFile).rdbuf();
  const std::string text = all.str();
  EXPECT_NE(text.find(">MAIL FROM:<szamlazas@example.hu>"), std::string::npos) << text;
  EXPECT_NE(text.find(">AUTH ***"), std::string::npos) << text;
  for (const std::string& secret : {std::string("Tit0k-Jelszo"), base64Encode("Tit0k-Jelszo"),
                                    base64Encode(std::string("\0mailer\0Tit0k-Jelszo", 20)),
                                    base64Encode(std::string("mailer\0mailer\0Tit0k-Jelszo", 26))})
    EXPECT_EQ(text.find(secret), std::string::npos) << secret;
}

TEST(SmtpText, HostPortAddressesAndHeaderWords) {
  struct HP {
    const char* text;
    bool ok;
    const char* host;
    long port;
  };
  for (const HP& c : {HP{"mail.example.hu", true, "mail.example.hu", 587}, HP{"mail.example.hu:2525", true, "mail.example.hu", 2525},
                      HP{"[::1]:25", true, "::1", 25}, HP{"::1", true, "::1", 587}, HP{"host:0", false, "", 0},
                      HP{"host:99999", false, "", 0}, HP{"a b:25", false, "", 0}, HP{"", false, "", 0},
                      HP{"evil/path:25", false, "", 0}}) {
    std::string host;
    long port = 0;
    EXPECT_EQ(splitHostPort(c.text, 587, host, port), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(host, c.host);
      EXPECT_EQ(port, c.port);
    }
  }
  for (const char* good : {"a@b.hu", "first.last+tag@sub.example.com"}) EXPECT_TRUE(plainAddress(good)) << good;
  for (const char* bad : {"", "ab.hu", "@b.hu", "a@", "a@b@c", "a@b.hu\r\nRCPT TO:<x@y>", "a@b.hu,c@d.hu", "A <a@b.hu>",
                          "a b@c.hu"})
    EXPECT_FALSE(plainAddress(bad)) << bad;

  EXPECT_EQ(encodeHeaderText("Plain subject"), "Plain subject");
  const std::string longText = "Vozove-Friss Kft. 1234567 számú proforma számla megküldése – árvíztűrő tükörfúrógép";
  const std::string enc = encodeHeaderText(longText + "\r\nBcc: x@y.hu");
  EXPECT_EQ(enc.find("\r\nBcc"), std::string::npos);
  std::istringstream in(enc);
  for (std::string l; std::getline(in, l);) EXPECT_LE(("Subject: " + l).size(), 77u) << l;
  EXPECT_EQ(testing::decodeWords(enc), longText + "  Bcc: x@y.hu");
  EXPECT_EQ(base64Encode(""), "");
  EXPECT_EQ(base64Encode("ab"), "YWI=");
  EXPECT_EQ(base64Encode("abc"), "YWJj");
}

}  // namespace
}  // namespace vab::net
