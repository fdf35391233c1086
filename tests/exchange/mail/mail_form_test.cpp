// The mail form of a printed order, its sent-mail log and address picker, and the settings form
// of the mail module, against a local TLS mail server. The form's screen stands in: the clerk's
// part is a function that edits the form's values and answers the key that ends it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "exchange/mail/mail.h"
#include "exchange/mail/mail_form.h"
#include "exchange/mail/mail_log.h"
#include "master/master_fixture.h"
#include "platform/rt/clock.h"
#include "platform/rt/types.h"
#include "smtp_test_server.h"
#include "util/libraries.h"
#include "util/scrambler.h"

namespace vab::testing {
namespace {

using rt::Value;
using Fields = std::vector<std::pair<const char*, Value>>;

class MailForm : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("mailform");
    openDataDir();
    rt::clock::setFixedLocal(2026, 3, 14, 9, 30, 15);
    for (const char* n : {"VAB_SMTP_HOST", "VAB_SMTP_USER", "VAB_SMTP_PASSWORD", "VAB_SMTP_CAFILE", "VAB_SMTP_TRACE",
                          "VAB_SMTP_TIMEOUT", "VAB_MAIL_FROM"})
      env_.unset(n);
    pki_ = std::make_unique<TestPki>(dir_);
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      messages.push_back(a[3].stringOr(""));
      return Value("");
    });
    // The access layer's question after a refused lock: give up.
    rt::registerFunction("MESSAGEBOX", [this](rt::Args a) {
      messages.push_back(a[3].stringOr(""));
      return Value("N");
    });
    rt::registerFunction("AGETINP", [this](rt::Args a) {
      titles.push_back(a[3].isArray() ? a[3].asArray()->at(1).stringOr("") : a[3].stringOr(""));
      if (inChild) return Value(childClerk ? childClerk() : 27);
      return Value(clerk ? clerk() : 27);
    });
    rt::registerFunction("ABLAKZAR", [](rt::Args) { return Value(); });
    rt::registerFunction("SETLIMITED", [this](rt::Args a) {
      offered.clear();
      for (const Value& r : a[1].asArray()->items) offered.push_back(static_cast<uint32_t>(r.asNumber()));
      return Value();
    });
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      pickerTitle = TableDesc(a[1]).title();
      const Value& open = a[3].asArray()->at(4);
      if (open.isBlock()) open.asBlock()->call({});
      if (pick == 0 || offered.size() < pick) return Value::array();
      table::WorkArea* w = table::workAreas().currentArea();
      w->goTo(offered[pick - 1]);
      return Value::array({w->fieldGet(2), w->fieldGet(3)});
    });
    seedTable("partner", std::vector<Fields>{{{"PSZAM", Value(7)}, {"PNEV", Value("Kiss és Társa Kft.")}, {"PMAIL", Value("kiss@pelda.hu")}},
                                             {{"PSZAM", Value(8)}, {"PNEV", Value("Nagy Bt.")}}});
    std::ofstream(dir_ / "R0000123.PDF", std::ios::binary) << "%PDF-1.4 rendelés";
  }
  void TearDown() override {
    rt::clock::setFixed(std::nullopt);
    closeDataDir();
  }

  void serverEnv(const SmtpTestServer& s) {
    env_.set("VAB_SMTP_HOST", "localhost:" + std::to_string(s.port()));
    env_.set("VAB_SMTP_USER", "mailer");
    env_.set("VAB_SMTP_PASSWORD", ENCRYPT("Tit0k-Jelszo", 1));
    env_.set("VAB_SMTP_CAFILE", pki_->caFile.string());
    env_.set("VAB_SMTP_TIMEOUT", "20");
    env_.set("VAB_MAIL_FROM", "iroda@vozove.hu");
  }

  // The form's values as the clerk sees them.
  static Value& get(int n) { return rt::varRef("aGet")->asArray()->at(n); }
  // The contact field left: its VALID, the address picker.
  static void leaveContact(int partner) { EXPECT_TRUE(mail::PUKERES(Value(partner))); }

  // MAILADAT from the order list: the order of `partner` current.
  bool mailOrder(int partner, int number = 123) {
    appendRecord("rendfej", Fields{{"RRENDSZAM", Value(number)}, {"RVEVOKOD", Value(partner)}});
    const Value ok = rt::callFunction("MAILADAT", {Value((dir_ / "R0000123.PDF").string()), Value(number)});
    table::workAreas().closeAll();
    return ok.logicalOr(false);
  }

  std::vector<std::vector<std::string>> logRows() {
    std::vector<std::vector<std::string>> out;
    const Value d = mail::mailLog(false);
    if (!TableDesc::isDescriptor(d)) return out;
    EXPECT_TRUE(DBSELECT(d, Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1)) {
      std::vector<std::string> row;
      for (int i = 1; i <= 7; ++i) {
        const Value v = w->fieldGet(i);
        row.push_back(v.isString() ? std::string(rt::rtrim(v.asString()))
                      : v.isDate() ? v.asDate().dtos()
                                   : std::to_string(v.asInt()));
      }
      out.push_back(row);
    }
    table::workAreas().closeAll();
    return out;
  }
  void logEntry(int partner, const char* contact, const char* address) {
    mail::mailLog(true);
    appendRecord("RMail", Fields{{"RMPART", Value(partner)}, {"RMUGYINT", Value(contact)}, {"RMCIM", Value(address)}});
    table::workAreas().closeAll();
  }
  std::vector<std::string> settings() {
    std::vector<std::string> out;
    EXPECT_TRUE(DBSELECT(mail::ZTMAILFILE(), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    out.push_back(std::to_string(w->lastRec()));
    w->goTop();
    for (int i : {2, 3, 4, 5, 6, 8, 9})
      out.push_back(std::string(rt::rtrim(w->fieldGet(i).stringOr(""))));
    table::workAreas().closeAll();
    return out;
  }

  ScopedEnv env_;
  std::unique_ptr<TestPki> pki_;
  std::vector<std::string> messages, titles;
  std::function<int()> clerk;
  // What the clerk of a forked second station does.
  bool inChild = false;
  std::function<int()> childClerk;
  std::vector<uint32_t> offered;
  size_t pick = 0;
  std::string pickerTitle;
};

TEST_F(MailForm, AnOrderMailedToTheServerIsLoggedAndPresetsTheNextForm) {
  SmtpTestServer server(pki_->localhost);
  serverEnv(server);
  clerk = [&] {
    EXPECT_EQ(get(6).stringOr(""), "R0000123.PDF");
    leaveContact(7);  // no mail to the partner yet: its own address
    EXPECT_EQ(get(3).stringOr(""), "kiss@pelda.hu");
    get(8) = Value("Kiss Péter");
    get(4) = Value("Rendelés visszaigazolása");
    get(5) = Value("Csatolva küldjük a rendelését.");
    return 3;
  };
  EXPECT_TRUE(mailOrder(7));
  EXPECT_EQ(titles, std::vector<std::string>{"E-mail küldés paraméterei"});
  EXPECT_TRUE(messages.empty()) << messages.front();
  const auto sessions = server.sessions(1);
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].rcpt, std::vector<std::string>{"<kiss@pelda.hu>"});
  const ParsedMail m = parseMail(sessions[0].data);
  EXPECT_EQ(m.subject, "Rendelés visszaigazolása");
  ASSERT_EQ(m.parts.size(), 2u);
  EXPECT_EQ(m.parts[0].body, "Tisztelt Kiss Péter !\r\n\r\nCsatolva küldjük a rendelését.\r\n\r\n");
  EXPECT_EQ(headerParam(m.parts[1].headers.at("content-disposition"), "filename"), "R0000123.PDF");
  EXPECT_EQ(m.parts[1].body, "%PDF-1.4 rendelés");
  EXPECT_EQ(logRows(), (std::vector<std::vector<std::string>>{
                           {"7", "Kiss Péter", "kiss@pelda.hu", "20260314", "09:30:15", "R0000123.PDF", "123"}}));

  // The next form: subject and text kept, contact and recipient blank; the log offers the
  // contact just mailed.
  clerk = [&] {
    EXPECT_EQ(std::string(rt::rtrim(get(4).stringOr(""))), "Rendelés visszaigazolása");
    EXPECT_EQ(std::string(rt::rtrim(get(5).stringOr(""))), "Csatolva küldjük a rendelését.");
    EXPECT_TRUE(rt::isEmpty(get(8)));
    EXPECT_TRUE(rt::isEmpty(get(3)));
    pick = 1;
    leaveContact(7);
    EXPECT_EQ(pickerTitle, "Kiss és Társa Kft. partner címei");
    EXPECT_EQ(std::string(rt::rtrim(get(8).stringOr(""))), "Kiss Péter");
    return 3;
  };
  EXPECT_TRUE(mailOrder(7, 124));
  EXPECT_EQ(logRows().size(), 2u);
  EXPECT_EQ(settings()[0], "1");  // one settings record for every mail
}

