// "Partner felvétele" of a firm reporting through interface 3.0 (a data directory made by
// `vab --create-data`), its tax number checked with a mock of the online invoice service on the
// loopback interface (test-made authority) as the clerk types it: a valid number's name and seat
// taken over into the form on the clerk's yes, a refused number said, and with no service
// address set nothing asked and the partner saved all the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "db/dict/catalogue.h"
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

// The 3.0 answer to a taxpayer query: 99999999 is no taxpayer, any other number is Minta Kft.
// with a site listed before its seat.
std::string taxpayerAnswer(const std::string& requestId, const std::string& number) {
  auto address = [](const char* kind, const char* city, const char* street) {
    return std::string("<taxpayerAddressItem><taxpayerAddressType>") + kind +
           "</taxpayerAddressType><taxpayerAddress><base:countryCode>HU</base:countryCode><base:postalCode>1234</base:postalCode>"
           "<base:city>" + city + "</base:city><base:streetName>" + street +
           "</base:streetName><base:publicPlaceCategory>utca</base:publicPlaceCategory><base:number>12</base:number>"
           "</taxpayerAddress></taxpayerAddressItem>";
  };
  const std::string data =
      number == "99999999"
          ? std::string("<infoDate>2025-03-20T00:00:00.000Z</infoDate><taxpayerValidity>false</taxpayerValidity>")
          : "<infoDate>2025-03-20T00:00:00.000Z</infoDate><taxpayerValidity>true</taxpayerValidity><taxpayerData>"
            "<taxpayerName>Minta Kft.</taxpayerName><taxNumberDetail><base:taxpayerId>" + number +
                "</base:taxpayerId></taxNumberDetail><incorporation>ORGANIZATION</incorporation><taxpayerAddressList>" +
                address("SITE", "Eger", "Dobó") + address("HQ", "Budapest", "Fő") + "</taxpayerAddressList></taxpayerData>";
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<QueryTaxpayerResponse"
         " xmlns=\"http://schemas.nav.gov.hu/OSA/3.0/api\" xmlns:common=\"http://schemas.nav.gov.hu/NTCA/1.0/common\""
         " xmlns:base=\"http://schemas.nav.gov.hu/OSA/3.0/base\">"
         "<common:header><common:requestId>" + requestId + "</common:requestId>"
         "<common:timestamp>2025-03-20T09:00:01.123Z</common:timestamp><common:requestVersion>3.0</common:requestVersion>"
         "<common:headerVersion>1.0</common:headerVersion></common:header>"
         "<common:result><common:funcCode>OK</common:funcCode></common:result>"
         "<software><softwareId>HU11111111SERVICE0</softwareId><softwareName>mock</softwareName>"
         "<softwareOperation>ONLINE_SERVICE</softwareOperation><softwareMainVersion>3.0</softwareMainVersion>"
         "<softwareDevName>mock</softwareDevName><softwareDevContact>mock@example.hu</softwareDevContact></software>" +
         data + "</QueryTaxpayerResponse>";
}

