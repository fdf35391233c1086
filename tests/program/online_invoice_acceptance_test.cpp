// An invoice reported online as the clerk meets it, over a data directory made by `vab --create-data`
// on 14 March 2025 with the finance part present and the report log beside it: the technical user
// stored through its own form from "Online számla techn.felhasználó lista" (no secret ever on the
// screen), an invoice of 600000 + 27 % to the domestic company "Vevő Zrt." printed officially
// from "Számlák nyomtatása" (the online check of the invoice data document on the way), then sent
// to a mock of the online invoice service on the loopback interface (test-made authority) with
// the production address and authority of the settings pointing at it; the VAT list from the menu
// shows the invoice's 27 % base and VAT. The same invoice reported by the next pass of the
// background task as the start-up starts it, then met again in the invoice list (F2), the
// connection test, the tax-audit export and the exit check. A line performed on 2011.12.31 of an
// article stored at 27 % is entered through "Számla felvétele" at the 25 % of its day.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <filesystem>
#include <functional>
#include <fstream>
#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/menu/dispatch.h"
#include "db/dict/catalogue.h"
#include "platform/gui/browse.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "program/invoice_print_desk.h"
#include "program/program_driver.h"
#include "tax/online/answers.h"
#include "tax/online/exchange_files.h"
#include "tax/online/invoice_send.h"
#include "tax/online/log_tables.h"
#include "tax/online/online_service_fixture.h"
#include "tax/online/print_hooks.h"
#include "tax/online/report_task.h"
#include "tax/online/requests.h"
#include "tax/online/xml_schema.h"
#include "ui/entry/xget.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Value;
using testing::allTexts;
using testing::fill;
using testing::FunctionThreadRef;
using testing::has;
using testing::onTop;
using testing::top;
using namespace testing::online_test;
using testing::HttpsTestServer;
using testing::ScopedEnv;
using testing::TestPki;

constexpr const char* kNumber = "2025100001";