TEST_F(MailForm, AMailTheServerDidNotTakeIsNamedAndNotLogged) {
  struct Case {
    const char* what;
    std::function<std::unique_ptr<SmtpTestServer>()> server;
    const char* address;
    bool module = true;
  };
  const std::vector<Case> cases = {
      {"untrusted authority", [&] { return std::make_unique<SmtpTestServer>(pki_->untrusted); }, "kiss@pelda.hu"},
      {"wrong host", [&] { return std::make_unique<SmtpTestServer>(pki_->wrongName); }, "kiss@pelda.hu"},
      {"no STARTTLS",
       [&] {
         SmtpTestServer::Config c(pki_->localhost);
         c.offerStartTls = false;
         return std::make_unique<SmtpTestServer>(c);
       },
       "kiss@pelda.hu"},
      {"AUTH refused",
       [&] {
         SmtpTestServer::Config c(pki_->localhost);
         c.acceptAuth = false;
         return std::make_unique<SmtpTestServer>(c);
       },
       "kiss@pelda.hu"},
      {"CR LF in the address", [&] { return std::make_unique<SmtpTestServer>(pki_->localhost); },
       "kiss@pelda.hu\r\nRCPT TO:<x@y.hu>"},
      {"no mail module", [&] { return std::make_unique<SmtpTestServer>(pki_->localhost); }, "kiss@pelda.hu", false},
  };
  const auto module = libraryModuleFunctions("ZT_MAIL");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    auto server = c.server();
    serverEnv(*server);
    if (!c.module) unregisterLibraryModule("ZT_MAIL");
    clerk = [&] {
      get(8) = Value("Kiss Péter");
      get(3) = Value(c.address);
      get(4) = Value("Rendelés");
      return 3;
    };
    EXPECT_FALSE(mailOrder(7));
    registerLibraryModule("ZT_MAIL", module);
    ASSERT_FALSE(messages.empty());
    EXPECT_TRUE(logRows().empty());
    for (const std::string& s : messages) EXPECT_EQ(s.find("Tit0k"), std::string::npos) << s;
  }
  // Esc: nothing saved, sent or logged.
  clerk = [&] {
    get(4) = Value("Elvetett tárgy");
    return 27;
  };
  const auto before = settings();
  EXPECT_FALSE(mailOrder(7));
  EXPECT_EQ(settings(), before);
  EXPECT_TRUE(logRows().empty());
}

