// The hand-over to the accounting program and the mail of a printed order as the clerk meets
// them, on a data directory made by `vab --create-data`. "Főkönyvi feladás" from the menu, the
// period typed into its real dialog: the posting and partner files hold the invoices' sums and
// every invoice is stamped. The order list's F9 opens "E-mail küldés paraméterei", leaving the
// contact field offers the customer's past contacts, PgDn mails the order's document to a local
// mail server, and "Küldött e-mailek" lists the mail.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/menu/dispatch.h"
#include "exchange/mail/mail_log.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "program/desk_test.h"
#include "program/form_driver.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"
#include "sales/order_print/print_list.h"
#include "smtp_test_server.h"
#include "ui/entry/xget.h"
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

std::vector<std::shared_ptr<entry::TdcXget>> entriesOf(gui::Window& w) {
  std::vector<std::shared_ptr<entry::TdcXget>> out;
  for (auto& c : gui::test::controls(w))
    if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c)) out.push_back(x);
  return out;
}

class LedgerMailAcceptance : public testing::DeskTest {
 protected:
  void SetUp() override {
    begin("vab-accept-ledger-mail", 2026, 3, 14);
    ASSERT_EQ(testing::runVab({"--create-data", dir_.string(), "--firm", "Demo Kft.", "--site", "1"}), 0);
    openData();
    testing::seedFields("partner", {{{"PSZAM", Value(31)}, {"PNEV", Value("Kiss és Társa Kft.")}, {"PRNEV", Value("Kiss")},
                                     {"PORSZ", Value("H")}, {"PCIM", Value("Győr|9021|Fő utca 1.")}},
                                    {{"PSZAM", Value(32)}, {"PNEV", Value("Wiener Handel GmbH")}, {"PORSZ", Value("A")}}});
    rt::publics::set("nIllKulcs", Value(9));
    desk_.open();
  }
  void TearDown() override {
    sales::order_print::print_list_detail::resetTemplateTests();
    DeskTest::TearDown();
  }

  // Forty invoices of March: each a 27 % line of 100 × (10 + i) forints, every third an 18 % line
  // of 100 × i, every fifth a line without VAT of 50 × i; the hand sums of their nets and VATs.
  void fortyInvoices(double& net, double& vat) {
    std::vector<testing::FieldValues> heads, lines;
    net = vat = 0;
    for (int i = 1; i <= 40; ++i) {
      const std::string no = "SZ2603" + std::string(i < 10 ? "000" : "00") + std::to_string(i);
      heads.push_back({{"SZAMLSZAM", Value(no)}, {"SZALLDAT", Value(rt::Date::fromYmd(2026, 3, 1 + i % 28))},
                       {"SZAMLDAT", Value(rt::Date::fromYmd(2026, 3, 1 + i % 28))}, {"FIZHAT", Value(rt::Date::fromYmd(2026, 4, 10))},
                       {"VEVOKOD", Value(i % 2 ? 31 : 32)}, {"FIZETOKOD", Value(i % 2 ? 31 : 32)}, {"KTELEPKOD", Value(1)}});
      int item = 0;
      auto line = [&](double price, const char* code, double rate) {
        lines.push_back({{"SZAMLSZM", Value(no)}, {"TETSZ", Value(++item)}, {"CIKKSZAM", Value("A1")},
                         {"ELMENNY", Value::number(1, 2)}, {"ELEGYSAR", Value::number(price, 2)}, {"SZTAFA", Value(code)}});
        net += price;
        vat += price * rate / 100;
      };
      line(100.0 * (10 + i), "27", 27);
      if (i % 3 == 0) line(100.0 * i, "18", 18);
      if (i % 5 == 0) line(50.0 * i, " 0", 0);
    }
    testing::seedFields("szlafej", heads);
    testing::seedFields("szlatet", lines);
    table::workAreas().closeAll();
  }

  static std::string fileText(const fs::path& p) { return testing::fileBytes(p); }
  static std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    for (size_t p = 0; p < text.size();) {
      const size_t e = text.find("\r\n", p);
      if (e == std::string::npos) break;
      out.push_back(text.substr(p, e - p));
      p = e + 2;
    }
    return out;
  }
  static double number(const std::string& line, size_t from, size_t width) {
    return rt::val(rt::alltrim(line.substr(from - 1, width))).value;
  }
};

TEST_F(LedgerMailAcceptance, TheHandOverWritesTheInvoicesSumsAndStampsThem) {
  double net = 0, vat = 0;
  fortyInvoices(net, vat);
  FunctionThreadRef t = desk_.fromMenu("Főkönyvi feladás");
  ASSERT_TRUE(t);
  auto dialog = top(t, "Főkönyvi feladás időszaka");
  ASSERT_TRUE(dialog) << onTop(t);
  auto f = entriesOf(*dialog);
  ASSERT_GE(f.size(), 2u);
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
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 60000)) << onTop(t);

  const auto postings = linesOf(fileText(dir_ / "PV260314.TXT"));
  // 40 lines at 27 %, 13 at 18 %, 8 without VAT.
  ASSERT_EQ(postings.size(), 61u);
  double gotNet = 0, gotVat = 0;
  for (const std::string& l : postings) {
    ASSERT_EQ(l.size(), 208u) << l;
    gotNet += number(l, 84, 15);
    gotVat += number(l, 102, 15);
  }
  EXPECT_EQ(rt::fixedText(gotNet, 2), rt::fixedText(net, 2));
  EXPECT_EQ(rt::fixedText(gotVat, 2), rt::fixedText(vat, 2));
  const auto partners = linesOf(fileText(dir_ / "PU260314.TXT"));
  ASSERT_EQ(partners.size(), 2u);
  EXPECT_EQ(partners[0].substr(8, 5), "00031");
  EXPECT_EQ(partners[1].substr(8, 5), "00032");

  ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1)));
  table::WorkArea* h = table::workAreas().currentArea();
  int stamped = 0;
  for (h->goTop(); !h->eof(); h->skip(1))
    if (rt::rtrim(h->fieldGet(8).stringOr("")) == "260314 10:00:00") ++stamped;
  EXPECT_EQ(stamped, 40);
  table::workAreas().closeAll();
}

