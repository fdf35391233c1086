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
#include "program/desk_test.h"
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

class ProformaListAcceptance : public testing::DeskTest {
 protected:
  void SetUp() override {
    begin("vab-accept-proforma", 2025, 3, 14);
    db::createDataDir({dir_.string(), "Demo Kft.", 1});
    openData();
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

  // The desk opened, "Előszámlák" from the menu: the thread, with the order list on top, once it
  // shows `rows` orders (or the wait ran out).
  FunctionThreadRef openList(std::shared_ptr<gui::Window>& list, std::shared_ptr<gui::BrowseControl>& grid, int rows) {
    desk_.open();
    FunctionThreadRef t = listFromMenu("Előszámlák", "Rendelésfej", list, grid);
    if (grid) gui::test::pumpUntil([&] { return grid->browse().filledRows() >= rows; });
    return t;
  }

  std::vector<long long> printed, envelopes;
};

TEST_F(ProformaListAcceptance, TheMenuRowOpensTheOrderListThatPrintsAndEnvelopes) {
  // The layout run records the order it was asked to print.
  rt::registerFunction("ESZNYOM", [this](rt::Args) {
    table::WorkArea* w = table::workAreas().currentArea();
    printed.push_back(w && w->alias() == "RENDFEJ" ? w->fieldGet("RRENDSZAM").asInt() : -1);
    return Value();
  });
  std::shared_ptr<gui::Window> list;
  std::shared_ptr<gui::BrowseControl> grid;
  FunctionThreadRef t = openList(list, grid, 2);
  ASSERT_TRUE(t && list && grid);
  gui::Browse& b = grid->browse();
  ASSERT_GE(b.filledRows(), 2);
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
  rt::registerFunction("LVOZOVE", [](rt::Args) { return Value(true); }, 0, 0);
  const std::string out = printOnCharacterPrinter();

  std::shared_ptr<gui::Window> list;
  std::shared_ptr<gui::BrowseControl> grid;
  FunctionThreadRef t = openList(list, grid, 3);
  ASSERT_TRUE(t && list && grid);
  ASSERT_GE(grid->browse().filledRows(), 3);
  // Orders 1 and 2 first: down onto 8.
  ASSERT_TRUE(testing::cursorOnto(grid, "8", key::Down)) << testing::allTexts(*list);
  gui::test::sendKey(grid, key::Enter);
  // The order number as its ten-wide field gives it, the payer's code without blanks.
  const fs::path copy = dir_ / "ESZLAPDF" / "E         8_57.pdf";
  ASSERT_TRUE(gui::test::pumpUntil([&] { return fs::is_regular_file(copy); }, 60000)) << onTop(t);
  ASSERT_TRUE(top(t, "Rendelésfej") == list) << onTop(t);
  gui::test::sendKey(*t, key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 30000)) << onTop(t);
  print::PrinterDevice::close();

  // The ordinary print went to the printer, in code page 852.
  const std::string bytes = testing::fileBytes(out);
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
  // The letter goes out in the firm's name, which the settings give here.
  env.set("VAB_FIRM_NAME", "Demo Kft.");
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
  EXPECT_EQ(mail.subject.rfind("Demo Kft. ", 0), 0u) << mail.subject;
  const std::string pdf = testing::fileBytes(copy);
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