TEST_F(MailForm, ThePickerOffersTheNewestDistinctContacts) {
  // Older than all: a contact only the 52nd newest entry holds.
  logEntry(7, "Régi Ügyintéző", "regi@pelda.hu");
  for (int i = 1; i <= 59; ++i) logEntry(7, ("Ügyintéző " + std::to_string(i)).c_str(), "u@pelda.hu");
  logEntry(8, "Nagy Anna", "anna@nagy.hu");
  pick = 51;
  clerk = [&] {
    leaveContact(7);
    EXPECT_EQ(std::string(rt::rtrim(get(8).stringOr(""))), "Ügyintéző 9");
    return 27;
  };
  mailOrder(7);
  // Records 10 to 60 of partner 7, newest first: 51 looked at, each one distinct.
  ASSERT_EQ(offered.size(), 51u);
  EXPECT_EQ(offered.front(), 60u);
  EXPECT_EQ(offered.back(), 10u);
  EXPECT_TRUE(messages.empty());
}

TEST_F(MailForm, ThePickerOffersEachContactAndAddressOnceAndFallsBackToTheMailField) {
  for (int i = 0; i < 3; ++i) logEntry(8, "Nagy Anna", "anna@nagy.hu");
  logEntry(8, "Nagy Anna", "anna.uj@nagy.hu");
  pick = 2;
  clerk = [&] {
    leaveContact(8);
    EXPECT_EQ(std::string(rt::rtrim(get(3).stringOr(""))), "anna@nagy.hu");
    return 27;
  };
  mailOrder(8);
  EXPECT_EQ(offered, (std::vector<uint32_t>{4, 3}));

  // Both filled before the field is left: no picker, no message.
  offered.clear();
  clerk = [&] {
    get(8) = Value("Valaki");
    get(3) = Value("valaki@pelda.hu");
    leaveContact(8);
    return 27;
  };
  mailOrder(8);
  EXPECT_TRUE(offered.empty());
  EXPECT_TRUE(messages.empty());

  // No entry and no address in the partner table: said, and the picker still accepts.
  table::workAreas().closeAll();
  clerk = [&] {
    leaveContact(99);
    EXPECT_TRUE(rt::isEmpty(get(3)));
    return 27;
  };
  mailOrder(99);
  EXPECT_EQ(messages, std::vector<std::string>{"Nincs az ügyfélnek e-mail cím bejegyzése !"});
}

