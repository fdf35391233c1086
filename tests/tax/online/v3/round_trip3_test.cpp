// A firm set to interface 3.0 reports an invoice against a mock of the 3.0 service on the
// loopback interface (test-made authority): the same send sequence posts token exchange, manage
// invoice and transaction status to the 3.0 resources, every request valid against the 3.0
// schema and signed as the service checks it; the mock's answers (valid against the same
// schema) are read: DONE with a warning, ABORTED with its messages, SAVED then DONE. A killed
// sender's post is settled through the service's transaction list, and the owner's technical
// annulment goes with the code and reason typed into its form.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "app/menu/dispatch.h"
#include "app/screen/rootwin.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "platform/rt/memvar.h"
#include "second_station.h"
#include "tax/online/answers.h"
#include "tax/online/invoice_send.h"
#include "tax/online/report_check.h"
#include "tax/online/station_key.h"
#include "ui/entry/xget.h"
#include "tax/online/online_service_fixture.h"
#include "tax/online/v3/service3_fixture.h"
#include "tax/online/v3/interface_version.h"
#include "tax/online/v3/open_post3.h"
#include "tax/online/v3/requests3.h"
#include "tax/online/v3/taxpayer_check.h"
#include "tax/online/xml_schema.h"
#include "test_paths.h"

