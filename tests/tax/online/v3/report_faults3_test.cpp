// Whatever the network does to one exchange, every invoice is reported once: the background task
// of a firm on interface 3.0 reports two invoices in one pass while the mock of the service
// fails one kind of request (token, manage, transaction list, status) in one way (HTTP 500, an
// answer that is no XML, the connection dropped, the client's time-out, the answer lost after the
// service did the work, a refusal); then the service is good again and the task goes on by
// itself, pass after pass, each as a program started afresh. The mock keeps the ledger the real
// service keeps: which invoices it took, and every request id, refusing one used before.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>

#include "platform/net/codec.h"
#include "tax/online/answers.h"
#include "tax/online/notices.h"
#include "tax/online/online_service_fixture.h"
#include "tax/online/report_task.h"
#include "tax/online/v3/interface_version.h"
#include "tax/online/v3/requests3.h"
#include "tax/online/v3/service3_fixture.h"
#include "test_paths.h"

namespace vab::testing {
namespace {

using namespace online_test;
namespace v3 = tax::v3;
using rt::Value;

enum class Fault { Http500, Garbage, Dropped, TimeOut, Lost, Refused };
// The service's time-out setting and how late a late answer comes: the client gives up first.
constexpr const char* kTimeOut = "0.6";
constexpr int kLateMs = 700;

class FaultyService3 {
 public:
  FaultyService3(std::string encodedToken, std::string op, Fault fault)
      : token_(std::move(encodedToken)), faultyOp_(std::move(op)), fault_(fault) {}

  HttpsTestServer::Answer operator()(const HttpsTestServer::Request& r) {
    const std::string id = inner(r.body, "common:requestId");
    const std::string op = r.path.substr(r.path.rfind('/') + 1);
    std::lock_guard lk(m_);
    ops_.push_back(op);
    if (!ids_.insert(id).second) {
      ++duplicates_;
      return {400, refusal3(id, "REQUEST_ID_NOT_UNIQUE", "A kérés azonosítója nem egyedi")};
    }
    // A list is asked only for a post whose answer never came: its faults follow a lost post.
    const bool listCase = faultyOp_ == "queryTransactionList";
    const bool faulty = failing_ && (op == faultyOp_ || (listCase && op == "manageInvoice" && lostPosts_ < 2));
    const Fault fault = listCase && op == "manageInvoice" ? Fault::Lost : fault_;
    if (faulty && op == "manageInvoice") ++lostPosts_;
    if (faulty) {
      switch (fault) {
        case Fault::Http500: return {500, "<html><body>Internal Server Error: a szolgáltatás átmenetileg nem elérhető</body></html>", {}, "text/html"};
        case Fault::Garbage: return {200, "<?xml version=\"1.0\"?><" + op + "Response><result><funcCode>OK"};
        case Fault::Dropped: {
          HttpsTestServer::Answer a;
          a.drop = true;
          return a;
        }
        case Fault::Refused: return {400, refusal3(id, "INVALID_REQUEST", "Hibás kérés")};
        case Fault::TimeOut:
        case Fault::Lost: break;  // the work is done below; its answer comes late or never
      }
    }
    HttpsTestServer::Answer a{200, work(op, r.body, id)};
    if (faulty && fault == Fault::TimeOut) a.delayMs = kLateMs;
    if (faulty && fault == Fault::Lost) a.drop = true;
    return a;
  }

  void good() {
    std::lock_guard lk(m_);
    failing_ = false;
  }
  std::map<std::string, int> accepted() {
    std::lock_guard lk(m_);
    std::map<std::string, int> out;
    for (const Taken& t : taken_) ++out[t.number];
    return out;
  }
  int duplicates() {
    std::lock_guard lk(m_);
    return duplicates_;
  }
  std::vector<std::string> ops() {
    std::lock_guard lk(m_);
    return ops_;
  }

 private:
  struct Taken {
    std::string id, at, number, document;
  };