// A second station: a process forked while this one holds no table, which runs the settings
// form with `childClerk` when told to and answers whether it saved.
class SecondStation {
 public:
  explicit SecondStation(bool& inChild) {
    if (::pipe(go_) != 0 || ::pipe(done_) != 0) return;
    table::workAreas().closeAll();
    pid_ = ::fork();
    if (pid_ == 0) {
      inChild = true;
      char c = 0;
      if (::read(go_[0], &c, 1) != 1) ::_exit(2);
      c = mail::KMAILSET() ? 'T' : 'F';
      table::workAreas().closeAll();
      (void)!::write(done_[1], &c, 1);
      ::_exit(0);
    }
  }
  ~SecondStation() {
    if (pid_ > 0) {
      (void)!::write(go_[1], "x", 1);
      ::waitpid(pid_, nullptr, 0);
    }
    for (int fd : {go_[0], go_[1], done_[0], done_[1]}) ::close(fd);
  }
  // Runs the form there; true when it saved.
  bool save() {
    (void)!::write(go_[1], "x", 1);
    char c = 0;
    const bool ok = ::read(done_[0], &c, 1) == 1 && c == 'T';
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return ok;
  }

 private:
  int go_[2] = {-1, -1}, done_[2] = {-1, -1};
  pid_t pid_ = -1;
};

TEST_F(MailForm, TheSettingsFormKeepsOneRecordAndTheLaterSaveWinsWhole) {
  // While this station's form is open (its record appended and locked), the other station's
  // form saves nothing.
  childClerk = [] {
    get(2) = Value("masik@pelda.hu");
    return 3;
  };
  {
    SecondStation other(inChild);
    clerk = [&] {
      EXPECT_FALSE(other.save());
      get(2) = Value("iroda@vozove.hu");
      get(3) = Value("vevo@pelda.hu");
      get(4) = Value("Ajánlat");
      get(5) = Value("Mellékelve.");
      get(6) = Value("A.PDF");
      get(8) = Value("Kiss Péter");
      get(9) = Value("+36 1 234 5678");
      return 3;
    };
    EXPECT_TRUE(mail::KMAILSET());
  }
  EXPECT_EQ(settings(), (std::vector<std::string>{"1", "iroda@vozove.hu", "vevo@pelda.hu", "Ajánlat", "Mellékelve.", "A.PDF",
                                                  "Kiss Péter", "+36 1 234 5678"}));
  // A later save at the other station replaces the record whole.
  childClerk = [] {
    get(2) = Value("uj@vozove.hu");
    get(3) = Value("");
    get(4) = Value("Új tárgy");
    get(5) = Value("");
    get(6) = Value("");
    get(8) = Value("");
    get(9) = Value("");
    return 3;
  };
  {
    SecondStation other(inChild);
    EXPECT_TRUE(other.save());
  }
  EXPECT_EQ(settings(), (std::vector<std::string>{"1", "uj@vozove.hu", "", "Új tárgy", "", "", "", ""}));
  EXPECT_EQ(titles.size(), 1u);
}

