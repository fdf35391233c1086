// A firm set to interface 3.0 reports an invoice against a mock of the 3.0 service on the
// loopback interface (test-made authority): the same send sequence posts token exchange, manage
// invoice and transaction status to the 3.0 resources, every request valid against the 3.0
// schema and signed as the service checks it; the mock's answers (valid against the same
// schema) are read: DONE with a warning, ABORTED with its messages, SAVED then DONE.
#include <gtest/gtest.h>

#include <deque>
#include <mutex>

#include "tax/online/answers.h"
#include "tax/online/invoice_send.h"
#include "tax/online/online_service_fixture.h"
#include "tax/online/v3/interface_version.h"
#include "tax/online/v3/requests3.h"
#include "tax/online/v3/taxpayer_check.h"
#include "tax/online/xml_schema.h"
#include "test_paths.h"

namespace vab::testing {
namespace {

using namespace online_test;
using tax::SendOutcome;
namespace v3 = tax::v3;

// The text of the first `element` holding text (its attributes skipped); searched, not matched by a regular
// expression, which recurses per character of a long Base64 text.
std::string inner(const std::string& xml, const std::string& element) {
  const std::string open = "<" + element, close = "</" + element + ">";
  for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
    const char next = xml[at + open.size()];
    if (next != '>' && next != ' ') continue;
    const size_t gt = xml.find('>', at);
    const size_t end = gt == std::string::npos ? gt : xml.find('<', gt);
    if (end == std::string::npos) return {};
    // Only an element holding text (a manage request's item holds an element of its own name).
    if (xml.compare(end, close.size(), close) != 0) continue;
    return xml.substr(gt + 1, end - gt - 1);
  }
  return {};
}

// An answer of the 3.0 service: the common header echoing the request id, the result, the
// service's software block, then what the operation adds.
std::string answer3(const std::string& root, const std::string& requestId, const std::string& funcCode,
                    const std::string& rest = {}) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<" + root +
         " xmlns=\"http://schemas.nav.gov.hu/OSA/3.0/api\" xmlns:common=\"http://schemas.nav.gov.hu/NTCA/1.0/common\""
         " xmlns:base=\"http://schemas.nav.gov.hu/OSA/3.0/base\">"
         "<common:header><common:requestId>" + requestId + "</common:requestId>"
         "<common:timestamp>2025-03-20T09:00:01.123Z</common:timestamp><common:requestVersion>3.0</common:requestVersion>"
         "<common:headerVersion>1.0</common:headerVersion></common:header>"
         "<common:result><common:funcCode>" + funcCode + "</common:funcCode></common:result>"
         "<software><softwareId>HU11111111SERVICE0</softwareId><softwareName>mock</softwareName>"
         "<softwareOperation>ONLINE_SERVICE</softwareOperation><softwareMainVersion>3.0</softwareMainVersion>"
         "<softwareDevName>mock</softwareDevName><softwareDevContact>mock@example.hu</softwareDevContact></software>" +
         rest + "</" + root + ">";
}

std::string message3(const std::string& code, const std::string& errorCode, const std::string& text,
                     const std::string& tag = {}) {
  return "<businessValidationMessages><validationResultCode>" + code + "</validationResultCode><validationErrorCode>" +
         errorCode + "</validationErrorCode><message>" + text + "</message>" +
         (tag.empty() ? "" : "<pointer><tag>" + tag + "</tag><line>1</line></pointer>") + "</businessValidationMessages>";
}

// One listed address of a taxpayer answer.
std::string taxpayerAddress(const char* kind, const char* city, const char* street) {
  return std::string("<taxpayerAddressItem><taxpayerAddressType>") + kind +
         "</taxpayerAddressType><taxpayerAddress><base:countryCode>HU</base:countryCode>"
         "<base:postalCode>1234</base:postalCode><base:city>" + city + "</base:city><base:streetName>" + street +
         "</base:streetName><base:publicPlaceCategory>utca</base:publicPlaceCategory><base:number>12</base:number>"
         "</taxpayerAddress></taxpayerAddressItem>";
}