  std::string work(const std::string& op, const std::string& body, const std::string& id) {
    if (op == "tokenExchange")
      return answer3("TokenExchangeResponse", id, "OK",
                     "<encodedExchangeToken>" + token_ + "</encodedExchangeToken>"
                     "<tokenValidityFrom>2025-03-20T09:00:01.000Z</tokenValidityFrom>"
                     "<tokenValidityTo>2025-03-20T09:05:01.000Z</tokenValidityTo>");
    if (op == "manageInvoice") {
      const std::string document = inner(body, "invoiceData");
      const std::string transaction = "TX" + std::to_string(taken_.size() + 1);
      taken_.push_back({transaction, v3::requestTimestamp(rt::clock::now()),
                        inner(net::base64Decode(document).value_or(""), "invoiceNumber"), document});
      return answer3("ManageInvoiceResponse", id, "OK", "<transactionId>" + transaction + "</transactionId>");
    }
    if (op == "queryTransactionList") {
      const std::string from = inner(body, "dateTimeFrom"), to = inner(body, "dateTimeTo");
      std::string listed;
      for (const Taken& t : taken_)
        if (t.at >= from && t.at <= to)
          listed += "<transaction><insDate>" + t.at + "</insDate><insCusUser>techuser01</insCusUser><source>MGM</source>"
                    "<transactionId>" + t.id + "</transactionId><requestStatus>FINISHED</requestStatus>"
                    "<technicalAnnulment>false</technicalAnnulment><originalRequestVersion>3.0</originalRequestVersion>"
                    "<itemCount>1</itemCount></transaction>";
      return answer3("QueryTransactionListResponse", id, "OK",
                     "<transactionListResult><currentPage>1</currentPage><availablePage>1</availablePage>" + listed +
                         "</transactionListResult>");
    }
    if (op == "queryTransactionStatus") {
      std::string original;
      bool known = false;
      for (const Taken& t : taken_)
        if (t.id == inner(body, "transactionId")) {
          known = true;
          if (inner(body, "returnOriginalRequest") == "true") original = "<originalRequest>" + t.document + "</originalRequest>";
        }
      return answer3("QueryTransactionStatusResponse", id, "OK",
                     "<processingResults><processingResult><index>1</index><invoiceStatus>" +
                         std::string(known ? "DONE" : "ABORTED") + "</invoiceStatus>"
                         "<compressedContentIndicator>false</compressedContentIndicator>" + original +
                         "</processingResult><originalRequestVersion>3.0</originalRequestVersion></processingResults>");
    }
    return refusal3(id, "INVALID_OPERATION", op);
  }

