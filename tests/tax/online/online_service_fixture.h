// What the tests of the requests, the answers and the send sequence share: a data directory with
// the report log and a technical user, a stand-in invoice data document, and a mock of the online
// invoice service on the loopback interface (test-made authority) that answers as the real one
// would: each answer echoes the request's id, the token comes encrypted with the exchange key.
#pragma once

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "https_test_server.h"
#include "platform/net/codec.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "tax/exports/xml_writer.h"
#include "tax/online/answers.h"
#include "tax/online/exchange_files.h"
#include "tax/online/log_fixture.h"
#include "tax/online/report_task.h"
#include "tax/online/requests.h"
#include "tax/online/request_sign.h"

namespace vab::testing {

namespace online_test {

namespace fs = std::filesystem;

inline constexpr const char* kPassword = "Jelszo-Teszt-77";
inline constexpr const char* kSigningKey = "ab-12cd-34ef-56gh7IJ8KL9MN0";
inline constexpr const char* kExchangeKey = "Csere1234567890x";  // 16 bytes: an AES-128 key
inline constexpr const char* kToken = "TOKEN-0123456789-abcdefghij-ABCDEFGHIJ-987654321";  // 48
inline constexpr const char* kTransaction = "T0MG3YR0LCRLZ01A";                                     // 16

// A small invoice data document that the data schema accepts.
inline const std::string kInvoiceData =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<Invoice xmlns=\"http://schemas.nav.gov.hu/OSA/1.0/data\">\r\n"
    " <invoiceAnnulment>\r\n"
    "  <annulmentReference>A-123</annulmentReference>\r\n"
    "  <annulmentTimestamp>2019-05-09T12:05:09.000Z</annulmentTimestamp>\r\n"
    "  <annulmentCode>ERRATIC_DATA</annulmentCode>\r\n"
    "  <annulmentReason>stand-in</annulmentReason>\r\n"
    " </invoiceAnnulment>\r\n"
    "</Invoice>";

inline std::string between(const std::string& s, const std::string& open, const std::string& close, size_t from = 0) {
  const size_t a = s.find(open, from);
  if (a == std::string::npos) return {};
  const size_t b = s.find(close, a + open.size());
  return b == std::string::npos ? std::string() : s.substr(a + open.size(), b - a - open.size());
}

// The token as the service sends it, encrypted by the openssl command line tool (not by the
// program's own cipher).
inline std::string encryptedToken(const std::string& token, const std::string& key) {
  const fs::path in = fs::temp_directory_path() / ("vab-token-" + std::to_string(::getpid()) + ".txt");
  std::ofstream(in, std::ios::binary) << token;
  std::string hexKey;
  for (unsigned char c : key) {
    char b[3];
    std::snprintf(b, sizeof b, "%02x", c);
    hexKey += b;
  }
  const std::string cmd = "openssl enc -aes-128-ecb -K " + hexKey + " -a -A -in " + in.string() + " 2>/dev/null";
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  fs::remove(in);
  return std::string(rt::alltrim(out));
}

// An answer of the service: `root` with the request id echoed, the result and what follows it.
inline std::string answer(const std::string& root, const std::string& requestId, const std::string& funcCode,
                          const std::string& rest = {}, const std::string& resultExtra = {}) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<" + root +
         " xmlns=\"http://schemas.nav.gov.hu/OSA/1.0/api\" xmlns:ns2=\"http://schemas.nav.gov.hu/OSA/1.0/data\">"
         "<header><requestId>" + requestId + "</requestId><timestamp>2019-05-09T12:05:10.000Z</timestamp>"
         "<requestVersion>1.1</requestVersion><headerVersion>1.0</headerVersion></header>"
         "<result><funcCode>" + funcCode + "</funcCode>" + resultExtra + "</result>"
         "<software><softwareId>HU11111111SERVICE0</softwareId></software>" + rest + "</" + root + ">";
}

// The same document with every element of the default namespace written with the prefix `p`.
inline std::string prefixed(std::string xml, const std::string& p) {
  for (size_t at = xml.find('<'); at != std::string::npos; at = xml.find('<', at + 1)) {
    const size_t name = xml[at + 1] == '/' ? at + 2 : at + 1;
    if (xml[name] != '?' && xml.compare(name, 4, "ns2:") != 0) xml.insert(name, p + ":");
  }
  return xml.replace(xml.find("xmlns="), 6, "xmlns:" + p + "=");
}

inline std::string tokenAnswer(const std::string& requestId, const std::string& encoded) {
  return answer("TokenExchangeResponse", requestId, "OK",
                "<encodedExchangeToken>" + encoded + "</encodedExchangeToken>"
                "<tokenValidityFrom>2019-05-09T12:05:10.000Z</tokenValidityFrom>"
                "<tokenValidityTo>2019-05-09T12:10:10.000Z</tokenValidityTo>");
}
inline std::string manageAnswer(const std::string& requestId, const std::string& transaction = kTransaction) {
  return answer("ManageInvoiceResponse", requestId, "OK", "<transactionId>" + transaction + "</transactionId>");
}
inline std::string statusAnswer(const std::string& requestId, const std::string& status, const std::string& messages = {}) {
  return answer("QueryInvoiceStatusResponse", requestId, "OK",
                "<processingResults><processingResult><index>1</index><invoiceStatus>" + status + "</invoiceStatus>" +
                    messages + "<compressedContentIndicator>false</compressedContentIndicator></processingResult>"
                    "<originalRequestVersion>1.1</originalRequestVersion></processingResults>");
}
inline std::string validation(const std::string& code, const std::string& message, const std::string& tag = {},
                              const std::string& line = {}) {
  std::string pointer;
  if (!tag.empty() || !line.empty())
    pointer = "<pointer>" + (tag.empty() ? "" : "<tag>" + tag + "</tag>") + (line.empty() ? "" : "<line>" + line + "</line>") +
              "</pointer>";
  return "<businessValidationMessages><validationResultCode>" + code + "</validationResultCode><message>" + message +
         "</message>" + pointer + "</businessValidationMessages>";
}
inline std::string dataAnswer(const std::string& requestId, bool found) {
  const std::string results =
      found ? "<queryResults><currentPage>1</currentPage><availablePage>1</availablePage><queryResult><invoiceResult>"
              "<invoice>QQ==</invoice></invoiceResult></queryResult></queryResults>"
            : "";
  return answer("QueryInvoiceDataResponse", requestId, "OK", results);
}

}  // namespace online_test

