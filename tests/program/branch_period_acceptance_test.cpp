// The branch's text-file transfer and the send to a removable drive as the clerk meets them,
// over a data directory made by `vab --create-data` for site 3 of the installation that splits
// its documents by site. "Adattovábbítás időszakra" from the menu, its fourth mode in the real
// choice box, March typed into "Időszak megadás": site 3's invoices of March land in TOVABBIT as
// delimited text, the one of January stays out, and the transfer log holds one record. Then
// "Adattovábbítás a központba" sends the archive through the real send menu to the folder a
// removable drive letter is mapped to: "A másolás sikeres volt !", the local archive gone. And
// it sends the archive "Interneten keresztül" to a local TLS mail server, which takes it or
// refuses the login.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rt/files.h"
#include "program/branch_desk_test.h"
#include "exchange/mail/mail.h"
#include "smtp_test_server.h"
#include "util/scrambler.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Value;
using testing::allTexts;
using testing::FunctionThreadRef;
using testing::onTop;
using testing::top;

class BranchPeriodAcceptance : public testing::BranchDeskTest {
 protected:
  void SetUp() override {
    begin("vab-accept-branch-period", 2026, 3, 14);
    ASSERT_EQ(testing::runVab({"--create-data", dir_.string(), "--firm", "Demo Kft.", "--site", "3"}), 0);
    openData();
    auto invoice = [](const char* no, rt::Date done) {
      return testing::FieldValues{{"SZAMLSZAM", Value(no)}, {"SZAMLDAT", Value(done)}, {"SZALLDAT", Value(done)},
                                  {"VEVOKOD", Value(31)}, {"KTELEPKOD", Value(3)}, {"SZOSSZEG", Value::number(1234.5, 2)}};
    };
    testing::seedFields("szlafej", {invoice("263/0001", rt::Date::fromYmd(2026, 1, 15)),
                                    invoice("263/0002", rt::Date::fromYmd(2026, 3, 2)),
                                    invoice("263/0003", rt::Date::fromYmd(2026, 3, 31))});
    auto line = [](const char* no) {
      return testing::FieldValues{{"SZAMLSZM", Value(no)}, {"TETSZ", Value(1)}, {"ELMENNY", Value::number(2.5, 2)}};
    };
    testing::seedFields("szlatet", {line("263/0001"), line("263/0002"), line("263/0003")});
    // The branch's own site gets its name (the new data directory leaves it empty).
    {
      const Value sites = rt::publics::get("tphely");
      ASSERT_TRUE(DBSELECT(sites, Value(true), Value(1)));
      table::WorkArea* w = table::workAreas().currentArea();
      bool found = false;
      for (w->goTop(); !w->eof(); w->skip(1))
        if (w->fieldGet("TPSZAM").numberOr(0) == 3) {
          w->fieldPut("TPNEV", Value("Fiók"));
          found = true;
        }
      if (!found) {
        ASSERT_TRUE(w->append());
        w->fieldPut("TPSZAM", Value(3));
        w->fieldPut("TPNEV", Value("Fiók"));
      }
      DB_IO(sites, DBIO_COMMIT);
      DB_IO(sites, DBIO_CLOSE);
    }
    table::workAreas().closeAll();
    site(3);
    rt::publics::set("lEv2000", Value(false));
    standIn("LRAZUN", [](rt::Args) { return Value(true); });
    recordCopyLines();
    pki_ = std::make_unique<testing::TestPki>(dir_);
    desk_.open();
  }
  void restore() override {
    rt::clearDriveRoots();
    if (!stick_.empty()) fs::remove_all(stick_);
  }

