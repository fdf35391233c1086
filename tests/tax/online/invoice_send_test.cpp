// The send sequence against a mock of the online invoice service: the steps it takes, where it
// resumes, how it fails, and that an invoice is reported once whoever sends it, also when a
// sender is killed in the middle of its post.
#include "tax/online/invoice_send.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>

#include "second_station.h"
#include "station_process.h"
#include "tax/online/online_service_fixture.h"
#include "tax/online/xml_schema.h"

namespace vab::testing {
namespace {

using rt::Value;
using tax::SendOutcome;
using namespace online_test;
namespace fs = std::filesystem;

// The service as the tests have it answer: every request echoed by its id, the statuses queued
// (DONE when none), a manage post held until released when asked.
class MockService {
 public:
  explicit MockService(std::string encodedToken) : token_(std::move(encodedToken)) {}

  HttpsTestServer::Answer operator()(const HttpsTestServer::Request& r) {
    const std::string id = between(r.body, "<requestId>", "</requestId>");
    const std::string op = r.path.substr(r.path.rfind('/') + 1);
    std::unique_lock lk(m_);
    paths_.push_back(op);
    bodies_.push_back(r.body);
    if (op == "tokenExchange") return {200, tokenAnswer(id, token_)};
    if (op == "manageInvoice") {
      ++manage_;
      if (hold_) {
        held_ = true;
        cv_.notify_all();
        cv_.wait_for(lk, std::chrono::seconds(30), [&] { return released_; });
      }
      return {200, manageAnswer(id)};
    }
    if (op == "queryInvoiceStatus") {
      std::string s = "DONE";
      if (!statuses_.empty()) {
        s = statuses_.front();
        if (statuses_.size() > 1 || s != "PROCESSING") statuses_.pop_front();
      }
      return {200, statusAnswer(id, s)};
    }
    if (op == "queryInvoiceData") {
      if (dataBroken_) return {200, "<QueryInvoiceDataResponse"};
      return {200, dataAnswer(id, dataFound_.value_or(manage_ > 0))};
    }
    return {404, "", {}, "text/plain"};
  }

  void statuses(std::deque<std::string> s) {
    std::lock_guard lk(m_);
    statuses_ = std::move(s);
  }
  void hold() {
    std::lock_guard lk(m_);
    hold_ = true;
  }
  bool waitHeld() {
    std::unique_lock lk(m_);
    return cv_.wait_for(lk, std::chrono::seconds(30), [&] { return held_; });
  }
  void release() {
    std::lock_guard lk(m_);
    released_ = true;
    cv_.notify_all();
  }
  void dataFound(std::optional<bool> f) {
    std::lock_guard lk(m_);
    dataFound_ = f;
  }
  void dataBroken() {
    std::lock_guard lk(m_);
    dataBroken_ = true;
  }
  std::vector<std::string> paths() {
    std::lock_guard lk(m_);
    return paths_;
  }
  std::vector<std::string> bodies() {
    std::lock_guard lk(m_);
    return bodies_;
  }
  int manage() {
    std::lock_guard lk(m_);
    return manage_;
  }

