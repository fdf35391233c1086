// An invoice reported online as the clerk meets it, over a data directory made by `vab --create-data`
// on 14 March 2025 with the finance part present and the report log beside it: the technical user
// stored through its own form from "Online számla techn.felhasználó lista" (no secret ever on the
// screen), an invoice of 600000 + 27 % to the domestic company "Vevő Zrt." printed officially
// from "Számlák nyomtatása" (the online check of the invoice data document on the way), then sent
// to a mock of the online invoice service on the loopback interface (test-made authority) with
// the production address and authority of the settings pointing at it; the VAT list from the menu
// shows the invoice's 27 % base and VAT.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <filesystem>
#include <functional>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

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
    rt::publics::set("TelepSzam", Value(1));
    // The exchange waits of the runtime sped up; nothing of an earlier send or print remembered.
    tax::print_hooks_detail::reset();
    tax::exchange_detail::reset();
    tax::exchange_detail::setWait([](int) {});
    tax::forgetSentRequest();
    tax::clearStatusHistory();
    for (const char* p : {"VAB_ONLINE_INVOICE", "VAB_ONLINE_INVOICE_TEST"})
      for (const char* s : {"_URL", "_CAFILE", "_TIMEOUT"}) env_.unset(std::string(p) + s);
    open();
  }
  void TearDown() override {
    tax::print_hooks_detail::reset();
    tax::exchange_detail::setWait({});
    tax::exchange_detail::reset();
    tax::forgetSentRequest();
    tax::clearStatusHistory();
    testing::InvoicePrintDesk::TearDown();
  }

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

}  // namespace
}  // namespace vab