TEST_F(MailForm, TheSelectiveListAsksAgainUntilLeftAndDropsEachPassesWorkTable) {
  logEntry(7, "Kiss Péter", "kiss@pelda.hu");
  std::vector<std::string> calls;
  int passes = 0;
  rt::registerFunction("GENLEV", [&](rt::Args a) {
    calls.push_back("GENLEV " + a[4].stringOr("") + " " + std::to_string(a[7].asInt()) + "/" + std::to_string(a[8].asInt()) +
                    " fields " + std::to_string(a[5].asArray()->size()));
    // Criteria twice, then the window is left without any.
    return ++passes <= 2 ? Value::array({Value::array({Value(1)})}) : Value::array();
  });
  rt::registerFunction("SORTBEKER", [](rt::Args) { return Value(); });
  rt::registerFunction("TEMPLSTGEN", [&](rt::Args a) {
    calls.push_back("TEMPLSTGEN " + a[3].stringOr(""));
    // The first pass finds nothing; the second gets the log itself as its selection.
    return passes == 1 ? Value() : Value(static_cast<int64_t>(table::workAreas().current()));
  });
  rt::registerFunction("MMG", [&](rt::Args a) {
    calls.push_back("MMG " + std::to_string(a[1].asInt()));
    return Value();
  });
  rt::registerFunction("WORKDEL", [&](rt::Args a) {
    calls.push_back("WORKDEL " + a[1].stringOr(""));
    return Value();
  });
  rt::registerFunction("ABLAKZAR", [&](rt::Args) {
    calls.push_back("ABLAKZAR");
    return Value();
  });
  rt::registerFunction("KODBROWSE", [&](rt::Args a) {
    calls.push_back("KODBROWSE " + TableDesc(a[1]).title());
    return Value::array();
  });
  mail::MAILLEV();
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "GENLEV Küldött e-mail leválogatás 14/35 fields 7", "ABLAKZAR", "TEMPLSTGEN 093015", "MMG 2",
                       "WORKDEL 093015", "GENLEV Küldött e-mail leválogatás 14/35 fields 7", "ABLAKZAR",
                       "TEMPLSTGEN 093015", "KODBROWSE Küldött e-mail leválogatás", "WORKDEL 093015",
                       "GENLEV Küldött e-mail leválogatás 14/35 fields 7", "ABLAKZAR"}));
  // The log's own title stays for every other list.
  EXPECT_EQ(TableDesc(mail::mailLog(false)).title(), "Küldött e-mail");
}

TEST_F(MailForm, TheWrappersSayWhenTheModuleIsMissing) {
  const auto module = libraryModuleFunctions("ZT_MAIL");
  unregisterLibraryModule("ZT_MAIL");
  EXPECT_FALSE(mail::KMAILKULD(Value("x.pdf")));
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_FALSE(mail::ZTMAILKULD(Value("x.pdf"), Value(), Value(), Value("szöveg")));
  EXPECT_EQ(messages.size(), 1u);  // no message from this one
  EXPECT_FALSE(mail::KMAILSET());
  EXPECT_EQ(messages.size(), 2u);
  registerLibraryModule("ZT_MAIL", module);
  EXPECT_EQ(mail::mailBody("          ", "Szöveg  "), "Tisztelt  !\r\n\r\nSzöveg\r\n\r\n");
  EXPECT_EQ(mail::attachmentName("C:\\NAGYON\\HOSSZU\\MAPPA\\AJANLAT_2026_03_14.PDF"), "AJANLAT_2026_03_14.PDF");
  EXPECT_EQ(mail::attachmentName("AJ1.PDF"), "AJ1.PDF");
}

}  // namespace
}  // namespace vab::testing