 private:
  std::string token_;
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::string> statuses_;
  bool hold_ = false, held_ = false, released_ = false, dataBroken_ = false;
  std::optional<bool> dataFound_;
  std::vector<std::string> paths_, bodies_;
  int manage_ = 0;
};

class TaxSend : public TaxOnlineTest {
 protected:
  void SetUp() override {
    TaxOnlineTest::SetUp();
    encoded_ = encryptedToken(kToken, kExchangeKey);
    ASSERT_FALSE(encoded_.empty()) << "the openssl command line tool is needed";
  }
  // The mock service, with the settings pointing at it.
  struct Service {
    explicit Service(TaxSend& t, const TestCert& cert)
        : mock(std::make_shared<MockService>(t.encoded_)), server(cert) {
      server.respond([m = mock](const HttpsTestServer::Request& r) { return (*m)(r); });
      t.serve(server);
    }
    std::shared_ptr<MockService> mock;
    HttpsTestServer server;
  };
  std::vector<int> sequenceWaits() {
    std::vector<int> out;
    for (int w : waitsSoFar())
      if (w != 50) out.push_back(w);  // the transport's own half-second pauses aside
    return out;
  }
  std::vector<std::string> xmlIn(const char* folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(data_ / folder))
      if (e.path().extension() == ".xml") out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  static unsigned mode(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 0777) : 01000;
  }
  std::string encoded_;
};

TEST_F(TaxSend, OneInvoiceGoesTokenManageStatusAndIsLoggedDone) {
  Service s(*this, pki_.localhost);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(tax::ONLSZLAKULD("A-123"), SendOutcome::Ran);
  const std::string stderrText = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(s.mock->paths(), (std::vector<std::string>{"tokenExchange", "manageInvoice", "queryInvoiceStatus"}));
  for (const std::string& body : s.mock->bodies()) {
    const tax::SchemaCheck check = tax::checkAgainstSchema(body, tax::OnlineSchema::InvoiceApi);
    EXPECT_TRUE(check.valid) << (check.messages.empty() ? "" : check.messages[0]);
  }
  EXPECT_NE(s.mock->bodies()[1].find(std::string("<exchangeToken>") + kToken + "</exchangeToken>"), std::string::npos);
  const auto r = rows();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].f[6], "5");
  EXPECT_EQ(r[1].f[6], "1");
  EXPECT_EQ(r[1].f[5], kTransaction);
  EXPECT_EQ(r[1].f[7], "OK");
  EXPECT_EQ(r[2].f[6], "3");
  EXPECT_EQ(r[2].f[5], "DONE");
  for (const Row& row : r) EXPECT_EQ(row.f[1], "A-123");
  const auto shown = tax::statusHistory();
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown[0], "xmlkuld/A-123_Token.xml feltöltés");
  EXPECT_EQ(shown[1], "Válaszra várakozás");
  EXPECT_EQ(shown[2], "xmlfogad/A-123_Token.xml feldolgozás");
  EXPECT_EQ(shown.back(), "A-123 SIKERES BEJELENTÉS");
  EXPECT_EQ(sequenceWaits(), std::vector<int>{100});
  // Nothing is left in the exchange folders but the masked copies, owner-only.
  EXPECT_TRUE(xmlIn("xmlkuld").empty());
  EXPECT_TRUE(xmlIn("xmlfogad").empty());
  const std::vector<std::string> copies{"A-123_I.xml", "A-123_S.xml", "A-123_T.xml"};
  EXPECT_EQ(xmlIn("xmlkuld/xmlment"), copies);
  EXPECT_EQ(xmlIn("xmlfogad/xmlment"), copies);
  for (const auto& name : copies) EXPECT_EQ(mode(data_ / "xmlkuld" / "xmlment" / name), 0600u) << name;
  for (const auto& name : copies) {
    std::string copy;
    ASSERT_TRUE(rt::readFile((data_ / "xmlkuld" / "xmlment" / name).string(), copy));
    EXPECT_EQ(between(copy, "<passwordHash>", "</passwordHash>"), std::string(128, '0')) << name;
    EXPECT_EQ(between(copy, "<requestSignature>", "</requestSignature>"), std::string(128, '0')) << name;
  }
  // Nor the token as the service sent it.
  EXPECT_TRUE(filesHolding(encoded_).empty());
  EXPECT_FALSE(fs::exists(data_ / "xmlkuld" / "A-123.inflight"));
  // No file holds a secret, the token or the password's hash.
  for (const std::string& secret : {std::string(kPassword), std::string(kSigningKey), std::string(kExchangeKey),
                                   std::string(kToken), tax::passwordHash(kPassword)}) {
    EXPECT_TRUE(filesHolding(secret).empty()) << secret;
    EXPECT_EQ(stderrText.find(secret), std::string::npos) << secret;
    for (const std::string& shown : tax::statusHistory()) EXPECT_EQ(shown.find(secret), std::string::npos) << shown;
  }
  EXPECT_TRUE(messages.empty());
  // Reported: the next send sends nothing.
  EXPECT_EQ(tax::ONLSZLAKULD("A-123"), SendOutcome::AlreadyDone);
  EXPECT_EQ(s.mock->paths().size(), 3u);
}

