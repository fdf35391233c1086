// The mail settings table and the mail module's MailKuld as its callers use it, against a local
// TLS mail server.
#include "exchange/mail/mail.h"

#include <gtest/gtest.h>

#include <fstream>

#include "db/dict/dictionary.h"
#include "master/master_fixture.h"
#include "smtp_test_server.h"
#include "util/libraries.h"
#include "util/scrambler.h"
#include "util/workarea_save.h"

namespace vab::testing {
namespace {

using rt::Value;

class MailModule : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("mailmod");
    openDataDir();
    for (const char* n : {"VAB_SMTP_HOST", "VAB_SMTP_USER", "VAB_SMTP_PASSWORD", "VAB_SMTP_CAFILE", "VAB_SMTP_TRACE",
                          "VAB_SMTP_TIMEOUT", "VAB_MAIL_FROM"})
      env_.unset(n);
    pki_ = std::make_unique<TestPki>(dir_);
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      messages.push_back(a[3].stringOr(""));
      return Value("");
    });
  }
  void TearDown() override { closeDataDir(); }

  // The settings table with its one record.
  Value settingsWith(const char* from, const char* to, const char* subject, const char* text) {
    const Value d = mail::ZTMAILFILE();
    rt::publics::set("ztmailT", d);
    appendRecord("ztmailT", std::vector<std::pair<const char*, Value>>{
                                {"HONNAN", Value(from)}, {"HOVA", Value(to)}, {"TARGY", Value(subject)}, {"SZOVEG", Value(text)}});
    DB_IO(d, DBIO_CLOSE);
    return d;
  }
  void serverEnv(const SmtpTestServer& s, bool withPort = true) {
    env_.set("VAB_SMTP_HOST", withPort ? "localhost:" + std::to_string(s.port()) : std::string("localhost"));
    env_.set("VAB_SMTP_USER", "mailer");
    env_.set("VAB_SMTP_PASSWORD", ENCRYPT("Tit0k-Jelszo", 1));
    env_.set("VAB_SMTP_CAFILE", pki_->caFile.string());
    env_.set("VAB_SMTP_TIMEOUT", "20");
  }
  Value mailKuld(std::vector<Value> args) {
    const int64_t h = DLLLOAD_R(Value("ZT_MAIL"));
    EXPECT_GT(h, 0);
    return libraryCall(h, "MailKuld", std::move(args));
  }

  ScopedEnv env_;
  std::unique_ptr<TestPki> pki_;
  std::vector<std::string> messages;
};

TEST_F(MailModule, SettingsTableMadeOnceWithItsDescriptor) {
  EXPECT_FALSE(std::filesystem::exists(data_ / "ZT_MAIL.DBF"));
  const Value d = settingsWith("a@b.hu", "c@d.hu", "Tárgy", "Szöveg");
  ASSERT_TRUE(std::filesystem::exists(data_ / "ZT_MAIL.DBF"));
  const TableDesc desc(d);
  EXPECT_EQ(desc.file(), "ZT_MAIL");
  EXPECT_EQ(desc.title(), "Mail adatok");
  EXPECT_EQ(desc.indexCount(), 0);
  ASSERT_EQ(db::titlesOf(d).size(), 9u);
  EXPECT_EQ(db::titlesOf(d).at(3).stringOr(""), "Fogadó mail címe");
  // A second call finds the file and keeps its record.
  const Value again = mail::ZTMAILFILE();
  Value save;
  ASSERT_TRUE(DBSET(again, save, Value(0)));
  table::WorkArea* w = table::workAreas().currentArea();
  std::vector<std::string> names;
  for (int i = 1; i <= w->fieldCount(); ++i) names.push_back(w->fieldName(i));
  EXPECT_EQ(names, (std::vector<std::string>{"MAIL", "HONNAN", "HOVA", "TARGY", "SZOVEG", "CSATOLAS", "TARCSAZ",
                                             "UGYINTEZO", "TELEFON", "TELSZAM"}));
  EXPECT_EQ(w->lastRec(), 1u);
  DBREST(save);
}