class OnlineInvoiceAcceptance : public testing::InvoicePrintDesk {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(prepare("vab-accept-online"));
    // The service mocked here speaks interface 1.1: the firm keeps it.
    std::filesystem::remove(dir_ / "OSZLA30.TXT");
    // The finance part, for the VAT list.
    std::ofstream(dir_ / "PENZUGY.TXT", std::ios::binary) << "";
    rt::publics::set("lPenzugy", Value(true));
    ASSERT_TRUE(rt::callFunction("FILES_KP").logicalOr(false));
    // The report log and the technical user's table, empty.
    for (const char* name : {"OSSZAMLA", "OSUGYINT"}) ASSERT_NO_FATAL_FAILURE(fromCatalogue(name));
    // A domestic company (a tax number beginning with 8 is a private person's).
    testing::seedFields("partner", {{{"PSZAM", Value(6)}, {"PNEV", Value("Vevő Zrt.")}, {"PRNEV", Value("Vevő")}, {"PORSZ", Value("HU")},
                                     {"PCIM", Value("Budapest|1111|Fő utca 2.")}, {"PADO", Value("11111111-2-41")}, {"PFIZMOD", Value("KP")}}});
    testing::seedFields("agtor", {{{"ASZAM", Value("A27")}, {"ANEV", Value("Csavar")}, {"AMEE", Value("db")}, {"AAFA", Value("27")}}});
    const rt::Date today = rt::Date::fromYmd(2025, 3, 14);
    testing::seedFields("szlafej", {{{"SZAMLSZAM", Value(kNumber)}, {"SZALLDAT", Value(today)}, {"SZAMLDAT", Value(today)},
                                     {"FIZHAT", Value(today)}, {"VEVOKOD", Value(6)}, {"FIZETOKOD", Value(6)},
                                     {"FIZETMOD", Value("KP")}, {"LKESZ", Value(2)}, {"KTELEPKOD", Value(1)},
                                     {"SZOSSZEG", Value::number(762000, 2)}, {"SZLAPLD", Value(0)}}});
    testing::seedFields("szlatet", {{{"SZAMLSZM", Value(kNumber)}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("A27")}, {"CFAJTA", Value("1")},
                                     {"STRAKTAR", Value(1)}, {"ELMENNY", Value::number(1, 2)}, {"ELEGYSAR", Value::number(600000, 2)},
                                     {"SZTAFA", Value("27")}}});
    moreDocuments();
    rt::publics::set("TelepSzam", Value(1));
    // The exchange waits of the runtime sped up; nothing of an earlier send or print remembered.
    tax::print_hooks_detail::reset();
    tax::exchange_detail::reset();
    tax::exchange_detail::setWait([](int) {});
    tax::forgetSentRequest();
    tax::clearStatusHistory();
    tax::report_task_detail::reset();
    for (const char* p : {"VAB_ONLINE_INVOICE", "VAB_ONLINE_INVOICE_TEST"})
      for (const char* s : {"_URL", "_CAFILE", "_TIMEOUT"}) env_.unset(std::string(p) + s);
    open();
  }
  void TearDown() override {
    tax::report_task_detail::setWait({});
    tax::report_task_detail::reset();
    tax::print_hooks_detail::reset();
    tax::exchange_detail::setWait({});
    tax::exchange_detail::reset();
    tax::forgetSentRequest();
    tax::clearStatusHistory();
    testing::InvoicePrintDesk::TearDown();
  }

  // Documents a test adds to the seeded invoice before the desk opens.
  virtual void moreDocuments() {}

  void fromCatalogue(const char* name) {
    const fs::path file = dir_ / (std::string(name) + ".DBF");
    for (const auto& t : db::Catalogue::builtin().tables())
      if (t.file == name && !fs::exists(file)) {
        std::vector<table::FieldDef> fields;
        for (const auto& f : t.fields) fields.push_back({f.name, f.type, f.width, f.decimals});
        table::createTable(file.string(), fields);
      }
    ASSERT_TRUE(fs::exists(file)) << name;
  }

  // The report log's rows, by field number, trimmed.
  std::vector<std::vector<std::string>> logRows() {
    std::vector<std::vector<std::string>> out;
    table::OpenSpec spec;
    spec.file = (dir_ / "OSSZAMLA.DBF").string();
    spec.alias = "LOGREAD";
    spec.readOnly = true;
    const int area = table::workAreas().use(spec);
    table::WorkArea* w = table::workAreas().area(area);
    if (!w) return out;
    for (w->goTop(); !w->eof(); w->skip(1)) {
      std::vector<std::string> r(10);
      for (int i = 1; i <= w->fieldCount() && i <= 9; ++i) {
        const Value v = w->fieldGet(i);
        r[static_cast<size_t>(i)] = v.isNumeric() ? rt::fixedText(v.numberOr(0), 0)
                                    : v.isDate()  ? v.asDate().dtos()
                                                  : std::string(rt::alltrim(v.stringOr("")));
      }
      out.push_back(r);
    }
    table::workAreas().close(area);
    return out;
  }

  std::vector<std::string> filesHolding(const std::string& needle) {
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(dir_)) {
      if (!e.is_regular_file()) continue;
      std::string s;
      rt::readFile(e.path().string(), s);
      if (s.find(needle) != std::string::npos) found.push_back(e.path().string());
    }
    return found;
  }

  // The technical user typed into its form, opened with Ins from the menu's list.
  void storeTechnicalUser() {
    std::shared_ptr<gui::Window> list;
    std::shared_ptr<gui::BrowseControl> grid;
    FunctionThreadRef t = listFromMenu("Online számla techn.felhasználó lista", "", list, grid);
    ASSERT_TRUE(t && list && grid);
    // "Bővít" adds a user through the table's own form.
    ASSERT_TRUE(gui::test::pumpUntil([&] { return gui::test::readsInput(*t->task()); }, 30000));
    std::shared_ptr<gui::PushButton> add;
    for (auto& c : gui::test::controls(*list, gui::ControlKind::PushButton))
      if (has(c->caption(), "Bővít")) add = std::dynamic_pointer_cast<gui::PushButton>(c);
    ASSERT_TRUE(add) << allTexts(*list);
    add->click();
    auto form = top(t, "", list);
    ASSERT_TRUE(form) << onTop(t);
    std::vector<std::shared_ptr<entry::TdcXget>> fields;
    for (auto& c : gui::test::controls(*form))
      if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c)) fields.push_back(x);
    ASSERT_EQ(fields.size(), 7u) << allTexts(*form);
    const std::vector<std::string> typed{"1", "Demo Kft.", "12345678", "techuser01", kPassword, kSigningKey, kExchangeKey};
    for (size_t i = 0; i < fields.size(); ++i) {
      ASSERT_TRUE(gui::test::pumpUntil([&] { return fields[i]->hasFocus() && gui::test::readsInput(*t->task()); }))
          << i << " " << onTop(t);
      gui::test::sendKeys(fields[i], typed[i]);
      ASSERT_TRUE(gui::test::pumpUntil([&] { return fields[i]->getEditBuffer().find(typed[i]) != std::string::npos; })) << i;
      if (i >= 4) {
        // What is typed for a secret is not shown.
        auto* edit = qobject_cast<QLineEdit*>(fields[i]->widget());
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password) << i;
        EXPECT_EQ(edit->displayText().toStdString().find(typed[i]), std::string::npos) << i;
      }
      gui::test::sendKey(fields[i], i + 1 < fields.size() ? key::Down : key::PgDn);
    }
    ASSERT_TRUE(top(t, list->title(), form)) << onTop(t);
    // The list shows the user; its secrets masked.
    gui::Browse& b = grid->browse();
    ASSERT_TRUE(gui::test::pumpUntil([&] { return b.filledRows() == 1; })) << allTexts(*list);
    std::string row;
    for (int c = 1; c <= b.colCount(); ++c) row += b.cellText(1, c) + "|";
    EXPECT_TRUE(has(row, "techuser01")) << row;
    for (const char* secret : {kPassword, kSigningKey, kExchangeKey}) EXPECT_FALSE(has(row, secret)) << row;
    gui::test::sendKey(*t, key::Esc);
    ASSERT_TRUE(gui::test::waitThreadEnd(*t, 30000)) << onTop(t);
    table::workAreas().closeAll();
  }

  TestPki pki_{fs::temp_directory_path()};
  ScopedEnv env_;
};

// The date questions the program asks on the way ("Hibás dátum ?!" and the like, each a box of
// its own) answered yes, their texts kept in `asked`; the wait ends once `done` holds. False
// when something else comes up instead.
bool answerDateQuestions(const FunctionThreadRef& t, const std::function<bool()>& done, std::vector<std::string>& asked) {
  for (int i = 0; i < 8; ++i) {
    std::shared_ptr<gui::Window> w;
    const bool came = gui::test::pumpUntil([&] {
      if (done()) return true;
      w = t->task() && gui::test::readsInput(*t->task()) ? gui::Window::topWindowOf(*t->task()) : nullptr;
      return w && (has(w->title(), "dátum") || has(w->title(), "Dátum"));
    }, 30000);
    if (!came) return false;
    if (done()) return true;
    asked.push_back(allTexts(*w));
    gui::test::answer(*t, "I");
    gui::test::pumpUntil([&] { return done() || gui::Window::topWindowOf(*t->task()) != w; }, 30000);
  }
  return done();
}