TEST_F(TaxSend, WhereTheSequenceResumes) {
  Service s(*this, pki_.localhost);
  const struct {
    const char* number;
    std::string resume;
    std::deque<std::string> statuses;
    std::vector<std::string> paths;
    std::vector<int> waits;
  } cases[] = {
      {"R-1", kToken, {}, {"manageInvoice", "queryInvoiceStatus"}, {100}},
      {"R-2", kTransaction, {"ABORTED"}, {"queryInvoiceStatus"}, {100}},
      {"R-3", "T0MG3YR0LCRL", {"PROCESSING"}, std::vector<std::string>(6, "queryInvoiceStatus"),
       {100, 2000, 2000, 2000, 2000, 2000}},
      {"R-4", "abc-1", {}, {}, {}},  // neither a token nor of the transaction id's type
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    const size_t before = s.mock->paths().size();
    {
      std::lock_guard lk(waitMutex_);
      waits.clear();
    }
    s.mock->statuses(c.statuses);
    EXPECT_EQ(tax::ONLSZLAKULD(c.number, c.resume), SendOutcome::Ran);
    const auto all = s.mock->paths();
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()), c.paths);
    EXPECT_EQ(sequenceWaits(), c.waits);
  }
  // The last of six intermediate answers stands in the invoice's row.
  const auto r = rows();
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r.back().f[1], "R-3");
  EXPECT_EQ(r.back().f[8], "6");
}

TEST_F(TaxSend, NoNumberWritesTheTraceOfItsCallers) {
  rt::clock::setFixedLocal(2019, 5, 9, 14, 5, 9);
  int line = 0;
  {
    VAB_PROC("OSSZLALSTKULD");
    line = __LINE__;
    VAB_LINE();
    rt::callFunction("ONLSZLAKULD", {Value("  ")});
  }
  std::string trace;
  ASSERT_TRUE(rt::readFile((data_ / "OS140509.TXT").string(), trace));
  EXPECT_EQ(trace.substr(0, trace.find("\r\n") + 2), "OSSZLALSTKULD (" + std::to_string(line + 1) + ")\r\n");
  EXPECT_TRUE(rows().empty());
}

TEST_F(TaxSend, FailuresStopTheSequenceAndSayWhy) {
  // The service failing: "Hiba:", the request gone, its masked copy kept.
  {
    HttpsTestServer server(pki_.localhost);
    server.queue({500, "<GeneralExceptionResponse/>"});
    serve(server);
    EXPECT_EQ(tax::ONLSZLAKULD("F-1"), SendOutcome::Ran);
    EXPECT_EQ(server.requests(1).size(), 1u);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Hiba:", 0), 0u) << messages[0];
    EXPECT_NE(messages[0].find("500"), std::string::npos) << messages[0];
    EXPECT_TRUE(xmlIn("xmlkuld").empty());
    EXPECT_TRUE(fs::exists(data_ / "xmlkuld" / "xmlment" / "F-1_T.xml"));
  }
  // No address set, or the test service asked for without its own: a message, nothing sent.
  for (bool testService : {false, true}) {
    messages.clear();
    HttpsTestServer server(pki_.localhost);
    env_.unset("VAB_ONLINE_INVOICE_URL");
    if (testService) {
      serve(server);
      std::ofstream(data_ / "OSZTESZT.TXT") << "";
      tax::exchange_detail::reset();
    }
    EXPECT_EQ(tax::ONLSZLAKULD("F-2"), SendOutcome::Ran);
    EXPECT_EQ(server.connections(), 0u);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(testService ? "VAB_ONLINE_INVOICE_TEST_URL" : "VAB_ONLINE_INVOICE_URL"), std::string::npos)
        << messages[0];
    EXPECT_TRUE(xmlIn("xmlkuld").empty());
  }
  fs::remove(data_ / "OSZTESZT.TXT");
  tax::exchange_detail::reset();
  // A certificate of a foreign authority, or made out to another host: refused, nothing read.
  for (const TestCert* cert : {&pki_.untrusted, &pki_.wrongName}) {
    messages.clear();
    HttpsTestServer server(*cert);
    serve(server);
    EXPECT_EQ(tax::ONLSZLAKULD("F-3"), SendOutcome::Ran);
    EXPECT_TRUE(server.requests(0, 0).empty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Hiba:", 0), 0u) << messages[0];
  }
  // Each failure is a row of its invoice: its time, the request's kind and the failure in words,
  // nothing to resume (the next send starts again).
  std::map<std::string, std::vector<std::string>> failures;
  for (const Row& r : rows()) {
    EXPECT_EQ(r.f[6], "5") << r.f[1];
    EXPECT_EQ(r.f[5], "") << r.f[1];
    EXPECT_FALSE(r.f[4].empty()) << r.f[1];
    EXPECT_EQ(r.f[7].rfind("Hiba: tokenExchange: ", 0), 0u) << r.f[7];
    failures[r.f[1]].push_back(r.f[7]);
  }
  EXPECT_EQ(failures["F-1"], std::vector<std::string>{"Hiba: tokenExchange: HTTP 500"});
  ASSERT_EQ(failures["F-2"].size(), 2u);
  EXPECT_NE(failures["F-2"][0].find("VAB_ONLINE_INVOICE_URL"), std::string::npos);
  EXPECT_NE(failures["F-2"][1].find("VAB_ONLINE_INVOICE_TEST_URL"), std::string::npos);
  EXPECT_FALSE(failures["F-3"].empty());
  EXPECT_EQ(failures.size(), 3u);
}

