// Every invoice reported exactly once, whatever the service answers: passes of the background
// task, each as a fresh program reading the log, against a mock of the online invoice service,
// one answer sequence per case. What the log shows for each attempt is checked with it.
#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <memory>
#include <mutex>
#include <thread>

#include "tax/online/invoice_send.h"
#include "tax/online/notices.h"
#include "tax/online/online_service_fixture.h"
#include "tax/online/report_task.h"

namespace vab::testing {
namespace {

using rt::Value;
using namespace online_test;
namespace fs = std::filesystem;

constexpr const char* kSecondTransaction = "T0MG3YR0LCRLZ02B";

// What the service does with one request of an operation, in the order they come; past the
// end of its script the last step repeats.
enum class Step { Ok, Garbage, Foreign, Refused, Http500, TimeOut, Done, Aborted };

class ScriptedService {
 public:
  ScriptedService(std::string encodedToken, std::vector<Step> manage, std::vector<Step> status)
      : token_(std::move(encodedToken)), manage_(std::move(manage)), status_(std::move(status)) {}

  HttpsTestServer::Answer operator()(const HttpsTestServer::Request& r) {
    const std::string id = between(r.body, "<requestId>", "</requestId>");
    const std::string op = r.path.substr(r.path.rfind('/') + 1);
    std::unique_lock lk(m_);
    ops_.push_back(op);
    if (op == "tokenExchange") return {200, tokenAnswer(id, token_)};
    if (op == "manageInvoice") {
      const Step s = next(manage_, managePosts_++);
      if (s == Step::Http500) return {500, "<html>Internal Server Error</html>", {}, "text/html"};
      ++accepted_;
      return {200, manageAnswer(id, accepted_ == 1 ? kTransaction : kSecondTransaction)};
    }
    if (op == "queryInvoiceStatus") {
      asked_.push_back(between(r.body, "<transactionId>", "</transactionId>"));
      switch (next(status_, statusQueries_++)) {
        case Step::Garbage: return {200, "<QueryInvoiceStatusResponse><result><funcCode>OK</funcCode>"};
        case Step::Foreign: return {200, statusAnswer("OTHER_000000", "DONE")};
        case Step::Refused:
          return {400, answer("GeneralErrorResponse", id, "ERROR", {}, "<errorCode>OPERATION_FAILED</errorCode>"
                                                                         "<message>Átmeneti hiba</message>")};
        case Step::TimeOut:
          lk.unlock();
          std::this_thread::sleep_for(std::chrono::milliseconds(700));
          return {200, statusAnswer(id, "DONE")};
        case Step::Aborted:
          return {200, statusAnswer(id, "ABORTED", validation("ERROR", "Hibás vevő adószám", "customerTaxNumber", "1"))};
        default: return {200, statusAnswer(id, "DONE")};
      }
    }
    // The service holds the invoice once one post of it was accepted.
    if (op == "queryInvoiceData") return {200, dataAnswer(id, accepted_ > 0)};
    return {404, "", {}, "text/plain"};
  }

  int managePosts() { return locked(managePosts_); }
  int accepted() { return locked(accepted_); }
  std::vector<std::string> ops() { return locked(ops_); }
  std::vector<std::string> asked() { return locked(asked_); }