class MockService3 {
 public:
  explicit MockService3(std::string encodedToken) : token_(std::move(encodedToken)) {}
  HttpsTestServer::Answer operator()(const HttpsTestServer::Request& r) {
    const std::string id = inner(r.body, "common:requestId");
    std::lock_guard lk(m_);
    paths_.push_back(r.path);
    bodies_.push_back(r.body);
    std::string a;
    const std::string op = r.path.substr(r.path.rfind('/') + 1);
    if (op == "tokenExchange") {
      a = answer3("TokenExchangeResponse", id, "OK",
                  "<encodedExchangeToken>" + token_ + "</encodedExchangeToken>"
                  "<tokenValidityFrom>2025-03-20T09:00:01.000Z</tokenValidityFrom>"
                  "<tokenValidityTo>2025-03-20T09:05:01.000Z</tokenValidityTo>");
    } else if (op == "manageInvoice" || op == "manageAnnulment") {
      a = answer3(op == "manageInvoice" ? "ManageInvoiceResponse" : "ManageAnnulmentResponse", id, "OK",
                  std::string("<transactionId>") + kTransaction + "</transactionId>");
    } else if (op == "queryInvoiceData") {
      // Found: the invoice's data as the service holds it; not found: the answer without it.
      const std::string found =
          "<invoiceDataResult><invoiceData>" + net::base64Encode("<InvoiceData/>") + "</invoiceData><auditData>"
          "<insdate>2025-03-20T09:00:02.000Z</insdate><insCusUser>user0001</insCusUser><source>MGM</source>"
          "<transactionId>" + std::string(kTransaction) + "</transactionId><index>1</index>"
          "<originalRequestVersion>3.0</originalRequestVersion></auditData>"
          "<compressedContentIndicator>false</compressedContentIndicator></invoiceDataResult>";
      a = answer3("QueryInvoiceDataResponse", id, "OK", dataFound_ ? found : std::string());
    } else if (op == "queryTaxpayer") {
      // 99999999 is no taxpayer; any other number is Minta Kft. with a site listed before its seat.
      const std::string number = inner(r.body, "taxNumber");
      a = answer3("QueryTaxpayerResponse", id, "OK",
                  number == "99999999"
                      ? std::string("<infoDate>2025-03-20T00:00:00.000Z</infoDate><taxpayerValidity>false</taxpayerValidity>")
                      : "<infoDate>2025-03-20T00:00:00.000Z</infoDate><taxpayerValidity>true</taxpayerValidity>"
                        "<taxpayerData><taxpayerName>Minta &amp; Társa Kft.</taxpayerName><taxNumberDetail><base:taxpayerId>" +
                            number + "</base:taxpayerId></taxNumberDetail><incorporation>ORGANIZATION</incorporation>"
                            "<taxpayerAddressList>" + taxpayerAddress("SITE", "Eger", "Dobó") +
                            taxpayerAddress("HQ", "Budapest", "Fő") + "</taxpayerAddressList></taxpayerData>");
    } else if (op == "queryTransactionStatus") {
      std::string status = "DONE", messages;
      if (!statuses_.empty()) {
        std::tie(status, messages) = statuses_.front();
        statuses_.pop_front();
      }
      a = answer3("QueryTransactionStatusResponse", id, "OK",
                  "<processingResults><processingResult><index>1</index><invoiceStatus>" + status + "</invoiceStatus>" +
                      messages + "<compressedContentIndicator>false</compressedContentIndicator></processingResult>"
                      "<originalRequestVersion>3.0</originalRequestVersion></processingResults>");
    } else {
      return {404, "", {}, "text/plain"};
    }
    // The mock answers only what the real service could.
    const tax::SchemaCheck check = tax::checkAgainstSchema(a, tax::OnlineSchema::InvoiceApi3);
    if (!check.valid) answersInvalid_.push_back(op + ": " + (check.messages.empty() ? "" : check.messages[0]));
    return {200, a};
  }
  void statuses(std::deque<std::pair<std::string, std::string>> s) {
    std::lock_guard lk(m_);
    statuses_ = std::move(s);
  }
  void dataFound(bool found) {
    std::lock_guard lk(m_);
    dataFound_ = found;
  }
  std::vector<std::string> paths() {
    std::lock_guard lk(m_);
    return paths_;
  }
  std::vector<std::string> bodies() {
    std::lock_guard lk(m_);
    return bodies_;
  }
  std::vector<std::string> answersInvalid() {
    std::lock_guard lk(m_);
    return answersInvalid_;
  }

