// The pro-forma e-mail through the mail module to a local TLS mail server: what the customer
// gets, what is kept in the settings record, and what is refused or fails without a word in
// clear.
#include "sales/proforma/email.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "other_workstation.h"
#include "platform/gui/testdriver.h"
#include "platform/net/smtp.h"
#include "sales/sales_fixture.h"
#include "smtp_test_server.h"
#include "util/libraries.h"
#include "util/scrambler.h"
#include "util/workarea_save.h"

namespace vab::testing {
namespace {

using rt::Value;

constexpr const char* kPassword = "Tit0k-Jelszo";
// The order number as DATATOSTR gives the N 10 field: ten wide, blanks before the digits.
constexpr const char* kPdfName = "E      1234_57.pdf";

bool onlyHandshakeInClear(const SmtpTestServer::Session& s) {
  static const std::set<std::string> allowed{"EHLO", "HELO", "STARTTLS", "QUIT"};
  for (const std::string& c : s.clear)
    if (!allowed.count(c.substr(0, c.find(' ')))) return false;
  return true;
}

class ProformaEmail : public SalesTest {
 protected:
  void SetUp() override {
    openData("pfmail");
    // The copy lies in "ESZLAPDF" inside the data directory: no installation folder above it.
    env_.set("VAB_INSTALL_FOLDER", "NINCSILYENMAPPA");
    for (const char* n : {"VAB_SMTP_HOST", "VAB_SMTP_USER", "VAB_SMTP_PASSWORD", "VAB_SMTP_CAFILE", "VAB_SMTP_TRACE",
                          "VAB_SMTP_TIMEOUT", "VAB_MAIL_FROM", "VAB_FIRM_NAME", "VAB_FIRM_BANK", "VAB_FIRM_TOWN",
                          "VAB_FIRM_STREET", "VAB_FIRM_PHONES", "VAB_FIRM_MOBILE"})
      env_.unset(n);
    // The firm the letters go out for; the site record of these tests has no firm name.
    env_.set("VAB_FIRM_NAME", "Vozove-Friss Kft.");
    pki_ = std::make_unique<TestPki>(dir_);
    seedTable("partner", std::vector<Row>{{{"PSZAM", Value(57)}, {"PNEV", Value("Példa Bt.")}}});
    seedTable("rendfej", std::vector<Row>{{{"RRENDSZAM", Value(1234)}, {"RFIZETOKOD", Value(57)}}});
    settings_ = rt::callFunction("ZTMAILFILE");
    rt::publics::set("ztmailT", settings_);
    appendRecord("ztmailT", Row{{"HONNAN", Value("szamlazas@vozove.hu")}, {"HOVA", Value("regi@cim.hu")}});
    DB_IO(settings_, DBIO_CLOSE);
    std::filesystem::create_directories(data_ / "ESZLAPDF");
    pdf_ = "%PDF-1.4\n";
    for (int i = 0; i < 5000; ++i) pdf_ += static_cast<char>((i * 7) % 256);
    std::ofstream(data_ / "ESZLAPDF" / kPdfName, std::ios::binary) << pdf_;
    const auto box = [this](rt::Args a) {
      messages.push_back(a[3].stringOr(""));
      if (onBox) onBox();
      return Value(reply == "yes" ? a[5].stringOr("").substr(0, 1) : reply);
    };
    rt::registerFunction("RMESSAGEBOX", box);
    rt::registerFunction("MESSAGEBOX", box);
  }

  void serverEnv(const SmtpTestServer& s) {
    env_.set("VAB_SMTP_HOST", "localhost:" + std::to_string(s.port()));
    env_.set("VAB_SMTP_USER", "mailer");
    env_.set("VAB_SMTP_PASSWORD", ENCRYPT(kPassword, 1));
    env_.set("VAB_SMTP_CAFILE", pki_->caFile.string());
    env_.set("VAB_SMTP_TIMEOUT", "20");
  }
  // The order current, as the order list leaves it.
  void onOrder() {
    ASSERT_TRUE(DBSELECT(rt::publics::get("rendfej")));
    table::workAreas().currentArea()->goTop();
  }
  bool send(const std::string& address, Value* file = nullptr) {
    onOrder();
    return proforma::EMAILKULD(Value(address), file);
  }
  std::string hova() {
    Value save;
    std::string v;
    if (DBSET(settings_, save, Value(0)))
      if (table::WorkArea* w = table::workAreas().currentArea()) {
        w->goTo(1);
        v = std::string(rt::rtrim(w->fieldGet("HOVA").stringOr("")));
      }
    if (save.isArray()) DBREST(save);
    return v;
  }
  // Another workstation can lock the settings record: nobody holds it any more.
  bool settingsFree() {
    OtherWorkstation other(data_ / "ZT_MAIL.DBF", OtherWorkstation::Holds::Record, 1);
    return other.took();
  }

