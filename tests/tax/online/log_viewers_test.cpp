// The viewers behind a report log row: the readable digest of the service's answer (by request
// kind, with errors and validation messages, the token never shown), the invoice data XML and the
// validator's error list, the files looked for in sibling installations, and a hostile invoice
// number that names no file of the exchange folders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "log_fixture.h"
#include "master/master_fixture.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "tax/online/log_viewers.h"
#include "tax/online/xml_readers.h"
#include "util/codepage_conv.h"

namespace vab::testing {
namespace {

using rt::Value;
namespace fs = std::filesystem;

struct Shown {
  std::string text, title;
  Value editable;
};

class TaxViewersTest : public TaxLogTest {
 protected:
  void SetUp() override {
    TaxLogTest::SetUp();
    makeLog();
    openDataDir();
    ASSERT_TRUE(tax::OSSZLADBF());
    rt::registerFunction("MEDIT", [this](rt::Args a) {
      shown.push_back({a[1].stringOr(""), a[3].stringOr(""), a[4]});
      return Value();
    });
    // The answer readers' validation message text, where they are not part of this program yet.
    if (!rt::functionExists("OSEREDMFELD"))
      rt::registerFunction("OSEREDMFELD", [](rt::Args a) {
        const std::string m = a[1].stringOr("");
        auto v = [&](const char* name) {
          int64_t pos = 0;
          return tax::XMLVAG1(m, name, 1, pos);
        };
        std::string out;
        if (const std::string c = v("validationResultCode"); !c.empty())
          out += "|Részletek : " + c + (c == "ERROR" ? " : HIBÁS ADAT !" : c == "WARN" ? " : FIGYELMEZTETÉS ÉRKEZETT !" : "");
        if (const std::string t = v("message"); !t.empty()) out += "|" + FROM_WIN2(t);
        if (const std::string t = v("tag"); !t.empty()) out += "|" + t + " tag";
        if (const std::string t = v("line"); !t.empty()) out += "|" + t + ". tétel";
        return Value(out);
      });
    // The error lists of answers: every message element's text on a line of its own.
    if (!rt::functionExists("HIBAFELD"))
      rt::registerFunction("HIBAFELD", [](rt::Args a) {
        const std::string xml = a[1].stringOr("");
        std::string out;
        int64_t pos = 1;
        for (;;) {
          int64_t next = 0;
          const std::string m = tax::XMLVAG1(xml, "<message>", pos, next);
          if (next == 0) break;
          out += m + "\r\n";
          pos = next;
        }
        return Value(out);
      });
  }
  void TearDown() override {
    for (const char* s : {"VAB_OS_SIBLING_DIRS", "VAB_OS_WHOLESALE_DIR", "VAB_OS_FINANCE_DIR"}) unsetenv(s);
    rt::publics::set("FelhNev", Value());
    TaxLogTest::TearDown();
  }
  void file(const fs::path& path, const std::string& body) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << body;
  }
  // The log positioned on a new row of `number` with request kind `kind` and result `result`.
  void onRow(const std::string& number, int kind, const std::string& result = "") {
    appendRecord("OSSZAMLA", std::vector<std::pair<const char*, Value>>{
                                 {"OSSZLASZAM", Value(number)}, {"OSALSZAM", Value(1)}, {"OSEREDM", Value(result)},
                                 {"OSVALASZ1", Value(kind)}});
  }