class TaxOnlineTest : public TaxLogTest {
 protected:
  void SetUp() override {
    TaxLogTest::SetUp();
    openDataDir();
    makeLog();
    makeUsers();
    tax::OSSZLADBF();
    appendRecord("OSUGYINT", std::vector<std::pair<const char*, rt::Value>>{
        {"OUKOD", rt::Value("1")}, {"OUADOSZAM", rt::Value("12345676")}, {"OUFELHNEV", rt::Value("techuser01")},
        {"OUJELSZO", rt::Value(tax::scrambledSecret(online_test::kPassword))},
        {"OUALAIRO", rt::Value(tax::scrambledSecret(online_test::kSigningKey))},
        {"OUCSERE", rt::Value(tax::scrambledSecret(online_test::kExchangeKey))}});
    table::workAreas().closeAll();
    tax::exchange_detail::reset();
    tax::exchange_detail::setWait([this](int h) {
      std::lock_guard lk(waitMutex_);
      waits.push_back(h);
    });
    tax::forgetSentRequest();
    tax::clearStatusHistory();
    tax::detail::resetEditionSwitch();
    for (const char* p : {"VAB_ONLINE_INVOICE", "VAB_ONLINE_INVOICE_TEST"})
      for (const char* s : {"_URL", "_CAFILE", "_TIMEOUT"}) env_.unset(std::string(p) + s);
    ASSERT_TRUE(tax::DIRSTRUELL());
    // The invoice data document is built elsewhere: a stand-in gives a small valid one.
    rt::registerFunction("ONLSZLAJEL", [this](rt::Args a) {
      const std::string b64 = net::base64Encode(online_test::kInvoiceData);
      a.ref(2) = rt::Value(tax::CRCSZAMSTR(b64));
      a.ref(4) = rt::Value::number(operationCode);
      return rt::Value(b64);
    });
    rt::registerFunction("MEDIT", [this](rt::Args a) {
      windows.push_back(a[3].stringOr("") + ": " + a[1].stringOr(""));
      return rt::Value(editAnswer);
    });
  }
  void TearDown() override {
    rt::clock::setFixed(std::nullopt);
    tax::exchange_detail::setWait({});
    tax::exchange_detail::reset();
    tax::forgetSentRequest();
    tax::clearStatusHistory();
    TaxLogTest::TearDown();
  }