  // The entry `downs` rows below the first of the choice box on top, taken with Enter.
  static void choose(const FunctionThreadRef& t, int downs) {
    for (int i = 0; i < downs; ++i) {
      ASSERT_TRUE(gui::test::waitReading(*t)) << onTop(t);
      gui::test::sendKey(*t, key::Down);
      gui::test::pump(50);
    }
    ASSERT_TRUE(gui::test::waitReading(*t)) << onTop(t);
    gui::test::sendKey(*t, key::Enter);
  }
  static std::vector<std::shared_ptr<entry::TdcXget>> entries(gui::Window& w) {
    std::vector<std::shared_ptr<entry::TdcXget>> out;
    for (auto& c : gui::test::controls(w))
      if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c)) out.push_back(x);
    return out;
  }
  static std::vector<std::string> fileLines(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::vector<std::string> out;
    std::string text = ss.str();
    for (size_t at = 0, end; at < text.size() && (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
      out.push_back(text.substr(at, end - at));
    return out;
  }
  // The mail server of the head office and the settings that send there: the sender and the
  // head office's address in the mail settings record.
  void mailTo(const testing::SmtpTestServer& server) {
    env_.set("VAB_SMTP_HOST", "localhost:" + std::to_string(server.port()));
    env_.set("VAB_SMTP_USER", "mailer");
    env_.set("VAB_SMTP_PASSWORD", ENCRYPT("Tit0k-Jelszo", 1));
    env_.set("VAB_SMTP_CAFILE", pki_->caFile.string());
    env_.set("VAB_SMTP_TIMEOUT", "20");
    env_.unset("VAB_MAIL_FROM");
    const Value desc = mail::ZTMAILFILE();
    ASSERT_TRUE(DBSELECT(desc, Value(true), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    ASSERT_TRUE(w->append());
    w->fieldPut("HONNAN", Value("fiok@vozove.hu"));
    w->fieldPut("HOVA", Value("kozpont@vozove.hu"));
    w->fieldPut("TARGY", Value("Adattovábbítás"));
    DB_IO(desc, DBIO_COMMIT);
    DB_IO(desc, DBIO_CLOSE);
    table::workAreas().closeAll();
  }
  // "Adattovábbítás a központba", its partial mode, the internet entry of the send menu and
  // the question before the mail answered yes.
  FunctionThreadRef sendByMail() {
    FunctionThreadRef t = desk_.fromMenu("Adattovábbítás a központba");
    if (!t) return t;
    auto modes = top(t, "Adattovábbítás a központba");
    EXPECT_TRUE(modes) << onTop(t);
    if (!modes) return t;
    gui::test::sendKey(*t, key::Enter);  // "Részleges adattovábbítás"
    auto send = top(t, "Adatok továbbítása", modes);
    EXPECT_TRUE(send) << onTop(t);
    if (!send) return t;
    EXPECT_TRUE(testing::hasSqueezed(allTexts(*send), "Interneten keresztül")) << allTexts(*send);
    choose(t, 3);
    answer(t, send, "Az internetek keresztül az adattovábbítás|indítható ?", "I");
    return t;
  }
  static std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  fs::path stick_;
  testing::ScopedEnv env_;
  std::unique_ptr<testing::TestPki> pki_;
};

TEST_F(BranchPeriodAcceptance, PeriodTransferWritesTheSitesFilesAndItsLogRecord) {
  FunctionThreadRef t = desk_.fromMenu("Adattovábbítás időszakra");
  ASSERT_TRUE(t);
  auto modes = top(t, "Adattovábbítás a központba");
  ASSERT_TRUE(modes) << onTop(t);
  EXPECT_TRUE(testing::hasSqueezed(allTexts(*modes), "Adattovábbítás időszakra")) << allTexts(*modes);
  choose(t, 3);

  auto form = top(t, "Időszak megadás", modes);
  ASSERT_TRUE(form) << onTop(t);
  auto f = entries(*form);
  ASSERT_EQ(f.size(), 2u) << allTexts(*form);
  auto focus = [](const std::shared_ptr<entry::TdcXget>& e) {
    e->setFocus();
    return gui::test::pumpUntil([&] { return e->hasFocus(); });
  };
  ASSERT_TRUE(focus(f[0]));
  gui::test::sendKeys(f[0], "20260301");
  ASSERT_TRUE(focus(f[1]));
  gui::test::sendKeys(f[1], "20260331");
  ASSERT_TRUE(gui::test::pumpUntil([&] { return f[1]->getEditBuffer() == "2026.03.31"; })) << f[1]->getEditBuffer();
  gui::test::sendKey(f[1], key::PgDn);
  EXPECT_TRUE(gui::test::waitThreadEnd(*t, 60000)) << onTop(t);
  table::workAreas().closeAll();

  // March's invoices of site 3, the last day included, field by field as the head office reads them.
  const auto headers = fileLines(dir_ / "TOVABBIT" / "F0360314.TXT");
  std::string there;
  for (const auto& e : fs::directory_iterator(dir_ / "TOVABBIT")) there += e.path().filename().string() + " ";
  ASSERT_EQ(headers.size(), 2u) << ::testing::PrintToString(headers) << " in TOVABBIT: " << there
                                << ::testing::PrintToString(written_);
  EXPECT_TRUE(headers[0].starts_with("\"263/0002\",20260302,20260302,")) << headers[0];
  EXPECT_NE(headers[0].find(",1234.50,"), std::string::npos) << headers[0];
  EXPECT_TRUE(headers[1].starts_with("\"263/0003\",20260331,")) << headers[1];
  const auto items = fileLines(dir_ / "TOVABBIT" / "T0360314.TXT");
  ASSERT_EQ(items.size(), 2u) << ::testing::PrintToString(items);
  EXPECT_TRUE(items[0].starts_with("\"263/0002\",1,")) << items[0];

  const fs::path log = dir_ / "MUSZAK.DBF";
  EXPECT_EQ(records(log, "MSORSZ"), (std::vector<std::string>{"1"}));
  EXPECT_EQ(records(log, "MSZLAIG"), (std::vector<std::string>{"263/0003"}));
  EXPECT_EQ(records(log, "MTOVJEL"), (std::vector<std::string>{"1"}));
}

// Esc while the invoices are passed: the run stops after that table; the lines get no file and
// the log no record.
TEST_F(BranchPeriodAcceptance, EscDuringThePassesRecordsNothing) {
  escWhile_ = "Számla fejléc adatok(Fiók) állomány másolása";
  FunctionThreadRef t = desk_.fromMenu("Adattovábbítás időszakra");
  ASSERT_TRUE(t);
  auto modes = top(t, "Adattovábbítás a központba");
  ASSERT_TRUE(modes) << onTop(t);
  choose(t, 1);  // "Teljeskörű adattovábbítás"
  answer(t, modes, "Valamennyi adatot továbbítani kívánja ?", "I");
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << "the run ends by itself: " << onTop(t);
  table::workAreas().closeAll();
  EXPECT_NE(std::find(written_.begin(), written_.end(), escWhile_), written_.end()) << ::testing::PrintToString(written_);
  EXPECT_TRUE(fs::exists(dir_ / "TOVABBIT" / "F0360314.TXT"));
  EXPECT_FALSE(fs::exists(dir_ / "TOVABBIT" / "T0360314.TXT"));
  EXPECT_TRUE(records(dir_ / "MUSZAK.DBF", "MSORSZ").empty());
}

TEST_F(BranchPeriodAcceptance, SendToARemovableDriveOfTheDriveMap) {
  stick_ = dir_.parent_path() / (dir_.filename().string() + "-stick");
  fs::create_directories(stick_);
  rt::setDriveRoot('E', stick_.string());
  rt::setDriveRemovable('E', true);

  FunctionThreadRef t = desk_.fromMenu("Adattovábbítás a központba");
  ASSERT_TRUE(t);
  auto modes = top(t, "Adattovábbítás a központba");
  ASSERT_TRUE(modes) << onTop(t);
  gui::test::sendKey(*t, key::Enter);  // "Részleges adattovábbítás"

  auto send = top(t, "Adatok továbbítása", modes);
  ASSERT_TRUE(send) << onTop(t);
  ASSERT_TRUE(testing::hasSqueezed(allTexts(*send), "\"E:\" USB meghajtóra")) << allTexts(*send);
  // The drive's entry follows the diskettes, the network and, where mail is installed, the internet.
  const int downs = rt::functionExists("KMAILKULD") ? 4 : 3;
  choose(t, downs);
  answer(t, send, "A másolás sikeres volt !", "O");
  leave(t);

  EXPECT_TRUE(fs::is_regular_file(stick_ / "03VABDBF.7Z"));
  EXPECT_GT(fs::file_size(stick_ / "03VABDBF.7Z"), 0u);
  EXPECT_FALSE(fs::exists(dir_ / "TOVABBIT" / "03VABDBF.7Z")) << "the local archive goes after the good copy";
  EXPECT_EQ(records(dir_ / "MUSZAK.DBF", "MSORSZ"), (std::vector<std::string>{"1"}));
}

// The internet way of the send menu: the archive goes to the head office's address as the mail's
// attachment, byte for byte, and the transfer is logged. The mail takes a copy of the archive, so
// the archive stays in TOVABBIT (only a copy to a drive or folder takes it away).
TEST_F(BranchPeriodAcceptance, SendByMailDeliversTheArchiveAndLogsTheTransfer) {
  ASSERT_TRUE(rt::functionExists("KMAILKULD"));
  testing::SmtpTestServer server(pki_->localhost);
  mailTo(server);
  FunctionThreadRef t = sendByMail();
  ASSERT_TRUE(t);
  // Nothing more to answer: the run ends by itself once the mail went.
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);
  table::workAreas().closeAll();

  const auto sessions = server.sessions(1);
  ASSERT_EQ(sessions.size(), 1u) << ::testing::PrintToString(written_);
  EXPECT_EQ(sessions[0].rcpt, std::vector<std::string>{"<kozpont@vozove.hu>"});
  const testing::ParsedMail m = testing::parseMail(sessions[0].data);
  EXPECT_EQ(m.subject, "Adattovábbítás");
  ASSERT_EQ(m.parts.size(), 2u);
  EXPECT_EQ(testing::headerParam(m.parts[1].headers.at("content-disposition"), "filename"), "03VABDBF.7Z");
  const fs::path archive = dir_ / "TOVABBIT" / "03VABDBF.7Z";
  ASSERT_TRUE(fs::is_regular_file(archive));
  const std::string packed = bytesOf(archive);
  ASSERT_TRUE(packed.starts_with(std::string("7z\xBC\xAF\x27\x1C", 6))) << "a packed archive";
  EXPECT_EQ(m.parts[1].body, packed);
  EXPECT_EQ(records(dir_ / "MUSZAK.DBF", "MSORSZ"), (std::vector<std::string>{"1"}));
  EXPECT_EQ(records(dir_ / "MUSZAK.DBF", "MTOVJEL"), (std::vector<std::string>{"1"}));
}

// The server refuses the login: the clerk is told the mail did not go and the transfer failed;
// the log gets no record and the archive waits in TOVABBIT for the next try.
TEST_F(BranchPeriodAcceptance, SendByMailRefusedLogsNothingAndKeepsTheArchive) {
  ASSERT_TRUE(rt::functionExists("KMAILKULD"));
  testing::SmtpTestServer::Config refusing(pki_->localhost);
  refusing.acceptAuth = false;
  testing::SmtpTestServer server(refusing);
  mailTo(server);
  FunctionThreadRef t = sendByMail();
  ASSERT_TRUE(t);
  auto said = nextReading(t, nullptr);
  ASSERT_TRUE(said) << onTop(t);
  EXPECT_TRUE(testing::hasSqueezed(allTexts(*said), "Az e-mail nem ment el !")) << allTexts(*said);
  EXPECT_EQ(allTexts(*said).find("Tit0k"), std::string::npos) << allTexts(*said);
  gui::test::sendKey(*t, key::Enter);
  answer(t, said, "A továbbítás sikertelen volt !", "O");
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);
  table::workAreas().closeAll();

  const auto sessions = server.sessions(1);
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_TRUE(sessions[0].data.empty()) << "no message after the refused login";
  EXPECT_TRUE(fs::is_regular_file(dir_ / "TOVABBIT" / "03VABDBF.7Z"));
  EXPECT_TRUE(records(dir_ / "MUSZAK.DBF", "MSORSZ").empty());
}

}  // namespace
}  // namespace vab