TEST_F(MailModule, ArgumentsRecordAndSettingsAsTheCallersGiveThem) {
  settingsWith("kuldo@vozove.hu", "hova@pelda.hu", "Havi lista", "A havi lista csatolva.");
  std::ofstream(data_ / "lista.xls", std::ios::binary) << "XLS";
  SmtpTestServer server(pki_->localhost);
  struct Case {
    const char* what;
    std::vector<Value> args;
    bool portInHost;  // else the PRIVATE SMTPPORT gives it (and a wrong one is beaten)
    const char* to, *subject, *body, *attachment;
  };
  const std::string full = (data_ / "lista.xls").string();
  const std::vector<Case> cases = {
      {"one argument: the record", {Value("lista.xls")}, false, "hova@pelda.hu", "Havi lista", "A havi lista csatolva.", "lista.xls"},
      {"file and text", {Value(full), Value("A lista.")}, true, "hova@pelda.hu", "Havi lista", "A lista.", "lista.xls"},
      {"five arguments", {Value(""), Value(), Value("Saját tárgy"), Value("Első\r\nMásodik"), Value(true)}, true,
       "hova@pelda.hu", "Saját tárgy", "Első\r\nMásodik", nullptr},
  };
  size_t n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    serverEnv(server, c.portInHost);
    rt::PrivateScope scope;
    scope.declare("SMTPPORT", Value(static_cast<int64_t>(c.portInHost ? 1 : server.port())));
    ASSERT_TRUE(DBSELECT(rt::publics::get("partner")));
    const int caller = table::workAreas().current();
    EXPECT_TRUE(mailKuld(c.args).logicalOr(false)) << (messages.empty() ? "" : messages.back());
    EXPECT_EQ(table::workAreas().current(), caller);
    const auto sessions = server.sessions(++n);
    ASSERT_EQ(sessions.size(), n);
    const auto& s = sessions.back();
    EXPECT_EQ(s.mailFrom, "<kuldo@vozove.hu>");
    EXPECT_EQ(s.rcpt, std::vector<std::string>{std::string("<") + c.to + ">"});
    const ParsedMail m = parseMail(s.data);
    EXPECT_EQ(m.subject, c.subject);
    ASSERT_EQ(m.parts.size(), c.attachment ? 2u : 1u);
    EXPECT_EQ(m.parts[0].body, c.body);
    if (c.attachment) {
      EXPECT_EQ(headerParam(m.parts[1].headers.at("content-disposition"), "filename"), c.attachment);
      EXPECT_EQ(m.parts[1].headers.at("content-type").rfind("application/vnd.ms-excel;", 0), 0u);
      EXPECT_EQ(m.parts[1].body, "XLS");
    }
  }
  EXPECT_TRUE(messages.empty());
}

TEST_F(MailModule, MissingSenderAttachmentOrServerIsShownAndNothingGoes) {
  settingsWith("", "hova@pelda.hu", "Tárgy", "Szöveg");
  SmtpTestServer server(pki_->localhost);
  serverEnv(server);
  // The sender from the setting when the record has none.
  env_.set("VAB_MAIL_FROM", "iroda@vozove.hu");
  ASSERT_TRUE(mailKuld({Value("")}).logicalOr(false));
  ASSERT_EQ(server.sessions().size(), 1u);
  EXPECT_EQ(server.sessions()[0].mailFrom, "<iroda@vozove.hu>");
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::vector<Value> args;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"no sender", [&] { env_.unset("VAB_MAIL_FROM"); }, {Value("")}, "A küldő e-mail címe hiányzik vagy hibás !"},
      {"no attachment", [&] { env_.set("VAB_MAIL_FROM", "iroda@vozove.hu"); }, {Value("nincs.pdf")},
       "A csatolandó állomány nem található:|nincs.pdf"},
      {"no server", [&] { env_.unset("VAB_SMTP_HOST"); }, {Value("")}, "A levelezőszerver nincs beállítva (VAB_SMTP_HOST) !"},
      {"bad server", [&] { env_.set("VAB_SMTP_HOST", "localhost:99999"); }, {Value("")}, "Hibás levelezőszerver cím: localhost:99999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    c.arrange();
    EXPECT_FALSE(mailKuld(c.args).logicalOr(true));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], c.message);
  }
  EXPECT_EQ(server.sessions(2, 0).size(), 1u);  // none of them reached the server
}

}  // namespace
}  // namespace vab::testing
