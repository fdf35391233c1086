// The pro-forma invoices as the clerk meets them: "Előszámlák" of the invoicing menu opens the
// list of customer orders in a function thread of its own, from the lowest order number; F5
// prints an envelope for the payer of the row, Enter prints the row's pro-forma and comes back
// to the list, Esc leaves. The envelope is not part of the program yet: a stand-in records it.
// Then a whole day's pro-forma: printed from the list in the second layout on a character
// printer, its PDF copy made for a transfer order, and the copy mailed to the customer through a
// local mail server.
#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/menu/dispatch.h"
#include "app/menu/proclog.h"
#include "db/access/access.h"
#include "db/dict/create.h"
#include "platform/gui/browse.h"
#include "platform/gui/testdriver.h"
#include "platform/print/printer_device.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "program/form_driver.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"
#include "smtp_test_server.h"
#include "util/scrambler.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Value;
using testing::FunctionThreadRef;
using testing::onTop;
using testing::top;

class ProformaListAcceptance : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    proclog_detail::reset();
    dispatch_detail::reset();
    rt::clock::setFixedLocal(2025, 3, 14, 10);
    dir_ = testing::freshDir("vab-accept-proforma");
    db::createDataDir({dir_.string(), "Demo Kft.", 1});
    testing::useWorkDir(dir_);
    testing::startIn(dir_);
    rt::callFunction("FILESTPH");
    rt::callFunction("FILES");
    rt::callFunction("HELPSET", {Value(true), Value(0), Value(0)});
    testing::seedFields("partner", {{{"PSZAM", Value(5)}, {"PNEV", Value("Vevő Kft.")}, {"PRNEV", Value("Vevő")}},
                                    {{"PSZAM", Value(57)}, {"PNEV", Value("Fizető Kft.")}, {"PRNEV", Value("Fizető")}}});
    testing::seedFields("rendfej", {{{"RRENDSZAM", Value(2)}, {"RVEVOKOD", Value(57)}, {"RFIZETOKOD", Value(5)}, {"RFIZETMOD", Value("KP")}},
                                    {{"RRENDSZAM", Value(1)}, {"RVEVOKOD", Value(5)}, {"RFIZETOKOD", Value(57)}, {"RFIZETMOD", Value("KP")}}});
    table::workAreas().closeAll();
    rt::publics::set("nIllKulcs", Value(9));
    rt::publics::set("SMsznytip", Value(0));
    // Registered here, the registry guard drops them when the test ends.
    rt::registerFunction("BORITPR", [this](rt::Args a) { return envelopes.push_back(a[1].asInt()), Value(); });
  }

  void TearDown() override {
    desk_.close();
    print::PrinterDevice::close();
    if (setDevice_) rt::registerFunction(*setDevice_);
    table::workAreas().closeAll();
    proclog_detail::reset();
    dispatch_detail::reset();
    ::unsetenv("VAB_WORK_DIR");
    rt::clock::setFixed(std::nullopt);
    rt::setTaskDataDir("");
    rt::setDefaultDataDir("");
    rt::publics::clearAll();
    fs::remove_all(dir_);
  }

  fs::path dir_;
  testing::ProgramDesk desk_;
  std::vector<long long> printed, envelopes;
  std::optional<rt::FunctionInfo> setDevice_;
};

TEST_F(ProformaListAcceptance, TheMenuRowOpensTheOrderListThatPrintsAndEnvelopes) {
  // The layout run records the order it was asked to print.
  rt::registerFunction("ESZNYOM", [this](rt::Args) {
    table::WorkArea* w = table::workAreas().currentArea();
    printed.push_back(w && w->alias() == "RENDFEJ" ? w->fieldGet("RRENDSZAM").asInt() : -1);
    return Value();
  });
  desk_.open();
  FunctionThreadRef t = desk_.fromMenu("Előszámlák");
  ASSERT_TRUE(t);
  auto list = top(t, "Rendelésfej");
  ASSERT_TRUE(list) << onTop(t);
  auto grid = testing::gridOf(*list);
  ASSERT_TRUE(grid) << testing::allTexts(*list);
  gui::Browse& b = grid->browse();
  ASSERT_TRUE(gui::test::pumpUntil([&] { return b.filledRows() >= 2; }));
  EXPECT_EQ(rt::alltrim(b.cellText(b.rowPos(), 1)), "1");
  EXPECT_EQ(rt::alltrim(b.cellText(b.rowPos(), 3)), "Vevő");  // the customer's short name

  gui::test::sendKey(grid, key::fn(5));
  ASSERT_TRUE(gui::test::pumpUntil([&] { return !envelopes.empty(); })) << onTop(t);
  EXPECT_EQ(envelopes, std::vector<long long>{57});
  ASSERT_TRUE(top(t, "Rendelésfej")) << onTop(t);
  gui::test::sendKey(grid, key::Enter);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return !printed.empty(); })) << onTop(t);
  EXPECT_EQ(printed, std::vector<long long>{1});

  ASSERT_TRUE(top(t, "Rendelésfej")) << onTop(t);
  gui::test::sendKey(*t, key::Esc);
  EXPECT_TRUE(gui::test::waitThreadEnd(*t, 30000)) << onTop(t);
}