TEST_F(OnlineInvoiceAcceptance, ALineDatedBeforeTheLastRateChangeShowsTheRateOfItsDay) {
  // The article is stored with today's 27 %; a line performed on 2011.12.31 is at the 25 % of then.
  FunctionThreadRef t = desk_.fromMenu("Számla felvétele");
  ASSERT_TRUE(t);
  auto form = top(t, "Számla fejléc adatok");
  ASSERT_TRUE(form) << onTop(t);
  ASSERT_TRUE(fill(t, *form, 23, "1"));
  ASSERT_TRUE(fill(t, *form, 5, "6"));
  ASSERT_TRUE(fill(t, *form, 10, "KP"));
  ASSERT_TRUE(fill(t, *form, 2, "20111231"));
  std::vector<std::string> asked;
  auto formReads = [&] {
    return gui::Window::topWindowOf(*t->task()) == form && gui::test::readsInput(*t->task()) && testing::focusedField(*form) != 0;
  };
  // A performance date of another year is asked about once, and taken on the clerk's yes.
  ASSERT_TRUE(answerDateQuestions(t, formReads, asked)) << onTop(t);
  ASSERT_EQ(asked.size(), 1u) << ::testing::PrintToString(asked);
  EXPECT_TRUE(has(asked[0], "Hibás dátum ?!")) << asked[0];
  EXPECT_EQ(testing::shown(*form, 2), "2011.12.31");
  // The invoice is dated today and due within the month, as the form asks of a new invoice.
  ASSERT_TRUE(fill(t, *form, 4, "20250314"));
  ASSERT_TRUE(answerDateQuestions(t, formReads, asked)) << onTop(t);
  ASSERT_TRUE(testing::press(t, *form, key::PgDn));
  std::shared_ptr<gui::Window> line;
  auto lineUp = [&] {
    auto w = gui::Window::topWindowOf(*t->task());
    if (w && has(w->title(), "számla tétel felvitele") && gui::test::readsInput(*t->task())) line = w;
    return line != nullptr;
  };
  // Nothing more is asked about the dates: the form is taken and the lines open.
  EXPECT_TRUE(answerDateQuestions(t, lineUp, asked)) << onTop(t);
  EXPECT_EQ(asked.size(), 1u) << ::testing::PrintToString(asked);
  ASSERT_TRUE(line) << testing::entries(*form) << " | " << onTop(t);
  // The new invoice has no line yet: its totals are nothing, whatever other invoices are stored.
  auto documentTotals = [&] { return testing::shown(*line, 19) + " " + testing::shown(*line, 21) + " " + testing::shown(*line, 23); };
  EXPECT_EQ(documentTotals(), "0.00 0.00 0.00") << testing::entries(*line);
  ASSERT_TRUE(fill(t, *line, 3, "A27"));
  // The article's prices offered (it has none): the line keeps its own.
  auto prices = top(t, "Árak", line);
  ASSERT_TRUE(prices) << onTop(t);
  gui::test::sendKey(*t, key::Enter);
  ASSERT_TRUE(fill(t, *line, 12, "1"));
  ASSERT_TRUE(fill(t, *line, 4, "2"));
  // Nothing is in stock in the new firm: sold all the same.
  auto stock = top(t, "Hibaüzenet", line);
  ASSERT_TRUE(stock && has(allTexts(*stock), "Nincs raktáron")) << onTop(t);
  gui::test::answer(*t, "I");
  ASSERT_TRUE(fill(t, *line, 5, "1000"));
  // The rate of the line's day, and the line valued at it: 2000 + 25 %.
  EXPECT_EQ(testing::shown(*line, 13), "25");
  EXPECT_TRUE(gui::test::pumpUntil([&] {
    return testing::shown(*line, 18) == "2,000.00" && testing::shown(*line, 20) == "500.00" && testing::shown(*line, 22) == "2,500.00";
  }, 30000)) << testing::entries(*line);
  // The document's totals are that one line's.
  EXPECT_EQ(documentTotals(), "2,000.00 500.00 2,500.00") << testing::entries(*line);
  // Left without saving: the line form, then the lines and the invoice cancelled.
  std::vector<std::string> seen;
  for (int i = 0; i < 12 && t->running(); ++i) {
    if (!gui::test::pumpUntil([&] { return !t->running() || (t->task() && gui::test::readsInput(*t->task())); }, 30000)) break;
    if (!t->running()) break;
    auto w = gui::Window::topWindowOf(*t->task());
    const std::string texts = w ? allTexts(*w) : std::string();
    seen.push_back(texts);
    if (has(texts, "Vissza kíván térni")) gui::test::answer(*t, "N");
    else if (has(texts, "?")) gui::test::answer(*t, "I");
    else gui::test::sendKey(*t, key::Esc);
    gui::test::pumpUntil([&] { return !t->running() || gui::Window::topWindowOf(*t->task()) != w; }, 30000);
  }
  EXPECT_TRUE(gui::test::waitThreadEnd(*t, 30000)) << ::testing::PrintToString(seen) << onTop(t);
}