 private:
  std::string token_;
  std::mutex m_;
  std::deque<std::pair<std::string, std::string>> statuses_;
  bool dataFound_ = false;
  std::vector<std::string> paths_, bodies_, answersInvalid_;
};

class TaxRoundTrip3 : public TaxOnlineTest {
 protected:
  void SetUp() override {
    TaxOnlineTest::SetUp();
    std::ofstream(data_ / tax::online::kInterface3Marker) << "3.0\r\n";
    env_.set("VAB_ONLINE_INVOICE_DEV_NAME", "Fejlesztő Kft.");
    env_.set("VAB_ONLINE_INVOICE_DEV_CONTACT", "online@example.hu");
    encoded_ = encryptedToken(kToken, kExchangeKey);
    ASSERT_FALSE(encoded_.empty()) << "the openssl command line tool is needed";
    // The invoice data document: one of the authority's own 3.0 invoices.
    ASSERT_TRUE(rt::readFile(
        (fs::path(VAB_TEST_SOURCE_DIR) / "tax" / "online" / "v3" / "samples" / "data_Belfoldi_termekertekesites.xml").string(),
        invoiceData_));
    rt::registerFunction("ONLSZLAJEL", [this](rt::Args a) {
      const std::string b64 = net::base64Encode(invoiceData_);
      a.ref(2) = rt::Value(tax::CRCSZAMSTR(b64));
      a.ref(4) = rt::Value::number(operationCode);
      return rt::Value(b64);
    });
  }
  struct Service {
    Service(TaxRoundTrip3& t, const TestCert& cert) : mock(std::make_shared<MockService3>(t.encoded_)), server(cert) {
      server.respond([m = mock](const HttpsTestServer::Request& r) { return (*m)(r); });
      t.serve(server);
    }
    std::shared_ptr<MockService3> mock;
    HttpsTestServer server;
  };
  std::string encoded_, invoiceData_;
};

TEST_F(TaxRoundTrip3, OneInvoiceGoesThroughTheNewResourcesAndIsLoggedDone) {
  Service s(*this, pki_.localhost);
  s.mock->statuses({{"DONE", message3("WARN", "INCORRECT_CITY_ZIP_CODE", "Az irányítószám nem egyezik", "customerAddress")}});
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(tax::ONLSZLAKULD("A-123"), SendOutcome::Ran);
  const std::string stderrText = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(s.mock->paths(), (std::vector<std::string>{"/invoiceService/v3/tokenExchange", "/invoiceService/v3/manageInvoice",
                                                        "/invoiceService/v3/queryTransactionStatus"}));
  EXPECT_TRUE(s.mock->answersInvalid().empty()) << s.mock->answersInvalid()[0];
  const std::vector<std::string> bodies = s.mock->bodies();
  ASSERT_EQ(bodies.size(), 3u);
  for (const std::string& body : bodies) {
    const tax::SchemaCheck check = tax::checkAgainstSchema(body, tax::OnlineSchema::InvoiceApi3);
    EXPECT_TRUE(check.valid) << (check.messages.empty() ? "" : check.messages[0]) << body;
    EXPECT_EQ(inner(body, "common:requestVersion"), "3.0");
    EXPECT_EQ(inner(body, "common:passwordHash"), tax::passwordHash(kPassword));
  }
  // The manage request carries the decoded token and the invoice, signed with its index hash.
  const std::string& manage = bodies[1];
  EXPECT_EQ(inner(manage, "exchangeToken"), kToken);
  EXPECT_EQ(inner(manage, "invoiceOperation"), "CREATE");
  EXPECT_EQ(*net::base64Decode(inner(manage, "invoiceData")), invoiceData_);
  EXPECT_EQ(inner(manage, "common:requestSignature"),
            v3::requestSignature(inner(manage, "common:requestId"), inner(manage, "common:timestamp"), kSigningKey,
                                 {{"CREATE", inner(manage, "invoiceData")}}));
  EXPECT_EQ(inner(bodies[0], "common:requestSignature"),
            v3::requestSignature(inner(bodies[0], "common:requestId"), inner(bodies[0], "common:timestamp"), kSigningKey));
  EXPECT_EQ(inner(bodies[2], "transactionId"), kTransaction);
  // The log: token, the transaction, DONE with the warning kept.
  const auto r = rows();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].f[6], "5");
  EXPECT_EQ(r[1].f[5], kTransaction);
  EXPECT_EQ(r[1].f[7], "OK");
  EXPECT_EQ(r[2].f[5], "DONE");
  EXPECT_NE(r[2].f[7].find("WARN"), std::string::npos) << r[2].f[7];
  for (const auto& row : r) EXPECT_EQ(row.f[1], "A-123");
  ASSERT_FALSE(messages.empty());
  EXPECT_NE(messages.back().find("Az irányítószám nem egyezik"), std::string::npos) << messages.back();
  // Nothing holds a secret or the token.
  for (const std::string& secret : {std::string(kPassword), std::string(kSigningKey), std::string(kExchangeKey),
                                   std::string(kToken), tax::passwordHash(kPassword)}) {
    EXPECT_TRUE(filesHolding(secret).empty()) << secret;
    EXPECT_EQ(stderrText.find(secret), std::string::npos) << secret;
  }
  // Reported: never twice.
  EXPECT_EQ(tax::ONLSZLAKULD("A-123"), SendOutcome::AlreadyDone);
  EXPECT_EQ(s.mock->paths().size(), 3u);
}