// Wednesday 5 March 2025: order 8 of "Fizető Kft." (57), to be paid by bank transfer ("AT",
// printed "Banki átutalás", 8 bank days), two pieces of a drill at 100 and 27 %. The firm prints
// pro-formas in the second layout on a character printer, and its installation (the switch
// LVOZOVE) keeps a PDF copy of a transfer order's pro-forma and mails it.
TEST_F(ProformaListAcceptance, AProformaPrintedFromTheListGetsItsPdfCopyAndGoesByMail) {
  rt::clock::setFixedLocal(2025, 3, 5, 10);
  testing::ScopedEnv env;
  env.set("VAB_INSTALL_FOLDER", "NINCSILYENMAPPA");  // "ESZLAPDF" inside the data directory
  for (const char* n : {"VAB_SMTP_TRACE", "VAB_MAIL_FROM", "VAB_FIRM_NAME", "VAB_FIRM_BANK", "VAB_FIRM_TOWN", "VAB_FIRM_STREET",
                        "VAB_FIRM_PHONES", "VAB_FIRM_MOBILE"})
    env.unset(n);
  testing::seedFields("fizmod", {{{"FIKOD", Value("AT")}, {"FINEV", Value("Átutalás")}, {"FISZOVEG", Value("Banki átutalás")},
                                  {"FINAP", Value(8)}}});
  testing::seedFields("Fado", {{{"FAKOD", Value("27")}, {"FASZAZ", Value::number(27, 2)}}});
  testing::seedFields("agtor", {{{"ASZAM", Value("FG1")}, {"ANEV", Value("Árvíztűrő tükörfúrógép")}, {"AMEE", Value("db")},
                                 {"AAFA", Value("27")}}});
  testing::seedFields("rendfej", {{{"RRENDSZAM", Value(8)}, {"RTELEPKOD", Value(1)}, {"RRENDDAT", Value(rt::Date::fromYmd(2025, 3, 5))},
                                   {"RVEVOKOD", Value(5)}, {"RFIZETOKOD", Value(57)}, {"RFIZETMOD", Value("AT")}}});
  testing::seedFields("rendtet", {{{"RTRENDSZAM", Value(8)}, {"RTTETSZ", Value(1)}, {"RTCIKKSZAM", Value("FG1")},
                                   {"RTMENNY", Value::number(2, 2)}, {"RTEGYSAR", Value::number(100, 2)}}});
  const Value mailSettings = rt::callFunction("ZTMAILFILE");
  ASSERT_TRUE(DBSELECT(mailSettings, Value(false), Value(0)));
  ASSERT_TRUE(DB_IO(mailSettings, DBIO_APPEND));
  table::workAreas().currentArea()->fieldPut("HONNAN", Value("szamlazas@demo.hu"));
  DB_IO(mailSettings, DBIO_COMMIT);
  DB_IO(mailSettings, DBIO_UNLOCK);
  table::workAreas().closeAll();
  rt::publics::set("TelepSzam", Value(1));
  rt::publics::set("SMsznytip", Value(1));
  rt::publics::set("SMGrafic", Value(false));
  rt::publics::set("SMPdf", Value(false));
  rt::publics::set("SMPrKod", Value(852));
  rt::registerFunction("LVOZOVE", [](rt::Args) { return Value(true); }, 0, 0);
  // The character printer's port: its output goes into a file of the data directory.
  const std::string out = (dir_ / "printer.prn").string();
  rt::publics::set("SMPrinter", Value(out));
  if (const rt::FunctionInfo* f = rt::findFunction("SETDEVICEP")) setDevice_ = *f;
  rt::registerFunction("SETDEVICEP", [out](rt::Args) {
    rt::currentTask().settings.device = "PRINTER";
    print::PrinterDevice::setPrintFile(out);
    return Value();
  }, 0, 1);
  desk_.open();

  FunctionThreadRef t = desk_.fromMenu("Előszámlák");
  ASSERT_TRUE(t);
  auto list = top(t, "Rendelésfej");
  ASSERT_TRUE(list) << onTop(t);
  auto grid = testing::gridOf(*list);
  ASSERT_TRUE(grid) << testing::allTexts(*list);
  gui::Browse& b = grid->browse();
  ASSERT_TRUE(gui::test::pumpUntil([&] { return b.filledRows() >= 3; }));
  // Orders 1 and 2 first: down onto 8.
  const auto onIt = [&] { return rt::alltrim(b.cellText(b.rowPos(), 1)) == "8"; };
  for (int i = 0; i < 5 && !onIt(); ++i) {
    const int before = b.rowPos();
    gui::test::sendKey(grid, key::Down);
    gui::test::pumpUntil([&] { return b.rowPos() != before || onIt(); }, 2000);
  }
  ASSERT_TRUE(onIt()) << testing::allTexts(*list);
  gui::test::sendKey(grid, key::Enter);
  // The order number as its ten-wide field gives it, the payer's code without blanks.
  const fs::path copy = dir_ / "ESZLAPDF" / "E         8_57.pdf";
  ASSERT_TRUE(gui::test::pumpUntil([&] { return fs::is_regular_file(copy); }, 60000)) << onTop(t);
  ASSERT_TRUE(top(t, "Rendelésfej") == list) << onTop(t);
  gui::test::sendKey(*t, key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 30000)) << onTop(t);
  print::PrinterDevice::close();

  // The ordinary print went to the printer, in code page 852.
  std::ifstream printed(out, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(printed)), {});
  EXPECT_NE(bytes.find("E L \x8a S Z \xb5 M L A"), std::string::npos) << bytes;
  // The copy: the heading, the due date eight bank days on (Monday 17 March), the amount in words.
  QProcess p;
  p.start("pdftotext", {"-layout", QString::fromStdString(copy.string()), "-"});
  ASSERT_TRUE(p.waitForFinished(30000));
  const std::string text = p.readAllStandardOutput().toStdString();
  for (const char* part : {"E L Ő S Z Á M L A", "Fizető Kft.", "Átutalás", "2025.03.17", "Árvíztűrő tükörfúrógép", "254.00",
                           "Azaz Kettőszázötvennégy"})
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;

  // Mailed to the customer from the order, through a local server that speaks TLS.
  testing::TestPki pki(dir_);
  testing::SmtpTestServer server(pki.localhost);
  env.set("VAB_SMTP_HOST", "localhost:" + std::to_string(server.port()));
  env.set("VAB_SMTP_USER", "mailer");
  env.set("VAB_SMTP_PASSWORD", ENCRYPT("Tit0k-Jelszo", 1));
  env.set("VAB_SMTP_CAFILE", pki.caFile.string());
  env.set("VAB_SMTP_TIMEOUT", "20");
  ASSERT_TRUE(DBSELECT(rt::publics::get("rendfej"), Value(false), Value(1)));
  ASSERT_TRUE(table::workAreas().currentArea()->seek(Value(8), false));
  Value file;
  std::vector<Value> args{Value("vevo@example.com"), file};
  EXPECT_TRUE(rt::callFunction("EMAILKULD", rt::Args(std::span<Value>(args))).logicalOr(false));
  const auto sessions = server.sessions();
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_TRUE(sessions[0].tls && sessions[0].authed);
  EXPECT_EQ(sessions[0].rcpt, std::vector<std::string>{"<vevo@example.com>"});
  const testing::ParsedMail mail = testing::parseMail(sessions[0].data);
  EXPECT_NE(mail.subject.find("8 számú proforma számla megküldése"), std::string::npos) << mail.subject;
  std::ifstream pdfIn(copy, std::ios::binary);
  const std::string pdf((std::istreambuf_iterator<char>(pdfIn)), {});
  int pdfParts = 0;
  for (const testing::MailPart& part : mail.parts)
    if (part.headers.count("content-type") && part.headers.at("content-type").rfind("application/pdf", 0) == 0) {
      ++pdfParts;
      EXPECT_EQ(part.body, pdf);
    }
  EXPECT_EQ(pdfParts, 1);
}

}  // namespace
}  // namespace vab