class TaxpayerCheckAcceptance : public testing::InvoicePrintDesk {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(prepare("vab-accept-taxpayer"));
    ASSERT_TRUE(fs::exists(dir_ / tax::online::kInterface3Marker));
    // The finance part with the partners' default accounts, which the form checks.
    std::ofstream(dir_ / "PENZUGY.TXT", std::ios::binary) << "";
    rt::publics::set("lPenzugy", Value(true));
    ASSERT_TRUE(rt::callFunction("FILES_KP").logicalOr(false));
    testing::seedFields("foksz", {{{"FOKSZAM", Value("311")}, {"FOKNEV", Value("Vevők")}, {"FOKKARTON", Value(true)}},
                                  {{"FOKSZAM", Value("454")}, {"FOKNEV", Value("Szállítók")}, {"FOKKARTON", Value(true)}}});
    // The technical user the query is signed with.
    for (const auto& t : db::Catalogue::builtin().tables())
      if (t.file == "OSUGYINT" && !fs::exists(dir_ / "OSUGYINT.DBF")) {
        std::vector<table::FieldDef> fields;
        for (const auto& f : t.fields) fields.push_back({f.name, f.type, f.width, f.decimals});
        table::createTable((dir_ / "OSUGYINT.DBF").string(), fields);
      }
    tax::OSSZLADBF();
    testing::seedFields("OSUGYINT", {{{"OUKOD", Value("1")}, {"OUADOSZAM", Value("12345676")}, {"OUFELHNEV", Value("techuser01")},
                                      {"OUJELSZO", Value(tax::scrambledSecret(kPassword))},
                                      {"OUALAIRO", Value(tax::scrambledSecret(kSigningKey))},
                                      {"OUCSERE", Value(tax::scrambledSecret(kExchangeKey))}}});
    env_.set("VAB_ONLINE_INVOICE_DEV_NAME", "Fejlesztő Kft.");
    env_.set("VAB_ONLINE_INVOICE_DEV_CONTACT", "online@example.hu");
    for (const char* p : {"VAB_ONLINE_INVOICE", "VAB_ONLINE_INVOICE_TEST"})
      for (const char* s : {"_URL", "_CAFILE", "_TIMEOUT"}) env_.unset(std::string(p) + s);
    server_.respond([this](const HttpsTestServer::Request& r) -> HttpsTestServer::Answer {
      const std::string id = between(r.body, "<common:requestId>", "</common:requestId>");
      {
        std::lock_guard lk(m_);
        asked_.push_back(between(r.body, "<taxNumber>", "</taxNumber>"));
      }
      if (!r.path.ends_with("/v3/queryTaxpayer")) return {404, "", {}, "text/plain"};
      return {200, taxpayerAnswer(id, between(r.body, "<taxNumber>", "</taxNumber>"))};
    });
  }

  // Whatever is left of the thread's windows closed: Esc, "N" to a question, until it ends.
  static void leave(const FunctionThreadRef& t) {
    for (int i = 0; i < 12 && t->running(); ++i) {
      if (!gui::test::waitReading(*t, 10000)) continue;
      auto w = gui::Window::topWindowOf(*t->task());
      const std::string shown = w ? allTexts(*w) : "";
      if (hasSqueezed(shown, "?")) gui::test::answer(*t, "N");
      else gui::test::sendKey(*t, key::Esc);
      gui::test::pumpUntil([&] { return !t->running() || gui::Window::topWindowOf(*t->task()) != w; }, 20000);
    }
    EXPECT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);
    table::workAreas().closeAll();
  }

  void serve() {
    // The production address (the firm has no "OSZTESZT.TXT").
    env_.set("VAB_ONLINE_INVOICE_URL", server_.url());
    env_.set("VAB_ONLINE_INVOICE_CAFILE", pki_.caFile.string());
  }

  std::vector<std::string> asked() {
    std::lock_guard lk(m_);
    return asked_;
  }

  // The new partner's form with its name typed, the tax number typed in and left; the window that
  // then reads (the form itself when nothing is asked).
  std::shared_ptr<gui::Window> typeTaxNumber(const FunctionThreadRef& t, std::shared_ptr<gui::Window>& form, const std::string& number) {
    form = top(t, "");
    if (!form) return nullptr;
    if (!testing::fill(t, *form, 2, "Régi név Bt.") || !testing::fill(t, *form, 3, "Régi") || !testing::fill(t, *form, 10, number))
      return nullptr;
    std::shared_ptr<gui::Window> w;
    gui::test::pumpUntil([&] {
      w = gui::test::readsInput(*t->task()) ? gui::Window::topWindowOf(*t->task()) : nullptr;
      return w && (w != form || testing::focusedField(*form) != 10);
    }, 30000);
    return w;
  }

  // The form accepted with PgDn and the next empty form left.
  void save(const FunctionThreadRef& t, const std::shared_ptr<gui::Window>& form) {
    ASSERT_TRUE(testing::press(t, *form, key::PgDn));
    auto next = top(t, "", form);
    ASSERT_TRUE(next) << testing::entries(*form) << " | " << onTop(t);
    leave(t);
  }

  TestPki pki_{fs::temp_directory_path()};
  HttpsTestServer server_{pki_.localhost};
  ScopedEnv env_;
  std::mutex m_;
  std::vector<std::string> asked_;
};