TEST_F(OnlineInvoiceAcceptance, AnInvoicePrintedOfficiallyIsReportedToTheServiceAndListed) {
  ASSERT_NO_FATAL_FAILURE(storeTechnicalUser());
  EXPECT_EQ(tax::technicalUserSecret(5).value_or(""), kPassword);
  EXPECT_EQ(tax::technicalUserSecret(6).value_or(""), kSigningKey);
  EXPECT_EQ(tax::technicalUserSecret(7).value_or(""), kExchangeKey);
  for (const char* secret : {kPassword, kSigningKey, kExchangeKey}) EXPECT_TRUE(filesHolding(secret).empty()) << secret;

  // Printed officially from the invoice list: the online check passes, the log closes the invoice.
  std::shared_ptr<gui::Window> list;
  FunctionThreadRef t = printFromList(list, kNumber);
  ASSERT_TRUE(t && list);
  const std::string listTitle = list->title();
  ASSERT_TRUE(choosePrintType(t, list, "H"));
  ASSERT_NO_FATAL_FAILURE(closeAfterPrint(t, listTitle));
  auto rows = logRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][1], kNumber);
  EXPECT_EQ(rows[0][5], "Lezárt");

  // Sent to the service.
  const std::string encoded = encryptedToken(kToken, kExchangeKey);
  ASSERT_FALSE(encoded.empty()) << "the openssl command line tool is needed";
  HttpsTestServer server(pki_.localhost);
  std::mutex m;
  std::vector<std::string> paths, bodies;
  server.respond([&](const HttpsTestServer::Request& r) -> HttpsTestServer::Answer {
    const std::string id = between(r.body, "<requestId>", "</requestId>");
    const std::string op = r.path.substr(r.path.rfind('/') + 1);
    {
      std::lock_guard lk(m);
      paths.push_back(op);
      bodies.push_back(r.body);
    }
    if (op == "tokenExchange") return {200, tokenAnswer(id, encoded)};
    if (op == "manageInvoice") return {200, manageAnswer(id)};
    if (op == "queryInvoiceStatus") return {200, statusAnswer(id, "DONE")};
    return {404, "", {}, "text/plain"};
  });
  env_.set("VAB_ONLINE_INVOICE_URL", server.url());
  env_.set("VAB_ONLINE_INVOICE_CAFILE", pki_.caFile.string());
  ::testing::internal::CaptureStderr();
  rt::callFunction("ONLSZLAKULD", {Value(kNumber)});
  const std::string stderrText = ::testing::internal::GetCapturedStderr();
  {
    std::lock_guard lk(m);
    EXPECT_EQ(paths, (std::vector<std::string>{"tokenExchange", "manageInvoice", "queryInvoiceStatus"}));
    for (const std::string& body : bodies) {
      const tax::SchemaCheck check = tax::checkAgainstSchema(body, tax::OnlineSchema::InvoiceApi);
      EXPECT_TRUE(check.valid) << (check.messages.empty() ? "" : check.messages[0]);
    }
  }
  rows = logRows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1][6], "5");
  // The token's validity as the service gave it.
  EXPECT_EQ(rows[1][7], "2019-05-09T12:05:10.000Z");
  EXPECT_EQ(rows[1][8], "2019-05-09T12:10:10.000Z");
  EXPECT_EQ(rows[2][6], "1");
  EXPECT_EQ(rows[2][7], "OK");
  EXPECT_EQ(rows[2][5], kTransaction);
  EXPECT_EQ(rows[3][6], "3");
  EXPECT_EQ(rows[3][5], "DONE");
  for (const auto& r : rows) EXPECT_EQ(r[1], kNumber);
  const auto shown = tax::statusHistory();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), std::string(kNumber) + " SIKERES BEJELENTÉS");

  // The invoice data document and the saved requests hold to the schemas.
  std::string document;
  ASSERT_TRUE(rt::readFile((dir_ / "xmlkuld" / (std::string(kNumber) + ".xml")).string(), document));
  const tax::SchemaCheck dataCheck = tax::checkAgainstSchema(document, tax::OnlineSchema::InvoiceData);
  EXPECT_TRUE(dataCheck.valid) << (dataCheck.messages.empty() ? "" : dataCheck.messages[0]);
  EXPECT_TRUE(has(document, "600000")) << document;
  EXPECT_TRUE(has(document, "162000")) << document;
  int saved = 0;
  for (const auto& e : fs::directory_iterator(dir_ / "xmlkuld" / "xmlment")) {
    if (e.path().extension() != ".xml") continue;
    std::string copy;
    ASSERT_TRUE(rt::readFile(e.path().string(), copy));
    const tax::SchemaCheck check = tax::checkAgainstSchema(copy, tax::OnlineSchema::InvoiceApi);
    EXPECT_TRUE(check.valid) << e.path() << (check.messages.empty() ? "" : check.messages[0]);
    ++saved;
  }
  EXPECT_EQ(saved, 3);
  for (const std::string& secret : {std::string(kPassword), std::string(kSigningKey), std::string(kExchangeKey),
                                   std::string(kToken), encoded, tax::passwordHash(kPassword)}) {
    EXPECT_TRUE(filesHolding(secret).empty()) << secret;
    EXPECT_EQ(stderrText.find(secret), std::string::npos) << secret;
  }

  // The VAT list from the menu shows the invoice's 27 % base and VAT.
  std::vector<std::string> headings, cells;
  t = desk_.fromMenu("ÁFA lista");
  ASSERT_TRUE(t);
  [&] {
    std::shared_ptr<gui::Window> form;
    ASSERT_TRUE(gui::test::pumpUntil([&] {
      form = gui::Window::topWindowOf(*t->task());
      return form && gui::test::readsInput(*t->task());
    }, 30000)) << onTop(t);
    ASSERT_TRUE(testing::hasSqueezed(allTexts(*form), "Vevői ÁFA lista")) << allTexts(*form);
    gui::test::sendKey(*t, key::PgDn);
    auto order = top(t, "", form);
    ASSERT_TRUE(order) << onTop(t);
    ASSERT_TRUE(testing::hasSqueezed(allTexts(*order), "Rendezettség")) << allTexts(*order);
    ASSERT_TRUE(gui::test::answer(*t, "S"));
    auto choice = top(t, "Válasszon", order);
    ASSERT_TRUE(choice) << onTop(t);
    gui::test::sendKey(*t, key::Enter);
    auto vatList = top(t, "számla ÁFA lista", choice);
    ASSERT_TRUE(vatList) << onTop(t);
    auto grid = testing::gridOf(*vatList);
    ASSERT_TRUE(grid) << allTexts(*vatList);
    gui::Browse& b = grid->browse();
    ASSERT_TRUE(gui::test::pumpUntil([&] { return b.filledRows() == 1; })) << allTexts(*vatList);
    for (int c = 1; c <= b.colCount(); ++c) {
      headings.push_back(b.getColumn(c)->heading);
      cells.emplace_back(rt::alltrim(b.cellText(1, c)));
    }
  }();
  for (int i = 0; i < 12 && t->running(); ++i) {
    if (!gui::test::waitReading(*t, 10000)) continue;
    auto w = gui::Window::topWindowOf(*t->task());
    if (w && testing::hasSqueezed(allTexts(*w), "?")) gui::test::answer(*t, "N");
    else gui::test::sendKey(*t, key::Esc);
    gui::test::pumpUntil([&] { return !t->running() || gui::Window::topWindowOf(*t->task()) != w; }, 20000);
  }
  EXPECT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);
  auto at = [&](const std::string& heading) {
    for (size_t i = 0; i < headings.size(); ++i)
      if (headings[i] == heading || headings[i] == heading + ";") return cells[i];
    ADD_FAILURE() << "no column " << heading;
    return std::string();
  };
  ASSERT_FALSE(cells.empty());
  EXPECT_EQ(cells[0], kNumber);
  EXPECT_EQ(testing::shownNumber(at("27 % alap")), 600000);
  EXPECT_EQ(testing::shownNumber(at("27 % adó")), 162000);
}