// The other senders are this test program again, each in a process of its own on this test's
// data directory (a fork beside the mock service's thread could inherit a lock that thread
// holds). Each sends the invoice it is given and leaves its outcome in a file.
class TaxSendStation : public TaxOnlineTest {
 protected:
  void SetUp() override {
    if (!std::getenv("VAB_TAX_SEND_DIR")) GTEST_SKIP() << "runs only as another sender of the send tests";
    // The service its parent serves, whose settings the common set-up clears.
    const auto setting = [](const char* name) { return std::string(std::getenv(name) ? std::getenv(name) : ""); };
    const std::string url = setting("VAB_ONLINE_INVOICE_URL"), ca = setting("VAB_ONLINE_INVOICE_CAFILE");
    TaxOnlineTest::SetUp();
    env_.set("VAB_ONLINE_INVOICE_URL", url);
    env_.set("VAB_ONLINE_INVOICE_CAFILE", ca);
  }
  void TearDown() override {
    if (std::getenv("VAB_TAX_SEND_DIR")) TaxOnlineTest::TearDown();
  }
};

TEST_F(TaxSendStation, SendsTheInvoiceItIsGiven) {
  table::workAreas().closeAll();
  station("MENTWS02");
  tax::station_key_detail::reset();
  data_ = fs::path(std::getenv("VAB_TAX_SEND_DIR")) / "DATA";
  openDataDir();
  tax::OSSZLADBF();
  const SendOutcome r = tax::ONLSZLAKULD(std::getenv("VAB_TAX_SEND_INVOICE"));
  touch(std::getenv("VAB_TAX_SEND_OUT"), std::to_string(static_cast<int>(r)));
}

// Another sender of `invoice`, started now; its outcome is read once it ended.
class OtherSender {
 public:
  OtherSender(const fs::path& dir, const std::string& invoice, const std::string& name)
      : out_(dir / (name + ".out")),
        station_("VAB_TAX_SEND_DIR", dir, "TaxSendStation.*",
                 {{"VAB_TAX_SEND_INVOICE", invoice}, {"VAB_TAX_SEND_OUT", out_.string()}}) {}
  bool started() { return station_.started(); }
  void kill() { station_.kill(); }
  // Its outcome, once it ended; -1 when it left none.
  int outcome() {
    station_.finish(60000);
    return fs::exists(out_) ? std::stoi(readText(out_)) : -1;
  }

 private:
  fs::path out_;
  SecondStation station_;
};

TEST_F(TaxSend, TwoProcessesSendingOneInvoicePostItOnce) {
  Service s(*this, pki_.localhost);
  s.mock->hold();
  OtherSender first(dir_, "E-1", "first");
  ASSERT_TRUE(first.started());
  ASSERT_TRUE(s.mock->waitHeld());
  // The second sender finds the invoice claimed and skips it; so does this process.
  OtherSender second(dir_, "E-1", "second");
  ASSERT_TRUE(second.started());
  EXPECT_EQ(second.outcome(), static_cast<int>(SendOutcome::Busy));
  EXPECT_EQ(tax::ONLSZLAKULD("E-1"), SendOutcome::Busy);
  s.mock->release();
  EXPECT_EQ(first.outcome(), static_cast<int>(SendOutcome::Ran));
  EXPECT_EQ(s.mock->manage(), 1);
  EXPECT_EQ(rows().back().f[5], "DONE");
  EXPECT_FALSE(fs::exists(data_ / "xmlkuld" / "E-1.inflight"));
}