TEST_F(TaxpayerCheckAcceptance, AValidNumbersNameAndSeatAreTakenOverOnYes) {
  serve();
  open();
  FunctionThreadRef t = desk_.fromMenu("Partner felvétele");
  ASSERT_TRUE(t);
  std::shared_ptr<gui::Window> form;
  auto question = typeTaxNumber(t, form, "12345678-2-41");
  ASSERT_TRUE(form && question && question != form) << onTop(t);
  const std::string text = allTexts(*question);
  EXPECT_TRUE(hasSqueezed(text, "Minta Kft.")) << text;
  EXPECT_TRUE(hasSqueezed(text, "1234 Budapest, Fő utca 12")) << text;
  EXPECT_TRUE(hasSqueezed(text, "Átveszi a nevet és a címet ?")) << text;
  EXPECT_EQ(asked(), std::vector<std::string>{"12345678"});
  gui::test::answer(*t, "I");
  ASSERT_EQ(top(t, "", question), form) << onTop(t);
  EXPECT_TRUE(gui::test::pumpUntil([&] { return testing::shown(*form, 2) == "Minta Kft."; }, 30000)) << testing::entries(*form);
  ASSERT_NO_FATAL_FAILURE(save(t, form));
  // Asked once: the accepted form checks the unchanged number no more.
  EXPECT_EQ(asked().size(), 1u);
  const std::vector<std::string> partners = testing::readBack(dir_, "PARTNER", "PNEV,PCIM,PADO");
  EXPECT_NE(std::find(partners.begin(), partners.end(), "Minta Kft.|Budapest|1234|Fő utca 12|||12345678-2-41"), partners.end())
      << ::testing::PrintToString(partners);
}

TEST_F(TaxpayerCheckAcceptance, ARefusedNumberIsSaidAndNoAddressSetAsksNothing) {
  serve();
  open();
  FunctionThreadRef t = desk_.fromMenu("Partner felvétele");
  ASSERT_TRUE(t);
  std::shared_ptr<gui::Window> form;
  auto said = typeTaxNumber(t, form, "99999999");
  ASSERT_TRUE(form && said && said != form) << onTop(t);
  EXPECT_TRUE(hasSqueezed(allTexts(*said), "a(z) 99999999 adószám nem érvényes !")) << allTexts(*said);
  gui::test::sendKey(*t, key::Enter);
  ASSERT_EQ(top(t, "", said), form) << onTop(t);
  // The name the clerk typed stays.
  EXPECT_EQ(testing::shown(*form, 2), "Régi név Bt.");
  ASSERT_NO_FATAL_FAILURE(save(t, form));
  EXPECT_EQ(asked(), std::vector<std::string>{"99999999"});

  // No service address: nothing asked, the partner saved.
  env_.unset("VAB_ONLINE_INVOICE_URL");
  t = desk_.fromMenu("Partner felvétele");
  ASSERT_TRUE(t);
  auto reading = typeTaxNumber(t, form, "12345678-2-41");
  ASSERT_TRUE(form && reading) << onTop(t);
  EXPECT_EQ(reading, form) << onTop(t);
  ASSERT_NO_FATAL_FAILURE(save(t, form));
  EXPECT_EQ(asked().size(), 1u);
  const std::vector<std::string> partners = testing::readBack(dir_, "PARTNER", "PNEV,PADO");
  EXPECT_EQ(std::count(partners.begin(), partners.end(), "Régi név Bt.|99999999"), 1) << ::testing::PrintToString(partners);
  EXPECT_EQ(std::count(partners.begin(), partners.end(), "Régi név Bt.|12345678-2-41"), 1) << ::testing::PrintToString(partners);
}

}  // namespace
}  // namespace vab