// A second invoice above the thresholds, printed at a station before the report log was kept
// there: printed, and no row of it in the log.
constexpr const char* kSecond = "2025100002";

class OnlineReportAcceptance : public OnlineInvoiceAcceptance {
 protected:
  void moreDocuments() override {
    const rt::Date today = rt::Date::fromYmd(2025, 3, 14);
    testing::seedFields("szlafej", {{{"SZAMLSZAM", Value(kSecond)}, {"SZALLDAT", Value(today)}, {"SZAMLDAT", Value(today)},
                                     {"FIZHAT", Value(today)}, {"VEVOKOD", Value(6)}, {"FIZETOKOD", Value(6)},
                                     {"FIZETMOD", Value("KP")}, {"LKESZ", Value(2)}, {"KTELEPKOD", Value(1)},
                                     {"SZOSSZEG", Value::number(635000, 2)}, {"SZLAPLD", Value(1)}}});
    testing::seedFields("szlatet", {{{"SZAMLSZM", Value(kSecond)}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("A27")}, {"CFAJTA", Value("1")},
                                     {"STRAKTAR", Value(1)}, {"ELMENNY", Value::number(1, 2)}, {"ELEGYSAR", Value::number(500000, 2)},
                                     {"SZTAFA", Value("27")}}});
  }

  // Printed officially from "Számlák nyomtatása".
  void printOfficially(const std::string& number) {
    std::shared_ptr<gui::Window> list;
    FunctionThreadRef t = printFromList(list, number);
    ASSERT_TRUE(t && list);
    const std::string listTitle = list->title();
    ASSERT_TRUE(choosePrintType(t, list, "H"));
    ASSERT_NO_FATAL_FAILURE(closeAfterPrint(t, listTitle));
  }

  // The newest row of the report log for `number`.
  std::vector<std::string> lastRowOf(const std::string& number) {
    std::vector<std::string> last;
    for (const auto& r : logRows())
      if (r[1] == number) last = r;
    return last;
  }

  // `call` started as the dispatcher starts the start-up's background work (a function thread of
  // its own, no menu right asked): the thread.
  FunctionThreadRef startInBackground(const std::string& call) {
    std::set<THREAD_R*> before;
    for (auto& th : testing::functionThreads()) before.insert(th.get());
    MDOPROC(Value(call), Value(), Value(), Value(), Value(true));
    FunctionThreadRef started;
    gui::test::pumpUntil([&] {
      for (auto& th : testing::functionThreads())
        if (!before.count(th.get()) || (th->running() && th->cProc.stringOr("").find(call.substr(0, 8)) != std::string::npos))
          started = th;
      return started != nullptr;
    }, 30000);
    return started;
  }

  // The message box on top of `t` (over `below`) holding `text`, left with Enter; its texts.
  std::string messageOver(const FunctionThreadRef& t, const std::shared_ptr<gui::Window>& below, const std::string& text) {
    std::shared_ptr<gui::Window> box;
    gui::test::pumpUntil([&] {
      box = t->task() && gui::test::readsInput(*t->task()) ? gui::Window::topWindowOf(*t->task()) : nullptr;
      return box && box != below && has(allTexts(*box), text);
    }, 30000);
    if (!box || box == below || !has(allTexts(*box), text)) return "not shown: " + onTop(t);
    const std::string shown = allTexts(*box);
    gui::test::sendKey(*t, key::Enter);
    gui::test::pumpUntil([&] { return !t->running() || gui::Window::topWindowOf(*t->task()) != box; }, 30000);
    return shown;
  }

  // Whatever is left open in `t` left with Esc until the thread ends.
  void leaveAll(const FunctionThreadRef& t) {
    for (int i = 0; i < 8 && t->running(); ++i) {
      if (!gui::test::waitReading(*t, 10000)) continue;
      auto w = gui::Window::topWindowOf(*t->task());
      gui::test::sendKey(*t, key::Esc);
      gui::test::pumpUntil([&] { return !t->running() || gui::Window::topWindowOf(*t->task()) != w; }, 20000);
    }
    EXPECT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);
  }
};