  std::string token_, faultyOp_;
  Fault fault_;
  std::mutex m_;
  bool failing_ = true;
  int lostPosts_ = 0, duplicates_ = 0;
  std::vector<Taken> taken_;
  std::set<std::string> ids_;
  std::vector<std::string> ops_;
};

struct FaultCase {
  const char* name;
  Fault fault;
};
const FaultCase kFaults[] = {{"Http500", Fault::Http500}, {"Garbage", Fault::Garbage}, {"Dropped", Fault::Dropped},
                             {"TimeOut", Fault::TimeOut}, {"LostAnswer", Fault::Lost},  {"Refused", Fault::Refused}};

class TaxReportFaults3 : public TaxBackgroundTest, public ::testing::WithParamInterface<std::tuple<const char*, FaultCase>> {
 protected:
  void SetUp() override {
    TaxBackgroundTest::SetUp();
    std::ofstream(data_ / tax::online::kInterface3Marker) << "3.0\r\n";
    env_.set("VAB_ONLINE_INVOICE_DEV_NAME", "Fejlesztő Kft.");
    env_.set("VAB_ONLINE_INVOICE_DEV_CONTACT", "online@example.hu");
    encoded_ = encryptedToken(kToken, kExchangeKey);
    ASSERT_FALSE(encoded_.empty()) << "the openssl command line tool is needed";
    std::string sample;
    ASSERT_TRUE(rt::readFile(
        (fs::path(VAB_TEST_SOURCE_DIR) / "tax" / "online" / "v3" / "samples" / "data_Belfoldi_termekertekesites.xml").string(),
        sample));
    // Each invoice's data document carries its own number (the service's list tells them apart by it).
    rt::registerFunction("ONLSZLAJEL", [sample](rt::Args a) {
      std::string doc = sample;
      const size_t at = doc.find("<invoiceNumber>") + 15;
      doc.replace(at, doc.find("</invoiceNumber>") - at, std::string(rt::alltrim(a[1].stringOr(""))));
      const std::string b64 = net::base64Encode(doc);
      a.ref(2) = Value(tax::CRCSZAMSTR(b64));
      a.ref(4) = Value::number(0);
      return Value(b64);
    });
    tax::clearNotices();
  }
  void TearDown() override {
    tax::clearNotices();
    TaxBackgroundTest::TearDown();
  }
  std::string encoded_;
};

TEST_P(TaxReportFaults3, EndsWithOneAcceptedReportPerInvoice) {
  const std::string op = std::get<0>(GetParam());
  const FaultCase f = std::get<1>(GetParam());
  {
    HttpsTestServer server(pki_.localhost);
    auto mock = std::make_shared<FaultyService3>(encoded_, op, f.fault);
    server.respond([mock](const HttpsTestServer::Request& r) { return (*mock)(r); });
    serve(server);
    env_.set("VAB_ONLINE_INVOICE_TIMEOUT", kTimeOut);
    rt::clock::TimePoint now = std::chrono::system_clock::now();
    rt::clock::setFixed(now);
    // Two invoices closed by their print (numbers as the firm's: year, month letter, serial).
    const std::vector<std::string> numbers{"2026A00011", "2026A00012"};
    for (const std::string& n : numbers)
      ASSERT_TRUE(tax::writeLogRow({{1, Value(n)}, {2, Value::number(1)}, {3, Value(rt::clock::today())},
                                    {4, Value(rt::clock::timeString())}, {5, Value("Lezárt")}}));
    messages.clear();
    windows.clear();
    // The task goes on by itself; a post whose outcome is open is settled five minutes on (the
    // list is asked then, so its faults last a pass longer).
    const int faultyPasses = op == "queryTransactionList" ? 2 : 1;
    for (int pass = 0; pass < 5; ++pass) {
      if (pass > 0) now += std::chrono::minutes(6);
      rt::clock::setFixed(now);
      passOfAFreshProgram();
      if (pass + 1 == faultyPasses) mock->good();
    }
    // Nothing stopped at a box: the failure was a notice naming the invoice.
    EXPECT_TRUE(messages.empty()) << messages[0];
    EXPECT_TRUE(windows.empty()) << windows[0];
    const std::vector<tax::Notice> said = tax::notices();
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.front().invoice, numbers[0]);
    // In the service's own words, where it gave any (the list's faults follow a lost post's).
    const char* words = f.fault == Fault::Http500 ? "átmenetileg nem elérhető" : f.fault == Fault::Refused ? "Hibás kérés" : "";
    if (op != "queryTransactionList") {
      EXPECT_NE(said.front().text.find(words), std::string::npos) << said.front().text;
    }
    EXPECT_EQ(mock->accepted(), (std::map<std::string, int>{{numbers[0], 1}, {numbers[1], 1}}));
    EXPECT_EQ(mock->duplicates(), 0);
    std::set<std::string> ids;
    for (const HttpsTestServer::Request& r : server.requests())
      EXPECT_TRUE(ids.insert(inner(r.body, "common:requestId")).second) << inner(r.body, "common:requestId");
    const auto ops = mock->ops();
    EXPECT_NE(std::find(ops.begin(), ops.end(), op), ops.end());
    for (const std::string& n : numbers) {
      std::vector<Row> mine;
      bool failureRow = false;
      for (const Row& r : rows())
        if (r.f[1] == n) {
          mine.push_back(r);
          failureRow = failureRow || r.f[7].rfind("Hiba: " + op, 0) == 0 || r.f[7].find("Hibás válasz") != std::string::npos ||
                       r.f[7].find("INVALID_REQUEST") != std::string::npos;
        }
      ASSERT_FALSE(mine.empty()) << n;
      EXPECT_EQ(mine.back().f[5], "DONE") << n;
      EXPECT_TRUE(failureRow) << n << ": every failed exchange is a row";
      EXPECT_EQ(tax::openTransaction(n), "") << n;
    }
    tax::clearNotices();
    rt::clock::setFixed(std::nullopt);
    env_.unset("VAB_ONLINE_INVOICE_TIMEOUT");
  }
}

// Every request kind the background pass makes, with every fault.
INSTANTIATE_TEST_SUITE_P(Requests, TaxReportFaults3,
                         ::testing::Combine(::testing::Values("tokenExchange", "manageInvoice", "queryTransactionList",
                                                              "queryTransactionStatus"),
                                            ::testing::ValuesIn(kFaults)),
                         [](const ::testing::TestParamInfo<std::tuple<const char*, FaultCase>>& p) {
                           return std::string(std::get<0>(p.param)) + "_" + std::get<1>(p.param).name;
                         });

}  // namespace
}  // namespace vab::testing