 private:
  static Step next(const std::vector<Step>& script, int n) {
    return script.empty() ? Step::Ok : script[std::min<size_t>(static_cast<size_t>(n), script.size() - 1)];
  }
  template <class T>
  T locked(const T& member) {
    std::lock_guard lk(m_);
    return member;
  }
  std::string token_;
  std::vector<Step> manage_, status_;
  std::mutex m_;
  int managePosts_ = 0, accepted_ = 0, statusQueries_ = 0;
  std::vector<std::string> ops_, asked_;
};

class TaxReportOnce : public TaxBackgroundTest {
 protected:
  void SetUp() override {
    TaxBackgroundTest::SetUp();
    encoded_ = encryptedToken(kToken, kExchangeKey);
    ASSERT_FALSE(encoded_.empty()) << "the openssl command line tool is needed";
  }
  std::string encoded_;
};

TEST_F(TaxReportOnce, EachAnswerSequenceEndsWithOneAcceptedReport) {
  using S = Step;
  const struct Case {
    const char* name;
    std::vector<Step> manage, status;
    bool testService;     // an aborted invoice is sent again by the task on the test service only
    int posts, accepted;  // manage posts made, and taken by the service
    std::vector<std::string> asked;  // the transactions whose status was asked, in order
    const char* waitingRow;          // field 7 of the row the invoice waited with ("" none)
  } cases[] = {
      {"status garbage, then DONE", {S::Ok}, {S::Garbage, S::Done}, false, 1, 1, {kTransaction, kTransaction},
       "Hibás válasz: nem olvasható XML"},
      {"status of another request, then DONE", {S::Ok}, {S::Foreign, S::Done}, false, 1, 1, {kTransaction, kTransaction},
       "Hibás válasz: idegen requestId"},
      {"status refused, restart, DONE", {S::Ok}, {S::Refused, S::Done}, false, 1, 1, {kTransaction, kTransaction},
       "OPERATION_FAILED"},
      {"status timed out, then DONE", {S::Ok}, {S::TimeOut, S::Done}, false, 1, 1, {kTransaction, kTransaction},
       "Hiba: queryInvoiceStatus: nincs válasz"},
      {"manage 500, then OK", {S::Http500, S::Ok}, {S::Done}, false, 2, 1, {kTransaction}, "Hiba: manageInvoice: HTTP 500"},
      {"ABORTED, sent again, DONE", {S::Ok}, {S::Aborted, S::Done}, true, 2, 2, {kTransaction, kSecondTransaction},
       "|Részletek : ERROR : HIBÁS ADAT !|Hibás vevő adószám|customerTaxNumber tag|1. tétel"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string number = "R-" + std::to_string(++n);
    HttpsTestServer server(pki_.localhost);
    auto mock = std::make_shared<ScriptedService>(encoded_, c.manage, c.status);
    server.respond([mock](const HttpsTestServer::Request& r) { return (*mock)(r); });
    const std::string prefix = c.testService ? "VAB_ONLINE_INVOICE_TEST" : "VAB_ONLINE_INVOICE";
    env_.set(prefix + "_URL", server.url());
    env_.set(prefix + "_CAFILE", pki_.caFile.string());
    // The time-out case: its answer comes after the sender gave up, and the next query (which
    // waits for it) still well within its time.
    if (std::count(c.status.begin(), c.status.end(), S::TimeOut) > 0) env_.set(prefix + "_TIMEOUT", "0.6");
    if (c.testService) std::ofstream(data_ / "OSZTESZT.TXT") << "";
    // The invoice as its official print closes it.
    ASSERT_TRUE(tax::writeLogRow({{1, Value(number)}, {2, Value::number(1)}, {3, Value(rt::clock::today())},
                                  {4, Value(rt::clock::timeString())}, {5, Value("Lezárt")}}));
    for (int pass = 0; pass < 4; ++pass) passOfAFreshProgram();

    EXPECT_EQ(mock->managePosts(), c.posts);
    EXPECT_EQ(mock->accepted(), c.accepted);
    EXPECT_EQ(mock->asked(), c.asked);
    bool notDone = true;
    EXPECT_TRUE(tax::BEJELVOLT(number, &notDone) && !notDone);
    EXPECT_EQ(tax::openTransaction(number), "");
    // The log tells every attempt: the row the invoice waited with, and the final "DONE".
    std::vector<Row> mine;
    for (const Row& r : rows())
      if (r.f[1] == number) mine.push_back(r);
    ASSERT_FALSE(mine.empty());
    EXPECT_EQ(mine.back().f[5], "DONE");
    EXPECT_EQ(mine.back().f[6], "3");
    const Row* waited = nullptr;
    for (const Row& r : mine)
      if (r.f[7].find(c.waitingRow) != std::string::npos) waited = &r;
    ASSERT_NE(waited, nullptr) << c.waitingRow;
    EXPECT_FALSE(waited->f[4].empty());  // its time
    if (c.manage[0] == S::Http500) {
      // A failed post leaves nothing to resume: the invoice is asked about, then sent again.
      EXPECT_EQ(waited->f[6], "1");
      EXPECT_EQ(waited->f[5], "");
      const auto ops = mock->ops();
      EXPECT_EQ(std::count(ops.begin(), ops.end(), "queryInvoiceData"), 1);
    } else if (c.status[0] == S::Aborted) {
      EXPECT_EQ(waited->f[5], "ABORTED");
    } else {
      // The status that decided nothing keeps the transaction waiting in the invoice's row.
      EXPECT_EQ(waited->f[6], "3");
      EXPECT_EQ(waited->f[5], kTransaction);
    }
    fs::remove(data_ / "OSZTESZT.TXT");
    for (const char* s : {"_URL", "_CAFILE", "_TIMEOUT"}) env_.unset(prefix + s);
  }
}

// The same failure again and again (the service down all morning) does not fill the log: the
// invoice's row of that failure tells the latest time and how many times.
TEST_F(TaxReportOnce, ARepeatedFailureCountsInItsRow) {
  HttpsTestServer server(pki_.localhost);
  server.respond([](const HttpsTestServer::Request&) { return HttpsTestServer::Answer{500, "busy", {}, "text/plain"}; });
  serve(server);
  ASSERT_TRUE(tax::writeLogRow({{1, Value("F-1")}, {2, Value::number(1)}, {3, Value(rt::clock::today())},
                                {4, Value(rt::clock::timeString())}, {5, Value("Lezárt")}}));
  for (int pass = 0; pass < 3; ++pass) passOfAFreshProgram();
  const auto r = rows();
  ASSERT_EQ(r.size(), 2u);  // the invoice's closing row and its failure
  EXPECT_EQ(r[1].f[1], "F-1");
  EXPECT_EQ(r[1].f[5], "");
  EXPECT_EQ(r[1].f[6], "5");
  EXPECT_EQ(r[1].f[7], "Hiba: tokenExchange: HTTP 500: busy");  // the service's words with its status
  EXPECT_EQ(r[1].f[8], "3");
  EXPECT_EQ(server.requests(3).size(), 3u);
}

// A transaction logged without its final answer is asked about by any sender, whatever the
// newest row says (a row queued again by the clerk, a row of an older program).
TEST_F(TaxReportOnce, AnOpenTransactionIsAskedAboutNotPostedAgain) {
  HttpsTestServer server(pki_.localhost);
  auto mock = std::make_shared<ScriptedService>(encoded_, std::vector<Step>{Step::Ok}, std::vector<Step>{Step::Done});
  server.respond([mock](const HttpsTestServer::Request& r) { return (*mock)(r); });
  serve(server);
  const auto row = [](const char* result, int kind) {
    return std::map<int, Value>{{1, Value("Q-1")}, {2, Value::number(1)}, {3, Value(rt::clock::today())},
                                {4, Value(rt::clock::timeString())}, {5, Value(result)}, {6, Value::number(kind)}};
  };
  tax::writeLogRow(row(kTransaction, 1));
  tax::writeLogRow(row("", 3));  // a status row of an older program after an unreadable answer
  tax::writeLogRow(row("", 0));  // queued again
  EXPECT_EQ(tax::openTransaction("Q-1"), kTransaction);
  EXPECT_EQ(tax::ONLSZLAKULD("Q-1"), tax::SendOutcome::Ran);
  EXPECT_EQ(mock->ops(), std::vector<std::string>{"queryInvoiceStatus"});
  EXPECT_EQ(mock->asked(), std::vector<std::string>{kTransaction});
  EXPECT_EQ(tax::ONLSZLAKULD("Q-1"), tax::SendOutcome::AlreadyDone);
  // The clerk's technical annulment is a request of its own: it goes, whatever is open.
  tax::writeLogRow({{1, Value("Q-3")}, {2, Value::number(1)}, {3, Value(rt::clock::today())}, {5, Value(kSecondTransaction)},
                    {6, Value::number(1)}});
  ASSERT_EQ(tax::openTransaction("Q-3"), kSecondTransaction);
  EXPECT_EQ(tax::ONLSZLAKULD("Q-3", "", true, "Hibás adatok"), tax::SendOutcome::Ran);
  EXPECT_EQ(mock->ops(), (std::vector<std::string>{"queryInvoiceStatus", "tokenExchange", "manageInvoice", "queryInvoiceStatus"}));
  EXPECT_EQ(mock->asked(), (std::vector<std::string>{kTransaction, kTransaction}));
  // The service's ids are of any length from 1 to 30: a short one waits as well (the send key
  // of the invoice list comes this way), and the annulment's rows above stand apart.
  tax::writeLogRow({{1, Value("Q-4")}, {2, Value::number(1)}, {3, Value(rt::clock::today())}, {5, Value("TX7")}, {6, Value::number(1)}});
  EXPECT_EQ(tax::ONLSZLAKULD("Q-4"), tax::SendOutcome::Ran);
  EXPECT_EQ(mock->ops().back(), "queryInvoiceStatus");
  EXPECT_EQ(mock->asked().back(), "TX7");
  EXPECT_EQ(mock->managePosts(), 1);
  for (const Row& r : rows()) {
    if (r.f[1] == "Q-3" && r.f[5] != kSecondTransaction) {
      EXPECT_EQ(r.f[2], "2") << r.f[5];
    }
  }
  // Every transaction of an invoice aborted: nothing is open, the invoice may go again.
  tax::writeLogRow({{1, Value("Q-2")}, {2, Value::number(1)}, {5, Value(kTransaction)}, {6, Value::number(1)}});
  tax::writeLogRow({{1, Value("Q-2")}, {2, Value::number(1)}, {5, Value("ABORTED")}, {6, Value::number(3)}});
  EXPECT_EQ(tax::openTransaction("Q-2"), "");
}

// An answer to the question about an open post that tells nothing is a failed exchange too: a
// row of the invoice and a word to whoever sent (a box at the screen, a notice in the background);
// nothing is sent until a sure answer comes.
TEST_F(TaxReportOnce, AnUnreadableAnswerAboutAnOpenPostIsARowAndANotice) {
  HttpsTestServer server(pki_.localhost);
  server.respond([](const HttpsTestServer::Request&) { return HttpsTestServer::Answer{200, "<QueryInvoiceDataResponse><result>"}; });
  serve(server);
  std::ofstream(data_ / "xmlkuld" / "U-1.inflight") << "20190509 12:00:00\n";
  EXPECT_EQ(tax::ONLSZLAKULD("U-1"), tax::SendOutcome::Unsettled);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("Hiba: U-1: queryInvoiceData: Hibás válasz", 0), 0u) << messages[0];
  auto r = rows();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].f[1], "U-1");
  EXPECT_EQ(r[0].f[6], "2");
  EXPECT_EQ(r[0].f[7].rfind("Hiba: queryInvoiceData: Hibás válasz", 0), 0u) << r[0].f[7];
  tax::clearNotices();
  {
    tax::UnattendedReport background;
    messages.clear();
    EXPECT_EQ(tax::ONLSZLAKULD("U-1"), tax::SendOutcome::Unsettled);
  }
  EXPECT_TRUE(messages.empty());
  ASSERT_EQ(tax::notices().size(), 1u);
  EXPECT_EQ(tax::notices()[0].invoice, "U-1");
  EXPECT_EQ(server.requests(2).size(), 2u);
  for (const auto& req : server.requests()) EXPECT_NE(req.path.find("queryInvoiceData"), std::string::npos) << req.path;
  tax::clearNotices();
}

}  // namespace
}  // namespace vab::testing