TEST_F(TaxSend, ASenderKilledDuringItsPostIsSettledByQueryNotSentAgain) {
  Service s(*this, pki_.localhost);
  s.mock->hold();
  OtherSender sender(dir_, "K-1", "killed");
  ASSERT_TRUE(sender.started());
  ASSERT_TRUE(s.mock->waitHeld());
  sender.kill();
  s.mock->release();
  ASSERT_TRUE(fs::exists(data_ / "xmlkuld" / "K-1.inflight"));
  // The claim died with its holder; the open post is asked about, found, and logged done.
  EXPECT_EQ(tax::ONLSZLAKULD("K-1"), SendOutcome::Settled);
  const auto paths = s.mock->paths();
  ASSERT_EQ(paths.size(), 3u);
  EXPECT_EQ(paths.back(), "queryInvoiceData");
  EXPECT_TRUE(tax::checkAgainstSchema(s.mock->bodies().back(), tax::OnlineSchema::InvoiceApi).valid);
  EXPECT_EQ(s.mock->manage(), 1);
  EXPECT_EQ(rows().back().f[5], "DONE");
  EXPECT_FALSE(fs::exists(data_ / "xmlkuld" / "K-1.inflight"));
  EXPECT_EQ(tax::ONLSZLAKULD("K-1"), SendOutcome::AlreadyDone);
  EXPECT_EQ(s.mock->manage(), 1);
}

TEST_F(TaxSend, AnOpenPostIsSettledBeforeAnyResend) {
  Service s(*this, pki_.localhost);
  const auto plantMark = [&](const char* key) {
    std::ofstream(data_ / "xmlkuld" / (std::string(key) + ".inflight")) << "20000101 00:00:00\n";
  };
  // Not found at the service: sent again, once.
  plantMark("M-1");
  s.mock->dataFound(false);
  EXPECT_EQ(tax::ONLSZLAKULD("M-1"), SendOutcome::Ran);
  EXPECT_EQ(s.mock->paths(),
            (std::vector<std::string>{"queryInvoiceData", "tokenExchange", "manageInvoice", "queryInvoiceStatus"}));
  EXPECT_FALSE(fs::exists(data_ / "xmlkuld" / "M-1.inflight"));
  // The log holds the post's transaction id: its status is asked, nothing is posted again.
  tax::writeLogRow({{1, Value("M-2")}, {2, Value::number(1)}, {3, Value(rt::clock::today())},
                    {4, Value(rt::clock::timeString())}, {5, Value(kTransaction)}, {6, Value::number(1)}, {7, Value("OK")}});
  plantMark("M-2");
  EXPECT_EQ(tax::ONLSZLAKULD("M-2"), SendOutcome::Ran);
  EXPECT_EQ(s.mock->paths().back(), "queryInvoiceStatus");
  EXPECT_EQ(s.mock->paths().size(), 5u);
  EXPECT_EQ(s.mock->manage(), 1);
  // An answer that tells nothing: nothing is sent, the mark stays for the next try.
  plantMark("M-3");
  s.mock->dataBroken();
  EXPECT_EQ(tax::ONLSZLAKULD("M-3"), SendOutcome::Unsettled);
  EXPECT_EQ(s.mock->paths().back(), "queryInvoiceData");
  EXPECT_EQ(s.mock->manage(), 1);
  EXPECT_TRUE(fs::exists(data_ / "xmlkuld" / "M-3.inflight"));
}