TEST_F(TaxRoundTrip3, AbortedWithItsMessagesAndSavedThenDone) {
  Service s(*this, pki_.localhost);
  s.mock->statuses({{"ABORTED", message3("ERROR", "INVALID_INVOICE_REFERENCE", "reference to an invoice not reported",
                                          "customerTaxNumber") +
                                    message3("INFO", "SOMETHING_NEW", "Új ellenőrzés")}});
  EXPECT_EQ(tax::ONLSZLAKULD("B-1"), SendOutcome::Ran);
  auto r = rows();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[2].f[5], "ABORTED");
  EXPECT_NE(r[2].f[7].find("ERROR"), std::string::npos) << r[2].f[7];
  EXPECT_NE(r[2].f[7].find("customerTaxNumber"), std::string::npos) << r[2].f[7];
  // The clerk reads the authority's Hungarian text of a known code, the service's own of another.
  ASSERT_FALSE(messages.empty());
  EXPECT_NE(messages.back().find("A módosítás vagy érvénytelenítés olyan okiratra hivatkozik"), std::string::npos)
      << messages.back();
  EXPECT_EQ(messages.back().find("reference to an invoice not reported"), std::string::npos) << messages.back();
  EXPECT_NE(messages.back().find("INFO"), std::string::npos) << messages.back();
  EXPECT_NE(messages.back().find("Új ellenőrzés"), std::string::npos) << messages.back();
  // Not done: a later pass may send it again.
  bool notDone = false;
  EXPECT_TRUE(tax::BEJELVOLT("B-1", &notDone));
  EXPECT_TRUE(notDone);

  // Saved, then done: the status is asked again until it is final.
  messages.clear();
  s.mock->statuses({{"SAVED", ""}, {"DONE", ""}});
  EXPECT_EQ(tax::ONLSZLAKULD("C-2"), SendOutcome::Ran);
  std::vector<std::string> statusPosts;
  for (const std::string& p : s.mock->paths())
    if (p.ends_with("queryTransactionStatus")) statusPosts.push_back(p);
  EXPECT_EQ(statusPosts.size(), 3u);  // one for B-1, two for C-2
  r = rows();
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r.back().f[1], "C-2");
  EXPECT_EQ(r.back().f[5], "DONE");
  EXPECT_TRUE(tax::BEJELVOLT("C-2", &notDone));
  EXPECT_FALSE(notDone);
}