  // The mock service with the production address of the settings pointing at it.
  void serve(HttpsTestServer& server) {
    env_.set("VAB_ONLINE_INVOICE_URL", server.url());
    env_.set("VAB_ONLINE_INVOICE_CAFILE", pki_.caFile.string());
  }

  struct Row {
    std::string f[10];  // by field number, trimmed; numbers as their digits
  };
  std::vector<Row> rows() {
    std::vector<Row> out;
    const rt::Value desc = rt::publics::get("OSSZAMLA");
    if (!DBSELECT(desc, rt::Value(false), rt::Value(0))) return out;
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1)) {
      Row r;
      for (int i = 1; i <= w->fieldCount() && i <= 9; ++i) {
        const rt::Value v = w->fieldGet(i);
        r.f[i] = v.isNumeric()  ? rt::fixedText(v.numberOr(0), 0)
                 : v.isDate()   ? v.asDate().dtos()
                                : std::string(rt::alltrim(v.stringOr("")));
      }
      out.push_back(r);
    }
    DB_IO(desc, DBIO_CLOSE);
    return out;
  }

  // An answer file of the answer folder.
  std::string answerFile(const std::string& name, const std::string& text) {
    const std::filesystem::path p = data_ / "xmlfogad" / name;
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }

  // Every file below the data directory whose bytes hold `needle`.
  std::vector<std::string> filesHolding(const std::string& needle) {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir_)) {
      if (!e.is_regular_file()) continue;
      std::string s;
      rt::readFile(e.path().string(), s);
      if (s.find(needle) != std::string::npos) found.push_back(e.path().string());
    }
    return found;
  }

  std::vector<int> waitsSoFar() {
    std::lock_guard lk(waitMutex_);
    return waits;
  }

  TestPki pki_{std::filesystem::temp_directory_path()};
  ScopedEnv env_;
  int operationCode = 0;
  rt::Value editAnswer;
  std::vector<std::string> windows;
  std::mutex waitMutex_;
  std::vector<int> waits;
};

// Passes of the background task against the mock, each ending at its first pause.
class TaxBackgroundTest : public TaxOnlineTest {
 protected:
  void SetUp() override {
    TaxOnlineTest::SetUp();
    tax::report_task_detail::reset();
    tax::report_task_detail::setWait([](int) { return false; });
    tax::report_task_detail::setQuit([] {});
  }
  void TearDown() override {
    tax::report_task_detail::setWait({});
    tax::report_task_detail::setQuit({});
    tax::report_task_detail::reset();
    TaxOnlineTest::TearDown();
  }
  // One pass of the background task as a program started afresh: nothing kept but the log and
  // the exchange folders.
  void passOfAFreshProgram() {
    table::workAreas().closeAll();
    tax::forgetSentRequest();
    tax::forgetManageAnswer();
    tax::report_task_detail::reset();
    tax::exchange_detail::reset();
    tax::ONLSZLATASK(false);
  }
};

}  // namespace vab::testing