TEST_F(LedgerMailAcceptance, AnOrderMailedFromTheOrderListIsLoggedAndListed) {
  testing::ScopedEnv env;
  testing::TestPki pki(dir_);
  testing::SmtpTestServer server(pki.localhost);
  env.set("VAB_SMTP_HOST", "localhost:" + std::to_string(server.port()));
  env.set("VAB_SMTP_USER", "mailer");
  env.set("VAB_SMTP_PASSWORD", ENCRYPT("Tit0k-Jelszo", 1));
  env.set("VAB_SMTP_CAFILE", pki.caFile.string());
  env.set("VAB_MAIL_FROM", "iroda@vozove.hu");
  env.unset("VAB_ASINET");
  // The customer was mailed before; the order's document waits in the documents' folder.
  mail::mailLog(true);
  testing::seedFields("RMail", {{{"RMPART", Value(31)}, {"RMUGYINT", Value("Kiss Péter")}, {"RMCIM", Value("kiss@pelda.hu")},
                                 {"RMDATUM", Value(rt::Date::fromYmd(2026, 2, 1))}, {"RMDOKU", Value("RM40.doc")}}});
  testing::seedFields("rendfej", {{{"RTELEPKOD", Value(1)}, {"RRENDSZAM", Value(50)}, {"RRENDDAT", Value(rt::Date::fromYmd(2026, 3, 12))},
                                   {"RVEVOKOD", Value(31)}}});
  table::workAreas().closeAll();
  fs::create_directories(dir_ / "RENDDOC");
  std::ofstream(dir_ / "RENDDOC" / "RM50.doc", std::ios::binary) << "rendelés 50";
  sales::order_print::print_list_detail::resetTemplateTests();

  auto thread = std::make_shared<THREAD_R>();
  const std::string data = dir_.string();
  thread->start([data] {
    rt::setTaskDataDir(data);
    rt::callFunction("VISSZNYOM", {Value(false)});
  });
  FunctionThreadRef t = thread;
  auto list = top(t, "Megrendelések");
  ASSERT_TRUE(list) << onTop(t);
  gui::test::sendKey(*t, key::fn(9));
  auto form = top(t, "E-mail küldés paraméterei", list);
  ASSERT_TRUE(form) << onTop(t);
  EXPECT_EQ(testing::shown(*form, 6), "RM50.doc");
  // Leaving the contact field: the customer's past contacts.
  ASSERT_TRUE(testing::type(t, *form, 8, ""));
  auto picker = top(t, "partner címei", form);
  ASSERT_TRUE(picker) << onTop(t);
  EXPECT_TRUE(testing::hasSqueezed(picker->title(), "Kiss és Társa Kft. partner címei")) << picker->title();
  auto grid = testing::gridOf(*picker);
  ASSERT_TRUE(grid);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return grid->browse().filledRows() == 1; }));
  EXPECT_EQ(testing::rowsOf(*grid, 2), std::vector<std::string>{"Kiss Péter|kiss@pelda.hu"});
  gui::test::sendKey(*t, key::Enter);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return testing::shown(*form, 3) == "kiss@pelda.hu"; })) << testing::entries(*form);
  EXPECT_EQ(testing::shown(*form, 8), "Kiss Péter");
  ASSERT_TRUE(testing::fill(t, *form, 4, "Rendelés visszaigazolása"));
  ASSERT_TRUE(testing::press(t, *form, key::PgDn));
  ASSERT_TRUE(gui::test::pumpUntil([&] { return gui::Window::topWindowOf(*t->task()) == list; }, 60000)) << onTop(t);
  gui::test::sendKey(*t, key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);

  const auto sessions = server.sessions(1);
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].rcpt, std::vector<std::string>{"<kiss@pelda.hu>"});
  const testing::ParsedMail m = testing::parseMail(sessions[0].data);
  EXPECT_EQ(m.subject, "Rendelés visszaigazolása");
  ASSERT_EQ(m.parts.size(), 2u);
  EXPECT_EQ(m.parts[0].body.rfind("Tisztelt Kiss Péter !\r\n\r\n", 0), 0u) << m.parts[0].body;
  EXPECT_EQ(m.parts[1].body, "rendelés 50");

  // The log lists it, newest last.
  std::shared_ptr<gui::Window> logList;
  std::shared_ptr<gui::BrowseControl> logGrid;
  FunctionThreadRef l = listFromMenu("Küldött e-mailek", "Küldött e-mail", logList, logGrid);
  ASSERT_TRUE(logGrid) << onTop(l);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return logGrid->browse().filledRows() == 2; }));
  const auto rows = testing::rowsOf(*logGrid, 7);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_TRUE(testing::hasSqueezed(rows[1], "Kiss|Kiss Péter|kiss@pelda.hu|2026.03.14|10:00:00|RM50.doc|50")) << rows[1];
  gui::test::sendKey(*l, key::Esc);
  EXPECT_TRUE(gui::test::waitThreadEnd(*l, 20000)) << onTop(l);
}

}  // namespace
}  // namespace vab
