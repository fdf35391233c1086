// "Online szállítói számlák" of a firm reporting through interface 3.0 (a data directory made by
// `vab --create-data`, the report log beside it): the clerk gives March, the suppliers' invoices
// come from a mock of the online invoice service on the loopback interface (test-made
// authority), the list shows the one reported but not recorded and the supply recorded but not
// reported; Enter shows the reported invoice's data. The table the fetch fills is read back by an
// independent DBF reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "db/dict/catalogue.h"
#include "platform/gui/browse.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/memvar.h"
#include "platform/table/table.h"
#include "program/form_driver.h"
#include "program/invoice_print_desk.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"
#include "tax/online/log_tables.h"
#include "tax/online/online_service_fixture.h"
#include "tax/online/v3/interface_version.h"
#include "ui/entry/xget.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Value;
using testing::allTexts;
using testing::FunctionThreadRef;
using testing::hasSqueezed;
using testing::HttpsTestServer;
using testing::onTop;
using testing::ScopedEnv;
using testing::TestPki;
using testing::top;
using namespace testing::online_test;

std::string answer3(const std::string& root, const std::string& requestId, const std::string& rest) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<" + root +
         " xmlns=\"http://schemas.nav.gov.hu/OSA/3.0/api\" xmlns:common=\"http://schemas.nav.gov.hu/NTCA/1.0/common\">"
         "<common:header><common:requestId>" + requestId + "</common:requestId>"
         "<common:timestamp>2025-03-14T09:00:01.123Z</common:timestamp><common:requestVersion>3.0</common:requestVersion>"
         "<common:headerVersion>1.0</common:headerVersion></common:header>"
         "<common:result><common:funcCode>OK</common:funcCode></common:result>"
         "<software><softwareId>HU11111111SERVICE0</softwareId><softwareName>mock</softwareName>"
         "<softwareOperation>ONLINE_SERVICE</softwareOperation><softwareMainVersion>3.0</softwareMainVersion>"
         "<softwareDevName>mock</softwareDevName><softwareDevContact>mock@example.hu</softwareDevContact></software>" +
         rest + "</" + root + ">";
}

std::string digest(const std::string& number, const std::string& tax, const std::string& name, const std::string& net,
                   const std::string& vat) {
  return "<invoiceDigest><invoiceNumber>" + number + "</invoiceNumber><invoiceOperation>CREATE</invoiceOperation>"
         "<invoiceCategory>NORMAL</invoiceCategory><invoiceIssueDate>2025-03-10</invoiceIssueDate><supplierTaxNumber>" + tax +
         "</supplierTaxNumber><supplierName>" + name + "</supplierName><currency>HUF</currency><invoiceNetAmountHUF>" + net +
         "</invoiceNetAmountHUF><invoiceVatAmountHUF>" + vat + "</invoiceVatAmountHUF>"
         "<insDate>2025-03-11T10:00:00.000Z</insDate></invoiceDigest>";
}

class InboundInvoicesAcceptance : public testing::InvoicePrintDesk {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(prepare("vab-accept-inbound"));
    ASSERT_TRUE(fs::exists(dir_ / tax::online::kInterface3Marker));
    for (const char* name : {"OSSZAMLA", "OSUGYINT"}) {
      const db::CatalogueTable* t = db::Catalogue::builtin().table(name);
      ASSERT_TRUE(t) << name;
      std::vector<table::FieldDef> fields;
      for (const auto& f : t->fields) fields.push_back({f.name, f.type, f.width, f.decimals});
      table::createTable((dir_ / (std::string(name) + ".DBF")).string(), fields);
    }
    tax::OSSZLADBF();
    testing::seedFields("OSUGYINT", {{{"OUKOD", Value("1")}, {"OUADOSZAM", Value("12345676")}, {"OUFELHNEV", Value("techuser01")},
                                      {"OUJELSZO", Value(tax::scrambledSecret(kPassword))},
                                      {"OUALAIRO", Value(tax::scrambledSecret(kSigningKey))},
                                      {"OUCSERE", Value(tax::scrambledSecret(kExchangeKey))}}});
    // The supplier, its tax number written with dashes, and two of its supplies in March.
    testing::seedFields("partner", {{{"PSZAM", Value(7)}, {"PNEV", Value("Delta Kft.")}, {"PRNEV", Value("Delta")},
                                     {"PORSZ", Value("HU")}, {"PADO", Value("44444444-2-41")}}});
    testing::seedFields("bszfej", {{{"BSZLSZAM", Value(20)}, {"BSZLAZON", Value("D-100")}, {"BSZLDAT", Value(rt::Date::fromYmd(2025, 3, 10))},
                                    {"BSZALLKOD", Value(7)}},
                                   {{"BSZLSZAM", Value(21)}, {"BSZLAZON", Value("D-200")}, {"BSZLDAT", Value(rt::Date::fromYmd(2025, 3, 11))},
                                    {"BSZALLKOD", Value(7)}}});
    env_.set("VAB_ONLINE_INVOICE_DEV_NAME", "Fejlesztő Kft.");
    env_.set("VAB_ONLINE_INVOICE_DEV_CONTACT", "online@example.hu");
    for (const char* p : {"VAB_ONLINE_INVOICE", "VAB_ONLINE_INVOICE_TEST"})
      for (const char* s : {"_URL", "_CAFILE", "_TIMEOUT"}) env_.unset(std::string(p) + s);
    env_.set("VAB_ONLINE_INVOICE_URL", server_.url());
    env_.set("VAB_ONLINE_INVOICE_CAFILE", pki_.caFile.string());
    server_.respond([this](const HttpsTestServer::Request& r) -> HttpsTestServer::Answer {
      const std::string id = between(r.body, "<common:requestId>", "</common:requestId>");
      const std::string op = r.path.substr(r.path.rfind('/') + 1);
      {
        std::lock_guard lk(m_);
        asked_.push_back(op);
      }
      if (op == "queryInvoiceDigest")
        return {200, answer3("QueryInvoiceDigestResponse", id,
                             "<invoiceDigestResult><currentPage>1</currentPage><availablePage>1</availablePage>" +
                                 digest("D-100", "44444444", "Delta Kft.", "50000", "13500") +
                                 digest("E-5", "55555555", "Epszilon Bt.", "1000", "270") + "</invoiceDigestResult>")};
      if (op == "queryInvoiceData") {
        const std::string number = between(r.body, "<invoiceNumber>", "</invoiceNumber>");
        const std::string doc = "<InvoiceData><invoiceNumber>" + number + "</invoiceNumber><supplierName>mock</supplierName></InvoiceData>";
        return {200, answer3("QueryInvoiceDataResponse", id,
                             "<invoiceDataResult><invoiceData>" + net::base64Encode(doc) + "</invoiceData><auditData>"
                             "<insdate>2025-03-11T10:00:00.000Z</insdate><insCusUser>user0001</insCusUser><source>MGM</source>"
                             "<originalRequestVersion>3.0</originalRequestVersion></auditData>"
                             "<compressedContentIndicator>false</compressedContentIndicator></invoiceDataResult>")};
      }
      return {404, "", {}, "text/plain"};
    });
    open();
  }

  std::vector<std::string> asked() {
    std::lock_guard lk(m_);
    return asked_;
  }

  TestPki pki_{fs::temp_directory_path()};
  HttpsTestServer server_{pki_.localhost};
  ScopedEnv env_;
  std::mutex m_;
  std::vector<std::string> asked_;
};