TEST_F(TaxSend, TheAnswerIsCheckedAgainstTheRequestPosted) {
  Service s(*this, pki_.localhost);
  // A request written by another builder, posted after this thread built one of its own.
  const std::string other = *tax::ONLSZLAREQUEST(5, "NEW-2");
  tax::ONLSZLAREQUEST(5, "OLD-1");
  ASSERT_TRUE(tax::writeRequestFile("NEW-2_T.xml", other));
  EXPECT_EQ(tax::OSXmlFeltolt("NEW-2_T.xml", 5).stringOr("?"), kToken);
  const auto r = rows();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].f[1].rfind("NEW2_", 0), 0u) << r[0].f[1];
  EXPECT_EQ(r[0].f[6], "5");
  EXPECT_FALSE(tax::lastSentRequest());
}

TEST_F(TaxSend, TaxpayerQueryGoesThroughTheTransportAndIsShown) {
  HttpsTestServer server(pki_.localhost);
  server.respond([](const HttpsTestServer::Request& r) -> HttpsTestServer::Answer {
    return {200, answer("QueryTaxpayerResponse", between(r.body, "<requestId>", "</requestId>"), "OK",
                        "<taxpayerValidity>true</taxpayerValidity><taxpayerData><taxpayerName>Minta Kft.</taxpayerName>"
                        "</taxpayerData>")};
  });
  serve(server);
  rt::callFunction("ONLSZLALEKER");
  const auto seen = server.requests(1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].path, "/invoiceService/queryTaxpayer");
  EXPECT_NE(seen[0].body.find("<QueryTaxpayerRequest "), std::string::npos);
  EXPECT_EQ(messages, std::vector<std::string>{"true: Minta Kft."});
  EXPECT_FALSE(fs::exists(data_ / "xmlkuld" / "STATUS.XML"));
  EXPECT_TRUE(rows().empty());
}

TEST_F(TaxSend, TheServicesRefusalIsLoggedAsItsAnswer) {
  HttpsTestServer server(pki_.localhost);
  const std::string encoded = encoded_;
  server.respond([&](const HttpsTestServer::Request& r) -> HttpsTestServer::Answer {
    const std::string id = between(r.body, "<requestId>", "</requestId>");
    if (r.path.ends_with("tokenExchange")) return {200, tokenAnswer(id, encoded)};
    return {400, answer("GeneralErrorResponse", id, "ERROR", "<technicalValidationMessages><validationResultCode>ERROR"
                        "</validationResultCode><message>Rossz elem</message></technicalValidationMessages>",
                        "<errorCode>SCHEMA_VIOLATION</errorCode>")};
  });
  serve(server);
  EXPECT_EQ(tax::ONLSZLAKULD("G-1"), SendOutcome::Ran);
  EXPECT_EQ(server.requests(2).size(), 2u);
  const auto r = rows();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1].f[6], "1");
  EXPECT_EQ(r[1].f[5], "");
  EXPECT_EQ(r[1].f[7], "SCHEMA_VIOLATION\r\nRossz elem\r\n");
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(windows.size(), 1u);
  // A sure refusal leaves nothing open: the next send goes from the start.
  EXPECT_FALSE(fs::exists(data_ / "xmlkuld" / "G-1.inflight"));
}

TEST_F(TaxSend, AFailedManagePostStaysOpenUntilSettled) {
  HttpsTestServer server(pki_.localhost);
  const std::string encoded = encoded_;
  int manage = 0;
  server.respond([&](const HttpsTestServer::Request& r) -> HttpsTestServer::Answer {
    const std::string id = between(r.body, "<requestId>", "</requestId>");
    if (r.path.ends_with("tokenExchange")) return {200, tokenAnswer(id, encoded)};
    if (r.path.ends_with("manageInvoice")) return ++manage == 1 ? HttpsTestServer::Answer{500, "busy"} : HttpsTestServer::Answer{200, manageAnswer(id)};
    if (r.path.ends_with("queryInvoiceData")) return {200, dataAnswer(id, true)};
    return {200, statusAnswer(id, "DONE")};
  });
  serve(server);
  EXPECT_EQ(tax::ONLSZLAKULD("H-1"), SendOutcome::Ran);
  EXPECT_TRUE(fs::exists(data_ / "xmlkuld" / "H-1.inflight"));
  // The service took it after all: the query finds it, no second post.
  EXPECT_EQ(tax::ONLSZLAKULD("H-1"), SendOutcome::Settled);
  EXPECT_EQ(manage, 1);
}

}  // namespace
}  // namespace vab::testing