  ScopedEnv env_;
  std::unique_ptr<TestPki> pki_;
  Value settings_;
  std::string pdf_;
  std::vector<std::string> messages;
  std::string reply = "N";
  std::function<void()> onBox;
};

TEST_F(ProformaEmail, ThePdfGoesToTheCustomerAndTheAddressIsKept) {
  SmtpTestServer server(pki_->localhost);
  serverEnv(server);
  Value file;
  onOrder();
  const int caller = table::workAreas().current();
  ASSERT_TRUE(proforma::EMAILKULD(Value("vevo@example.com"), &file)) << (messages.empty() ? "" : messages[0]);
  EXPECT_EQ(table::workAreas().current(), caller);
  EXPECT_EQ(file.stringOr(""), (data_ / "ESZLAPDF" / kPdfName).string());
  EXPECT_TRUE(messages.empty());

  const auto sessions = server.sessions();
  ASSERT_EQ(sessions.size(), 1u);
  const auto& s = sessions[0];
  EXPECT_TRUE(s.tls && s.authed);
  EXPECT_TRUE(onlyHandshakeInClear(s));
  EXPECT_EQ(s.mailFrom, "<szamlazas@vozove.hu>");
  EXPECT_EQ(s.rcpt, std::vector<std::string>{"<vevo@example.com>"});
  const ParsedMail mail = parseMail(s.data);
  EXPECT_EQ(mail.subject, "Vozove-Friss Kft.       1234 számú proforma számla megküldése");
  int pdfParts = 0;
  for (const MailPart& p : mail.parts) {
    const std::string type = p.headers.count("content-type") ? p.headers.at("content-type") : "";
    if (type.rfind("text/plain; charset=UTF-8", 0) == 0) {
      EXPECT_EQ(p.body.substr(0, p.body.find("\r\nCsatoltan")),
                "Vásárló: Példa Bt.\r\n\r\nTisztelt vásárlónk !\r\n");
    } else if (type.rfind("application/pdf", 0) == 0) {
      ++pdfParts;
      EXPECT_EQ(headerParam(p.headers.at("content-disposition"), "filename"), kPdfName);
      EXPECT_EQ(p.body, pdf_);
    }
  }
  EXPECT_EQ(pdfParts, 1);
  EXPECT_EQ(mail.parts.size(), 2u);
  EXPECT_EQ(hova(), "vevo@example.com");
  EXPECT_TRUE(settingsFree());
}

TEST_F(ProformaEmail, AnAddressLongerThanTheFieldArrivesWholeAndLeavesTheFieldAlone) {
  SmtpTestServer server(pki_->localhost);
  serverEnv(server);
  struct Case {
    std::string address;
    std::string stored;
  };
  const Case cases[] = {{"vevo.hosszu30@peldaceg-kft.com", "vevo.hosszu30@peldaceg-kft.com"},  // 30: fits
                        {"vevo.nagyon.hosszu@peldaceg-kft.com", "vevo.hosszu30@peldaceg-kft.com"}};  // 35: kept
  size_t n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    ASSERT_TRUE(send(c.address));
    const auto sessions = server.sessions(++n);
    ASSERT_EQ(sessions.size(), n);
    EXPECT_EQ(sessions.back().rcpt, std::vector<std::string>{"<" + c.address + ">"});
    EXPECT_EQ(parseMail(sessions.back().data).headers.at("to"), "<" + c.address + ">");
    EXPECT_EQ(hova(), c.stored);
  }
  EXPECT_TRUE(messages.empty());
}

TEST_F(ProformaEmail, AnAddressThatCouldCarryMoreIsRefusedBeforeAnythingIsWritten) {
  SmtpTestServer server(pki_->localhost);
  serverEnv(server);
  for (const char* bad : {"vevo@example.com\r\nBcc: mas@example.com", "vevo@example.com\n", "\rvevo@example.com",
                          "vevo.example.com", "vevo@example.com, mas@example.com", "Vevő <vevo@example.com>", ""}) {
    SCOPED_TRACE(bad);
    messages.clear();
    EXPECT_FALSE(send(bad));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Hibás e-mail cím !");
    EXPECT_EQ(hova(), "regi@cim.hu");
  }
  EXPECT_TRUE(server.sessions(1, 0).empty());
  EXPECT_TRUE(settingsFree());
}

TEST_F(ProformaEmail, RefusalsAndBadCertificatesAnswerFalseWithAMessageAndNothingInClear) {
  struct Case {
    const char* what;
    TestCert TestPki::*cert;
    bool startTls, auth, rcpt;
  };
  const Case cases[] = {
      {"login refused", &TestPki::localhost, true, false, true},
      {"recipient refused", &TestPki::localhost, true, true, false},
      {"certificate for another name", &TestPki::wrongName, true, true, true},
      {"untrusted authority", &TestPki::untrusted, true, true, true},
      {"no STARTTLS", &TestPki::localhost, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    {
      SmtpTestServer::Config cfg((*pki_).*c.cert);
      cfg.offerStartTls = c.startTls;
      cfg.acceptAuth = c.auth;
      cfg.acceptRcpt = c.rcpt;
      SmtpTestServer server(cfg);
      serverEnv(server);
      EXPECT_FALSE(send("vevo@example.com"));
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0].rfind("Az e-mail nem ment el !|", 0), 0u) << messages[0];
      EXPECT_EQ(messages[0].find(kPassword), std::string::npos);
      const auto sessions = server.sessions();
      ASSERT_EQ(sessions.size(), 1u);
      EXPECT_TRUE(sessions[0].data.empty());
      EXPECT_TRUE(onlyHandshakeInClear(sessions[0]));
    }
    EXPECT_TRUE(settingsFree());
  }
}