// A technical annulment goes to its own resource with its own document, and its answer is read
// as the annulment's: the transaction is logged and its status asked as for an invoice.
TEST_F(TaxRoundTrip3, ATechnicalAnnulmentIsPostedAsItsOwnOperation) {
  Service s(*this, pki_.localhost);
  EXPECT_EQ(tax::ONLSZLAKULD("A-123", {}, true, "Hibás <vevő> adat"), SendOutcome::Ran);
  EXPECT_EQ(s.mock->paths(), (std::vector<std::string>{"/invoiceService/v3/tokenExchange", "/invoiceService/v3/manageAnnulment",
                                                        "/invoiceService/v3/queryTransactionStatus"}));
  EXPECT_TRUE(s.mock->answersInvalid().empty()) << s.mock->answersInvalid()[0];
  const std::string manage = s.mock->bodies().at(1);
  EXPECT_TRUE(tax::checkAgainstSchema(manage, tax::OnlineSchema::InvoiceApi3).valid) << manage;
  EXPECT_EQ(inner(manage, "annulmentOperation"), "ANNUL");
  const std::string annulment = *net::base64Decode(inner(manage, "invoiceAnnulment"));
  const tax::SchemaCheck check = tax::checkAgainstSchema(annulment, tax::OnlineSchema::InvoiceAnnulment3);
  EXPECT_TRUE(check.valid) << (check.messages.empty() ? "" : check.messages[0]) << annulment;
  EXPECT_EQ(inner(annulment, "annulmentReference"), "A-123");
  EXPECT_EQ(inner(annulment, "annulmentReason"), "Hibás &lt;vevő&gt; adat");
  EXPECT_EQ(inner(manage, "common:requestSignature"),
            v3::requestSignature(inner(manage, "common:requestId"), inner(manage, "common:timestamp"), kSigningKey,
                                 {{"ANNUL", inner(manage, "invoiceAnnulment")}}));
  const auto r = rows();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[1].f[5], kTransaction);
  EXPECT_EQ(r[1].f[7], "OK");
  EXPECT_EQ(r[2].f[5], "DONE");
}

// A post a killed run left open is settled through the 3.0 query before anything goes again:
// found at the service, it is done and nothing is posted; not found, it is sent once.
TEST_F(TaxRoundTrip3, AnOpenPostIsSettledByTheInvoiceQuery) {
  Service s(*this, pki_.localhost);
  const auto plantMark = [&](const char* key) {
    std::ofstream(data_ / "xmlkuld" / (std::string(key) + ".inflight")) << "20000101 00:00:00\n";
  };
  plantMark("M-1");
  s.mock->dataFound(true);
  EXPECT_EQ(tax::ONLSZLAKULD("M-1"), SendOutcome::Settled);
  EXPECT_EQ(s.mock->paths(), std::vector<std::string>{"/invoiceService/v3/queryInvoiceData"});
  EXPECT_TRUE(s.mock->answersInvalid().empty()) << s.mock->answersInvalid()[0];
  const std::string query = s.mock->bodies().at(0);
  EXPECT_TRUE(tax::checkAgainstSchema(query, tax::OnlineSchema::InvoiceApi3).valid) << query;
  EXPECT_EQ(inner(query, "invoiceNumber"), "M-1");
  EXPECT_EQ(inner(query, "invoiceDirection"), "OUTBOUND");
  EXPECT_FALSE(fs::exists(data_ / "xmlkuld" / "M-1.inflight"));
  EXPECT_EQ(tax::ONLSZLAKULD("M-1"), SendOutcome::AlreadyDone);
  EXPECT_EQ(s.mock->paths().size(), 1u);

  plantMark("M-2");
  s.mock->dataFound(false);
  EXPECT_EQ(tax::ONLSZLAKULD("M-2"), SendOutcome::Ran);
  EXPECT_EQ(s.mock->paths(), (std::vector<std::string>{"/invoiceService/v3/queryInvoiceData", "/invoiceService/v3/queryInvoiceData",
                                                        "/invoiceService/v3/tokenExchange", "/invoiceService/v3/manageInvoice",
                                                        "/invoiceService/v3/queryTransactionStatus"}));
  EXPECT_FALSE(fs::exists(data_ / "xmlkuld" / "M-2.inflight"));
}