TEST_F(InboundInvoicesAcceptance, MarchsDifferencesAreListedAndAReportedInvoicesDataShown) {
  FunctionThreadRef t = desk_.fromMenu("Online szállítói számlák");
  ASSERT_TRUE(t);
  auto form = top(t, "Szállítói számlák az online számla rendszerből");
  ASSERT_TRUE(form) << onTop(t);
  std::vector<std::shared_ptr<entry::TdcXget>> f;
  for (auto& c : gui::test::controls(*form))
    if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c)) f.push_back(x);
  ASSERT_EQ(f.size(), 2u) << allTexts(*form);
  const char* typed[] = {"20250301", "20250331"};
  for (size_t i = 0; i < 2; ++i) {
    f[i]->setFocus();
    ASSERT_TRUE(gui::test::pumpUntil([&] { return f[i]->hasFocus() && gui::test::readsInput(*t->task()); })) << i;
    gui::test::sendKeys(f[i], typed[i]);
  }
  ASSERT_TRUE(gui::test::pumpUntil([&] { return f[1]->getEditBuffer() == "2025.03.31"; })) << f[1]->getEditBuffer();
  gui::test::sendKey(f[1], key::PgDn);

  auto list = top(t, "Szállítói számlák eltérései 2025.03.01 - 2025.03.31", form);
  ASSERT_TRUE(list) << onTop(t);
  EXPECT_EQ(asked(), (std::vector<std::string>{"queryInvoiceDigest", "queryInvoiceData", "queryInvoiceData"}));
  auto grid = testing::gridOf(*list);
  ASSERT_TRUE(grid) << allTexts(*list);
  gui::Browse& b = grid->browse();
  ASSERT_TRUE(gui::test::pumpUntil([&] { return b.filledRows() == 2; })) << allTexts(*list);
  std::vector<std::string> rows;
  for (int r = 1; r <= 2; ++r) {
    std::string row;
    for (int c = 1; c <= b.colCount(); ++c) row += std::string(rt::alltrim(b.cellText(r, c))) + "|";
    rows.push_back(row);
  }
  EXPECT_TRUE(hasSqueezed(rows[0], "Bejelentve, nincs rögzítve|55555555|Epszilon Bt.|E-5|")) << rows[0];
  // The amounts in forints, whatever grouping the browse shows them with.
  std::string amounts = rows[0];
  std::erase(amounts, ',');
  EXPECT_TRUE(hasSqueezed(amounts, "|2025.03.10|1000.00|270.00|1270.00|")) << rows[0];
  EXPECT_TRUE(hasSqueezed(rows[1], "Rögzítve, nincs bejelentve|44444444|Delta Kft.|D-200|")) << rows[1];

  // Enter on the reported one: its data as the service gave it, read only.
  gui::test::sendKey(grid, key::Enter);
  auto data = top(t, "E-5 számla adatai", list);
  ASSERT_TRUE(data) << onTop(t);
  EXPECT_TRUE(hasSqueezed(allTexts(*data), "<invoiceNumber>E-5</invoiceNumber>")) << allTexts(*data);
  gui::test::sendKey(*t, key::Esc);
  ASSERT_EQ(top(t, "", data), list) << onTop(t);
  gui::test::sendKey(*t, key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 30000)) << onTop(t);
  table::workAreas().closeAll();

  // Both reported invoices kept, the data with them.
  const std::vector<std::string> stored = testing::readBack(dir_, "OSBESZLA", "OBADOSZAM,OBSZLASZ,OBBRUTTO,OBADAT");
  const auto row = [](const char* tax, const char* number, const char* gross) {
    return std::string(tax) + "|" + number + "|" + gross + "|<InvoiceData><invoiceNumber>" + number +
           "</invoiceNumber><supplierName>mock</supplierName></InvoiceData>";
  };
  EXPECT_EQ(stored, (std::vector<std::string>{row("44444444", "D-100", "63500.0"), row("55555555", "E-5", "1270.0")}))
      << ::testing::PrintToString(stored);
}

}  // namespace
}  // namespace vab