TEST_F(ProformaEmail, ThePasswordIsInNoTraceMessageOrFile) {
  env_.set("VAB_SMTP_TRACE", "1");
  const std::filesystem::path errFile = dir_ / "stderr.txt";
  const int saved = ::dup(2);
  const int fd = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(fd, 2);
  bool sent = false;
  {
    SmtpTestServer server(pki_->localhost);
    serverEnv(server);
    sent = send("vevo@example.com");
  }
  {
    SmtpTestServer::Config cfg(pki_->localhost);
    cfg.acceptAuth = false;
    SmtpTestServer server(cfg);
    serverEnv(server);
    send("vevo@example.com");
  }
  ::dup2(saved, 2);
  ::close(fd);
  ::close(saved);
  EXPECT_TRUE(sent);
  std::ostringstream all;
  for (const auto& m : messages) all << m << "\n";
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir_))
    if (e.is_regular_file()) all << std::ifstream(e.path(), std::ios::binary).rdbuf();
  const std::string text = all.str();
  EXPECT_NE(text.find("SMTP > MAIL FROM:<szamlazas@vozove.hu>"), std::string::npos);  // the trace was on
  for (const std::string& secret : {std::string(kPassword), net::base64Encode(kPassword),
                                    net::base64Encode(std::string("\0mailer\0", 8) + kPassword)})
    EXPECT_EQ(text.find(secret), std::string::npos) << secret;
}

TEST_F(ProformaEmail, WithoutTheMailModuleThePlainBoxAndNothingWritten) {
  struct PutBack {
    std::map<std::string, rt::NativeFn> fns = libraryModuleFunctions("ZT_MAIL");
    ~PutBack() {
      if (!fns.empty()) registerLibraryModule("ZT_MAIL", fns);
    }
  } putBack;
  ASSERT_FALSE(putBack.fns.empty());  // the program's own module is there
  unregisterLibraryModule("ZT_MAIL");
  bool result = true;
  auto t = gui::test::startThread([&] {
    onOrder();
    result = proforma::EMAILKULD(Value("vevo@example.com"));
  });
  auto box = gui::test::waitWindow(*t);
  ASSERT_TRUE(box);
  const std::vector<std::string> texts = gui::test::texts(*box);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "ZT_MAIL betöltési hiba!"), texts.end());
  gui::test::sendKey(*t, 13);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t));
  EXPECT_FALSE(result);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(hova(), "regi@cim.hu");
}

TEST_F(ProformaEmail, ARecordHeldElsewhereWaitsAsksAndIsAlwaysGivenBack) {
  {
    OtherWorkstation other(data_ / "ZT_MAIL.DBF", OtherWorkstation::Holds::Record, 1);
    ASSERT_TRUE(other.took());
    // Given up at the question: nothing is sent or written.
    EXPECT_FALSE(send("vevo@example.com"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Megkíséreljem mégegyszer ?"), std::string::npos) << messages[0];
    EXPECT_EQ(hova(), "regi@cim.hu");
    // The other workstation lets go while the question is open; the retry gets the record.
    SmtpTestServer server(pki_->localhost);
    serverEnv(server);
    onBox = [&] { other.release(); };
    reply = "yes";
    EXPECT_TRUE(send("vevo@example.com"));
    EXPECT_EQ(messages.size(), 2u);
    ASSERT_EQ(server.sessions().size(), 1u);
    EXPECT_FALSE(server.sessions()[0].data.empty());
  }
  EXPECT_EQ(hova(), "vevo@example.com");
  EXPECT_TRUE(settingsFree());
}

TEST_F(ProformaEmail, NoSettingsRecordNoOrderNoServer) {
  SmtpTestServer server(pki_->localhost);
  serverEnv(server);
  // No order current.
  table::workAreas().select(0);
  EXPECT_FALSE(proforma::EMAILKULD(Value("vevo@example.com")));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Nincs kiválasztott rendelés !");
  // No server set: the module says so.
  env_.unset("VAB_SMTP_HOST");
  EXPECT_FALSE(send("vevo@example.com"));
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1], "A levelezőszerver nincs beállítva (VAB_SMTP_HOST) !");
  EXPECT_TRUE(settingsFree());
  // A settings table without a record.
  serverEnv(server);
  DB_IO(settings_, DBIO_CLOSE);
  std::filesystem::remove(data_ / "ZT_MAIL.DBF");
  rt::callFunction("ZTMAILFILE");  // made again, empty
  EXPECT_FALSE(send("vevo@example.com"));
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[2], "A levelezés beállításai hiányoznak (ZT_MAIL üres) !");
  EXPECT_TRUE(server.sessions(1, 0).empty());
}