// The answer to the taxpayer query of interface 3.0: the name and the seat's address (listed by
// kind, the seat after a site) shown to the clerk.
TEST_F(TaxRoundTrip3, TheTaxpayerAnswerShowsTheSeatsAddress) {
  const std::string a = answer3(
      "QueryTaxpayerResponse", "A123_003005", "OK",
      "<infoDate>2025-03-20T00:00:00.000Z</infoDate><taxpayerValidity>true</taxpayerValidity><taxpayerData>"
      "<taxpayerName>Minta Kft.</taxpayerName><taxNumberDetail><base:taxpayerId>12345678</base:taxpayerId>"
      "<base:vatCode>2</base:vatCode><base:countyCode>41</base:countyCode></taxNumberDetail>"
      "<incorporation>ORGANIZATION</incorporation><taxpayerAddressList>" + taxpayerAddress("SITE", "Eger", "Dobó") +
      taxpayerAddress("HQ", "Budapest", "Fő") + "</taxpayerAddressList></taxpayerData>");
  const tax::SchemaCheck check = tax::checkAgainstSchema(a, tax::OnlineSchema::InvoiceApi3);
  ASSERT_TRUE(check.valid) << (check.messages.empty() ? "" : check.messages[0]);
  const fs::path file = data_ / "TAX3.xml";
  std::ofstream(file, std::ios::binary) << a;
  EXPECT_EQ(tax::ADOSZOLV(file.string()), "true: Minta Kft.|Budapest 1234|Fő utca 12");
}

// A tax number typed on the partner form, checked with the service: valid with the name and the
// seat it holds, refused, not a number to ask about, or no service to ask (then nothing is sure).
TEST_F(TaxRoundTrip3, ATaxNumberIsCheckedWithTheService) {
  using Status = v3::TaxpayerCheck::Status;
  {
    Service s(*this, pki_.localhost);
    const v3::TaxpayerCheck valid = v3::checkTaxpayer(" 12345678-2-41");
    EXPECT_EQ(valid.status, Status::Valid) << valid.detail;
    EXPECT_EQ(valid.name, "Minta & Társa Kft.");
    EXPECT_EQ(valid.address, "1234 Budapest, Fő utca 12");
    EXPECT_EQ(valid.postalCode + "|" + valid.city + "|" + valid.street, "1234|Budapest|Fő utca 12");
    // The same by name, as the partner form asks it.
    const rt::Value byName = rt::callFunction("ONLADOSZLEKER", {rt::Value("99999999")});
    ASSERT_TRUE(byName.isArray());
    EXPECT_EQ(byName.asArray()->at(1).stringOr(""), "I");
    EXPECT_EQ(s.mock->paths(), (std::vector<std::string>{"/invoiceService/v3/queryTaxpayer", "/invoiceService/v3/queryTaxpayer"}));
    const std::string query = s.mock->bodies().at(0);
    EXPECT_TRUE(tax::checkAgainstSchema(query, tax::OnlineSchema::InvoiceApi3).valid) << query;
    EXPECT_EQ(inner(query, "taxNumber"), "12345678");
    EXPECT_TRUE(s.mock->answersInvalid().empty()) << s.mock->answersInvalid()[0];

    const v3::TaxpayerCheck refused = v3::checkTaxpayer("99999999");
    EXPECT_EQ(refused.status, Status::Invalid);
    EXPECT_EQ(refused.name, "");
    // Too short to be a Hungarian tax number: refused without asking.
    EXPECT_EQ(v3::checkTaxpayer("1234-5").status, Status::Invalid);
    EXPECT_EQ(v3::checkTaxpayer("ATU12345678").status, Status::Invalid);
    EXPECT_EQ(s.mock->paths().size(), 3u);
    // A firm still on 1.1 asks nothing by name.
    fs::remove(data_ / tax::online::kInterface3Marker);
    EXPECT_TRUE(rt::callFunction("ONLADOSZLEKER", {rt::Value("12345678")}).isNil());
    EXPECT_EQ(s.mock->paths().size(), 3u);
    std::ofstream(data_ / tax::online::kInterface3Marker) << "3.0\r\n";
  }
  // No service set: unavailable, with the reason, and nothing sure about the number.
  env_.unset("VAB_ONLINE_INVOICE_URL");
  env_.unset("VAB_ONLINE_INVOICE_TEST_URL");
  const v3::TaxpayerCheck none = v3::checkTaxpayer("12345678");
  EXPECT_EQ(none.status, Status::Unavailable);
  EXPECT_FALSE(none.detail.empty());
  // Nor is anything asked by name without an address.
  EXPECT_TRUE(rt::callFunction("ONLADOSZLEKER", {rt::Value("12345678")}).isNil());
}

}  // namespace
}  // namespace vab::testing