  std::vector<Shown> shown;
};

const std::string kStatusDone =
    "<QueryInvoiceStatusResponse><header><requestId>RID1_103000</requestId></header><result><funcCode>OK</funcCode></result>"
    "<processingResults><processingResult><index>1</index><invoiceStatus>DONE</invoiceStatus></processingResult>"
    "</processingResults></QueryInvoiceStatusResponse>";
const std::string kError =
    "<GeneralErrorResponse><header><requestId>R2</requestId></header><result><funcCode>ERROR</funcCode>"
    "<errorCode>INVALID_SECURITY_USER</errorCode><message>Helytelen felhasználó</message></result>"
    "<businessValidationMessages><validationResultCode>WARN</validationResultCode></businessValidationMessages>"
    "<invoiceStatus>DONE</invoiceStatus></GeneralErrorResponse>";
const std::string kToken =
    "<TokenExchangeResponse><result><funcCode>OK</funcCode></result><encodedExchangeToken>U0VDUkVU</encodedExchangeToken>"
    "<tokenValidityFrom>2024-03-15T10:00:00.000Z</tokenValidityFrom><tokenValidityTo>2024-03-15T10:05:00.000Z</tokenValidityTo>"
    "</TokenExchangeResponse>";
// Two validation messages under namespace prefixes; the first names a tag and a line.
const std::string kAborted =
    "<ns2:QueryInvoiceStatusResponse xmlns:ns2=\"x\"><ns2:result><ns2:funcCode>OK</ns2:funcCode></ns2:result>"
    "<ns2:invoiceStatus>ABORTED</ns2:invoiceStatus>"
    "<ns2:businessValidationMessages><ns2:validationResultCode>ERROR</ns2:validationResultCode>"
    "<ns2:message>Hibás &amp; ő</ns2:message><ns2:pointer><ns2:tag>unitPrice</ns2:tag><line>12</line></ns2:pointer>"
    "</ns2:businessValidationMessages>"
    "<ns2:businessValidationMessages><ns2:validationResultCode>WARN</ns2:validationResultCode>"
    "<ns2:message>Figyelem</ns2:message></ns2:businessValidationMessages></ns2:QueryInvoiceStatusResponse>";

TEST_F(TaxViewersTest, AnswerDigests) {
  const std::string tokenResult = std::string(48, 'Q');
  const struct {
    const char* what;
    const std::string& xml;
    int kind;
    std::string result, digest;
  } cases[] = {
      {"status DONE", kStatusDone, 3, "", "RequestId : RID1_103000\r\nFukciókód : OK\r\nEredmény  : DONE : BEFOGADVA"},
      {"the same answer on a manage row: its transaction line, no status", kStatusDone, 1, "",
       "RequestId : RID1_103000\r\nFukciókód : OK\r\nTranz.azonosító : "},
      {"error: code and messages, no status line, the validation message kept", kError, 3, "",
       "RequestId : R2\r\nFukciókód : ERROR\r\nHibakód : INVALID_SECURITY_USER\r\nHibaüznet : Helytelen felhasználó\r\n"
       "\r\nRészletek : WARN : FIGYELMEZTETÉS ÉRKEZETT !"},
      {"token row without request id: an empty first line, the token masked", kToken, 5, tokenResult,
       "\r\nFukciókód : OK\r\nToken : ********\r\nÉrvényesség : 2024-03-15T10:00:00.000Z - 2024-03-15T10:05:00.000Z"},
      {"validation messages: each on new lines, an empty line between, messages converted", kAborted, 3, "",
       "\r\nFukciókód : OK\r\nEredmény  : ABORTED : ELUTASÍTVA\r\nHibás &amp; ő"
       "\r\nRészletek : ERROR : HIBÁS ADAT !\r\nHibás & ő\r\nunitPrice tag\r\n12. tétel"
       "\r\n\r\nRészletek : WARN : FIGYELMEZTETÉS ÉRKEZETT !\r\nFigyelem"},
      {"nothing of it read on a row of no request kind: empty", "<x><y/></x>", 0, "", ""},
  };
  for (const auto& c : cases) {
    const std::string d = tax::answerDigest(c.xml, c.kind, c.result);
    EXPECT_EQ(d, c.digest) << c.what;
    EXPECT_EQ(d.find("U0VDUkVU"), std::string::npos) << c.what;
    EXPECT_EQ(d.find("QQQQ"), std::string::npos) << c.what;
  }
  EXPECT_EQ(tax::OSFELDSZOV("DONE."), " : BEFOGADVA");
  EXPECT_EQ(tax::OSFELDSZOV("RECEIVED"), "");

  // XMLVAG3: up to the closing tag, the position just after its "<"; no closing tag: nothing.
  const std::string doc = "<a><line>12</line></a>";
  int64_t pos = 99;
  EXPECT_EQ(tax::XMLVAG3(doc, "<line>", 1, pos), "12");
  EXPECT_EQ(pos, static_cast<int64_t>(doc.find("</line>")) + 2);
  EXPECT_EQ(tax::XMLVAG3("<line>12", "<line>", 1, pos), "");
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(tax::XMLVAG3(doc, "<line>", 10, pos), "");
  EXPECT_EQ(pos, 0);
}

TEST_F(TaxViewersTest, ViewersFindTheRowsFiles) {
  const fs::path answers = data_ / "xmlfogad" / "xmlment", requests = data_ / "xmlkuld";
  file(answers / "2024000001_S.xml", kStatusDone);
  file(answers / "2024000002.xml", kError);
  file(requests / "2024000001.xml", "<invoiceData>Kft &amp; Társa</invoiceData>");
  file(requests / "2024000001.hiba", "1. sor: hiba");

  // A status row: the "_S" answer, titled by its file.
  onRow("2024000001", 3);
  tax::OSXMLDISP();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "2024000001_S.xml xml tartalma");
  EXPECT_NE(shown[0].text.find("Eredmény  : DONE : BEFOGADVA"), std::string::npos);
  EXPECT_TRUE(shown[0].editable.isLogical() && !shown[0].editable.asLogical());
  // The invoice data converted; the error list as stored.
  tax::OSSZXMLDISP();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].text, "<invoiceData>Kft & Társa</invoiceData>");
  tax::OSSZHIBADISP();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[2].text, "1. sor: hiba");

  // A row of another kind: the number alone; no error list: the message.
  shown.clear();
  onRow("2024000002", 0);
  tax::OSXMLDISP();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "2024000002.xml xml tartalma");
  messages.clear();
  tax::OSSZHIBADISP();
  EXPECT_EQ(messages, std::vector<std::string>{"Nem keletkezett xml hibát jelző állomány !"});
  EXPECT_EQ(shown.size(), 1u);

  // A missing answer shows nothing; a number that climbs out of the folders names no file.
  file(data_ / "secret_S.xml", kStatusDone);
  file(data_ / "xmlfogad" / "secret_S.xml", kStatusDone);
  for (const char* hostile : {"2024000009", "../secret", "..\\..\\secret", "xmlment/../../secret"}) {
    shown.clear();
    messages.clear();
    onRow(hostile, 3);
    tax::OSXMLDISP();
    tax::OSSZXMLDISP();
    EXPECT_TRUE(shown.empty()) << hostile;
    EXPECT_TRUE(messages.empty()) << hostile;
  }
}