TEST_F(ProformaEmail, WithoutAFirmNameTheSettingIsNamedAndNoMailGoes) {
  SmtpTestServer server(pki_->localhost);
  serverEnv(server);
  env_.unset("VAB_FIRM_NAME");
  for (const char* blank : {"", "   "}) {
    SCOPED_TRACE(std::string("'") + blank + "'");
    if (*blank) env_.set("VAB_FIRM_NAME", blank);
    messages.clear();
    EXPECT_FALSE(send("vevo@example.com"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("VAB_FIRM_NAME"), std::string::npos) << messages[0];
    EXPECT_EQ(hova(), "regi@cim.hu");
  }
  EXPECT_TRUE(server.sessions(1, 0).empty());
  EXPECT_TRUE(settingsFree());
  // Named in the site record, the letter goes.
  rt::registerFunction("TELEPMEZO", [](rt::Args a) { return Value(a[1].numberOr(0) == 3 ? "Teszt Kereskedő Kft." : ""); });
  messages.clear();
  ASSERT_TRUE(send("vevo@example.com")) << (messages.empty() ? "" : messages[0]);
  const auto sessions = server.sessions();
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(parseMail(sessions[0].data).subject, "Teszt Kereskedő Kft.       1234 számú proforma számla megküldése");
}

TEST(ProformaEmailText, FirmDataFromTheSiteRecordElseTheSettings) {
  ScopedEnv env;
  for (const char* n : {"VAB_FIRM_NAME", "VAB_FIRM_BANK", "VAB_FIRM_TOWN", "VAB_FIRM_STREET", "VAB_FIRM_PHONES"}) env.unset(n);
  env.set("VAB_FIRM_MOBILE", "+36 30 333 3333");
  proforma::FirmData f = proforma::firmData();
  EXPECT_EQ(f.name, "");  // no name of another firm stands in
  env.set("VAB_FIRM_NAME", "Vozove-Friss Kft.");
  f = proforma::firmData();
  EXPECT_EQ(f.name, "Vozove-Friss Kft.");
  EXPECT_EQ(proformaSubject(f, "R-17"), "Vozove-Friss Kft. R-17 számú proforma számla megküldése");
  env.set("VAB_FIRM_BANK", "11111111-22222222");
  env.set("VAB_FIRM_TOWN", "6000 Kecskemét");
  env.set("VAB_FIRM_STREET", "Fő utca 1.");
  env.set("VAB_FIRM_PHONES", "76/111-111, 76/222-222");
  f = proforma::firmData();
  EXPECT_EQ(proforma::proformaBody(f, "R-17", "Példa Bt."),
            "Vásárló: Példa Bt.\r\n\r\nTisztelt vásárlónk !\r\n\r\n"
            "Csatoltan megküldjük R-17 számú proforma számláját.\r\n"
            "Bankszámlaszám: 11111111-22222222\r\n\r\nVozove-Friss Kft.\r\nSzámlázás\r\n6000 Kecskemét\r\n"
            "Fő utca 1.\r\nTel.: 76/111-111, 76/222-222\r\nMobil.: +36 30 333 3333");
  // The site record comes first.
  rt::registerFunction("TELEPMEZO", [](rt::Args a) {
    switch (static_cast<int>(a[1].numberOr(0))) {
      case 3: return Value("Teszt Kereskedő Kft.                    ");
      case 4: return Value("1111 Budapest, Kossuth tér 2.");
      case 6: return Value("1/333-3333");
      case 8: return Value("33333333-44444444");
      default: return Value("");
    }
  });
  f = proforma::firmData();
  EXPECT_EQ(f.name, "Teszt Kereskedő Kft.");
  EXPECT_EQ(f.bank, "33333333-44444444");
  EXPECT_EQ(f.town, "1111 Budapest");
  EXPECT_EQ(f.street, "Kossuth tér 2.");
  EXPECT_EQ(f.phones, "1/333-3333");
  EXPECT_EQ(f.mobile, "+36 30 333 3333");
}

}  // namespace
}  // namespace vab::testing