namespace vab::testing {
namespace {

using namespace online_test;
using tax::SendOutcome;
namespace v3 = tax::v3;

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
    std::unique_lock lk(m_);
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
      // The service keeps what it takes (the first post is kTransaction), unless it loses it.
      const bool annul = op == "manageAnnulment";
      std::string transaction = kTransaction;
      if (posts_++ > 0) transaction.replace(14, 2, std::to_string(posts_) + "X");
      if (!lose_)
        taken_.push_back({transaction, v3::requestTimestamp(std::chrono::system_clock::now()), annul,
                          inner(r.body, annul ? "invoiceAnnulment" : "invoiceData")});
      lose_ = false;
      if (hold_) {
        held_ = true;
        cv_.notify_all();
        cv_.wait_for(lk, std::chrono::seconds(30), [&] { return released_; });
      }
      a = answer3(annul ? "ManageAnnulmentResponse" : "ManageInvoiceResponse", id, "OK",
                  "<transactionId>" + transaction + "</transactionId>");
    } else if (op == "queryTransactionList" && listFails_) {
      return {500, "<html>Internal Server Error</html>", {}, "text/html"};
    } else if (op == "queryTransactionList") {
      // The transactions taken within the interval asked (the timestamps compare as text).
      const std::string from = inner(r.body, "dateTimeFrom"), to = inner(r.body, "dateTimeTo");
      std::string listed;
      for (const Taken& t : taken_)
        if (t.at >= from && t.at <= to)
          listed += "<transaction><insDate>" + t.at + "</insDate><insCusUser>techuser01</insCusUser><source>MGM</source>"
                    "<transactionId>" + t.id + "</transactionId><requestStatus>FINISHED</requestStatus><technicalAnnulment>" +
                    (t.annulment ? "true" : "false") + "</technicalAnnulment><originalRequestVersion>3.0"
                    "</originalRequestVersion><itemCount>1</itemCount></transaction>";
      a = answer3("QueryTransactionListResponse", id, "OK",
                  "<transactionListResult><currentPage>1</currentPage><availablePage>1</availablePage>" + listed +
                      "</transactionListResult>");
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
      // Asked with the original request: the document the transaction carried.
      std::string original;
      if (inner(r.body, "returnOriginalRequest") == "true")
        for (const Taken& t : taken_)
          if (t.id == inner(r.body, "transactionId")) original = "<originalRequest>" + t.document + "</originalRequest>";
      a = answer3("QueryTransactionStatusResponse", id, "OK",
                  "<processingResults><processingResult><index>1</index><invoiceStatus>" + status + "</invoiceStatus>" +
                      messages + "<compressedContentIndicator>false</compressedContentIndicator>" + original +
                      "</processingResult><originalRequestVersion>3.0</originalRequestVersion></processingResults>");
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
  // A post of invoice `number` from another program of the firm, taken a moment ago.
  void otherPost(const std::string& id, const std::string& number) {
    std::lock_guard lk(m_);
    taken_.push_back({id, v3::requestTimestamp(std::chrono::system_clock::now()), false,
                      net::base64Encode("<InvoiceData xmlns=\"http://schemas.nav.gov.hu/OSA/3.0/data\"><invoiceNumber>" + number +
                                        "</invoiceNumber></InvoiceData>")});
  }
  // The next manage post is held until released; `lost`: the service then never keeps it.
  void hold(bool lost) {
    std::lock_guard lk(m_);
    hold_ = true;
    lose_ = lost;
  }
  bool waitHeld() {
    std::unique_lock lk(m_);
    return cv_.wait_for(lk, std::chrono::seconds(30), [&] { return held_; });
  }
  void release() {
    std::lock_guard lk(m_);
    released_ = true;
    hold_ = false;
    cv_.notify_all();
  }
  int posts() {
    std::lock_guard lk(m_);
    return posts_;
  }
  void listFails(bool fails) {
    std::lock_guard lk(m_);
    listFails_ = fails;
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
  struct Taken {
    std::string id, at;  // at: when it was taken, UTC
    bool annulment;
    std::string document;  // Base64
  };
  std::string token_;
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::pair<std::string, std::string>> statuses_;
  bool dataFound_ = false, hold_ = false, held_ = false, released_ = false, lose_ = false, listFails_ = false;
  int posts_ = 0;
  std::vector<Taken> taken_;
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
  // The invoice data document carries the number it is built for (the list's transactions are
  // told apart by it).
  void numberedInvoices() {
    rt::registerFunction("ONLSZLAJEL", [this](rt::Args a) {
      std::string doc = invoiceData_;
      const size_t at = doc.find("<invoiceNumber>") + 15;
      doc.replace(at, doc.find("</invoiceNumber>") - at, std::string(rt::alltrim(a[1].stringOr(""))));
      const std::string b64 = net::base64Encode(doc);
      a.ref(2) = rt::Value(tax::CRCSZAMSTR(b64));
      a.ref(4) = rt::Value::number(operationCode);
      return rt::Value(b64);
    });
  }
  // What a program started afresh keeps: the log and the exchange folders.
  void freshProgram() {
    table::workAreas().closeAll();
    tax::forgetSentRequest();
    tax::forgetManageAnswer();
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

// A sender killed after its post reached the service, before the answer was logged (only the
// in-flight mark tells of the post): the next pass waits the five minutes the service takes to
// decide, then finds the post among the firm's transactions (beside another program's post of
// another invoice) by the document each carried, and asks its status: nothing is posted again.
// A post the service never kept is not listed: the invoice is sent once more.
TEST_F(TaxRoundTrip3, AKilledSendIsSettledThroughTheTransactionList) {
  numberedInvoices();
  const struct Case {
    const char* number;
    bool lost;
    std::vector<std::string> after;  // what the next pass asks, past the killed sender's two posts
  } cases[] = {
      {"K-1", false, {"queryTransactionList", "queryTransactionStatus", "queryTransactionStatus", "queryTransactionStatus"}},
      {"K-2", true, {"queryTransactionList", "queryTransactionStatus", "tokenExchange", "manageInvoice", "queryTransactionStatus"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    Service s(*this, pki_.localhost);
    s.mock->otherPost("T0MG3YR0LCRLZ0ZZ", "K-9");
    s.mock->hold(c.lost);
    {
      SecondStation sender("VAB_TAX_SEND3_DIR", dir_, "TaxRoundTrip3Station.*", {{"VAB_TAX_SEND3_INVOICE", c.number}});
      ASSERT_TRUE(sender.started());
      ASSERT_TRUE(s.mock->waitHeld());
      sender.kill();
    }
    s.mock->release();
    const fs::path mark = data_ / "xmlkuld" / (std::string(c.number) + ".inflight");
    ASSERT_TRUE(fs::exists(mark));
    for (const Row& r : rows()) {
      if (r.f[1] == c.number) {
        EXPECT_EQ(r.f[6], "5");  // its token, and no transaction
      }
    }
    const auto pathsAfterKill = [&] {
      std::vector<std::string> ops;
      const auto all = s.mock->paths();
      for (size_t i = 2; i < all.size(); ++i) ops.push_back(all[i].substr(all[i].rfind('/') + 1));
      return ops;
    };
    // Right after the post the service has not decided yet: nothing is asked, nothing sent.
    freshProgram();
    EXPECT_EQ(tax::ONLSZLAKULD(c.number), SendOutcome::Unsettled);
    EXPECT_TRUE(pathsAfterKill().empty());
    EXPECT_TRUE(fs::exists(mark));

    rt::clock::setFixed(std::chrono::system_clock::now() + std::chrono::minutes(6));
    freshProgram();
    EXPECT_EQ(tax::ONLSZLAKULD(c.number), SendOutcome::Ran);
    EXPECT_EQ(pathsAfterKill(), c.after);
    EXPECT_EQ(s.mock->posts(), c.lost ? 2 : 1);
    EXPECT_TRUE(s.mock->answersInvalid().empty()) << s.mock->answersInvalid()[0];
    const std::vector<std::string> bodies = s.mock->bodies();
    for (size_t i = 2; i < bodies.size(); ++i) {
      const tax::SchemaCheck check = tax::checkAgainstSchema(bodies[i], tax::OnlineSchema::InvoiceApi3);
      EXPECT_TRUE(check.valid) << (check.messages.empty() ? "" : check.messages[0]) << bodies[i];
    }
    // The listed transactions are asked with the documents they carried.
    EXPECT_EQ(inner(bodies.at(3), "returnOriginalRequest"), "true");
    EXPECT_EQ(inner(bodies.at(3), "transactionId"), "T0MG3YR0LCRLZ0ZZ");
    if (!c.lost) {
      EXPECT_EQ(inner(bodies.at(4), "transactionId"), kTransaction);
      // The post's transaction is the invoice's now, and its final answer is logged.
      const auto r = rows();
      ASSERT_GE(r.size(), 2u);
      EXPECT_EQ(r[r.size() - 2].f[5], kTransaction);
      EXPECT_EQ(r[r.size() - 2].f[7], "OK (queryTransactionList)");
    }
    EXPECT_EQ(rows().back().f[1], c.number);
    EXPECT_EQ(rows().back().f[5], "DONE");
    EXPECT_FALSE(fs::exists(mark));
    EXPECT_EQ(tax::openTransaction(c.number), "");
    freshProgram();
    EXPECT_EQ(tax::ONLSZLAKULD(c.number), SendOutcome::AlreadyDone);
    EXPECT_EQ(s.mock->posts(), c.lost ? 2 : 1);
    rt::clock::setFixed(std::nullopt);
  }
}

// A list the service does not give decides nothing: the invoice is not sent, the mark stays, and
// the failure is the invoice's row; once the list comes (without the post) it is sent.
TEST_F(TaxRoundTrip3, AnOpenPostWithoutTheListIsNotSentAgain) {
  Service s(*this, pki_.localhost);
  const fs::path mark = data_ / "xmlkuld" / "L-1.inflight";
  std::ofstream(mark) << v3::inFlightMarkText(std::chrono::system_clock::now() - std::chrono::minutes(10), false);
  s.mock->listFails(true);
  EXPECT_EQ(tax::ONLSZLAKULD("L-1"), SendOutcome::Unsettled);
  EXPECT_EQ(s.mock->paths(), std::vector<std::string>{"/invoiceService/v3/queryTransactionList"});
  EXPECT_TRUE(fs::exists(mark));
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(rows()[0].f[1], "L-1");
  EXPECT_EQ(rows()[0].f[5], "");
  EXPECT_EQ(rows()[0].f[7].rfind("Hiba: queryTransactionList: ", 0), 0u) << rows()[0].f[7];
  s.mock->listFails(false);
  freshProgram();
  EXPECT_EQ(tax::ONLSZLAKULD("L-1"), SendOutcome::Ran);
  EXPECT_EQ(s.mock->posts(), 1);
  EXPECT_EQ(rows().back().f[5], "DONE");
  EXPECT_FALSE(fs::exists(mark));
}

// The killed sender of the killed-send test: this test program again, in a process of its own on that
// test's data directory, sending the invoice it is given.
class TaxRoundTrip3Station : public TaxRoundTrip3 {
 protected:
  void SetUp() override {
    if (!std::getenv("VAB_TAX_SEND3_DIR")) GTEST_SKIP() << "runs only as the killed sender of the 3.0 tests";
    const auto setting = [](const char* name) { return std::string(std::getenv(name) ? std::getenv(name) : ""); };
    const std::string url = setting("VAB_ONLINE_INVOICE_URL"), ca = setting("VAB_ONLINE_INVOICE_CAFILE");
    TaxRoundTrip3::SetUp();
    env_.set("VAB_ONLINE_INVOICE_URL", url);
    env_.set("VAB_ONLINE_INVOICE_CAFILE", ca);
  }
  void TearDown() override {
    if (std::getenv("VAB_TAX_SEND3_DIR")) TaxRoundTrip3::TearDown();
  }
};

TEST_F(TaxRoundTrip3Station, SendsTheInvoiceItIsGiven) {
  table::workAreas().closeAll();
  station("MENTWS02");
  tax::station_key_detail::reset();
  data_ = fs::path(std::getenv("VAB_TAX_SEND3_DIR")) / "DATA";
  openDataDir();
  tax::OSSZLADBF();
  numberedInvoices();
  tax::ONLSZLAKULD(std::getenv("VAB_TAX_SEND3_INVOICE"));
}

// The owner's technical annulment from the report list (F7), the form driven by keys: the code
// chosen from the four of interface 3.0 and the reason typed go to the service in the annulment
// document; a code or reason missing is said and the form reads again; a clerk is refused before
// anything is asked; Esc sends nothing.
TEST_F(TaxRoundTrip3, TheOwnerChoosesTheAnnulmentCodeAndGivesTheReason) {
  Service s(*this, pki_.localhost);
  rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
    const std::string said = a[3].stringOr("");
    messages.push_back(said);
    return rt::Value(said.find("technikai érvénytelenítését kéri") != std::string::npos ? "I" : "");
  });
  std::shared_ptr<gui::Window> root = gui::Window::createDialog("VAB", {0, 0}, {1000, 700});
  root->show();
  ROOTWINDOW(root);
  std::shared_ptr<THREAD_R> thread;
  struct Closing {
    std::shared_ptr<THREAD_R>& running;
    std::shared_ptr<gui::Window>& desk;
    ~Closing() {
      for (int i = 0; running && running->running() && i < 8; ++i)
        if (!gui::test::pumpUntil([&] { return !running->running(); }, 500)) gui::test::sendKey(*running, gui::key::Esc);
      desk->destroy();
      ROOTWINDOW(nullptr);
      rt::publics::release("nIllKulcs");
    }
  } closing{thread, root};
  rt::Value row = rt::Value::array(std::vector<rt::Value>(9));
  row.asArray()->at(1) = rt::Value("A-123");
  const std::string dir = data_.string();
  const auto annul = [&] {
    thread = std::make_shared<THREAD_R>();
    thread->start([row, dir] {
      rt::setTaskDataDir(dir);
      tax::annulFromList(row);
    });
  };
  const auto field = [](gui::Window& w, const char* name) -> std::shared_ptr<entry::TdcXget> {
    for (auto& c : gui::test::controls(w))
      if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c))
        if (x->getMember("NAME").stringOr("") == name) return x;
    return nullptr;
  };
  const auto saidAfter = [&](size_t before, const std::string& text) {
    return gui::test::pumpUntil([&] {
      for (size_t i = before; i < messages.size(); ++i)
        if (messages[i].find(text) != std::string::npos) return true;
      return false;
    }, 10000);
  };

  // A clerk is refused: no form, nothing asked of the service.
  rt::publics::set("nIllKulcs", rt::Value(5));
  annul();
  ASSERT_TRUE(gui::test::waitThreadEnd(*thread, 10000)) << thread->lastError();
  EXPECT_NE(std::find(messages.begin(), messages.end(), "Az adott funkció kezdeményezésére nem illetékes !"), messages.end());
  EXPECT_TRUE(s.mock->paths().empty());

  // The owner: the form lists the four codes with their texts.
  rt::publics::set("nIllKulcs", rt::Value(9));
  annul();
  std::shared_ptr<gui::Window> form = gui::test::waitWindow(*thread, "Technikai érvénytelenítés", 10000);
  ASSERT_TRUE(form) << thread->lastError();
  std::string texts = form->title();
  for (const std::string& t : gui::test::texts(*form)) texts += "|" + t;
  for (const char* t : {"A-123", "1 - Hibás adattartalom", "2 - Hibás számlaszám", "3 - Hibás számla kiállítási dátum",
                        "4 - Hibás elektronikus számla hash érték"})
    EXPECT_NE(texts.find(t), std::string::npos) << t << " | " << texts;
  const auto code = field(*form, "cKod"), reason = field(*form, "cOka");
  ASSERT_TRUE(code && reason) << texts;
  ASSERT_TRUE(gui::test::pumpUntil([&] { return code->hasFocus() && gui::test::readsInput(*thread->task()); }, 10000));
  // Neither given, then a code out of the list, then no reason: each said, the form stays.
  size_t before = messages.size();
  gui::test::sendKey(code, gui::key::PgDn);
  EXPECT_TRUE(saidAfter(before, "Válassza ki az érvénytelenítés kódját (1-4) !"));
  for (const char* typed : {"7", "3"}) {
    ASSERT_TRUE(gui::test::pumpUntil([&] { return gui::test::readsInput(*thread->task()) && (code->hasFocus() || reason->hasFocus()); }));
    if (reason->hasFocus()) gui::test::sendKey(reason, gui::key::Up);
    ASSERT_TRUE(gui::test::pumpUntil([&] { return code->hasFocus() && gui::test::readsInput(*thread->task()); }));
    // The one-letter field typed full takes nothing more: the clerk rubs the wrong code out first.
    if (typed[0] == '3') gui::test::sendKey(code, gui::key::Backspace);
    gui::test::sendKeys(code, typed);
    ASSERT_TRUE(gui::test::pumpUntil([&] { return code->getEditBuffer().find(typed) != std::string::npos; }));
    before = messages.size();
    gui::test::sendKey(code, gui::key::PgDn);
    EXPECT_TRUE(saidAfter(before, typed[0] == '7' ? "Válassza ki az érvénytelenítés kódját" : "Az érvénytelenítés okát meg kell adni !"))
        << typed;
  }
  EXPECT_TRUE(thread->running());
  EXPECT_TRUE(s.mock->paths().empty());
  ASSERT_TRUE(gui::test::pumpUntil([&] { return gui::test::readsInput(*thread->task()) && (code->hasFocus() || reason->hasFocus()); }));
  if (code->hasFocus()) gui::test::sendKey(code, gui::key::Down);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return reason->hasFocus() && gui::test::readsInput(*thread->task()); }));
  const std::string typedReason = "Téves kiállítási dátum & év";
  gui::test::sendKeys(reason, typedReason);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return reason->getEditBuffer().find("év") != std::string::npos; }));
  gui::test::sendKey(reason, gui::key::PgDn);
  ASSERT_TRUE(gui::test::waitThreadEnd(*thread, 30000)) << thread->lastError();

  // Posted as the owner chose: the code and the reason, valid against the schemas.
  EXPECT_EQ(s.mock->paths(), (std::vector<std::string>{"/invoiceService/v3/tokenExchange", "/invoiceService/v3/manageAnnulment",
                                                        "/invoiceService/v3/queryTransactionStatus"}));
  const std::string manage = s.mock->bodies().at(1);
  EXPECT_TRUE(tax::checkAgainstSchema(manage, tax::OnlineSchema::InvoiceApi3).valid) << manage;
  const std::string annulment = *net::base64Decode(inner(manage, "invoiceAnnulment"));
  const tax::SchemaCheck check = tax::checkAgainstSchema(annulment, tax::OnlineSchema::InvoiceAnnulment3);
  EXPECT_TRUE(check.valid) << (check.messages.empty() ? "" : check.messages[0]) << annulment;
  EXPECT_EQ(inner(annulment, "annulmentReference"), "A-123");
  EXPECT_EQ(inner(annulment, "annulmentCode"), "ERRATIC_INVOICE_ISSUE_DATE");
  EXPECT_EQ(inner(annulment, "annulmentReason"), "Téves kiállítási dátum &amp; év");
  EXPECT_EQ(rows().back().f[5], "DONE");

  // Esc on the form: nothing more is posted.
  annul();
  form = gui::test::waitWindow(*thread, "Technikai érvénytelenítés", 10000);
  ASSERT_TRUE(form) << thread->lastError();
  ASSERT_TRUE(gui::test::waitReading(*thread));
  gui::test::sendKey(*thread, gui::key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*thread, 10000)) << thread->lastError();
  EXPECT_EQ(s.mock->paths().size(), 3u);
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