TEST_F(TaxViewersTest, SiblingInstallations) {
  // The customer with three sibling installations, standing in the second of them.
  rt::registerFunction("FUNKCIO", [](rt::Args) { return Value(true); });
  setenv("VAB_OS_SIBLING_DIRS", "ALFA;DATA;GAMMA", 1);
  const fs::path up = data_.parent_path();
  std::string folder = "xmlkuld\\";
  tax::OSALDIRKERES(folder, "2024000001.xml");
  EXPECT_EQ(folder, "xmlkuld\\") << "found nowhere: unchanged";
  // Tried in order: "..\", then the first and the third sibling under "..\".
  file(up / "GAMMA" / "xmlkuld" / "2024000001.xml", "g");
  tax::OSALDIRKERES(folder, "2024000001.xml");
  EXPECT_EQ(folder, "..\\GAMMA\\xmlkuld\\");
  folder = "xmlkuld\\";
  file(up / "ALFA" / "xmlkuld" / "2024000001.xml", "a");
  tax::OSALDIRKERES(folder, "2024000001.xml");
  EXPECT_EQ(folder, "..\\ALFA\\xmlkuld\\");
  folder = "xmlkuld\\";
  file(up / "xmlkuld" / "2024000001.xml", "u");
  tax::OSALDIRKERES(folder, "2024000001.xml");
  EXPECT_EQ(folder, "..\\xmlkuld\\");
  // The viewer shows the sibling's file.
  onRow("2024000001", 3);
  tax::OSSZXMLDISP();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "u");
  // A file name or a setting that is no plain name is never tried.
  folder = "xmlkuld\\";
  tax::OSALDIRKERES(folder, "..\\xmlkuld\\2024000001.xml");
  EXPECT_EQ(folder, "xmlkuld\\");
  setenv("VAB_OS_SIBLING_DIRS", "..;ALFA/../..;DATA", 1);
  fs::remove(up / "xmlkuld" / "2024000001.xml");
  tax::OSALDIRKERES(folder, "2024000001.xml");
  EXPECT_EQ(folder, "xmlkuld\\");

  // The wholesale customer: the folder is set without a test.
  rt::registerFunction("FUNKCIO", [](rt::Args) { return Value(false); });
  rt::publics::set("FelhNev", Value("Vozove Kft."));
  setenv("VAB_OS_WHOLESALE_DIR", "NAGYKER", 1);
  folder = "xmlkuld\\";
  tax::OSALDIRKERES(folder, "x.xml");
  EXPECT_EQ(folder, "NAGYKER\\xmlkuld\\");

  // The customer whose finance installation holds the data: near the path's end, its firm's
  // invoicing folder below; further up, the folder above and the shared one beside it.
  rt::registerFunction("LVOGAP", [](rt::Args) { return Value(true); });
  rt::publics::set("FelhNev", Value("Pelvan Kft."));
  setenv("VAB_OS_FINANCE_DIR", "DATA", 1);
  file(data_ / "SZAMLAZO" / "xmlkuld" / "x.xml", "s");
  folder = "xmlkuld\\";
  tax::OSALDIRKERES(folder, "x.xml");
  EXPECT_EQ(folder, "SZAMLAZO\\xmlkuld\\");
  setenv("VAB_OS_FINANCE_DIR", up.filename().string().c_str(), 1);
  file(up.parent_path() / "QOV" / "xmlkuld" / "x.xml", "q");
  folder = "xmlkuld\\";
  tax::OSALDIRKERES(folder, "x.xml");
  EXPECT_EQ(folder, "..\\..\\QOV\\xmlkuld\\");
  fs::remove_all(up.parent_path() / "QOV");
}

}  // namespace
}  // namespace vab::testing