TEST_F(OnlineReportAcceptance, TheBackgroundPassReportsAPrintedInvoiceAndTheScreensShowIt) {
  ASSERT_NO_FATAL_FAILURE(storeTechnicalUser());
  // Printed officially above the thresholds (600000 + 27 %): the log closes the invoice.
  ASSERT_NO_FATAL_FAILURE(printOfficially(kNumber));
  ASSERT_EQ(lastRowOf(kNumber).size(), 10u);
  EXPECT_EQ(lastRowOf(kNumber)[5], "Lezárt");

  // The mock service, the production address and authority of the settings pointing at it.
  const std::string encoded = encryptedToken(kToken, kExchangeKey);
  ASSERT_FALSE(encoded.empty()) << "the openssl command line tool is needed";
  HttpsTestServer server(pki_.localhost);
  std::mutex m;
  std::vector<std::string> bodies;
  int manages = 0;
  server.respond([&](const HttpsTestServer::Request& r) -> HttpsTestServer::Answer {
    const std::string id = between(r.body, "<requestId>", "</requestId>");
    const std::string op = r.path.substr(r.path.rfind('/') + 1);
    std::lock_guard lk(m);
    bodies.push_back(r.body);
    if (op == "tokenExchange") return {200, tokenAnswer(id, encoded)};
    if (op == "manageInvoice") return ++manages, HttpsTestServer::Answer{200, manageAnswer(id)};
    if (op == "queryInvoiceStatus") return {200, statusAnswer(id, "DONE")};
    return {404, "", {}, "text/plain"};
  });
  env_.set("VAB_ONLINE_INVOICE_URL", server.url());
  env_.set("VAB_ONLINE_INVOICE_CAFILE", pki_.caFile.string());

  // The next pass of the background task, started as the start-up starts it; the task's pause
  // after its pass ends it, every other pause of the runtime is cut short.
  std::atomic<int> passes{0};
  tax::report_task_detail::setWait([&](int hundredths) { return hundredths < 6000 || ++passes > 1; });
  ::testing::internal::CaptureStderr();
  FunctionThreadRef task = startInBackground("OnlSzlaTask()");
  ASSERT_TRUE(task);
  EXPECT_TRUE(gui::test::waitThreadEnd(*task, 60000)) << onTop(task);
  EXPECT_EQ(passes.load(), 1);
  std::vector<std::string> shown = tax::statusHistory();
  const std::vector<std::string> expected{
      std::string(kNumber) + "_Token.xml feltöltés", "Válaszra várakozás", std::string(kNumber) + "_Token.xml feldolgozás",
      std::string(kNumber) + "_Számla.xml feltöltés", "Válaszra várakozás", std::string(kNumber) + "_Számla.xml feldolgozás",
      std::string(kNumber) + "_Státusz.xml feltöltés", "Válaszra várakozás", std::string(kNumber) + "_Státusz.xml feldolgozás",
      std::string(kNumber) + " SIKERES BEJELENTÉS"};
  std::vector<std::string> tails;
  for (const std::string& s : shown) tails.push_back(s.substr(s.rfind('/') == std::string::npos ? 0 : s.rfind('/') + 1));
  EXPECT_EQ(tails, expected) << ::testing::PrintToString(shown);
  ASSERT_EQ(lastRowOf(kNumber).size(), 10u);
  EXPECT_EQ(lastRowOf(kNumber)[5], "DONE");
  // The second invoice was not printed yet: nothing of it in the log.
  EXPECT_TRUE(lastRowOf(kSecond).empty());

  // F2 in the invoice list: the invoice is reported already, nothing is sent again.
  {
    std::shared_ptr<gui::Window> list;
    std::shared_ptr<gui::BrowseControl> grid;
    FunctionThreadRef t = listFromMenu("Számlák áttekintése", "", list, grid);
    ASSERT_TRUE(t && list && grid);
    gui::Browse& b = grid->browse();
    ASSERT_TRUE(gui::test::pumpUntil([&] { return b.filledRows() >= 1; })) << allTexts(*list);
    ASSERT_TRUE(testing::cursorOnto(grid, kNumber, key::Up)) << allTexts(*list);
    ASSERT_TRUE(gui::test::waitReading(*t, 30000));
    const auto posted = [&] {
      std::lock_guard lk(m);
      return bodies.size();
    };
    const size_t before = posted();
    gui::test::sendKey(grid, key::fn(2));
    EXPECT_TRUE(has(messageOver(t, list, "Korábban már sikeresen bejelentett számla !"), "Korábban már sikeresen bejelentett számla !"));
    EXPECT_EQ(posted(), before);
    leaveAll(t);
  }

  // The connection test from the menu.
  {
    FunctionThreadRef t = desk_.fromMenu("Online számla rendszer elérés ellenőrzése");
    ASSERT_TRUE(t);
    EXPECT_TRUE(has(messageOver(t, nullptr, "A NAV online számla kommunikáció működik !"), "A NAV online számla kommunikáció működik !"));
    leaveAll(t);
  }

  // The tax-audit export of today's invoices into the file the save dialog is given.
  const fs::path audit = dir_ / "NAVSzlaJel20250314.xml";
  {
    FunctionThreadRef t = desk_.fromMenu("Adóhatósági ellenőrző szolgáltatás");
    ASSERT_TRUE(t);
    auto dialog = top(t, "Adóhatósági ellenőrző szolgáltatás");
    ASSERT_TRUE(dialog) << onTop(t);
    auto fields = gui::test::controls(*dialog, gui::ControlKind::EntryField);
    ASSERT_GE(fields.size(), 2u) << allTexts(*dialog);
    for (size_t i = 0; i < 2; ++i) {
      ASSERT_TRUE(gui::test::pumpUntil([&] { return fields[i]->hasFocus() && gui::test::readsInput(*t->task()); }, 30000))
          << i << " " << allTexts(*dialog);
      gui::test::sendKeys(fields[i], "20250314");
      gui::test::sendKey(fields[i], i == 0 ? key::Enter : key::PgDn);
    }
    bool saved = false;
    for (int i = 0; i < 6 && t->running() && !saved; ++i) {
      QFileDialog* save = nullptr;
      gui::test::pumpUntil([&] {
        for (QWidget* x : QApplication::topLevelWidgets())
          if (auto d = qobject_cast<QFileDialog*>(x); d && d->isVisible()) save = d;
        return save || !t->running();
      }, 30000);
      if (!save) break;
      save->selectFile(QString::fromStdString(audit.string()));
      QMetaObject::invokeMethod(save, "accept");
      saved = true;
    }
    EXPECT_TRUE(saved) << onTop(t);
    leaveAll(t);
  }
  std::string auditXml;
  ASSERT_TRUE(rt::readFile(audit.string(), auditXml)) << audit;
  EXPECT_TRUE(has(auditXml, "http://schemas.nav.gov.hu/2013/szamla")) << auditXml.substr(0, 400);
  EXPECT_TRUE(has(auditXml, kNumber)) << auditXml.substr(0, 400);
  EXPECT_TRUE(auditXml.ends_with("</szamlak>") || auditXml.ends_with("</szamlak>\r\n") || auditXml.ends_with("</szamlak>\n"))
      << auditXml.substr(auditXml.size() > 200 ? auditXml.size() - 200 : 0);

  // The clerk quits: the exit check lists the invoices not yet accepted (the one without a log
  // row "Küldendő"; the one the background pass reported is not among them), the clerk leaves the
  // list, and the exit pass names the reported invoice among the sent ones.
  {
    FunctionThreadRef t = startInBackground("OsFeladEll(.T.)");
    ASSERT_TRUE(t);
    auto list = top(t, "Online számla bejelentés kimutatás");
    ASSERT_TRUE(list) << onTop(t);
    auto grid = testing::gridOf(*list);
    ASSERT_TRUE(grid) << allTexts(*list);
    gui::Browse& b = grid->browse();
    ASSERT_TRUE(gui::test::pumpUntil([&] { return b.filledRows() >= 1; })) << allTexts(*list);
    std::vector<std::string> listed;
    for (int r = 1; r <= b.filledRows(); ++r)
      listed.push_back(std::string(rt::alltrim(b.cellText(r, 1))) + "|" + std::string(rt::alltrim(b.cellText(r, 6))));
    EXPECT_EQ(listed, (std::vector<std::string>{std::string(kSecond) + "|Küldendő"}));
    std::vector<std::string> windows;
    std::string result;
    for (int i = 0; i < 8 && t->running() && result.empty(); ++i) {
      if (!gui::test::waitReading(*t, 60000)) continue;
      auto w = gui::Window::topWindowOf(*t->task());
      if (!w) continue;
      const std::string texts = allTexts(*w);
      windows.push_back(texts);
      if (has(w->title(), "Számla bejelentés eredménye")) result = texts;
      gui::test::sendKey(*t, key::Esc);
      gui::test::pumpUntil([&] { return !t->running() || gui::Window::topWindowOf(*t->task()) != w; }, 30000);
    }
    EXPECT_TRUE(gui::test::waitThreadEnd(*t, 30000)) << onTop(t);
    ASSERT_FALSE(result.empty()) << ::testing::PrintToString(windows);
    EXPECT_TRUE(has(result, "Elküldött számlák:")) << result;
    EXPECT_TRUE(has(result, kNumber)) << result;
    EXPECT_FALSE(has(result, kSecond)) << result;
  }
  // Nothing of the second invoice was sent: it waits for the clerk's report after the fact.
  EXPECT_TRUE(lastRowOf(kSecond).empty());
  const std::string stderrText = ::testing::internal::GetCapturedStderr();
  {
    std::lock_guard lk(m);
    for (const std::string& body : bodies) {
      const tax::SchemaCheck check = tax::checkAgainstSchema(body, tax::OnlineSchema::InvoiceApi);
      EXPECT_TRUE(check.valid) << (check.messages.empty() ? "" : check.messages[0]);
    }
    EXPECT_EQ(manages, 1);
  }
  for (const std::string& secret : {std::string(kPassword), std::string(kSigningKey), std::string(kExchangeKey),
                                   std::string(kToken), encoded, tax::passwordHash(kPassword)}) {
    EXPECT_TRUE(filesHolding(secret).empty()) << secret;
    EXPECT_EQ(stderrText.find(secret), std::string::npos) << secret;
  }
}

}  // namespace
}  // namespace vab

namespace vab {
namespace {

// The owner annuls an invoice technically from "NAV-nak bejelentendő számlák ellenőrzése" (F7):
// a clerk is refused; on the owner's yes the form offers the two codes interface 1.1 knows,
// wants a reason, and the manage request carries the code and reason given.
TEST_F(OnlineReportAcceptance, TheOwnerAnnulsAnInvoiceFromTheListWithTheCodeAndReasonGiven) {
  ASSERT_NO_FATAL_FAILURE(storeTechnicalUser());
  ASSERT_NO_FATAL_FAILURE(printOfficially(kNumber));
  const std::string encoded = encryptedToken(kToken, kExchangeKey);
  ASSERT_FALSE(encoded.empty()) << "the openssl command line tool is needed";
  HttpsTestServer server(pki_.localhost);
  std::mutex m;
  std::vector<std::string> paths, bodies;
  server.respond([&](const HttpsTestServer::Request& r) -> HttpsTestServer::Answer {
    const std::string id = between(r.body, "<requestId>", "</requestId>");
    const std::string op = r.path.substr(r.path.rfind('/') + 1);
    std::lock_guard lk(m);
    paths.push_back(op);
    bodies.push_back(r.body);
    if (op == "tokenExchange") return {200, tokenAnswer(id, encoded)};
    if (op == "manageInvoice") return {200, manageAnswer(id)};
    if (op == "queryInvoiceStatus") return {200, statusAnswer(id, "DONE")};
    return {404, "", {}, "text/plain"};
  });
  env_.set("VAB_ONLINE_INVOICE_URL", server.url());
  env_.set("VAB_ONLINE_INVOICE_CAFILE", pki_.caFile.string());
  const auto posted = [&] {
    std::lock_guard lk(m);
    return paths;
  };

  FunctionThreadRef t = desk_.fromMenu("NAV-nak bejelentendő számlák ellenőrzése");
  ASSERT_TRUE(t);
  // The reminder of the first month, then the list.
  EXPECT_TRUE(has(messageOver(t, nullptr, "Kérjük ellenőrizze"), "Kérjük ellenőrizze"));
  auto list = top(t, "Online számla bejelentés kimutatás");
  ASSERT_TRUE(list) << onTop(t);
  auto grid = testing::gridOf(*list);
  ASSERT_TRUE(grid) << allTexts(*list);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return grid->browse().filledRows() == 2; })) << allTexts(*list);
  ASSERT_TRUE(testing::cursorOnto(grid, kNumber, key::Up)) << allTexts(*list);

  // A clerk is refused.
  rt::publics::set("nIllKulcs", Value(5));
  gui::test::sendKey(grid, key::fn(7));
  EXPECT_TRUE(has(messageOver(t, list, "nem illetékes"), "Az adott funkció kezdeményezésére nem illetékes !"));
  rt::publics::set("nIllKulcs", Value(9));
  ASSERT_TRUE(gui::test::waitReading(*t, 30000));
  gui::test::sendKey(grid, key::fn(7));
  std::shared_ptr<gui::Window> box;
  ASSERT_TRUE(gui::test::pumpUntil([&] {
    box = gui::test::readsInput(*t->task()) ? gui::Window::topWindowOf(*t->task()) : nullptr;
    return box && box != list && has(allTexts(*box), "technikai érvénytelenítését kéri");
  }, 30000)) << onTop(t);
  gui::test::answer(*t, "I");
  auto form = top(t, "Technikai érvénytelenítés", box);
  ASSERT_TRUE(form) << onTop(t);
  const std::string texts = allTexts(*form);
  for (const char* shownText : {kNumber, "1 - Hibás adattartalom", "2 - Hibás számlaszám"}) EXPECT_TRUE(has(texts, shownText)) << texts;
  EXPECT_FALSE(has(texts, "3 - ")) << texts;
  std::shared_ptr<entry::TdcXget> code, reason;
  for (auto& c : gui::test::controls(*form))
    if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c)) (x->getMember("NAME").stringOr("") == "cKod" ? code : reason) = x;
  ASSERT_TRUE(code && reason) << texts;
  ASSERT_TRUE(gui::test::pumpUntil([&] { return code->hasFocus() && gui::test::readsInput(*t->task()); }, 30000)) << onTop(t);
  gui::test::sendKeys(code, "2");
  ASSERT_TRUE(gui::test::pumpUntil([&] { return code->getEditBuffer().find('2') != std::string::npos; }));
  gui::test::sendKey(*t, key::PgDn);
  // No reason: said, and the form reads again.
  EXPECT_TRUE(has(messageOver(t, form, "okát meg kell adni"), "Az érvénytelenítés okát meg kell adni !"));
  EXPECT_TRUE(posted().empty());
  ASSERT_TRUE(gui::test::pumpUntil([&] { return gui::test::readsInput(*t->task()) && (code->hasFocus() || reason->hasFocus()); }))
      << onTop(t);
  if (code->hasFocus()) gui::test::sendKey(code, key::Down);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return reason->hasFocus() && gui::test::readsInput(*t->task()); })) << onTop(t);
  gui::test::sendKeys(reason, "Elírt számlaszám");
  ASSERT_TRUE(gui::test::pumpUntil([&] { return has(reason->getEditBuffer(), "Elírt számlaszám"); }));
  gui::test::sendKey(*t, key::PgDn);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return posted().size() == 3; }, 60000)) << ::testing::PrintToString(posted());
  ASSERT_TRUE(top(t, "Online számla bejelentés kimutatás", form)) << onTop(t);
  leaveAll(t);

  EXPECT_EQ(posted(), (std::vector<std::string>{"tokenExchange", "manageInvoice", "queryInvoiceStatus"}));
  std::string manage;
  {
    std::lock_guard lk(m);
    manage = bodies.at(1);
  }
  EXPECT_TRUE(tax::checkAgainstSchema(manage, tax::OnlineSchema::InvoiceApi).valid) << manage;
  EXPECT_TRUE(has(manage, "<technicalAnnulment>true</technicalAnnulment>")) << manage;
  const std::string annulment = net::base64Decode(between(manage, "<invoice>", "</invoice>")).value_or("");
  const tax::SchemaCheck check = tax::checkAgainstSchema(annulment, tax::OnlineSchema::InvoiceData);
  EXPECT_TRUE(check.valid) << (check.messages.empty() ? "" : check.messages[0]) << annulment;
  EXPECT_EQ(between(annulment, "<annulmentReference>", "</annulmentReference>"), kNumber);
  EXPECT_EQ(between(annulment, "<annulmentCode>", "</annulmentCode>"), "ERRATIC_INVOICE_NUMBER");
  EXPECT_EQ(between(annulment, "<annulmentReason>", "</annulmentReason>"), "Elírt számlaszám");
}

}  // namespace
}  // namespace vab
